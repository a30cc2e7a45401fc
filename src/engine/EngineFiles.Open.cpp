#include <algorithm>

#include "core/Files.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/EngineFiles.h"
#include "io/FileExtension.h"
#include "io/FilePictures.h"
#include "io/FileResolution.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "io/IoFacade.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/psd/PsdInks.h"
#include "io/psd/PsdLinkedFiles.h"
#include "io/psd/PsdTextOrigin.h"

// Every open reads the whole file before it touches the document, then
// writes the new document's fields with moves that cannot fail and ends in
// FinishDocumentReplacement: a reader that throws leaves the document, its
// history and the stroke-history queue exactly as they were. Flat and
// encrypted images keep the selection; native files and PSD drop it; a KRA
// archive brings its own.

namespace zamo {
namespace {

// The one raster layer of a flat image becomes the whole document.
void InstallImageLayer(Document& doc, std::shared_ptr<Layer> layer) {
    doc.Name = layer->Name;
    doc.Width = static_cast<int32_t>(layer->Width);
    doc.Height = static_cast<int32_t>(layer->Height);
    doc.Guides.reset();
    doc.Paths.reset();
    doc.Slices.reset();
    doc.Notes.reset();
    doc.Layers = {std::move(layer)};
    doc.SetActiveLayer(0);
}

void InstallNativeDocument(Document& doc, NativeDocumentResult stored) {
    doc.Name = std::move(stored.Name);
    doc.Width = static_cast<int32_t>(stored.CanvasWidth);
    doc.Height = static_cast<int32_t>(stored.CanvasHeight);
    doc.ResolutionPpi = stored.ResolutionPpi;
    doc.ColorMode = stored.ColorMode;
    doc.BitsPerChannel = stored.BitsPerChannel;
    doc.SourceFormat = DocumentFormatKind::Zamo;
    doc.Guides = std::move(stored.Guides);
    // The writer stores paths, slices and the palette: dropping them here
    // would lose them on the next save.
    doc.Paths = std::move(stored.Paths);
    doc.Slices = std::move(stored.Slices);
    doc.Palette = std::move(stored.Palette);
    doc.Variables = std::move(stored.Variables).value_or(decltype(doc.Variables){});
    doc.Notes = std::move(stored.Notes);
    if (stored.Artboards && !stored.Artboards->empty()) {
        doc.Artboards = std::move(*stored.Artboards);
    } else {
        doc.Artboards = {Artboard::CreateDefault("Artboard", doc.Width, doc.Height)};
    }
    doc.Layers = std::move(stored.Layers);
    const int32_t active = stored.ActiveLayerId ? doc.LayerIndexById(*stored.ActiveLayerId) : -1;
    doc.SetActiveLayer(std::max(active, 0));
}

// An SVG layer's folder comes from the file, and its relative images are read
// from it: it is kept only when it lies inside the document's own folder
// (links followed) or the linked-file approval agrees, as for linked smart
// objects. Otherwise it is dropped: the layer keeps the pixels it was saved
// with, and a redraw leaves its relative images out.
void KeepTrustedSvgFolders(Document& doc, const std::filesystem::path& documentFolder,
                           const psd::LinkedFileApproval& approve) {
    std::error_code error;
    const std::filesystem::path root =
        documentFolder.empty() ? std::filesystem::path() : std::filesystem::weakly_canonical(documentFolder, error);
    const bool haveRoot = !documentFolder.empty() && !error;
    for (const auto& layer : doc.Layers) {
        auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data) continue;
        for (VectorShape& shape : data->Shapes) {
            auto* svg = std::get_if<SvgShape>(&shape);
            if (!svg || !svg->SourceFolder) continue;
            const std::filesystem::path real = std::filesystem::weakly_canonical(*svg->SourceFolder, error);
            const bool trusted =
                !error && ((haveRoot && psd::PsdLinkedFiles::IsWithin(real, root)) || (approve && approve(real)));
            if (!trusted) svg->SourceFolder.reset();
        }
    }
}

// The topmost layer a brush can paint on at once, else the top layer.
int32_t PaintableTopIndex(const LayerList& layers) {
    for (auto i = static_cast<int32_t>(layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = *layers[static_cast<size_t>(i)];
        if (layer.Visible && layer.EffectiveLockFlags() == LayerLockFlags::None && layer.Type == LayerType::Raster)
            return i;
    }
    return static_cast<int32_t>(layers.size()) - 1;
}

}  // namespace

void EngineFiles::InstallFlatImage(std::shared_ptr<Layer> layer, std::optional<int32_t> rowsDecoded) {
    InstallImageLayer(engine_.MutableDocument(), std::move(layer));
    engine_.FinishDocumentReplacement({}, engine_.Selection().TakeSelection());
    openedRowsDecoded_ = rowsDecoded;
}

void EngineFiles::KeepOpenedPictures(const std::filesystem::path& file, std::optional<FilePictures> pictures) {
    if (pictures && pictures->Count > 1) openedPictures_ = OpenedPictures{file, *pictures};
}

void EngineFiles::OpenImage(const std::filesystem::path& path) {
    std::optional<RgbaImage> fromPlugin = formats_.Plugins().TryImport(path);
    RgbaImage image = fromPlugin ? std::move(*fromPlugin) : ImageCodecs::LoadRgbaFromPath(path);
    // The decoders give the first picture (an icon its best one); what else
    // the file holds is counted here, so that a save over it can say so.
    std::optional<FilePictures> pictures = FilePictureCount::CountInFile(path);
    const std::optional<int32_t> rowsDecoded = image.RowsDecoded;
    std::shared_ptr<Layer> layer = IoFacade::NewImageLayer(path.native(), std::move(image));
    Document& doc = engine_.MutableDocument();
    doc.SourceFormat = DocumentFormatKind::Raster;
    // The size it prints at comes with the file, and its next save keeps it.
    if (const std::optional<double> ppi = FileResolution::Read(path)) doc.ResolutionPpi = static_cast<float>(*ppi);
    InstallFlatImage(std::move(layer), rowsDecoded);
    KeepOpenedPictures(path, pictures);
    openedFlatFile_ = path;
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_opened", Object({String("path", path.string()), String("name", doc.Name)}));
}

void EngineFiles::OpenImage(std::span<const uint8_t> bytes, std::string_view fileName) {
    RgbaImage image = IoFacade::DecodeImage(bytes, fileName);
    std::optional<FilePictures> pictures = FilePictureCount::Count(bytes, TrimLeadingDots(PathExtension(fileName)));
    const std::optional<int32_t> rowsDecoded = image.RowsDecoded;
    std::shared_ptr<Layer> layer = IoFacade::NewImageLayer(fileName, std::move(image));
    Document& doc = engine_.MutableDocument();
    doc.SourceFormat = DocumentFormatKind::Raster;
    if (const std::optional<double> ppi = FileResolution::Read(bytes)) doc.ResolutionPpi = static_cast<float>(*ppi);
    InstallFlatImage(std::move(layer), rowsDecoded);
    KeepOpenedPictures(std::filesystem::path(fileName), pictures);
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_opened",
                               Object({String("path", std::string(fileName)), String("name", doc.Name)}));
}

