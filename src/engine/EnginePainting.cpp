/*
 * Carries a brush stroke from its first point to its history entry. BeginStroke captures the layer
 * as it was, StrokeTo smooths each sample and sends one segment per mirror copy to
 * DrawStrokeSegment, and EndStroke records the difference from the baseline before releasing the
 * state. All of them work on stroke_.Live, which also remembers the layer the stroke belongs to;
 * if that layer stops being the active editable one, the next sample aborts the stroke but keeps
 * its paint. The remaining functions end or reset strokes of the other painting tools and manage
 * the mirror centre.
 */
#include "engine/EnginePainting.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "brush/BrushCore.h"
#include "brush/StrokeOps.h"
#include "composite/CompositeOps.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/LayerPixelOps.h"
#include "engine/StrokeTraits.h"

namespace zamo {
namespace {

// The below-layers composite of a stroke is built only for canvases up to
// this many pixels.
constexpr int64_t kBelowCompositeLimit = 1048576;

int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences between samples
    // cannot become negative. Its value means nothing as a date, which is why the wetness time
    // stamp uses the engine's wall clock instead.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

float SegmentLength(const Point3& a, const Point3& b) {
    // Only the position counts and pressure is ignored: from (0, 0) to (3, 4) is 5.
    const float dx = b.X - a.X;
    const float dy = b.Y - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::string EnginePainting::StrokeLabel(BrushStyle style) const {
    // Looks at the mirror setting at the moment of the call. The stroke's history entry is
    // labelled when it is recorded, so switching the mirror during a stroke changes its label.
    return (mirrorTool_.Config.Enabled ? "Mirror Stroke (" : "Brush Stroke (") + BrushStyleName(style) + ")";
}

Document& EnginePainting::Doc() const { return engine_.MutableDocument(); }

void EnginePainting::SetBrushTip(BrushTip& tip) {
    // Changes the caller's tip as well, since it is passed by reference: a size of 0.4 comes back
    // as 1. A running stroke is not affected, as it paints with its own clone.
    if (tip.Size < 1) tip.Size = 1;
    brushTip_ = BrushCore::ApplyProtectedTexture(tip, &brushTip_);
}

EnginePainting::StrokeRun EnginePainting::RunStrokePipeline(Layer& layer, const StrokeOps::StrokeSettings& settings,
                                                            StrokeOps::StrokeState state) {
    if (layer.Heightmap) state.Heightmap = *layer.Heightmap;
    std::vector<uint8_t> created;
    // A layer without a wetness map lends the pipeline an empty local one. It is attached to the
    // layer afterwards only if the stroke filled it, so dry strokes do not give the layer a map.
    state.WetnessMap = layer.WetnessMap ? &*layer.WetnessMap : &created;
    state.WetState = &stroke_.Wet;
    StrokeOps::DrawSpecializedStroke(settings, state);
    if (!created.empty()) layer.WetnessMap = std::move(created);
    if (settings.Tip && StrokeTraits::IsWetStroke(*settings.Tip))
        layer.WetnessUpdatedUnixMs = engine_.WallClock().UnixMilliseconds();
    return {state.DabsDrawn, state.PaintedBounds};
}

void EnginePainting::BeginStroke(float x, float y, float pressure) {
    // A stroke still running keeps what it painted, with its history entry.
    if (stroke_.Live.Running()) AbortLiveStroke();
    // Comes after the abort, so an entry queued by the interrupted stroke is committed too, ahead
    // of anything this stroke records.
    engine_.History().CommitPendingStrokeHistory();
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return;

    stroke_.Live = LiveStroke{};
    stroke_.Live.IsBrushStroke = true;
    // Cloned so that SetBrushTip cannot change the tip halfway through a stroke.
    stroke_.Live.Tip = brushTip_.Clone();
    const BrushTip& tip = stroke_.Live.Tip;
    // Must come before the first dab, as the history entry, the transparency lock and the scratch
    // compositing all compare with or start from these bytes.
    stroke_.CaptureBaseline(*layer);
    if (StrokeTraits::ShouldUseStrokeScratch(tip)) {
        stroke_.PrepareScratch(layer->Width, layer->Height);
    } else {
        // DrawStrokeSegment asks PaintsToScratch where to paint, so a scratch buffer kept from an
        // earlier stroke would misdirect this one.
        stroke_.ReleaseScratch();
    }
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("stroke_started", Object({UInt("layerId", layer->Id), Float("x", x), Float("y", y)}));

    // The layers below do not change while the stroke runs: their composite
    // is made once, so that refreshing the stroke costs the same however
    // many layers lie below it. A clipped layer composites atop its base's
    // share of each pixel, which needs what lay beneath the base: the whole
    // stack is composited for it.
    const int32_t position = Doc().ActiveLayerIndex;
    const int32_t w = Doc().Width, h = Doc().Height;
    const bool clipped = position >= 0 && static_cast<size_t>(position) < Doc().Layers.size() &&
                         Doc().Layers[static_cast<size_t>(position)]->ClippingMask;
    // The bottom layer has nothing below it. The product is widened to 64 bits before multiplying,
    // so large canvases do not overflow; 1024 by 1024 is still within the limit, 2048 by 1024 is
    // not.
    if (position >= 1 && !clipped && int64_t{w} * h <= kBelowCompositeLimit) {
        // The tile layers are brought up to date before their pointers are taken for compositing.
        engine_.Rendering().SyncTileLayers();
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        const std::span<uint8_t> below = stroke_.ClearedBelowPixels(bytes);
        const std::vector<const TiledLayer*> mirrors = engine_.Rendering().MirrorPointers();
        CompositeOps::CompositeTiledIntoRangeCore(Doc().Layers, mirrors, w, h, 0, 0, w, h, below, 0, position, nullptr,
                                                  engine_.Rendering().GetCompositeServices());
        stroke_.Below.LayerIndex = position;
    } else {
        // Zero stands for no composite held. It cannot be mistaken for a real one, because the
        // branch above needs a position of at least 1.
        stroke_.Below.LayerIndex = 0;
    }

    stroke_.Live.LastRaw = Point3{x, y, pressure};
    stroke_.Wet.reset();
    if (std::optional<std::vector<uint8_t>> stamp = StrokeTraits::BrushBitmapStamp(tip))
        stroke_.Live.BitmapStamp = *stamp;
    stroke_.Live.Sections = TipSections::Prepare(&tip);
    stroke_.Live.LastSampleMs = MonotonicMilliseconds();
    stroke_.Live.Smoothing = StrokeSmoothing::ForTip(&tip, 1.0f);
    // The smoothed point starts where the stroke does.
    if (stroke_.Live.Smoothing)
        stroke_.Live.Smoothing->Push(x, y, pressure, static_cast<double>(stroke_.Live.LastSampleMs) / 1000.0);
    // The maps and physical parameters are kept before PrepareLayerPhysics gets the layer, so that
    // whatever it sets up shows as a change when the stroke is recorded.
    stroke_.Live.WetnessBefore = layer->WetnessMap;
    stroke_.Live.HeightmapBefore = layer->Heightmap;
    stroke_.Live.ParamsBefore = LayerPixelOps::CapturePhysicalParams(*layer);
    PrepareLayerPhysics(*layer, tip, true);
    if (tip.Style == BrushStyle::Sketch) stroke_.SketchTrail.clear();

    const std::vector<PointF> copies = mirrorTool_.TransformPoint(x, y);
    // Each mirror copy has its own dab remainders. Sharing one would let the spacing of one copy
    // shift the dabs of the next.
    stroke_.BuildUp.assign(copies.size(), BuildUpState{});
    for (size_t i = 0; i < copies.size(); ++i) {
        const Point3 at{copies[i].X, copies[i].Y, pressure};
        // Start and end are the same point, and firstDab asks for a dab there, so a tap without
        // movement can leave a mark.
        DrawStrokeSegment(at, at, 0, i, true);
    }
}

void EnginePainting::StrokeTo(float x, float y, float pressure, std::optional<float> elapsedSeconds) {
    // A sample that arrives with no brush stroke running starts one at that point instead of being
    // lost.
    if (!stroke_.Live.Running() || !stroke_.Live.IsBrushStroke || !stroke_.Live.LastRaw) {
        BeginStroke(x, y, pressure);
        return;
    }
    const Layer* layer = Doc().ActiveLayerRef();
    // The id is compared as well as the editability, because the baseline and dirty rectangle fit
    // only the layer the stroke began on.
    if (!layer || layer->Id != stroke_.Live.LayerId || !Engine::CanEditRasterLayer(layer)) {
        AbortLiveStroke();
        return;
    }
    // BeginStroke sets no smoothed point, so the first move starts from the raw one. Later
    // segments start where the previous one ended, which keeps the line unbroken even when
    // smoothing trails behind the pen.
    const Point3 start = stroke_.Live.LastSmoothed.value_or(*stroke_.Live.LastRaw);
    const int64_t now = MonotonicMilliseconds();
    const Point3 end = stroke_.Live.Smoothing
                           ? stroke_.Live.Smoothing->Push(x, y, pressure, static_cast<double>(now) / 1000.0)
                           : Point3{x, y, pressure};
    // A time given by the caller wins over the measured one. Samples 16 ms apart otherwise give
    // 0.016 seconds.
    const float elapsed = elapsedSeconds.value_or(static_cast<float>(now - stroke_.Live.LastSampleMs) / 1000.0f);
    stroke_.Live.LastSampleMs = now;
    // A smoothed point that has not moved draws nothing. Without smoothing, a resting pen is still
    // passed on, with its elapsed time.
    if (!stroke_.Live.Smoothing || end.X != start.X || end.Y != start.Y) {
        const std::vector<PointF> from = mirrorTool_.TransformPoint(start.X, start.Y);
        const std::vector<PointF> to = mirrorTool_.TransformPoint(end.X, end.Y);
        for (size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
            DrawStrokeSegment({from[i].X, from[i].Y, start.Pressure}, {to[i].X, to[i].Y, end.Pressure}, elapsed, i,
                              false);
        }
        // Added once, after the loop, so every mirror copy of this segment starts from the same
        // distance.
        stroke_.Live.Distance += SegmentLength(start, end);
    }
    stroke_.Live.LastRaw = Point3{x, y, pressure};
    stroke_.Live.LastSmoothed = end;
}

void EnginePainting::DrawStrokeSegment(const Point3& from, const Point3& to, float elapsedSeconds, size_t branch,
                                       bool firstDab) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer || layer->Id != stroke_.Live.LayerId) return;
    const BrushTip& tip = stroke_.Live.Tip;
    const float r = StrokeTraits::BrushInkRadius(tip);
    // Growing comes first, because the offset, size and pixels read below have to be those of the
    // grown layer. A segment from x 10 to 50 with an ink radius of 5 asks for 5 to 55.
    GrowLayerToIncludeCanvasRect(*layer, std::min(from.X, to.X) - r, std::min(from.Y, to.Y) - r,
                                 std::max(from.X, to.X) + r, std::max(from.Y, to.Y) + r);

