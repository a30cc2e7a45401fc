#include "engine/EngineFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/LayerPixelOps.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"

namespace zamo {

namespace {

bool PaintLocked(const Layer& layer) {
    return (layer.EffectiveLockFlags() & LayerLockFlags::Paint) == LayerLockFlags::Paint;
}

// A raster layer with raster data, whatever its locks.
bool IsRasterLayer(const Layer* layer) {
    return layer && layer->Type == LayerType::Raster && std::holds_alternative<RasterData>(layer->Data);
}

bool HoldsPixels(const Layer& layer, uint32_t width, uint32_t height) {
    return layer.Width == width && layer.Height == height &&
           layer.Pixels.size() >= static_cast<size_t>(width) * height * 4;
}

// The canvas's part of a layer that reaches past it, in the layer's pixels,
// for a filter that reads a neighbourhood of each pixel; none otherwise.
std::optional<PixelRect> CanvasPartForNeighbourhood(const Layer& layer, const std::string& id,
                                                    const JsonValue* parameters, int32_t canvasWidth,
                                                    int32_t canvasHeight) {
    const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const int64_t x = Layer::WholePixels(layer.OffsetX), y = Layer::WholePixels(layer.OffsetY);
    const PixelRect part = PixelRect::Clamped(-x, -y, canvasWidth - x, canvasHeight - y, w, h);
    const PixelRect whole{0, 0, w, h};
    if (part.IsEmpty() || part == whole) return std::nullopt;
    // A filter with a reach reads more than the pixel itself, and less than
    // the whole of a layer far larger than any reach.
    constexpr int32_t Far = 1 << 24;
    const PixelRect pixel{Far / 2, Far / 2, Far / 2 + 1, Far / 2 + 1};
    const PixelRect read = FilterOps::FilterReadRect(id, parameters, pixel, Far, Far);
    if (read == pixel || read == PixelRect{0, 0, Far, Far}) return std::nullopt;
    return part;
}

// The part of a layer beyond the canvas is filtered as in the whole layer,
// the canvas's part on its own, so that what shows keeps its edges as on a
// layer of the canvas's size.
bool ApplyFilterWithCanvasEdges(Layer& layer, const std::string& id, const JsonValue* parameters,
                                const PixelRect& part) {
    const std::shared_ptr<Layer> shown =
        Layer::WithPixels(layer.Name, static_cast<uint32_t>(part.Width()), static_cast<uint32_t>(part.Height()),
                          LayerPixelOps::ExtractSubRect(layer.Pixels, layer.Width, part), LayerType::Raster);
    bool changed = FilterOps::ApplyFilterAround(layer, id, parameters, part);
    changed = FilterOps::ApplyFilterMasked(*shown, id, {}, parameters) || changed;
    LayerOps::RestoreSubrectInto(layer.Pixels, shown->Pixels, part, layer.Width);
    return changed;
}

void CheckOpacity(float opacity) {
    if (std::isnan(opacity) || opacity < 0.0f || opacity > 1.0f)
        throw ArgumentOutOfRangeError("opacity", "Opacity must be between 0.0 and 1.0");
}

}  // namespace

Document& EngineFilters::Doc() const { return engine_.MutableDocument(); }

void EngineFilters::ApplyFilter(const std::string& id, const JsonValue* parameters) {
    Layer& target = FilterTarget(id);
    // A transparency lock is kept where the job commits.
    if (!LayerPixelOps::IsTransparencyLocked(target) && engine_.Masks().EditingMask() != target.Id &&
        ApplyFilterToSelectionBounds(target, id, parameters))
        return;
    // Borrowed for the call: the job does not outlive it.
    FilterJob job = PrepareFilter(id, std::shared_ptr<const JsonValue>(std::shared_ptr<void>(), parameters));
    RunFilter(job);
    CommitFilter(job);
}

Layer& EngineFilters::FilterTarget(const std::string& id) const {
    Layer* layer = Doc().ActiveLayerRef();
    if (!layer) throw InvalidOperationError("No active layer to apply filter.");
    RequireFilterable(*layer, id);
    return *layer;
}

void EngineFilters::RequireFilterable(const Layer& layer, const std::string& id) const {
    if (PaintLocked(layer)) throw InvalidOperationError("Cannot apply filter '" + id + "': Active layer is locked.");
    // An adjustment layer recolours what lies below it; its own pixels are
    // never shown, so a filter there would change nothing that can be seen.
    if (!IsRasterLayer(&layer) || layer.Adjustment)
        throw InvalidOperationError("Cannot apply filter '" + id + "': Active layer is not an editable raster layer.");
}

bool EngineFilters::ApplyFilterToSelectionBounds(Layer& layer, const std::string& id, const JsonValue* parameters) {
    const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const auto selection = engine_.Selection().LayerLocalSelection(layer);
    if (!selection || !HoldsPixels(layer, layer.Width, layer.Height) ||
        selection->Mask.size() != static_cast<size_t>(w) * h)
        return false;
    const std::span<const uint8_t> mask = selection->Mask;
    const PixelRect bounds = selection->Bounds;
    // An empty selection takes the job's road, which still runs the filter
    // so that bad parameters fail as they do on the layer.
    if (bounds.IsEmpty()) return false;
    // Held by the selection, which nothing here changes.
    const std::shared_ptr<const RegionFilters::MaskRuns>& shared = *selection->Runs;
    const RegionFilters::MaskRuns* runs = shared.get();
    const uint64_t generation = layer.ContentGeneration();
    // A filter that is its own inverse over the runs is recorded as itself,
    // without the pixels it replaces; made again, it is the edit kept.
    if (RenewSelfInverseEdit(id, parameters, shared)) {
        const bool changed = lastSelfInverse_->Apply(layer, bounds);
        if (changed) {
            engine_.MarkPaintedRegion(layer, bounds);
            engine_.MarkDocumentChanged();
            engine_.RecordingDocument().PushDrawSnapshotSubRect(Doc().ActiveLayerIndex, bounds, lastSelfInverse_,
                                                                FilterLabel(id), generation);
        }
        PublishFilterApplied(id, changed);
        return true;
    }
    // On the engine's thread the filter writes the bounds into the layer and
    // the pixels it replaces into the buffer the entry keeps.
    const size_t bytes = static_cast<size_t>(bounds.Width()) * bounds.Height() * 4;
    std::vector<uint8_t> kept = Doc().HistoryBuffers->Take(bytes);
    const std::optional<bool> changed = FilterOps::ApplyFilterMaskedKeeping(
        layer, id, runs ? std::span<const uint8_t>{} : mask, parameters, bounds, kept, runs);
    if (changed.value_or(false)) {
        CommitRegion(layer, Doc().ActiveLayerIndex, bounds, std::move(kept), FilterLabel(id), generation);
        Doc().HistoryBuffers->PrepareAnother(bytes);
    } else {
        // A buffer held and let go of at once goes back to the pool: the same
        // filter made again on pixels it leaves as they are (a blur that has
        // settled) takes it again instead of a fresh one to fill with zeros.
        Doc().HistoryBuffers->Hold(std::move(kept));
    }
    if (!changed) return false;
    PublishFilterApplied(id, *changed);
    return true;
}

bool EngineFilters::RenewSelfInverseEdit(const std::string& id, const JsonValue* parameters,
                                         const std::shared_ptr<const RegionFilters::MaskRuns>& runs) {
    SelfInverseSource& source = selfInverseSource_;
    // The same filter made again: the kept edit, made anew over a new
    // selection's runs, without asking the filter again.
    if (lastSelfInverse_ && id == source.Id && source.Parameters.has_value() == (parameters != nullptr) &&
        (!parameters || *source.Parameters == *parameters))
        return FilterOps::RenewSelfInverseEditOver(runs, lastSelfInverse_);
    if (!FilterOps::RenewSelfInverseEdit(id, parameters, runs, lastSelfInverse_)) return false;
    source = {id, parameters ? std::optional<JsonValue>(*parameters) : std::nullopt};
    return true;
}

const std::string& EngineFilters::FilterLabel(const std::string& id) {
    if (labelledId_ != id) {
        labelledId_ = id;
        label_ = "Filter: " + id;
    }
    return label_;
}

void EngineFilters::CommitRegion(Layer& layer, int32_t index, const PixelRect& bounds, std::vector<uint8_t> replaced,
                                 const std::string& label, uint64_t generation) {
    Document& document = engine_.RecordingDocument();
    engine_.MarkPaintedRegion(layer, bounds);
    engine_.MarkDocumentChanged();
    document.PushDrawSnapshotSubRect(index, std::move(replaced), {}, bounds, label, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, generation);
}

void EngineFilters::PublishFilterApplied(const std::string& id, bool changed) {
    if (!engine_.PublishesEngineEvents()) return;
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("filter_applied", Object({String("filter", id), Bool("changed", changed)}));
}

FilterJob EngineFilters::PrepareFilter(const std::string& id, std::shared_ptr<const JsonValue> parameters) {
    Layer* layer = &FilterTarget(id);
    if (engine_.Masks().EditingMask() == layer->Id) return PrepareMaskFilter(*layer, id, std::move(parameters));
    FilterJob job;
    job.Id = id;
    job.Parameters = std::move(parameters);
    job.LayerId = layer->Id;
    job.ContentGeneration = layer->ContentGeneration();
    job.LayerWidth = layer->Width;
    job.LayerHeight = layer->Height;
    const auto w = static_cast<int32_t>(layer->Width), h = static_cast<int32_t>(layer->Height);
    job.Window = job.Bounds = LayerPixelOps::WholeLayerRect(*layer);
    const auto mask = engine_.Selection().LayerLocalSelectionMask(*layer);
    if (mask && HoldsPixels(*layer, layer->Width, layer->Height) && mask->size() == static_cast<size_t>(w) * h) {
        // Nothing outside the selection changes, so the bounds are all the
        // job puts back and records; a neighbourhood filter reads only its
        // reach around them.
        job.Bounds = engine_.Selection().LayerLocalSelectionBounds(*layer, *mask);
        job.Window = FilterOps::FilterReadRect(id, job.Parameters.get(), job.Bounds, w, h);
        // An empty selection still runs the filter, on one unselected pixel,
        // so bad parameters fail as they do on the layer.
        if (job.Window.IsEmpty()) job.Window = PixelRect{0, 0, 1, 1}.ClampTo(w, h);
    }
    if (job.Window == LayerPixelOps::WholeLayerRect(*layer)) {
        job.Copy = Layer::CloneLayer(*layer);
        if (mask) job.Mask.emplace(mask->begin(), mask->end());
        if (!mask)
            job.CanvasPart = CanvasPartForNeighbourhood(*layer, id, job.Parameters.get(), Doc().Width, Doc().Height);
    } else {
        job.Copy = Layer::WithPixels(
            layer->Name, static_cast<uint32_t>(job.Window.Width()), static_cast<uint32_t>(job.Window.Height()),
            LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, job.Window), LayerType::Raster);
        // The selection's runs, where it keeps them, spare a read of the
        // mask's rows.
        if (const RegionFilters::MaskRuns* runs = engine_.Selection().LayerLocalSelectionRuns(*layer))
            job.Runs = runs->Cut(job.Window);
        else
            job.Mask = LayerPixelOps::ExtractMaskSubRect(*mask, layer->Width, job.Window);
    }
    return job;
}

