#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "composite/PreviewRendererHost.h"
#include "core/Event.h"
#include "document/FreeTransformParams.h"
#include "engine/Engine.h"
#include "shell/engine/NamedSelectionStore.h"
#include "shell/engine/PresentationRecords.h"
#include "shell/engine/PreviewView.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// The user interface's handle on one open document: it wraps the document's
// Engine, turns the engine's state into the presentation the canvas draws
// (a composite, a bitmap made from it and an immutable published state of
// both), and forwards the edits the views make, deciding after each one
// whether to recomposite and whether to tell listeners.
//
// Used on the user-interface thread, except where a member says otherwise.
// Members are defined by theme: EngineService.cpp (construction and the
// presentation), EngineService.Operations.cpp (document, layer, history and
// symmetry edits), EngineService.Strokes.cpp (strokes and painting tools),
// EngineService.Selection.cpp, EngineService.Transforms.cpp (transforms,
// moves, previews, clone and recolor).
class EngineService {
public:
    // A new "Untitled" document of width x height whose first layer is
    // transparent, or opaque white. No composite is made yet.
    EngineService(IUiDispatcher& ui, uint32_t width, uint32_t height, bool transparent = true);
    // Wraps an existing engine (a duplicated document).
    EngineService(IUiDispatcher& ui, std::unique_ptr<Engine> engine);
    ~EngineService();
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;

    // ---- The document ----

    // Views and view models read the document here; they change it only
    // through the edits below.
    const zamo::Engine& Engine() const { return *engine_; }
    uint32_t CanvasWidth() const;
    uint32_t CanvasHeight() const;
    bool StrokeActive() const { return engine_->StrokeActive(); }
    const std::vector<LayerImportNote>& ImportNotes() const { return engine_->GetImportNotes(); }
    bool HasImportNotes() const { return engine_->HasImportNotes(); }
    // The tab label: the name, with " ●" while there are unsaved changes.
    std::string DocumentTitle() const { return engine_->GetDocument().TabLabel(); }
    std::string DocumentName() const { return engine_->GetDocument().Name; }

    // ---- The presentation ----

