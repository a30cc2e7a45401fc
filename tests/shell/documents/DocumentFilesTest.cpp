/*
 * Runs the view model's commands for opening, saving, copying, closing, autosaving and recovering
 * documents against files in a temporary folder. A test first queues the replies it wants in host_
 * (picker paths, format options, answers to warnings), then starts a command, and Run pumps the
 * ui_ queue until the command's task completes. What happened is read back from the status line,
 * the requests host_ recorded, the bytes on disk, and the tab's path and unsaved state. Replies
 * must be queued before the command that takes them; a prompt that finds its queue empty counts as
 * cancelled. The lists in host_ and the open tabs carry over between the steps of one test, so
 * loops clear what they count.
 */
#include <gtest/gtest.h>
#include <functional>

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "core/Files.h"
#include "engine/Engine.h"
#include "engine/SvgExchange.h"
#include "io/FileFormats.h"
#include "io/ImageCodecs.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The main view model over a real document manager and real files, with
// the pickers and prompts answered by a script.
class DocumentFilesTest : public test::FileCommandsTest {
protected:
    // The base set-up comes first, because vm_ is used on the next line. Attaching host_ to the
    // view model's context is what makes the commands' prompts reach the scripted answers; a test
    // that queues answers depends on it.
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
    }
    // A new tab with a second layer holding one red pixel, marked unsaved.
    std::shared_ptr<DocumentViewModel> OpenTab(std::optional<std::string> path = std::nullopt) {
        // The 8 by 6 canvas is relied on elsewhere in these tests: masks are 8 * 6 bytes, a
        // layer's pixels are 8 * 6 * 4 = 192 bytes, and reopened files are checked for this width
        // and height.
        auto service = engines_.OpenEmpty(8, 6);
        service->AddLayer("Ink");
        // Paint writes to the last layer in the list, so it has to follow AddLayer for the pixel
        // to land on "Ink" and leave the bottom layer empty. Tests about losses count on that:
        // they expect "Ink" to be named and the bottom layer not.
        Paint(*service, 2, 3, {255, 0, 0, 255});
        auto tab = std::make_shared<DocumentViewModel>(service, std::move(path));
        // The tab is in the list before the change of active document is announced, so that
        // looking up the tab of the active engine can find it. The new tab is the active one
        // afterwards, which is why commands without a tab argument act on it.
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // A new one-layer tab with one green pixel, marked unsaved.
    std::shared_ptr<DocumentViewModel> OpenFlatTab() {
        auto service = engines_.OpenEmpty(8, 6);
        Paint(*service, 1, 1, {0, 255, 0, 255});
        auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // Sets one RGBA pixel by writing straight into the buffer of the document's last layer. As
    // this goes past the editing commands, the steps they would cause are done by hand: marking
    // the layer's content as changed, flagging the document as modified, and rebuilding the
    // composite last, when the pixel is in place. x and y must lie inside the layer.
    static void Paint(EngineService& service, int x, int y, std::array<uint8_t, 4> rgba) {
        Document& doc = MutableEngine(service).MutableDocument();
        Layer& layer = *doc.Layers.back();
        // Rows are stored one after another with four bytes per pixel. For the pixel at (2, 3) on
        // a layer 8 wide the offset is (3 * 8 + 2) * 4 = 104. The cast makes the product a size_t
        // before it grows.
        std::copy(rgba.begin(), rgba.end(), layer.Pixels.begin() + (static_cast<size_t>(y) * layer.Width + x) * 4);
        layer.MarkContentChanged();
        // This flag is what makes the tab read as unsaved. Tests that need a clean tab set it back
        // to false.
        doc.Modified = true;
        service.RefreshComposite();
    }
    // Waits for a command by running the dispatcher's queued work on this thread, since nothing
    // else pumps ui_. The result is handed back for the caller to check. A task that is still
    // unfinished when RunUntil gives up is reported with EXPECT, because gtest's ASSERT macros
    // return without a value and so cannot stand in a function that returns T.
    template <typename T>
    T Run(Task<T> task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    // The same wait for commands without a result. Returning void, it can use ASSERT and stop
    // before asking an unfinished task for its result. An ASSERT here leaves this function only,
    // not the test that called it.
    void Run(Task<> task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        ASSERT_TRUE(task.IsCompleted());
        task.Result();
    }
    // Builds the path as text and creates nothing. The name may hold a subfolder, as in
    // "gone/x.zamo", which tests use to point at a folder that does not exist.
    std::string PathOf(const std::string& name) const { return (folder_.Path() / name).string(); }

    // gtest builds a new fixture object for each test, so each starts with a folder object of its
    // own. Several tests list the folder to prove that no backup or stray file was left behind.
    test::TempFolder folder_;
};

// A file that ends early opens with the rows that arrived; the status line
// and the import notice both say how many, in the chosen language.
TEST_F(DocumentFilesTest, ACutImageOpensAndTellsHowManyRowsItKept) {
    // 40 by 30 pixels at four bytes each make 4800 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(40) * 30 * 4);
    // A pattern that compresses badly, so that the encoded rows are spread over the whole file and
    // half of it holds some of them. The multiplication comes before the shift, and the cast keeps
    // the low byte: i = 1 gives 7919 >> 3 = 989, stored as 221.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7919 >> 3);
    const std::vector<uint8_t> png = ImageCodecs::EncodePng(rgba, 40, 30);
    const std::string path = PathOf("cut.png");
    AtomicWriteFile(path, std::span(png).first(png.size() / 2));

    // The expected texts are split around the row count, which is only known after the file has
    // been opened. Before and After frame it in the status line, NoteBefore and NoteAfter in the
    // import notice; Where is the place the notice points at, with the quotation marks of the
    // language.
    struct Case {
        const char* Language;
        const char* Before;
        const char* After;
        const char* Where;
        const char* NoteBefore;
        const char* NoteAfter;
    };
    for (const Case& c :
         {Case{"en", "Opened cut.png, but the file ended early: ", " of 30 rows were decoded in full.",
               "Layer \u201Ccut\u201D",
               "The file ended early: ", " of 30 rows were decoded in full; the rest is transparent or incomplete."},
          Case{"de", "cut.png geöffnet, aber die Datei endet vorzeitig: ",
               " von 30 Zeilen wurden vollständig dekodiert.", "Ebene \u201Ecut\u201C", "Die Datei endet vorzeitig: ",
               " von 30 Zeilen wurden vollständig dekodiert; der Rest ist transparent oder unvollständig."}}) {
        SCOPED_TRACE(c.Language);
        language_.Show(c.Language);
        // Both languages share one host, so the notice of the first round has to go before the
        // second round counts its own.
        host_.ImportNotices.clear();
        EXPECT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
        // The number of complete rows depends on how the encoder packed the image, so it is asked
        // of the engine and then put into the expected sentences. It is optional, and the ASSERT
        // guards the dereferences that follow.
        const std::optional<int32_t> rows = vm_->ActiveEngine()->Engine().Files().OpenedRowsDecoded();
        ASSERT_TRUE(rows);
        // Strictly between 0 and 30: the cut must have fallen inside the pixel data, with at least
        // one row complete and at least one lost.
        EXPECT_GT(*rows, 0);
        EXPECT_LT(*rows, 30);
        EXPECT_EQ(vm_->StatusMessage(), c.Before + std::to_string(*rows) + c.After);
        ASSERT_EQ(host_.ImportNotices.size(), 1u);
        ASSERT_EQ(host_.ImportNotices[0]->Notes.size(), 1u);
        EXPECT_EQ(host_.ImportNotices[0]->Notes[0].Where, c.Where);
        EXPECT_EQ(host_.ImportNotices[0]->Notes[0].What, c.NoteBefore + std::to_string(*rows) + c.NoteAfter);
        // Closed, so that the next case opens the file anew.
        ASSERT_TRUE(vm_->Tabs().CloseTab(vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get())));
    }
}

// A native file with a layer effect that cannot be read opens without it, and
// the import notice says so in the chosen language, the reader's reason kept.
TEST_F(DocumentFilesTest, ANativeFilesUnreadableEffectIsNotedInTheInterfacesLanguage) {
    // The only entry of "effects" is an empty array where the reader wants an object. That is what
    // the notice's reason refers to with $.layers[0].effects[0]. The rest is kept well-formed, so
    // the effect is the one thing to be noted.
    const std::string meta =
        R"({"name":"t","canvas_width":4,"canvas_height":2,"layers":[{"effects":[[]]}],"pixel_compression":"zlib"})";
    // The header is the four letters, a little-endian version of 4, and the little-endian length
    // of the JSON text. Only the lowest length byte is filled in, so the text must stay under 256
    // bytes; it is 102 now. A longer one would need the second byte as well.
    std::vector<uint8_t> file{'Z', 'A', 'M', 'O', 4, 0, 0, 0, static_cast<uint8_t>(meta.size()), 0, 0, 0};
    file.insert(file.end(), meta.begin(), meta.end());
    const std::string path = PathOf("broken.zamo");
    AtomicWriteFile(path, file);
    language_.Show("fr");
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
    ASSERT_EQ(host_.ImportNotices.size(), 1u);
    ASSERT_EQ(host_.ImportNotices[0]->Notes.size(), 1u);
    // The sentence is French, while the part after the colon is the reader's own English reason
    // together with the place in the JSON.
    EXPECT_EQ(host_.ImportNotices[0]->Notes[0].What,
              "Un effet de calque n\u2019a pas pu \u00EAtre lu et a \u00E9t\u00E9 omis : Expected externally-tagged "
              "effect object (at $.layers[0].effects[0])");
}

// The first half asks the static list directly; the second checks that Save As and Save a Copy
// hand the same kind of list to the picker. No path is queued for either picker, so both are
// cancelled after their request has been recorded, and nothing is saved.
TEST_F(DocumentFilesTest, ThePickerListsTheCurrentTypeFirstAndTheNativeTypeOnlyWhereItCanBeWritten) {
    auto names = [](const std::vector<FileTypeFilter>& types) {
        std::vector<std::string> out;
        for (const auto& t : types) out.push_back(t.Name);
        return out;
    };
    // The first argument is the current extension and the second tells whether the native format
    // may be written. With no extension the native type leads the list.
    const auto all = FilesViewModel::SaveAsFileTypes("", true);
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front().Name, "Zamo (native, keeps layers)");
    // The extension is matched without regard to case and with or without its dot: ".KRA" and
    // "tiff" both find their type.
    EXPECT_EQ(FilesViewModel::SaveAsFileTypes(".KRA", true).front().Name, "Krita KRA");
    EXPECT_EQ(FilesViewModel::SaveAsFileTypes("tiff", true).front().Name, "TIFF");
    const auto noNative = names(FilesViewModel::SaveAsFileTypes("png", false));
    EXPECT_EQ(noNative.front(), "PNG");
    EXPECT_EQ(std::count(noNative.begin(), noNative.end(), "Zamo (native, keeps layers)"), 0);
    // One less than the 15 above: leaving out the native type removes that entry and no other.
    EXPECT_EQ(noNative.size(), 14u);

    // The path is merely given to the tab; there is no art.kra on disk. The suggested name and the
    // first type come from the path alone.
    OpenTab(PathOf("art.kra"));
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    ASSERT_EQ(host_.SaveRequests.size(), 1u);
    EXPECT_EQ(host_.SaveRequests[0].Title, "Save As");
    EXPECT_EQ(host_.SaveRequests[0].SuggestedFileName, "art.kra");
    EXPECT_EQ(host_.SaveRequests[0].FileTypes.front().Name, "Krita KRA");
    OpenFlatTab();
    // With the native format switched off, the flat untitled tab is offered as PNG, and the native
    // type is gone from the picker's list as well.
    vm_->Capabilities().Allowed.NativeDocumentSave = false;
    Run(vm_->Features().FilesFeature().SaveCopyExecuteAsync());
    // Index 1, because the request of the Save As above is still in the list.
    EXPECT_EQ(host_.SaveRequests[1].Title, "Save a Copy");
    EXPECT_EQ(host_.SaveRequests[1].SuggestedFileName, "Untitled.png");
    EXPECT_EQ(host_.SaveRequests[1].FileTypes.front().Name, "PNG");
    EXPECT_EQ(host_.SaveRequests[1].FileTypes.size(), 14u);
}

