#include "svg/SvgSceneRasterizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "svg/PathStrokeOutliner.h"
#include "svg/SvgGradientSampler.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"
#include "vector/ScanlineFill.h"

namespace zamo::svg::SvgSceneRasterizer {

namespace Detail {

namespace {
// Scratch layers this thread may keep for reuse, by bytes, so that a few
// huge layers are not held for the life of the thread.
constexpr size_t RetainedScratchBytes = size_t{64} << 20;
thread_local std::vector<std::shared_ptr<Layer>> freeLayers;
thread_local size_t retainedBytes = 0;
}  // namespace

ScratchLayer::ScratchLayer(uint32_t width, uint32_t height, const char* name) {
    size_ = static_cast<size_t>(width) * height * 4;
    if (!freeLayers.empty()) {
        layer_ = std::move(freeLayers.back());
        freeLayers.pop_back();
        retainedBytes -= layer_->Pixels.size();
        layer_->Name = name;
        layer_->Width = width;
        layer_->Height = height;
    } else {
        layer_ = Layer::WithPixels(name, width, height, {}, LayerType::Vector);
    }
    // A buffer of another size is replaced rather than refilled, so every
    // scratch buffer holds exactly its size and the retained bytes count
    // what is kept.
    if (layer_->Pixels.size() == size_)
        layer_->Pixels.assign(size_, 0);
    else
        layer_->Pixels = std::vector<uint8_t>(size_, 0);
}

ScratchLayer::~ScratchLayer() {
    const size_t bytes = layer_->Pixels.size();
    if (retainedBytes + bytes > RetainedScratchBytes) return;
    retainedBytes += bytes;
    freeLayers.push_back(std::move(layer_));
}

size_t LayerBytes(const Layer& layer) { return static_cast<size_t>(layer.Width) * layer.Height * 4; }

vector::PointList ToTuples(std::span<const SvgPoint> points) {
    vector::PointList out;
    out.reserve(points.size());
    for (const SvgPoint p : points) out.push_back({p.X, p.Y});
    return out;
}

vector::Outline ToTuples(const SvgPolygonList& contours) {
    vector::Outline out;
    out.reserve(contours->size());
    for (const auto& c : *contours)
        if (c->size() >= 3) out.push_back(ToTuples(*c));
    return out;
}

namespace {

// Sample rows per pixel row: coverage is exact across a row and counted in
// these steps down a column.
constexpr int SubRows = 8;

struct Edge {
    float X0, Y0, X1, Y1;
    int Direction;
};

// What a fill keeps between calls on this thread, so that a scene of many
// small paths allocates nothing per path.
struct FillScratch {
    std::vector<Edge> Edges;
    std::vector<float> Coverage, Steps;
    std::vector<std::pair<float, int>> Crossings;
    std::array<std::vector<std::pair<float, int>>, SubRows> SubCrossings;
    std::vector<size_t> Active;
    std::vector<std::pair<float, float>> Spans;
    std::vector<uint64_t> Marks;
    std::vector<std::tuple<int32_t, int32_t, bool>> Blends;
    std::vector<std::pair<float, float>> KeptSpans;
    std::vector<uint8_t> Paint;
};
thread_local FillScratch fillScratch;

}  // namespace

// Contours filled by the share of each pixel's area they cover: every pixel
// row is sampled on SubRows lines, and on each line the span between two
// crossings adds what it covers of every pixel it touches. A pixel whose
// area lies wholly inside gets the colour itself; a span ending on a pixel
// boundary leaves the next pixel untouched.
void FillContours(const Canvas& canvas, const vector::Outline& contours, const Rgba& color, bool evenOdd) {
    const auto w = static_cast<int32_t>(canvas.Width), h = static_cast<int32_t>(canvas.Height);
    if (w <= 0 || h <= 0 || color[3] == 0) return;
    const float ox = static_cast<float>(canvas.X0), oy = static_cast<float>(canvas.Y0);
    FillScratch& scratch = fillScratch;
    std::vector<Edge>& edges = scratch.Edges;
    edges.clear();
    float minY = INFINITY, maxY = -INFINITY, minX = INFINITY, maxX = -INFINITY;
    for (const auto& contour : contours) {
        if (contour.size() < 3) continue;
        for (size_t k = 0; k < contour.size(); ++k) {
            const auto& a = contour[k];
            const auto& b = contour[(k + 1) % contour.size()];
            // A non-finite point would land spans on the wrong pixels.
            if (!std::isfinite(a.X) || !std::isfinite(a.Y)) return;
            minY = std::min(minY, a.Y - oy), maxY = std::max(maxY, a.Y - oy);
            minX = std::min(minX, a.X - ox), maxX = std::max(maxX, a.X - ox);
            if (a.Y == b.Y) continue;
            const bool down = a.Y < b.Y;
            const auto& top = down ? a : b;
            const auto& bottom = down ? b : a;
            edges.push_back({top.X - ox, top.Y - oy, bottom.X - ox, bottom.Y - oy, down ? 1 : -1});
        }
    }
    if (edges.empty()) return;
    // Clamped before the conversion: a contour far past the layer (rows
    // beyond what an int holds) covers none of it.
    const int32_t row0 = static_cast<int32_t>(std::clamp(std::floor(minY), 0.0f, static_cast<float>(h)));
    const int32_t row1 = static_cast<int32_t>(std::clamp(std::ceil(maxY), 0.0f, static_cast<float>(h)));
    const int32_t col0 = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0f, static_cast<float>(w)));
    const int32_t col1 = static_cast<int32_t>(std::clamp(std::ceil(maxX) + 1, 0.0f, static_cast<float>(w)));
    if (row0 >= row1 || col0 >= col1) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.Y0 < b.Y0; });
    // coverage holds the partial pixels of the row, steps the run of whole
    // pixels between span ends as differences; the columns the fill reads
    // start cleared, and each row clears what its spans touched.
    const auto size = static_cast<size_t>(w) + 2;
    std::vector<float>& coverage = scratch.Coverage;
    std::vector<float>& steps = scratch.Steps;
    if (coverage.size() < size) coverage.resize(size), steps.resize(size);
    std::fill(coverage.begin() + col0, coverage.begin() + col1 + 2, 0.0f);
    std::fill(steps.begin() + col0, steps.begin() + col1 + 2, 0.0f);
    // The columns whose coverage or step a span touched in this row, a bit
    // each: between them the running coverage holds, so the pixels take one
    // alpha.
    std::vector<uint64_t>& marks = scratch.Marks;
    marks.assign(size / 64 + 1, 0);
    const auto mark = [&](int32_t x) { marks[static_cast<size_t>(x) >> 6] |= uint64_t{1} << (x & 63); };
    // The first mark from column x on, or end when there is none before it.
    const auto nextMark = [&](int32_t x, int32_t end) {
        size_t word = static_cast<size_t>(x) >> 6;
        uint64_t bits = marks[word] & (~uint64_t{0} << (x & 63));
        const size_t lastWord = static_cast<size_t>(end - 1) >> 6;
        while (bits == 0 && word < lastWord) bits = marks[++word];
        return bits == 0 ? end : std::min(end, static_cast<int32_t>(word * 64) + std::countr_zero(bits));
    };
    // The row's paint: the colour, its alpha set per pixel from the coverage.
    std::vector<uint8_t>& paint = scratch.Paint;
    if (paint.size() < static_cast<size_t>(w) * 4) paint.resize(static_cast<size_t>(w) * 4);
    for (int32_t x = col0; x < col1; ++x) std::memcpy(paint.data() + static_cast<size_t>(x) * 4, color.data(), 4);
    auto& crossings = scratch.Crossings;
    auto& subCrossings = scratch.SubCrossings;
    auto& active = scratch.Active;
    active.clear();
    // The spans of the first sub-row, replayed for the others while every
    // active edge is vertical and spans the whole row.
    auto& spans = scratch.Spans;
    // The columns the row's spans touched, first to last.
    int32_t touchedFrom = w + 1, touchedTo = -1;
    size_t next = 0;
    constexpr float share = 1.0f / SubRows;
    const auto addSpan = [&](float xa, float xb) {
        xa = std::clamp(xa, 0.0f, static_cast<float>(w));
        xb = std::clamp(xb, 0.0f, static_cast<float>(w));
        if (!(xb > xa)) return;
        const auto ia = static_cast<int32_t>(xa), ib = static_cast<int32_t>(xb);
        touchedFrom = std::min(touchedFrom, ia);
        mark(ia);
        if (ia == ib) {
            coverage[static_cast<size_t>(ia)] += (xb - xa) * share;
            touchedTo = std::max(touchedTo, ia);
            return;
        }
        mark(ia + 1);
        mark(ib);
        coverage[static_cast<size_t>(ia)] += (static_cast<float>(ia + 1) - xa) * share;
        steps[static_cast<size_t>(ia + 1)] += share;
        steps[static_cast<size_t>(ib)] -= share;
        touchedTo = std::max(touchedTo, std::max(ia + 1, ib));
        if (ib < w) coverage[static_cast<size_t>(ib)] += (xb - static_cast<float>(ib)) * share;
    };
    const auto alphaOf = [&](float c) -> uint8_t {
        if (!(c > 0.0005f)) return 0;
        // Rounded half away from zero as lround does, inline: the product
        // lies in 0..255, where its sum with a half is exact in double.
        return c >= 0.9995f ? color[3]
                            : static_cast<uint8_t>(static_cast<double>(c * static_cast<float>(color[3])) + 0.5);
    };
    // The spans inside the contours along one sample line: its crossings
    // in order, paired by the fill rule.
    const auto spansOf = [&](std::vector<std::pair<float, int>>& line, auto&& span) {
        const auto before = [](const auto& a, const auto& b) { return a.first < b.first; };
        // A few crossings, as most lines have, are put in order by insertion,
        // which is what the library sort does with so few.
        if (line.size() <= 16) {
            for (size_t k = 1; k < line.size(); ++k) {
                const auto crossing = line[k];
                size_t at = k;
                for (; at > 0 && before(crossing, line[at - 1]); --at) line[at] = line[at - 1];
                line[at] = crossing;
            }
        } else {
            std::sort(line.begin(), line.end(), before);
        }
        int winding = 0;
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            winding += evenOdd ? 1 : line[k].second;
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (inside) span(line[k].first, line[k + 1].first);
        }
    };
    int32_t y = row0;
    int32_t pending = -1;
    // The blends a row of vertical edges alone makes, kept to be made again
    // (over the paint it left) by the rows below with the same spans: a
    // stretch of the paint (true) or of the colour itself (false).
    auto& blends = scratch.Blends;
    bool keepBlends = false;
    const auto blendPaint = [&](int32_t x0, int32_t x1) {
        vector::VectorOps::BlendRowPublic(
            canvas.Target, x0, y,
            std::span<const uint8_t>(paint).subspan(static_cast<size_t>(x0) * 4, static_cast<size_t>(x1 - x0) * 4));
    };
    const auto flush = [&](int32_t end) {
        if (pending < 0) return;
        if (keepBlends) blends.emplace_back(pending, end, true);
        blendPaint(pending, end);
        pending = -1;
    };
    const auto put = [&](int32_t x0, int32_t x1, uint8_t alpha) {
        if (alpha == 0) return flush(x0);
        // A long opaque stretch is the colour itself, written straight in.
        if (alpha == 255 && x1 - x0 >= 16) {
            flush(x0);
            if (keepBlends) blends.emplace_back(x0, x1, false);
            return vector::VectorOps::BlendRunPublic(canvas.Target, x0, x1, y, color);
        }
        if (pending < 0) pending = x0;
        for (int32_t x = x0; x < x1; ++x) paint[static_cast<size_t>(x) * 4 + 3] = alpha;
    };
    // A row of vertical edges alone makes the blends of the row above when
    // it has the same spans.
    auto& keptSpans = scratch.KeptSpans;
    std::optional<int32_t> keptRow;
    // Where the first of the kept row's edges ends: rows above it that no
    // edge starts in have the kept row's edges, all vertical across them.
    float keptThrough = 0;
    const auto keepThrough = [&] {
        keptThrough = INFINITY;
        for (const size_t index : active) keptThrough = std::min(keptThrough, edges[index].Y1);
    };
    // The kept row's blends made again: its paint is as it left it, as only
    // a row's stretches write the paint.
    const auto putAgain = [&] {
        for (const auto& [x0, x1, ofPaint] : blends)
            if (ofPaint)
                blendPaint(x0, x1);
            else
                vector::VectorOps::BlendRunPublic(canvas.Target, x0, x1, y, color);
        keptRow = y;
    };
    for (; y < row1; ++y) {
        const float rowTop = static_cast<float>(y), rowBottom = static_cast<float>(y + 1);
        if (keptRow && *keptRow == y - 1 && rowBottom <= keptThrough &&
            (next == edges.size() || edges[next].Y0 >= rowBottom)) {
            putAgain();
            continue;
        }
        while (next < edges.size() && edges[next].Y0 < rowBottom) active.push_back(next++);
        active.erase(std::remove_if(active.begin(), active.end(), [&](size_t e) { return edges[e].Y1 <= rowTop; }),
                     active.end());
        // Vertical edges across the whole row cross every sub-row at their x.
        const bool uniform = std::all_of(active.begin(), active.end(), [&](size_t e) {
            return edges[e].X0 == edges[e].X1 && std::isfinite(edges[e].X0) && edges[e].Y0 <= rowTop &&
                   edges[e].Y1 >= rowBottom;
        });
        if (uniform) {
            // Every sub-row crosses the edges where the middle of the first does.
            crossings.clear();
            const float t = rowTop + 0.5f * share;
            for (const size_t index : active) {
                const Edge& e = edges[index];
                if (e.Y0 <= t && t < e.Y1)
                    crossings.emplace_back(e.X0 + (e.X1 - e.X0) * ((t - e.Y0) / (e.Y1 - e.Y0)), e.Direction);
            }
            spans.clear();
            if (crossings.size() >= 2) spansOf(crossings, [&](float xa, float xb) { spans.emplace_back(xa, xb); });
            if (keptRow && *keptRow == y - 1 && spans == keptSpans) {
                putAgain();
                keepThrough();
                continue;
            }
            for (int sub = 0; sub < SubRows; ++sub)
                for (const auto& [xa, xb] : spans) addSpan(xa, xb);
        } else {
            // Each active edge is crossed with the eight sub-rows in turn;
            // every sub-row lists its crossings in the order of the edges.
            for (auto& list : subCrossings) list.clear();
            float lines[SubRows];
            for (int sub = 0; sub < SubRows; ++sub) lines[sub] = rowTop + (static_cast<float>(sub) + 0.5f) * share;
            for (const size_t index : active) {
                const Edge& e = edges[index];
                float xs[SubRows];
                bool in[SubRows];
                for (int sub = 0; sub < SubRows; ++sub) {
                    const float t = lines[sub];
                    in[sub] = e.Y0 <= t && t < e.Y1;
                    xs[sub] = e.X0 + (e.X1 - e.X0) * ((t - e.Y0) / (e.Y1 - e.Y0));
                }
                for (int sub = 0; sub < SubRows; ++sub)
                    if (in[sub]) subCrossings[static_cast<size_t>(sub)].emplace_back(xs[sub], e.Direction);
            }
            for (auto& list : subCrossings)
                if (list.size() >= 2) spansOf(list, addSpan);
        }
        if (touchedTo < touchedFrom) continue;
        // Columns the spans left alone add nothing to the running coverage,
        // so the row's pixels are those from the first column touched on;
        // past the last one the steps have all cancelled. Pixels of alpha
        // are blended a stretch at a time.
        const int32_t from = std::max(col0, touchedFrom), to = std::min(col1, touchedTo + 1);
        blends.clear();
        keepBlends = uniform;
        float run = 0;
        for (int32_t x = from; x < to;) {
            const int32_t marked = nextMark(x, to);
            if (marked > x) {
                put(x, marked, alphaOf(std::min(1.0f, run)));
                x = marked;
                continue;
            }
            run += steps[static_cast<size_t>(x)];
            put(x, x + 1, alphaOf(std::min(1.0f, run + coverage[static_cast<size_t>(x)])));
            ++x;
        }
        flush(to);
        keepBlends = false;
        if (uniform) {
            keptRow = y;
            keepThrough();
            std::swap(keptSpans, spans);
        }
        std::fill(coverage.begin() + touchedFrom, coverage.begin() + touchedTo + 1, 0.0f);
        std::fill(steps.begin() + touchedFrom, steps.begin() + touchedTo + 1, 0.0f);
        std::fill(marks.begin() + (touchedFrom >> 6), marks.begin() + (touchedTo >> 6) + 1, 0);
        touchedFrom = w + 1, touchedTo = -1;
    }
}

