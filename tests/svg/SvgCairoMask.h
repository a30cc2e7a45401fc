#pragma once

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "svg/SvgPath.h"

namespace zamo::svg::test {

// A 160 x 160 mask that cairo draws into at 4 pixels per unit, without
// anti-aliasing: the oracle that fills and strokes flat paths exactly.
class CairoMask {
public:
    static constexpr int Size = 160;

    CairoMask() {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_scale(cr_, 4, 4);
    }
    ~CairoMask() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    CairoMask(const CairoMask&) = delete;
    CairoMask& operator=(const CairoMask&) = delete;

    cairo_t* Context() const { return cr_; }

    // The subpath with its curves as curves (a quadratic raised to a cubic).
    void Trace(const SvgSubPath& s) {
        const auto& nodes = *s.Nodes;
        if (nodes.empty()) return;
        cairo_move_to(cr_, nodes[0].Point.X, nodes[0].Point.Y);
        auto segment = [&](const SvgPathNode& from, const SvgPathNode& to) {
            if (to.SegmentKind == SvgSegmentKind::Cubic && from.OutControl && to.InControl) {
                cairo_curve_to(cr_, from.OutControl->X, from.OutControl->Y, to.InControl->X, to.InControl->Y,
                               to.Point.X, to.Point.Y);
            } else if (to.SegmentKind == SvgSegmentKind::Quadratic && from.OutControl) {
                const SvgPoint q = *from.OutControl;
                cairo_curve_to(cr_, from.Point.X + (q.X - from.Point.X) * 2 / 3,
                               from.Point.Y + (q.Y - from.Point.Y) * 2 / 3, to.Point.X + (q.X - to.Point.X) * 2 / 3,
                               to.Point.Y + (q.Y - to.Point.Y) * 2 / 3, to.Point.X, to.Point.Y);
            } else {
                cairo_line_to(cr_, to.Point.X, to.Point.Y);
            }
        };
        for (size_t i = 1; i < nodes.size(); ++i) segment(nodes[i - 1], nodes[i]);
        if (s.Closed) {
            if (nodes.size() >= 2) segment(nodes.back(), nodes[0]);
            cairo_close_path(cr_);
        }
    }

    void Fill(const std::vector<SvgSubPath>& subPaths, SvgFillRule rule) {
        cairo_set_fill_rule(cr_, rule == SvgFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        for (const auto& s : subPaths) {
            Trace(s);
            cairo_close_path(cr_);
        }
        cairo_fill(cr_);
    }

    std::vector<bool> Pixels() {
        cairo_surface_flush(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        std::vector<bool> out;
        out.reserve(Size * Size);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) out.push_back(data[y * stride + x] > 127);
        return out;
    }

private:
    cairo_surface_t* surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, Size, Size);
    cairo_t* cr_ = cairo_create(surface_);
};

// Pixels where `got` differs from `want` more than two pixels away from
// every edge of `want` (polygonal arcs and sampled curves may move an edge
// by a pixel or so, nothing more).
inline int InteriorMismatches(const std::vector<bool>& want, const std::vector<bool>& got) {
    constexpr int n = CairoMask::Size;
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == got[i]) continue;
        const int x = static_cast<int>(i % n), y = static_cast<int>(i / n);
        bool edge = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int nx = std::clamp(x + dx, 0, n - 1), ny = std::clamp(y + dy, 0, n - 1);
                edge = edge || want[static_cast<size_t>(ny) * n + nx] != want[i];
            }
        wrong += !edge;
    }
    return wrong;
}

}  // namespace zamo::svg::test
