#include "shell/filters/FilterLivePreview.h"

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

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
    const Document& document = engine_->Engine().GetDocument();
    originalActiveIndex_ = document.ActiveLayerIndex;
    const Layer* layer = document.ActiveLayerRef();
    if (!layer) return;
    targetId_ = layer->Id;
    originalPixels_ = layer->Pixels;
    originalWidth_ = layer->Width;
    originalHeight_ = layer->Height;
    if (ui && debounce_.count() > 0)
        timer_ = ui->CreateTimer(
            [this] {
                if (pending_) Render();
            },
            true);
}

FilterLivePreview::~FilterLivePreview() { Dispose(); }

bool FilterLivePreview::HasTarget() const { return targetId_ != 0 && !originalPixels_.empty(); }

bool FilterLivePreview::IsBlockedByPaintLock() const {
    return engine_ && targetId_ != 0 && engine_->Engine().IsLayerPaintLocked(targetId_);
}

void FilterLivePreview::Render() {
    if (!engine_ || updating_) return;
    pending_ = false;
    const bool blocked = IsBlockedByPaintLock();
    const bool active = previewEnabled_() && !blocked && !originalPixels_.empty();
    std::optional<JsonValue> parameters;
    std::string key = blocked ? "blocked" : "off";
    if (active) {
        parameters = buildParams_();
        key = "on:" + JsonWriter().Value(*parameters).Take();
    }
    if (key == renderedKey_) {
        engine_->RefreshComposite();
        return;
    }
    updating_ = true;
    try {
        // Not shown yet: the filter's result (or the saved pixels) is
        // composited once below.
        PutBack(false);
        if (active) {
            engine_->ApplyFilterPreview(filterId_, &*parameters);
            layerHoldsBaseline_ = false;
            ++renderApplyCount_;
        }
        engine_->RefreshComposite();
        renderedKey_ = std::move(key);
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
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
    if (timer_) timer_->Stop();
}

void FilterLivePreview::MarkApplied() {
    Stop();
    applied_ = true;
}

void FilterLivePreview::Restore() { PutBack(true); }

void FilterLivePreview::PutBack(bool show) {
    if (!engine_ || targetId_ == 0 || originalPixels_.empty()) return;
    // The layer still holds the saved pixels when nothing rendered since the
    // last restore; the size and the active layer are put back anyway.
    if (!layerHoldsBaseline_) ++restoreCopyCount_;
    if (show)
        engine_->RestorePreviewPixels(targetId_, originalPixels_, originalWidth_, originalHeight_,
                                      originalActiveIndex_);
    else
        engine_->ApplySilently([&](Engine& engine) {
            return engine.RestorePreviewPixels(targetId_, originalPixels_, originalWidth_, originalHeight_,
                                               originalActiveIndex_);
        });
    layerHoldsBaseline_ = true;
    renderedKey_.reset();
}

void FilterLivePreview::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    pending_ = false;
    timer_.reset();
}

}  // namespace zamo
