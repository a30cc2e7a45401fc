#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/IWallClock.h"
#include "composite/CompositeServices.h"
#include "composite/PreviewSnapshot.h"
#include "composite/TiledLayer.h"
#include "core/Guid.h"
#include "core/Json.h"
#include "document/Document.h"
#include "document/DocumentTransforms.h"
#include "document/LayerComp.h"
#include "document/LayerCompApplyReport.h"
#include "document/Point2.h"
#include "document/Point3.h"
#include "engine/ClipboardRegion.h"
#include "engine/EffectSupport.h"
#include "engine/EngineAsidePreview.h"
#include "engine/EngineClipboard.h"
#include "engine/EngineDocumentRecords.h"
#include "engine/EngineEffects.h"
#include "engine/EngineFiles.h"
#include "engine/EngineFilters.h"
#include "engine/EngineGeometry.h"
#include "engine/EngineHistory.h"
#include "engine/EngineLayerList.h"
#include "engine/EngineLayerProperties.h"
#include "engine/EngineMasks.h"
#include "engine/EngineMerging.h"
#include "engine/EnginePainting.h"
#include "engine/EnginePlacedGraphics.h"
#include "engine/EngineRendering.h"
#include "engine/EngineSelection.h"
#include "engine/EngineSvg.h"
#include "engine/EngineText.h"
#include "engine/EngineThumbnails.h"
#include "engine/EngineTransforms.h"
#include "engine/EngineVectors.h"
#include "engine/GradientTool.h"
#include "engine/IPluginEvents.h"
#include "engine/IRetouchOps.h"
#include "engine/IVectorRasterizer.h"
#include "engine/LayerInfo.h"
#include "engine/LayerResample.h"
#include "engine/LayerTransformTypes.h"
#include "engine/LiveStroke.h"
#include "engine/LiveStrokeSession.h"
#include "engine/MirrorTool.h"
#include "engine/PlacedGraphicStatus.h"
#include "engine/RegionCompositeCache.h"
#include "engine/SelectionOps.h"
#include "engine/SvgEditSession.h"
#include "engine/TextLayerTypes.h"
#include "engine/TileMirror.h"
#include "engine/VectorShapeEditValues.h"
#include "fx/LayerEffectRenderer.h"
#include "io/psd/PsdPlacedGraphics.h"
#include "io/svg/SvgExportProfile.h"
#include "text/TextRenderer.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {

namespace StrokeOps {
struct StrokeSettings;
struct StrokeState;
}  // namespace StrokeOps

// The command surface of one open document and the only door to its state:
// every edit, query and file operation on the document goes through its
// engine, which records history (at once or through its history family's
// stroke-history queue), keeps (in its rendering family) the tile mirror and
// change generations the preview renderers draw from, and publishes engine
// events to plugins.
//
// Not thread-safe: one thread (the user interface's) drives it. Snapshots it
// builds may be read on any thread.
//
// The core's members are defined in Engine.cpp (construction, documents),
// Engine.Events.cpp and Engine.Growth.cpp (what a change of layer pixels
// marks, and the layer's effect support it reads); the families of their own
// are reached through their accessors.
class Engine {
public:
    using LayerIdSet = std::unordered_set<uint64_t>;

    // A document of width x height named name, with one "Background" layer,
    // transparent or opaque white.
    Engine(std::string name, int32_t width, int32_t height, bool transparent);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The document, for reading.
    const Document& GetDocument() const { return *document_; }
    // The document for the few changes the user interface makes on it
    // directly: clearing the dirty state once a presentation shows it,
    // visibility and renaming.
    Document& MutableDocument() { return *document_; }

    // The canvas selection and the quick mask (EngineSelection.cpp).
    EngineSelection& Selection() { return selection_; }
    const EngineSelection& Selection() const { return selection_; }
    // Copy, cut and paste of layer pixels (EngineClipboard.cpp).
    EngineClipboard& Clipboard() { return clipboard_; }
    const EngineClipboard& Clipboard() const { return clipboard_; }
    // The brush tip, strokes, pixel tools, the clone stamp and the recolor
    // tool, symmetry, primitives, fills and layer growth (EnginePainting.cpp).
    EnginePainting& Painting() { return painting_; }
    const EnginePainting& Painting() const { return painting_; }
    // The stroke-history queue, undo, redo, jumps and snapshots
    // (EngineHistory.cpp).
    EngineHistory& History() { return history_; }
    const EngineHistory& History() const { return history_; }
    // Adding, moving, grouping and linking layers, the active layer, the
    // layer edits with their own history and the layer queries
    // (EngineLayerList.cpp).
    EngineLayerList& LayerList() { return layerList_; }
    const EngineLayerList& LayerList() const { return layerList_; }