// The picker offers the document's own name: its file's, else the name it
// was given. A format that keeps the document stays its format; layers, or
// anything else a flat file cannot hold, are offered in the native format
// (PSD where the native one is not offered), and that format's type is
// listed first. Saving a document without a file as it closes offers the same.
TEST_F(DocumentFilesTest, ThePickerSuggestsTheDocumentsNameInAFormatThatKeepsIt) {
    // Each row describes a document and what the picker should offer for it. native tells whether
    // the native format is allowed, file is the expected suggestion, and type the expected first
    // entry of the type list.
    const struct {
        const char* name;
        std::optional<std::string> path;
        bool layered;
        bool masked;
        bool native;
        const char* file;
        const char* type;
    } cases[] = {
        {"a new flat image", std::nullopt, false, false, true, "Poster.png", "PNG"},
        {"a new layered image", std::nullopt, true, false, true, "Poster.zamo", "Zamo (native, keeps layers)"},
        {"a PNG opened and left flat", "/in/photo.png", false, false, true, "photo.png", "PNG"},
        {"a PNG given a layer", "/in/photo.png", true, false, true, "photo.zamo", "Zamo (native, keeps layers)"},
        {"a JPEG given a mask", "/in/photo.JPG", false, true, true, "photo.zamo", "Zamo (native, keeps layers)"},
        {"a PSD", "/in/art.psd", true, true, true, "art.psd", "Photoshop PSD"},
        {"layers where the native format is not offered", std::nullopt, true, false, false, "Poster.psd",
         "Photoshop PSD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting starts anew for each row, as the number of requests differs between rows.
        host_.SaveRequests.clear();
        vm_->Capabilities().Allowed.NativeDocumentSave = c.native;
        auto tab = c.layered ? OpenTab(c.path) : OpenFlatTab();
        // OpenFlatTab takes no path, so it is set afterwards. For a row without a path this sets
        // an empty one, which changes nothing.
        if (!c.layered) tab->SetFilePath(c.path);
        Document& doc = MutableEngine(*tab->Engine()).MutableDocument();
        // Every row gets this name, but only those without a file show it: the photo.png row
        // expects "photo.zamo", not "Poster.zamo".
        doc.Name = "Poster";
        // One byte per pixel, 48 in all. The mask's presence is what counts here: the JPEG row has
        // a single layer and is still offered in the native format.
        if (c.masked) doc.Layers.back()->Mask = std::vector<uint8_t>(8 * 6, 255);
        Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
        if (!c.path) {
            // Closing it and choosing to save asks for its file.
            host_.SaveChoices.push_back(SaveChoice::Save);
            Run(vm_->Features().FilesFeature().CloseDocumentAsync());
            // The dialog shown while closing has a title of its own, which proves that the second
            // request came from the close and not from Save As. Its picker is cancelled too, so
            // the tab is not closed.
            EXPECT_EQ(host_.SaveRequests.back().Title, "Save Document");
        }
        // One request from Save As, and one more from the close when the document has no file. The
        // loop below holds both to the same suggestion.
        ASSERT_EQ(host_.SaveRequests.size(), c.path ? 1u : 2u);
        for (const SavePickerRequest& request : host_.SaveRequests) {
            EXPECT_EQ(request.SuggestedFileName, c.file) << request.Title;
            // The default extension goes without its dot: for "Poster.png" extension() gives
            // ".png", and substr(1) leaves "png".
            EXPECT_EQ(request.DefaultExtension, fs::path(c.file).extension().string().substr(1)) << request.Title;
            EXPECT_EQ(request.FileTypes.front().Name, c.type) << request.Title;
        }
    }
}

TEST_F(DocumentFilesTest, TheSmartSelectionWordingFollowsWhetherTheNeuralModelCanRun) {
    // Read through functions rather than member pointers: these members are
    // virtual now, and GCC's bounds check misreads a pointer to one.
    const MainViewModel& vm = *vm_;
    // Each function reads its label anew when called, so the same five can be asked before and
    // after the capability changes. They capture vm by reference and must not outlive this test.
    const std::function<std::string()> labels[] = {[&] { return vm.Capabilities().SmartSelectToolTitle(); },
                                                   [&] { return vm.Capabilities().SmartSelectToolDescription(); },
                                                   [&] { return vm.Capabilities().SmartSelectUsageNote(); },
                                                   [&] { return vm.Capabilities().AiSelectionToolTip(); },
                                                   [&] { return vm.Capabilities().VisionSelectToolTitle(); }};
    // The wording while the model may run is copied first; it is what the later answers are
    // compared with.
    std::vector<std::string> desktop;
    for (const auto& label : labels) desktop.push_back(label());
    EXPECT_EQ(desktop[0], "Smart Object Select (AI)");
    EXPECT_TRUE(vm_->Capabilities().CanExitApplication());
    vm_->Capabilities().Allowed.LocalNeuralModels = false;
    // Each label has to change, not just the tool's title. The index is printed on failure to tell
    // which one did not.
    for (size_t i = 0; i < std::size(labels); ++i) EXPECT_NE(labels[i](), desktop[i]) << i;
    EXPECT_EQ(vm_->Capabilities().VisionSelectToolTitle(), "Vision Select (local)");
    // Browser() gives a separate set of capabilities, so the change made to the view model's own
    // set above plays no part here.
    EXPECT_FALSE(EditorCapabilities::Browser().ApplicationExit);
    EXPECT_TRUE(EditorCapabilities::Browser().NativeDocumentSave);
}

// A document kept away from the folder its SVG layer's images come from
// reads that folder only when the user says yes to the prompt naming it; a
// document beside its images asks nothing.
TEST_F(DocumentFilesTest, OpeningADocumentLinkingFilesOutsideItsFolderAsksBeforeReadingThem) {
    // The layout is art/ with the image, the drawing and one document, and away/ beside it with a
    // second copy of that document. The two copies are written from the same engine, so only their
    // place differs.
    const fs::path art = folder_.Path() / "art";
    fs::create_directories(art);
    std::vector<uint8_t> green;
    // 4 by 4 pixels, 16 times the same opaque green.
    for (int i = 0; i < 16; ++i) green.insert(green.end(), {0, 128, 0, 255});
    AtomicWriteFile(art / "pixel.png", ImageCodecs::EncodePng(green, 4, 4));
    const std::string markup =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
        "<rect width=\"8\" height=\"8\" fill=\"red\"/><image href=\"pixel.png\" width=\"8\" height=\"8\"/></svg>";
    AtomicWriteFile(art / "drawing.svg", std::vector<uint8_t>(markup.begin(), markup.end()));
    const fs::path beside = art / "beside.zamo";
    const fs::path away = folder_.Path() / "away" / "kept.zamo";
    fs::create_directories(away.parent_path());
    {
        // The engine lives in this block only and is gone before anything is opened, so what the
        // cases below see comes from the files. The drawing is imported from art, which makes art
        // the folder its image link belongs to for both documents.
        Engine source("x", 1, 1, false);
        source.Svg().ImportSvgDocument(art / "drawing.svg");
        source.Files().SaveNative(beside);
        source.Files().SaveNative(away);
    }
    // The prompt is expected to name the resolved folder. Without the resolving, the comparison
    // would fail where the temporary folder is reached through a symbolic link.
    const std::string artFolder = fs::weakly_canonical(art).string();
    // Answer does two jobs: whether a question is expected at all, and the reply to give. Kept
    // tells whether the shape still knows its source folder after opening.
    struct Case {
        fs::path File;
        std::optional<bool> Answer;  // none: no question expected
        bool Kept;
    };
    for (const Case& c : {Case{beside, std::nullopt, true}, Case{away, false, false}, Case{away, true, true}}) {
        SCOPED_TRACE(c.File.string() + (c.Answer ? (*c.Answer ? " yes" : " no") : ""));
        host_.LinkedFileQuestions.clear();
        // An answer is queued only where a question is expected. One left over would be taken by
        // the next case and hide what that case really does.
        if (c.Answer) host_.LinkedFileAnswers.push_back(*c.Answer);
        // Opening succeeds in all three cases, including the one answered with no: refusing costs
        // the link to the folder, not the document.
        ASSERT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(c.File.string())));
        if (c.Answer) {
            ASSERT_EQ(host_.LinkedFileQuestions.size(), 1u);
            EXPECT_EQ(host_.LinkedFileQuestions[0].first, c.File.filename().string());
            EXPECT_EQ(host_.LinkedFileQuestions[0].second, std::vector<std::string>{artFolder});
        } else {
            EXPECT_TRUE(host_.LinkedFileQuestions.empty());
        }
        const Engine& engine = vm_->ActiveEngine()->Engine();
        const auto shapes = engine.Vectors().GetLayerShapesDirect(engine.GetDocument().Layers.at(0)->Id);
        // Both conditions must hold before front() is read below.
        ASSERT_TRUE(shapes && !shapes->empty());
        // The folder remembered by the shape is the measure: it is there for the document beside
        // its images and after a yes, and missing after a no.
        EXPECT_EQ(std::get<SvgShape>(shapes->front()).SourceFolder.has_value(), c.Kept);
        EXPECT_EQ(vm_->StatusMessage(), "Opened " + c.File.filename().string());
        // Closed, so that the next case opens the file anew.
        ASSERT_TRUE(vm_->Tabs().CloseTab(vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get())));
    }
}

