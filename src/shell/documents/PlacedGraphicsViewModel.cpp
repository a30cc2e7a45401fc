/*
 * Runs the commands for layers that carry a placed source: placing a file embedded or linked,
 * converting, rasterizing, exporting, replacing, and editing the contents in a desktop
 * application. Commands that show a dialog are coroutines, and after a wait they make sure this
 * object still exists before touching it. An external edit ties a layer and a weakly held engine
 * to a file on disk; each reported save is read back into that layer until the edit ends. Outcomes
 * reach the user as status texts.
 */
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/ReplaceFilePrompt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Guid.h"
#include "core/Unicode.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/panels/LayerItemViewModel.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/IToolSelection.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

// A source file name taken from a document is untrusted: only its last
// component survives, without separators, control characters or leading
// dots, and short enough for any file system.
std::string SafeEditFileStem(std::string_view fileName) {
    // Both kinds of slash are cut, since the name may have been written on another platform:
    // "C:\art\logo.psd" leaves "logo.psd", and its stem is "logo".
    const size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    std::string stem(fs::path(std::string(fileName)).stem().string());
    // Without the cast, a signed char would make the bytes of non-ASCII UTF-8 letters negative,
    // and they would be erased as control characters.
    std::erase_if(stem, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // A stem of nothing but dots makes the search return npos; the min turns that into the full
    // length, so the whole stem is erased and the fallback name below applies.
    stem.erase(0, std::min(stem.find_first_not_of('.'), stem.size()));
    constexpr size_t MaxStemBytes = 100;
    if (stem.size() > MaxStemBytes) {
        // stem[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
        // moves back, so no character is split: a two-byte letter at bytes 99 and 100 moves the
        // cut from 100 to 99.
        size_t cut = MaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return IsNullOrWhiteSpace(stem) ? std::string("smart-object-source") : stem;
}

std::string HexIdentifier() {
    std::string id = Guid::NewGuid().ToString();
    std::erase(id, '-');
    return id;
}

// A folder only this user can enter, inside the system's temporary folder.
std::string MakePrivateFolder() {
    // mkdtemp replaces the six X in place, so the pattern must be a writable string, and
    // afterwards it holds the folder's real path.
    std::string pattern = (fs::temp_directory_path() / "zamo-edit-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw IoError("Could not create a private folder in '" + fs::temp_directory_path().string() +
                      "': " + std::strerror(errno));
    return pattern;
}

// Writes a file that must not exist yet, readable by this user only.
void WriteNewPrivateFile(const std::string& path, std::span<const uint8_t> bytes) {
    // O_EXCL makes the call fail if anything already has this name, a symbolic link included.
    // O_CLOEXEC keeps the descriptor from being inherited by programs started while the file is
    // written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw IoError("Could not create '" + path + "': " + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write interrupted by a signal is repeated from the same offset; a partial write just
        // advances the offset and goes round again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk instead of
            // with a stale error. The partly written file stays behind, and the caller removes it.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw IoError("Could not write '" + path + "': " + std::strerror(error));
        }
        written += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts as part of the
    // write.
    if (::close(fd) != 0) throw IoError("Could not write '" + path + "'");
}

// Uses the overload that reports through an error code, so clean-up inside a catch block cannot
// throw for a file that is gone. A folder is removed only when empty, so its file has to go first.
void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) fs::remove(path, ignored);
}

std::string_view KindName(PlacedGraphicSourceKind kind) {
    switch (kind) {
        case PlacedGraphicSourceKind::Psd: return "Psd";
        case PlacedGraphicSourceKind::Psb: return "Psb";
        case PlacedGraphicSourceKind::Png: return "Png";
        case PlacedGraphicSourceKind::Jpeg: return "Jpeg";
        case PlacedGraphicSourceKind::Pdf: return "Pdf";
        case PlacedGraphicSourceKind::PostScript: return "PostScript";
        default: return "Unknown";
    }
}

// The kind a file's extension promises, for the kinds that are drawn.
PlacedGraphicSourceKind KindOfExtension(const fs::path& path) {
    // Kinds outside this list, such as ".psb" and ".pdf", become Unknown, which
    // PrepareLinkedPlacedGraphicEdit refuses to open.
    const std::string ext = ToLowerInvariant(path.extension().string());
    if (ext == ".png") return PlacedGraphicSourceKind::Png;
    if (ext == ".jpg" || ext == ".jpeg") return PlacedGraphicSourceKind::Jpeg;
    if (ext == ".psd") return PlacedGraphicSourceKind::Psd;
    return PlacedGraphicSourceKind::Unknown;
}

// A status's text key in each of two forms of a command (embedded and
// linked, edit and replace); a form without its own key takes the fallback.
template <typename Status>
struct StatusKeys {
    Status Value;
    // First is the text for placing embedded or for an external edit, Second the one for placing
    // linked or for a replacement; null means that the form has no text of its own.
    const char* First;
    const char* Second;
};

// An entry whose text is null for the requested form does not match, so the search runs on to the
// fallback: MissingLinkTarget while placing embedded gives the "no canvas" text.
template <typename Status, size_t N>
const char* KeyFor(const StatusKeys<Status> (&keys)[N], Status status, bool second, const char* fallback) {
    for (const StatusKeys<Status>& k : keys)
        if (k.Value == status && (second ? k.Second : k.First)) return second ? k.Second : k.First;
    return fallback;
}