void BlendPixel(const Canvas& canvas, int32_t x, int32_t y, const Rgba& color) {
    vector::VectorOps::BlendPixelPublic(canvas.Target, x - canvas.X0, y - canvas.Y0, color);
}

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

PixelBox Within(const PixelBox& box, const Canvas& canvas) {
    return {std::max(box.X0, canvas.X0), std::max(box.Y0, canvas.Y0), Clamp32(std::min<int64_t>(box.X1, canvas.X1())),
            Clamp32(std::min<int64_t>(box.Y1, canvas.Y1()))};
}

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.X0, b.X0), std::max(a.Y0, b.Y0), std::min(a.X1, b.X1), std::min(a.Y1, b.Y1)};
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

// The pixels around the points seen, widened by pad; span ends reach one
// pixel beyond their crossing.
PixelBox Around(const SvgBoundsBuilder& b, float pad) {
    if (!b.Found) return {};
    // Widened in 64 bits: a box at the end of the integer range stays there.
    const auto widen = [](float v, int64_t by) { return Clamp32(int64_t{SaturateToInt32(v)} + by); };
    return {widen(std::floor(b.MinX - pad), -1), widen(std::floor(b.MinY - pad), -1), widen(std::ceil(b.MaxX + pad), 2),
            widen(std::ceil(b.MaxY + pad), 2)};
}