// SaveDocument on a tab without a file falls back to the picker, which is why a path is queued.
// The document keeps its layers in this format, so no flat warning is expected and the tab is
// clean afterwards.
TEST_F(DocumentFilesTest, SaveAsNativeAdoptsThePathAndTheFileOpensWithTheSameLayersAndPixels) {
    auto tab = OpenTab();
    const std::string path = PathOf("poster.zamo");
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveDocument());
    EXPECT_EQ(vm_->StatusMessage(), "Saved ZAMO to " + path);
    EXPECT_EQ(tab->FilePath(), path);
    EXPECT_FALSE(tab->IsDirty());
    EXPECT_EQ(vm_->Title(), "poster.zamo @ 100%");
    EXPECT_TRUE(host_.FlatRequests.empty());

    // Names and pixels are copied out now, because the tab and its engine are closed before the
    // file is read back.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before;
    for (const auto& layer : tab->Engine()->Engine().GetDocument().Layers)
        before.emplace_back(layer->Name, layer->Pixels);
    // No reply is queued for an unsaved-work question: the tab was just saved and must close
    // without one.
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
    EXPECT_EQ(vm_->StatusMessage(), "Opened poster.zamo");
    const auto reopened = vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->FilePath(), path);
    const auto& layers = reopened->Engine()->Engine().GetDocument().Layers;
    // The sizes must match before the loop uses the same index for both lists.
    ASSERT_EQ(layers.size(), before.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i]->Name, before[i].first);
        EXPECT_EQ(layers[i]->Pixels, before[i].second);
    }
    EXPECT_FALSE(reopened->IsDirty());
}

// The same Save As is run three times, each time getting one prompt further: stopped at the
// options dialog, stopped at the loss warning, and carried through. The queues are filled step by
// step so that each run ends where it is meant to.
TEST_F(DocumentFilesTest, SavingALayeredDocumentFlatWarnsAndKeepsItUnsaved) {
    auto tab = OpenTab();
    const std::string path = PathOf("flat.png");
    // The options dialog closed without confirming: nothing is written.
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_EQ(host_.OptionExtensions, std::vector<std::string>{"png"});
    EXPECT_FALSE(fs::exists(path));

    // Confirmed options, then the loss warning: Cancel writes nothing.
    host_.SavePaths.push_back(path);
    host_.FormatOptions.push_back(ImageSaveOptions{});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    ASSERT_EQ(host_.FlatRequests.size(), 1u);
    EXPECT_EQ(host_.FlatRequests[0].Label, "PNG");
    EXPECT_FALSE(host_.FlatRequests[0].Losses.empty());
    // Nothing was written by the first attempt, so the warning is about the lost layers alone and
    // not about replacing a file.
    EXPECT_FALSE(host_.FlatRequests[0].TargetExists);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(tab->FilePath());

    host_.SavePaths.push_back(path);
    host_.FormatOptions.push_back(ImageSaveOptions{});
    // The second value is the choice not to be asked again for this file; it stays off here.
    host_.FlatAnswers.push_back({WarningChoice::ProceedFlat, false});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(vm_->StatusMessage(), "Saved PNG to " + path);
    EXPECT_EQ(tab->FilePath(), path);
    // The tab takes the PNG as its file but remains unsaved, since the file does not hold the
    // document's separate layers.
    EXPECT_TRUE(tab->IsDirty());
}

// A one-layer picture loses nothing in a PNG: a new file is written without
// a warning; replacing it asks once, until the user says not to for that file.
TEST_F(DocumentFilesTest, AFlatPictureWarnsOnlyWhenItReplacesAFileAndOnlyUntilSilenced) {
    // Three saves in place follow the first Save As: refused, agreed to with the warning silenced,
    // and then one that must ask nothing. The number of recorded warnings shows which of them
    // asked.
    auto tab = OpenFlatTab();
    EngineService& service = *tab->Engine();
    const std::string path = PathOf("one.png");
    host_.SavePaths.push_back(path);
    host_.FormatOptions.push_back(ImageSaveOptions{});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Saved PNG to " + path);
    EXPECT_TRUE(host_.FlatRequests.empty());
    // The bytes of the first save are kept so that later steps can tell a file left alone from one
    // written again.
    const std::string first = test::ReadText(path);

    // A new pixel makes the tab unsaved again and makes the next file differ from the first,
    // without which the comparisons below would prove nothing.
    Paint(service, 2, 2, {0, 0, 255, 255});
    host_.FlatAnswers.push_back({WarningChoice::Cancel, false});
    Run(vm_->Features().FilesFeature().SaveDocument());
    ASSERT_EQ(host_.FlatRequests.size(), 1u);
    EXPECT_TRUE(host_.FlatRequests[0].TargetExists);
    // The question is only about the existing file: one layer in a PNG loses nothing.
    EXPECT_TRUE(host_.FlatRequests[0].Losses.empty());
    EXPECT_EQ(test::ReadText(path), first);
    EXPECT_TRUE(tab->IsDirty());

    // true is the wish not to be asked again for this file, and it takes effect with the next
    // save.
    host_.FlatAnswers.push_back({WarningChoice::ProceedFlat, true});
    Run(vm_->Features().FilesFeature().SaveDocument());
    EXPECT_EQ(host_.FlatRequests.size(), 2u);
    EXPECT_NE(test::ReadText(path), first);
    Paint(service, 3, 3, {9, 9, 9, 255});
    // No answer is queued. If the warning came up again, it would be counted as a third request
    // and taken as cancelled, and the status line would not report a save.
    Run(vm_->Features().FilesFeature().SaveDocument());
    EXPECT_EQ(host_.FlatRequests.size(), 2u);
    EXPECT_EQ(vm_->StatusMessage(), "Saved PNG to " + path);
}

TEST_F(DocumentFilesTest, TheChosenPngOptionsReachTheFileAndTheTabAdoptsIt) {
    auto tab = OpenFlatTab();
    const std::string path = PathOf("grey.png");
    ImageSaveOptions grey;
    // These two numbers are choices in the save options. The 2 is not the colour type found in the
    // PNG header: the file read back below has 0 there, which PNG defines as greyscale.
    grey.PngBitDepth = 16;
    grey.PngColorType = 2;
    host_.SavePaths.push_back(path);
    host_.FormatOptions.push_back(grey);
    // The single-layer tab would need no warning in a plain PNG. Here the grey options themselves
    // cause losses, so an answer has to be ready.
    host_.FlatAnswers.push_back({WarningChoice::ProceedFlat, false});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Saved PNG to " + path);
    // A grey PNG holds no alpha and no colour: the warning said so, the tab
    // takes the file, and the transparent, coloured canvas it came from stays
    // unsaved.
    ASSERT_EQ(host_.FlatRequests.size(), 1u);
    EXPECT_EQ(host_.FlatRequests[0].Losses,
              (std::vector<std::string>{"Transparent areas are filled with white: this format stores no transparency.",
                                        "Colours are stored as greys: these save options write one grey channel."}));
    // The dot after the name marks the tab as unsaved although it has just taken this file.
    EXPECT_EQ(tab->TabTitle(), "grey.png \u25CF");
    // The header: 16 bits per sample, colour type 0 (greyscale).
    const std::string png = test::ReadText(path);
    // A PNG starts with an 8-byte signature and a 4-byte chunk length, so the chunk name sits at
    // 12. Width and height fill 16 to 23, the bit depth is at 24 and the colour type at 25. The
    // size is checked first because those positions are read directly.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<uint8_t>(png[24]), 16);
    EXPECT_EQ(static_cast<uint8_t>(png[25]), 0);
    // pngcheck is an extra check where it is installed. The first command only looks for it; where
    // it is missing the test relies on the header bytes alone.
    if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q '" + path + "' > /dev/null").c_str()), 0);
    }
}

// Layered formats are checked for what they cannot hold on every save in
// place too, not only when the format is chosen.
TEST_F(DocumentFilesTest, AnInPlaceSaveToALayeredFormatAsksAboutWhatItWouldLose) {
    // The tab is given its path from the start, so SaveDocument saves in place and shows no
    // picker.
    auto tab = OpenTab(PathOf("art.kra"));
    // Krita files keep the layers but not their colour labels.
    MutableEngine(tab->Engine()).MutableDocument().Layers.back()->ColorLabel = LayerColorLabel::Red;
    // A no to the conversion question. The file does not exist yet, so its absence afterwards
    // proves that nothing was written.
    host_.ConversionAnswers.push_back(false);
    Run(vm_->Features().FilesFeature().SaveDocument());
    ASSERT_EQ(host_.ConversionLosses.size(), 1u);
    // One loss exactly. Ink is a plain painted layer, so its label is the sole thing to report.
    ASSERT_EQ(host_.ConversionLosses[0].size(), 1u);
    EXPECT_NE(host_.ConversionLosses[0][0].find("colour labels"), std::string::npos) << host_.ConversionLosses[0][0];
    EXPECT_FALSE(fs::exists(PathOf("art.kra")));
    EXPECT_TRUE(tab->IsDirty());
}

// The loss prompts list what would be lost in the interface's language: the
// converter's sentences by their text, the engine's per-layer lines with the
// layer's name filled into the translated sentence, and the guides, paths
// and slices a Krita or a flat file drops.
TEST_F(DocumentFilesTest, TheLossPromptsSpeakTheInterfacesLanguage) {
    // The document is loaded with one thing of each kind that is to be named: a guide, a path, a
    // slice, a colour label and a blend mode. Both saves are refused, so the same unsaved document
    // serves for the two lists.
    auto tab = OpenTab(PathOf("art.kra"));
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    doc.Guides =
        DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {{3, GuideDirection::Vertical}}};
    doc.Paths = DocumentPaths{{DocumentPath{"Outline", false, std::nullopt, {}}}, "", std::nullopt};
    DocumentSlice own;
    own.Origin = 2;
    doc.Slices = DocumentSlices{6, "", 0, 0, 8, 6, {own}};
    // Taken by reference from the last layer, so its name "Ink" is the one filled into the
    // expected sentences.
    Layer& ink = *doc.Layers.back();
    ink.ColorLabel = LayerColorLabel::Red;
    ink.BlendMode = BlendMode::Multiply;
    language_.Show("de");
    host_.ConversionAnswers.push_back(false);
    // Saves in place to art.kra and meets the layered format's question; the Save As that follows
    // meets the flat warning. No flat answer is queued, so that one ends as cancelled with its
    // losses recorded.
    Run(vm_->Features().FilesFeature().SaveDocument());
    host_.SavePaths.push_back(PathOf("flat.png"));
    host_.FormatOptions.push_back(ImageSaveOptions{});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    // The prompts were recorded as they were shown, so going back to English does not alter the
    // texts compared below.
    language_.Show("en");

    ASSERT_EQ(host_.ConversionLosses.size(), 1u);
    // The blend mode is missing from this list though it is in the flat one: a Krita file keeps
    // it, whereas a flat file has it applied to the pixels for good.
    const std::vector<std::string> layered = {
        "LayerColorLabel: Farbmarkierungen von Ebenen werden in diesem Format nicht gespeichert. (Ebenen: Ink)",
        "Guides: Hilfslinien werden in diesem Format nicht gespeichert.",
        "Paths: Pfade werden in diesem Format nicht gespeichert.",
        "Slices: Slices werden in diesem Format nicht gespeichert.",
    };
    EXPECT_EQ(host_.ConversionLosses[0], layered);
    ASSERT_EQ(host_.FlatRequests.size(), 1u);
    // The first line counts the two layers of the tab, the empty bottom one included.
    const std::vector<std::string> flat = {
        "2 Ebenen werden zu einer zusammengeführt (nur eine Ebene bleibt).",
        "Füllmethode \"Multiply\" auf \"Ink\" wird dauerhaft angewendet.",
        "Die Farbmarkierung von \"Ink\" wird nicht gespeichert.",
        "Hilfslinien werden in diesem Format nicht gespeichert.",
        "Pfade werden in diesem Format nicht gespeichert.",
        "Slices werden in diesem Format nicht gespeichert.",
    };
    EXPECT_EQ(host_.FlatRequests[0].Losses, flat);
}

