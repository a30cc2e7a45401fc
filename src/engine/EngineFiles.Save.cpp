#include <cstdlib>
#include <limits>
#include <optional>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/EngineFiles.h"
#include "io/FileExtension.h"
#include "io/FileFormats.h"
#include "io/ImageCodecs.h"
#include "io/ImageMetadataCarry.h"
#include "io/ImageSaveOptions.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/psd/PsdAnnotations.h"
#include "io/psd/PsdTextOrigin.h"

namespace zamo {
namespace {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zamo-export-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw IoError("Could not create a temporary folder for the export.");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Format plugins write files by path. The plugin writes a file of the
// target's name in a private folder, and the finished file then replaces
// the target through the atomic write, so a plugin that fails halfway
// leaves the previous file intact. False when no plugin owns the extension.
bool ExportThroughPlugin(const IFormatPlugins& plugins, std::span<const uint8_t> rgba, int32_t width, int32_t height,
                         const std::filesystem::path& path) {
    if (!plugins.Owns(path)) return false;
    const TemporaryFolder folder;
    const std::filesystem::path written = folder.Path() / path.filename();
    if (!plugins.TryExport(rgba, width, height, written, {})) return false;
    AtomicWriteFile(path, ReadFileBytes(written, std::numeric_limits<uint64_t>::max()));
    return true;
}

// ".png" from "PNG", ".Png" or "png".
std::string NormalizeExtension(std::string_view extension) {
    return ToLowerInvariant(extension.starts_with('.') ? std::string(extension) : "." + std::string(extension));
}

// The name a container file gives its document: the file name without
// folders and extension, "document" when that is blank.
std::string ContainerDocumentName(std::string_view fileName) {
    std::string name(FileNameWithoutExtension(fileName));
    return IsNullOrWhiteSpace(name) ? "document" : name;
}

// Where the file places a text; none where the renderer cannot measure it
// (it has no fonts), and the text is placed at its anchor, as it is read.
std::optional<PointF> FileOriginOf(const TextData& text, const text::TextRenderer& renderer) {
    try {
        return psd::PsdTextOrigin::FileOrigin(text, renderer);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Text layers name the face they are drawn with, as other programs look
// fonts up by their PostScript names, and are placed by their origin.
std::vector<uint8_t> PsdBytes(const FormatServices& formats, const Document& doc, std::span<const uint8_t> composite,
                              bool forcePsb, const text::TextRenderer& textRenderer) {
    // The notes are written as they are now, in place of the annotations
    // block the file came with.
    std::vector<PsdRawTaggedBlock> roundTrip;
    if (doc.PsdDocumentRoundTrip) roundTrip = *doc.PsdDocumentRoundTrip;
    if (doc.Notes) {
        std::erase_if(roundTrip, [](const PsdRawTaggedBlock& b) { return b.Key == psd::PsdAnnotations::BlockKey; });
        std::vector<uint8_t> annotations = psd::PsdAnnotations::Write(*doc.Notes);
        if (!annotations.empty())
            roundTrip.push_back({std::string(psd::PsdAnnotations::BlockKey), std::move(annotations)});
    }
    return formats.Psd()->ExportPsdBytes(
        doc.Layers, doc.Width, doc.Height, composite, doc.ColorMode, doc.BitsPerChannel, roundTrip, forcePsb,
        doc.ResolutionPpi,
        PsdTypeLookup{[&textRenderer](const TextData& text) { return textRenderer.Fonts().PostScriptName(text); },
                      [&textRenderer](const TextData& text) { return FileOriginOf(text, textRenderer); }},
        PsdDocumentRecords{doc.Guides ? &*doc.Guides : nullptr, doc.Paths ? &*doc.Paths : nullptr,
                           doc.Slices ? &*doc.Slices : nullptr});
}

void WriteKra(const FormatServices& formats, const Document& doc, std::span<const uint8_t> composite,
              std::string_view documentName, OutputSink& target, std::optional<std::span<const uint8_t>> selection) {
    formats.Kra()->SaveKraToStream(doc.Layers, doc.Width, doc.Height, composite, documentName, target, selection,
                                   doc.ResolutionPpi);
}

// The options a flat file is written with: the user's, and the document's
// resolution for the formats that record one, so that the file prints at
// the size the document has.
ImageSaveOptions FlatFileOptions(const ImageSaveOptions* options, const Document& doc) {
    ImageSaveOptions flat = options ? *options : ImageSaveOptions{};
    flat.ResolutionPpi = doc.ResolutionPpi;
    return flat;
}

}  // namespace

void EngineFiles::SaveAs(const std::filesystem::path& path, std::string_view format, const ImageSaveOptions* options) {
    engine_.History().CommitPendingStrokeHistory();
    Document& doc = engine_.MutableDocument();
    std::optional<ImageCodecs::EncodedFile> file;
    {
        // Let go once encoded: a composite made for the save is not held
        // while the file is written.
        const EngineRendering::FlattenedPixels composite = engine_.Rendering().GetFlattenedPixels();
        const ImageSaveOptions flat = FlatFileOptions(options, doc);
        if (!ExportThroughPlugin(formats_.Plugins(), composite.Pixels, doc.Width, doc.Height, path))
            file = ImageCodecs::EncodeWithLosses(composite.ToSave(), doc.Width, doc.Height, format, &flat);
    }
    // A file without alpha (JPEG, a 24-bit TGA) loses the transparent and
    // half-transparent pixels of a canvas that has them, and a GIF its
    // partial transparency and the colours beyond its palette.
    const bool keepsComposite = !file || file->Losses.empty();
    if (file) {
        // A photo keeps its camera data through the edit.
        file->Bytes = WithOpenedFileMetadata(std::move(file->Bytes), format);
        AtomicWriteFile(path, file->Bytes);
    }
    // The document stays unsaved while the file lacks something it shows.
    if (keepsComposite && GetFlatSaveLosses().empty())
        MarkSaved(doc);
    else
        MarkSavedWithLosses(doc);
    ForgetPicturesReplacedAt(path);
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_saved",
                               Object({String("path", path.string()), String("format", std::string(format))}));
}

std::vector<uint8_t> EngineFiles::WithOpenedFileMetadata(std::vector<uint8_t> bytes, std::string_view format) const {
    const Document& doc = engine_.GetDocument();
    // A layered file's profile describes the pixels it gave as they are:
    // without it other programs would show them as sRGB.
    if (!openedFlatFile_)
        return doc.ImportedIccProfile
                   ? ImageMetadataCarry::WithProfile(std::move(bytes), format, *doc.ImportedIccProfile)
                   : bytes;
    return ImageMetadataCarry::CarryOver(*openedFlatFile_, std::move(bytes), format,
                                         {doc.Width, doc.Height, true, doc.ResolutionPpi});
}

std::vector<uint8_t> EngineFiles::EncodeFlatCopy(std::string_view format, const ImageSaveOptions* options) {
    engine_.History().CommitPendingStrokeHistory();
    const Document& doc = engine_.GetDocument();
    std::vector<uint8_t> bytes;
    {
        // Let go once encoded, as a save does.
        const EngineRendering::FlattenedPixels composite = engine_.Rendering().GetFlattenedPixels();
        const ImageSaveOptions flat = FlatFileOptions(options, doc);
        bytes = ImageCodecs::EncodeWithLosses(composite.ToSave(), doc.Width, doc.Height, format, &flat).Bytes;
    }
    return WithOpenedFileMetadata(std::move(bytes), format);
}

void EngineFiles::SaveNative(const std::filesystem::path& path) {
    engine_.History().CommitPendingStrokeHistory();
    Document& doc = engine_.MutableDocument();
    ZamoNativeCodec::SaveNativeDocument(ZamoNativeCodec::FromDocument(doc), path);
    MarkSaved(doc);
}

void EngineFiles::ExportPsd(const std::filesystem::path& path) {
    // A ".psb" path asks for the large document form.
    const bool psb = ToLowerInvariant(PathExtension(path.native())) == ".psb";
    AtomicWriteFile(path, PsdBytes(formats_, engine_.GetDocument(), engine_.Rendering().GetCompositePixels(), psb,
                                   engine_.Text().GetTextRenderer()));
}

void EngineFiles::ExportKra(const std::filesystem::path& path) {
    const std::vector<uint8_t> composite = engine_.Rendering().GetCompositePixels();
    const std::string name = ContainerDocumentName(path.native());
    AtomicWriteFile(path, [&](OutputSink& sink) {
        WriteKra(formats_, engine_.GetDocument(), composite, name, sink, std::nullopt);
    });
}

std::vector<uint8_t> EngineFiles::EncodeDocumentAsBytes(std::string_view extension, std::optional<std::string> fileName,
                                                        SvgExportProfile profile, const ImageSaveOptions* options) {
    engine_.History().CommitPendingStrokeHistory();
    Document& doc = engine_.MutableDocument();
    const std::string ext = NormalizeExtension(extension);
    // A flat raster file and an SVG file can lose what the document holds.
    bool keepsEverything = true;

    std::vector<uint8_t> bytes;
    switch (FileFormats::ForExtension(ext).Codec) {
        case FileCodec::Native:
            bytes = ZamoNativeCodec::EncodeNativeDocument(ZamoNativeCodec::FromDocument(doc));
            break;
        case FileCodec::Psd:
            bytes = PsdBytes(formats_, doc, engine_.Rendering().GetCompositePixels(), ext == ".psb",
                             engine_.Text().GetTextRenderer());
            break;
        case FileCodec::Kra: {
            MemorySink sink;
            std::optional<std::span<const uint8_t>> selection;
            if (engine_.Selection().GetSelectionMask())
                selection = std::span<const uint8_t>(*engine_.Selection().GetSelectionMask());
            WriteKra(formats_, doc, engine_.Rendering().GetCompositePixels(),
                     ContainerDocumentName(fileName.value_or("")), sink, selection);
            bytes = sink.Take();
            break;
        }
        case FileCodec::Svg: {
            const std::shared_ptr<const ISvgExchange> svg = formats_.Svg();
            MemorySink sink;
            svg->WriteToStream(
                svg->Build(doc.Layers, doc.Width, doc.Height, engine_.Rendering().GetCompositePixels(), profile), sink,
                ext);
            bytes = sink.Take();
            keepsEverything = GetSvgSaveLosses().empty();
            break;
        }
        case FileCodec::Raster: {
            const EngineRendering::FlattenedPixels composite = engine_.Rendering().GetFlattenedPixels();
            const ImageSaveOptions flat = FlatFileOptions(options, doc);
            ImageCodecs::EncodedFile file = ImageCodecs::EncodeWithLosses(composite.ToSave(), doc.Width, doc.Height,
                                                                          std::string_view(ext).substr(1), &flat);
            keepsEverything = file.Losses.empty() && GetFlatSaveLosses().empty();
            bytes = WithOpenedFileMetadata(std::move(file.Bytes), std::string_view(ext).substr(1));
            break;
        }
    }

    if (keepsEverything)
        MarkSaved(doc);
    else
        MarkSavedWithLosses(doc);
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_saved",
                               Object({{"path", fileName ? JsonValue::String(std::move(*fileName)) : JsonValue::Null()},
                                       String("format", ext.substr(1))}));
    return bytes;
}

}  // namespace zamo