// Narrower than the kinds that can be exported: Psb, Pdf and PostScript sources can be written out
// but not opened for an external edit.
bool IsEditableKind(PlacedGraphicSourceKind kind) {
    return kind == PlacedGraphicSourceKind::Psd || kind == PlacedGraphicSourceKind::Png ||
           kind == PlacedGraphicSourceKind::Jpeg;
}

}  // namespace

// The command macro below needs the owner's name, which is defined just for this one use.
#define ZAMO_COMMAND_OWNER PlacedGraphicsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PLACED_GRAPHICS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

PlacedGraphicsViewModel::PlacedGraphicsViewModel(EditorContext& context) : FeatureViewModel(context) {}

// Null both when no layer selection is registered and when nothing is selected, so callers need a
// single check.
const LayerItemViewModel* PlacedGraphicsViewModel::SelectedLayer() const {
    const ILayerSelection* layers = Context().Find<ILayerSelection>();
    return layers ? layers->SelectedLayer() : nullptr;
}

PlacedGraphicsViewModel::~PlacedGraphicsViewModel() = default;

// The computed entries capture this object, so the registry may evaluate them only while it lives.
void PlacedGraphicsViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    registry.AddComputed("SelectedLayerHasPlacedGraphic",
                         [this] { return BindingValue(SelectedLayerHasPlacedGraphic()); });
    registry.AddComputed("SelectedLayerCanConvertToSmartObject",
                         [this] { return BindingValue(SelectedLayerCanConvertToSmartObject()); });
}

// The digits that end a key show which arguments its text takes: 0 for one, 01 for two.
// PlacedStatusText and ReplaceStatusText pass the name for every status, also to keys without
// digits.
std::string PlacedGraphicsViewModel::PlacedText(std::string_view key, std::vector<std::string> arguments) const {
    return Context().Translations().GetString(key, arguments);
}

// ---- Properties ----

bool PlacedGraphicsViewModel::SelectedLayerHasPlacedGraphic() const {
    // A row with id 0 stands for no layer and is not looked up.
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = SelectedLayer();
    return engine && row && row->Id() != 0 && engine->TryGetPlacedGraphicSource(row->Id()).has_value();
}

bool PlacedGraphicsViewModel::SelectedLayerCanConvertToSmartObject() const {
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = SelectedLayer();
    if (!engine || !row || row->Id() == 0) return false;
    const Layer* layer = engine->Document().GetLayerById(row->Id());
    // Only a plain raster layer qualifies, matching the refusals that ConvertLayerToSmartObject
    // reports. A lock is not looked at here: the command stays available and says itself that the
    // layer is locked.
    return layer && !layer->PlacedGraphicPlacement && !layer->Adjustment && !layer->IsGroup &&
           std::holds_alternative<RasterData>(layer->Data);
}

// ---- Rasterize and convert ----

void PlacedGraphicsViewModel::RasterizeLayer() {
    // The refusals come first, the lock and then an open SVG edit, so that neither path below
    // starts on a layer that has to stay as it is. A placed source and any other layer then go
    // through different engine calls but share the closing steps.
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const uint64_t layer = engine->ActiveLayerId();
    if (engine->IsLayerLocked(layer)) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotRasterizeTheLayerIsLocked"));
        return;
    }
    // The open edit writes its shape back into its vector layer: turned into
    // pixels under it, the edit would be lost and an undo would bring back its
    // unsaved preview.
    if (ISvgEditing* svg = Context().Find<ISvgEditing>();
        svg && svg->TryRefuseGeometryChangeDuringSvgSession(engine.get(), "rasterize a layer"))
        return;
    // Fetched before the layer is rasterized, because the failure text depends on it: a source
    // that is raw or has no data could not be drawn, while other sources merely produced no
    // pixels.
    if (const std::optional<PlacedGraphicSource> source = engine->TryGetPlacedGraphicSource(layer)) {
        const PlacedGraphicRasterizeStatus status = engine->RasterizePlacedGraphicLayer(layer);
        if (status == PlacedGraphicRasterizeStatus::NoRenderedPixels) {
            SetStatusMessage(PlacedText(source->IsRawOnly() || source->Data.empty()
                                            ? "Code.PlacedGraphic.RasterizeSourceKeptRaw"
                                            : "Code.PlacedGraphic.RasterizeNothingRendered"));
            return;
        }
        if (status != PlacedGraphicRasterizeStatus::Rasterized) return;
    } else if (!engine->RasterizeLayer(layer)) {
        // A plain raster layer (or a group, an adjustment) has nothing a
        // rasterize would turn into pixels.
        SetStatusMessage(PlacedText("Code.PlacedGraphic.NothingToRasterize"));
        return;
    }
    // The vector shapes have become pixels, so a selected shape index would point at nothing; -1
    // clears it.
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->VectorShapeSelectionChanged(-1);
    SetStatusMessage(PlacedText("Code.PlacedGraphic.LayerRasterized"));
}