void Include(SvgBoundsBuilder& b, const SvgPolygonList& contours) {
    for (const auto& c : *contours)
        for (const SvgPoint p : *c) b.Include(p);
}

}  // namespace

PixelBox FilterBox(const SvgSceneFilterCommand& f) {
    PixelBox box{f.X, f.Y, Clamp32(int64_t{f.X} + f.Width), Clamp32(int64_t{f.Y} + f.Height)};
    // A list's later filters can reach beyond the first one's region.
    for (const SvgSceneFilterCommand* next = f.Then.get(); next; next = next->Then.get())
        box = Union(
            box, {next->X, next->Y, Clamp32(int64_t{next->X} + next->Width), Clamp32(int64_t{next->Y} + next->Height)});
    return box;
}

namespace {

// How far, in layer pixels, a result of the filter's chain reads its inputs
// on each side of it; none when a primitive reads further than it can say
// (morphology, lighting, convolution, tiles, displacement).
struct ChainReach {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

std::optional<ChainReach> FilterReach(const SvgSceneFilterCommand& filter) {
    using Kind = SvgFilterPrimitiveKind;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const SvgSceneFilterCommand* f = &filter; f; f = f->Then.get()) {
        if (!f->Definition) return std::nullopt;
        for (const SvgFilterPrimitive& p : *f->Definition->Primitives) {
            // A blur's passes read at most three deviations and a few pixels
            // away on every side.
            const auto blur = [&] {
                const double sx = p.StdDeviationX.value_or(0.0f),
                             sy = p.StdDeviationY.value_or(p.StdDeviationX.value_or(0.0f));
                const double by = 3 * std::max(std::fabs(sx * f->ScaleX), std::fabs(sy * f->ScaleY)) + 4;
                left += by, top += by, right += by, bottom += by;
            };
            // An offset's result at a pixel is its input the offset back: it
            // reads on the side it moves from alone, a pixel more for the
            // rounding. Summed over every primitive, each side covers what
            // any path through the chain reads.
            const auto shift = [&] {
                const SvgPoint d = OffsetInLayer(*f, p.Dx, p.Dy);
                left += std::max(0.0, double{d.X}) + 1, right += std::max(0.0, -double{d.X}) + 1;
                top += std::max(0.0, double{d.Y}) + 1, bottom += std::max(0.0, -double{d.Y}) + 1;
            };
            switch (p.Kind) {
                case Kind::GaussianBlur: blur(); break;
                case Kind::DropShadow:
                    blur();
                    shift();
                    break;
                case Kind::Offset: shift(); break;
                // Each pixel of these is made from the same pixel of their
                // inputs, or from its place alone.
                case Kind::Blend:
                case Kind::Composite:
                case Kind::ColorMatrix:
                case Kind::Flood:
                case Kind::ComponentTransfer:
                case Kind::Turbulence:
                case Kind::Image:
                case Kind::Merge: break;
                default: return std::nullopt;
            }
            // NaN fails the comparison as well.
            if (!(std::max({left, top, right, bottom}) <= 1e9)) return std::nullopt;
        }
    }
    const auto whole = [](double v) { return static_cast<int64_t>(std::ceil(v)) + 1; };
    return ChainReach{whole(left), whole(top), whole(right), whole(bottom)};
}

}  // namespace