void EngineFilters::RunFilter(FilterJob& job) {
    if (!job.Copy) throw InvalidOperationError("The filter job has no layer copy.");
    const PluginRegistry::CancelScope cancel(job.Cancel);
    const std::span<const uint8_t> mask = job.Mask ? std::span<const uint8_t>(*job.Mask) : std::span<const uint8_t>{};
    const RegionFilters::MaskRuns* runs = job.Runs ? &*job.Runs : nullptr;
    // The selection's bounds in the copy: all of the mask the filter reads.
    const PixelRect& b = job.Bounds;
    const PixelRect selected{b.X0 - job.Window.X0, b.Y0 - job.Window.Y0, b.X1 - job.Window.X0, b.Y1 - job.Window.Y0};
    const bool windowed = job.Copy->Width != job.LayerWidth || job.Copy->Height != job.LayerHeight;
    if (windowed && !job.CanvasPart) {
        // The selection's bounds are filtered into a buffer of their own,
        // which the history entry keeps as it is, beside the copy's pixels
        // there as they were.
        std::vector<uint8_t> result(static_cast<size_t>(selected.Width()) * selected.Height() * 4);
        const auto out = RgbaView::Tight(result, selected.Width(), selected.Height());
        if (const auto changed =
                FilterOps::ApplyFilterMaskedInto(*job.Copy, job.Id, mask, job.Parameters.get(), selected, *out, runs)) {
            job.Changed = *changed;
            job.Result = std::move(result);
            return;
        }
    }
    job.Changed = job.CanvasPart
                      ? ApplyFilterWithCanvasEdges(*job.Copy, job.Id, job.Parameters.get(), *job.CanvasPart)
                      : FilterOps::ApplyFilterMasked(*job.Copy, job.Id, mask, job.Parameters.get(), selected, runs);
}

