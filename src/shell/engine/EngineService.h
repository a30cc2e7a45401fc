#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "composite/CompositeServices.h"
#include "composite/PreviewRendererHost.h"
#include "core/Event.h"
#include "document/Document.h"
#include "document/LayerThumbnail.h"
#include "document/Rgba.h"
#include "engine/TextLayerTypes.h"
#include "shell/engine/AutomationEdits.h"
#include "shell/engine/DocumentEdits.h"
#include "shell/engine/EffectEdits.h"
#include "shell/engine/FileEdits.h"
#include "shell/engine/FilterEdits.h"
#include "shell/engine/HistoryEdits.h"
#include "shell/engine/LayerEdits.h"
#include "shell/engine/PaintEdits.h"
#include "shell/engine/PixelToolEdits.h"
#include "shell/engine/PlacedGraphicEdits.h"
#include "shell/engine/PluginToolEdits.h"
#include "shell/engine/PresentationChangeLog.h"
#include "shell/engine/PresentationRecords.h"
#include "shell/engine/PreviewView.h"
#include "shell/engine/SelectionEdits.h"
#include "shell/engine/SvgEdits.h"
#include "shell/engine/TextEdits.h"
#include "shell/engine/TransformEdits.h"
#include "shell/engine/VectorEdits.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

class CanvasController;
class Engine;