    // ---- Documents ----

    // Replaces the document by an empty transparent "Untitled" one; history,
    // queued strokes, tile mirror and generations start anew. Brush settings
    // and tool configurations stay.
    void NewDocument(int32_t width, int32_t height);
    // An independent engine over deep copies of the layers (same ids) and
    // the document records, without history. An empty layer list fails with
    // an argument error.
    std::unique_ptr<Engine> DuplicateDocument();
    // A flat-image document that gains a second layer becomes a native one
    // ("document_promoted").
    void PromoteRasterDocumentIfNeeded();

    // ---- Colour mode (Engine.ColorMode.cpp) ----

    // ---- Brush settings ----

    // The colour and eraser flag of later strokes; the tip is the painting
    // family's.
    std::array<uint8_t, 4> BrushColor{0, 0, 0, 255};
    bool Eraser = false;

    // ---- Engine events ----

    // The plugin host's subscriber table; none by default.
    void SetPluginEvents(std::shared_ptr<IPluginEvents> events);
    // Hands the event to the plugin host; a failure there never reaches the
    // caller.
    void PublishEngineEvent(std::string_view name, const JsonValue& payload);
    // Whether events go anywhere: an edit repeated often builds no payload
    // that nobody reads.
    bool PublishesEngineEvents() const { return pluginEvents_ != nullptr; }

    // ---- Canvas ----

    std::pair<int32_t, int32_t> GetCanvasSize() const;

    // ---- Layer checks ----

    // A raster layer with raster data whose paint is not locked: what every
    // painting operation requires of the active layer.
    static bool CanEditRasterLayer(const Layer* layer);

    // The effects and fill opacity of the layer, analysed; a descriptor that
    // needs effects when the analysis fails.
    EffectSupportDescriptor GetActiveLayerEffectSupport(const Layer& layer) const;

    // ---- Services ----

    // The vector renderer and the retouching dabs; none by default.
    void SetVectorRasterizer(std::shared_ptr<const IVectorRasterizer> rasterizer);
    void SetRetouchOps(std::shared_ptr<const IRetouchOps> ops);
    // The clock wet paint dries by; the system clock by default.
    void SetWallClock(std::shared_ptr<const IWallClock> clock);

    // ---- Variables, release ----

    void ClearDocumentVariables();
    // Releases everything the document holds when it is closed; the engine
    // is not used afterwards.
    void PurgeResources();

    // ---- Families of their own ----

    // The text layers: the text tool, text measures and display previews.
    EngineText& Text() { return text_; }
    const EngineText& Text() const { return text_; }
    // Filters, image calculations, fade, adjustment curves and frequency
    // separation (EngineFilters.cpp).
    EngineFilters& Filters() { return filters_; }
    const EngineFilters& Filters() const { return filters_; }
    // Layer effects: the style editor's live previews, their commits and
    // cancels (EngineEffects.cpp).
    EngineEffects& Effects() { return effects_; }
    const EngineEffects& Effects() const { return effects_; }
    // The vector layers: shape edits, connectors, hit tests and queries.
    EngineVectors& Vectors() { return vectors_; }
    const EngineVectors& Vectors() const { return vectors_; }
    // Layer transforms and moves with their preview, the move-selection tool
    // and the puppet warp (EngineTransforms.cpp).
    EngineTransforms& Transforms() { return transforms_; }
    const EngineTransforms& Transforms() const { return transforms_; }
    // Crop, perspective crop, canvas and image size, the rotations and flips
    // of the whole document, and its colour mode (EngineGeometry.cpp).
    EngineGeometry& Geometry() { return geometry_; }
    const EngineGeometry& Geometry() const { return geometry_; }
    // Flatten Image, Merge Visible and Merge Down (EngineMerging.cpp).
    EngineMerging& Merging() { return merging_; }
    const EngineMerging& Merging() const { return merging_; }
    // Artboards, layer comps, history snapshots and guides
    // (EngineDocumentRecords.cpp).
    EngineDocumentRecords& DocumentRecords() { return documentRecords_; }
    const EngineDocumentRecords& DocumentRecords() const { return documentRecords_; }
    // SVG documents, SVG export and the SVG edit session.
    EngineSvg& Svg() { return svg_; }
    const EngineSvg& Svg() const { return svg_; }
    // Opens, imports, saves, exports and encodes, and the notes of an open.
    EngineFiles& Files() { return files_; }
    const EngineFiles& Files() const { return files_; }
    // The layers' thumbnails, tagged with their generations.
    EngineThumbnails& Thumbnails() { return thumbnails_; }
    const EngineThumbnails& Thumbnails() const { return thumbnails_; }
    // Placed graphics: layers rendered from an embedded or linked source.
    EnginePlacedGraphics& PlacedGraphics() { return placedGraphics_; }
    const EnginePlacedGraphics& PlacedGraphics() const { return placedGraphics_; }
    // Layer masks and locks (EngineMasks.cpp).
    EngineMasks& Masks() { return masks_; }
    const EngineMasks& Masks() const { return masks_; }
    // Opacity, fill opacity, blend mode, clipping, blend-if, colour label and
    // the global light (EngineLayerProperties.cpp).
    EngineLayerProperties& LayerProperties() { return layerProperties_; }
    const EngineLayerProperties& LayerProperties() const { return layerProperties_; }
    // A dialog's preview recorded aside from the document's history
    // (EngineAsidePreview.cpp).
    EngineAsidePreview& AsidePreview() { return asidePreview_; }
    const EngineAsidePreview& AsidePreview() const { return asidePreview_; }
    // The tile mirror, the change generations, the composites and the
    // preview snapshots (EngineRendering.cpp).
    EngineRendering& Rendering() { return rendering_; }
    const EngineRendering& Rendering() const { return rendering_; }

private:
    friend struct EngineTestAccess;

