#include "vector/VectorizeOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/Numerics.h"

namespace zamo::vector::VectorizeOps {

namespace {

constexpr int32_t kInkAlpha = 32;
constexpr float kMatchTolerance = 0.05f;
constexpr float kSimplifyAbove = 0.05f;

bool IsInk(const uint8_t* p, uint8_t threshold) {
    if (p[3] < kInkAlpha) return false;
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000 <= threshold;
}

// The corner grid with one empty cell round the image, so that a boundary
// where the ink meets the image edge still closes instead of leaving an open
// chain whose fill would cut a chord through the ink.
class CornerGrid {
public:
    CornerGrid(int32_t width, int32_t height)
        : stride_(static_cast<size_t>(width) + 3), cells_(stride_ * (static_cast<size_t>(height) + 3), 0) {}
    // Corner (x, y) is the top-left corner of pixel (x, y), for x from -1 to
    // width + 1.
    void Set(int32_t x, int32_t y) { cells_[Index(x, y)] = 1; }
    int At(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y + 1) * stride_ + static_cast<size_t>(x + 1);
    }
    size_t stride_;
    std::vector<uint8_t> cells_;
};

std::vector<Segment> MarchSquares(const CornerGrid& grid, int32_t width, int32_t height) {
    std::vector<Segment> segments;
    for (int32_t y = -1; y <= height; ++y) {
        for (int32_t x = -1; x <= width; ++x) {
            const int code = grid.At(x, y) + 2 * grid.At(x + 1, y) + 4 * grid.At(x + 1, y + 1) + 8 * grid.At(x, y + 1);
            if (code == 0 || code == 15) continue;
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const PointF top{fx + 0.5f, fy}, right{fx + 1, fy + 0.5f}, bottom{fx + 0.5f, fy + 1}, left{fx, fy + 0.5f};
            const auto add = [&segments](PointF a, PointF b) { segments.push_back({a.X, a.Y, b.X, b.Y}); };
            switch (code) {
                case 1:
                case 14: add(left, top); break;
                case 2:
                case 13: add(top, right); break;
                case 3:
                case 12: add(left, right); break;
                case 4:
                case 11: add(right, bottom); break;
                case 5:
                    add(left, top);
                    add(right, bottom);
                    break;
                case 6:
                case 9: add(top, bottom); break;
                case 7:
                case 8: add(bottom, left); break;
                case 10:
                    add(top, right);
                    add(bottom, left);
                    break;
                default: break;
            }
        }
    }
    return segments;
}

// The chain each segment went into, and which chains bound the same ink
// area (an outer boundary and its holes), found by the raster scan: a hole is
// met first at its top-left cell, and the nearest boundary point left of it
// on that cell row's midline bounds the ink that surrounds the hole.
class ChainSets {
public:
    explicit ChainSets(size_t count) : parent_(count) {
        for (size_t i = 0; i < count; ++i) parent_[i] = i;
    }
    size_t Find(size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void Join(size_t a, size_t b) { parent_[Find(a)] = Find(b); }

private:
    std::vector<size_t> parent_;
};

int32_t CellRow(const Segment& s) { return static_cast<int32_t>(std::floor(std::min(s.Y1, s.Y2))); }
int32_t CellColumn(const Segment& s) { return static_cast<int32_t>(std::floor(std::min(s.X1, s.X2))); }

// The rightmost point of the segment on its cell row's midline, if any: an
// end at a left or right edge midpoint, or the crossing of a vertical piece.
std::optional<float> MidlinePoint(const Segment& s) {
    const float mid = static_cast<float>(CellRow(s)) + 0.5f;
    std::optional<float> x;
    if (s.Y1 == mid) x = s.X1;
    if (s.Y2 == mid) x = x ? std::max(*x, s.X2) : s.X2;
    if (!x && s.X1 == s.X2) x = s.X1;
    return x;
}

// Cuts a hole into an outline: from the outline's point nearest the hole's
// first point, round the hole the other way and back. The bridge's two
// passes cancel, and the hole winds against the outline (the trace runs
// both the same way), so the hole stays open under the even-odd and the
// non-zero rule alike.
void CutHole(Chain& outline, const Chain& hole) {
    const PointF start = hole.front();
    size_t nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < outline.size(); ++i) {
        const float dx = outline[i].X - start.X, dy = outline[i].Y - start.Y;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    Chain inserted(hole.rbegin(), hole.rend());
    inserted.push_back(outline[nearest]);
    outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(nearest) + 1, inserted.begin(), inserted.end());
}

FreePathShape ContourShape(Chain points, int32_t number) {
    FreePathShape shape;
    shape.Name = "Contour " + std::to_string(number);
    shape.Pts = std::move(points);
    shape.Closed = true;
    shape.Fill = true;
    shape.FillColor = {40, 40, 40, 255};
    shape.Color = {0, 0, 0, 255};
    shape.Stroke = 1;
    shape.Opacity = 1;
    return shape;
}

}  // namespace