void PlacedGraphicsViewModel::ConvertLayerToSmartObject() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const uint64_t layer = engine->ActiveLayerId();
    // The engine makes the checks and this switch only words the result. Statuses without a case
    // of their own share the "not found" text, so a new status needs a case here to be described
    // properly.
    switch (engine->ConvertLayerToSmartObject(layer)) {
        case PlacedGraphicConvertStatus::Converted:
            SetStatusMessage(PlacedText("Code.PlacedGraphic.LayerConvertedToASmartObject"));
            return;
        case PlacedGraphicConvertStatus::Locked:
            SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotConvertTheLayerIsLocked"));
            return;
        case PlacedGraphicConvertStatus::NotRasterLayer:
            SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotConvertOnlyPlainRasterLayers"));
            return;
        case PlacedGraphicConvertStatus::AlreadyPlacedGraphic:
            SetStatusMessage(PlacedText("Code.PlacedGraphic.LayerAlreadyCarriesASmartObjectSource"));
            return;
        case PlacedGraphicConvertStatus::EmptyRaster:
            SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotConvertNoPixels"));
            return;
        default: SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotConvertTheLayerWasNotFound"));
    }
}

// ---- Placing ----

std::string PlacedGraphicsViewModel::PlacedStatusText(PlacedGraphicPlaceStatus status, std::string_view name,
                                                      bool linked) const {
    // Each status's text when placing embedded and when placing linked.
    static constexpr StatusKeys<PlacedGraphicPlaceStatus> keys[] = {
        {PlacedGraphicPlaceStatus::Placed, "Code.PlacedGraphic.PlacePlaced0", "Code.PlacedGraphic.PlaceLinkedPlaced0"},
        {PlacedGraphicPlaceStatus::EmptySource, "Code.PlacedGraphic.PlaceEmptySource",
         "Code.PlacedGraphic.PlaceLinkedEmptySource"},
        {PlacedGraphicPlaceStatus::UnsupportedSource, "Code.PlacedGraphic.PlaceUnsupportedSource",
         "Code.PlacedGraphic.PlaceLinkedUnsupportedSource"},
        {PlacedGraphicPlaceStatus::DecodeFailed, "Code.PlacedGraphic.PlaceDecodeFailed",
         "Code.PlacedGraphic.PlaceLinkedDecodeFailed"},
        {PlacedGraphicPlaceStatus::MissingLinkTarget, nullptr, "Code.PlacedGraphic.PlaceLinkedMissingTarget0"},
        {PlacedGraphicPlaceStatus::UnreadableSource, nullptr, "Code.PlacedGraphic.PlaceLinkedUnreadableTarget0"},
    };
    // The fallback serves the statuses missing from the table, and those whose entry is null in
    // the form asked for.
    return PlacedText(KeyFor(keys, status, linked,
                             linked ? "Code.PlacedGraphic.PlaceLinkedNoCanvas" : "Code.PlacedGraphic.PlaceNoCanvas"),
                      {std::string(name)});
}

// For callers that have only the bytes: it passes no decoded source, whereas the command hands
// over what its worker decoded.
bool PlacedGraphicsViewModel::TryPlaceEmbeddedSmartObject(std::span<const uint8_t> sourceData,
                                                          std::string_view fileName, std::string& status) {
    return PlaceEmbeddedSmartObject(sourceData, fileName, nullptr, status);
}

bool PlacedGraphicsViewModel::PlaceEmbeddedSmartObject(std::span<const uint8_t> sourceData, std::string_view fileName,
                                                       const DecodedPlacedGraphicSource* decoded, std::string& status) {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        status = PlacedText("Code.PlacedGraphic.NoActiveDocumentToPlaceInto");
        return false;
    }
    // Comes before the placing, while the layer being transformed is still the active one.
    EndOpenTransform();
    const PlacedGraphicPlaceStatus placed = engine->PlaceEmbeddedSmartObjectFromBytes(sourceData, fileName, decoded);
    status = PlacedStatusText(placed, fileName, false);
    if (placed != PlacedGraphicPlaceStatus::Placed) return false;
    // Reached only after a successful placing, since it takes the active layer to be the new one.
    TransformPlacedLayer(*engine);
    return true;
}

void PlacedGraphicsViewModel::EndOpenTransform() {
    // A transform open on another layer ends (keeping its change) before the
    // new layer comes, as leaving the tool ends it.
    IToolSelection* tools = Context().Find<IToolSelection>();
    // Switching away is what closes the transform. With any other tool there is nothing to end,
    // and the user's tool is left alone.
    if (tools && tools->CurrentTool() == ToolKind::Transform) tools->SetCurrentTool(ToolKind::Move);
}

void PlacedGraphicsViewModel::TransformPlacedLayer(EngineService& engine) {
    // The placed layer arrives inside the free transform, fitted to the
    // canvas when it is larger: Enter keeps what the frame shows, Escape
    // leaves the layer as it was placed.
    IToolSelection* tools = Context().Find<IToolSelection>();
    if (!tools) return;
    // Set before the tool switch, so that the layer to fit is already known when the transform
    // opens.
    engine.PlacedLayerToFit = engine.ActiveLayerId();
    tools->SetCurrentTool(ToolKind::Transform);
}

// Reads and prepares the file on the calling thread; PlaceLinkedSmartObjectAsync does that part in
// the background and joins at FinishPlaceLinked.
bool PlacedGraphicsViewModel::TryPlaceLinkedSmartObject(const std::string& filePath, std::string& status) {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        status = PlacedText("Code.PlacedGraphic.NoActiveDocumentToPlaceInto");
        return false;
    }
    return FinishPlaceLinked(engine->PrepareLinkedSmartObject(filePath), filePath, status);
}

