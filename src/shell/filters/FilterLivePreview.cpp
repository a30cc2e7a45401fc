#include "shell/filters/FilterLivePreview.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {
namespace {

std::string AreaKey(const PreviewArea& area) {
    const PixelRect& r = area.Region;
    return "@" + std::to_string(r.X0) + "," + std::to_string(r.Y0) + "," + std::to_string(r.X1) + "," +
           std::to_string(r.Y1) + "/" + std::to_string(area.Step);
}

using FrameGate = std::shared_ptr<const std::function<void()>>;

std::atomic<FrameGate>& FrameGateSlot() {
    static std::atomic<FrameGate> slot;
    return slot;
}

}  // namespace

void FilterLivePreview::SetFrameGateForTesting(std::function<void()> gate) {
    FrameGateSlot().store(gate ? std::make_shared<const std::function<void()>>(std::move(gate)) : nullptr);
}

FilterLivePreview::FilterLivePreview(std::shared_ptr<EngineService> engine, IUiDispatcher* ui,
                                     std::chrono::milliseconds debounce, std::string filterId,
                                     std::function<JsonValue()> buildParams, std::function<bool()> previewEnabled)
    : engine_(std::move(engine)),
      filterId_(std::move(filterId)),
      buildParams_(std::move(buildParams)),
      previewEnabled_(std::move(previewEnabled)),
      debounce_(debounce) {
    if (filterId_.empty()) throw ArgumentNullError("filterId");
    if (!buildParams_) throw ArgumentNullError("buildParams");
    if (!previewEnabled_) throw ArgumentNullError("previewEnabled");
    if (!engine_) return;
    const Document& document = engine_->Document();
    originalActiveIndex_ = document.ActiveLayerIndex;
    const Layer* layer = document.ActiveLayerRef();
    if (!layer) return;
    targetId_ = layer->Id;
    originalPixels_ = layer->Pixels;
    originalWidth_ = layer->Width;
    originalHeight_ = layer->Height;
    baseline_ = Layer::CloneLayer(*layer);
    mask_ = std::make_shared<const std::vector<uint8_t>>(engine_->LayerSelectionMask(layer->Id));
    channel_ = std::make_shared<Channel>(Channel{this});
    ui_ = ui;
    if (ui && debounce_.count() > 0) {
        timer_ = ui->CreateTimer(
            [this] {
                if (pending_) Render();
            },
            true);
    }
}

FilterLivePreview::~FilterLivePreview() { Dispose(); }

bool FilterLivePreview::HasTarget() const { return targetId_ != 0 && !originalPixels_.empty(); }

bool FilterLivePreview::IsBlockedByPaintLock() const {
    return engine_ && targetId_ != 0 && engine_->IsLayerPaintLocked(targetId_);
}