FilterJob EngineFilters::PrepareMaskFilter(const Layer& layer, const std::string& id,
                                           std::shared_ptr<const JsonValue> parameters) {
    FilterJob job;
    job.Id = id;
    job.Parameters = std::move(parameters);
    job.LayerId = layer.Id;
    job.OnMask = true;
    job.Copy = engine_.Masks().MaskPicture(layer.Id);
    if (!job.Copy) throw InvalidOperationError("Cannot apply filter '" + id + "': Active layer is locked.");
    job.LayerWidth = job.Copy->Width;
    job.LayerHeight = job.Copy->Height;
    job.Window = job.Bounds = LayerPixelOps::WholeLayerRect(*job.Copy);
    if (const std::optional<SelectionMask>& selection = engine_.Selection().GetSelectionMask()) job.Mask = *selection;
    job.MaskBefore = EngineMasks::OverCanvas(layer, Doc().Width, Doc().Height);
    return job;
}

bool EngineFilters::CommitMaskFilter(FilterJob& job) {
    const Layer* layer = Doc().GetLayerById(job.LayerId);
    if (!job.Copy || !layer || !layer->Mask ||
        EngineMasks::OverCanvas(*layer, Doc().Width, Doc().Height) != job.MaskBefore)
        return false;
    if (job.Changed)
        job.Changed =
            engine_.Masks().PutMaskPicture(job.LayerId, *job.Copy, job.Label.empty() ? FilterLabel(job.Id) : job.Label);
    job.Copy.reset();
    PublishFilterApplied(job.Id, job.Changed);
    return true;
}