bool PlacedGraphicsViewModel::FinishPlaceLinked(const PreparedLinkedPlacedGraphic& prepared,
                                                const std::string& filePath, std::string& status) {
    // Looked up again instead of being passed in, because the active document can change while the
    // file is prepared in the background.
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        status = PlacedText("Code.PlacedGraphic.NoActiveDocumentToPlaceInto");
        return false;
    }
    EndOpenTransform();
    const PlacedGraphicPlaceStatus placed = engine->PlaceLinkedSmartObject(prepared);
    // A file that is missing or unreadable is named with its full path, so the user can see where
    // it was looked for; otherwise the file name is enough.
    const bool missing =
        placed == PlacedGraphicPlaceStatus::MissingLinkTarget || placed == PlacedGraphicPlaceStatus::UnreadableSource;
    status = PlacedStatusText(placed, missing ? filePath : fs::path(filePath).filename().string(), true);
    if (placed != PlacedGraphicPlaceStatus::Placed) return false;
    // The user chose this file: editing it later needs no confirmation.
    pickedLinkPaths_.insert(prepared.FullPath);
    TransformPlacedLayer(*engine);
    return true;
}

Task<std::optional<PickedPlacedGraphicSource>> PlacedGraphicsViewModel::PickPlacedGraphicSource(std::string titleKey) {
    // Copied before the first wait. On resuming, this object may be gone, and only the shared flag
    // held by the coroutine's own frame can tell.
    const std::shared_ptr<const bool> alive = Context().Alive();
    OpenPickerRequest request{
        Context().Translations().GetString(titleKey),
        {{"Smart Object source files", {"*.png", "*.jpg", "*.jpeg", "*.psd"}}, {"All files", {"*"}}},
        false};
    const std::vector<std::string> picked = co_await Context().FileHost()->PickOpenFiles(std::move(request));
    // The flag has to be tested first, because Context() belongs to an object that may no longer
    // exist. Cancelling the dialog gives an empty list and ends here without a message.
    if (!*alive || picked.empty() || !Context().Ui()) co_return std::nullopt;
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return std::nullopt;
    // Only pointers are captured: GCC 12 destroys non-trivial captures of a
    // lambda built inside a co_await expression twice. The engine is held by
    // this frame while the worker decodes with it.
    const std::string* path = &picked.front();
    const EngineService* decoder = engine.get();
    // Reading and decoding happen off the UI thread. The pointers stay valid because this frame,
    // which owns the path and the engine, is suspended until the worker is done.
    PickedPlacedGraphicSource source = co_await RunInBackground(*Context().Ui(), [path, decoder] {
        PickedPlacedGraphicSource read;
        read.FileName = fs::path(*path).filename().string();
        // A read error is carried back as text in Failure, so callers can tell it from the empty
        // result, which means cancelled or closed and is passed over in silence.
        try {
            read.Bytes = EngineService::ReadPlacedGraphicSourceFile(*path);
        } catch (const IoError& error) {
            read.Failure = error.what();
            return read;
        } catch (const fs::filesystem_error& error) {
            read.Failure = error.what();
            return read;
        }
        read.Decoded = decoder->TryDecodePlacedGraphicSource(read.Bytes);
        return read;
    });
    if (!*alive) co_return std::nullopt;
    co_return source;
}

Task<> PlacedGraphicsViewModel::PlaceEmbeddedSmartObjectAsync() {
    // Checked before the dialog, so the user does not choose a file that has nowhere to go.
    if (!Context().ActiveDocument()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.OpenADocumentBeforePlacing"));
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider()) co_return;
    const std::optional<PickedPlacedGraphicSource> picked =
        co_await PickPlacedGraphicSource("Code.Dialog.PlaceEmbedded");
    if (!picked) co_return;
    if (!picked->Failure.empty()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotReadTheChosenFile0", {picked->Failure}));
        co_return;
    }
    std::string status;
    // The returned bool is not needed, since the status is filled on success and on failure alike.
    // The active document is looked up inside, after the wait.
    PlaceEmbeddedSmartObject(picked->Bytes, picked->FileName, &picked->Decoded, status);
    SetStatusMessage(status);
}

Task<> PlacedGraphicsViewModel::PlaceLinkedSmartObjectAsync() {
    if (!Context().ActiveDocument()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.OpenADocumentBeforePlacing"));
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider() || !Context().Ui()) co_return;
    // Taken before the picker opens, for the same reason as in PickPlacedGraphicSource: after a
    // wait the flag is read before any member.
    const std::shared_ptr<const bool> alive = Context().Alive();
    OpenPickerRequest request{
        Context().Translations().GetString("Code.Dialog.PlaceLinked"),
        {{"Smart Object source files", {"*.png", "*.jpg", "*.jpeg", "*.psd"}}, {"All files", {"*"}}},
        false};
    const std::vector<std::string> picked = co_await Context().FileHost()->PickOpenFiles(std::move(request));
    if (!*alive || picked.empty()) co_return;
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    // Plain pointers again, for the reason given in PickPlacedGraphicSource; the picked list and
    // the engine live in this frame until the worker returns.
    const std::string* path = &picked.front();
    const EngineService* reader = engine.get();
    const PreparedLinkedPlacedGraphic prepared =
        co_await RunInBackground(*Context().Ui(), [path, reader] { return reader->PrepareLinkedSmartObject(*path); });
    if (!*alive) co_return;
    std::string status;
    // Records the path as picked when it succeeds, which later lets an edit of this link start
    // without a question.
    FinishPlaceLinked(prepared, picked.front(), status);
    SetStatusMessage(status);
}

// ---- Export ----

