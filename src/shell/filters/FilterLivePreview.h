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
#include "shell/filters/FilterPreviewFrame.h"

namespace zamo {

class Document;
class EngineService;
class IUiDispatcher;
class IUiTimer;
class Layer;

// One per open dialog and document. It keeps the layer's pixels as they were
// when it was made (a shared reference: the first filter write copies), and
// every render filters those, never the document: the part of the layer the
// canvas shows (at the size it shows it, see PreviewAreaFor) or the whole
// layer, and puts the result into the layer without history. A render
// whose settings equal the shown ones only recomposites; with a debounce, a
// burst of changes renders once, that long after the last one.
//
// With a dispatcher the filter runs on a worker, which also puts the frame
// into a whole layer buffer and composites the document over it from its
// own copies of the layers; on the user-interface thread the frame's
// arrival only hands both over (the layer takes the buffer, the
// presentation the composite, the tile mirror syncs at the next composite).
// At most one frame is under way, a change meanwhile makes it stale
// (dropped when it lands, then the latest settings render), and a restore
// drops it too. Without one, each render is done before it returns.
//
// The owner's closing rule: Stop; when not applied, Restore (which shows the
// saved pixels); then Dispose. Committing: Restore, apply the filter with
// history, MarkApplied.
class FilterLivePreview {
public:
    // The debounce the slider dialogs use.
    static constexpr std::chrono::milliseconds SliderDebounce{90};

    // `engine` none: every operation is a no-op. `ui` none or a debounce of
    // zero: SchedulePreview renders at once (with `ui`, starting a frame on a
    // worker). Throws ArgumentNullError naming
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
    // A frame is being computed on a worker.
    bool IsRendering() const { return inFlight_; }

    // Runs on the worker before each frame is computed (none: nothing), for
    // every preview of the process: tests hold frames back with it, as a slow
    // filter would, to watch the window meanwhile.
    static void SetFrameGateForTesting(std::function<void()> gate);

private:
    struct Channel {
        FilterLivePreview* Owner;
    };
    // What a worker hands back: the frame, made ready to show, and the
    // layers its composite left out.
    struct Landing {
        FilterPreviewFrame Frame;
        ComposedPreview Composed;
        // The part of the canvas the composite holds.
        PixelRect Region;
        LayerIdSetPtr Excluded;
    };
    // Restore, shown at once or left for the caller's recomposite.
    void PutBack(bool show);
    void StartFrame(std::string key, const JsonValue& parameters, PreviewArea area);
    PixelRect Whole() const;
    // The part of the layer a frame of `region` changes: that region and
    // what the layer shows filtered now.
    PixelRect ChangedBy(const PixelRect& region) const;
    // The document's layers as a worker composites a frame of `region`;
    // none before the first presentation, without the target or when the
    // frame changes nothing on the canvas.
    std::optional<PreviewScene> SceneOf(const Document& document, const PixelRect& region) const;
    void Land(uint64_t generation, std::string key, std::optional<Landing> landing);
    // The layer takes the frame's buffer; the presentation the composite of
    // the canvas region when there is one (else the document recomposites).
    void Show(FilterPreviewFrame frame, ComposedPreview composed, const LayerIdSetPtr& excluded,
              const PixelRect& region);
    // Keeps what a frame leaves for the next ones: its shrink of the saved
    // pixels and the buffers no longer shown (a layer buffer that differs
    // from the saved pixels in layerChanged once shown, else in the frame's
    // region).
    void Keep(FilterPreviewFrame& frame, ComposedPreview composed, bool shown, const PixelRect& layerChanged = {});

    std::shared_ptr<EngineService> engine_;
    std::string filterId_;
    std::function<JsonValue()> buildParams_;
    std::function<bool()> previewEnabled_;
    std::unique_ptr<IUiTimer> timer_;
    IUiDispatcher* ui_ = nullptr;
    // The layer as saved and the selection in its pixels (empty: none), both
    // read by the workers.
    std::shared_ptr<const Layer> baseline_;
    std::shared_ptr<const std::vector<uint8_t>> mask_;
    // The last shrink of the saved pixels and the buffers of earlier frames
    // (rows, squares, a whole layer, a composite), handed to the next frame.
    std::shared_ptr<const ShrunkPixels> shrunk_;
    PixelBuffer spare_;
    PixelBuffer scratch_;
    PreviewBuffers spares_;
    // The part of the canvas the last composite shown held.
    PixelRect shownRegion_;
    // Frames that land after the preview went find no owner.
    std::shared_ptr<Channel> channel_;
    uint64_t generation_ = 0;
    bool inFlight_ = false;
    uint64_t inFlightGeneration_ = 0;
    // The document's change counter when the frame under way started.
    uint64_t inFlightRevision_ = 0;
    // A render asked for while a frame was under way.
    bool rerun_ = false;
    std::string requestedKey_;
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
    // The part of the layer that may hold filtered pixels (empty: none).
    PixelRect layerChanged_;
    // What the layer shows now: "on:" + parameters, "blocked" or "off";
    // none after a restore.
    std::optional<std::string> renderedKey_;
    int restoreCopyCount_ = 0;
    int renderApplyCount_ = 0;
};

}  // namespace zamo