PixelBox FilterWindow(const PixelBox& region, const SvgSceneFilterCommand& filter, const Canvas& canvas) {
    // Only the part of the region whose results can reach the canvas is
    // worked out, where the chain says how far its results read: a region
    // far larger than the canvas (one in bounding-box units many times the
    // element's size) cost its whole area for every element it filtered.
    if (const auto reach = FilterReach(filter)) {
        const PixelBox near{Clamp32(int64_t{canvas.X0} - reach->Left), Clamp32(int64_t{canvas.Y0} - reach->Top),
                            Clamp32(canvas.X1() + reach->Right), Clamp32(canvas.Y1() + reach->Bottom)};
        return Intersect(region, near);
    }
    const int64_t area = (int64_t{region.X1} - region.X0) * (int64_t{region.Y1} - region.Y0);
    return !region.Empty() && area <= MaxFilterPixels ? region : Within(region, canvas);
}

PixelBox BoxOf(const vector::Outline& contours, const Canvas& canvas) {
    SvgBoundsBuilder b;
    for (const auto& c : contours)
        for (const auto& p : c) b.Include({p.X, p.Y});
    return Within(Around(b, 0), canvas);
}

std::optional<PixelBox> ReachOf(const SvgSceneRenderNode& node) {
    if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(&node)) {
        const SvgSceneDrawItem& item = leaf->Item;
        if (item.Filter) return FilterBox(*item.Filter);
        if (item.Text) return std::nullopt;
        PixelBox box;
        if (item.Fill) {
            SvgBoundsBuilder b;
            Include(b, item.Fill->Contours);
            box = Around(b, 0);
        }
        if (const auto& stroke = item.Stroke) {
            if (!stroke->Markers->empty()) return std::nullopt;
            // Miter joins reach half the width times the limit, square caps
            // half the width times the square root of 2.
            const float limit = std::isfinite(stroke->MiterLimit) ? std::max(stroke->MiterLimit, 1.5f) : 4.0f;
            const float pad = stroke->Width > 0 ? stroke->Width * 0.5f * limit : 0.0f;
            if (!std::isfinite(pad)) return std::nullopt;
            SvgBoundsBuilder b;
            for (const SvgPoint p : *stroke->Polyline) b.Include(p);
            box = Union(box, Around(b, pad));
        }
        return box;
    }
    const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(&node);
    if (!group || group->ClipsAll) return PixelBox{};
    std::optional<PixelBox> box = PixelBox{};
    if (const auto& f = group->Filter) {
        box = FilterBox(*f);
    } else {
        for (const auto& child : *group->Children) {
            const auto reach = ReachOf(*child);
            if (!reach) {
                box.reset();
                break;
            }
            box = Union(*box, *reach);
        }
    }
    const auto limit = [&](const PixelBox& region) { box = box ? Intersect(*box, region) : region; };
    if (group->Clip) {
        SvgBoundsBuilder b;
        Include(b, group->Clip->Contours);
        for (const auto& part : *group->Clip->Parts) Include(b, part.Contours);
        limit(Around(b, 0));
    }
    if (group->Mask) {
        // The mask lets through only where its content draws: its outlines,
        // and the reach of what it draws as content (unknown for text).
        SvgBoundsBuilder b;
        std::optional<PixelBox> drawn = PixelBox{};
        for (const auto& shape : *group->Mask->Shapes) {
            Include(b, shape.Contours);
            if (shape.Drawn && shape.Contours->empty())
                for (const auto& node : *shape.Drawn) {
                    const auto reach = drawn ? ReachOf(*node) : std::nullopt;
                    drawn = reach ? std::optional<PixelBox>(Union(*drawn, *reach)) : std::nullopt;
                }
        }
        if (drawn) limit(Union(Around(b, 0), *drawn));
    }
    return box;
}

