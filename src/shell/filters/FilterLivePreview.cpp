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

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.IsEmpty() || outer.Intersect(inner) == inner;
}

// Tight rows of `rect` of a width-pixel-wide RGBA buffer.
PixelBuffer RowsOf(const PixelBuffer& pixels, uint32_t width, const PixelRect& rect) {
    const auto rowBytes = static_cast<size_t>(rect.Width()) * 4;
    PixelBuffer rows(rowBytes * static_cast<size_t>(rect.Height()));
    uint8_t* out = rows.data();
    for (int32_t y = rect.Y0; y < rect.Y1; ++y)
        std::memcpy(out + static_cast<size_t>(y - rect.Y0) * rowBytes,
                    pixels.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(rect.X0)) * 4, rowBytes);
    return rows;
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
    const bool active = previewEnabled_() && !blocked && !originalPixels_.empty();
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
            Show(RenderPreviewFrame(*baseline_, *mask_, filterId_, *parameters, area, shrunk_, std::move(spare_)));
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
    // The worker reads only the saved layer and copies; the frame comes back
    // through the dispatcher and finds the preview only while it lives.
    detail::RunOnWorker([ui = ui_, channel = std::weak_ptr<Channel>(channel_), generation = generation_,
                         key = std::move(key), baseline = baseline_, mask = mask_, id = filterId_, parameters, area,
                         shrunk = shrunk_, spare = std::move(spare_)]() mutable {
        std::optional<FilterPreviewFrame> frame;
        try {
            if (const FrameGate gate = FrameGateSlot().load()) (*gate)();
            frame = RenderPreviewFrame(*baseline, *mask, id, parameters, area, std::move(shrunk), std::move(spare));
        } catch (const std::exception&) {
            // No frame: the layer shows its own pixels, and Apply, which
            // runs the same filter, reports the failure.
        }
        ui->Post([channel, generation, key = std::move(key), frame = std::move(frame)]() mutable {
            if (const std::shared_ptr<Channel> live = channel.lock())
                live->Owner->Land(generation, std::move(key), std::move(frame));
        });
    });
}

void FilterLivePreview::Land(uint64_t generation, std::string key, std::optional<FilterPreviewFrame> frame) {
    inFlight_ = false;
    if (generation != generation_) {
        if (frame) Keep(*frame);
        if (rerun_) {
            rerun_ = false;
            Render();
        }
        return;
    }
    if (!frame) {
        PutBack(true);
    } else {
        Show(std::move(*frame));
    }
    renderedKey_ = std::move(key);
}

void FilterLivePreview::Show(FilterPreviewFrame frame) {
    const PixelRect whole = PixelRect::Clamped(0, 0, originalWidth_, originalHeight_, originalWidth_, originalHeight_);
    EngineService& engine = *engine_;
    if (frame.Region == whole) {
        // The frame becomes the layer's buffer; the one it replaces, when it
        // is an earlier frame's, takes the next frame.
        const Layer* layer = engine.Document().GetLayerById(targetId_);
        PixelBuffer replaced = layer ? layer->Pixels : PixelBuffer();
        engine.PutPreviewPixels(targetId_, frame.Pixels, originalWidth_, originalHeight_, originalActiveIndex_);
        frame.Pixels = std::as_const(replaced).data() == std::as_const(originalPixels_).data() ? PixelBuffer()
                                                                                               : std::move(replaced);
    } else {
        // What the last frame wrote outside this one gets its own pixels back.
        if (shownRegion_ && !Contains(frame.Region, *shownRegion_)) {
            if (*shownRegion_ == whole)
                engine.PutPreviewPixels(targetId_, originalPixels_, originalWidth_, originalHeight_,
                                        originalActiveIndex_);
            else
                engine.WritePreviewRegion(targetId_, *shownRegion_,
                                          RowsOf(originalPixels_, originalWidth_, *shownRegion_));
        }
        if (!frame.Region.IsEmpty()) engine.WritePreviewRegion(targetId_, frame.Region, frame.Pixels);
    }
    layerHoldsBaseline_ = false;
    shownRegion_ = frame.Region;
    Keep(frame);
    engine_->RefreshComposite();
}

void FilterLivePreview::Keep(FilterPreviewFrame& frame) {
    if (frame.Shrunk) shrunk_ = std::move(frame.Shrunk);
    if (!frame.Pixels.empty()) spare_ = std::move(frame.Pixels);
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
    shownRegion_.reset();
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
}

}  // namespace zamo