bool EngineFilters::CommitFilter(FilterJob& job) {
    if (job.OnMask) return CommitMaskFilter(job);
    Layer* layer = Doc().GetLayerByIdMut(job.LayerId);
    if (!job.Copy || !layer || layer->ContentGeneration() != job.ContentGeneration || PaintLocked(*layer) ||
        !IsRasterLayer(layer) || !HoldsPixels(*layer, job.LayerWidth, job.LayerHeight) ||
        !HoldsPixels(*job.Copy, static_cast<uint32_t>(job.Window.Width()), static_cast<uint32_t>(job.Window.Height())))
        return false;
    const int32_t index = Doc().LayerIndexById(layer->Id);
    if (index < 0) return false;
    if (job.Changed && LayerPixelOps::IsTransparencyLocked(*layer)) KeepCoverage(job, *layer);
    if (job.Changed) {
        const std::string& label = job.Label.empty() ? FilterLabel(job.Id) : job.Label;
        if (job.Bounds == LayerPixelOps::WholeLayerRect(*layer)) {
            std::vector<uint8_t> before = std::move(layer->Pixels);
            layer->Pixels = std::move(job.Copy->Pixels);
            engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), label, job.ContentGeneration);
            engine_.MarkPaintedRegion(*layer, job.Bounds);
            engine_.MarkDocumentChanged();
        } else {
            const PixelRect& b = job.Bounds;
            const PixelRect inCopy{b.X0 - job.Window.X0, b.Y0 - job.Window.Y0, b.X1 - job.Window.X0,
                                   b.Y1 - job.Window.Y0};
            std::vector<uint8_t> result =
                job.Result ? std::move(*job.Result)
                           : LayerPixelOps::ExtractSubRect(std::as_const(*job.Copy).Pixels, job.Copy->Width, inCopy,
                                                           *Doc().HistoryBuffers);
            // One pass puts the result in and takes the pixels it replaces out.
            LayerOps::SwapSubrect(layer->Pixels, result, b, layer->Width);
            CommitRegion(*layer, index, b, std::move(result), label, job.ContentGeneration);
        }
    }
    job.Copy.reset();
    PublishFilterApplied(job.Id, job.Changed);
    return true;
}