void CompositeInto(const Canvas& canvas, std::span<const uint8_t> buffer, uint32_t w, uint32_t h, int32_t x0,
                   int32_t y0, SvgBlendMode mode, float opacity) {
    if (!(opacity > 0)) return;
    const BlendMode m = TranslateBlendMode(mode);
    const PixelBox box = Within(PixelBox{x0, y0, Clamp32(int64_t{x0} + w), Clamp32(int64_t{y0} + h)}, canvas);
    if (box.Empty()) return;
    const auto cols = static_cast<size_t>(box.X1 - box.X0);
    for (int32_t y = box.Y0; y < box.Y1; ++y) {
        const size_t from = (static_cast<size_t>(y - y0) * w + static_cast<size_t>(box.X0 - x0)) * 4;
        const size_t to =
            (static_cast<size_t>(y - canvas.Y0) * canvas.Width + static_cast<size_t>(box.X0 - canvas.X0)) * 4;
        BlendOps::BlendRowSkippingTransparent({&canvas.Target.Pixels[to], cols * 4}, buffer.subspan(from, cols * 4), m,
                                              nullptr, opacity);
    }
}

void PaintCoverage(ScratchLayer& coverage, const vector::Outline& contours, bool evenOdd) {
    FillContours(coverage.Get(), contours, Rgba{255, 255, 255, 255}, evenOdd);
}