    // Raised at the end of every publish and by the edits that need a
    // repaint, on the thread that made the change. Subscribers that touch the
    // user interface re-post to its thread themselves.
    Event<> Changed;
    void NotifyDocumentChanged() { Changed(); }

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
    std::vector<uint8_t> CompositePixels() { return engine_->GetCompositePixels(); }
    void CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        engine_->CompositeRegionInto(output, x0, y0, x1, y1);
    }
    PreviewBackendKind ActiveBackend() const { return previewHost_->ActiveBackend(); }
    PreviewBackendMode BackendMode() const { return previewHost_->Mode(); }
    void SetBackendMode(PreviewBackendMode mode) { previewHost_->SelectBackend(mode); }
    // The region last copied into the bitmap.
    std::optional<PreviewDirtyRegion> LastPresentationUploadRegion;
    // The parameters of the last free transform, kept for the canvas.
    std::optional<FreeTransformParams> LastFreeTransform;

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

    // ---- Layer thumbnails ----

    // The same bitmap object while the engine reports the same revision and
    // size; null (and the entry dropped) when the engine has none.
    PresentationBitmapPtr GetLayerThumbnail(uint64_t layerId, uint32_t maxDimension);
    void PruneLayerThumbnails(const std::unordered_set<uint64_t>& liveLayerIds);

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

    // ---- The generic edit ----

    // An edit the named operations below do not cover: runs edit(engine),
    // then recomposites what is dirty and raises Changed exactly once, and
    // returns what the edit returned. The engine reference must not outlive
    // the call.
    template <typename Edit>
    auto Apply(Edit&& edit) -> std::decay_t<std::invoke_result_t<Edit, zamo::Engine&>> {
        if constexpr (std::is_void_v<std::invoke_result_t<Edit, zamo::Engine&>>) {
            edit(*engine_);
            RefreshAndNotifyOnce();
        } else {
            auto result = edit(*engine_);
            RefreshAndNotifyOnce();
            return result;
        }
    }
    // For an edit whose result says whether it changed anything (true, a
    // value in an optional, a non-zero id): the recomposite and the one
    // Changed follow only when it did.
    template <typename Edit>
    auto TryApply(Edit&& edit) -> std::decay_t<std::invoke_result_t<Edit, zamo::Engine&>> {
        return TryApply(std::forward<Edit>(edit), [](const auto& result) { return static_cast<bool>(result); });
    }
    // The same, with done(result) telling whether the edit changed anything.
    template <typename Edit, typename Done>
    auto TryApply(Edit&& edit, Done&& done) -> std::decay_t<std::invoke_result_t<Edit, zamo::Engine&>> {
        auto result = edit(*engine_);
        if (done(result)) RefreshAndNotifyOnce();
        return result;
    }
    // Runs the edit alone, without a recomposite or Changed: for state the
    // presentation does not show (tool settings and caches the engine
    // keeps) and for a step whose caller ends it with one of the edits
    // above or below.
    template <typename Edit>
    auto ApplySilently(Edit&& edit) -> std::decay_t<std::invoke_result_t<Edit, zamo::Engine&>> {
        return edit(*engine_);
    }

    // ---- Document and layers ----

    uint64_t AddLayer(std::string name);
    uint64_t AddVectorLayer(std::string name);
    uint64_t AddTextLayer(std::string name);
    void DeleteLayer(uint64_t id);
    void DuplicateLayer(uint64_t id);
    // Neither refreshes nor raises: the caller refreshes.
    void MoveLayer(uint64_t id, int32_t targetIndex);
    void SetActiveLayer(uint64_t id);
    void SetLayerVisible(uint64_t id, bool visible);
    // One refresh after the last id; ids that name no layer are skipped.
    void SetLayersVisible(std::span<const uint64_t> ids, bool visible);
    void SetLayerLocked(uint64_t id, bool locked);
    void SetLayerLockFlags(uint64_t id, LayerLockFlags flags);
    void SetLayerOpacity(uint64_t id, float opacity);
    void SetLayerFillOpacity(uint64_t id, float fillOpacity);
    void SetLayerBlendMode(uint64_t id, BlendMode mode);
    void SetLayerClippingMask(uint64_t id, bool enabled);
    void SetLayerColorLabel(uint64_t id, LayerColorLabel label);
    // False for an id that names no layer.
    bool GetLayerClippingMask(uint64_t id) const;
    // A pending layer-effects preview counts as an unsaved change.
    bool HasUnsavedChanges() const {
        return engine_->GetDocument().Modified || engine_->HasPendingLayerEffectsPreview();
    }
    // Sets the name and the modified flag; no history, no refresh, no Changed.
    void RenameLayer(uint64_t id, std::string name);
    std::vector<LayerInfo> Layers() const { return engine_->LayerInfos(); }
    uint64_t ActiveLayerId() const { return engine_->ActiveLayerId(); }
    std::optional<LayerType> ActiveLayerType() const;
    std::string ActiveLayerName() const;
    bool IsLayerLocked(uint64_t layerId) const { return engine_->IsLayerLocked(layerId); }
    bool IsLayerPositionLocked(uint64_t layerId) const { return engine_->IsLayerPositionLocked(layerId); }
    bool IsLayerPaintLocked(uint64_t layerId) const { return engine_->IsLayerPaintLocked(layerId); }
    bool IsLayerTransparencyLocked(uint64_t layerId) const { return engine_->IsLayerTransparencyLocked(layerId); }
    void SetBrush(BrushTip tip, const Rgba& color, bool eraser);
    Rgba CurrentColor() const { return engine_->BrushColor; }
    // Brush settings the next stroke uses: no refresh, no Changed.
    void SetBrushColor(const Rgba& color) { engine_->BrushColor = color; }
    void SetEraser(bool eraser) { engine_->Eraser = eraser; }
    // The active layer's pixel at (x, y), or none outside it or without an
    // active layer.
    std::optional<Rgba> PickActiveLayerPixel(float x, float y) const;
    // The composite's pixel, or the rounded mean of the sampleSize square
    // around it clipped to the canvas; none off the canvas or before a
    // composite exists.
    std::optional<Rgba> PickCompositePixel(float x, float y, int32_t sampleSize) const;
    // Crops to the rectangle (canvas pixels) kept on the canvas and at least
    // one pixel wide and high; one history entry.
    void ApplyCrop(float x, float y, float width, float height);
    // Straightens the quad onto an upright width x height canvas, every
    // layer at once, as one history entry; false when it was refused.
    bool ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height);

    // ---- Layer edits with their own history (EngineService.Operations.cpp) ----
    // What the layers panel, the canvas and the clipboard do: each records
    // its entry in the engine, recomposites what is dirty and raises Changed
    // once.

    uint64_t AddGroup(std::string name);
    // The copy's id, 0 when nothing was copied.
    uint64_t DuplicateLayerUndoable(uint64_t id);
    // False (and nothing raised) for an unknown id, an empty or the same name.
    bool RenameLayerUndoable(uint64_t id, std::string name);
    // The stack into the order topFirst (topmost first); false when it did
    // not change.
    bool ArrangeLayers(std::span<const uint64_t> topFirst, std::string description);
    // The number of layers changed.
    int SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description);
    // Nothing happens (false) when before and after are the same.
    bool CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                           std::string description);
    // The guides of a drag under way: no history, no refresh, no Changed.
    void WriteGuides(const std::vector<DocumentGuide>& guides) { engine_->WriteGuides(guides); }
    bool CutVectorLayerContents(uint64_t id);

    // ---- Layer effects, flatten and merge (EngineService.Effects.cpp) ----
    // Each refreshes the presentation and raises Changed when it changed the
    // document.

    Engine::EffectStack GetLayerEffects(uint64_t layerId) const { return engine_->GetLayerEffects(layerId); }
    void PreviewLayerEffects(uint64_t layerId, const Engine::EffectStack& effects);
    void CommitLayerEffects(uint64_t layerId, const Engine::EffectStack& effects);
    void CancelLayerEffectsPreview(uint64_t layerId);
    void CommitAllPendingLayerEffectsPreviews();
    void DiscardAllPendingLayerEffectsPreviews();
    bool HasPendingLayerEffectsPreview() const { return engine_->HasPendingLayerEffectsPreview(); }
    bool ToggleLayerEffects(uint64_t layerId);
    void FlattenLayers();
    bool MergeVisible();
    bool MergeDown(uint64_t upperLayerId);
    // Merges the layers into one raster layer made of their own composite,
    // effects included; refreshes and raises Changed once when merged.
    Document::MergeResult MergeLayersByComposite(const std::vector<uint64_t>& ids, std::string name);

    // ---- History ----

    void Undo();
    void Redo();
    void JumpToHistory(int32_t targetIndex);
    bool CanUndo() const;
    // The fade of the last edit: the preview and the cancel refresh, the
    // commit refreshes and raises Changed once.
    void PreviewFade(BlendMode mode, float opacity) {
        engine_->PreviewFade(mode, opacity);
        Refresh();
    }
    void CancelFade() {
        engine_->CancelFade();
        Refresh();
    }
    void CommitFade(BlendMode mode, float opacity) {
        engine_->CommitFade(mode, opacity);
        RefreshAndNotifyOnce();
    }
    bool CanRedo() const;
    int32_t HistoryLen() const;
    int32_t HistoryCurrent() const;
    std::string HistoryDescription(int32_t index) const;
    void OnStateChanged() { Changed(); }

    // ---- Symmetry ----

    void SetMirrorEnabled(bool enabled) { engine_->SetMirrorEnabled(enabled); }
    void SetMirrorCount(int32_t count) { engine_->SetMirrorCount(count); }
    void SetMirrorCenter(float x, float y) { engine_->SetMirrorCenter(x, y); }
    void SetMirrorAxis(MirrorAxis axis) { engine_->SetMirrorAxis(axis); }
    MirrorConfig GetMirrorConfig() const { return engine_->GetMirrorTool().Config; }
    const zamo::MirrorTool& MirrorTool() const { return engine_->GetMirrorTool(); }
    // The centre back to the middle of the canvas.
    void ResetMirrorCenter();
    void DrawSymmetricVectorShape(const VectorShape& shape);
    // The shape as a vector shape of the active vector layer, or of a new
    // vector layer when the active layer is none or locked; one undo step.
    void AddVectorShape(const VectorShape& shape);

    // ---- Strokes and painting tools ----

    // A stroke sample: canvas pixels, pressure 0..1.
    struct StrokeSample {
        float X = 0;
        float Y = 0;
        float Pressure = 1;
    };

    // True when the active layer is an unlocked raster layer: what the brush,
    // shape, fill and retouch operations require.
    bool CanEditActiveRaster() const;
    void BeginStroke(float x, float y, float pressure);
    void StrokeTo(float x, float y, float pressure);
    // Paints every sample, then refreshes once.
    void StrokeBatch(std::span<const StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    void EndStroke();
    void DrawLine(float x0, float y0, float x1, float y1, const Rgba& color, float thickness);
    void DrawRect(float x1, float y1, float x2, float y2, const Rgba& color, bool fill, float thickness);
    void DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& color, bool fill, float thickness);
    void FloodFill(uint32_t x, uint32_t y, const Rgba& color, uint8_t tolerance);
    void ApplyGradient(const GradientParams& params);
    bool BeginRedEyeStroke();
    void RedEyeStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity, float tolerance);
    void EndRedEyeStroke();
    void CancelRedEyeStroke();
    bool BeginSpotRemovalStroke();
    void SpotRemovalStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity);
    void EndSpotRemovalStroke();
    void CancelSpotRemovalStroke();
    // The dab centres of a retouch batch: each sample clamped to the canvas
    // and truncated, saturating for NaN and huge values.
    static std::vector<PointF> RetouchDabCentres(std::span<const StrokeSample> batch, uint32_t width, uint32_t height);

    // ---- Selections ----
    // The engine holds the selection and the quick mask; each change here
    // notifies the views.

    // The engine's selection mask (canvas width x height bytes), or null.
    const std::vector<uint8_t>* GetSelectionMask() const;
    void SetSelectionMask(const std::vector<uint8_t>& mask);
    // Keeps a copy of the selection for Reselect; without one the previous
    // copy stays.
    void SaveSelectionMask();
    // Restores the kept copy; false when there is none or it no longer fits
    // the canvas (kept before a crop or resize).
    bool Reselect();
    std::vector<std::string> NamedSelectionNames() const { return namedSelections_.Names(); }
    // False for a blank name or without a selection.
    bool SaveSelectionAs(std::string_view name);
    // False when nothing is saved under the trimmed name or the mask no
    // longer fits the canvas.
    bool LoadSelection(std::string_view name);
    // The active layer when it has pixels, else the topmost layer that has.
    const Layer* ColorRangeSampleLayer() const;
    // The canvas mask of the layer's pixels whose red, green and blue lie
    // within fuzziness of the colour (alpha not looked at), placed at the
    // layer's offsets; pixels off the canvas are skipped.
    static std::vector<uint8_t> ColorRangeMask(const Layer& layer, uint8_t red, uint8_t green, uint8_t blue,
                                               uint8_t fuzziness, uint32_t width, uint32_t height);
    // False when no layer has pixels.
    bool CreateSelectionByColorRange(uint8_t red, uint8_t green, uint8_t blue, uint8_t fuzziness);
    void SelectPixelsFromLayer(uint64_t id);
    void SelectionGrow(uint32_t px);
    void SelectionShrink(uint32_t px);
    void SelectionSmooth(uint32_t px);
    void SelectionFeather(float radius);
    void SelectionBorder(uint32_t px);
    void NotifySelectionChanged() { Changed(); }
    void EnterQuickMask();
    void ExitQuickMask();
    void CancelQuickMask();
    void QuickMaskPaint(float x, float y, bool add, float size, float hardness);
    void QuickMaskResetStroke();

    // ---- The move-selection tool (EngineService.Selection.cpp) ----
    // Begin lifts the selected pixels (refresh, Changed); the drag only moves
    // the offset the canvas draws them at; end drops them with one history
    // entry and cancel puts them back (refresh, Changed). Errors come back
    // at once, with nothing changed.
    std::optional<MoveErrorKind> BeginMoveSelection(float x, float y);
    void MoveSelectionTo(float x, float y);
    std::optional<MoveErrorKind> EndMoveSelection();
    void CancelMoveSelection();
    std::optional<FloatingSelectionBounds> GetMoveSelectionBounds() const {
        return engine_->MoveSelection().FloatingBounds();
    }
    // ---- Layer transforms, moves and previews (EngineService.Transforms.cpp) ----
    // Each works on the active layer, with the engine's selection as its
    // scope when asked (none without a selection), refreshes and notifies.

    Engine::TransformOutcome TransformActiveLayer(const FreeTransformParams& params,
                                                  LayerResample::Interpolation interpolation);
    // The perspective, warp and liquify keep to the selection only when
    // selectionScope is set.
    Engine::TransformOutcome TransformActiveLayerPerspective(std::span<const PointF> sourceCorners,
                                                             std::span<const PointF> destinationCorners,
                                                             bool selectionScope);
    Engine::TransformOutcome TransformActiveLayerWarp(std::span<const PointF> sourcePoints,
                                                      std::span<const PointF> destinationPoints, bool selectionScope);
    Engine::TransformOutcome TransformActiveLayerLiquify(std::span<const Engine::LiquifyStamp> stamps,
                                                         bool selectionScope);
    bool FlipActiveLayer(bool horizontal);
    // "Move Layer": the move tool's drag and its arrow-key nudges.
    void TranslateActiveLayer(float dx, float dy);
    void CommitActiveLayerMove(float beforeX, float beforeY, float afterX, float afterY);
    bool BeginTransformPreview();
    void CommitTransformPreview(std::string description);
    void CancelTransformPreview();
    bool RestoreTransformPreviewBaseline();
    // A filter dialog's live preview on the active layer; no history.
    bool ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters);
    // Puts the pixels a preview saved back into its layer (no history) and
    // shows them.
    bool RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                              int32_t activeIndex);
    // The part of the document the canvas showed at its last paint (document
    // pixels) and the device pixels per document pixel there; none before a
    // paint. A live preview renders that part alone, at that size.
    void SetShownView(const PreviewView& view) { shownView_ = view; }
    const std::optional<PreviewView>& LastShownView() const { return shownView_; }

    // ---- Text layers ----
    // The layout queries fill the engine's layout caches, so they are not
    // const; they change nothing a view shows.

    uint64_t HitTestTextLayer(float x, float y) { return engine_->HitTestTextLayer(x, y); }
    std::optional<uint64_t> FindTextLayerAtPoint(float x, float y) { return engine_->FindTextLayerAtPoint(x, y); }
    std::optional<int32_t> HitTestTextCaret(uint64_t layerId, float x, float y) {
        return engine_->HitTestTextCaret(layerId, x, y);
    }
    std::optional<TextCaretLine> GetTextCaretLine(uint64_t layerId, int32_t index) {
        return engine_->GetTextCaretLine(layerId, index);
    }
    std::optional<RectF> GetTextCaretBounds(uint64_t layerId, int32_t index) {
        return engine_->GetTextCaretBounds(layerId, index);
    }
    std::vector<TextSelectionQuad> GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret) {
        return engine_->GetTextSelectionQuads(layerId, anchor, caret);
    }
    std::optional<text::VisualCaretMove> MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                             std::optional<float> preferredAxis) {
        return engine_->MoveTextCaretVisual(layerId, index, direction, preferredAxis);
    }
    std::optional<text::VisualLineRange> GetTextVisualLineRange(uint64_t layerId, int32_t index) {
        return engine_->GetTextVisualLineRange(layerId, index);
    }
    std::optional<RectF> GetTextLayerPixelBounds(uint64_t layerId) { return engine_->GetTextLayerPixelBounds(layerId); }
    std::optional<RectF> GetTextLayerLayoutBounds(uint64_t layerId) {
        return engine_->GetTextLayerLayoutBounds(layerId);
    }
    std::optional<PointF> GetTextRotationCenter(uint64_t layerId) { return engine_->GetTextRotationCenter(layerId); }

    // The layers the canvas draws at the display scale (their caches fill
    // on the way).
    std::vector<DisplayTextPreview> GetDisplayTextPreviews(float targetScale) {
        return engine_->GetDisplayTextPreviews(targetScale);
    }
    std::vector<DisplayVectorPreview> GetDisplayVectorPreviews(float targetScale) {
        return engine_->GetDisplayVectorPreviews(targetScale);
    }

    // ---- Puppet warp (EngineService.Transforms.cpp) ----
    // A pin edit previews the warp and recomposites when the preview was
    // made; the commit and the end of a session refresh and raise Changed
    // once when they return Ok.

    PuppetWarpStatus BeginPuppetWarp(uint64_t layerId) { return engine_->PuppetWarp().BeginSession(layerId); }
    PuppetWarpStatus AddPuppetWarpPin(float x, float y);
    PuppetWarpStatus MovePuppetWarpPin(int32_t index, float x, float y);
    PuppetWarpStatus CommitPuppetWarp();
    PuppetWarpStatus EndPuppetWarp();

    // ---- Clone stamp and recolor (EngineService.Transforms.cpp) ----

    void SetCloneSettings(const CloneConfig& config) { engine_->GetCloneTool().SetSettings(config); }
    CloneConfig CloneSettings() const { return engine_->GetCloneTool().Settings(); }
    std::optional<CloneSourceInfo> SetCloneSource(float x, float y);
    // The source point and snapshot size, once a source is set.
    std::optional<CloneSourceInfo> GetCloneSourceInfo() const { return engine_->GetCloneTool().SourceInfo(); }
    void ClearCloneSource();
    std::optional<CloneErrorKind> BeginCloneStroke(float x, float y, float pressure);
    std::optional<CloneErrorKind> CloneStrokeBatch(std::span<const StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    std::optional<CloneErrorKind> EndCloneStroke();
    void CancelCloneStroke();

    void SetRecolorConfig(const RecolorConfig& config) { engine_->GetRecolorTool().SetConfig(config); }
    const RecolorConfig& GetRecolorConfig() const { return engine_->GetRecolorTool().Config(); }
    void SetRecolorSource(const std::optional<RecolorSource>& source);
    std::optional<RecolorSource> SampleRecolorSource(float x, float y);
    void ClearRecolorSession() { engine_->GetRecolorTool().ClearSession(); }
    bool RecolorStrokeInProgress() const { return engine_->GetRecolorTool().StrokeInProgress(); }
    // In the current brush colour.
    bool FloodRecolor(float x, float y);
    std::optional<RecolorErrorKind> BeginRecolorStroke(float x, float y);
    std::optional<RecolorErrorKind> RecolorStrokeBatch(std::span<const StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    std::optional<RecolorErrorKind> EndRecolorStroke();
    void CancelRecolorStroke();

private:
    // Tests set documents up through the mutable engine.
    friend struct EngineServiceTestAccess;

    void Construct();
    // The engine's selection as a transform scope.
    Engine::SelectionScope SelectionScope() const;
    size_t CanvasArea() const;
    // The recomposite of the user-interface thread; true when it published.
    bool RefreshOnUiThread();
    bool PublishPreparedOnUiThread(const PreparedPresentation& prepared);
    void ReleaseBitmapOnUiThread();
    void ReleaseDocumentResourcesOnUiThread();
    void ComposeFrame(std::span<uint8_t> rgba, uint32_t width, uint32_t height, PreviewDirtyRegion region,
                      const LayerIdSetPtr& excluded);
    bool EnsureBitmap(uint32_t width, uint32_t height);
    void UpdateBitmap(uint32_t y0, uint32_t x0, uint32_t y1, uint32_t x1);
    void PublishPresentationState();
    // The document's composite bytes: the host's retained frame, or the
    // bitmap's pixels after an adopted presentation.
    std::span<const uint8_t> Composite() const;
    // After an edit: refresh, or refresh then raise Changed.
    void Refresh() { RefreshComposite(); }
    void RefreshAndNotify() {
        RefreshComposite();
        Changed();
    }
    // The generic edit's end: one recomposite and one Changed, whether or
    // not the recomposite published.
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
    std::atomic<int64_t> presentationGeneration_{0};
    std::atomic<int64_t> publishedGeneration_{0};
    std::atomic<std::shared_ptr<const PublishedPresentationState>> publishedPresentation_;
    LayerIdSetPtr displayTextLayerIds_;
    LayerIdSetPtr displayVectorLayerIds_;
    // The layers the current composite leaves out.
    LayerIdSetPtr excludedLayerIds_;
    // The full composite of DocumentCompositeBytes and what it was made for.
    struct DocumentComposite {
        std::shared_ptr<const PublishedPresentationState> State;
        uint64_t Revision = 0;
        std::shared_ptr<const std::vector<uint8_t>> Pixels;
    };
    mutable DocumentComposite documentComposite_;
    std::optional<std::vector<uint8_t>> lastSelectionMask_;
    NamedSelectionStore namedSelections_;
    std::optional<PreviewView> shownView_;
    // What the compose callback of the frame under way reports.
    struct BoundedDelta {
        int64_t Delta = 0;
        bool Bounded = false;
    } frameDelta_;
};

}  // namespace zamo
