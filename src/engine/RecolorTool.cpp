/*
 * Recolours the active raster layer, by one flood or by brush strokes, and records an undo
 * snapshot of the pixels it replaced. A stroke runs BeginStroke, then StrokeBatch as often as
 * needed, then EndStroke or CancelStroke. Dabs go into the working copy held by stroke_ and are
 * copied from there to the layer, while strokeBase_ keeps the pixels from before the press for
 * undo or cancel. stroke_ outlives EndStroke only while override_ holds a locked source, so that
 * later strokes can build on the same session.
 */
#include "engine/RecolorTool.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "engine/Engine.h"

namespace zamo {

namespace {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Checks the byte count as well as the stated size: a 100 by 50 canvas needs exactly 20000 bytes.
bool CanvasSized(const Layer& layer, const Document& doc) {
    return layer.Width == static_cast<uint32_t>(doc.Width) && layer.Height == static_cast<uint32_t>(doc.Height) &&
           layer.Pixels.size() == static_cast<size_t>(doc.Width) * static_cast<size_t>(doc.Height) * 4;
}

uint32_t ClampedCoordinate(float v, int32_t size) {
    const float f = std::floor(v);
    // Written as a negated comparison so that NaN lands on 0 together with negative values. For a
    // size of 100, 99.7 and 250 both give 99.
    if (!(f > 0)) return 0;
    return static_cast<uint32_t>(std::min(f, static_cast<float>(std::max(size - 1, 0))));
}

}  // namespace

RecolorConfig RecolorConfig::Clamped(const RecolorConfig& c) {
    RecolorConfig out = c;
    // Non-finite values are replaced first because std::clamp passes NaN through. An infinite size
    // therefore becomes 40, not 500.
    out.Size = std::clamp(FiniteOr(c.Size, 40), 1.0f, 500.0f);
    out.Opacity = Clamp01(FiniteOr(c.Opacity, 1));
    out.Hardness = Clamp01(FiniteOr(c.Hardness, 0.45f));
    out.Tolerance = Clamp01(FiniteOr(c.Tolerance, 0.595f));
    out.SampleSize = RecolorOps::NormalizeSampleSize(std::clamp(c.SampleSize, 1u, 31u));
    return out;
}

bool RecolorTool::CanEditRasterLayer(const Layer* layer) {
    return layer && layer->Type == LayerType::Raster && std::holds_alternative<RasterData>(layer->Data) &&
           !layer->Locked;
}

void RecolorTool::SetSourceOverride(const std::optional<RecolorSource>& source) {
    // Two empty sources are equal as well, so clearing an absent lock keeps the session and its
    // coverage.
    if (source == override_) return;
    override_ = source;
    DropSession();
}

// Leaves override_ and the layer's pixels alone. Since strokeBase_ is released here, CancelStroke
// has to put the pixels back before calling this.
void RecolorTool::DropSession() {
    stroke_.reset();
    sessionActive_ = false;
    sessionLayerId_ = 0;
    strokeBase_.reset();
    inProgress_ = false;
}

// The result is a view of the selection's mask, or none without a selection. BeginStroke copies it
// before a session keeps it.
std::optional<std::span<const uint8_t>> RecolorTool::LimitMask() const {
    const auto& selection = engine_.Selection().GetSelectionMask();
    if (!selection) return std::nullopt;
    return std::span<const uint8_t>(*selection);
}

void RecolorTool::Publish(Layer& layer) {
    Document& doc = engine_.MutableDocument();
    doc.MarkLayerPixelsChanged(layer);
    doc.ExpandDirtyRect(0, 0, static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height), 0);
    doc.Dirty = true;
    doc.Modified = true;
    ++doc.ChangeCounter;
}

std::optional<RecolorSource> RecolorTool::SampleAndLockSource(float x, float y) {
    const Document& doc = engine_.GetDocument();
    const Layer* layer = doc.ActiveLayerRef();
    // A point outside the canvas is refused here, not clamped as in BeginStroke, and the test
    // precedes the casts to unsigned below.
    if (!CanEditRasterLayer(layer) || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
        x >= static_cast<float>(doc.Width) || y >= static_cast<float>(doc.Height))
        return std::nullopt;
    const std::optional<RecolorSource> sample = RecolorOps::SampleSource(
        layer->Pixels, static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height),
        static_cast<uint32_t>(std::floor(x)), static_cast<uint32_t>(std::floor(y)), config_.SampleSize);
    // A failed sample leaves an earlier lock in place.
    if (sample) SetSourceOverride(sample);
    return sample;
}