vector::Outline StrokeOutline(std::span<const SvgPoint> polyline, bool closed, SvgLineCap cap, SvgLineJoin join,
                              std::span<const float> dashes, float width, float miterLimit, float dashOffset) {
    vector::Outline out;
    for (const auto& polygon :
         PathStrokeOutliner::BuildOutline(polyline, closed, cap, join, dashes, width, miterLimit, dashOffset))
        if (polygon.size() >= 3) out.push_back(ToTuples(polygon));
    return out;
}

namespace {

// The user-space bounds of layer-space points under the inverse matrix.
SvgBounds UserBounds(const vector::Outline& contours, const SvgMatrix& inverse) {
    SvgBoundsBuilder b;
    for (const auto& c : contours)
        for (const auto& p : c) b.Include(inverse.Apply({p.X, p.Y}));
    return b.Result();
}

int32_t RasterizeGroup(const Canvas& layer, const SvgSceneGroupRenderNode& group, int depth) {
    if (group.ClipsAll) return 0;
    // The group's buffer covers what its content can reach on this canvas.
    const auto reach = ReachOf(group);
    const PixelBox canvasBox{layer.X0, layer.Y0, Clamp32(layer.X1()), Clamp32(layer.Y1())};
    const PixelBox box = !reach         ? canvasBox
                         : group.Filter ? FilterWindow(*reach, *group.Filter, layer)
                                        : Within(*reach, layer);
    if (box.Empty()) return 0;
    const auto w = static_cast<uint32_t>(box.X1 - box.X0), h = static_cast<uint32_t>(box.Y1 - box.Y0);
    // Past the depth limit a plain group adds nothing but a buffer; one
    // that composites differently still draws, without isolation.
    if (depth >= GroupDepthLimit(w, h)) {
        int32_t count = 0;
        for (const auto& child : *group.Children) count += RasterizeNode(layer, *child, depth);
        return count;
    }
    ScratchLayer buffer(w, h, "svg-group");
    const Canvas inner(buffer.Get(), box.X0, box.Y0);
    int32_t count = 0;
    for (const auto& child : *group.Children) count += RasterizeNode(inner, *child, depth + 1);
    const auto iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    // The filter runs over the content first (its region is the buffer);
    // a region too large for the chain's buffers leaves the content as drawn.
    // A group without children runs its filter over nothing (its region is
    // in user units), and what the chain makes counts as drawn.
    const bool empty = group.Children->empty();
    if (group.Filter && (count != 0 || empty) && static_cast<int64_t>(w) * h <= MaxFilterPixels) {
        Premultiply(buffer.Bytes());
        ApplyFilterChainAt(buffer.Bytes(), iw, ih, *group.Filter, box.X0, box.Y0);
        Unpremultiply(buffer.Bytes());
        if (empty) count = 1;
    }
    if (group.Clip) ApplyClipStencil(buffer.Bytes(), iw, ih, *group.Clip, box.X0, box.Y0);
    if (group.Mask) ApplyMaskStencil(buffer.Bytes(), iw, ih, *group.Mask, box.X0, box.Y0);
    CompositeInto(layer, buffer.Bytes(), w, h, box.X0, box.Y0, group.BlendMode, group.Opacity);
    return count;
}

}  // namespace

int32_t RasterizeNode(const Canvas& layer, const SvgSceneRenderNode& node, int depth) {
    if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(&node)) return RasterizeItem(layer, leaf->Item);
    if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(&node))
        return RasterizeGroup(layer, *group, depth);
    throw InvalidOperationError("Unable to cast the render node to a leaf or group node.");
}

Rgba SampleImage(const SvgImagePaint& paint, float u, float v) {
    const SvgRasterImage& image = *paint.Image;
    const auto at = [&](int32_t x, int32_t y) {
        x = std::clamp(x, 0, image.Width - 1);
        y = std::clamp(y, 0, image.Height - 1);
        return &image.Rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)) * 4];
    };
    // The cell a coordinate falls in, held within a cell of the image's
    // edges before it becomes an integer (a point far off it, or none,
    // samples the edge).
    const auto cell = [](float f, int32_t size) {
        return static_cast<int32_t>(std::clamp(std::isnan(f) ? 0.0f : f, -1.0f, static_cast<float>(size)));
    };
    if (!paint.Smooth) {
        const uint8_t* p = at(cell(std::floor(u), image.Width), cell(std::floor(v), image.Height));
        return {p[0], p[1], p[2], p[3]};
    }
    const float fx = u - 0.5f, fy = v - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int32_t x0 = cell(x0f, image.Width), y0 = cell(y0f, image.Height);
    const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const uint8_t* corners[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
    // The sums held in registers, each channel's terms added in the
    // corners' order.
    float red = 0, green = 0, blue = 0, alpha = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t* p = corners[k];
        const float a = static_cast<float>(p[3]) * weights[k];
        red += static_cast<float>(p[0]) * a;
        green += static_cast<float>(p[1]) * a;
        blue += static_cast<float>(p[2]) * a;
        alpha += a;
    }
    if (!(alpha > 0)) return {0, 0, 0, 0};
    return {RoundToByte(red / alpha), RoundToByte(green / alpha), RoundToByte(blue / alpha), RoundToByte(alpha)};
}