void FilterLivePreview::Render() {
    if (!engine_ || updating_) return;
    pending_ = false;
    const bool blocked = IsBlockedByPaintLock();
    // With the layer's mask edited the filter goes to the mask, which the
    // preview does not draw: the pixels keep their own bytes rather than
    // show a change that will not come.
    const bool onMask = targetId_ != 0 && engine_->EditingMask() == targetId_;
    const bool active = previewEnabled_() && !blocked && !onMask && !originalPixels_.empty();
    std::optional<JsonValue> parameters;
    PreviewArea area;
    std::string key = blocked ? "blocked" : "off";
    if (active) {
        parameters = buildParams_();
        area = PreviewAreaFor(filterId_, *baseline_, engine_->LastShownView(), &*parameters);
        key = "on:" + JsonWriter().Value(*parameters).Take() + AreaKey(area);
    }
    const bool underWay = inFlight_ && inFlightGeneration_ == generation_;
    if (underWay && key == requestedKey_) return;
    // Whatever is under way now shows settings that are no longer asked for.
    ++generation_;
    if (key == renderedKey_) {
        rerun_ = false;
        engine_->RefreshComposite();
        return;
    }
    if (active && inFlight_) {
        // One frame at a time: the latest settings render when it lands.
        rerun_ = true;
        return;
    }
    updating_ = true;
    try {
        if (!active) {
            PutBack(false);
            engine_->RefreshComposite();
            renderedKey_ = std::move(key);
        } else if (ui_) {
            StartFrame(std::move(key), *parameters, area);
        } else {
            ++renderApplyCount_;
            FilterPreviewFrame frame = RenderPreviewFrame(*baseline_, *mask_, filterId_, *parameters, area, shrunk_,
                                                          std::move(spare_), std::move(scratch_), &spares_);
            ComposedPreview composed = ComposePreviewFrame(*baseline_, frame, nullptr, std::move(spares_));
            Show(std::move(frame), std::move(composed), nullptr, {});
            renderedKey_ = std::move(key);
        }
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void FilterLivePreview::StartFrame(std::string key, const JsonValue& parameters, PreviewArea area) {
    inFlight_ = true;
    rerun_ = false;
    inFlightGeneration_ = generation_;
    requestedKey_ = key;
    ++renderApplyCount_;
    const Document& document = engine_->Document();
    inFlightRevision_ = document.ChangeCounter;
    // The worker reads only the saved layer, the scene's copies and its own
    // buffers; the frame comes back through the dispatcher and finds the
    // preview only while it lives. It goes ahead of background work.
    detail::RunPromptly([ui = ui_, channel = std::weak_ptr<Channel>(channel_), generation = generation_,
                         key = std::move(key), baseline = baseline_, mask = mask_, id = filterId_, parameters, area,
                         shrunk = shrunk_, spare = std::move(spare_), scratch = std::move(scratch_),
                         scene = SceneOf(document, area.Region), spares = std::move(spares_)]() mutable {
        std::optional<Landing> landing;
        try {
            if (const FrameGate gate = FrameGateSlot().load()) (*gate)();
            FilterPreviewFrame frame = RenderPreviewFrame(*baseline, *mask, id, parameters, area, std::move(shrunk),
                                                          std::move(spare), std::move(scratch), &spares);
            ComposedPreview composed =
                ComposePreviewFrame(*baseline, frame, scene ? &*scene : nullptr, std::move(spares));
            landing = Landing{std::move(frame), std::move(composed), scene ? scene->Region : PixelRect(),
                              scene ? scene->Excluded : nullptr};
        } catch (const std::exception&) {
            // No frame: the layer shows its own pixels, and Apply, which
            // runs the same filter, reports the failure.
        }
        // The scene's copies go here, not on the user-interface thread.
        scene.reset();
        ui->Post([channel, generation, key = std::move(key), landing = std::move(landing)]() mutable {
            if (const std::shared_ptr<Channel> live = channel.lock())
                live->Owner->Land(generation, std::move(key), std::move(landing));
        });
    });
}

PixelRect FilterLivePreview::Whole() const {
    return PixelRect::Clamped(0, 0, originalWidth_, originalHeight_, originalWidth_, originalHeight_);
}

PixelRect FilterLivePreview::ChangedBy(const PixelRect& region) const {
    const PixelRect shown = region.Intersect(Whole());
    if (layerChanged_.IsEmpty()) return shown;
    return shown.IsEmpty() ? layerChanged_ : shown.Union(layerChanged_);
}

std::optional<PreviewScene> FilterLivePreview::SceneOf(const Document& document, const PixelRect& region) const {
    const std::shared_ptr<const PublishedPresentationState> published = engine_->PublishedPresentation();
    const Layer* target = document.GetLayerById(targetId_);
    if (!published || !target || document.Width <= 0 || document.Height <= 0) return std::nullopt;
    PreviewScene scene;
    scene.Layers.reserve(document.Layers.size());
    for (const std::shared_ptr<Layer>& layer : document.Layers) {
        if (layer.get() == target) scene.Target = scene.Layers.size();
        scene.Layers.push_back(Layer::CloneLayer(*layer));
    }
    scene.Width = static_cast<uint32_t>(document.Width);
    scene.Height = static_cast<uint32_t>(document.Height);
    // What the frame changes, on the canvas.
    const PixelRect changed = ChangedBy(region);
    const int64_t ox = Layer::WholePixels(target->OffsetX), oy = Layer::WholePixels(target->OffsetY);
    scene.Region = PixelRect::Clamped(changed.X0 + ox, changed.Y0 + oy, changed.X1 + ox, changed.Y1 + oy,
                                      document.Width, document.Height);
    if (scene.Region.IsEmpty()) return std::nullopt;
    scene.Excluded =
        EngineService::UnionDisplayLayerIds(published->DisplayTextLayerIds, published->DisplayVectorLayerIds);
    scene.Services = engine_->CompositeServices();
    return scene;
}

void FilterLivePreview::Land(uint64_t generation, std::string key, std::optional<Landing> landing) {
    inFlight_ = false;
    if (generation != generation_) {
        if (landing) {
            // The presentation takes back a bitmap as differing from what it
            // shows in the part the last frame showed alone.
            if (landing->Region != shownRegion_) landing->Composed.Composite.reset();
            Keep(landing->Frame, std::move(landing->Composed), false);
        }
        if (rerun_) {
            rerun_ = false;
            Render();
        }
        return;
    }
    if (!landing) {
        PutBack(true);
    } else {
        // A composite of the document as the frame started shows the
        // document now only when nothing else changed it meanwhile.
        if (engine_->Document().ChangeCounter != inFlightRevision_) landing->Composed.Composite.reset();
        Show(std::move(landing->Frame), std::move(landing->Composed), landing->Excluded, landing->Region);
    }
    renderedKey_ = std::move(key);
}

void FilterLivePreview::Show(FilterPreviewFrame frame, ComposedPreview composed, const LayerIdSetPtr& excluded,
                             const PixelRect& region) {
    EngineService& engine = *engine_;
    // The frame's buffer becomes the layer's; the one it replaces, when it
    // is an earlier frame's, takes a later frame.
    const Layer* layer = engine.Document().GetLayerById(targetId_);
    PixelBuffer replaced = layer ? layer->Pixels : PixelBuffer();
    const PixelRect changed = ChangedBy(frame.Region);
    engine.PutPreviewPixels(targetId_, composed.LayerPixels, originalWidth_, originalHeight_, originalActiveIndex_,
                            changed);
    const PixelRect replacedChanged = std::exchange(layerChanged_, frame.Region.Intersect(Whole()));
    layerHoldsBaseline_ = false;
    std::shared_ptr<PresentationBitmap> shown = std::move(composed.Composite);
    const int64_t transparent = composed.TransparentPixels;
    composed.LayerPixels = std::move(replaced);
    Keep(frame, std::move(composed), true, replacedChanged);
    // The worker's composite is shown as it is; without one the document
    // recomposites here.
    std::optional<std::shared_ptr<PresentationBitmap>> reusable;
    if (shown)
        reusable = engine.PresentComposite(std::move(shown),
                                           {static_cast<uint32_t>(region.X0), static_cast<uint32_t>(region.Y0),
                                            static_cast<uint32_t>(region.X1), static_cast<uint32_t>(region.Y1)},
                                           transparent, excluded);
    if (!reusable) {
        engine.RefreshComposite();
        return;
    }
    shownRegion_ = region;
    if (*reusable) spares_.Composite = std::move(*reusable);
}

void FilterLivePreview::Keep(FilterPreviewFrame& frame, ComposedPreview composed, bool shown,
                             const PixelRect& layerChanged) {
    if (frame.Shrunk) shrunk_ = std::move(frame.Shrunk);
    if (!frame.Pixels.empty()) spare_ = std::move(frame.Pixels);
    if (!frame.Scratch.empty()) scratch_ = std::move(frame.Scratch);
    // A whole-layer buffer: the next frame of the whole layer is made in it,
    // the next of a part of it puts the saved pixels back where it changed.
    PixelBuffer& buffer = composed.LayerPixels;
    if (!buffer.empty() && !buffer.SharesStorageWith(originalPixels_)) {
        if (frame.Region == Whole()) {
            spare_ = std::move(buffer);
        } else {
            spares_.Layer = std::move(buffer);
            spares_.LayerChanged = shown ? layerChanged : frame.Region;
        }
    }
    if (composed.Composite) spares_.Composite = std::move(composed.Composite);
}

void FilterLivePreview::RenderNow() {
    if (timer_) timer_->Stop();
    Render();
}

void FilterLivePreview::SchedulePreview() {
    // A closed dialog's late change renders nothing.
    if (disposed_) return;
    pending_ = true;
    if (!timer_) {
        Render();
        return;
    }
    timer_->Stop();
    timer_->Start(debounce_);
}

void FilterLivePreview::FlushPendingPreview() {
    if (timer_) timer_->Stop();
    if (pending_) Render();
}

void FilterLivePreview::Stop() {
    pending_ = false;
    rerun_ = false;
    if (timer_) timer_->Stop();
}

void FilterLivePreview::MarkApplied() {
    Stop();
    applied_ = true;
}

void FilterLivePreview::Restore() { PutBack(true); }

void FilterLivePreview::PutBack(bool show) {
    if (!engine_ || targetId_ == 0 || originalPixels_.empty()) return;
    // A frame under way would bring the filter back.
    ++generation_;
    rerun_ = false;
    // The layer still holds the saved pixels when nothing rendered since the
    // last restore; the size and the active layer are put back anyway.
    if (!layerHoldsBaseline_) ++restoreCopyCount_;
    if (show)
        engine_->RestorePreviewPixels(targetId_, originalPixels_, originalWidth_, originalHeight_,
                                      originalActiveIndex_);
    else
        engine_->PutPreviewPixels(targetId_, originalPixels_, originalWidth_, originalHeight_, originalActiveIndex_);
    layerHoldsBaseline_ = true;
    layerChanged_ = {};
    renderedKey_.reset();
}

void FilterLivePreview::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    pending_ = false;
    rerun_ = false;
    timer_.reset();
    channel_.reset();
    shrunk_.reset();
    spare_ = PixelBuffer();
    scratch_ = PixelBuffer();
    spares_ = {};
}

}  // namespace zamo
