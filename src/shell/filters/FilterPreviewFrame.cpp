#include "shell/filters/FilterPreviewFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/JsonWriter.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "document/RgbaView.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"

namespace zamo {
namespace {

PixelRect WholeOf(const Layer& layer) {
    return PixelRect::Clamped(0, 0, layer.Width, layer.Height, layer.Width, layer.Height);
}

bool HoldsItsSize(const Layer& layer) {
    return layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

// The parameters with the length that sets the reach divided by the step
// (whole numbers stay whole, and a reach stays a reach).
JsonValue ShrunkParameters(const FilterRow& row, const JsonValue& parameters, int32_t step) {
    if (!parameters.IsObject()) return parameters;
    const FilterParam* declared = FilterRows::FindParam(row, row.ReachKey);
    const bool whole = !declared || declared->Type != FilterParamType::Float;
    std::vector<JsonMember> members = parameters.Members();
    for (JsonMember& member : members) {
        if (member.Key != row.ReachKey || !member.Value.IsNumber()) continue;
        const std::optional<double> value = member.Value.TryGetDouble();
        if (!value) continue;
        const double shrunk = *value / step;
        member.Value =
            whole ? JsonValue::Number(std::to_string(std::max<int64_t>(std::llround(shrunk), *value >= 1 ? 1 : 0)))
                  : JsonValue::Number(JsonWriter().Float(static_cast<float>(shrunk)).Take());
    }
    return JsonValue::Object(std::move(members));
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.IsEmpty() || outer.Intersect(inner) == inner;
}

int32_t CeilDiv(int64_t value, int32_t step) { return static_cast<int32_t>((value + step - 1) / step); }

// The mean of each square of the layer's step grid within `squares`.
std::shared_ptr<const ShrunkPixels> Shrink(ConstRgbaView source, PixelRect squares, int32_t step) {
    auto shrunk = std::make_shared<ShrunkPixels>();
    shrunk->Step = step;
    shrunk->Squares = squares;
    const auto width = static_cast<int32_t>(squares.Width()), height = static_cast<int32_t>(squares.Height());
    shrunk->Pixels.resize(static_cast<size_t>(width) * height * 4);
    const int32_t x0 = squares.X0 * step;
    const auto x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{squares.X1} * step, source.Width));
    uint8_t* pixels = shrunk->Pixels.data();
    ParallelFor(
        0, height,
        [&](int64_t first, int64_t last) {
            // The rows of a square summed byte by byte first (a loop the
            // compiler vectorises), then each square's columns.
            const auto bytes = static_cast<size_t>(x1 - x0) * 4;
            std::vector<uint32_t> columns(bytes);
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                const int32_t y0 = (squares.Y0 + y) * step, y1 = std::min(y0 + step, source.Height);
                std::fill(columns.begin(), columns.end(), 0u);
                for (int32_t sy = y0; sy < y1; ++sy) {
                    const uint8_t* p = source.Row(sy, x0, x1).data();
                    uint32_t* column = columns.data();
                    for (size_t b = 0; b < bytes; ++b) column[b] += p[b];
                }
                uint8_t* o = pixels + static_cast<size_t>(y) * width * 4;
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t c0 = x * step, c1 = std::min(c0 + step, x1 - x0);
                    const auto count = static_cast<uint32_t>((c1 - c0) * (y1 - y0));
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int32_t i = c0; i < c1; ++i)
                        for (int c = 0; c < 4; ++c) sum[c] += columns[static_cast<size_t>(i) * 4 + c];
                    for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                }
            }
        },
        8);
    return shrunk;
}

// Outside the selection the layer keeps its own pixels.
void KeepUnselected(ConstRgbaView source, const std::vector<uint8_t>& mask, const PixelRect& region, RgbaView out) {
    if (mask.size() != static_cast<size_t>(source.Width) * source.Height) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const uint8_t* in = source.Row(y, region.X0, region.X1).data();
        uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
        const uint8_t* m = mask.data() + static_cast<size_t>(y) * source.Width + region.X0;
        for (int32_t x = 0; x < out.Width; ++x)
            if (m[x] == 0) std::memcpy(o + 4 * x, in + 4 * x, 4);
    }
}

ConstRgbaView SavedPixels(const Layer& baseline) {
    return {std::span<const uint8_t>(baseline.Pixels), static_cast<int32_t>(baseline.Width),
            static_cast<int32_t>(baseline.Height), static_cast<size_t>(baseline.Width) * 4};
}

}  // namespace

PreviewArea PreviewAreaFor(const std::string& filterId, const Layer& layer, const std::optional<PreviewView>& view) {
    const PixelRect whole = WholeOf(layer);
    const FilterRow* row = FilterRows::Find(filterId);
    if (!view || !row || !row->Region || !row->Reach || !HoldsItsSize(layer)) return {whole, 1};
    const auto edge = [](double v) {
        return static_cast<int64_t>(std::clamp(v, -double{INT32_MAX}, double{INT32_MAX}));
    };
    const PixelRect region =
        PixelRect::Clamped(edge(std::floor(view->X - layer.OffsetX)), edge(std::floor(view->Y - layer.OffsetY)),
                           edge(std::ceil(view->X + view->Width - layer.OffsetX)),
                           edge(std::ceil(view->Y + view->Height - layer.OffsetY)), layer.Width, layer.Height);
    if (region.IsEmpty()) return {};
    int32_t step = 1;
    if (!row->ReachKey.empty() && view->Scale > 0 && view->Scale < 1)
        step = static_cast<int32_t>(std::clamp(std::floor(1.0 / view->Scale), 1.0, 64.0));
    return {region, step};
}