// What the file itself loses is asked about in the same words: saved in
// place, an animation opened as its first frame says how many frames it
// replaces (and that its noise has more colours than the palette keeps
// apart), and a JPEG of a transparent canvas that it is filled with white.
// Both were written without a word.
TEST_F(DocumentFilesTest, TheFlatWarningNamesTheFramesAndTransparencyTheFileLoses) {
    // A copy is opened, never the file in the test data folder, since the save under test goes to
    // the opened path.
    const std::string gif = PathOf("anim.gif");
    fs::copy_file(fs::path(ZAMO_TEST_DATA_DIR) / "io/decode/animated.gif", gif);
    ASSERT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(gif)));
    // The language is changed after the open, so the wording of the warnings comes from the moment
    // they are shown.
    language_.Show("de");
    // Two answers for two saves: the GIF is refused so that it can be compared with its source,
    // and the JPEG is agreed to so that its pixels can be inspected.
    host_.FlatAnswers.push_back({WarningChoice::Cancel, false});
    Run(vm_->Features().FilesFeature().SaveDocument());
    host_.SavePaths.push_back(PathOf("still.jpg"));
    host_.FormatOptions.push_back(ImageSaveOptions{});
    host_.FlatAnswers.push_back({WarningChoice::ProceedFlat, false});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    language_.Show("en");

    ASSERT_EQ(host_.FlatRequests.size(), 2u);
    EXPECT_EQ(host_.FlatRequests[0].Losses,
              (std::vector<std::string>{
                  "Die Farben werden auf eine Palette von höchstens 256 reduziert: Mehr speichert dieses Format nicht.",
                  "Die 2 Einzelbilder der Datei werden durch das eine gezeigte Bild ersetzt."}));
    // The number is the most bytes to read, 1 MiB, the same for both files.
    EXPECT_EQ(ReadFileBytes(gif, 1 << 20),
              ReadFileBytes(fs::path(ZAMO_TEST_DATA_DIR) / "io/decode/animated.gif", 1 << 20))
        << "cancelled, the animation is as it was";
    EXPECT_EQ(host_.FlatRequests[1].Losses,
              std::vector<std::string>{
                  "Transparente Bereiche werden weiß gefüllt: Dieses Format speichert keine Transparenz."});
    // The first frame lies inside a transparent screen: white around it.
    const RgbaImage written = ImageCodecs::LoadRgbaFromPath(PathOf("still.jpg"));
    // The first byte is the red channel of the top left pixel. JPEG is lossy, so white may come
    // back slightly below 255.
    EXPECT_GE(written.Rgba[0], 250);
}

// The options are confirmed first and the warning comes after them, so both replies are queued.
// Choosing the native option keeps folder and stem but changes the extension: pic.png becomes
// pic.durv. As the layers are kept, the tab takes that file and is clean, and the picked name is
// not written at all.
TEST_F(DocumentFilesTest, TheNativeOptionOfTheFlatWarningWritesADurvBesideTheChosenFile) {
    auto tab = OpenTab();
    host_.SavePaths.push_back(PathOf("pic.png"));
    host_.FormatOptions.push_back(ImageSaveOptions{});
    host_.FlatAnswers.push_back({WarningChoice::SwitchToDurv, false});
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_FALSE(fs::exists(PathOf("pic.png")));
    EXPECT_TRUE(fs::exists(PathOf("pic.durv")));
    EXPECT_EQ(tab->FilePath(), PathOf("pic.durv"));
    EXPECT_FALSE(tab->IsDirty());
    EXPECT_EQ(vm_->StatusMessage(), "Saved as ZAMO \u2014 layers and effects preserved (" + PathOf("pic.durv") + ")");
}

// After a save or a copy the status line says where the file went, in the
// language of the interface.
TEST_F(DocumentFilesTest, SaveAndCopyTellWhereTheFileWentInTheInterfacesLanguage) {
    // Saved and Copied are the sentences up to the path, which is added when they are compared.
    struct Case {
        const char* Language;
        const char* Saved;
        const char* Copied;
    };
    for (const Case& c : {Case{"en", "Saved ZAMO to ", "Copied to ZAMO: "},
                          Case{"de", "ZAMO gespeichert unter ", "Kopiert nach ZAMO: "}}) {
        SCOPED_TRACE(c.Language);
        language_.Show(c.Language);
        // Each language starts with a new tab without a file, so that SaveDocument shows the
        // picker and takes the queued path. The earlier tab stays open but is no longer the active
        // one.
        OpenTab();
        const std::string saved = PathOf(std::string(c.Language) + ".zamo");
        host_.SavePaths.push_back(saved);
        Run(vm_->Features().FilesFeature().SaveDocument());
        EXPECT_EQ(vm_->StatusMessage(), c.Saved + saved);
        // The names carry the language, so the second round meets no file of the first and no
        // question about replacing one comes up.
        const std::string copy = PathOf(std::string(c.Language) + "-copy.zamo");
        host_.SavePaths.push_back(copy);
        Run(vm_->Features().FilesFeature().SaveCopyExecuteAsync());
        EXPECT_EQ(vm_->StatusMessage(), c.Copied + copy);
    }
}

TEST_F(DocumentFilesTest, ACopyLeavesTheTabAndItsUnsavedStateAsTheyWere) {
    // The tab names work.zamo as its file, and no such file is on disk. If the copy changed the
    // tab's path or cleared its unsaved state, the last two checks would show it.
    auto tab = OpenTab(PathOf("work.zamo"));
    host_.SavePaths.push_back(PathOf("copy.zamo"));
    Run(vm_->Features().FilesFeature().SaveCopyExecuteAsync());
    EXPECT_TRUE(fs::exists(PathOf("copy.zamo")));
    EXPECT_EQ(vm_->StatusMessage(), "Copied to ZAMO: " + PathOf("copy.zamo"));
    EXPECT_EQ(tab->FilePath(), PathOf("work.zamo"));
    EXPECT_TRUE(tab->IsDirty());
}

// A copy saved elsewhere leaves what the tab's own file holds: back at the
// step saved there, the tab reads saved again.
TEST_F(DocumentFilesTest, ACopyLeavesTheStepTheTabsOwnFileHolds) {
    // The path of the test is save, edit, copy, undo, redo. If the copy moved the mark of the
    // saved step to the edited state, the undo would leave the tab unsaved and the redo would make
    // it clean, the reverse of what is expected.
    auto tab = OpenTab();
    host_.SavePaths.push_back(PathOf("work.zamo"));
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().SaveDocumentWithPickerAsync(tab)));
    ASSERT_FALSE(tab->IsDirty());
    // Goes through the engine service rather than Paint, because Undo and Redo below need a
    // recorded step.
    tab->Engine()->AddLayer("Edit");
    host_.SavePaths.push_back(PathOf("copy.zamo"));
    Run(vm_->Features().FilesFeature().SaveCopyExecuteAsync());
    ASSERT_EQ(vm_->StatusMessage(), "Copied to ZAMO: " + PathOf("copy.zamo"));
    EXPECT_TRUE(tab->IsDirty());
    tab->Engine()->Undo();
    EXPECT_FALSE(tab->IsDirty()) << "back at the step work.zamo holds";
    tab->Engine()->Redo();
    EXPECT_TRUE(tab->IsDirty());
}

