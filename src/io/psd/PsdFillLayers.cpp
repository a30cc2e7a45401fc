#include "io/psd/PsdFillLayers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ByteOrder.h"
#include "core/Errors.h"

namespace zamo::psd::PsdFillLayers {

namespace {
void SetPixels(Layer& layer, uint32_t width, uint32_t height, std::vector<uint8_t> pixels) {
    layer.Pixels = std::move(pixels);
    layer.Width = width;
    layer.Height = height;
    layer.MarkContentChanged();
}
}  // namespace

namespace {

// A cubic segment flattened into this many lines: the mask's curves (ellipses,
// rounded corners) keep their shape instead of becoming polygons through their anchors.
constexpr int CurveSteps = 16;

struct Knot {
    std::array<float, 2> Preceding, Anchor, Leaving;
};

Subpath Flatten(const std::vector<Knot>& knots) {
    Subpath out;
    for (size_t i = 0; i < knots.size(); ++i) {
        const Knot& a = knots[i];
        const Knot& b = knots[(i + 1) % knots.size()];
        for (int step = 0; step < CurveSteps; ++step) {
            const float t = static_cast<float>(step) / CurveSteps, u = 1 - t;
            std::array<float, 2> p{};
            for (size_t c = 0; c < 2; ++c)
                p[c] = u * u * u * a.Anchor[c] + 3 * u * u * t * a.Leaving[c] + 3 * u * t * t * b.Preceding[c] +
                       t * t * t * b.Anchor[c];
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace

VectorMask ParseVectorMask(std::span<const uint8_t> data) {
    VectorMask mask;
    if (data.size() <= 7) return mask;
    const uint32_t flags = LoadU32BE(data.data() + 4);
    mask.Inverted = flags & 1;
    mask.Disabled = flags & 4;
    std::vector<std::vector<Knot>> closed;
    std::vector<int16_t> operations;
    size_t expected = 0;
    bool collecting = false;
    for (size_t at = 8; data.size() - at >= 26; at += 26) {
        const uint16_t selector = LoadU16BE(data.data() + at);
        if (selector == 0) {
            closed.emplace_back();
            operations.push_back(static_cast<int16_t>(LoadU16BE(data.data() + at + 4)));
            expected = LoadU16BE(data.data() + at + 2);
            collecting = true;
        } else if (selector == 8) {
            mask.FillAll = LoadU16BE(data.data() + at + 2) != 0;
        } else if (selector == 3) {
            collecting = false;
        } else if (selector == 1 || selector == 2 || selector == 4 || selector == 5) {
            if (!collecting || closed.back().size() >= expected) continue;
            const auto point = [&](size_t o) {
                const auto fixed = [&](size_t f) {
                    return static_cast<float>(static_cast<int32_t>(LoadU32BE(data.data() + at + f)) / 16777216.0);
                };
                return std::array<float, 2>{fixed(o + 4), fixed(o)};  // stored vertical, then horizontal
            };
            closed.back().push_back({point(2), point(10), point(18)});
        }
    }
    for (size_t i = 0; i < closed.size(); ++i) {
        if (closed[i].empty()) continue;
        mask.Paths.push_back(Flatten(closed[i]));
        mask.Operations.push_back(operations[i]);
    }
    return mask;
}

float ReadFloatField(const DescriptorField* field) {
    constexpr float Missing = std::numeric_limits<float>::quiet_NaN();
    if (!field) return Missing;
    if (const auto* u = field->As<UnitFloatStructure>()) return u->Unit == UnitKind::None ? Missing : float(u->Value);
    if (const auto* d = field->As<double>()) return static_cast<float>(*d);
    if (const auto* i = field->As<int32_t>()) return static_cast<float>(*i);
    if (const auto* l = field->As<FieldLargeInteger>()) return static_cast<float>(l->Value);
    return Missing;
}

std::optional<std::array<uint8_t, 3>> ReadRgbFromDescriptor(const DescriptorStructure& d) {
    const float v[3] = {ReadFloatField(d.Find("Rd  ")), ReadFloatField(d.Find("Grn ")), ReadFloatField(d.Find("Bl  "))};
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        if (std::isnan(v[i])) return std::nullopt;
        rgb[i] = static_cast<uint8_t>(std::clamp(std::nearbyint(v[i]), 0.0f, 255.0f));
    }
    return rgb;
}

std::optional<std::array<uint8_t, 3>> ParseSolidColorDescriptor(std::span<const uint8_t> data) {
    if (data.size() < 4 || LoadU32BE(data.data()) != 16) return std::nullopt;
    SliceCursor cursor(data, 4);
    const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
    const DescriptorStructure* colour = d.Child("Clr ");
    return colour ? ReadRgbFromDescriptor(*colour) : std::nullopt;
}

std::pair<std::vector<Subpath>, Bounds> ScaleVectorMaskToCanvas(const std::vector<Subpath>& paths, int32_t width,
                                                                int32_t height) {
    Bounds b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max()};
    std::vector<Subpath> scaled;
    for (const Subpath& path : paths) {
        Subpath s;
        for (const auto& p : path) {
            const float x = p[0] * static_cast<float>(width), y = p[1] * static_cast<float>(height);
            b.MinX = std::min(b.MinX, x), b.MinY = std::min(b.MinY, y);
            b.MaxX = std::max(b.MaxX, x), b.MaxY = std::max(b.MaxY, y);
            s.push_back({x, y});
        }
        if (s.size() >= 3) scaled.push_back(std::move(s));
    }
    return {std::move(scaled), b};
}

std::vector<uint8_t> BuildPolygonCoverage(const std::vector<Subpath>& scaled, bool inverted, int32_t x0, int32_t y0,
                                          int32_t width, int32_t height, std::span<const int16_t> operations,
                                          bool fillAll) {
    // Four sub-scanlines per row with exact span ends: soft edges like the
    // anti-aliased pixels the file stores beside the mask.
    constexpr int Rows = 4;
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> coverage(area, fillAll ? 255 : 0), shape(area);
    std::vector<float> crossings, row(static_cast<size_t>(width));
    std::vector<uint8_t> component;
    int16_t componentOp = 1;
    auto flush = [&] {
        if (component.empty()) return;
        for (size_t i = 0; i < area; ++i) {
            const int c = component[i], o = coverage[i];
            int v;
            switch (componentOp) {
                case 0: v = std::abs(o - c); break;       // exclude the overlap
                case 2: v = std::min(o, 255 - c); break;  // subtract
                case 3: v = std::min(o, c); break;        // intersect
                default: v = std::max(o, c); break;       // combine
            }
            coverage[i] = static_cast<uint8_t>(v);
        }
        component.clear();
    };
    for (size_t index = 0; index < scaled.size(); ++index) {
        const Subpath& path = scaled[index];
        std::fill(shape.begin(), shape.end(), 0);
        float minY = std::numeric_limits<float>::max(), maxY = -minY;
        for (const auto& p : path) minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        // Rows outside the canvas count too: the layer keeps its pixels there.
        const int64_t first = std::max<int64_t>(y0, static_cast<int64_t>(std::floor(minY)));
        const int64_t last = std::min<int64_t>(static_cast<int64_t>(std::ceil(maxY)), int64_t{y0} + height - 1);
        for (int64_t y = first; y <= last; ++y) {
            std::fill(row.begin(), row.end(), 0.0f);
            bool any = false;
            for (int sub = 0; sub < Rows; ++sub) {
                const float line = static_cast<float>(y) + (sub + 0.5f) / Rows;
                crossings.clear();
                for (size_t j = 0; j < path.size(); ++j) {
                    const auto& a = path[j];
                    const auto& b = path[(j + 1) % path.size()];
                    if ((a[1] <= line && b[1] > line) || (b[1] <= line && a[1] > line))
                        crossings.push_back(a[0] + (line - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
                }
                if (crossings.size() < 2) continue;
                std::sort(crossings.begin(), crossings.end());
                for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                    const float from = std::max(crossings[k] - static_cast<float>(x0), 0.0f);
                    const float to = std::min(crossings[k + 1] - static_cast<float>(x0), static_cast<float>(width));
                    if (to <= from) continue;
                    any = true;
                    const int64_t a = static_cast<int64_t>(from), b = static_cast<int64_t>(std::ceil(to)) - 1;
                    for (int64_t x = a; x <= b && x < width; ++x) {
                        const float l = std::max(from, static_cast<float>(x));
                        const float r = std::min(to, static_cast<float>(x + 1));
                        if (r > l) row[static_cast<size_t>(x)] += (r - l) / Rows;
                    }
                }
            }
            if (!any) continue;
            uint8_t* out = shape.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(width);
            for (int32_t x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(std::clamp(std::lround(row[size_t(x)] * 255), 0L, 255L));
        }
        // A subpath marked -1 belongs to the shape before it; each shape is
        // then combined with what is there by its own operation.
        const int16_t op = index < operations.size() ? operations[index] : int16_t{1};
        if (op == -1 && !component.empty()) {
            for (size_t i = 0; i < area; ++i) component[i] = std::max(component[i], shape[i]);
        } else {
            flush();
            component = shape;
            componentOp = op == -1 ? int16_t{1} : op;
        }
    }
    flush();
    if (inverted)
        for (uint8_t& c : coverage) c = static_cast<uint8_t>(255 - c);
    return coverage;
}

void RasterizeShapeLayer(Layer& layer, const VectorMask* mask, std::array<uint8_t, 3> rgb, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t left, int32_t top) {
    if (mask && !mask->Paths.empty() && !mask->FillAll && !mask->Inverted) {
        const auto [scaled, b] = ScaleVectorMaskToCanvas(mask->Paths, canvasWidth, canvasHeight);
        if (scaled.empty()) return;
        const int64_t x0 = static_cast<int64_t>(std::floor(b.MinX)) - 1;
        const int64_t y0 = static_cast<int64_t>(std::floor(b.MinY)) - 1;
        const int64_t w = static_cast<int64_t>(std::ceil(b.MaxX)) + 1 - x0;
        const int64_t h = static_cast<int64_t>(std::ceil(b.MaxY)) + 1 - y0;
        // A mask reaching far outside the canvas must not size a huge layer.
        if (w < 1 || h < 1 || uint64_t(w) * uint64_t(h) * 4 > Layer::MaxPixelBytes) return;
        const auto coverage =
            BuildPolygonCoverage(scaled, false, int32_t(x0), int32_t(y0), int32_t(w), int32_t(h), mask->Operations);
        std::vector<uint8_t> pixels(coverage.size() * 4, 0);
        for (size_t i = 0; i < coverage.size(); ++i) {
            if (!coverage[i]) continue;
            uint8_t* p = pixels.data() + 4 * i;
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = coverage[i];
        }
        SetPixels(layer, uint32_t(w), uint32_t(h), std::move(pixels));
        layer.OffsetX = static_cast<float>(x0);
        layer.OffsetY = static_cast<float>(y0);
        return;
    }
    if (canvasWidth <= 0 || canvasHeight <= 0) return;
    // Without a mask the fill covers the canvas; a mask that starts full or is
    // inverted covers it too, less its shapes.
    std::vector<uint8_t> coverage;
    if (mask && !mask->Paths.empty()) {
        const auto [scaled, b] = ScaleVectorMaskToCanvas(mask->Paths, canvasWidth, canvasHeight);
        if (!scaled.empty())
            coverage = BuildPolygonCoverage(scaled, mask->Inverted, 0, 0, canvasWidth, canvasHeight, mask->Operations,
                                            mask->FillAll);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgb[0], pixels[i + 1] = rgb[1], pixels[i + 2] = rgb[2];
        pixels[i + 3] = coverage.empty() ? 255 : coverage[i / 4];
    }
    SetPixels(layer, uint32_t(canvasWidth), uint32_t(canvasHeight), std::move(pixels));
    layer.OffsetX = coverage.empty() ? static_cast<float>(left) : 0.0f;
    layer.OffsetY = coverage.empty() ? static_cast<float>(top) : 0.0f;
}

bool ApplyVectorMaskAlpha(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight) {
    if (mask.Paths.empty() || layer.Pixels.empty() || layer.Width == 0 || layer.Height == 0 ||
        layer.Width > INT32_MAX || layer.Height > INT32_MAX ||
        layer.Pixels.size() != static_cast<size_t>(layer.Width) * static_cast<size_t>(layer.Height) * 4)
        return false;
    const auto [scaled, b] = ScaleVectorMaskToCanvas(mask.Paths, canvasWidth, canvasHeight);
    if (scaled.empty()) return false;
    const auto coverage = BuildPolygonCoverage(scaled, mask.Inverted, static_cast<int32_t>(layer.OffsetX),
                                               static_cast<int32_t>(layer.OffsetY), static_cast<int32_t>(layer.Width),
                                               static_cast<int32_t>(layer.Height), mask.Operations, mask.FillAll);
    for (size_t i = 0; i < coverage.size(); ++i)
        if (coverage[i] != 255)
            layer.Pixels[4 * i + 3] = static_cast<uint8_t>(layer.Pixels[4 * i + 3] * coverage[i] / 255);
    layer.MarkContentChanged();
    return true;
}

}  // namespace zamo::psd::PsdFillLayers