int64_t QuantizePoint(float x, float y) {
    const int32_t qx = SaturateToInt32(RoundHalfEven(10.0f * x));
    const int32_t qy = SaturateToInt32(RoundHalfEven(10.0f * y));
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(qy)) << 32) | static_cast<uint32_t>(qx));
}

float PerpendicularDistance(PointF p, PointF a, PointF b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float length2 = dx * dx + dy * dy;
    if (length2 < 1e-6f) {
        const float ex = p.X - a.X, ey = p.Y - a.Y;
        return std::sqrt(ex * ex + ey * ey);
    }
    return std::abs(dy * p.X - dx * p.Y + b.X * a.Y - b.Y * a.X) / std::sqrt(length2);
}

Chain SimplifyDouglasPeucker(std::span<const PointF> chain, float epsilon) {
    if (chain.size() < 3) return Chain(chain.begin(), chain.end());
    // The recursive split keeps the two ends and every split point, in order.
    std::vector<uint8_t> keep(chain.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> ranges{{0, chain.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2) continue;
        size_t split = 0;
        float farthest = 0;
        for (size_t k = first + 1; k < last; ++k) {
            const float d = PerpendicularDistance(chain[k], chain[first], chain[last]);
            if (d > farthest) {
                farthest = d;
                split = k;
            }
        }
        if (!(farthest > epsilon)) continue;
        keep[split] = 1;
        ranges.emplace_back(first, split);
        ranges.emplace_back(split, last);
    }
    Chain result;
    for (size_t i = 0; i < chain.size(); ++i)
        if (keep[i]) result.push_back(chain[i]);
    return result;
}

namespace {

// AssembleLoops, also telling the chain each segment joined (SIZE_MAX for a
// dropped chain's).
std::vector<Chain> AssembleChains(std::span<const Segment> segments, std::vector<size_t>* chainOf) {
    std::unordered_map<int64_t, std::vector<size_t>> byKey;
    byKey.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i) {
        byKey[QuantizePoint(segments[i].X1, segments[i].Y1)].push_back(i);
        byKey[QuantizePoint(segments[i].X2, segments[i].Y2)].push_back(i);
    }
    const auto near = [](float ax, float ay, PointF p) {
        return std::abs(ax - p.X) <= kMatchTolerance && std::abs(ay - p.Y) <= kMatchTolerance;
    };

    std::vector<uint8_t> used(segments.size(), 0);
    std::vector<Chain> chains;
    std::vector<size_t> members;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        members.assign(1, i);
        Chain chain{{segments[i].X1, segments[i].Y1}, {segments[i].X2, segments[i].Y2}};
        for (bool extended = true; extended;) {
            extended = false;
            const PointF last = chain.back();
            const auto found = byKey.find(QuantizePoint(last.X, last.Y));
            if (found == byKey.end()) break;
            for (size_t j : found->second) {
                if (used[j]) continue;
                const Segment& s = segments[j];
                if (near(s.X1, s.Y1, last))
                    chain.push_back({s.X2, s.Y2});
                else if (near(s.X2, s.Y2, last))
                    chain.push_back({s.X1, s.Y1});
                else
                    continue;
                used[j] = 1;
                members.push_back(j);
                extended = true;
                break;
            }
        }
        if (chain.size() <= 2) continue;
        if (chainOf)
            for (size_t j : members) (*chainOf)[j] = chains.size();
        chains.push_back(std::move(chain));
    }
    return chains;
}

}  // namespace