// A layered save onto another document's file asks before it replaces it,
// whether through Save As, Save a Copy or the flat warning's native option;
// the document's own file, or a new one, is written without asking.
TEST_F(DocumentFilesTest, ALayeredSaveOntoAnotherFileAsksBeforeReplacingIt) {
    const std::string other = PathOf("other.zamo");
    const std::string otherDurv = PathOf("pic.durv");
    // The contents are plain text rather than documents: they are there only to be compared, and
    // no step opens them.
    test::WriteText(other, "someone else's work");
    test::WriteText(otherDurv, "an older picture");
    auto tab = OpenTab(PathOf("mine.zamo"));
    // Save is a function and not a finished task, because a task begins its work as soon as the
    // command is called, and each case is run twice. Target is the file at risk, and Asked the
    // name the question must show.
    struct Case {
        const char* Name;
        std::function<Task<>()> Save;
        std::string Target;
        std::string Asked;
    };
    // The lambdas in the table hold this reference, so it is declared before them and lives as
    // long as they do.
    FilesViewModel& files = vm_->Features().FilesFeature();
    const std::vector<Case> cases = {
        {"save as", [&] { return files.SaveAsExecuteAsync(); }, other, "other.zamo"},
        {"save a copy", [&] { return files.SaveCopyExecuteAsync(); }, other, "other.zamo"},
        {"native option of the flat warning", [&] { return files.SaveAsExecuteAsync(); }, otherDurv, "pic.durv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // In the flat case the user picks pic.png but ends up writing pic.durv. The question must
        // be about the second, which did not come from the picker.
        const bool viaFlat = c.Target == otherDurv;
        const std::string picked = viaFlat ? PathOf("pic.png") : c.Target;
        const std::string before = test::ReadText(c.Target);
        // The refusal goes first: it must leave file, path and unsaved state as they were, so the
        // agreed save then starts from the same situation.
        for (const bool yes : {false, true}) {
            host_.ReplaceQuestions.clear();
            host_.SavePaths.push_back(picked);
            if (viaFlat) {
                host_.FormatOptions.push_back(ImageSaveOptions{});
                host_.FlatAnswers.push_back({WarningChoice::SwitchToDurv, false});
            }
            host_.ReplaceAnswers.push_back(yes);
            Run(c.Save());
            // Exactly one question, naming the file without its folder.
            EXPECT_EQ(host_.ReplaceQuestions, std::vector<std::string>{c.Asked});
            if (!yes) {
                EXPECT_EQ(test::ReadText(c.Target), before);
                EXPECT_EQ(tab->FilePath(), PathOf("mine.zamo"));
                EXPECT_TRUE(tab->IsDirty());
            } else {
                EXPECT_NE(test::ReadText(c.Target), before);
            }
        }
        if (viaFlat) {
            EXPECT_FALSE(fs::exists(PathOf("pic.png")));
        }
        // Put the tab back on its own file for the next case.
        tab->SetFilePath(PathOf("mine.zamo"));
        // The agreed save cleared the flag, and the next case checks that a refused save leaves
        // the tab unsaved, so it has to be set again.
        MutableEngine(*tab->Engine()).MutableDocument().Modified = true;
        // The old text goes back as well: the first two cases share other.zamo, and the second
        // must find it as the first did.
        test::WriteText(c.Target, before);
    }

    // Its own file, and a new one, are written without a question.
    host_.ReplaceQuestions.clear();
    // The tab's own file now exists with older contents. No replace answer is queued, so a
    // question here would both be recorded and stop the save.
    test::WriteText(PathOf("mine.zamo"), "an earlier save");
    host_.SavePaths.push_back(PathOf("mine.zamo"));
    Run(files.SaveAsExecuteAsync());
    host_.SavePaths.push_back(PathOf("fresh.zamo"));
    Run(files.SaveAsExecuteAsync());
    EXPECT_TRUE(host_.ReplaceQuestions.empty());
    EXPECT_NE(test::ReadText(PathOf("mine.zamo")), "an earlier save");
    EXPECT_TRUE(fs::exists(PathOf("fresh.zamo")));
    EXPECT_EQ(tab->FilePath(), PathOf("fresh.zamo"));
}

TEST_F(DocumentFilesTest, SavesThatCannotGoAheadSayWhyAndLeaveTheOldFileAndTheDocument) {
    // Prepare runs inside the loop and not when the table is built, because the last case changes
    // the backup setting and puts files in place. StatusStart is only the beginning of the
    // message, as the rest gives a reason or a path.
    struct Case {
        const char* Name;
        std::function<std::string()> Prepare;  // gives the target
        std::string StatusStart;
    };
    const std::vector<Case> cases = {
        {"no extension", [this] { return PathOf("noext"); }, "File name has no extension"},
        {"vanished folder", [this] { return PathOf("gone/x.zamo"); }, "Save failed: "},
        {"backup folder blocked",
         [this] {
             // The backup folder is set to a path where an ordinary file stands, so no directory
             // can be used there. The target has to exist already, otherwise there would be
             // nothing to back up and the save would not reach this failure.
             test::WriteText(folder_.Path() / "blocker", "file");
             vm_->Features().FilesFeature().SaveSettings.BackupDirectory = (folder_.Path() / "blocker").string();
             test::WriteText(folder_.Path() / "old.zamo", "previous");
             return PathOf("old.zamo");
         },
         "Save aborted: backup failed ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto tab = OpenTab();
        const std::string target = c.Prepare();
        // For the first two cases there is no target, so this compares a missing file before and
        // after; for the third it holds "previous".
        const std::string before = test::ReadText(target);
        host_.SavePaths.push_back(target);
        // Replacing the file there is agreed to; what stops the save comes after.
        if (fs::exists(target)) host_.ReplaceAnswers.push_back(true);
        Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
        EXPECT_TRUE(vm_->StatusMessage().starts_with(c.StatusStart)) << vm_->StatusMessage();
        EXPECT_EQ(test::ReadText(target), before);
        EXPECT_TRUE(tab->IsDirty());
        // A failed Save As must not give the tab the path it could not write.
        EXPECT_FALSE(tab->FilePath());
    }
    // The loop ends with the backup case, so its message is still in the status line. Moving that
    // case elsewhere in the table would break this check.
    EXPECT_TRUE(vm_->StatusMessage().ends_with("). Original file untouched."));
}

// A file made read-only (chmod a-w) is refused before any question, in the
// interface's language, with no backup of it taken; Save As elsewhere works.
TEST_F(DocumentFilesTest, AFileMadeReadOnlyIsNotReplacedAndSaveAsStillSavesElsewhere) {
    // SaveAs picks the way in: true gives the read-only file through the picker to a tab without a
    // path, false makes it the tab's own file and saves in place. Both must end in the same
    // message.
    struct Case {
        const char* Name;
        const char* File;
        const char* Language;
        bool SaveAs;
        std::string Status;
    };
    const std::vector<Case> cases = {
        {"layered, in place", "kept.zamo", "en", false,
         "Save failed: kept.zamo is read-only, so it was not replaced; use Save As to save the document elsewhere"},
        {"flat, in place", "kept.png", "en", false,
         "Save failed: kept.png is read-only, so it was not replaced; use Save As to save the document elsewhere"},
        {"chosen in Save As", "kept.zamo", "en", true,
         "Save failed: kept.zamo is read-only, so it was not replaced; use Save As to save the document elsewhere"},
        {"in German", "kept.zamo", "de", false,
         "Speichern fehlgeschlagen: kept.zamo ist schreibgeschützt und wurde nicht ersetzt; speichern Sie das "
         "Dokument mit „Speichern unter“ an einem anderen Ort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = PathOf(c.File);
        test::WriteText(path, "the user's own file");
        // Write permission is taken from the file, not from its folder. On POSIX a rename over
        // such a file succeeds as long as the folder is writable, so the refusal depends on
        // looking at the file's own permissions.
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        auto tab = OpenTab(c.SaveAs ? std::nullopt : std::optional<std::string>(path));
        language_.Show(c.Language);
        if (c.SaveAs) {
            host_.SavePaths.push_back(path);
            Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
        } else {
            // No answer of any kind is queued here, and the two empty lists below show that the
            // refusal came before the warnings were reached.
            EXPECT_FALSE(Run(vm_->Features().FilesFeature().SaveDocumentWithPickerAsync(tab)));
        }
        language_.Show("en");
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(test::ReadText(path), "the user's own file");
        EXPECT_TRUE(host_.FlatRequests.empty());
        EXPECT_TRUE(host_.ConversionLosses.empty());
        EXPECT_TRUE(tab->IsDirty());
        // No backup of it was taken either.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
        // The refusal leaves the tab's path alone: still none for Save As, still the read-only
        // file for a save in place.
        EXPECT_EQ(tab->FilePath(), c.SaveAs ? std::nullopt : std::optional<std::string>(path));

        // Elsewhere the same document saves, and the tab takes that file.
        const std::string elsewhere = PathOf(std::string("new-") + c.File);
        host_.SavePaths.push_back(elsewhere);
        // The tab has two layers, so the PNG goes through the options dialog and the loss warning.
        // The native format needs neither, and answers queued for it would remain for a later
        // case.
        if (elsewhere.ends_with(".png")) {
            host_.FormatOptions.push_back(ImageSaveOptions{});
            host_.FlatAnswers.push_back(FlatWarningAnswer{WarningChoice::ProceedFlat, false});
        }
        Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
        EXPECT_TRUE(vm_->StatusMessage().starts_with("Saved ")) << vm_->StatusMessage();
        EXPECT_TRUE(fs::exists(elsewhere));
        EXPECT_EQ(tab->FilePath(), elsewhere);
        host_.FlatRequests.clear();
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        // Emptying the folder is what lets the next case expect exactly one entry in it, the
        // read-only file.
        for (const auto& entry : fs::directory_iterator(folder_.Path())) fs::remove(entry.path());
    }
}

// The first save sets up the file to protect. The second is made to fail during the write, and the
// old bytes must still be there afterwards.
TEST_F(DocumentFilesTest, AWriteCutShortByAFullDiskKeepsThePreviousFile) {
    auto tab = OpenTab();
    const std::string path = PathOf("big.zamo");
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    const std::string saved = test::ReadText(path);
    ASSERT_FALSE(saved.empty());

    // A file-size limit makes the next write fail part-way, as a full disk
    // does, without needing a file system of its own. Without backups the
    // old file is the only copy there is.
    vm_->Features().FilesFeature().SaveSettings.BackupsEnabled = false;
    auto& layer = *MutableEngine(tab->Engine()).MutableDocument().Layers.back();
    // Noise instead of a nearly empty layer, so that the new file compresses badly and is sure to
    // pass the limit set below.
    for (size_t i = 0; i < layer.Pixels.size(); ++i) layer.Pixels[i] = static_cast<uint8_t>(i * 7919 >> 3);
    MutableEngine(tab->Engine()).MutableDocument().Modified = true;
    // The limit holds for the whole process, so the old value is kept to be put back.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write return an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Half the size of the file already saved. Only the soft limit is lowered; the hard one stays,
    // so the process may raise the soft limit again without extra rights.
    small.rlim_cur = saved.size() / 2;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = Run(vm_->Features().FilesFeature().SaveDocumentWithPickerAsync(tab));
    // Limit and handler are restored before the checks. They would otherwise apply to anything
    // else this process writes, and an early return from a failed check would leave them in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(vm_->StatusMessage().starts_with("Save failed: ")) << vm_->StatusMessage();
    EXPECT_EQ(test::ReadText(path), saved);
    EXPECT_TRUE(tab->IsDirty());
    // Whatever is left in the folder must begin with the document's name, so a temporary file
    // under some other name would be reported.
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        EXPECT_TRUE(entry.path().filename().string().starts_with("big.zamo")) << entry.path();
}

// A small file system of the test's own: a 64 KiB tmpfs, where the
// process may mount one.
class SmallFileSystem {
public:
    // Creates the folder and tries to mount a tmpfs on it. Mounting needs rights many environments
    // do not give, so a failure is not an error here: it leaves mounted_ false and the system's
    // reason in reason_ for the skip message.
    explicit SmallFileSystem(const fs::path& at) : path_(at) {
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0) {
            mounted_ = true;
        } else {
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        }
    }
    // Detaching lazily works even if a file in the mount is still open. The object is local to a
    // test body, so it is destroyed before the fixture's folder_, which holds the mount point.
    ~SmallFileSystem() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    // To be checked before Fill or MakeReadOnly is used. Without the mount the path is an ordinary
    // folder, and Fill would fill the disk it lies on.
    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    // Remounts in place with the same size option, keeping the contents. After this Fill can no
    // longer write.
    bool MakeReadOnly() { return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0; }
    // Leaves about `room` bytes free.
    void Fill(uint64_t room) {
        // Writes one file of the size that is to go. With 61440 bytes free and a room of 256 it
        // writes 61184. tmpfs hands out whole pages, so less than the requested room may remain.
        // If no more than that is free to begin with, nothing is written.
        const auto space = fs::space(path_);
        if (space.available > room) {
            std::ofstream filler(path_ / "filler", std::ios::binary);
            filler << std::string(space.available - room, 'x');
        }
    }

private:
    fs::path path_;
    bool mounted_ = false;
    // Stays empty when the mount succeeded.
    std::string reason_;
};

TEST_F(DocumentFilesTest, AFullOrReadOnlyFileSystemFailsTheSaveAndKeepsTheOldFile) {
    // Mounted before the tab is saved, so that doc.zamo lies on the small file system from the
    // start.
    SmallFileSystem small(folder_.Path() / "small");
    if (!small.Mounted()) GTEST_SKIP() << small.Reason();
    auto tab = OpenTab();
    // Without backups the file being replaced is the sole copy, so the comparison with saved shows
    // whether the failed save touched it.
    vm_->Features().FilesFeature().SaveSettings.BackupsEnabled = false;
    const std::string path = (folder_.Path() / "small" / "doc.zamo").string();
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    ASSERT_EQ(vm_->StatusMessage(), "Saved ZAMO to " + path);
    const std::string saved = test::ReadText(path);

    // Break brings about the failure and tells whether it could. Reason is a std::string because
    // strerror may reuse its buffer on the next call.
    struct Case {
        const char* Name;
        std::function<bool()> Break;
        std::string Reason;
    };
    // The order matters: filling needs a writable file system, so read-only comes last. Fill
    // returns nothing, hence the comma expression that yields true after it.
    const Case cases[] = {
        {"full", [&] { return small.Fill(256), true; }, std::strerror(ENOSPC)},
        {"read-only", [&] { return small.MakeReadOnly(); }, std::strerror(EROFS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Break());
        auto& layer = *MutableEngine(tab->Engine()).MutableDocument().Layers.back();
        // Fresh noise in the layer, so that the new file is not the same small one that is already
        // stored. The cast keeps the low byte of the shifted product.
        for (size_t i = 0; i < layer.Pixels.size(); ++i)
            layer.Pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        MutableEngine(tab->Engine()).MutableDocument().Modified = true;
        EXPECT_FALSE(Run(vm_->Features().FilesFeature().SaveDocumentWithPickerAsync(tab)));
        EXPECT_TRUE(vm_->StatusMessage().starts_with("Save failed: ")) << vm_->StatusMessage();
        // The system's own reason must reach the user, not just the fact that the save failed.
        EXPECT_NE(vm_->StatusMessage().find(c.Reason), std::string::npos) << vm_->StatusMessage();
        EXPECT_EQ(test::ReadText(path), saved);
        EXPECT_TRUE(tab->IsDirty());
    }
}

// The two files are made by saving one tab twice under different names, which leaves that tab on
// two.zamo.
TEST_F(DocumentFilesTest, DroppedFilesOpenOneAfterTheOtherInTheirOrder) {
    OpenTab();
    for (const char* name : {"one.zamo", "two.zamo"}) {
        host_.SavePaths.push_back(PathOf(name));
        Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    }
    std::vector<std::string> opened;
    vm_->SetStatusMessage("");
    // Each "Opened" message is collected as it appears, because the status line keeps just the
    // latest and the order of both is what matters.
    auto subscription = vm_->PropertyChanged.Subscribe([&](std::string_view name) {
        if (name == "StatusMessage" && vm_->StatusMessage().starts_with("Opened "))
            opened.push_back(vm_->StatusMessage());
    });
    // The tab saved as two.zamo is closed: a file open in a tab only brings
    // it forward.
    ASSERT_TRUE(vm_->Tabs().CloseTab(vm_->Tabs().FindDocumentForEngine(engines_.Active().get())));
    vm_->OpenDroppedFiles({PathOf("one.zamo"), PathOf("two.zamo")});
    // OpenDroppedFiles gives no task to wait on, so the queue is run until both messages have
    // arrived.
    ui_.RunUntil([&] { return opened.size() == 2; });
    // The callback writes to the local list opened, so it is removed before that list goes out of
    // scope.
    vm_->PropertyChanged.Unsubscribe(subscription);
    EXPECT_EQ(opened, (std::vector<std::string>{"Opened one.zamo", "Opened two.zamo"})) << vm_->StatusMessage();
    const auto active = vm_->Tabs().FindDocumentForEngine(engines_.Active().get());
    ASSERT_TRUE(active);
    EXPECT_EQ(active->FilePath(), PathOf("two.zamo"));
}

// An SVG file holds the SVG objects and free paths of vector layers: a save
// that would leave shapes or paint out names them and writes only when the
// user agrees, and the document stays unsaved, as after any lossy save.
TEST_F(DocumentFilesTest, SavingAsSvgNamesTheShapesAndPaintItLeavesOutBeforeItWrites) {
    // Done before the first save to .svg, as in the other test that writes this format.
    SvgExchange::Install();
    auto tab = OpenTab();
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    auto shapes = Layer::NewVector("Shapes", 8, 6);
    RectShape rect;
    // The rectangle is a shape template, which an SVG save leaves out; the two-point line is a
    // free path, which it writes. One layer thus holds a shape of either kind.
    rect.X2 = 4;
    rect.Y2 = 4;
    FreePathShape line;
    line.Pts = {{1, 1}, {6, 5}};
    line.Stroke = 1;
    std::get<VectorData>(shapes->Data).Shapes = {rect, line};
    doc.Layers.push_back(shapes);
    const std::string path = PathOf("art.svg");
    // Two losses in this order: the template shapes of the vector layer, then the painted layer.
    // The empty bottom layer is not named, since leaving it out loses nothing.
    const std::vector<std::string> lines{
        "SvgShapeTemplates: Rectangles, ellipses, lines, stars and the other shape templates are not written to an "
        "SVG file, which holds only SVG objects and free paths: they are missing when it is opened. (layers: Shapes)",
        "SvgPixelLayers: Painted, text and adjustment layers are not written to an SVG file, which holds only the SVG "
        "objects and free paths of vector layers: they are missing when it is opened. (layers: Ink)"};

    // Taken in turn by the three saves below: a refusal, an agreement, and the agreement for the
    // save in place.
    host_.SvgAnswers = {false, true, true};
    EXPECT_EQ(Run(vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), path, true, false)),
              SaveOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(vm_->StatusMessage(), "SVG export cancelled");
    EXPECT_EQ(Run(vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), path, true, false)),
              SaveOutcome::Saved);
    const std::string written = test::ReadText(path);
    // The points (1, 1) and (6, 5) of the line appear as a move and a line command.
    EXPECT_NE(written.find("<path d=\"M 1 1 L 6 5\""), std::string::npos) << written;
    EXPECT_TRUE(tab->IsDirty());
    // Saving in place asks again.
    EXPECT_EQ(Run(vm_->Features().FilesFeature().InPlaceSaveWithGuardsAsync(tab->Engine(), path)), SaveOutcome::Saved);
    // Three saves, three identical lists: having agreed once does not silence the question.
    EXPECT_EQ(host_.SvgLossLines, (std::vector<std::vector<std::string>>{lines, lines, lines}));

    language_.Show("de");
    // Refused again, so the file and the tab stay as they are and just the translated list is
    // added.
    host_.SvgAnswers = {false};
    Run(vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), path, true, false));
    language_.Show("en");
    ASSERT_EQ(host_.SvgLossLines.size(), 4u);
    // Index 1 is the line about painted layers, the second of the two.
    EXPECT_EQ(host_.SvgLossLines.back()[1],
              "SvgPixelLayers: Gemalte Ebenen, Text- und Einstellungsebenen werden nicht in eine SVG-Datei "
              "geschrieben, die nur die SVG-Objekte und freien Pfade von Vektorebenen enthält: Beim Öffnen fehlen "
              "sie. (Ebenen: Ink)");

    // What the file keeps whole is saved without a question.
    std::get<VectorData>(shapes->Data).Shapes = {line};
    // The vector layer was added last, which puts Ink at the second place from the end. Its pixels
    // are cleared to fully transparent, so that it holds nothing to lose.
    Layer& ink = *doc.Layers[doc.Layers.size() - 2];
    std::fill(ink.Pixels.begin(), ink.Pixels.end(), uint8_t{0});
    ink.MarkContentChanged();
    EXPECT_EQ(Run(vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), path, true, false)),
              SaveOutcome::Saved);
    // Still the four lists from before, so this save asked nothing. Having lost nothing, it also
    // leaves the tab clean.
    EXPECT_EQ(host_.SvgLossLines.size(), 4u);
    EXPECT_FALSE(tab->IsDirty());
}

