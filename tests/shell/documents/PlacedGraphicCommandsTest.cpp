/*
 * Runs the commands for placed graphics from end to end: placing, converting, rasterizing,
 * exporting, replacing and editing a layer's source. A scripted host supplies the pickers'
 * answers, and a scripted editor stands in for the desktop's opener and file watcher, so no
 * outside program is started. The helpers queue a path, start a command and run the UI loop until
 * its task is done; the checks then read the active layer, the history and the status text. Copies
 * made for editing land below a temporary folder named by TMPDIR, which the fixture sets for each
 * test and puts back afterwards.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <regex>

#include "core/Errors.h"
#include "core/Files.h"
#include "engine/Engine.h"
#include "io/png/PngCodec.h"
#include "shell/documents/ExternalEditorHost.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Encodes a picture of one opaque grey: every byte gets the shade, then every fourth one, the
// alpha, is set to 255. Since the shade shows up in the first byte of the layer a source is drawn
// into, Pixels[0] tells which source was drawn last.
Bytes Png(int32_t width, int32_t height, uint8_t shade) {
    Bytes rgba(static_cast<size_t>(width) * height * 4, shade);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return PngCodec::EncodeWithOptions(rgba, width, height, nullptr);
}

// Just the signature and end marker of a PDF. Sources are judged by such bytes rather than by
// their name: a file called notes.png with this content is refused further down.
const Bytes PdfBytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', '%', '%', 'E', 'O', 'F'};

void WriteBytes(const fs::path& path, const Bytes& bytes) { AtomicWriteFile(path, bytes); }

// The desktop's opener and file watcher, scripted: it records what it was
// asked to open and lets the test play the editor's saves.
class ScriptedExternalEditor final : public IExternalEditorHost {
public:
    // There are two ways to fail. With Opens false the desktop declines quietly; with a Failure
    // text the call throws, and that is looked at first. Neither records the path in Opened.
    bool Opens = true;
    const char* Failure = nullptr;
    std::vector<std::string> Opened;
    // Answers are taken from the front, one for each question. When none is left the answer is no.
    std::deque<bool> Confirmations;
    std::vector<std::string> Questions;

    bool OpenWithDesktopApplication(const std::string& path) override {
        if (Failure) throw InvalidOperationError(Failure);
        if (Opens) Opened.push_back(path);
        return Opens;
    }
    // The handle's lifetime is the watch: destroying it removes the callback, and a later Save for
    // that path fails its assertion. Owner is a plain pointer, so the editor must outlive the
    // handles it gave out.
    struct Watch final : IFileWatch {
        ScriptedExternalEditor* Owner;
        std::string Path;
        Watch(ScriptedExternalEditor* owner, std::string path) : Owner(owner), Path(std::move(path)) {}
        ~Watch() override { Owner->Watches.erase(Path); }
    };
    // Callbacks by path, at most one for each. Watching a path again replaces its callback.
    std::map<std::string, std::function<void()>> Watches;
    std::unique_ptr<IFileWatch> WatchFile(const std::string& path, std::function<void()> changed) override {
        Watches[path] = std::move(changed);
        return std::make_unique<Watch>(this, path);
    }
    // The question is recorded whatever the answer will be, so a test can check which path was
    // shown even after a refusal. The task returned is already complete.
    Task<bool> ConfirmOpenLinkedFile(std::string path) override {
        Questions.push_back(std::move(path));
        const bool answer = !Confirmations.empty() && Confirmations.front();
        if (!Confirmations.empty()) Confirmations.pop_front();
        return TaskSource<bool>::FromResult(answer);
    }
    // The editor saved the file it was given.
    void Save(const std::string& path, const Bytes& bytes) {
        // The new bytes are on disk before the callback runs, because the callback stands for the
        // notice that the file has already changed.
        WriteBytes(path, bytes);
        ASSERT_TRUE(Watches.contains(path)) << path;
        // The callback is called directly instead of through a real watcher, so what it does can
        // be checked as soon as Save returns.
        Watches.at(path)();
    }
};

// Adds a scripted editor, a private TMPDIR and shorthands that run commands to their end. No
// document is open until Open is called, and the editor is not attached until a test calls
// SetExternalEditorHost, so both of those states can be tested as well.
class PlacedGraphicCommandsTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        // Private copies go below the test's own temporary folder.
        const char* previous = std::getenv("TMPDIR");
        // The text is copied at once, as the pointer from getenv may not survive the setenv below.
        // An unset variable is kept as an empty string, which TearDown reads as a sign to unset it
        // again.
        previousTmp_ = previous ? previous : "";
        tmp_ = folder_.Path() / "tmp";
        fs::create_directories(tmp_);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        // Edits still running hold watch handles that reach into editor_ when they are destroyed.
        // That member goes away before the base fixture's vm_, so the edits have to end here,
        // while the editor still exists.
        vm_->Features().PlacedGraphicsFeature().EndPlacedGraphicEdits();
        if (previousTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
    }
    // Opens an empty document and makes it the active one. The engine is opened without a file
    // command, so the tab is added by hand, then the service is activated, and last the tabs are
    // told, so that the features follow the new document.
    std::shared_ptr<EngineService> Open(uint32_t width = 40, uint32_t height = 30) {
        auto service = engines_.OpenEmpty(width, height);
        vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        engines_.Activate(service);
        vm_->Tabs().OnActiveDocumentChanged();
        return service;
    }
    // Pumps the UI loop until the command's task is complete. A task passed as a temporary lives
    // until this call returns, so the reference stays valid throughout.
    void Run(const Task<>& task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
    }
    // Puts a file directly into the test's folder, which is one level above tmp_. The user's own
    // files are therefore not mistaken for private copies left behind.
    std::string File(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder_.Path() / name;
        WriteBytes(path, bytes);
        return path.string();
    }
    // Places the file through the command and its picker.
    void PlaceEmbedded(const std::string& path) {
        host_.OpenPaths = {{path}};
        Run(vm_->Features().PlacedGraphicsFeature().PlaceEmbeddedSmartObjectAsync());
    }
    void PlaceLinked(const std::string& path) {
        host_.OpenPaths = {{path}};
        Run(vm_->Features().PlacedGraphicsFeature().PlaceLinkedSmartObjectAsync());
    }
    // Needs a document with an active layer, since the result of the lookup is dereferenced
    // without a check.
    static const Layer& Active(const EngineService& service) {
        return *service.Engine().GetDocument().GetLayerById(service.ActiveLayerId());
    }
    // Changes made through this reference go past the commands and leave no history entry, so a
    // test can prepare a state and still count only what the command records.
    static Layer& MutableActive(EngineService& service) {
        return *MutableEngine(service).MutableDocument().GetLayerByIdMut(service.ActiveLayerId());
    }
    // The newest entry sits at EntryCount - 1, so this is for use after something was recorded; an
    // empty history would ask for index -1.
    static std::optional<std::string> LastEntry(const EngineService& service) {
        const auto& history = service.Engine().GetDocument().History;
        return history.EntryDescription(history.EntryCount() - 1);
    }
    static int32_t Entries(const EngineService& service) { return service.Engine().GetDocument().History.EntryCount(); }
    // A layer of the active document turned into a placed graphic whose
    // source was never drawn, as an imported file can carry it.
    static void MakeUndrawnPlacedGraphic(EngineService& service, Bytes data, std::string fileName) {
        // The old pixels are cleared so that nothing is visible, and then the layer gets both a
        // placement and a source. That is the state in which a source is kept although no picture
        // of it exists.
        Layer& layer = MutableActive(service);
        std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint8_t{0});
        PlacedGraphicPlacement placement;
        placement.SourceId = "raw";
        // The corners of a 10 by 10 square, listed in order around its edge.
        placement.Quad = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        layer.PlacedGraphicPlacement = placement;
        layer.PlacedGraphicSource = PlacedGraphicSourceBinding{std::move(fileName), std::move(data), ""};
    }

    test::TempFolder folder_;
    fs::path tmp_;
    std::string previousTmp_;
    ScriptedExternalEditor editor_;
};

TEST_F(PlacedGraphicCommandsTest, PlacingEmbeddedAndLinkedAddsOneUndoableSmartObjectLayerEach) {
    auto service = Open();
    const Bytes logo = Png(6, 4, 90);
    const std::string path = File("logo.png", logo);
    const size_t before = service->Engine().GetDocument().Layers.size();
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().SelectedLayerCanConvertToSmartObject());
    PlaceEmbedded(path);
    EXPECT_EQ(vm_->StatusMessage(), "Placed 'logo.png' as a Smart Object.");
    ASSERT_EQ(host_.OpenRequests.size(), 1u);
    EXPECT_EQ(host_.OpenRequests[0].Title, "Place Embedded");
    EXPECT_FALSE(host_.OpenRequests[0].AllowMultiple);
    EXPECT_EQ(host_.OpenRequests[0].FileTypes,
              (std::vector<FileTypeFilter>{{"Smart Object source files", {"*.png", "*.jpg", "*.jpeg", "*.psd"}},
                                           {"All files", {"*"}}}));
    EXPECT_EQ(service->Engine().GetDocument().Layers.size(), before + 1);
    EXPECT_EQ(Active(*service).Name, "logo");
    // The layer keeps the file's bytes exactly as they were read, not a newly encoded picture.
    EXPECT_EQ(Active(*service).PlacedGraphicSource->Data, logo);
    EXPECT_EQ(LastEntry(*service), "Place Embedded");
    // The rows and the menus follow the new layer.
    EXPECT_EQ(vm_->Features().LayersFeature().Layers().size(), before + 1);
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().SelectedLayerCanConvertToSmartObject());
    EXPECT_TRUE(vm_->Features().HistoryFeature().CanUndo());

    PlaceLinked(path);
    EXPECT_EQ(vm_->StatusMessage(), "Placed 'logo.png' as a linked Smart Object (source stays on disk).");
    EXPECT_EQ(host_.OpenRequests.back().Title, "Place Linked");
    // A linked layer remembers where its source lies. The path must be the picked one, unchanged.
    EXPECT_EQ(MutableEngine(service).PlacedGraphics().TryGetPlacedGraphicLinkTarget(service->ActiveLayerId()), path);
    EXPECT_EQ(LastEntry(*service), "Place Linked");

    // Each placement is a single entry, so two undos lead back to the layer count from before
    // both.
    vm_->Features().HistoryFeature().Undo();
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(service->Engine().GetDocument().Layers.size(), before);
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
}

TEST_F(PlacedGraphicCommandsTest, EveryRefusedPlacementSaysWhyAndAddsNothing) {
    // Without a document nothing is asked.
    PlaceEmbedded(File("a.png", Png(2, 2, 1)));
    EXPECT_EQ(vm_->StatusMessage(), "Open a document before placing a Smart Object.");
    std::string status;
    // The method behind the picker makes its own check for a document, with its own wording,
    // because it can be called without going through the command.
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().TryPlaceEmbeddedSmartObject(Png(2, 2, 1), "a.png", status));
    EXPECT_EQ(status, "No active document to place the Smart Object into.");
    EXPECT_TRUE(host_.OpenRequests.empty());

    auto service = Open();
    const Bytes png = Png(4, 4, 7);
    // The first 40 bytes hold the 8-byte PNG signature, the 25-byte header chunk and 7 bytes of
    // what follows. The file is thus still recognized as a PNG and fails only when it is decoded.
    const Bytes truncated(png.begin(), png.begin() + 40);
    const std::string missing = (folder_.Path() / "gone.png").string();
    // A folder with a picture's name: it exists, so it gets past the check for a missing file and
    // fails at reading.
    const std::string folder = (folder_.Path() / "folder.png").string();
    fs::create_directories(folder);
    struct Case {
        std::string Path;
        bool Linked;
        std::string Status;
    };
    // The rows separate the reasons for a refusal: no bytes at all, a type that is not supported,
    // and a supported type that cannot be decoded. A linked target may also be missing or
    // unreadable, and those two messages name the full path.
    const Case cases[] = {
        {File("empty.png", {}), false, "Cannot place: the chosen file is empty."},
        {File("doc.pdf", PdfBytes), false, "Cannot place: only PNG, JPEG, and PSD source files are supported."},
        {File("cut.png", truncated), false, "Cannot place: the chosen file could not be decoded to source pixels."},
        {File("empty2.png", {}), true, "Cannot place linked: the chosen file is empty."},
        {File("doc2.pdf", PdfBytes), true, "Cannot place linked: only PNG, JPEG, and PSD source files are supported."},
        {File("cut2.png", truncated), true,
         "Cannot place linked: the chosen file could not be decoded to source pixels."},
        {missing, true, "Cannot place linked: the target file does not exist: " + missing},
        {folder, true, "Cannot place linked: the target file could not be read: " + folder},
    };
    for (const Case& c : cases) {
        c.Linked ? PlaceLinked(c.Path) : PlaceEmbedded(c.Path);
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Path;
    }
    // A file that cannot be read is reported with the reader's words.
    PlaceEmbedded(folder);
    EXPECT_TRUE(vm_->StatusMessage().starts_with("Cannot read the chosen file: Could not read '" + folder))
        << vm_->StatusMessage();
    // Nine refusals have run by now, eight from the table and the folder once more as embedded.
    // The document still has its one layer and an empty history.
    EXPECT_EQ(Entries(*service), 0);
    EXPECT_EQ(service->Engine().GetDocument().Layers.size(), 1u);
    // A dismissed picker says nothing.
    vm_->SetStatusMessage("");
    Run(vm_->Features().PlacedGraphicsFeature().PlaceEmbeddedSmartObjectAsync());
    // The text was emptied before the command, so finding it empty shows that a dismissed picker
    // leaves the status alone.
    EXPECT_EQ(vm_->StatusMessage(), "");
}

TEST_F(PlacedGraphicCommandsTest, ConvertingAndRasterizingMoveALayerInAndOutOfItsSource) {
    auto service = Open(8, 6);
    // 8 * 6 * 4 = 192 bytes, alpha included. As the pixels are partly transparent, the comparison
    // after rasterizing also shows that alpha survives the way into the PNG source and back.
    MutableActive(*service).Pixels.assign(8 * 6 * 4, 200);
    // The pixels were written past the view models, so the layer rows are refreshed by hand.
    vm_->Features().LayersFeature().RefreshLayers();
    vm_->Features().PlacedGraphicsFeature().ConvertLayerToSmartObject();
    EXPECT_EQ(vm_->StatusMessage(), "Layer converted to a Smart Object (embedded PNG source).");
    EXPECT_EQ(LastEntry(*service), "Convert to Smart Object");
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
    // A second conversion is refused, so a source is not wrapped in another source.
    vm_->Features().PlacedGraphicsFeature().ConvertLayerToSmartObject();
    EXPECT_EQ(vm_->StatusMessage(), "This layer already carries a Smart Object source.");

    vm_->Features().PlacedGraphicsFeature().RasterizeLayer();
    EXPECT_EQ(vm_->StatusMessage(), "Layer rasterized");
    EXPECT_EQ(LastEntry(*service), "Rasterize Layer");
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
    EXPECT_EQ(Active(*service).Pixels, Bytes(8 * 6 * 4, 200));
    // A plain raster layer is left as it is, and the status says so rather
    // than claiming a rasterize.
    vm_->SetStatusMessage("");
    const int32_t plain = Entries(*service);
    vm_->Features().PlacedGraphicsFeature().RasterizeLayer();
    EXPECT_EQ(vm_->StatusMessage(), "Nothing to rasterize: the layer already holds plain pixels");
    EXPECT_EQ(Entries(*service), plain);

    // A locked layer is left as it is by rasterize, which says why, and
    // refused by convert.
    vm_->Features().PlacedGraphicsFeature().ConvertLayerToSmartObject();
    service->SetLayerLocked(service->ActiveLayerId(), true);
    // Counted right before the refused command, so that the comparison below concerns that command
    // alone.
    int32_t entries = Entries(*service);
    vm_->SetStatusMessage("");
    vm_->Features().PlacedGraphicsFeature().RasterizeLayer();
    EXPECT_EQ(vm_->StatusMessage(), "Cannot rasterize: the layer is locked.");
    EXPECT_EQ(Entries(*service), entries);
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
    // A fresh layer is needed here: the current one already has a source and could be refused for
    // that reason instead of for the lock.
    vm_->Features().LayersFeature().AddLayer();
    service->SetLayerLocked(service->ActiveLayerId(), true);
    entries = Entries(*service);
    vm_->Features().PlacedGraphicsFeature().ConvertLayerToSmartObject();
    EXPECT_EQ(vm_->StatusMessage(), "Cannot convert: the layer is locked.");
    EXPECT_EQ(Entries(*service), entries);
    // A group is not a raster layer.
    vm_->Features().LayersFeature().NewGroup();
    vm_->Features().PlacedGraphicsFeature().ConvertLayerToSmartObject();
    EXPECT_EQ(vm_->StatusMessage(), "Cannot convert: only plain raster layers can become a Smart Object.");
}

TEST_F(PlacedGraphicCommandsTest, AnUndrawnSourceCannotBeRasterized) {
    auto service = Open(10, 10);
    // A type that cannot be drawn and a source without bytes both count as kept raw. The PNG could
    // have been drawn but was not, so it gets a different sentence.
    const struct {
        Bytes Data;
        const char* Status;
    } cases[] = {
        {PdfBytes,
         "Cannot rasterize: the Smart Object source is kept raw (psd.smartobject.source-raw) and nothing "
         "was rendered."},
        {{},
         "Cannot rasterize: the Smart Object source is kept raw (psd.smartobject.source-raw) and nothing was "
         "rendered."},
        {Png(2, 2, 5), "Cannot rasterize: nothing was rendered for this layer."},
    };
    for (const auto& c : cases) {
        MakeUndrawnPlacedGraphic(*service, c.Data, "art");
        vm_->Features().PlacedGraphicsFeature().RasterizeLayer();
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        // A refused rasterize must not strip the placement, or the layer would lose its source and
        // have no pixels to show for it.
        EXPECT_TRUE(Active(*service).PlacedGraphicPlacement);
    }
    // The preparation records nothing, so any entry found here would come from a refused
    // rasterize.
    EXPECT_EQ(Entries(*service), 0);
}

TEST_F(PlacedGraphicCommandsTest, ExportWritesTheSourceBytesUnderItsOwnName) {
    auto service = Open();
    const Bytes logo = Png(5, 5, 30);
    PlaceEmbedded(File("logo.png", logo));
    // The chosen name differs from the source's name on purpose: the bytes go to the chosen file
    // while the message speaks of 'logo.png'.
    const std::string target = (folder_.Path() / "other-name.png").string();
    host_.SavePaths = {target};
    Run(vm_->Features().PlacedGraphicsFeature().ExportPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Exported 'logo.png' (" + std::to_string(logo.size()) + " bytes).");
    EXPECT_EQ(ReadFileBytes(target, 1 << 20), logo);
    ASSERT_EQ(host_.SaveRequests.size(), 1u);
    EXPECT_EQ(host_.SaveRequests[0].Title, "Export Contents");
    EXPECT_EQ(host_.SaveRequests[0].SuggestedFileName, "logo.png");
    EXPECT_EQ(host_.SaveRequests[0].DefaultExtension, "png");
    EXPECT_EQ(host_.SaveRequests[0].FileTypes,
              (std::vector<FileTypeFilter>{{"Png source", {"*.png"}}, {"All files", {"*"}}}));

    // A write that fails is reported with its reason.
    host_.SavePaths = {(folder_.Path() / "no-such-folder" / "x.png").string()};
    Run(vm_->Features().PlacedGraphicsFeature().ExportPlacedGraphicContentsAsync());
    EXPECT_TRUE(vm_->StatusMessage().starts_with("Cannot export Smart Object contents: ")) << vm_->StatusMessage();

    // A nameless PDF source: a suggested name and type of its kind, and the raw sentence.
    MakeUndrawnPlacedGraphic(*service, PdfBytes, "");
    const std::string pdf = (folder_.Path() / "out.pdf").string();
    host_.SavePaths = {pdf};
    Run(vm_->Features().PlacedGraphicsFeature().ExportPlacedGraphicContentsAsync());
    // Without a stored name the suggestion is made up, and its extension comes from the PDF
    // signature in the bytes.
    EXPECT_EQ(host_.SaveRequests.back().SuggestedFileName, "source.pdf");
    EXPECT_EQ(host_.SaveRequests.back().FileTypes,
              (std::vector<FileTypeFilter>{{"Pdf source", {"*.pdf"}}, {"All files", {"*"}}}));
    // There is no source name to report either, so the message uses the name of the file that was
    // written.
    EXPECT_EQ(vm_->StatusMessage(), "Exported 'out.pdf' (" + std::to_string(PdfBytes.size()) +
                                        " bytes). Source kept raw (psd.smartobject.source-raw): contents were never "
                                        "decoded.");
    EXPECT_EQ(ReadFileBytes(pdf, 1 << 20), PdfBytes);

    // A linked source has no bytes to export: no picker is shown.
    const size_t asked = host_.SaveRequests.size();
    // This placement and the empty layer after it are both refused before a save path is asked
    // for, which the one count at the end covers.
    PlaceLinked(File("linked.png", logo));
    Run(vm_->Features().PlacedGraphicsFeature().ExportPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(),
              "Smart Object source is not extractable (psd.smartobject.source-raw): the "
              "document carries no embedded source bytes.");
    // Nor for a layer without a source.
    vm_->Features().LayersFeature().AddLayer();
    Run(vm_->Features().PlacedGraphicsFeature().ExportPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "This layer has no Smart Object source to export.");
    EXPECT_EQ(host_.SaveRequests.size(), asked);
}

TEST_F(PlacedGraphicCommandsTest, ReplacingDrawsTheNewSourceIntoTheSameLayerOrKeepsTheOld) {
    auto service = Open();
    const Bytes first = Png(6, 4, 10);
    PlaceEmbedded(File("a.png", first));
    // Half the size of the first picture and a different shade, so that layer size and pixels can
    // each be checked for what was kept and what was replaced.
    const Bytes second = Png(3, 2, 250);
    host_.OpenPaths = {{File("b.png", second)}};
    Run(vm_->Features().PlacedGraphicsFeature().ReplacePlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Smart Object contents replaced with 'b.png'.");
    EXPECT_EQ(host_.OpenRequests.back().Title, "Replace Contents");
    EXPECT_EQ(LastEntry(*service), "Replace Contents");
    EXPECT_EQ(Active(*service).PlacedGraphicSource->Data, second);
    // The layer keeps its 6 by 4 pixels although the new source is 3 by 2: the new picture is
    // drawn to the old placement instead of resizing the layer.
    EXPECT_EQ((std::array{Active(*service).Width, Active(*service).Height}), (std::array{6u, 4u}));
    EXPECT_EQ(Active(*service).Pixels[0], 250);
    vm_->Features().HistoryFeature().Undo();
    // Undo has to bring back the old source bytes and not merely the old pixels, otherwise a later
    // export or edit would use the wrong source.
    EXPECT_EQ(Active(*service).PlacedGraphicSource->Data, first);

    const int32_t entries = Entries(*service);
    host_.OpenPaths = {{File("doc.pdf", PdfBytes)}};
    Run(vm_->Features().PlacedGraphicsFeature().ReplacePlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Cannot replace contents: only PNG, JPEG, and PSD source files are supported.");
    service->SetLayerLocked(service->ActiveLayerId(), true);
    host_.OpenPaths = {{File("c.png", second)}};
    Run(vm_->Features().PlacedGraphicsFeature().ReplacePlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Cannot replace contents: the layer is locked.");
    EXPECT_EQ(Active(*service).PlacedGraphicSource->Data, first);
    // The count dates from before the lock, so neither the two refusals nor the locking itself
    // added an entry.
    EXPECT_EQ(Entries(*service), entries);

    // A layer without a source is refused before any picker.
    const size_t asked = host_.OpenRequests.size();
    vm_->Features().LayersFeature().AddLayer();
    Run(vm_->Features().PlacedGraphicsFeature().ReplacePlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "This layer has no Smart Object source to replace.");
    EXPECT_EQ(host_.OpenRequests.size(), asked);
    std::string status;
    // The direct methods refuse on their own too, each naming its own action, so callers that skip
    // the picker get the same protection.
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().TryReplacePlacedGraphicContents(second, "b.png", status));
    EXPECT_EQ(status, "This layer has no Smart Object source to replace.");
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().TryEditPlacedGraphicContents(second, "b.png", status));
    EXPECT_EQ(status, "This layer has no Smart Object source to edit.");
}

TEST_F(PlacedGraphicCommandsTest, AnEmbeddedSourceIsEditedInAPrivateCopyAndEverySaveIsApplied) {
    auto service = Open();
    PlaceEmbedded(File("logo.png", Png(6, 4, 10)));
    // No editor is attached yet, so the command can only explain itself and point to Replace
    // Contents.
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(),
              "Editing Smart Object contents needs a desktop file system and an external editor, which this host "
              "cannot provide; use Replace Contents\xE2\x80\xA6 to pick an edited file instead.");

    vm_->Features().PlacedGraphicsFeature().SetExternalEditorHost(&editor_);
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Editing 'logo.png' in the system editor; save the file to apply the change.");
    ASSERT_EQ(editor_.Opened.size(), 1u);
    const fs::path copy = editor_.Opened[0];
    // The copy's name is a fixed prefix, 32 hexadecimal digits and the source's own name. Keeping
    // that name at the end also keeps the extension, by which a desktop commonly chooses the
    // application.
    EXPECT_TRUE(std::regex_match(copy.filename().string(), std::regex("durv_so_edit_[0-9a-f]{32}_logo\\.png"))) << copy;
    // The copy lies in a folder of its own below TMPDIR, hence the two steps up.
    EXPECT_EQ(copy.parent_path().parent_path(), tmp_);
    // Only the owner may read or write the copy and enter its folder, since a temporary directory
    // is often shared with other users.
    EXPECT_EQ(test::ModeOf(copy), 0600u);
    EXPECT_EQ(test::ModeOf(copy.parent_path()), 0700u);

    // Saved without a change: nothing recorded.
    const int32_t entries = Entries(*service);
    // The same bytes are written back, so the watcher fires without a real change. The contents
    // have to be compared, or every plain save would add an entry.
    editor_.Save(copy, ReadFileBytes(copy, 1 << 20));
    EXPECT_EQ(vm_->StatusMessage(), "The Smart Object source file was not changed; nothing was applied.");
    EXPECT_EQ(Entries(*service), entries);
    // Each changed save is one entry under the source's own name.
    editor_.Save(copy, Png(6, 4, 99));
    EXPECT_EQ(vm_->StatusMessage(), "Smart Object contents edited with 'logo.png'.");
    EXPECT_EQ(LastEntry(*service), "Edit Contents");
    // The long name of the private copy must not find its way into the document.
    EXPECT_EQ(Active(*service).PlacedGraphicSource->FileName, "logo.png");
    EXPECT_EQ(Active(*service).Pixels[0], 99);
    editor_.Save(copy, Png(6, 4, 140));
    // Two changed saves gave two entries, which also shows that the watch stays in place after a
    // save has been applied.
    EXPECT_EQ(Entries(*service), entries + 2);

    // The edit belongs to its own layer and document, whichever is active
    // when the editor saves.
    const uint64_t edited = service->ActiveLayerId();
    auto other = Open();
    editor_.Save(copy, Png(6, 4, 180));
    EXPECT_EQ(service->Engine().GetDocument().GetLayerById(edited)->Pixels[0], 180);
    EXPECT_EQ(Entries(*other), 0);

    // Closing the document ends the edit and removes the private copy.
    engines_.Close(service);
    // The service was closed without ending the edit by hand, so closing alone has to drop the
    // record, the copy and the copy's folder.
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().PlacedGraphicEdits().empty());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy.parent_path()));
}

TEST_F(PlacedGraphicCommandsTest, ExternalEditsThatCannotStartLeaveNoCopyBehind) {
    auto service = Open();
    vm_->Features().PlacedGraphicsFeature().SetExternalEditorHost(&editor_);
    // Counts what lies directly in tmp_. Each copy has its own folder there, so 0 means that the
    // folder is gone along with the copy.
    const auto leftovers = [&] { return std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()); };

    // A source name from a document cannot steer the copy's path.
    PlaceEmbedded(File("a.png", Png(4, 4, 3)));
    // The name holds steps to parent folders, a control byte and leading dots. Only the part after
    // the last slash may remain, without its dots: "..evil.png" becomes "evil.png".
    MutableActive(*service).PlacedGraphicSource->FileName = "../../etc/\x01.hidden/..evil.png";
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    ASSERT_EQ(editor_.Opened.size(), 1u);
    EXPECT_TRUE(std::regex_match(fs::path(editor_.Opened[0]).filename().string(),
                                 std::regex("durv_so_edit_[0-9a-f]{32}_evil\\.png")))
        << editor_.Opened[0];
    EXPECT_EQ(fs::path(editor_.Opened[0]).parent_path().parent_path(), tmp_);
    // The edit is ended so that the failing cases below start from an empty folder.
    vm_->Features().PlacedGraphicsFeature().EndPlacedGraphicEdits();
    EXPECT_EQ(leftovers(), 0);

    const struct {
        bool Opens;
        const char* Failure;
        const char* Status;
    } cases[] = {
        {false, nullptr,
         "Cannot open the Smart Object source for editing: no application is associated with this file type."},
        {true, "the desktop has no opener",
         "Cannot open the Smart Object source for editing: the desktop has no opener"},
    };
    for (const auto& c : cases) {
        editor_.Opens = c.Opens;
        editor_.Failure = c.Failure;
        // The opener is handed the path of a copy that has already been written, so a failure at
        // this point has to take back the copy, its folder and the record of the edit.
        Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(leftovers(), 0);
        EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().PlacedGraphicEdits().empty());
    }
    // The editor works again from here, so the refusals below cannot come from a failing opener.
    editor_.Opens = true;
    editor_.Failure = nullptr;

    // Sources that are kept but not drawn are not handed out.
    for (const Bytes& raw : {PdfBytes, Bytes{'8', 'B', 'P', 'S', 0, 2, 0, 0}}) {
        // The second source begins with the PSD letters 8BPS and is refused all the same, so a
        // familiar signature alone does not make a source editable.
        MakeUndrawnPlacedGraphic(*service, raw, "art");
        Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
        EXPECT_EQ(vm_->StatusMessage(),
                  "Cannot edit contents: only PNG, JPEG, and PSD source files can be edited and re-rendered.");
    }
    vm_->Features().LayersFeature().AddLayer();
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "This layer has no Smart Object source to edit.");
    // Still the one opening from the start of the test: the two failed attempts were not recorded,
    // and the refused sources never reached the opener.
    EXPECT_EQ(editor_.Opened.size(), 1u);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PlacedGraphicCommandsTest, ALinkedFileIsEditedInPlaceAndAForeignPathOnlyAfterConfirmation) {
    auto service = Open();
    vm_->Features().PlacedGraphicsFeature().SetExternalEditorHost(&editor_);
    const std::string path = File("art.png", Png(4, 4, 20));
    PlaceLinked(path);
    // A file the user picked here opens at once, and a save keeps the link.
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(),
              "Editing linked source 'art.png' in the system editor; save the file to apply the change.");
    // A linked source is opened under its own path, without a private copy as for an embedded one.
    EXPECT_EQ(editor_.Opened, std::vector<std::string>{path});
    EXPECT_TRUE(editor_.Questions.empty());
    editor_.Save(path, Png(4, 4, 77));
    EXPECT_EQ(vm_->StatusMessage(), "Smart Object contents edited with 'art.png'.");
    EXPECT_EQ(MutableEngine(service).PlacedGraphics().TryGetPlacedGraphicLinkTarget(service->ActiveLayerId()), path);
    EXPECT_EQ(Active(*service).Pixels[0], 77);
    vm_->Features().PlacedGraphicsFeature().EndPlacedGraphicEdits();
    EXPECT_TRUE(fs::exists(path));  // the user's own file stays

    // A path the document names is shown and confirmed first.
    const auto link = [&](const std::string& target) {
        // Writing the path straight into the layer makes it one that the document names and the
        // user never picked. Both records are emptied so that the checks after it can compare
        // whole lists.
        MutableActive(*service).PlacedGraphicSource->LinkPath = target;
        editor_.Opened.clear();
        editor_.Questions.clear();
    };
    const std::string foreign = File("foreign.png", Png(4, 4, 60));
    link(foreign);
    editor_.Confirmations = {false};
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(editor_.Questions, std::vector<std::string>{foreign});
    EXPECT_EQ(vm_->StatusMessage(), "The linked Smart Object source was not opened.");
    EXPECT_TRUE(editor_.Opened.empty());
    // The earlier no is not final: the same link opens once the answer is yes.
    editor_.Confirmations = {true};
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(editor_.Opened, std::vector<std::string>{foreign});
    vm_->Features().PlacedGraphicsFeature().EndPlacedGraphicEdits();

    // Even confirmed, only a plain image file is opened.
    const std::string fifo = (folder_.Path() / "pipe.png").string();
    // Opening a pipe for reading can wait without end for a writer, so the kind of file has to be
    // settled before its contents are looked at.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = File("run.png", Png(4, 4, 1));
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    const std::string folderPath = (folder_.Path() / "dir.png").string();
    fs::create_directories(folderPath);
    const std::string launcher = File("app.desktop", Png(4, 4, 1));
    const std::string disguised = File("notes.png", PdfBytes);
    // Each target breaks a different condition: the pipe and the folder are not regular files,
    // run.png is executable, app.desktop has picture bytes under another extension, and notes.png
    // has a picture's name but PDF bytes.
    for (const std::string& target : {fifo, script, folderPath, launcher, disguised}) {
        link(target);
        // A yes is ready every time, so a refusal cannot be put down to a missing confirmation.
        editor_.Confirmations = {true};
        Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
        EXPECT_EQ(vm_->StatusMessage(),
                  "Cannot edit the linked Smart Object source: only a PNG, JPEG or PSD file "
                  "that is not executable is opened: " +
                      target);
        EXPECT_TRUE(editor_.Opened.empty()) << target;
    }

    // A missing file reports the link note and asks nothing.
    link((folder_.Path() / "moved.png").string());
    Run(vm_->Features().PlacedGraphicsFeature().EditPlacedGraphicContentsAsync());
    EXPECT_EQ(vm_->StatusMessage(),
              *MutableEngine(service).PlacedGraphics().TryGetPlacedGraphicLinkNote(service->ActiveLayerId()));
    // Asking about a file that is not there would be pointless, so its absence has to be noticed
    // before the question.
    EXPECT_TRUE(editor_.Questions.empty());
    EXPECT_TRUE(editor_.Opened.empty());
}

TEST_F(PlacedGraphicCommandsTest, TheMenuStatesFollowTheSelectedLayer) {
    auto service = Open();
    std::vector<std::string> raised;
    ScopedSubscription follow(vm_->PropertyChanged, [&](std::string_view name) {
        // Other properties change with the selection as well. Keeping just these two lets the
        // comparison below be exact.
        if (name.starts_with("SelectedLayerHasPlacedGraphic") || name.starts_with("SelectedLayerCanConvert"))
            raised.emplace_back(name);
    });
    PlaceEmbedded(File("logo.png", Png(3, 3, 1)));
    EXPECT_FALSE(raised.empty());
    // Reads the state by its property name instead of through the method. std::get throws if the
    // value is not a bool, so the type is checked along with it.
    EXPECT_TRUE(std::get<bool>(*vm_->ReadComputedProperty("SelectedLayerHasPlacedGraphic")));
    raised.clear();
    vm_->Features().LayersFeature().SetSelectedLayerIndex(1);  // the background, below
    // Each name is raised once, in this order, so neither a missing nor a repeated notice would
    // pass.
    EXPECT_EQ(raised,
              (std::vector<std::string>{"SelectedLayerHasPlacedGraphic", "SelectedLayerCanConvertToSmartObject"}));
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().SelectedLayerHasPlacedGraphic());
    EXPECT_TRUE(vm_->Features().PlacedGraphicsFeature().SelectedLayerCanConvertToSmartObject());
    // The new group becomes the selected layer, and having no pixels of its own to convert it must
    // switch the menu entry off again.
    vm_->Features().LayersFeature().NewGroup();
    EXPECT_FALSE(vm_->Features().PlacedGraphicsFeature().SelectedLayerCanConvertToSmartObject());
}

}  // namespace
}  // namespace zamo