void EngineFilters::KeepCoverage(FilterJob& job, const Layer& layer) {
    // Under a transparency lock a filter keeps every pixel's coverage, as the
    // brush does: a blur neither spreads into clear pixels nor thins the
    // edges, and a border does not cut into the layer.
    const std::span<const uint8_t> pixels = layer.Pixels;
    if (job.Result) {
        const std::vector<uint8_t> before = LayerPixelOps::ExtractSubRect(pixels, layer.Width, job.Bounds);
        LayerPixelOps::ApplyTransparencyLock(*job.Result, before);
        job.Changed = *job.Result != before;
        return;
    }
    const bool whole = job.Window == LayerPixelOps::WholeLayerRect(layer);
    const std::vector<uint8_t> window =
        whole ? std::vector<uint8_t>{} : LayerPixelOps::ExtractSubRect(pixels, layer.Width, job.Window);
    const std::span<const uint8_t> before = whole ? pixels : std::span<const uint8_t>(window);
    LayerPixelOps::ApplyTransparencyLock(job.Copy->Pixels, before);
    job.Changed = !std::ranges::equal(std::as_const(job.Copy->Pixels), before);
}

bool EngineFilters::ApplyFilterPreview(const std::string& id, const JsonValue* parameters) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return false;
    const auto mask = engine_.Selection().LayerLocalSelectionMask(*layer);
    // Within a selection nothing beyond its bounds changes.
    const std::optional<PixelRect> bounds =
        mask ? std::optional(engine_.Selection().LayerLocalSelectionBounds(*layer, *mask)) : std::nullopt;
    // The preview keeps a transparency lock as the filter applied will.
    const std::optional<PixelBuffer> unlocked =
        LayerPixelOps::IsTransparencyLocked(*layer) ? std::optional(layer->Pixels) : std::nullopt;
    // A layer past the canvas previews its edges as the filter applied draws them.
    const std::optional<PixelRect> part =
        mask ? std::nullopt : CanvasPartForNeighbourhood(*layer, id, parameters, Doc().Width, Doc().Height);
    bool changed =
        part ? ApplyFilterWithCanvasEdges(*layer, id, parameters, *part)
             : FilterOps::ApplyFilterMasked(*layer, id, mask.value_or(std::span<const uint8_t>{}), parameters, bounds);
    if (changed && unlocked) {
        LayerPixelOps::ApplyTransparencyLock(layer->Pixels, *unlocked);
        changed = !std::ranges::equal(std::as_const(layer->Pixels), std::as_const(*unlocked));
    }
    if (changed) {
        engine_.MarkPaintedRegion(*layer, bounds.value_or(LayerPixelOps::WholeLayerRect(*layer)));
        Doc().Dirty = true;
        ++Doc().ChangeCounter;
    }
    return changed;
}

bool EngineFilters::ApplyWaveletDenoise(int32_t levels, float strength) {
    // The filter road gives the selection and the recorded bounds; its keys
    // keep the values inside the denoiser's ranges.
    const JsonValue parameters = JsonValue::Object(
        {{"scales", JsonValue::Number(std::to_string(levels))},
         {"strength", JsonValue::Number(JsonWriter().Float(std::isfinite(strength) ? strength : 0.0f).Take())}});
    FilterJob job =
        PrepareFilter("wavelet_denoise", std::shared_ptr<const JsonValue>(std::shared_ptr<void>(), &parameters));
    job.Label = "Wavelet Denoise";
    RunFilter(job);
    CommitFilter(job);
    return job.Changed;
}