// Every format row writes through the save flow and reads back through the
// open flow: the layered rows keep both layers, the others the picture.
TEST_F(DocumentFilesTest, EveryFormatRowSavesAndOpensThroughTheFileFlows) {
    SvgExchange::Install();
    // Codec is the reader and writer the extension is expected to lead to; two extensions may
    // share one.
    struct Case {
        const char* Extension;
        FileCodec Codec;
    };
    const Case cases[] = {
        {"zamo", FileCodec::Native}, {"dq", FileCodec::Native}, {"psd", FileCodec::Psd},    {"psb", FileCodec::Psd},
        {"kra", FileCodec::Kra},     {"svg", FileCodec::Svg},   {"png", FileCodec::Raster}, {"qoi", FileCodec::Raster},
    };
    // Collects the codecs the cases reached, to be compared with the full list of formats at the
    // end.
    std::set<FileCodec> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Extension);
        const FileFormatRow& row = FileFormats::ForExtension(c.Extension);
        ASSERT_EQ(row.Codec, c.Codec);
        covered.insert(row.Codec);
        // A layered format gets the two-layer tab and a flat one the single-layer tab, so that
        // neither loses anything and no warning comes up.
        auto tab = row.Layered ? OpenTab() : OpenFlatTab();
        // Taken before the save, as the tab is closed before its file is opened again.
        const std::vector<uint8_t> composite = tab->Engine()->CompositePixels();
        const std::string path = PathOf(std::string("round.") + c.Extension);
        // Options are queued just for formats that show the dialog. An unused entry would be taken
        // by a later format and hide a missing one.
        if (ImageSaveOptions::HasOptionsFor(c.Extension)) host_.FormatOptions.push_back(ImageSaveOptions{});
        EXPECT_EQ(Run(vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), path, true, false)),
                  SaveOutcome::Saved)
            << vm_->StatusMessage();
        EXPECT_TRUE(host_.FlatRequests.empty());
        EXPECT_FALSE(tab->IsDirty());
        EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
        if (row.Codec == FileCodec::Svg) {
            // The SVG reader takes paths, not the raster pictures the writer
            // embeds: the file is read back as a green square path.
            EXPECT_NE(test::ReadText(path).find("<svg"), std::string::npos);
            // The path runs around the whole 8 by 6 canvas, so the pixel checked below is covered
            // whatever the writer produced.
            test::WriteText(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6">)"
                                  R"(<path d="M0 0H8V6H0Z" fill="#00ff00"/></svg>)");
        }

        ASSERT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path))) << vm_->StatusMessage();
        Engine& reopened = MutableEngine(vm_->ActiveEngine());
        EXPECT_EQ(reopened.GetDocument().Width, 8);
        EXPECT_EQ(reopened.GetDocument().Height, 6);
        if (row.Layered) {
            EXPECT_EQ(reopened.GetDocument().Layers.size(), 2u);
        }
        const std::vector<uint8_t> pixels = reopened.Rendering().GetCompositePixels();
        if (row.Codec == FileCodec::Svg) {
            ASSERT_EQ(pixels.size(), composite.size());
            // Pixel 9 in rows of 8 is (1, 1), the one OpenFlatTab painted green. Its four bytes
            // start at 4 * 9 = 36.
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4 * 9, pixels.begin() + 4 * 10),
                      (std::vector<uint8_t>{0, 255, 0, 255}));
        } else {
            EXPECT_EQ(pixels, composite);
        }
    }
    // A set counts each codec once: the eight extensions lead to five. A format row added to the
    // table without a case here makes the sizes differ.
    EXPECT_EQ(covered.size(), FileFormats::All().size()) << "a row without a case";
    // A PSB is the large document form, not a PSD under another name.
    EXPECT_EQ(test::ReadText(PathOf("round.psb")).substr(4, 2), std::string("\0\2", 2));
    // Bytes 4 and 5 hold the big-endian version, 1 for PSD and 2 for PSB. The strings are given a
    // length because they begin with a zero byte, at which they would otherwise end.
    EXPECT_EQ(test::ReadText(PathOf("round.psd")).substr(4, 2), std::string("\0\1", 2));
}