namespace {

int32_t PaintImage(const Canvas& layer, const SvgSceneFillCommand& fill) {
    const SvgImagePaint& paint = *fill.Image;
    if (!paint.Image || paint.Image->Width <= 0 || paint.Image->Height <= 0) return 0;
    const auto contours = ToTuples(fill.Contours);
    const SvgMatrix& m = paint.LayerToImage;
    // An image drawn smaller than it is averages n x n samples a pixel, n
    // the image pixels one layer pixel spans, so that it does not alias.
    const float span = std::max(std::hypot(m.A, m.B), std::hypot(m.C, m.D));
    const int n = paint.Smooth && span > 1.5f ? std::min(8, static_cast<int>(std::ceil(span))) : 1;
    // One sample a pixel: a row at a time.
    if (n == 1)
        return PaintRowsThroughCoverage(
                   layer, contours, false, fill.Alpha,
                   [&](int32_t x, int32_t y, size_t count, Rgba* out) { SampleImageRow(paint, x, y, count, out); })
                   ? 1
                   : 0;
    return PaintThroughCoverage(
               layer, contours, false, fill.Alpha,
               [&](int32_t x, int32_t y) {
                   float sum[4] = {0, 0, 0, 0};
                   for (int j = 0; j < n; ++j)
                       for (int i = 0; i < n; ++i) {
                           const float cx =
                               static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
                           const float cy =
                               static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
                           const Rgba s = SampleImage(paint, m.A * cx + m.C * cy + m.E, m.B * cx + m.D * cy + m.F);
                           const float a = static_cast<float>(s[3]);
                           for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(s[c]) * a;
                           sum[3] += a;
                       }
                   if (!(sum[3] > 0)) return Rgba{0, 0, 0, 0};
                   return Rgba{RoundToByte(sum[0] / sum[3]), RoundToByte(sum[1] / sum[3]), RoundToByte(sum[2] / sum[3]),
                               RoundToByte(sum[3] / static_cast<float>(n * n))};
               })
               ? 1
               : 0;
}

int32_t PaintFill(const Canvas& layer, const SvgSceneFillCommand& fill) {
    if (fill.Image) return PaintImage(layer, fill);
    if (fill.Pattern)
        return PaintPattern(layer, *fill.Pattern, ToTuples(fill.Contours), fill.FillRule == SvgFillRule::EvenOdd,
                            fill.Alpha);
    const bool evenOdd = fill.FillRule == SvgFillRule::EvenOdd;
    if (fill.Gradient && fill.Gradient->IsUsable()) {
        const auto contours = ToTuples(fill.Contours);
        if (fill.ContextPlace)
            return PaintGradient(layer, *fill.Gradient, contours, evenOdd, fill.Alpha, fill.ContextPlace->Transform,
                                 ToTuples(fill.ContextPlace->Box));
        return PaintGradient(layer, *fill.Gradient, contours, evenOdd, fill.Alpha, fill.Transform, contours);
    }
    Rgba color;
    if (!TryResolveColor(fill.Paint, fill.Alpha, color)) return 0;
    const auto contours = ToTuples(fill.Contours);
    if (contours.empty()) return 0;
    FillContours(layer, contours, color, evenOdd);
    return 1;
}

int32_t PaintStroke(const Canvas& layer, const SvgSceneStrokeCommand& stroke) {
    int32_t count = 0;
    const float width = stroke.Width;
    if (!(width > 0) || stroke.Polyline->size() < 2) return count;
    const bool gradient = stroke.Gradient && stroke.Gradient->IsUsable();
    const bool pattern = !gradient && stroke.Pattern;
    Rgba color;
    if (!gradient && !pattern && !TryResolveColor(stroke.Paint, stroke.Alpha, color)) return count;
    auto outline = StrokeOutline(*stroke.Polyline, stroke.Closed, stroke.LineCap, stroke.LineJoin, *stroke.DashArray,
                                 width, stroke.MiterLimit, stroke.DashOffset);
    SvgMatrix toUser;
    if (stroke.OutlineInUserSpace && SvgSceneRenderer::TryInvert(stroke.Transform, toUser)) {
        // Widths and dashes were scaled to the layer by the mean scale.
        const float s = SvgSceneRenderer::StrokeScale(stroke.Transform);
        std::vector<SvgPoint> user;
        user.reserve(stroke.Polyline->size());
        for (const SvgPoint p : *stroke.Polyline) user.push_back(toUser.Apply(p));
        std::vector<float> dashes(stroke.DashArray->begin(), stroke.DashArray->end());
        for (float& d : dashes) d /= s;
        outline = StrokeOutline(user, stroke.Closed, stroke.LineCap, stroke.LineJoin, dashes, width / s,
                                stroke.MiterLimit, stroke.DashOffset / s);
        for (auto& contour : outline)
            for (auto& point : contour) {
                const SvgPoint layer = stroke.Transform.Apply({point.X, point.Y});
                point = {layer.X, layer.Y};
            }
    }
    if (outline.empty()) return count;
    if (pattern) return count + PaintPattern(layer, *stroke.Pattern, outline, false, stroke.Alpha);
    if (gradient) {
        // Paint servers span the geometry's bounding box, not the outline's.
        const vector::Outline geometry =
            stroke.ContextPlace ? ToTuples(stroke.ContextPlace->Box) : vector::Outline{ToTuples(*stroke.Polyline)};
        const SvgMatrix& space = stroke.ContextPlace ? stroke.ContextPlace->Transform : stroke.Transform;
        return count + PaintGradient(layer, *stroke.Gradient, outline, false, stroke.Alpha, space, geometry);
    }
    FillContours(layer, outline, color, false);
    return count + 1;
}

}  // namespace

