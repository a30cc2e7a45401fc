#include "engine/Engine.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/WarmHeap.h"
#include "engine/EngineEventPayload.h"
#include "engine/InpaintRetouchOps.h"
#include "engine/VectorShapeRasterizer.h"

namespace zamo {

Document& Engine::RecordingDocument() {
    history_.CommitPendingStrokeHistory();
    return *document_;
}

Engine::Engine(std::string name, int32_t width, int32_t height, bool transparent)
    : document_(std::make_unique<Document>(std::move(name), width, height, transparent)),
      vectorRasterizer_(VectorShapeRasterizer::Shared()),
      retouchOps_(InpaintRetouchOps::Shared()) {
    rendering_.MutableTileMirror().Rebuild(document_->Layers);
    painting_.ResetMirrorCenter();
    // Edits run on the thread that makes the engine: its heap keeps pages
    // for their first buffers. Asked for once the mirror has its tiles, so
    // that they are not what takes them.
    KeepHeapWarm();
}

Engine::~Engine() = default;

void Engine::ResetPerDocumentState() {
    history_.ClearStrokeHistory();
    painting_.ResetPaintState();
    selection_.ForgetQuickMask();
    transforms_.ForgetTransformPreview();
    painting_.GetCloneTool().Reset();
    painting_.GetRecolorTool().ClearSession();
    // Layer ids start again in the next document: a session must not carry
    // over onto a layer that merely shares its id.
    transforms_.PuppetWarp().ResetSession();
    effects_.ForgetPendingPreviews();
    asidePreview_.ForgetAside();
    rendering_.ResetTileLayersForNewDocument();
    rendering_.ResetGenerations();
}

void Engine::FinishDocumentReplacement(std::span<const std::string> documentNotes,
                                       std::optional<std::vector<uint8_t>> selection) {
    Document& doc = *document_;
    MarkSaved(doc);
    doc.LayerDirtyRects.clear();
    doc.DirtyRect = PixelRect{0, 0, doc.Width, doc.Height};
    doc.InvalidateFullEffectOutput();
    doc.ClearHistory();
    // Drops the live stroke and the stroke-history queue without recording
    // them, rebuilds the tile mirror (Dirty, revision + 1; layers covering
    // every square wait for their tiles) and resets the generations.
    ResetPerDocumentState();
    // A selection that does not cover the new canvas byte for byte would
    // select the wrong pixels, or read past its end.
    if (selection && selection->size() == static_cast<uint64_t>(doc.Width) * static_cast<uint64_t>(doc.Height))
        selection_.ReplaceSelection(std::move(selection));
    // Text whose font this machine lacks is drawn in a fallback family when
    // it is edited; the user hears of it with the file's other notes.
    for (const auto& layer : doc.Layers)
        if (layer->Type == LayerType::Text) text_.GetTextRenderer().NoteMissingFont(*layer);
    files_.AfterDocumentReplaced(documentNotes, true);
}

void Engine::InstallDocument(std::unique_ptr<Document> fresh) {
    document_ = std::move(fresh);
    FinishDocumentReplacement({});
}

void Engine::NewDocument(int32_t width, int32_t height) {
    document_ = std::make_unique<Document>("Untitled", width, height, true);
    ResetPerDocumentState();
    files_.AfterDocumentReplaced({}, false);
}

std::unique_ptr<Engine> Engine::DuplicateDocument() {
    history_.CommitPendingStrokeHistory();
    const Document& source = *document_;
    if (source.Layers.empty()) throw ArgumentError("A document without layers cannot be duplicated.");
    auto copy = std::make_unique<Engine>("Untitled", source.Width, source.Height, true);
    copy->pluginEvents_ = pluginEvents_;
    copy->vectorRasterizer_ = vectorRasterizer_;
    copy->text_.SetTextRenderer(text_.SharedTextRenderer());
    copy->retouchOps_ = retouchOps_;
    copy->wallClock_ = wallClock_;
    copy->rendering_.SetCompositeServices(rendering_.GetCompositeServices());
    copy->files_.SetFormatServices(files_.GetFormatServices());
    Document& target = *copy->document_;
    target.Layers = LayerOps::CloneLayers(source.Layers);
    target.SetActiveLayer(std::clamp(source.ActiveLayerIndex, 0, static_cast<int32_t>(target.Layers.size()) - 1));
    target.Name = source.Name;
    // The copy is the same picture: a grey 300 ppi document stays grey and
    // prints at the size it had.
    target.ColorMode = source.ColorMode;
    target.BitsPerChannel = source.BitsPerChannel;
    target.ResolutionPpi = source.ResolutionPpi;
    // A copy no file holds.
    MarkUnrecordedChange(target);
    target.Guides = source.Guides;
    target.PsdDocumentRoundTrip = source.PsdDocumentRoundTrip;
    target.ImportedIccProfile = source.ImportedIccProfile;
    target.Variables = source.Variables;
    target.Notes = source.Notes;
    target.Artboards = source.Artboards;
    copy->Rendering().ResetTileLayersFromDocument();
    copy->Rendering().ResetGenerations();
    return copy;
}

void Engine::PromoteRasterDocumentIfNeeded() {
    if (document_->SourceFormat != DocumentFormatKind::Raster || document_->Layers.size() <= 1) return;
    document_->SourceFormat = DocumentFormatKind::Zamo;
    using namespace EngineEventPayload;
    PublishEngineEvent("document_promoted", Object({String("from", "Raster"), String("to", "Zamo"),
                                                    UInt("layers", static_cast<uint64_t>(document_->Layers.size()))}));
}

void Engine::ClearDocumentVariables() {
    if (document_->Variables.empty()) return;
    document_->Variables.clear();
    MarkUnrecordedChange(*document_);
}

void Engine::PurgeResources() {
    history_.ClearStrokeHistory();
    rendering_.MutableTileMirror().DropPreviewCopies();
    painting_.ResetPaintState();
    Document& document = *document_;
    for (const auto& layer : document.Layers) layer->Pixels.clear();
    document.Layers.clear();
    rendering_.MutableTileMirror().Clear();
    document.ClearHistory();
    document.Guides.reset();
    document.Paths.reset();
    document.Slices.reset();
    document.Width = 0;
    document.Height = 0;
}

Layer* Engine::EditableActiveLayer() const {
    Layer* layer = document_->ActiveLayerRef();
    return CanEditRasterLayer(layer) ? layer : nullptr;
}

bool Engine::CanEditRasterLayer(const Layer* layer) {
    return layer && layer->Type == LayerType::Raster && !EngineMasks::HasLock(layer, LayerLockFlags::Paint) &&
           std::holds_alternative<RasterData>(layer->Data);
}

std::pair<int32_t, int32_t> Engine::GetCanvasSize() const { return {document_->Width, document_->Height}; }

const IWallClock& Engine::WallClock() const { return wallClock_ ? *wallClock_ : SystemWallClock(); }

void Engine::SetVectorRasterizer(std::shared_ptr<const IVectorRasterizer> rasterizer) {
    vectorRasterizer_ = std::move(rasterizer);
}

void Engine::RedrawVectorLayer(Layer& layer) {
    if (!vectorRasterizer_) return;
    std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint8_t{0});
    vectorRasterizer_->RasterizeVectorLayer(layer);
}

void Engine::SetRetouchOps(std::shared_ptr<const IRetouchOps> ops) { retouchOps_ = std::move(ops); }

void Engine::SetWallClock(std::shared_ptr<const IWallClock> clock) { wallClock_ = std::move(clock); }

}  // namespace zamo
