/*
 * Walks the actions in order, with std::visit choosing the Runner overload that turns each one
 * into calls on the target. Layers are looked up when an action runs, so it can find those created
 * by earlier actions, and an action whose layer is not found does nothing. Canvas fractions become
 * pixels by a size read once at the start.
 */
#pragma once

// The run behind ScriptExecutor::ExecuteActions over any target with the
// engine's members, so that tests can drive it with one that fails on cue.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/StrokePoints.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/Point3.h"
#include "document/VectorShape.h"
#include "script/ScriptExecutor.h"
#include "script/ScriptLimits.h"

namespace zamo::ScriptExecutor {

// Tries the active layer, then an index, then a name, so a layer named "2" cannot be reached by
// that name: the text means ids[2], or nothing when there are fewer than three layers. Names are
// compared exactly and untrimmed, and the first match wins among duplicates.
template <typename Target>
std::optional<uint64_t> FindLayerIn(const Target& engine, std::string_view nameOrIndex) {
    if (nameOrIndex.empty()) {
        const uint64_t active = engine.LayerList().ActiveLayerId();
        // An id of 0 stands for no active layer.
        return active ? std::optional<uint64_t>(active) : std::nullopt;
    }
    std::string_view digits = Trim(nameOrIndex);
    // std::from_chars accepts a minus sign but no plus sign, so "+1" needs this to count as an
    // index.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The whole text must be consumed, so "2a" is looked up as a name. So is a number too large
    // for int32_t, because the conversion reports an error.
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
        const std::vector<uint64_t> ids = engine.LayerList().GetAllLayerIds();
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (index < 0 || static_cast<size_t>(index) >= ids.size()) return std::nullopt;
        return ids[static_cast<size_t>(index)];
    }
    for (const auto& info : engine.LayerList().LayerInfos())
        if (info.Name == nameOrIndex) return info.Id;
    return std::nullopt;
}

namespace detail {

// Brush values a script may give, kept within what the brush engine paints.
inline float BrushSize(float size) { return std::clamp(size, 1.0f, ScriptLimits::MaxBrushSize); }

inline float CornerValue(float v) { return static_cast<float>(SaturatingCast<uint32_t>(v)); }

// Needs an overload for every alternative of ScriptAction, or std::visit does not compile. It
// holds the target by reference, so the target must outlive it.
template <typename Target>
class Runner {
public:
    explicit Runner(Target& engine) : engine_(engine) {
        const auto [width, height] = engine.GetCanvasSize();
        // Keeps the scale at 1 or more even if the canvas reports a zero size.
        w_ = static_cast<float>(std::max(1, width));
        h_ = static_cast<float>(std::max(1, height));
    }

    void operator()(const CreateLayerAction& a) {
        // Any type other than "vector", whatever its case, creates a raster layer.
        if (EqualsIgnoreCase(a.LayerType, "vector"))
            engine_.LayerList().AddVectorLayer(a.Name);
        else
            engine_.LayerList().AddLayer(a.Name);
    }
    void operator()(const SelectLayerAction& a) {
        if (const auto id = FindLayerIn(engine_, a.NameOrIndex)) engine_.LayerList().SetActiveLayer(*id);
    }
    void operator()(const SetLayerOpacityAction& a) {
        if (const auto id = FindLayerIn(engine_, a.NameOrIndex))
            engine_.LayerProperties().SetLayerOpacity(*id, a.Opacity);
    }
    void operator()(const SetLayerBlendModeAction& a) {
        if (const auto id = FindLayerIn(engine_, a.NameOrIndex))
            engine_.LayerProperties().SetLayerBlendMode(*id, ParseBlendMode(a.BlendMode));
    }
    void operator()(const SetForegroundColorAction& a) { engine_.BrushColor = HexToRgba(a.Hex); }
    void operator()(const SetBrushAction& a) {
        BrushTip tip;
        if (a.Style) tip.Style = ParseBrushStyle(*a.Style);
        if (a.Size) tip.Size = BrushSize(*a.Size);
        if (a.Opacity) tip.Opacity = *a.Opacity;
        if (a.Spacing) tip.Spacing = *a.Spacing;
        if (a.Hardness) tip.Hardness = *a.Hardness;
        engine_.Painting().SetBrushTip(tip);
    }
    // Sets colour and tip from the action itself, so the stroke does not depend on earlier brush
    // or colour actions. On an 800 x 600 canvas the point (0.5, 0.25) lands at (400, 150).
    void operator()(const PaintStrokeAction& a) {
        engine_.BrushColor = HexToRgba(a.Color);
        BrushTip tip;
        tip.Style = ParseBrushStyle(a.BrushStyle);
        tip.Size = BrushSize(a.Size);
        tip.Opacity = a.Opacity;
        tip.Spacing = a.Spacing;
        tip.Hardness = a.Hardness;
        engine_.Painting().SetBrushTip(tip);
        std::vector<Point3> points;
        points.reserve(a.Points.size());
        for (const ScriptPoint& p : a.Points) points.push_back({p.X * w_, p.Y * h_, 1.0f});
        engine_.Painting().DrawStroke(points, a.Scattered() ? StrokePoints::Apart : StrokePoints::Path);
    }
    void operator()(const FillRasterRectAction& a) {
        engine_.Painting().DrawRect(CornerValue(a.X1 * w_), CornerValue(a.Y1 * h_), CornerValue(a.X2 * w_),
                                    CornerValue(a.Y2 * h_), HexToRgba(a.Color), true, 1.0f);
    }
    void operator()(const AddVectorPathAction& a) {
        FreePathShape shape;
        shape.Name = "";
        for (const ScriptPoint& p : a.Points) shape.Pts.push_back({p.X * w_, p.Y * h_});
        shape.Closed = a.Closed;
        shape.Stroke = a.StrokeWidth;
        shape.Color = HexToRgba(a.StrokeColor);
        // Overrides whatever alpha the colour text gave, as is done for the fill below, so both
        // are fully opaque.
        shape.Color[3] = 255;
        shape.FillColor = HexToRgba(a.FillColor);
        shape.FillColor[3] = 255;
        shape.Fill = true;
        shape.Opacity = 1.0f;
        shape.Hardness = 0.8f;
        engine_.Vectors().AddVectorShape(VectorShape{std::move(shape)});
    }
    void operator()(const FinishAction&) {}

private:
    Target& engine_;
    float w_ = 1;
    float h_ = 1;
};

}  // namespace detail

template <typename Target>
void Run(Target& engine, std::span<const ScriptAction> actions, std::stop_token stop) {
    detail::Runner<Target> runner(engine);
    for (size_t i = 0; i < actions.size(); ++i) {
        // Stays outside the try block; inside it, the cancellation could be caught and reported as
        // a ScriptExecutionError. A stop that arrives during an action takes effect only before
        // the next one, and after the last action it is not noticed.
        if (stop.stop_requested()) throw OperationCanceledError();
        try {
            std::visit(runner, actions[i]);
        } catch (const std::exception& e) {
            // The index counts from 0: if the third action fails, it is 2.
            throw ScriptExecutionError(i, e.what(), std::current_exception());
        }
    }
}

}  // namespace zamo::ScriptExecutor