FilterPreviewFrame RenderPreviewFrame(const Layer& baseline, const std::vector<uint8_t>& mask,
                                      const std::string& filterId, const JsonValue& parameters, PreviewArea area,
                                      std::shared_ptr<const ShrunkPixels> shrunk, PixelBuffer spare) {
    const PixelRect whole = WholeOf(baseline);
    const FilterRow* row = FilterRows::Find(filterId);
    const bool regional = row && row->Region && row->Reach && HoldsItsSize(baseline);
    if (!regional || (area.Region == whole && area.Step == 1)) {
        const std::shared_ptr<Layer> copy = Layer::CloneLayer(baseline);
        FilterOps::ApplyFilterMasked(*copy, filterId, mask, &parameters);
        return {whole, std::move(copy->Pixels)};
    }
    const PixelRect region = area.Region.Intersect(whole);
    const auto bytes = static_cast<size_t>(region.Width() * region.Height() * 4);
    FilterPreviewFrame frame{region, spare.size() == bytes ? std::move(spare) : PixelBuffer(bytes)};
    if (region.IsEmpty()) return frame;
    const ConstRgbaView source = SavedPixels(baseline);
    const RgbaView out{std::span<uint8_t>(frame.Pixels.data(), frame.Pixels.size()), region.X1 - region.X0,
                       region.Y1 - region.Y0, static_cast<size_t>(region.X1 - region.X0) * 4};
    const int32_t step = std::max(area.Step, 1);
    if (step == 1) {
        row->Region(source, region, out, ParseFilterArgs(*row, &parameters));
        KeepUnselected(source, mask, region, out);
        return frame;
    }
    // The squares the filter reads; a shrink that holds them is reused, else
    // one half as large again on each side is made, for the next frames.
    const int32_t gridWidth = CeilDiv(whole.X1, step), gridHeight = CeilDiv(whole.Y1, step);
    const PixelRect read = FilterOps::FilterReadRect(filterId, &parameters, region, whole.X1, whole.Y1);
    const PixelRect readSquares =
        PixelRect::Clamped(read.X0 / step, read.Y0 / step, CeilDiv(read.X1, step), CeilDiv(read.Y1, step), gridWidth,
                           gridHeight)
            .Union(PixelRect::Clamped(region.X0 / step, region.Y0 / step, CeilDiv(region.X1, step),
                                      CeilDiv(region.Y1, step), gridWidth, gridHeight));
    if (!shrunk || shrunk->Step != step || !Contains(shrunk->Squares, readSquares)) {
        const int64_t grow = std::max(readSquares.Width(), readSquares.Height()) / 2;
        shrunk = Shrink(source,
                        PixelRect::Clamped(readSquares.X0 - grow, readSquares.Y0 - grow, readSquares.X1 + grow,
                                           readSquares.Y1 + grow, gridWidth, gridHeight),
                        step);
    }
    const PixelRect& held = shrunk->Squares;
    const PixelRect squares = PixelRect::Clamped(region.X0 / step, region.Y0 / step, CeilDiv(region.X1, step),
                                                 CeilDiv(region.Y1, step), gridWidth, gridHeight);
    const PixelRect local{squares.X0 - held.X0, squares.Y0 - held.Y0, squares.X1 - held.X0, squares.Y1 - held.Y0};
    const auto rw = static_cast<int32_t>(local.Width()), rh = static_cast<int32_t>(local.Height());
    const auto hw = static_cast<int32_t>(held.Width()), hh = static_cast<int32_t>(held.Height());
    std::vector<uint8_t> small(static_cast<size_t>(rw) * rh * 4);
    const JsonValue shrunkParameters = ShrunkParameters(*row, parameters, step);
    row->Region(ConstRgbaView{shrunk->Pixels, hw, hh, static_cast<size_t>(hw) * 4}, local,
                RgbaView{small, rw, rh, static_cast<size_t>(rw) * 4}, ParseFilterArgs(*row, &shrunkParameters));
    frame.Shrunk = std::move(shrunk);
    // Each computed row fills the rows of its squares: the first is spread
    // from it, the rest copy that one.
    const auto rowBytes = static_cast<size_t>(out.Width) * 4;
    std::vector<int32_t> column(static_cast<size_t>(out.Width));
    for (int32_t x = region.X0; x < region.X1; ++x)
        column[x - region.X0] = std::clamp(x / step - squares.X0, 0, rw - 1) * 4;
    const bool masked = mask.size() == static_cast<size_t>(source.Width) * source.Height;
    ParallelFor(
        region.Y0, region.Y1,
        [&](int64_t first, int64_t last) {
            int32_t spread = -1;
            const uint8_t* spreadRow = nullptr;
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                const int32_t sy = std::clamp(y / step - squares.Y0, 0, rh - 1);
                uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
                if (sy == spread) {
                    std::memcpy(o, spreadRow, rowBytes);
                } else {
                    const uint8_t* in = small.data() + static_cast<size_t>(sy) * rw * 4;
                    for (int32_t x = 0; x < out.Width; ++x) std::memcpy(o + 4 * x, in + column[x], 4);
                    spread = sy;
                    spreadRow = o;
                }
            }
            if (!masked) return;
            const PixelRect rows{region.X0, static_cast<int32_t>(first), region.X1, static_cast<int32_t>(last)};
            KeepUnselected(source, mask, rows,
                           RgbaView{out.Pixels.subspan(static_cast<size_t>(first - region.Y0) * out.Stride), out.Width,
                                    static_cast<int32_t>(last - first), out.Stride});
        },
        32);
    return frame;
}

}  // namespace zamo