bool RecolorTool::FloodRecolor(const Rgba& target, float x, float y) {
    Document& doc = engine_.MutableDocument();
    Layer* layer = doc.ActiveLayerRef();
    if (!CanEditRasterLayer(layer) || !std::isfinite(x) || !std::isfinite(y)) return false;
    std::optional<std::vector<uint8_t>> result = RecolorOps::FloodRecolor(
        layer->Pixels, LimitMask(), static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height),
        ClampedCoordinate(x, doc.Width), ClampedCoordinate(y, doc.Height), config_.Hardness, config_.Tolerance,
        config_.Opacity, config_.SampleSize, override_, target, config_.PreserveAlpha, config_.Contiguous);
    if (!result || !CanvasSized(*layer, doc)) return false;
    std::vector<uint8_t> before = std::move(layer->Pixels);
    // Read before Publish, so the snapshot pairs the old pixels with the generation they had.
    const uint64_t generation = layer->ContentGeneration();
    layer->Pixels = std::move(*result);
    Publish(*layer);
    // Pending history is committed first so that it comes before the flood's own step.
    engine_.History().CommitPendingStrokeHistory();
    doc.PushDrawSnapshotFull(doc.ActiveLayerIndex, std::move(before), "Flood Recolor", generation);
    // The layer no longer holds the session's working pixels, so the next stroke has to start a
    // new session.
    DropSession();
    return true;
}

std::optional<RecolorErrorKind> RecolorTool::BeginStroke(const Rgba& target, float x, float y) {
    if (engine_.Painting().StrokeActive()) return RecolorErrorKind::StrokeAlreadyActive;
    engine_.History().CommitPendingStrokeHistory();
    Document& doc = engine_.MutableDocument();
    Layer* layer = doc.ActiveLayerRef();
    if (!std::isfinite(x) || !std::isfinite(y) || !CanEditRasterLayer(layer))
        return RecolorErrorKind::DestinationNotEditable;
    CheckedRgbaBytes(doc.Width, doc.Height);
    if (!CanvasSized(*layer, doc)) return RecolorErrorKind::DimensionMismatch;
    const auto w = static_cast<uint32_t>(doc.Width), h = static_cast<uint32_t>(doc.Height);
    if (!sessionActive_ || sessionLayerId_ != layer->Id) DropSession();
    // EndStroke releases the base, so a stroke normally takes a new one. A second press without an
    // EndStroke keeps the first, and undo then goes back to before both.
    if (!strokeBase_) {
        strokeBase_ = layer->Pixels;
        strokeBaseGeneration_ = layer->ContentGeneration();
    }
    // Copied because Create consumes its buffer while strokeBase_ must stay intact for undo and
    // cancel.
    std::vector<uint8_t> working = *strokeBase_;

    const std::optional<RecolorSource> sample = RecolorOps::SampleSource(
        working, w, h, ClampedCoordinate(x, doc.Width), ClampedCoordinate(y, doc.Height), config_.SampleSize);
    // Assigned directly, since SetSourceOverride would drop the session along with the base just
    // taken.
    if (config_.SingleSample && sample && !override_) override_ = sample;
    const std::optional<RecolorSource> source = override_ ? override_ : sample;
    const std::optional<std::span<const uint8_t>> mask = LimitMask();
    const RecolorConfig& c = config_;
    // stroke_ is tested too because sessionActive_ is also set when Create returned nothing.
    const bool ours = sessionActive_ && sessionLayerId_ == layer->Id && stroke_;
    if (source && ours &&
        stroke_->CanContinueExtended(layer->Pixels, mask, w, h, target, c.Hardness, c.Tolerance, c.Opacity, *source,
                                     c.PreserveAlpha, c.CompletePartial)) {
        stroke_->BeginGesture(x, y);
    } else if (source && ours && stroke_->WorkingPixels() == layer->Pixels && stroke_->SelectionEquals(mask)) {
        // The layer still shows the session's pixels under the same selection, so the session goes
        // on with the current settings instead of starting over.
        stroke_->ContinueSessionExtended(target, c.PreserveAlpha, c.CompletePartial, x, y, c.Hardness, c.Tolerance,
                                         c.Opacity, *source);
    } else {
        std::optional<std::vector<uint8_t>> maskCopy;
        if (mask) maskCopy.emplace(mask->begin(), mask->end());
        stroke_ =
            RecolorStroke::Create(std::move(working), std::move(maskCopy), w, h, c.SampleSize, target, x, y, source);
        sessionActive_ = true;
        sessionLayerId_ = layer->Id;
    }
    if (!stroke_) {
        strokeBase_.reset();
        return RecolorErrorKind::DestinationNotEditable;
    }
    inProgress_ = true;
    // The press itself paints a dab, so a click without movement recolours too. Size is a
    // diameter: 40 gives a radius of 20.
    stroke_->ApplyTo(w, h, c.PreserveAlpha, c.CompletePartial, x, y, c.Size * 0.5f, c.Hardness, c.Tolerance, c.Opacity);
    layer->Pixels = stroke_->WorkingPixels();
    // The whole layer was just copied, so the rectangle is discarded to keep the first batch from
    // copying it again.
    stroke_->TakeChangedRect();
    Publish(*layer);
    return std::nullopt;
}