    const auto ox = static_cast<float>(Layer::WholePixels(layer->OffsetX));
    const auto oy = static_cast<float>(Layer::WholePixels(layer->OffsetY));
    const std::array<Point3, 2> points{Point3{from.X - ox, from.Y - oy, from.Pressure},
                                       Point3{to.X - ox, to.Y - oy, to.Pressure}};
    const auto w = static_cast<int32_t>(layer->Width);
    const auto h = static_cast<int32_t>(layer->Height);
    const std::span<const uint8_t> baseline = stroke_.Live.BaselineBytes();
    const bool toScratch = stroke_.PaintsToScratch();

    StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
    // With a scratch buffer the dabs leave the layer's own pixels alone, and
    // CompositeStrokeScratchRegion brings them in afterwards.
    c.Target = {toScratch ? stroke_.Scratch->Bytes() : std::span<uint8_t>(layer->Pixels), w, h,
                engine_.Selection().LayerLocalSelectionMask(*layer)};
    c.Points = points;
    c.Colour = engine_.BrushColor;
    // In scratch mode the flow sets the strength of the dabs, while the tip's opacity is applied
    // when the scratch is composited. Passing the opacity here too would apply it twice. Erasing
    // is left to the compositing step for the same reason.
    c.Opacity = toScratch ? std::clamp(tip.Flow, 0.0f, 1.0f) : tip.Opacity;
    c.Eraser = !toScratch && engine_.Eraser;
    c.DrawFirstPoint = firstDab;
    c.DistanceSoFar = stroke_.Live.Distance;
    c.BitmapStamp = stroke_.Live.BitmapStamp;
    c.Sections = stroke_.Live.Sections.get();
    c.ElapsedSeconds = elapsedSeconds;
    // The mirror can gain copies during a stroke, so a branch may be new. The pointer to its
    // remainders is taken only after the resize, which can move the elements.
    if (stroke_.BuildUp.size() <= branch) stroke_.BuildUp.resize(branch + 1);
    StrokeOps::StrokeState state;
    state.SketchTrail = tip.Style == BrushStyle::Sketch ? &stroke_.SketchTrail : nullptr;
    state.Remainders = &stroke_.BuildUp[branch];
    // A segment shorter than the spacing often falls between two dabs: it
    // painted nothing, so nothing is recomposited, marked or mirrored.
    const StrokeRun run = RunStrokePipeline(*layer, c, state);
    if (run.DabsDrawn == 0u) return;