std::vector<Chain> AssembleLoops(std::span<const Segment> segments) { return AssembleChains(segments, nullptr); }

std::vector<VectorShape> ExtractContours(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                         uint8_t threshold, float tolerance) {
    if (width < 2 || height < 2) return {};
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (rgba.size() / 4 < pixels) return {};

    CornerGrid grid(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            if (!IsInk(row + static_cast<size_t>(x) * 4, threshold)) continue;
            grid.Set(x, y);
            grid.Set(x + 1, y);
            grid.Set(x, y + 1);
            grid.Set(x + 1, y + 1);
        }
    }
    const std::vector<Segment> segments = MarchSquares(grid, width, height);
    if (segments.empty()) return {};
    std::vector<size_t> chainOf(segments.size(), SIZE_MAX);
    const std::vector<Chain> chains = AssembleChains(segments, &chainOf);

    // A chain starts with the first segment of its boundary in scan order,
    // from the right to the bottom midpoint of its cell: round an ink area
    // that cell has only its bottom-right corner set, above a hole every
    // corner but that one.
    std::vector<uint8_t> hole(chains.size(), 0);
    for (size_t c = 0; c < chains.size(); ++c) {
        const auto x = static_cast<int32_t>(chains[c][0].X), y = static_cast<int32_t>(chains[c][1].Y);
        hole[c] = grid.At(x, y) == 0;
    }
    ChainSets sets(chains.size());
    std::vector<uint8_t> seen(chains.size(), 0);
    for (size_t i = 0; i < segments.size(); ++i) {
        const size_t c = chainOf[i];
        if (c == SIZE_MAX || seen[c]) continue;
        seen[c] = 1;
        if (!hole[c]) continue;
        // Segments run in scan order: walk left along the row to the nearest
        // boundary point on its midline.
        const int32_t row = CellRow(segments[i]);
        std::optional<size_t> neighbour;
        float nearest = -std::numeric_limits<float>::infinity();
        int32_t column = INT32_MIN;
        for (size_t j = i; j-- > 0 && CellRow(segments[j]) == row;) {
            if (neighbour && CellColumn(segments[j]) != column) break;
            const std::optional<float> x = MidlinePoint(segments[j]);
            if (!x || *x <= nearest || chainOf[j] == SIZE_MAX) continue;
            nearest = *x;
            neighbour = chainOf[j];
            column = CellColumn(segments[j]);
        }
        if (neighbour) sets.Join(c, *neighbour);
    }
    std::unordered_map<size_t, size_t> outerOf;
    for (size_t c = 0; c < chains.size(); ++c)
        if (!hole[c]) outerOf.emplace(sets.Find(c), c);

    std::vector<Chain> outlines(chains.size());
    std::vector<uint8_t> kept(chains.size(), 0);
    for (size_t c = 0; c < chains.size(); ++c) {
        if (chains[c].size() < 3) continue;
        outlines[c] = tolerance > kSimplifyAbove ? SimplifyDouglasPeucker(chains[c], tolerance) : chains[c];
        kept[c] = outlines[c].size() >= 3;
    }
    for (size_t c = 0; c < chains.size(); ++c) {
        if (!hole[c] || !kept[c]) continue;
        const auto owner = outerOf.find(sets.Find(c));
        if (owner != outerOf.end() && kept[owner->second]) CutHole(outlines[owner->second], outlines[c]);
    }

    std::vector<VectorShape> shapes;
    int32_t number = 0;
    for (size_t c = 0; c < chains.size(); ++c)
        if (!hole[c] && kept[c]) shapes.emplace_back(ContourShape(std::move(outlines[c]), ++number));
    return shapes;
}

}  // namespace zamo::vector::VectorizeOps