void EngineFiles::LoadEncrypted(const std::filesystem::path& path, std::string_view password) {
    // No valid file is larger than the biggest layer plus its preamble.
    const std::vector<uint8_t> file = ReadFileBytes(path, Layer::MaxPixelBytes + ImageEncryption::PreambleSize);
    RgbaImage pixels = ImageEncryption::DecryptImage(file, password);
    const std::optional<int32_t> rowsDecoded = pixels.RowsDecoded;
    InstallFlatImage(IoFacade::NewImageLayer(path.native(), std::move(pixels)), rowsDecoded);
}

void EngineFiles::LoadNative(const std::filesystem::path& path) {
    InstallNativeDocument(engine_.MutableDocument(), ZamoNativeCodec::LoadNativeDocument(path));
    KeepTrustedSvgFolders(engine_.MutableDocument(), std::filesystem::absolute(path).parent_path(),
                          linkedFileApproval_);
    engine_.FinishDocumentReplacement({});
}

void EngineFiles::LoadNative(std::span<const uint8_t> fileBytes) {
    InstallNativeDocument(engine_.MutableDocument(), ZamoNativeCodec::LoadNativeDocument(fileBytes));
    KeepTrustedSvgFolders(engine_.MutableDocument(), {}, linkedFileApproval_);
    engine_.FinishDocumentReplacement({});
}

namespace {

PsdImportResult ReadPsd(const FormatServices& formats, std::span<const uint8_t> bytes) {
    return formats.Psd()->ImportPsdDocumentFromBytes(bytes);
}
KraImportResult ReadKra(const FormatServices& formats, const std::filesystem::path& path) {
    return formats.Kra()->ImportKraDocument(path);
}
KraImportResult ReadKra(const FormatServices& formats, std::span<const uint8_t> bytes) {
    return formats.Kra()->ImportKraDocumentFromBytes(bytes);
}

}  // namespace

void EngineFiles::ImportPsd(const std::filesystem::path& path) {
    InstallPsd(formats_.Psd()->ImportPsdDocument(path, linkedFileApproval_));
}
void EngineFiles::ImportPsd(std::span<const uint8_t> bytes) { InstallPsd(ReadPsd(formats_, bytes)); }
void EngineFiles::ImportKra(const std::filesystem::path& path) { InstallKra(ReadKra(formats_, path)); }
void EngineFiles::ImportKra(std::span<const uint8_t> bytes) { InstallKra(ReadKra(formats_, bytes)); }