std::string_view PlacedGraphicsViewModel::PlacedGraphicSourceExtension(PlacedGraphicSourceKind kind) {
    // Names exported files as well as the temporary files of an external edit, where the extension
    // helps the desktop choose an application. Kinds that are not recognized get "bin".
    switch (kind) {
        case PlacedGraphicSourceKind::Psd: return "psd";
        case PlacedGraphicSourceKind::Psb: return "psb";
        case PlacedGraphicSourceKind::Png: return "png";
        case PlacedGraphicSourceKind::Jpeg: return "jpg";
        case PlacedGraphicSourceKind::Pdf: return "pdf";
        case PlacedGraphicSourceKind::PostScript: return "ps";
        default: return "bin";
    }
}

std::string PlacedGraphicsViewModel::PlacedGraphicExportStatus(const PlacedGraphicSource& source,
                                                               std::string_view targetName) const {
    // The source's own name is preferred, and the name of the written file steps in only when the
    // source has none. The second argument of the text is the size in bytes.
    const std::string name = source.FileName.empty() ? std::string(targetName) : source.FileName;
    return PlacedText(source.IsRawOnly() ? "Code.PlacedGraphic.ExportedRaw01" : "Code.PlacedGraphic.Exported01",
                      {name, std::to_string(source.Data.size())});
}

bool PlacedGraphicsViewModel::TryWritePlacedGraphicContents(const PlacedGraphicSource& source,
                                                            const std::string& targetPath, std::string& status) {
    // A source without data, such as a link, has nothing to write; returning here keeps the target
    // file from being replaced by an empty one.
    if (source.Data.empty()) {
        status = PlacedText("Code.PlacedGraphic.SourceIsNotExtractable");
        return false;
    }
    // Both the write and the path handling can throw, with different exception types, and both end
    // in the same text.
    try {
        AtomicWriteFile(targetPath, source.Data);
    } catch (const IoError& error) {
        status = PlacedText("Code.PlacedGraphic.CannotExportContents0", {error.what()});
        return false;
    } catch (const fs::filesystem_error& error) {
        status = PlacedText("Code.PlacedGraphic.CannotExportContents0", {error.what()});
        return false;
    }
    status = PlacedGraphicExportStatus(source, fs::path(targetPath).filename().string());
    return true;
}

Task<> PlacedGraphicsViewModel::ExportPlacedGraphicContentsAsync() {
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    // Fetched once and held across the dialogs, so the export writes the source of the layer that
    // was active when the command began, even if the selection changes meanwhile.
    const std::optional<PlacedGraphicSource> source = engine->TryGetPlacedGraphicSource(engine->ActiveLayerId());
    if (!source) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.NoSourceToExport"));
        co_return;
    }
    if (source->Data.empty()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.SourceIsNotExtractable"));
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider()) co_return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::string ext(PlacedGraphicSourceExtension(source->Kind));
    // Suggests the name the source came with, or one such as "source.png" when it has none.
    SavePickerRequest request{Context().Translations().GetString("Code.Dialog.ExportContents"),
                              source->FileName.empty() ? "source." + ext : source->FileName,
                              ext,
                              {{std::string(KindName(source->Kind)) + " source", {"*." + ext}}, {"All files", {"*"}}}};
    const std::optional<std::string> chosen = co_await Context().FileHost()->PickSaveFile(std::move(request));
    if (!*alive || !chosen || !Context().FileHost()) co_return;
    // The order of the two tests matters: the wait for the answer comes first, and only then does
    // the flag say whether this object outlived it.
    if (!co_await MayReplaceFile(Context().FileHost(), *chosen) || !*alive) co_return;
    std::string status;
    TryWritePlacedGraphicContents(*source, *chosen, status);
    SetStatusMessage(status);
}

// ---- Replace ----

std::string PlacedGraphicsViewModel::ReplaceStatusText(PlacedGraphicReplaceStatus status, std::string_view fileName,
                                                       bool edit) const {
    // Each status's text for an external edit and for a replacement.
    static constexpr StatusKeys<PlacedGraphicReplaceStatus> keys[] = {
        {PlacedGraphicReplaceStatus::Replaced, "Code.PlacedGraphic.EditApplied0", "Code.PlacedGraphic.ReplaceApplied0"},
        {PlacedGraphicReplaceStatus::Locked, "Code.PlacedGraphic.EditLocked", "Code.PlacedGraphic.ReplaceLocked"},
        {PlacedGraphicReplaceStatus::NotPlacedGraphic, "Code.PlacedGraphic.NoSourceToEdit",
         "Code.PlacedGraphic.NoSourceToReplace"},
        {PlacedGraphicReplaceStatus::NoRenderTarget, "Code.PlacedGraphic.EditNoRenderTarget",
         "Code.PlacedGraphic.ReplaceNoRenderTarget"},
        {PlacedGraphicReplaceStatus::UnsupportedSource, "Code.PlacedGraphic.EditUnsupportedSource",
         "Code.PlacedGraphic.ReplaceUnsupportedSource"},
        {PlacedGraphicReplaceStatus::DecodeFailed, "Code.PlacedGraphic.EditDecodeFailed",
         "Code.PlacedGraphic.ReplaceDecodeFailed"},
    };
    // The table's first column holds the edit texts, hence the negated flag: a replacement reads
    // the second column.
    return PlacedText(KeyFor(keys, status, !edit,
                             edit ? "Code.PlacedGraphic.EditLayerNotFound" : "Code.PlacedGraphic.ReplaceLayerNotFound"),
                      {std::string(fileName)});
}