// One damaged file and two missing ones, one flat and one native, must all fail in the same
// manner: a status line, a single message naming the file, and no tab or document left over.
TEST_F(DocumentFilesTest, OpeningADamagedOrMissingFileNamesTheProblemAndOpensNothing) {
    test::WriteText(folder_.Path() / "broken.zamo", "not a document");
    for (const std::string name : {"broken.zamo", "missing.png", "missing.zamo"}) {
        SCOPED_TRACE(name);
        // Both counts are taken before the attempt. An engine created for the load and not removed
        // would show in the second even if no tab was added.
        const size_t tabs = vm_->Tabs().OpenDocuments().size();
        const size_t documents = engines_.Documents().size();
        host_.Messages.clear();
        EXPECT_FALSE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(PathOf(name))));
        EXPECT_TRUE(vm_->StatusMessage().starts_with("Open failed: ")) << vm_->StatusMessage();
        ASSERT_EQ(host_.Messages.size(), 1u);
        EXPECT_TRUE(host_.Messages[0].starts_with("Open failed: " + name + ": ")) << host_.Messages[0];
        EXPECT_EQ(vm_->Tabs().OpenDocuments().size(), tabs);
        EXPECT_EQ(engines_.Documents().size(), documents);
        // The busy flag must be cleared on failure too, as an open that finds it set is refused.
        EXPECT_FALSE(vm_->IsFileOperationBusy());
    }
    // The notice's title is in the user's language, as the status line is.
    language_.Show("de");
    host_.Messages.clear();
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(PathOf("missing.png"))));
    ASSERT_EQ(host_.Messages.size(), 1u);
    EXPECT_TRUE(host_.Messages[0].starts_with("Öffnen fehlgeschlagen: missing.png: ")) << host_.Messages[0];
}

// The reason a reader gives for a damaged file reads in the user's language
// beside the notice's head, with the file's own details as they are.
TEST_F(DocumentFilesTest, ADamagedFilesReasonReadsInTheUsersLanguage) {
    struct Case {
        const char* Name;
        // A std::string and not a char pointer, because several contents hold zero bytes. Those
        // are built with an explicit length.
        std::string Bytes;
        const char* English;
        const char* German;
    };
    // The numbers in the messages follow from the bytes. short.psd ends after signature and
    // version, 4 + 2 bytes, so the next read of 6 starts at position 6 of 6. In later.zamo the
    // version is taken from " gar", the bytes 20 67 61 72, which read little-endian are 0x72616720
    // = 1918986016.
    const Case cases[] = {
        {"short.psd", std::string("8BPS\0\1", 6), "Read(6) at pos 6 exceeds length 6",
         "Die Datei endet zu fr\u00FCh: 6 Bytes ab Position 6 gelesen, sie ist aber nur 6 Bytes lang"},
        {"other.psd", "8BIM and more", "Not a PSD/PSB document: expected the 8BPS file signature.",
         "Kein PSD/PSB-Dokument: Die Dateisignatur 8BPS fehlt."},
        {"cut.png", "\x89PNG\r\n\x1a\ngarbage", "The image format could not be recognised.",
         "Das Bildformat wurde nicht erkannt."},
        {"empty.svg", "<svg width='4' height='4'></svg>", "SVG contains no convertible path elements",
         "Das SVG enth\u00E4lt keine umwandelbaren Pfadelemente"},
        {"later.zamo", "ZAMO garbage", "Unsupported ZAMO version: 1918986016",
         "Nicht unterst\u00FCtzte ZAMO-Version: 1918986016"},
        // A PSD whose header promises more layer data than the file holds.
        {"cut-layers.psd",
         std::string("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\1\0\0\0\1\0\x08\0\3"
                     "\0\0\0\0\0\0\0\0\0\0\x03\xE8",
                     38),
         "The layer and mask information section runs past the end of the file.",
         "Der Abschnitt mit den Ebenen- und Maskeninformationen reicht \u00FCber das Dateiende hinaus."},
        {"bad.ico", std::string("\0\0\7\0\1\0", 6), "Invalid ICO file header.", "Ung\u00FCltiger ICO-Dateikopf."},
        {"other.qoi", "not a qoi image", "Not a QOI image: expected the 'qoif' magic.",
         "Kein QOI-Bild: Die Kennung 'qoif' fehlt."},
        {"short.tga", "TGA", "TGA is shorter than its 18-byte header.",
         "Die TGA-Datei ist k\u00FCrzer als ihr 18 Byte langer Dateikopf."},
        {"cut.ppm", "P6\n4 4\n255\nabc", "PNM binary data is truncated.",
         "Die bin\u00E4ren PNM-Daten sind abgeschnitten."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // cut-layers.psd is a complete 26-byte header, two empty sections of 4 bytes each, and a
        // layer section whose length says 0x3E8 = 1000 although the file ends there, at byte 38.
        test::WriteText(folder_.Path() / c.Name, c.Bytes);
        for (const auto& [language, reason] : {std::pair{"en", c.English}, std::pair{"de", c.German}}) {
            language_.Show(language);
            host_.Messages.clear();
            EXPECT_FALSE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(PathOf(c.Name))));
            ASSERT_EQ(host_.Messages.size(), 1u);
            // Only the end is compared: the file's name followed by the reason. The head of the
            // notice is covered by the test on damaged and missing files.
            EXPECT_TRUE(host_.Messages[0].ends_with(std::string(c.Name) + ": " + reason)) << host_.Messages[0];
            EXPECT_TRUE(vm_->StatusMessage().ends_with(reason)) << vm_->StatusMessage();
        }
    }
    // A damaged KRA names the archive library's own words as they are.
    test::WriteText(folder_.Path() / "broken.kra", "PK\3\4garbage");
    // The loop above ended with German, and the language is left so: the sentence expected for the
    // KRA file is the German one.
    host_.Messages.clear();
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(PathOf("broken.kra"))));
    ASSERT_EQ(host_.Messages.size(), 1u);
    EXPECT_NE(host_.Messages[0].find(": broken.kra: Kein KRA-Archiv: "), std::string::npos) << host_.Messages[0];
}

// Relies on a task running up to its first wait when the command is called, and going on only when
// the queue is pumped. That leaves the first open unfinished while the second is tried.
TEST_F(DocumentFilesTest, AnOpenStartedWhileAnotherIsLoadingIsRefusedAndChangesNothing) {
    auto source = OpenTab();
    const std::string first = PathOf("first.zamo"), second = PathOf("second.zamo");
    // Written through the engine directly, so neither the tab's path nor its state changes and the
    // number of tabs can be compared.
    MutableEngine(source->Engine()).Files().SaveNative(first);
    MutableEngine(source->Engine()).Files().SaveNative(second);
    const size_t tabs = vm_->Tabs().OpenDocuments().size();

    Task<bool> loading = vm_->Features().FilesFeature().OpenDocumentAsync(first);
    ASSERT_FALSE(loading.IsCompleted());
    EXPECT_TRUE(vm_->IsFileOperationBusy());
    Task<bool> refused = vm_->Features().FilesFeature().OpenDocumentAsync(second);
    // Complete without any pumping: the refusal is decided at once and is not queued behind the
    // first open.
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result());
    EXPECT_EQ(vm_->StatusMessage(), "A file operation is already in progress");

    EXPECT_TRUE(Run(std::move(loading)));
    EXPECT_EQ(vm_->StatusMessage(), "Opened first.zamo");
    EXPECT_FALSE(vm_->IsFileOperationBusy());
    // One tab more, for the first file alone. The refused one is not opened later either.
    EXPECT_EQ(vm_->Tabs().OpenDocuments().size(), tabs + 1);
    EXPECT_EQ(vm_->Tabs().OpenDocuments().back()->FilePath(), first);
}

TEST_F(DocumentFilesTest, ATabClosedWhileItsSaveWaitsForAnAnswerWritesNothing) {
    auto tab = OpenTab();
    // A second tab remains open, so closing the first does not empty the workspace.
    OpenTab();
    // The warning is answered only after the tab has been closed.
    TaskSource<FlatWarningAnswer> late;
    // With this set, the warning waits for late instead of taking an answer from the queue. It can
    // so be held open while the tab is closed.
    host_.PendingFlatAnswer = &late;
    host_.FormatOptions.push_back(ImageSaveOptions{});
    auto save = vm_->Features().FilesFeature().SaveViaUnifiedFlowAsync(tab->Engine(), PathOf("late.png"), true, false);
    EXPECT_FALSE(save.IsCompleted());
    host_.SaveChoices.push_back(SaveChoice::Discard);
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
    // The answer agrees to the save, but its document is gone. The flow must look again after the
    // wait and end as cancelled, whatever was answered.
    late.SetResult({WarningChoice::ProceedFlat, false});
    EXPECT_EQ(Run(save), SaveOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(PathOf("late.png")));
}