bool EngineFilters::RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                                         int32_t activeIndex, const std::optional<PixelRect>& changed) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!layer) return false;
    const bool resized = layer->Width != width || layer->Height != height;
    // Shared, not copied: the next preview's filter copies on its first write.
    layer->Pixels = pixels;
    layer->Width = width;
    layer->Height = height;
    layer->Dirty = true;
    const auto count = static_cast<int32_t>(Doc().Layers.size());
    Doc().ActiveLayerIndex = count == 0 ? 0 : std::clamp(activeIndex, 0, count - 1);
    const PixelRect whole = LayerPixelOps::WholeLayerRect(*layer);
    engine_.MarkPaintedRegion(*layer, changed && !resized ? changed->Intersect(whole) : whole);
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
    return true;
}

bool EngineFilters::ApplyImage(uint64_t sourceLayerId, ApplyImageChannel channel, BlendMode mode, float opacity,
                               bool invert, bool useSelection) {
    CheckOpacity(opacity);
    if (mode == BlendMode::PassThrough) throw ArgumentError("Pass Through is not valid for Apply Image", "blendMode");
    const Layer* source = Doc().GetLayerById(sourceLayerId);
    Layer* target = Doc().ActiveLayerRef();
    // An adjustment layer's own pixels are never shown: nothing to blend into.
    if (!IsRasterLayer(source) || !Engine::CanEditRasterLayer(target) || target->Locked || target->Adjustment)
        return false;
    const uint32_t w = target->Width, h = target->Height;
    if (!HoldsPixels(*source, w, h) || !HoldsPixels(*target, w, h)) return false;

    const int32_t index = Doc().ActiveLayerIndex;
    const auto mask = useSelection ? engine_.Selection().LayerLocalSelectionMask(*target) : std::nullopt;
    const size_t count = static_cast<size_t>(w) * h;
    // Nothing outside the selection changes: its bounds are all that is
    // blended and all that the history keeps.
    const PixelRect whole = LayerPixelOps::WholeLayerRect(*target);
    const PixelRect bounds =
        mask && mask->size() == count ? engine_.Selection().LayerLocalSelectionBounds(*target, *mask) : whole;
    if (bounds.IsEmpty()) return false;
    std::vector<uint8_t> before = LayerPixelOps::ExtractSubRect(target->Pixels, w, bounds);
    const uint64_t generation = target->ContentGeneration();
    bool changed = false;
    for (int64_t y = bounds.Y0; y < bounds.Y1; ++y) {
        for (int64_t x = bounds.X0; x < bounds.X1; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            const float factor = mask && i < mask->size() ? (*mask)[i] / 255.0f : 1.0f;
            const float weight = factor * opacity;
            if (weight <= 0.0f) continue;
            const uint8_t* s = source->Pixels.data() + 4 * i;
            std::array<uint8_t, 4> px;
            switch (channel) {
                case ApplyImageChannel::Red: px = {s[0], s[0], s[0], s[3]}; break;
                case ApplyImageChannel::Green: px = {s[1], s[1], s[1], s[3]}; break;
                case ApplyImageChannel::Blue: px = {s[2], s[2], s[2], s[3]}; break;
                case ApplyImageChannel::Alpha: px = {s[3], s[3], s[3], 255}; break;
                default: px = {s[0], s[1], s[2], s[3]}; break;
            }
            if (invert)
                for (size_t c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(255 - px[c]);
            uint8_t* d = target->Pixels.data() + 4 * i;
            std::array<uint8_t, 4> out;
            BlendOps::BlendPixelsInto({d, 4}, px, mode, nullptr, weight, out);
            if (!std::equal(out.begin(), out.end(), d)) {
                std::copy(out.begin(), out.end(), d);
                changed = true;
            }
        }
    }
    if (!changed) return false;
    engine_.MarkPaintedRegion(*target, bounds);
    engine_.MarkDocumentChanged();
    if (bounds == whole) {
        engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Apply Image", generation);
    } else {
        engine_.RecordingDocument().PushDrawSnapshotSubRect(
            index, std::move(before), LayerPixelOps::ExtractSubRect(target->Pixels, w, bounds), bounds, "Apply Image",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, generation);
    }
    engine_.Rendering().BumpTopologyGeneration();
    return true;
}

namespace {

uint8_t ReadChannel(const uint8_t* p, CalculationChannel channel, bool invert) {
    uint8_t v;
    switch (channel) {
        case CalculationChannel::Red: v = p[0]; break;
        case CalculationChannel::Green: v = p[1]; break;
        case CalculationChannel::Blue: v = p[2]; break;
        case CalculationChannel::Alpha: v = p[3]; break;
        default: v = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3); break;
    }
    return invert ? static_cast<uint8_t>(255 - v) : v;
}

}  // namespace

