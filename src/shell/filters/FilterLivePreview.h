#pragma once

// A filter dialog's live preview: while the dialog is open the active layer
// shows the filter with the dialog's current settings, and when it closes
// without applying the layer gets back exactly the bytes it had.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Json.h"
#include "document/PixelBuffer.h"

namespace zamo {

class EngineService;
class IUiDispatcher;
class IUiTimer;

// One per open dialog and document. It keeps the layer's pixels as they were
// when it was made (a shared reference: the first filter write copies), and
// every render first puts them back, then runs the filter through the
// engine's history-free preview. A render whose settings equal the shown
// ones only recomposites; with a debounce, a burst of changes renders once,
// that long after the last one, so a slow filter drops frames instead of
// queueing them.
//
// The owner's closing rule: Stop; when not applied, Restore (which shows the
// saved pixels); then Dispose. Committing: Restore, apply the filter with
// history, MarkApplied.
class FilterLivePreview {
public:
    // The debounce the slider dialogs use.
    static constexpr std::chrono::milliseconds SliderDebounce{90};

    // `engine` none: every operation is a no-op. `ui` none or a debounce of
    // zero: SchedulePreview renders at once. Throws ArgumentNullError naming
    // "filterId", "buildParams" or "previewEnabled" when one is missing.
    FilterLivePreview(std::shared_ptr<EngineService> engine, IUiDispatcher* ui, std::chrono::milliseconds debounce,
                      std::string filterId, std::function<JsonValue()> buildParams,
                      std::function<bool()> previewEnabled);
    ~FilterLivePreview();
    FilterLivePreview(const FilterLivePreview&) = delete;
    FilterLivePreview& operator=(const FilterLivePreview&) = delete;

    // A layer was active at creation and held pixels.
    bool HasTarget() const;
    // The target layer's pixels are locked: the preview shows the saved ones.
    bool IsBlockedByPaintLock() const;
    bool IsApplied() const { return applied_; }

    // Brings the layer to the current settings now.
    void Render();
    // Stops a pending debounce, then renders (the preview switch changed).
    void RenderNow();
    // Renders one debounce after the last call (at once without a timer);
    // nothing once disposed.
    void SchedulePreview();
    // Renders now when a render is pending.
    void FlushPendingPreview();
    void Stop();
    void MarkApplied();
    // Puts the saved pixels, size and active layer back, and shows them.
    void Restore();
    // Once; stops the timer. Does not restore.
    void Dispose();

    // Times the saved pixels were put back, and times the filter ran.
    int RestoreCopyCount() const { return restoreCopyCount_; }
    int RenderApplyCount() const { return renderApplyCount_; }

private:
    // Restore, shown at once or left for the caller's recomposite.
    void PutBack(bool show);

    std::shared_ptr<EngineService> engine_;
    std::string filterId_;
    std::function<JsonValue()> buildParams_;
    std::function<bool()> previewEnabled_;
    std::unique_ptr<IUiTimer> timer_;
    std::chrono::milliseconds debounce_{0};
    uint64_t targetId_ = 0;
    int32_t originalActiveIndex_ = 0;
    PixelBuffer originalPixels_;
    uint32_t originalWidth_ = 0;
    uint32_t originalHeight_ = 0;
    bool updating_ = false;
    bool pending_ = false;
    bool applied_ = false;
    bool disposed_ = false;
    // The layer holds the saved pixels (nothing rendered since the last
    // restore), so a restore need not put them back.
    bool layerHoldsBaseline_ = true;
    // What the layer shows now: "on:" + parameters, "blocked" or "off";
    // none after a restore.
    std::optional<std::string> renderedKey_;
    int restoreCopyCount_ = 0;
    int renderApplyCount_ = 0;
};

}  // namespace zamo
