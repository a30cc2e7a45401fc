/*
 * Turns the user's opening, naming and saving of a document into calls on the engine's file and
 * SVG parts, and keeps the marks that tell whether the document matches its file. Opening and
 * saving both pick a codec from an extension and switch on it. An open ends without a refresh, so
 * the old picture stays up until the caller composites, while setting up a new or recovered
 * document ends with one refresh and one Changed. A copy saved elsewhere is bracketed by reading
 * the saved marks before it and restoring them after.
 */
#include "shell/engine/FileEdits.h"

#include "core/Files.h"
#include "core/Unicode.h"
#include "io/FileFormats.h"
#include "shell/engine/EngineEditing.h"
#include "shell/engine/EngineManager.h"

namespace zamo {

void FileEdits::OpenFile(const std::filesystem::path& path,
                         const std::function<bool(const std::filesystem::path&)>& approve) {
    zamo::Engine& engine = Core();
    engine.Files().SetLinkedFileApproval(approve);
    // The approval belongs to this open; later reads ask nobody.
    struct Forget {
        zamo::Engine& Engine;
        // Being a destructor, this clears the approval when a load throws as well as when it
        // returns, so the callback never outlives the call it was given for.
        ~Forget() { Engine.Files().SetLinkedFileApproval({}); }
    } forget{engine};
    // There is no default: a codec added to FileCodec needs a case here, in OpenBytes and in
    // SaveDocument, or the call would do nothing for it.
    switch (FileFormats::ForExtension(EngineManager::LowerExtension(path)).Codec) {
        case FileCodec::Native: engine.Files().LoadNative(path); break;
        case FileCodec::Kra: engine.Files().ImportKra(path); break;
        case FileCodec::Psd: engine.Files().ImportPsd(path); break;
        case FileCodec::Svg: engine.Svg().ImportSvgDocument(path); break;
        case FileCodec::Raster: engine.Files().OpenImage(path); break;
    }
}

// Sets no approval for linked files, unlike OpenFile. The name picks the codec, and only the SVG
// and raster readers are also handed it.
void FileEdits::OpenBytes(std::span<const uint8_t> data, const std::string& fileName) {
    zamo::Engine& engine = Core();
    switch (FileFormats::ForExtension(EngineManager::LowerExtension(fileName)).Codec) {
        case FileCodec::Native: engine.Files().LoadNative(data); break;
        case FileCodec::Kra: engine.Files().ImportKra(data); break;
        case FileCodec::Psd: engine.Files().ImportPsd(data); break;
        case FileCodec::Svg: engine.Svg().ImportSvgDocument(data, fileName); break;
        case FileCodec::Raster: engine.Files().OpenImage(data, fileName); break;
    }
}

// The caller must already know that the file is encrypted: the extension is not looked at here,
// and OpenFile has no password to pass on.
void FileEdits::OpenEncrypted(const std::filesystem::path& path, std::string_view password) {
    Core().Files().LoadEncrypted(path, password);
}

std::optional<int32_t> FileEdits::OpenedRowsDecoded() const { return Core().Files().OpenedRowsDecoded(); }

bool FileEdits::DocumentReadFromFile() const { return Core().Files().DocumentReadFromFile(); }

void FileEdits::SetUpNewDocument(std::string name, float resolutionPpi, bool withArtboard) {
    Document& document = Core().MutableDocument();
    if (!IsNullOrWhiteSpace(name)) document.Name = std::move(name);
    document.ResolutionPpi = resolutionPpi;
    // For a 1920 x 1080 document the artboard starts at 0, 0 and measures 1920 x 1080.
    if (withArtboard)
        document.AddArtboard("Artboard 1", 0, 0, static_cast<uint32_t>(document.Width),
                             static_cast<uint32_t>(document.Height));
    // Marked after the name, resolution and artboard are set, so that the state taken as saved
    // includes them.
    MarkSaved(document);
    RefreshAndNotifyOnce();
}

void FileEdits::MarkRecovered(std::optional<std::string> name) {
    Document& document = Core().MutableDocument();
    // Only a missing or empty name keeps the current one; a name of spaces is taken, where
    // SetUpNewDocument would ignore it.
    if (name && !name->empty()) document.Name = std::move(*name);
    // No step of the recovered history is what a file holds.
    MarkUnrecordedChange(document);
    RefreshAndNotifyOnce();
}

void FileEdits::SetDocumentName(std::string name) { Core().MutableDocument().Name = std::move(name); }

void FileEdits::SaveDocument(const std::string& path, const std::string& extension, const ImageSaveOptions* options,
                             SvgExportProfile profile) {
    zamo::Engine& engine = Core();
    switch (const FileCodec codec = FileFormats::ForExtension(extension).Codec) {
        case FileCodec::Psd:
        case FileCodec::Kra: {
            // Asked before the export and acted on after it, so an export that throws leaves the
            // marks alone. The losses are judged by the path but the codec by the extension, so
            // both must name the same format.
            const bool keepsAll = engine.Files().PreviewConversionLosses(path).IsLossless();
            if (codec == FileCodec::Psd) {
                engine.Files().ExportPsd(path);
            } else {
                engine.Files().ExportKra(path);
            }
            if (keepsAll)
                MarkSaved(engine.MutableDocument());
            else
                MarkSavedWithLosses(engine.MutableDocument());
            break;
        }
        case FileCodec::Native: engine.Files().SaveNative(path); break;
        case FileCodec::Svg:
            // The bytes are encoded in full before the write begins, so a failed encoding never
            // reaches the file. With extension "svg" and path "art/logo.svg" the encoder gets
            // ".svg" and "logo.svg".
            AtomicWriteFile(path,
                            engine.Files().EncodeDocumentAsBytes(
                                "." + extension, std::filesystem::path(path).filename().string(), profile, nullptr));
            break;
        case FileCodec::Raster: engine.Files().SaveAs(path, extension, options); break;
    }
}

std::vector<uint8_t> FileEdits::EncodeFlatCopy(const std::string& format) {
    return Core().Files().EncodeFlatCopy(format, nullptr);
}

FileEdits::SavedMarks FileEdits::CurrentSavedMarks() const {
    // Must be read before the copy is written. With Modified true and saved node 3,
    // RestoreSavedMarks puts back true and 3 whatever the save set in between, and an absent node
    // goes back as absent.
    const Document& document = Core().GetDocument();
    return {document.Modified, document.ChangedOutsideHistory, document.History.SavedNode()};
}

// After a copy is saved: the document's own file holds what it held before.
void FileEdits::RestoreSavedMarks(const SavedMarks& marks) {
    // Raises no Changed and refreshes nothing; a caller whose views show the unsaved mark has to
    // tell them itself.
    Document& document = Core().MutableDocument();
    document.Modified = marks.Modified;
    document.ChangedOutsideHistory = marks.ChangedOutsideHistory;
    document.History.RestoreSavedNode(marks.Node);
}

std::vector<std::string> FileEdits::GetFlatSaveLosses(const std::string& path, const ImageSaveOptions* options) {
    return Core().Files().GetFlatSaveLosses(path, options);
}

ConversionResult FileEdits::PreviewConversionLosses(std::string_view path) const {
    return Core().Files().PreviewConversionLosses(path);
}

bool FileEdits::WritesFlat(const std::string& path) const { return Core().Files().WritesFlat(path); }

// Asks without a path or options, so the answer rests on the document alone; an empty list means
// false.
bool FileEdits::FlatteningLosesSomething() const { return !Core().Files().GetFlatSaveLosses().empty(); }

std::vector<ConversionLoss> FileEdits::GetSvgSaveLosses() const { return Core().Files().GetSvgSaveLosses(); }

std::string FileEdits::BuildSvgMarkup(SvgExportProfile profile) { return Core().Svg().BuildSvgMarkup(profile); }

}  // namespace zamo