bool PlacedGraphicsViewModel::TryApplyPlacedGraphicContents(std::span<const uint8_t> sourceData,
                                                            std::string_view fileName, bool editContents,
                                                            std::string& status) {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        status = PlacedText(editContents ? "Code.PlacedGraphic.NoActiveDocumentToEditIn"
                                         : "Code.PlacedGraphic.NoActiveDocumentToReplaceIn");
        return false;
    }
    // Works on the active layer and without a decoded source, unlike a reported save, which names
    // the layer its edit began on.
    return ApplyPlacedGraphicContents(*engine, engine->ActiveLayerId(), sourceData, fileName, editContents, nullptr,
                                      status);
}

// Shared by the replace command and the external edit. The engine and layer are parameters because
// an edited layer need not be the active one, nor its document the active one, when a save is
// reported.
bool PlacedGraphicsViewModel::ApplyPlacedGraphicContents(EngineService& engine, uint64_t layerId,
                                                         std::span<const uint8_t> sourceData, std::string_view fileName,
                                                         bool editContents, const DecodedPlacedGraphicSource* decoded,
                                                         std::string& status) {
    const PlacedGraphicReplaceStatus replaced = engine.ReplacePlacedGraphicContents(
        layerId, sourceData, fileName, editContents ? "Edit Contents" : "Replace Contents", editContents, decoded);
    status = ReplaceStatusText(replaced, fileName, editContents);
    return replaced == PlacedGraphicReplaceStatus::Replaced;
}

Task<> PlacedGraphicsViewModel::ReplacePlacedGraphicContentsAsync() {
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    // Asked before the dialog, so that no file is picked for a layer without a source.
    if (!engine->TryGetPlacedGraphicSource(engine->ActiveLayerId())) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.NoSourceToReplace"));
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider()) co_return;
    const std::optional<PickedPlacedGraphicSource> picked =
        co_await PickPlacedGraphicSource("Code.Dialog.ReplaceContents");
    if (!picked) co_return;
    if (!picked->Failure.empty()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.CannotReadTheChosenFile0", {picked->Failure}));
        co_return;
    }
    // The document and its active layer are read again after the dialog, so the contents go to the
    // layer active now; if it carries no source, the status says so.
    const auto active = Context().ActiveDocument();
    if (!active) co_return;
    std::string status;
    ApplyPlacedGraphicContents(*active, active->ActiveLayerId(), picked->Bytes, picked->FileName, false,
                               &picked->Decoded, status);
    SetStatusMessage(status);
}

// ---- External edit ----

bool PlacedGraphicsViewModel::TryPreparePlacedGraphicEdit(PlacedGraphicEdit& edit, std::string& status) {
    // Starts from an empty record, so a refused attempt leaves nothing of an earlier edit in it.
    edit = PlacedGraphicEdit{};
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        status = PlacedText("Code.PlacedGraphic.NoActiveDocumentToEditIn");
        return false;
    }
    const uint64_t layer = engine->ActiveLayerId();
    const std::optional<PlacedGraphicSource> source = engine->TryGetPlacedGraphicSource(layer);
    if (!source) {
        status = PlacedText("Code.PlacedGraphic.NoSourceToEdit");
        return false;
    }
    // Set before the paths part, because embedded and linked edits both need them when a save
    // comes back. The engine is held weakly, so an open edit does not keep a closed document
    // alive.
    edit.Engine = engine;
    edit.LayerId = layer;
    // No data means either a link, which is edited in place, or a source that cannot be extracted.
    if (source->Data.empty()) {
        if (engine->TryGetPlacedGraphicLinkTarget(layer))
            return PrepareLinkedPlacedGraphicEdit(*engine, layer, edit, status);
        status = PlacedText("Code.PlacedGraphic.SourceIsNotExtractable");
        return false;
    }
    if (!IsEditableKind(source->Kind)) {
        status = PlacedText("Code.PlacedGraphic.EditOnlyPngJpegPsd");
        return false;
    }
    std::string folder;
    try {
        folder = MakePrivateFolder();
        // The name is the fixed prefix, a fresh identifier, the cleaned stem and the extension, so
        // "logo.psd" becomes the prefix and identifier followed by "_logo.psd". The prefix later
        // tells TryApplyEditedPlacedGraphicFile to restore the source's own name.
        const std::string name = std::string(PlacedGraphicEditPrefix) + HexIdentifier() + "_" +
                                 SafeEditFileStem(source->FileName) + "." +
                                 std::string(PlacedGraphicSourceExtension(source->Kind));
        // Recorded before the file is written, so the handler below can remove a partly written
        // one.
        edit.EditPath = (fs::path(folder) / name).string();
        WriteNewPrivateFile(edit.EditPath, source->Data);
    } catch (const IoError& error) {
        // The file goes before its folder, because a folder is removed only when empty.
        RemoveQuietly(edit.EditPath);
        RemoveQuietly(folder);
        edit.EditPath.clear();
        status = PlacedText("Code.PlacedGraphic.CannotExportContents0", {error.what()});
        return false;
    } catch (const fs::filesystem_error& error) {
        RemoveQuietly(folder);
        edit.EditPath.clear();
        status = PlacedText("Code.PlacedGraphic.CannotExportContents0", {error.what()});
        return false;
    }
    // Filled in only after the write succeeded; together with CreatedTemp it tells
    // EndPlacedGraphicEdit what it has to delete.
    edit.TempFolder = folder;
    edit.OriginalFileName = source->FileName.empty() ? fs::path(edit.EditPath).filename().string() : source->FileName;
    // The baseline for later saves: a file that still equals it is not applied.
    edit.OriginalBytes = source->Data;
    edit.CreatedTemp = true;
    status = PlacedText("Code.PlacedGraphic.EditingInTheSystemEditor0", {edit.OriginalFileName});
    return true;
}

