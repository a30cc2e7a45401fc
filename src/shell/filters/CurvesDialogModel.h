#pragma once

// The Curves dialog's state: a four-point tone curve whose two inner points
// the user moves (the inputs kept at least one level apart), and the
// histogram of the composite at opening with the shadow and highlight clip
// counts. The dialog changes nothing itself: OK hands the points on.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/filters/AdjustmentSchemas.h"
#include "shell/panels/HistogramPlotSeries.h"

namespace zamo {

class EngineService;
class Layer;

// A curves adjustment layer is edited by the dialog in place. Its points are
// stored with it beside the lookup tables it renders from; a curve of other
// than four points (none, for a layer read from a file without them) shows
// its ends and its tables between them at the default points' places.
bool IsCurvesAdjustmentLayer(const Layer& layer);
std::vector<CurvePoint> CurvesAdjustmentPoints(const Layer& layer);
// The points and the tables the curves filter makes of them become the
// layer's, as one "Curves" history entry; false for a layer that is gone,
// locked or no curves adjustment.
bool CommitCurvesAdjustment(EngineService& engine, uint64_t layerId, const std::vector<CurvePoint>& points);
// The table the layer's channels map through for the points: the one the
// curves filter makes of them, held level before the first and after the last.
std::vector<uint8_t> CurvesAdjustmentTable(const std::vector<CurvePoint>& points);

class CurvesDialogModel {
public:
    static constexpr int PreferredWidth = 380;
    static constexpr int PreferredHeight = 596;
    // Luminance at or below, and at or above, which a pixel is clipped.
    static constexpr int ShadowClipThreshold = 16;
    static constexpr int HighlightClipThreshold = 239;

    // The first four points of the schema (missing ones take (0, 0),
    // (64, 64), (192, 192), (255, 255)); the histogram may be absent or hold
    // only some channels (red, green, blue, alpha, luminance).
    CurvesDialogModel(const CurvesSchema& schema, std::shared_ptr<const RgbaStatistics> histogram);

    const std::string& Title() const { return title_; }
    // The sliders: point 1 input and output, point 2 input and output.
    enum Slider { Input1 = 0, Output1 = 1, Input2 = 2, Output2 = 3 };
    double Value(Slider slider) const { return values_[slider]; }
    // Clamped to 0 … 255; moving an input past the other pushes the other
    // along (within 1 … 254). Raises ValueChanged for every slider that moved.
    void SetValue(Slider slider, double value);
    // The value shown: rounded half to even.
    static std::string ValueText(double value);
    Event<Slider> ValueChanged;
    // Reset: the default points (0, 0), (64, 64), (192, 192), (255, 255).
    void ResetPoints();

    // The four points: the first and last as read, the inner ones rounded
    // half to even.
    std::vector<CurvePoint> CollectPoints() const;

    // Red, green, blue and (with a luminance channel) luminance; empty with
    // fewer than three channels.
    const HistogramSeriesList& Series() const { return series_; }
    // The luminance pixels at or below 16 and at or above 239; none without
    // a luminance channel.
    const std::optional<std::array<int32_t, 2>>& ClipCounts() const { return clipCounts_; }
    // "Shadow clip N px  ·  Highlight clip M px" in the current language
    // (counts grouped by thousands), or empty without luminance.
    std::string ClipStatsText() const;

    bool ShowClipping() const { return showClipping_; }
    void SetShowClipping(bool on);
    Event<> ShowClippingChanged;

    // OK raises Confirmed with the points, then RequestClose; Cancel only
    // asks to close.
    void Confirm();
    void Cancel() { RequestClose.Emit(); }
    Event<const std::vector<CurvePoint>&> Confirmed;
    Event<> RequestClose;

private:
    void Store(Slider slider, double value);

    std::string title_;
    CurvePoint first_;
    CurvePoint last_;
    std::array<double, 4> values_{};
    HistogramSeriesList series_;
    std::optional<std::array<int32_t, 2>> clipCounts_;
    bool showClipping_ = false;
};

}  // namespace zamo