bool EngineFilters::CalculateChannels(uint64_t source1, CalculationChannel channel1, bool invert1, uint64_t source2,
                                      CalculationChannel channel2, float opacity, float scale, bool invert2,
                                      BlendMode mode, int32_t offset, CalculationResultTarget target) {
    CheckOpacity(opacity);
    if (!(std::fabs(scale) > 0.0001f)) scale = 1.0f;
    const Layer* first = Doc().GetLayerById(source1);
    const Layer* second = Doc().GetLayerById(source2);
    if (!first || !second) return false;
    const uint32_t w = first->Width, h = first->Height;
    if (!HoldsPixels(*first, w, h) || !HoldsPixels(*second, w, h)) return false;
    // There are no extra channels to write into yet.
    if (target == CalculationResultTarget::NewChannel) return false;
    Layer* active = nullptr;
    if (target == CalculationResultTarget::ActiveLayer) {
        active = Doc().ActiveLayerRef();
        if (!Engine::CanEditRasterLayer(active) || active->Locked || active->Adjustment || !HoldsPixels(*active, w, h))
            return false;
    }

    const size_t count = static_cast<size_t>(w) * h;
    std::vector<uint8_t> result(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t p = ReadChannel(first->Pixels.data() + 4 * i, channel1, invert1);
        const uint8_t q = ReadChannel(second->Pixels.data() + 4 * i, channel2, invert2);
        float value;
        if (mode == BlendMode::Normal) {
            value = RoundHalfEven(p * (1.0f - opacity) + q * opacity);
        } else {
            const std::array<uint8_t, 4> backdrop = {p, p, p, 255}, grey = {q, q, q, 255};
            std::array<uint8_t, 4> out;
            BlendOps::BlendPixelsInto(backdrop, grey, mode, nullptr, opacity, out);
            value = RoundHalfEven(out[0] / scale);
        }
        result[i] = ClampToByte(static_cast<double>(value) + offset);
    }

    if (active) {
        const int32_t index = Doc().ActiveLayerIndex;
        std::vector<uint8_t> before = active->Pixels;
        const uint64_t generation = active->ContentGeneration();
        for (size_t i = 0; i < count; ++i) {
            uint8_t* d = active->Pixels.data() + 4 * i;
            d[0] = d[1] = d[2] = result[i];
            d[3] = 255;
        }
        engine_.MarkPaintedRegion(*active, LayerPixelOps::WholeLayerRect(*active));
        engine_.MarkDocumentChanged();
        engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Calculations", generation);
    } else {
        // The selection is one byte per canvas pixel: only sources that
        // cover the canvas exactly can stand for it.
        const auto onCanvas = [&](const Layer& layer) {
            return static_cast<int64_t>(layer.Width) == Doc().Width &&
                   static_cast<int64_t>(layer.Height) == Doc().Height && Layer::WholePixels(layer.OffsetX) == 0 &&
                   Layer::WholePixels(layer.OffsetY) == 0;
        };
        if (!onCanvas(*first) || !onCanvas(*second)) return false;
        engine_.Selection().ReplaceSelection(std::move(result));
    }
    engine_.Rendering().BumpTopologyGeneration();
    return true;
}