std::optional<RecolorErrorKind> RecolorTool::StrokeBatch(std::span<const PointF> samples) {
    if (!inProgress_ || !sessionActive_ || !stroke_) return RecolorErrorKind::StrokeNotActive;
    Document& doc = engine_.MutableDocument();
    const auto w = static_cast<uint32_t>(doc.Width), h = static_cast<uint32_t>(doc.Height);
    const RecolorConfig& c = config_;
    for (const PointF& p : samples) {
        // A bad sample is skipped and the rest of the batch still paints.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        stroke_->ApplyTo(w, h, c.PreserveAlpha, c.CompletePartial, p.X, p.Y, c.Size * 0.5f, c.Hardness, c.Tolerance,
                         c.Opacity);
    }
    // Found by id, as the active layer may have changed since the press.
    Layer* layer = doc.GetLayerByIdMut(sessionLayerId_);
    if (!layer) return RecolorErrorKind::StrokeNotActive;
    // Only what the batch wrote is copied; a layer resized since the press no
    // longer matches the session's pixels and gets nothing.
    const std::optional<PixelRect> rect = stroke_->TakeChangedRect();
    const std::vector<uint8_t>& working = stroke_->WorkingPixels();
    if (rect && layer->Pixels.size() == working.size()) {
        const size_t stride = static_cast<size_t>(w) * 4;
        for (int32_t y = rect->Y0; y < rect->Y1; ++y) {
            // Byte offset of the row's first changed pixel: with a width of 100, y 2 and X0 10
            // give 2 * 400 + 40 = 840.
            const size_t from = y * stride + static_cast<size_t>(rect->X0) * 4;
            std::copy_n(working.begin() + static_cast<std::ptrdiff_t>(from), rect->Width() * 4,
                        layer->Pixels.begin() + static_cast<std::ptrdiff_t>(from));
        }
        doc.MarkLayerPixelsChanged(*layer, *rect);
        doc.ExpandDirtyRect(static_cast<uint32_t>(rect->X0), static_cast<uint32_t>(rect->Y0),
                            static_cast<uint32_t>(rect->X1), static_cast<uint32_t>(rect->Y1), 0);
    }
    doc.Dirty = true;
    doc.Modified = true;
    ++doc.ChangeCounter;
    return std::nullopt;
}

std::optional<RecolorErrorKind> RecolorTool::EndStroke() {
    if (!inProgress_) return RecolorErrorKind::StrokeNotActive;
    // Cleared before the remaining checks, so the stroke is over even when an error is returned.
    inProgress_ = false;
    if (!stroke_) return RecolorErrorKind::StrokeNotActive;
    Document& doc = engine_.MutableDocument();
    const int32_t index = doc.LayerIndexById(sessionLayerId_);
    // A stroke that changed nothing, or whose layer is gone, records no step.
    if (stroke_->Changed() && strokeBase_ && index >= 0) {
        engine_.History().CommitPendingStrokeHistory();
        doc.PushDrawSnapshotFull(index, std::move(*strokeBase_), "Recolor", strokeBaseGeneration_);
        doc.Dirty = true;
        doc.Modified = true;
        ++doc.ChangeCounter;
    }
    strokeBase_.reset();
    // Reset for each stroke, so a later one in the same session records a step only for its own
    // changes.
    stroke_->ClearChanged();
    if (!override_) DropSession();
    return std::nullopt;
}

void RecolorTool::CancelStroke() {
    // Between strokes strokeBase_ is empty, so cancelling then only drops the session.
    if (sessionActive_ && strokeBase_) {
        Document& doc = engine_.MutableDocument();
        Layer* layer = doc.GetLayerByIdMut(sessionLayerId_);
        if (layer && layer->Pixels.size() == strokeBase_->size()) {
            layer->Pixels = *strokeBase_;
            doc.MarkLayerPixelsChanged(*layer);
            // The pixels put back have their effect shape and shape stroke again.
            layer->CarryEffectShape(strokeBaseGeneration_);
            doc.ExpandDirtyRect(0, 0, static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height), 0);
            doc.Dirty = true;
            ++doc.ChangeCounter;
        }
    }
    // The working copy and coverage still contain the cancelled dabs, so the session cannot be
    // continued.
    DropSession();
}

}  // namespace zamo