// Goes through the ways a close can end: without a question for a clean tab, cancelled at the
// question, cancelled at the picker, refused for want of a dialog, and discarded.
TEST_F(DocumentFilesTest, ClosingATabAsksOnlyAboutUnsavedWorkAndNeverLeavesTheWorkspaceEmpty) {
    auto clean = OpenTab();
    MutableEngine(clean->Engine()).MutableDocument().Modified = false;
    auto dirty = OpenTab();
    const size_t before = vm_->Tabs().OpenDocuments().size();

    EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(clean)));
    EXPECT_TRUE(host_.ConfirmedTitles.empty());
    EXPECT_EQ(vm_->StatusMessage(), "Document closed");
    EXPECT_EQ(vm_->Tabs().OpenDocuments().size(), before - 1);

    // The first close is stopped by Cancel. The second answers Save, but no path is queued, so the
    // picker counts as cancelled and the close is given up too.
    host_.SaveChoices = {SaveChoice::Cancel, SaveChoice::Save};
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(dirty)));
    // Save, then the picker is cancelled: the tab stays.
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(dirty)));
    EXPECT_EQ(host_.ConfirmedTitles, (std::vector<std::string>{"Untitled", "Untitled"}));
    EXPECT_NE(std::find(vm_->Tabs().OpenDocuments().begin(), vm_->Tabs().OpenDocuments().end(), dirty),
              vm_->Tabs().OpenDocuments().end());

    // Without a way to ask, unsaved work is kept and the close refused. The work is not dropped
    // silently.
    host_.DialogHost = false;
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(dirty)));
    EXPECT_EQ(vm_->StatusMessage(), "Unsaved Changes needs a dialog host in this environment");
    host_.DialogHost = true;

    // The last tabs go: one new empty document takes their place.
    for (auto tab : std::vector(vm_->Tabs().OpenDocuments())) {
        // The loop runs over a copy of the list, because each close changes the original.
        host_.SaveChoices.push_back(SaveChoice::Discard);
        EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
    }
    ASSERT_EQ(vm_->Tabs().OpenDocuments().size(), 1u);
    const auto& fresh = vm_->Tabs().OpenDocuments().front();
    // The replacement is a new 800 by 600 document and not one of the 8 by 6 ones from above.
    EXPECT_EQ(fresh->Engine()->CanvasWidth(), 800u);
    EXPECT_EQ(fresh->Engine()->CanvasHeight(), 600u);
    EXPECT_EQ(fresh->Engine()->DocumentName(), "Untitled");
    EXPECT_EQ(fresh->Engine(), engines_.Active());
    // None of the closes, including the two that chose Save or were refused, wrote a file.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

// A rename raises no change event; the close still asks, since unsaved
// work is read from the document when the tab closes.
TEST_F(DocumentFilesTest, ALayerRenamedWithoutAChangeEventStillAsksBeforeTheTabCloses) {
    auto tab = OpenTab();
    // The flag is cleared first, so that the rename is the one unsaved change the close can find.
    MutableEngine(tab->Engine()).MutableDocument().Modified = false;
    ASSERT_FALSE(tab->IsDirty());
    tab->Engine()->RenameLayer(MutableEngine(tab->Engine()).LayerList().ActiveLayerId(), "Sky");
    // One reply is queued: the recorded title proves that the question was put, and Cancel keeps
    // the tab in the list.
    host_.SaveChoices = {SaveChoice::Cancel};
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
    EXPECT_EQ(host_.ConfirmedTitles, (std::vector<std::string>{"Untitled"}));
    EXPECT_NE(std::find(vm_->Tabs().OpenDocuments().begin(), vm_->Tabs().OpenDocuments().end(), tab),
              vm_->Tabs().OpenDocuments().end());
}

// The tabs have paths but no files yet, so a file on disk afterwards shows which of them was
// saved.
TEST_F(DocumentFilesTest, ExitAsksAboutEachUnsavedTabInOrderAndStopsAtCancel) {
    auto first = OpenTab(PathOf("one.zamo"));
    auto second = OpenTab(PathOf("two.zamo"));
    auto third = OpenTab(PathOf("three.zamo"));
    // The first tab is saved to its own path without a picker; Cancel at the second ends the exit,
    // so the third is not asked about. Work saved before the cancel stays saved.
    host_.SaveChoices = {SaveChoice::Save, SaveChoice::Cancel};
    EXPECT_FALSE(Run(vm_->Features().FilesFeature().NotifyAndCloseAllAsync()));
    EXPECT_EQ(host_.ConfirmedTitles.size(), 2u);
    EXPECT_EQ(host_.ConfirmedTitles[0], "one.zamo");
    EXPECT_TRUE(fs::exists(PathOf("one.zamo")));
    EXPECT_FALSE(first->IsDirty());
    EXPECT_TRUE(second->IsDirty());

    host_.ConfirmedTitles.clear();
    // Two answers are enough now: one.zamo became clean in the first attempt and is passed over.
    host_.SaveChoices = {SaveChoice::Discard, SaveChoice::Discard};
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().NotifyAndCloseAllAsync()));
    EXPECT_EQ(host_.ConfirmedTitles, (std::vector<std::string>{"two.zamo", "three.zamo"}));
    EXPECT_FALSE(fs::exists(PathOf("two.zamo")));
}

TEST_F(DocumentFilesTest, AutosaveWritesLayeredFilesWithoutPromptsAndLeavesFlatReadOnlyAndUntitledOnesAlone) {
    // Five tabs for five situations: a layered file that can be written, a flat one, one without a
    // path, one whose folder does not exist, and one that is read-only.
    auto native = OpenTab(PathOf("a.zamo"));
    auto flat = OpenTab(PathOf("b.png"));
    auto untitled = OpenTab();
    auto failing = OpenTab(PathOf("gone/c.zamo"));
    auto readOnly = OpenTab(PathOf("d.zamo"));
    test::WriteText(folder_.Path() / "a.zamo", "earlier");
    test::WriteText(folder_.Path() / "d.zamo", "the user's own");
    fs::permissions(folder_.Path() / "d.zamo", fs::perms::owner_read);
    vm_->SetAutoSaveMinutes(2);
    // The test moves the clock itself, by exactly the interval set above, and then runs the work
    // that fell due.
    ui_.AdvanceBy(std::chrono::minutes(2));
    ui_.RunPending();
    // The 2 are a.zamo, which was written, and gone/c.zamo, which failed. The flat, the untitled
    // and the read-only tab are passed over and are not counted as attempts.
    EXPECT_EQ(vm_->StatusMessage(), "Auto-save wrote 1 of 2 documents; see the status for details.");
    EXPECT_FALSE(native->IsDirty());
    EXPECT_TRUE(flat->IsDirty());
    EXPECT_TRUE(untitled->IsDirty());
    EXPECT_FALSE(fs::exists(PathOf("b.png")));
    EXPECT_TRUE(readOnly->IsDirty());
    EXPECT_EQ(test::ReadText(folder_.Path() / "d.zamo"), "the user's own");
    EXPECT_TRUE(host_.FlatRequests.empty());
    // The user's earlier version stays as the original; the ring is not
    // churned by the timer.
    EXPECT_EQ(test::ReadText(folder_.Path() / "a.zamo~orig~"), "earlier");
    // Contrast this with the ~orig~ file checked just above: the first autosave keeps the earlier
    // version there and makes no numbered backup.
    EXPECT_FALSE(fs::exists(folder_.Path() / "a.zamo~1~"));

    // Zero minutes turns autosave off and stops its timer.
    vm_->SetAutoSaveMinutes(0);
    EXPECT_FALSE(vm_->Features().FilesFeature().AutoSave()->IsRunning());
}

// Three stages share the stored draft: it is made for the unsaved tab, removed when that tab is
// saved, then made again and picked up by a second view model standing in for the next start.
TEST_F(DocumentFilesTest, TheDraftFollowsTheUnsavedTabGoesOnceItIsSavedAndOpensAgainAfterARestart) {
    auto alpha = OpenTab();
    MutableEngine(alpha->Engine()).MutableDocument().Name = "Alpha";
    auto beta = OpenTab();
    // The active tab is made clean on purpose. Alpha, in the background, is then the one with work
    // to protect.
    MutableEngine(beta->Engine()).MutableDocument().Modified = false;
    ASSERT_EQ(engines_.Active(), beta->Engine());
    // Enough time for the draft timer to fall due. The capture it starts is not finished when this
    // returns, hence the wait that follows.
    ui_.AdvanceBy(std::chrono::seconds(15));
    // The draft is written on a worker; its result comes back through the queue.
    const auto captured = [&] {
        return !vm_->Features().FilesFeature().Recovery().RecoveryService().IsCaptureRunning();
    };
    ASSERT_TRUE(ui_.RunUntil(captured));
    std::optional<RecoveryDraftMetadata> draft;
    // Fills draft when there is one; the ASSERT guards the dereference below.
    ASSERT_TRUE(vm_->Features().FilesFeature().Recovery().RecoveryService().HasPendingRecovery(draft));
    // The clean active tab does not stand in for the one with unsaved work.
    EXPECT_EQ(draft->DocumentName, "Alpha");

    host_.SavePaths.push_back(PathOf("alpha.zamo"));
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().SaveDocumentWithPickerAsync(alpha)));
    EXPECT_FALSE(vm_->Features().FilesFeature().Recovery().HasPendingRecoveryDraft());

    // Painted after the save, so the draft now differs from alpha.zamo, and recovering it can be
    // told from reading the file.
    Paint(*alpha->Engine(), 5, 1, {0, 0, 255, 255});
    ui_.AdvanceBy(std::chrono::seconds(15));
    ASSERT_TRUE(ui_.RunUntil(captured));
    ASSERT_TRUE(vm_->Features().FilesFeature().Recovery().HasPendingRecoveryDraft());
    // A copy of the pixels as edited, to compare with what the recovered document holds.
    const auto edited = alpha->Engine()->Engine().GetDocument().Layers.back()->Pixels;

    // The next start, over the same settings, finds the draft.
    ManualUiDispatcher ui;
    // The new view model uses these engines and this dispatcher, so they are declared first and
    // are destroyed after it.
    EngineManager engines(ui);
    MainViewModel next(engines, ui, i18n_);
    ASSERT_TRUE(next.Features().FilesFeature().Recovery().HasPendingRecoveryDraft());
    ASSERT_TRUE(next.Features().FilesFeature().Recovery().RecoverDraft());
    const auto recovered = next.Tabs().FindDocumentForEngine(engines.Active().get());
    ASSERT_TRUE(recovered);
    // It keeps the file it came from, so Save writes there again.
    EXPECT_EQ(recovered->FilePath(), PathOf("alpha.zamo"));
    EXPECT_TRUE(recovered->IsDirty());
    // Lower case, after the file: the document was named "Alpha" before it was saved as
    // alpha.zamo.
    EXPECT_EQ(recovered->Engine()->DocumentName(), "alpha");
    EXPECT_EQ(recovered->Engine()->Engine().GetDocument().Layers.back()->Pixels, edited);
    EXPECT_EQ(next.StatusMessage(), "Recovered alpha.zamo");
    // No step of the recovered history is what the file holds.
    recovered->Engine()->AddLayer("Edit");
    // An undo back to the recovered state must not make the tab clean, because that state has not
    // been written to alpha.zamo. Compare the copy test, where undoing to the saved step does.
    recovered->Engine()->Undo();
    EXPECT_TRUE(recovered->IsDirty()) << "an edit undone";
    // Recovering does not throw the draft away before the work is saved.
    EXPECT_TRUE(next.Features().FilesFeature().Recovery().HasPendingRecoveryDraft());
    // Discarded through the second view model and then looked up through the first: both see the
    // same stored draft.
    next.Features().FilesFeature().Recovery().DiscardRecoveryDraft();
    EXPECT_FALSE(vm_->Features().FilesFeature().Recovery().HasPendingRecoveryDraft());
}

}  // namespace
}  // namespace zamo