namespace {

// Type read from a PSD file holds the file's origin; it is laid out from the
// anchor that puts it there, so that its first edit draws it where the file
// showed it. Type this program wrote before it wrote origins holds its anchor
// already, and text the renderer cannot measure (it has no fonts) keeps what
// it holds.
void AnchorPsdText(const LayerList& layers, const text::TextRenderer& renderer) {
    for (const auto& layer : layers) {
        auto* text = layer->Type == LayerType::Text ? std::get_if<TextData>(&layer->Data) : nullptr;
        if (!text || !text->TyShRaw || psd::PsdTextOrigin::HoldsAnchor(*text->TyShRaw)) continue;
        try {
            const PointF anchor = psd::PsdTextOrigin::AnchorOf(*text, renderer);
            text->X = anchor.X;
            text->Y = anchor.Y;
        } catch (const std::exception&) {}
    }
}

}  // namespace

void EngineFiles::InstallPsd(PsdImportResult psd) {
    if (psd.Layers.empty()) return;
    Document& doc = engine_.MutableDocument();
    doc.Width = psd.CanvasWidth;
    doc.Height = psd.CanvasHeight;
    doc.ColorMode = psd.ColorMode;
    doc.BitsPerChannel = psd.BitsPerChannel;
    doc.SourceFormat = DocumentFormatKind::Psd;
    doc.Guides = std::move(psd.Guides);
    doc.Paths = std::move(psd.Paths);
    doc.Slices = std::move(psd.Slices);
    if (psd.Resolution && psd.Resolution->HorizontalPixelsPerUnit > 0) {
        const double perUnit = psd.Resolution->HorizontalPixelsPerUnit;
        const bool perCm = psd.Resolution->HorizontalUnit == ResolutionUnit::PixelsPerCentimeter;
        doc.ResolutionPpi = static_cast<float>(perCm ? perUnit * 2.54 : perUnit);
    }
    doc.PsdDocumentRoundTrip = std::move(psd.DocumentRoundTrip);
    doc.Notes = std::move(psd.Notes);
    doc.ImportedIccProfile = std::move(psd.IccProfileBytes);
    doc.Layers = std::move(psd.Layers);
    AnchorPsdText(doc.Layers, engine_.Text().GetTextRenderer());
    engine_.Text().CompactCanvasSizedTextLayers();
    doc.SetActiveLayer(PaintableTopIndex(doc.Layers));
    // The compositor renders every imported style afresh.
    for (const auto& layer : doc.Layers) layer->EffectCache.Invalidate();
    engine_.FinishDocumentReplacement(psd.ImportNotes);
    // A CMYK file's own merged inks are written back while the document
    // still composites as it does now.
    if (psd::PsdInks::AwaitsOpeningComposite(doc.Layers))
        psd::PsdInks::RecordOpeningComposite(doc.Layers, engine_.Rendering().GetCompositePixels(),
                                             static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height));
}

void EngineFiles::InstallKra(KraImportResult kra) {
    if (kra.Layers.empty()) return;
    Document& doc = engine_.MutableDocument();
    // The archive's own canvas: its bottom layer may be cropped or grown.
    doc.Width = kra.CanvasWidth;
    doc.Height = kra.CanvasHeight;
    doc.ResolutionPpi = kra.ResolutionPpi;
    doc.SourceFormat = DocumentFormatKind::Kra;
    doc.Guides.reset();
    doc.Paths.reset();
    doc.Slices.reset();
    doc.Notes.reset();
    doc.Layers = std::move(kra.Layers);
    doc.SetActiveLayer(0);
    engine_.FinishDocumentReplacement(kra.ImportNotes, std::move(kra.Selection));
}

void EngineFiles::RebuildImportNotes(std::span<const std::string> documentNotes) {
    std::vector<LayerImportNote> notes;
    for (const auto& layer : engine_.GetDocument().Layers) {
        if (!layer->ImportNotes) continue;
        for (const std::string& note : *layer->ImportNotes) notes.push_back({layer->Id, layer->Name, note});
    }
    for (const std::string& note : documentNotes) notes.push_back({std::nullopt, std::nullopt, note});
    importNotes_ = std::move(notes);
}

void EngineFiles::AfterDocumentReplaced(std::span<const std::string> documentNotes, bool readFromFile) {
    documentReadFromFile_ = readFromFile;
    openedRowsDecoded_.reset();
    openedPictures_.reset();
    openedFlatFile_.reset();
    RebuildImportNotes(documentNotes);
}

}  // namespace zamo