    // The tip's dirty radius bounds what any style paints; round dabs report
    // their own, much closer bounds, and nothing beyond them changed.
    const float d = StrokeTraits::BrushDirtyRadius(tip);
    PixelRect rect = LayerPixelOps::LayerRectOfCanvasBox(*layer, std::min(from.X, to.X) - d, std::min(from.Y, to.Y) - d,
                                                         std::max(from.X, to.X) + d, std::max(from.Y, to.Y) + d);
    if (run.PaintedBounds) rect = rect.Intersect(*run.PaintedBounds);
    if (toScratch && !rect.IsEmpty())
        CompositeStrokeScratchRegion(*layer, baseline, engine_.Eraser, tip.BlendMode, tip.Opacity, rect);
    // Runs after compositing, because it has to correct the pixels that finally land in the layer,
    // whether they came straight from the dabs or through the scratch.
    if (LayerPixelOps::IsTransparencyLocked(*layer) && !rect.IsEmpty())
        LayerPixelOps::ApplyTransparencyLockRegion(layer->Pixels, baseline, layer->Width, rect);
    const float minX = std::min(points[0].X, points[1].X), maxX = std::max(points[0].X, points[1].X);
    const float minY = std::min(points[0].Y, points[1].Y), maxY = std::max(points[0].Y, points[1].Y);
    // The points are in layer pixels here, so the layer spans 0 to w and 0 to h. A segment whose
    // ink lies wholly outside does not mark the content as changed.
    if (minX - r < static_cast<float>(w) && maxX + r > 0 && minY - r < static_cast<float>(h) && maxY + r > 0) {
        layer->MarkContentChanged();
        // With no known rectangle the whole effect cache is dropped; otherwise only the painted
        // part has to be rebuilt.
        if (rect.IsEmpty()) {
            layer->EffectCache.Invalidate();
        } else {
            layer->EffectCache.InvalidateRegion(rect);
        }
        engine_.MarkDocumentChanged();
    }
    if (rect.IsEmpty()) return;
    engine_.MarkPaintedRegion(*layer, rect);
    // The union over all segments and mirror copies is the region RecordLiveStrokeHistory cuts
    // out, so a rectangle missed here would be missing from undo.
    stroke_.Live.DirtyRect = stroke_.Live.DirtyRect ? stroke_.Live.DirtyRect->Union(rect) : rect;
}

bool EnginePainting::EndStroke() {
    if (!stroke_.Live.Running() || !stroke_.Live.IsBrushStroke) return false;
    if (stroke_.Live.Smoothing && stroke_.Live.LastSmoothed) {
        // The catch-up to the last sample is drawn for the stroke itself
        // only, not for its symmetric copies.
        if (std::optional<Point3> last = stroke_.Live.Smoothing->Finish()) {
            DrawStrokeSegment(*stroke_.Live.LastSmoothed, *last, 0, 0, false);
            stroke_.Live.Distance += SegmentLength(*stroke_.Live.LastSmoothed, *last);
            stroke_.Live.LastSmoothed = last;
        }
    }
    // Copied for the event, which goes out after recording. Recording in turn has to precede the
    // release, since it reads the baseline, and follow the catch-up segment, so that undo covers
    // that as well.
    const std::optional<uint64_t> layerId = stroke_.Live.LayerId;
    RecordLiveStrokeHistory();
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("stroke_finished", Object({OptionalUInt("layerId", layerId)}));
    ReleaseLiveStroke();
    return false;
}

// Keeps the paint and its history entry, unlike CancelStrokeInternal. In contrast to EndStroke, it
// draws no catch-up segment and publishes no event.
void EnginePainting::AbortLiveStroke() {
    if (stroke_.Live.IsBrushStroke) RecordLiveStrokeHistory();
    ReleaseLiveStroke();
}

void EnginePainting::RecordLiveStrokeHistory() {
    if (!stroke_.Live.Running() || !stroke_.Live.LayerId) return;
    const int32_t position = Doc().LayerIndexById(*stroke_.Live.LayerId);
    // A layer that is gone took what the stroke painted along with it.
    if (position < 0) return;
    const Layer& layer = *Doc().Layers[static_cast<size_t>(position)];
    std::string label = StrokeLabel(stroke_.Live.Tip.Style);
    // The geometry states stand for the whole layer, so no rectangle or map comparison is needed.
    // The optional is reset because it still counts as filled after its content is moved out, and
    // could otherwise be pushed again.
    if (stroke_.Live.GeometryBefore) {
        engine_.RecordingDocument().PushLayerGeometrySnapshot(position, std::move(*stroke_.Live.GeometryBefore),
                                                              LayerPixelOps::CaptureLayerGeometryState(layer),
                                                              std::move(label));
        stroke_.Live.GeometryBefore.reset();
        return;
    }
    if (!stroke_.Live.DirtyRect) return;
    const PixelRect rect = *stroke_.Live.DirtyRect;
    PendingHistoryItem item;
    item.LayerId = layer.Id;
    item.LayerPosition = position;
    // Both sides are cut with the same rectangle and layer width, so their bytes line up one to
    // one.
    item.Before = LayerPixelOps::ExtractSubRect(stroke_.Live.BaselineBytes(), layer.Width, rect);
    item.After = LayerPixelOps::ExtractSubRect(layer.Pixels, layer.Width, rect);
    AuxMapSnapshot wetness{LayerPixelOps::ExtractMapSubRect(stroke_.Live.WetnessBefore, layer.Width, rect),
                           LayerPixelOps::ExtractMapSubRect(layer.WetnessMap, layer.Width, rect)};
    AuxMapSnapshot heightmap{LayerPixelOps::ExtractMapSubRect(stroke_.Live.HeightmapBefore, layer.Width, rect),
                             LayerPixelOps::ExtractMapSubRect(layer.Heightmap, layer.Width, rect)};
    const PhysicalParamsSnapshot paramsAfter = LayerPixelOps::CapturePhysicalParams(layer);
    const bool wetnessChanged = !LayerOps::SeqEqual(wetness.Before, wetness.After);
    const bool heightmapChanged = !LayerOps::SeqEqual(heightmap.Before, heightmap.After);
    // If no parameters were captured at the start, they count as unchanged.
    const bool paramsChanged =
        stroke_.Live.ParamsBefore && !LayerPixelOps::PhysicalParamsEqual(*stroke_.Live.ParamsBefore, paramsAfter);
    // Painting that ends in identical pixels, such as a colour over itself, adds no entry unless a
    // map or parameter changed. Each map is attached only if it differs.
    if (item.Before == item.After && !wetnessChanged && !heightmapChanged && !paramsChanged) return;
    if (wetnessChanged) item.WetnessChange = std::move(wetness);
    if (heightmapChanged) item.HeightmapChange = std::move(heightmap);
    item.Label = std::move(label);
    item.ParamsBefore = stroke_.Live.ParamsBefore;
    item.ParamsAfter = paramsAfter;
    item.Rect = rect;
    item.BeforeGeneration = stroke_.Live.BaselineGeneration;
    engine_.History().EnqueueStrokeHistory(std::move(item));
}

void EnginePainting::ReleaseLiveStroke() {
    stroke_.Release();
    engine_.Rendering().ForgetStrokeComposite();
}

bool EnginePainting::StrokeActive() const {
    return stroke_.Live.Running() || redEye_.Active || spotRemoval_.Active || recolorTool_.StrokeInProgress();
}

void EnginePainting::EndRunningStrokes() {
    if (cloneTool_.StrokeInProgress()) cloneTool_.EndStroke();
    if (recolorTool_.StrokeInProgress()) recolorTool_.EndStroke();
    EndRedEyeStroke();
    EndSpotRemovalStroke();
    // Comes last: ending a retouch stroke has already cleared the live state, so this finds only a
    // stroke the calls above left running. Those calls do nothing for a tool that is not active.
    if (stroke_.Live.Running()) EndStroke();
}

std::optional<std::span<const uint8_t>> EnginePainting::TryGetLiveBaseline(uint64_t layerId) const {
    return stroke_.BaselineOf(layerId);
}

// Drops running strokes without recording them, where EndRunningStrokes would write history
// entries.
void EnginePainting::ResetPaintState() {
    stroke_.Reset();
    engine_.Rendering().ForgetStrokeComposite();
    // The records are overwritten rather than cancelled, because cancelling would write to the
    // document, and the state it restores from has just been reset.
    redEye_ = {};
    spotRemoval_ = {};
    engine_.Selection().ReplaceSelection(std::nullopt);
    ResetMirrorCenter();
}

void EnginePainting::ResetMirrorCenter() {
    // Uses the document's size at the time of the call, so a new document must be in place before
    // this runs.
    mirrorTool_.ResetCenter(static_cast<float>(Doc().Width), static_cast<float>(Doc().Height));
}

}  // namespace zamo