// The user interface's handle on one open document: it wraps the document's
// Engine, turns the engine's state into the presentation the canvas draws
// (a composite, a bitmap made from it and an immutable published state of
// both), and is the one door through which the views edit the document:
// each edit is a named operation that edits, records its history and
// recomposites what is dirty, deciding whether to tell listeners.
//
// Used on the user-interface thread, except where a member says otherwise.
// This class holds the construction and the presentation (EngineService.cpp);
// the edits come in families, each a base of its own (LayerEdits,
// SelectionEdits…, reached through EngineEditFamily).
class EngineService final : public DocumentEdits,
                            public FileEdits,
                            public LayerEdits,
                            public EffectEdits,
                            public HistoryEdits,
                            public PaintEdits,
                            public PixelToolEdits,
                            public SelectionEdits,
                            public TransformEdits,
                            public TextEdits,
                            public VectorEdits,
                            public FilterEdits,
                            public PlacedGraphicEdits,
                            public SvgEdits,
                            public AutomationEdits,
                            public PluginToolEdits {
public:
    // A new "Untitled" document of width x height whose first layer
    // ("Background") is transparent, or opaque white, both named in the
    // interface's language (NewDocumentNames). No composite is made yet.
    EngineService(IUiDispatcher& ui, uint32_t width, uint32_t height, bool transparent = true);
    // Wraps an existing engine (a duplicated document).
    EngineService(IUiDispatcher& ui, std::unique_ptr<zamo::Engine> engine);
    ~EngineService();
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;

    // A new service over an independent copy of the document (the same
    // layer ids, no history), not composited yet.
    std::shared_ptr<EngineService> Duplicate();

    // ---- The document ----

    // Views and view models read the document here; they change it only
    // through the named edits.
    const zamo::Engine& Engine() const { return *engine_; }
    const zamo::Document& Document() const;
    uint32_t CanvasWidth() const;
    uint32_t CanvasHeight() const;
    // What every composite of this document draws with.
    const zamo::CompositeServices& CompositeServices() const;

    // ---- The presentation ----

    // Raised at the end of every publish and by the edits that need a
    // repaint, on the thread that made the change. Subscribers that touch the
    // user interface re-post to its thread themselves.
    Event<> Changed;
    void NotifyDocumentChanged() { Changed(); }
    // Raised before an edit that a gesture still held must not straddle:
    // every move through the history (undo, redo, a jump, a snapshot put
    // back), every edit of the layer stack, a change of the active layer, a
    // lock or the hiding of the active layer, an edit of the active layer's
    // mask, the rasterizing or replacing of a layer's contents, Fill, Clear
    // and Stroke of the selection, a filter or an adjustment, a change of the
    // canvas's size or orientation, a script's run and an assistant's
    // action, and a close of the document, on the thread that edits. The
    // gesture ends there with what it did, one whole step before the edit.
    Event<> HeldGestureEnding;
    // How many times Changed was raised: a reader that last looked at the
    // same count has seen every change since.
    uint64_t ChangeCount() const { return changeCount_.load(); }

    // Null before the first publish. Safe to read from any thread.
    std::shared_ptr<const PublishedPresentationState> PublishedPresentation() const;
    int64_t PublishedPresentationGeneration() const { return publishedGeneration_.load(); }
    // The published state's bitmap, else the service's own.
    PresentationBitmapPtr Bitmap() const;
    // The published state's composite, else the service's own, else null.
    // It leaves out the layers the canvas draws at the display scale.
    std::shared_ptr<const std::vector<uint8_t>> CompositeBytes() const;
    // The whole document as the presentation shows it, the display layers
    // included: what the navigator, the histogram, colour picks, history
    // pictures and selection tools read. The presentation's composite when
    // it left nothing out; otherwise a full composite made on the first
    // call after each publish or change. Null before the first publish.
    std::shared_ptr<const std::vector<uint8_t>> DocumentCompositeBytes() const;
    bool HasTransparency() const;
    // Fresh composites made by the engine (which syncs its tile mirror for
    // them): the whole document, or a region of a canvas-sized buffer.
    std::vector<uint8_t> CompositePixels();
    void CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    PreviewBackendKind ActiveBackend() const { return previewHost_->ActiveBackend(); }
    PreviewBackendMode BackendMode() const { return previewHost_->Mode(); }
    void SetBackendMode(PreviewBackendMode mode) { previewHost_->SelectBackend(mode); }
    // The region last copied into the bitmap.
    std::optional<PreviewDirtyRegion> LastPresentationUploadRegion;
    // Where each of the last publishes changed the presentation's pixels:
    // what the canvas's averaged copies of the picture and the document
    // composite (DocumentCompositeBytes) redraw after a change.
    PresentationChangeLog PresentationChanges;
    // The composite's pixel, or the rounded mean of the sampleSize square
    // around it clipped to the canvas; none off the canvas or before a
    // composite exists.
    std::optional<Rgba> PickCompositePixel(float x, float y, int32_t sampleSize) const;
    // The layers the canvas draws at the display scale (their caches fill
    // on the way).
    std::vector<DisplayTextPreview> GetDisplayTextPreviews(float targetScale);
    std::vector<DisplayVectorPreview> GetDisplayVectorPreviews(float targetScale);
    // The part of the document the canvas showed at its last paint (document
    // pixels) and the device pixels per document pixel there; none before a
    // paint. A live preview renders that part alone, at that size.
    void SetShownView(const PreviewView& view) { shownView_ = view; }
    const std::optional<PreviewView>& LastShownView() const { return shownView_; }

    // Recomposites what is dirty and publishes. From another thread it makes
    // a full presentation there and blocks until the user-interface thread
    // has published (or rejected) it.
    void RefreshComposite();
    // A full composite of the document; callable from any thread, for a
    // service that thread alone uses (a document being opened). Throws
    // InvalidOperationError for a zero-area document.
    PreparedPresentation PrepareFullPresentation();
    // Adopts a prepared presentation; true when adopted. From another thread
    // it runs on the user-interface thread and blocks until it has.
    bool PublishPreparedPresentation(const PreparedPresentation& prepared);
    // Shows a composite of the document as it is now that was made elsewhere
    // (a live preview's frame, on its worker), a canvas-sized bitmap that
    // left out `excluded`, with nothing composited here: over the whole
    // canvas it is adopted as it is, and then transparentPixelCount is its
    // count; over a part of it (their count in transparentPixelCount, the
    // document's dirty area inside it) it is adopted too, the presentation's
    // pixels around the part copied in first unless it is the bitmap the
    // last frame of that part got back (which holds them already). The
    // changed layers' tiles are synced by the next composite.
    // User-interface thread. None, changing nothing, when the size, the
    // layers left out or the dirty area do not fit; else a bitmap the caller
    // may reuse, the one it replaced, when nothing else holds that (else
    // null); for a part it differs from the one shown there alone, so the
    // next frame of that part need write nothing else into it.
    std::optional<std::shared_ptr<PresentationBitmap>> PresentComposite(std::shared_ptr<PresentationBitmap> composite,
                                                                        PreviewDirtyRegion region,
                                                                        int64_t transparentPixelCount,
                                                                        const LayerIdSetPtr& excluded);

    // ---- Layer thumbnails ----

    // The same bitmap object while the engine reports the same revision and
    // size; null (and the entry dropped) when the engine has none.
    PresentationBitmapPtr GetLayerThumbnail(uint64_t layerId, uint32_t maxDimension);
    void PruneLayerThumbnails(const std::unordered_set<uint64_t>& liveLayerIds);
    // The layer's mask as grey pixels over the mask bounds; none without one.
    std::optional<LayerThumbnailInfo> LayerMaskThumbnail(uint64_t layerId, uint32_t maxDimension);
    // Brings the tile mirror the thumbnails are read from up to date.
    void SyncTileLayers();
    // Moves whenever the layer's pixels change.
    uint64_t LayerContentGeneration(uint64_t layerId) const;

    // ---- Release after closing ----

    // Drops the bitmap, the thumbnails, the composite and the host's frame
    // and publishes a state without them; raises nothing.
    void ReleaseBitmap();
    // ReleaseBitmap, then disposes the host and purges the engine: the
    // service is dead afterwards.
    void ReleaseDocumentResources();

    // ---- Helpers shared with the canvas ----

    static std::optional<DirtyBounds> UnionDirtyBounds(const std::optional<DirtyBounds>& source,
                                                       const std::optional<DirtyBounds>& derived);
    // Pixels whose alpha is not 255 inside the region (clamped to the canvas);
    // 0 for a buffer shorter than width x height x 4.
    static int64_t CountTransparentPixels(std::span<const uint8_t> composite, uint32_t width, uint32_t height,
                                          PreviewDirtyRegion region);
    static bool ScanTransparencyExact(std::span<const uint8_t> composite, uint32_t width, uint32_t height);
    static LayerIdSetPtr UnionDisplayLayerIds(const LayerIdSetPtr& text, const LayerIdSetPtr& vector);
    // A bitmap holding a copy of width x height RGBA pixels; an overflowing
    // or short buffer fails with an overflow or argument error.
    static std::shared_ptr<PresentationBitmap> CreatePresentationBitmap(std::span<const uint8_t> pixels, uint32_t width,
                                                                        uint32_t height);
    static std::shared_ptr<PresentationBitmap> CreateRgbaBitmap(std::span<const uint8_t> pixels, uint32_t width,
                                                                uint32_t height);

private:
    template <typename>
    friend class EngineEditFamily;
    // Tests set documents up through the mutable engine.
    friend struct EngineServiceTestAccess;
    void Construct();
    // The recomposite of the user-interface thread; true when it published.
    bool RefreshOnUiThread();
    bool PublishPreparedOnUiThread(const PreparedPresentation& prepared);
    void ReleaseBitmapOnUiThread();
    void ReleaseDocumentResourcesOnUiThread();
    void ComposeFrame(std::span<uint8_t> rgba, uint32_t width, uint32_t height, PreviewDirtyRegion region,
                      const LayerIdSetPtr& excluded);
    bool EnsureBitmap(uint32_t width, uint32_t height);
    // Shows the layer's bytes, shared, as the document's first frame, and
    // publishes it as the given generation.
    bool PresentSharedLayer(PixelBuffer pixels, uint32_t width, uint32_t height, LayerIdSetPtr text,
                            LayerIdSetPtr vector, int64_t generation);
    // Before the bitmap is written: one that shares a layer's bytes is left
    // to the readers holding it, and a copy of its pixels is shown instead.
    void OwnBitmapPixels();
    void UpdateBitmap(uint32_t y0, uint32_t x0, uint32_t y1, uint32_t x1);
    // Publishes the presentation as it is now; `changed` is where its pixels
    // differ from the last published ones (none: anywhere).
    void PublishPresentationState(std::optional<PreviewDirtyRegion> changed);
    // The document's composite bytes: the host's retained frame, or the
    // bitmap's pixels after an adopted presentation.
    std::span<const uint8_t> Composite() const;
    // After an edit: refresh, or refresh then raise Changed.
    void Refresh() { RefreshComposite(); }
    void RefreshAndNotify() {
        RefreshComposite();
        Changed();
    }
    // The end of an edit that always tells: one recomposite and one Changed,
    // whether or not the recomposite published.
    void RefreshAndNotifyOnce() {
        if (!RefreshReporting()) Changed();
    }
    // RefreshComposite; true when it published (and so raised Changed).
    bool RefreshReporting();

    IUiDispatcher& ui_;
    std::shared_ptr<PresentationBitmap> bitmap_;
    std::unordered_map<uint64_t, LayerThumbnailBitmapCache> layerThumbnailCache_;
    // A view of the host's retained frame once a CPU frame was made; empty
    // before that, after an adoption (the bitmap holds the pixels then) and
    // after a release.
    std::span<uint8_t> composite_;
    bool compositeIsBitmap_ = false;
    std::unique_ptr<zamo::Engine> engine_;
    std::unique_ptr<PreviewRendererHost> previewHost_;
    uint64_t previewDocumentGeneration_ = 0;
    uint64_t previewFrameGeneration_ = 0;
    bool hasTransparency_ = false;
    int64_t transparentPixelCount_ = 0;
    // The bitmap the last frame of a part of the canvas handed back: while
    // the presentation stays at Generation it differs from the shown one in
    // Region alone, where the shown one holds Transparent pixels that are
    // not opaque.
    struct RegionSpare {
        std::weak_ptr<PresentationBitmap> Bitmap;
        PreviewDirtyRegion Region;
        int64_t Generation = -1;
        int64_t Transparent = 0;
    };
    RegionSpare regionSpare_;
    std::atomic<int64_t> presentationGeneration_{0};
    std::atomic<int64_t> publishedGeneration_{0};
    std::atomic<uint64_t> changeCount_{0};
    std::atomic<std::shared_ptr<const PublishedPresentationState>> publishedPresentation_;
    LayerIdSetPtr displayTextLayerIds_;
    LayerIdSetPtr displayVectorLayerIds_;
    // The layers the current composite leaves out.
    LayerIdSetPtr excludedLayerIds_;
    // The full composite of DocumentCompositeBytes and what it was made for.
    // Generation is the presentation it matches, or -1 when it was made
    // for an edit no frame had drawn yet.
    struct DocumentComposite {
        std::shared_ptr<const PublishedPresentationState> State;
        uint64_t Revision = 0;
        int64_t Generation = -1;
        std::shared_ptr<const std::vector<uint8_t>> Pixels;
    };
    mutable DocumentComposite documentComposite_;
    std::optional<PreviewView> shownView_;
    // What the compose callback of the frame under way reports.
    struct BoundedDelta {
        int64_t Delta = 0;
        bool Bounded = false;
    } frameDelta_;
};

}  // namespace zamo