    // The document for an edit that records history: the stroke-history queue
    // is committed first, so no queued stroke lands after a later entry.
    Document& RecordingDocument();
    // Forgets everything that belongs to the document being replaced.
    void ResetPerDocumentState();
    // The common end of every open: the new document's fields are in place;
    // everything derived from the old one is dropped, and the selection given
    // (when it covers the new canvas) becomes the selection.
    void FinishDocumentReplacement(std::span<const std::string> documentNotes,
                                   std::optional<std::vector<uint8_t>> selection = std::nullopt);
    // A document built whole becomes the document.
    void InstallDocument(std::unique_ptr<Document> fresh);

    // The active layer when painting may change it, else null.
    Layer* EditableActiveLayer() const;
    // Sets Dirty, advances the revision and sets Modified.
    void MarkDocumentChanged();
    // The layer's own rectangle local (its pixels) and the canvas under it
    // as changed pixels.
    void MarkPaintedRegion(Layer& layer, const PixelRect& local);
    // Marks the effect output a change of the layer's pixels within local
    // reaches: the change grown by its effects' reach, or the whole canvas
    // for effects that read the whole layer.
    void MarkEffectOutputDirty(const Layer& layer, const PixelRect& local);
    const IWallClock& WallClock() const;

    // Redraws a vector layer from its shapes (when a renderer is installed).
    void RedrawVectorLayer(Layer& layer);

    friend class EngineClipboard;
    EngineSelection selection_{*this};
    EngineClipboard clipboard_{*this};
    friend class EnginePainting;
    EnginePainting painting_{*this};
    friend class EngineHistory;
    EngineHistory history_{*this};
    friend class EngineLayerList;
    EngineLayerList layerList_{*this};
    friend class EngineFilters;
    EngineFilters filters_{*this};
    friend class EngineEffects;
    EngineEffects effects_{*this};

    std::unique_ptr<Document> document_;
    std::shared_ptr<IPluginEvents> pluginEvents_;

    std::shared_ptr<const IVectorRasterizer> vectorRasterizer_;
    std::shared_ptr<const IRetouchOps> retouchOps_;
    std::shared_ptr<const IWallClock> wallClock_;
    friend class EngineVectors;
    friend class EnginePlacedGraphics;
    friend class EngineSvg;
    EngineText text_{*this};
    friend class EngineTransforms;
    EngineTransforms transforms_{*this};
    friend class EngineGeometry;
    EngineGeometry geometry_{*this};
    friend class EngineMerging;
    EngineMerging merging_{*this};
    friend class EngineDocumentRecords;
    EngineDocumentRecords documentRecords_{*this};
    EngineVectors vectors_{*this};
    EngineSvg svg_{*this};
    friend class EngineFiles;
    EngineFiles files_{*this};
    EngineThumbnails thumbnails_{*this};
    EnginePlacedGraphics placedGraphics_{*this};
    friend class EngineMasks;
    EngineMasks masks_{*this};
    friend class EngineLayerProperties;
    EngineLayerProperties layerProperties_{*this};
    friend class EngineAsidePreview;
    EngineAsidePreview asidePreview_{*this};
    EngineRendering rendering_{*this};
};

}  // namespace zamo