bool EngineFilters::CanFade() const {
    const auto& fade = Doc().LastFadeOperation;
    const Layer* layer = Doc().ActiveLayerRef();
    if (!fade || !layer || layer->Id != fade->LayerId || !IsRasterLayer(layer) || PaintLocked(*layer)) return false;
    // The saved bytes must still fit the layer: a resize in between would
    // otherwise install a buffer of the old size.
    if ((!fade->Before && !fade->Inverse) ||
        (fade->Before && fade->After && fade->Before->size() != fade->After->size()))
        return false;
    // Without a copy of the after side the layer's pixels are it, as long as
    // nothing has changed them since.
    if (!fade->After && (!fade->Rect || layer->ContentGeneration() != fade->AfterGeneration)) return false;
    if (!fade->Rect) return fade->After->size() == layer->Pixels.size();
    const PixelRect& r = *fade->Rect;
    return !r.IsEmpty() && r.X0 >= 0 && r.Y0 >= 0 && r.X1 <= static_cast<int64_t>(layer->Width) &&
           r.Y1 <= static_cast<int64_t>(layer->Height) &&
           (!fade->Before || fade->Before->size() == static_cast<size_t>(r.Width() * r.Height() * 4));
}

namespace {

// Puts bytes into the layer: the whole buffer, or the rectangle's rows.
void PutFadeBytes(Layer& layer, const FadeOperation& fade, std::span<const uint8_t> bytes) {
    if (fade.Rect) {
        LayerOps::RestoreSubrectInto(layer.Pixels, bytes, *fade.Rect, layer.Width);
    } else {
        layer.Pixels.assign(bytes.begin(), bytes.end());
    }
}

}  // namespace

void EngineFilters::PreviewFade(BlendMode mode, float opacity) {
    if (!CanFade()) return;
    FadeOperation& fade = *Doc().LastFadeOperation;
    Layer& layer = *Doc().ActiveLayerRef();
    // The first preview keeps the after side the layer shows until now, and
    // the side before that a self-inverse edit gives from it.
    if (!fade.Before)
        fade.Before = std::make_shared<const std::vector<uint8_t>>(fade.Inverse->Applied(layer, *fade.Rect));
    if (!fade.After)
        fade.After = std::make_shared<const std::vector<uint8_t>>(
            LayerPixelOps::ExtractSubRect(std::as_const(layer).Pixels, layer.Width, *fade.Rect));
    std::vector<uint8_t> blended = *fade.Before;
    BlendOps::BlendBuffers(blended, *fade.After, mode, nullptr, MathClamp(opacity, 0.0f, 1.0f));
    PutFadeBytes(layer, fade, blended);
    engine_.MarkPaintedRegion(layer, LayerPixelOps::WholeLayerRect(layer));
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
}

void EngineFilters::CancelFade() {
    Layer* layer = Doc().ActiveLayerRef();
    if (!Doc().LastFadeOperation || !layer) return;
    const FadeOperation& fade = *Doc().LastFadeOperation;
    // Not previewed yet: the layer shows the after side.
    if (!fade.After) return;
    PutFadeBytes(*layer, fade, *fade.After);
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
}

void EngineFilters::CommitFade(BlendMode mode, float opacity) {
    if (!CanFade()) return;
    opacity = MathClamp(opacity, 0.0f, 1.0f);
    if (std::isnan(opacity)) opacity = 0.0f;
    if (opacity >= 0.999f && mode == BlendMode::Normal) {
        CancelFade();
        Doc().LastFadeOperation.reset();
        return;
    }
    PreviewFade(mode, opacity);
    // Copy before recording: recording replaces the document's fade state.
    const FadeOperation fade = *Doc().LastFadeOperation;
    const std::string label = "Fade " + fade.EditLabel();
    Layer& layer = *Doc().ActiveLayerRef();
    const int32_t index = Doc().ActiveLayerIndex;
    if (fade.Rect) {
        const PixelRect& r = *fade.Rect;
        std::vector<uint8_t> rows;
        const size_t rowBytes = static_cast<size_t>(r.Width()) * 4;
        rows.reserve(rowBytes * static_cast<size_t>(r.Height()));
        for (int64_t y = r.Y0; y < r.Y1; ++y) {
            const auto start = layer.Pixels.begin() + static_cast<std::ptrdiff_t>((y * layer.Width + r.X0) * 4);
            rows.insert(rows.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
        }
        engine_.RecordingDocument().PushDrawSnapshotSubRect(index, *fade.After, std::move(rows), r, label);
    } else {
        engine_.RecordingDocument().PushDrawSnapshotFull(index, *fade.After, label);
    }
    Doc().LastFadeOperation.reset();
    Doc().Modified = true;
}

}  // namespace zamo
