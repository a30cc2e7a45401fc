#include "shell/filters/CurvesDialogModel.h"

#include <algorithm>
#include <cmath>

#include "core/Json.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "document/Document.h"
#include "filter/ColorAdjustGraphite.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

constexpr CurvePoint DefaultPoints[4] = {{0, 0}, {64, 64}, {192, 192}, {255, 255}};

double Round(double value) { return std::nearbyint(value); }

uint16_t StoredCoordinate(double value) { return static_cast<uint16_t>(Round(std::clamp(value, 0.0, 255.0))); }

}  // namespace

bool IsCurvesAdjustmentLayer(const Layer& layer) {
    return layer.Adjustment && layer.Adjustment->Kind == AdjustmentKind::Curves;
}

std::vector<CurvePoint> CurvesAdjustmentPoints(const Layer& layer) {
    std::vector<CurvePoint> points;
    // A layer keeps its points as files store them: output first, then input.
    for (const auto& [output, input] : layer.CurvePoints)
        points.push_back({static_cast<double>(input), static_cast<double>(output)});
    // The dialog moves two points between two ends: four points show as they are.
    if (points.size() == 4) return points;
    const auto& table = layer.Adjustment ? layer.Adjustment->LutR : std::nullopt;
    if (!table || table->size() != 256) {
        if (points.size() < 2) points.assign(std::begin(DefaultPoints), std::end(DefaultPoints));
        return points;
    }
    // Any other curve (none, as older files keep only the tables) shows its
    // own ends and two points read from its table where the default points
    // lie between theirs, so that the dialog's four points draw the curve the
    // layer shows rather than one with other ends.
    const double first = points.size() >= 2 ? std::clamp(points.front().X, 0.0, 255.0) : 0.0;
    const double last = points.size() >= 2 ? std::clamp(points.back().X, first, 255.0) : 255.0;
    const double span = last - first;
    points.clear();
    for (const CurvePoint& standard : DefaultPoints) {
        const double x = Round(first + span * standard.X / 255.0);
        points.push_back({x, static_cast<double>((*table)[static_cast<size_t>(x)])});
    }
    return points;
}

std::vector<uint8_t> CurvesAdjustmentTable(const std::vector<CurvePoint>& points) {
    // Held level as the stored points are read (the filter would run a curve
    // on from them to black and white).
    std::vector<CurvePoint> drawn = points;
    std::stable_sort(drawn.begin(), drawn.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.X < b.X; });
    if (!drawn.empty() && drawn.front().X > 0) drawn.insert(drawn.begin(), {0, drawn.front().Y});
    if (!drawn.empty() && drawn.back().X < 255) drawn.push_back({255, drawn.back().Y});
    const JsonValue parameters = ParseJson(CurvesSchema::ToJson(drawn));
    const auto control = ColorAdjustGraphite::ControlPoints(&parameters);
    std::vector<uint8_t> table(256);
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = ColorAdjustGraphite::MapValue(static_cast<uint8_t>(v), control);
    return table;
}

bool CommitCurvesAdjustment(EngineService& engine, uint64_t layerId, const std::vector<CurvePoint>& points) {
    const std::vector<uint8_t> table = CurvesAdjustmentTable(points);
    std::vector<std::pair<uint16_t, uint16_t>> stored;
    for (const CurvePoint& point : points) stored.emplace_back(StoredCoordinate(point.Y), StoredCoordinate(point.X));
    return engine.SetCurvesAdjustment(layerId, std::move(stored), table);
}

CurvesDialogModel::CurvesDialogModel(const CurvesSchema& schema, std::shared_ptr<const RgbaStatistics> histogram)
    : title_(schema.Title()) {
    const std::vector<CurvePoint>& points = schema.Points();
    auto point = [&points](size_t i) { return i < points.size() ? points[i] : DefaultPoints[i]; };
    first_ = point(0);
    last_ = point(3);
    // Shown as given; the ordering rule acts once a slider moves.
    values_ = {std::clamp(point(1).X, 0.0, 255.0), std::clamp(point(1).Y, 0.0, 255.0),
               std::clamp(point(2).X, 0.0, 255.0), std::clamp(point(2).Y, 0.0, 255.0)};
    auto series = std::make_shared<std::vector<HistogramPlotSeries>>();
    const size_t channels = histogram ? histogram->Channels.size() : 0;
    if (channels >= 3) {
        const uint32_t colors[] = {HistogramPlotColors::Red, HistogramPlotColors::Green, HistogramPlotColors::Blue};
        for (size_t i = 0; i < 3; ++i) series->push_back({histogram, &histogram->Channels[i].Histogram, colors[i]});
        // The alpha channel is never plotted.
        if (channels > 4)
            series->push_back({histogram, &histogram->Channels[4].Histogram, HistogramPlotColors::Luminance});
    }
    series_ = std::move(series);
    if (channels >= 5) {
        const ChannelStatistics& luminance = histogram->Channels[4];
        clipCounts_ = std::array<int32_t, 2>{luminance.ClipLow, luminance.ClipHigh};
    }
}

std::string CurvesDialogModel::ClipStatsText() const {
    if (!clipCounts_) return {};
    return I18nService::Instance().GetString(
        "Ui.CurvesClipStats",
        std::vector<std::string>{FormatGrouped((*clipCounts_)[0]), FormatGrouped((*clipCounts_)[1])});
}

std::string CurvesDialogModel::ValueText(double value) { return std::to_string(SaturateToInt32(Round(value))); }

void CurvesDialogModel::Store(Slider slider, double value) {
    if (values_[slider] == value) return;
    values_[slider] = value;
    ValueChanged.Emit(slider);
}

void CurvesDialogModel::SetValue(Slider slider, double value) {
    if (std::isnan(value)) return;
    Store(slider, std::clamp(value, 0.0, 255.0));
    // The inputs stay at least one level apart; each push may pull back the
    // other once more, and the chain ends once they are.
    for (bool moved = true; moved;) {
        moved = false;
        if (slider == Input1 && values_[Input1] > values_[Input2] - 1) {
            Store(Input2, std::min(254.0, values_[Input1] + 1));
            slider = Input2;
            moved = values_[Input2] < values_[Input1] + 1;
        } else if (slider == Input2 && values_[Input2] < values_[Input1] + 1) {
            Store(Input1, std::max(1.0, values_[Input2] - 1));
            slider = Input1;
            moved = values_[Input1] > values_[Input2] - 1;
        }
    }
}

std::vector<CurvePoint> CurvesDialogModel::CollectPoints() const {
    return {first_,
            {Round(values_[Input1]), Round(values_[Output1])},
            {Round(values_[Input2]), Round(values_[Output2])},
            last_};
}

void CurvesDialogModel::SetShowClipping(bool on) {
    if (showClipping_ == on) return;
    showClipping_ = on;
    ShowClippingChanged.Emit();
}

void CurvesDialogModel::Confirm() {
    Confirmed.Emit(CollectPoints());
    RequestClose.Emit();
}

void CurvesDialogModel::ResetPoints() {
    first_ = DefaultPoints[0];
    last_ = DefaultPoints[3];
    const double inner[] = {DefaultPoints[1].X, DefaultPoints[1].Y, DefaultPoints[2].X, DefaultPoints[2].Y};
    for (const Slider slider : {Input1, Output1, Input2, Output2}) Store(slider, inner[slider]);
}

}  // namespace zamo
