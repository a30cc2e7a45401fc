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

// Mean of each step x step square of `read` (squares cut at its far edges).
std::vector<uint8_t> Shrink(ConstRgbaView source, PixelRect read, int32_t step, int32_t width, int32_t height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    ParallelFor(
        0, height,
        [&](int64_t first, int64_t last) {
            // The rows of a square summed byte by byte first (a loop the
            // compiler vectorises), then each square's columns.
            const auto bytes = static_cast<size_t>(read.X1 - read.X0) * 4;
            std::vector<uint32_t> columns(bytes);
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                const int32_t y0 = read.Y0 + y * step, y1 = std::min(y0 + step, read.Y1);
                std::fill(columns.begin(), columns.end(), 0u);
                for (int32_t sy = y0; sy < y1; ++sy) {
                    const uint8_t* p = source.Row(sy, read.X0, read.X1).data();
                    uint32_t* column = columns.data();
                    for (size_t b = 0; b < bytes; ++b) column[b] += p[b];
                }
                uint8_t* o = out.data() + static_cast<size_t>(y) * width * 4;
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t x0 = x * step, x1 = std::min(x0 + step, read.X1 - read.X0);
                    const auto count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int32_t i = x0; i < x1; ++i)
                        for (int c = 0; c < 4; ++c) sum[c] += columns[static_cast<size_t>(i) * 4 + c];
                    for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                }
            }
        },
        8);
    return out;
}

int32_t CeilDiv(int64_t value, int32_t step) { return static_cast<int32_t>((value + step - 1) / step); }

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
                                      const std::string& filterId, const JsonValue& parameters, PreviewArea area) {
    const PixelRect whole = WholeOf(baseline);
    const FilterRow* row = FilterRows::Find(filterId);
    const bool regional = row && row->Region && row->Reach && HoldsItsSize(baseline);
    if (!regional || (area.Region == whole && area.Step == 1)) {
        const std::shared_ptr<Layer> copy = Layer::CloneLayer(baseline);
        FilterOps::ApplyFilterMasked(*copy, filterId, mask, &parameters);
        return {whole, std::move(copy->Pixels)};
    }
    const PixelRect region = area.Region.Intersect(whole);
    FilterPreviewFrame frame{region, PixelBuffer(static_cast<size_t>(region.Width() * region.Height() * 4))};
    if (region.IsEmpty()) return frame;
    const ConstRgbaView source{std::span<const uint8_t>(baseline.Pixels), whole.X1, whole.Y1,
                               static_cast<size_t>(whole.X1) * 4};
    const RgbaView out{std::span<uint8_t>(frame.Pixels.data(), frame.Pixels.size()), region.X1 - region.X0,
                       region.Y1 - region.Y0, static_cast<size_t>(region.X1 - region.X0) * 4};
    const int32_t step = std::max(area.Step, 1);
    if (step == 1) {
        row->Region(source, region, out, ParseFilterArgs(*row, &parameters));
    } else {
        const JsonValue shrunkParameters = ShrunkParameters(*row, parameters, step);
        const PixelRect read = FilterOps::FilterReadRect(filterId, &parameters, region, whole.X1, whole.Y1);
        const int32_t width = CeilDiv(read.Width(), step), height = CeilDiv(read.Height(), step);
        std::vector<uint8_t> small = Shrink(source, read, step, width, height);
        const PixelRect smallRegion = PixelRect::Clamped((region.X0 - read.X0) / step, (region.Y0 - read.Y0) / step,
                                                         CeilDiv(int64_t{region.X1} - read.X0, step),
                                                         CeilDiv(int64_t{region.Y1} - read.Y0, step), width, height);
        const auto rw = static_cast<int32_t>(smallRegion.Width()), rh = static_cast<int32_t>(smallRegion.Height());
        std::vector<uint8_t> smallOut(static_cast<size_t>(rw) * rh * 4);
        row->Region(ConstRgbaView{small, width, height, static_cast<size_t>(width) * 4}, smallRegion,
                    RgbaView{smallOut, rw, rh, static_cast<size_t>(rw) * 4}, ParseFilterArgs(*row, &shrunkParameters));
        // Each computed row fills `step` rows: the first is spread from it,
        // the rest copy that one.
        std::vector<int32_t> column(static_cast<size_t>(out.Width));
        for (int32_t x = region.X0; x < region.X1; ++x)
            column[x - region.X0] = std::clamp((x - read.X0) / step - smallRegion.X0, 0, rw - 1) * 4;
        ParallelFor(
            region.Y0, region.Y1,
            [&](int64_t first, int64_t last) {
                int32_t spread = -1;
                const uint8_t* spreadRow = nullptr;
                for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                    const int32_t sy = std::clamp((y - read.Y0) / step - smallRegion.Y0, 0, rh - 1);
                    uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
                    if (sy == spread) {
                        std::memcpy(o, spreadRow, out.Stride);
                        continue;
                    }
                    const uint8_t* in = smallOut.data() + static_cast<size_t>(sy) * rw * 4;
                    for (int32_t x = 0; x < out.Width; ++x) std::memcpy(o + 4 * x, in + column[x], 4);
                    spread = sy;
                    spreadRow = o;
                }
            },
            32);
    }
    // Outside the selection the layer keeps its own pixels.
    if (mask.size() == static_cast<size_t>(whole.X1) * whole.Y1) {
        for (int32_t y = region.Y0; y < region.Y1; ++y) {
            const uint8_t* in = source.Row(y, region.X0, region.X1).data();
            uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
            const uint8_t* m = mask.data() + static_cast<size_t>(y) * whole.X1 + region.X0;
            for (int32_t x = 0; x < out.Width; ++x)
                if (m[x] == 0) std::memcpy(o + 4 * x, in + 4 * x, 4);
        }
    }
    return frame;
}

}  // namespace zamo