// Paints a gradient through the contours' coverage. The gradient lives in
// the shape's user space: pixel centres are mapped back through the
// user-to-layer matrix, so user-space coordinates and bounding boxes stay
// where the file put them whatever the placement.
int32_t PaintGradient(const Canvas& layer, const SvgGradientPaint& gradient, const vector::Outline& contours,
                      bool evenOdd, float alpha, const SvgMatrix& transform, const vector::Outline& boundsContours) {
    SvgMatrix inverse;
    SvgSceneRenderer::TryInvert(transform, inverse);
    const SvgBounds bounds = UserBounds(boundsContours, inverse);
    // A bounding box without area (a straight line) gives a bounding-box
    // gradient nothing to span: SVG draws nothing then.
    if (gradient.Units == SvgGradientUnits::ObjectBoundingBox && !(bounds.Width() > 0 && bounds.Height() > 0)) return 0;
    const PixelBox box = BoxOf(contours, layer);
    const SvgGradientSampler sampler(
        gradient, bounds,
        box.Empty() ? 0 : static_cast<uint64_t>(box.X1 - box.X0) * static_cast<uint64_t>(box.Y1 - box.Y0));
    return PaintRowsThroughCoverage(
               layer, contours, evenOdd, alpha,
               [&](int32_t x, int32_t y, size_t n, Rgba* out) { sampler.Row(inverse, x, y, n, out); })
               ? 1
               : 0;
}

int32_t RasterizeItem(const Canvas& layer, const SvgSceneDrawItem& item) {
    if (item.Filter) return RasterizeFiltered(layer, item, *item.Filter);
    int32_t count = 0;
    for (const SvgPaintLayer part : item.PaintOrder) {
        if (part == SvgPaintLayer::Fill && item.Fill) count += PaintFill(layer, *item.Fill);
        if (part == SvgPaintLayer::Stroke && item.Stroke) count += PaintStroke(layer, *item.Stroke);
        if (part == SvgPaintLayer::Markers && item.Stroke) count += PaintMarkers(layer, *item.Stroke);
    }
    if (item.Text) count += PaintText(layer, *item.Text);
    return count;
}

}  // namespace Detail

int32_t Rasterize(Layer& layer, const SvgSceneRenderPlan& plan) {
    if (layer.Pixels.size() < Detail::LayerBytes(layer))
        throw ArgumentError("The layer's pixels are fewer than its size needs.", "layer");
    int32_t count = 0;
    const Detail::Canvas canvas(layer);
    for (const auto& node : *plan.Nodes) count += Detail::RasterizeNode(canvas, *node, 0);
    return count;
}

int GroupDepthLimit(uint32_t width, uint32_t height) {
    const size_t bytes = std::max<size_t>(1, static_cast<size_t>(width) * height * 4);
    return static_cast<int>(std::clamp<size_t>(GroupBufferBytes / bytes, 2, MaxGroupDepth));
}

BlendMode TranslateBlendMode(SvgBlendMode mode) {
    static constexpr BlendMode table[] = {
        BlendMode::Normal,    BlendMode::Multiply,   BlendMode::Screen,     BlendMode::Overlay,
        BlendMode::Darken,    BlendMode::Lighten,    BlendMode::ColorDodge, BlendMode::ColorBurn,
        BlendMode::HardLight, BlendMode::SoftLight,  BlendMode::Difference, BlendMode::Exclusion,
        BlendMode::Hue,       BlendMode::Saturation, BlendMode::Color,      BlendMode::Luminosity};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < 16 ? table[i] : BlendMode::Normal;
}

void CompositeBuffer(Layer& layer, std::span<const uint8_t> buffer, SvgBlendMode mode, float opacity) {
    if (buffer.size() < Detail::LayerBytes(layer))
        throw ArgumentError("The buffer is smaller than the layer.", "buffer");
    Detail::CompositeInto(layer, buffer, layer.Width, layer.Height, 0, 0, mode, opacity);
}

int32_t PaintMarkers(Layer& layer, const SvgSceneStrokeCommand& stroke) {
    return Detail::PaintMarkers(Detail::Canvas(layer), stroke);
}

bool TryResolveColor(const SvgPaint& paint, float alpha, Rgba& color) {
    if (paint.Kind != SvgPaintKind::Solid || !paint.Color || alpha <= 0) return false;
    color = *paint.Color;
    color[3] = std::isnan(alpha) ? 0 : RoundToByte(static_cast<float>(color[3]) * MathClamp(alpha, 0.0f, 1.0f));
    return color[3] != 0;
}

}  // namespace zamo::svg::SvgSceneRasterizer