bool PlacedGraphicsViewModel::PrepareLinkedPlacedGraphicEdit(EngineService& engine, uint64_t layerId,
                                                             PlacedGraphicEdit& edit, std::string& status) {
    // A note about the link takes the place of opening it: its text becomes the status and nothing
    // is read.
    if (const std::optional<std::string> note = engine.TryGetPlacedGraphicLinkNote(layerId)) {
        status = *note;
        return false;
    }
    // Dereferenced without a check, so callers must have seen that the layer has a link target, as
    // TryPreparePlacedGraphicEdit does.
    const std::string link = *engine.TryGetPlacedGraphicLinkTarget(layerId);
    // The path comes from the document: it is opened only when it is a
    // plain image file that no opener would run.
    std::error_code error;
    // With the error code this does not throw for a missing file. It follows symbolic links, so
    // the checks below judge the target and not the link.
    const fs::file_status state = fs::status(link, error);
    const bool executable =
        (state.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
        fs::perms::none;
    const PlacedGraphicSourceKind promised = KindOfExtension(link);
    // A missing file passes this test on purpose, so that reading it below yields the more exact
    // message. One that exists must be a regular file without any execute permission and have the
    // extension of a PNG, JPEG or PSD.
    if (fs::exists(state) &&
        (!fs::is_regular_file(state) || executable || promised == PlacedGraphicSourceKind::Unknown)) {
        status = PlacedText("Code.PlacedGraphic.LinkedSourceCannotBeOpened0", {link});
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = EngineService::ReadPlacedGraphicSourceFile(link);
    } catch (const IoError& failure) {
        status = PlacedText("Code.PlacedGraphic.CannotReadTheLinkedSource0", {failure.what()});
        return false;
    }
    // The contents have to be of the kind the extension promises: a PDF named "photo.png" is
    // refused, because a desktop may choose the application by either of the two.
    if (EngineService::ToCanonicalSourceKind(bytes) != promised) {
        status = PlacedText("Code.PlacedGraphic.LinkedSourceCannotBeOpened0", {link});
        return false;
    }
    const std::optional<PlacedGraphicSource> source = engine.TryGetPlacedGraphicSource(layerId);
    edit.EditPath = link;
    edit.OriginalFileName = source && !source->FileName.empty() ? source->FileName : fs::path(link).filename().string();
    edit.OriginalBytes = std::move(bytes);
    // Marks the file as the user's own, so ending the edit stops the watch but does not delete it.
    edit.CreatedTemp = false;
    status = PlacedText("Code.PlacedGraphic.EditingLinkedSourceInTheSystemEditor0", {edit.OriginalFileName});
    return true;
}

bool PlacedGraphicsViewModel::TryApplyEditedPlacedGraphicFile(PlacedGraphicEdit& edit, std::string& status) {
    std::vector<uint8_t> bytes;
    try {
        bytes = EngineService::ReadPlacedGraphicSourceFile(edit.EditPath);
    } catch (const IoError& error) {
        status = PlacedText("Code.PlacedGraphic.CannotReadTheEditedSource0", {error.what()});
        return false;
    }
    // A watch can report a file whose contents are the same, for example when it is saved again
    // unchanged. Applying that would change the layer for nothing, so it ends with a message and
    // false.
    if (bytes == edit.OriginalBytes) {
        status = PlacedText("Code.PlacedGraphic.SourceFileWasNotChanged");
        return false;
    }
    std::string name = fs::path(edit.EditPath).filename().string();
    // A temporary file's generated name must not become the source's name. A linked file lacks the
    // prefix and keeps the name it has on disk.
    if (!IsNullOrWhiteSpace(edit.OriginalFileName) && StartsWithIgnoreCase(name, PlacedGraphicEditPrefix))
        name = edit.OriginalFileName;
    // Applied where the edit started, whichever document is active now.
    const std::shared_ptr<EngineService> engine = edit.Engine.lock();
    if (!engine) {
        status = PlacedText("Code.PlacedGraphic.NoActiveDocumentToEditIn");
        return false;
    }
    // On failure the baseline stays as it was, so a later report with the same bytes is tried
    // again, for instance after the layer has been unlocked.
    if (!ApplyPlacedGraphicContents(*engine, edit.LayerId, bytes, name, true, nullptr, status)) return false;
    // The next save is compared with what the layer now holds.
    edit.OriginalBytes = std::move(bytes);
    return true;
}

Task<> PlacedGraphicsViewModel::EditPlacedGraphicContentsAsync() {
    if (!CanEditContentsWithExternalEditor()) {
        SetStatusMessage(PlacedText("Code.PlacedGraphic.EditingNeedsADesktop"));
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    // A path the document names (not one picked here) is shown and
    // confirmed before anything reads or opens it.
    if (const auto engine = Context().ActiveDocument()) {
        const uint64_t layer = engine->ActiveLayerId();
        const std::optional<std::string> link = engine->TryGetPlacedGraphicLinkTarget(layer);
        const std::optional<PlacedGraphicSource> source = engine->TryGetPlacedGraphicSource(layer);
        const bool embedded = source && !source->Data.empty();
        // The question is asked only if the link would really be used: embedded data takes
        // precedence over it, a link note refuses the edit anyway, and a path picked during this
        // session was already the user's choice.
        if (link && !embedded && !engine->TryGetPlacedGraphicLinkNote(layer) && !pickedLinkPaths_.contains(*link)) {
            const bool confirmed = co_await externalEditor_->ConfirmOpenLinkedFile(*link);
            if (!*alive) co_return;
            if (!confirmed) {
                SetStatusMessage(PlacedText("Code.PlacedGraphic.LinkedSourceWasNotOpened"));
                co_return;
            }
            // The answer was about this layer's path. If another document or layer became active
            // while the question was open, going on would open a file nobody confirmed.
            if (Context().ActiveDocument() != engine || engine->ActiveLayerId() != layer) co_return;
        }
    }
    // Shared, because the list of open edits owns it while the watch callback refers to it weakly.
    auto edit = std::make_shared<PlacedGraphicEdit>();
    std::string status;
    if (!TryPreparePlacedGraphicEdit(*edit, status)) {
        SetStatusMessage(status);
        co_return;
    }
    // A layer has one external edit at a time.
    for (const auto& open : std::vector(placedGraphicEdits_))
        if (open->LayerId == edit->LayerId && open->Engine.lock() == edit->Engine.lock()) EndPlacedGraphicEdit(open);
    std::string failure;
    bool opened = false;
    // A refusal and an exception both leave opened false and put a text in failure, so one block
    // below handles them.
    try {
        opened = externalEditor_->OpenWithDesktopApplication(edit->EditPath);
        if (!opened) failure = PlacedText("Code.PlacedGraphic.NoApplicationForThisFileType");
    } catch (const std::exception& error) {
        failure = PlacedText("Code.PlacedGraphic.CannotOpenTheSourceForEditing0", {error.what()});
    }
    if (!opened) {
        // The edit is not in the list yet, but ending it still removes the temporary file and
        // folder made for it.
        EndPlacedGraphicEdit(edit);
        SetStatusMessage(failure);
        co_return;
    }
    // Only an edit whose application started is listed and watched; the list keeps it alive until
    // it is ended.
    placedGraphicEdits_.push_back(edit);
    WatchPlacedGraphicEdit(edit);
    SetStatusMessage(status);
}

void PlacedGraphicsViewModel::WatchPlacedGraphicEdit(const std::shared_ptr<PlacedGraphicEdit>& edit) {
    // The edit owns its watch, and the watch owns this callback. A shared pointer captured here
    // would close that circle and the edit would never be freed.
    const std::weak_ptr<PlacedGraphicEdit> weak = edit;
    const std::shared_ptr<const bool> alive = Context().Alive();
    edit->Watch = externalEditor_->WatchFile(edit->EditPath, [this, weak, alive] {
        // Checked before the member call, since a report may arrive after this object is gone.
        if (*alive) OnPlacedGraphicEditSaved(weak);
    });
}

void PlacedGraphicsViewModel::OnPlacedGraphicEditSaved(const std::weak_ptr<PlacedGraphicEdit>& weak) {
    // The edit of a closed document ends with the close, not from inside
    // the watch's own report.
    const std::shared_ptr<PlacedGraphicEdit> edit = weak.lock();
    if (!edit || edit->Engine.expired()) return;
    std::string status;
    // The result is ignored because the status covers each outcome, and the edit stays open after
    // a failure so that the next save can succeed.
    TryApplyEditedPlacedGraphicFile(*edit, status);
    SetStatusMessage(status);
}

void PlacedGraphicsViewModel::EndPlacedGraphicEdit(const std::shared_ptr<PlacedGraphicEdit>& edit) {
    // The watch stops first, so that deleting the file below is not reported as another save.
    edit->Watch.reset();
    // Only files made for the edit are deleted. If the application left files of its own in the
    // folder, removing the folder fails quietly and it stays.
    if (edit->CreatedTemp) {
        RemoveQuietly(edit->EditPath);
        RemoveQuietly(edit->TempFolder);
    }
    // Does nothing for an edit that was never listed, as when its application did not start.
    std::erase(placedGraphicEdits_, edit);
}

void PlacedGraphicsViewModel::EndPlacedGraphicEdits() {
    // Runs over a copy, because EndPlacedGraphicEdit erases from the list and takes its argument
    // by reference; looping over the list itself would invalidate both the iterator and that
    // reference.
    for (const auto& edit : std::vector(placedGraphicEdits_)) EndPlacedGraphicEdit(edit);
}

void PlacedGraphicsViewModel::EndPlacedGraphicEditsOfClosedDocuments() {
    for (const auto& edit : std::vector(placedGraphicEdits_)) {
        // A successful lock is not enough to call the document open, since something else may
        // still hold its engine. It also has to be among the manager's documents, and without a
        // manager no document counts as open.
        const std::shared_ptr<EngineService> engine = edit->Engine.lock();
        EngineManager* const engines = Context().Engines();
        const bool open =
            engine && engines &&
            std::find(engines->Documents().begin(), engines->Documents().end(), engine) != engines->Documents().end();
        // Edits of documents that are still open keep their files and watches.
        if (!open) EndPlacedGraphicEdit(edit);
    }
}

}  // namespace zamo
