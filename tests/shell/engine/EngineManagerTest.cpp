/*
 * Opens, registers, activates and closes documents through the engine manager and checks what it
 * lists, which events it raises, what it logs and what the canvas gets to show. The fixture
 * records log lines and manager events in the order they arrive, so a test clears the events after
 * its set-up and compares the exact sequence that follows. Time is driven by hand through the
 * dispatcher, which makes the delayed memory reclaim after a close exact to the millisecond. The
 * last tests open PNG files and follow the pixel storage shared between layer, renderer and shown
 * bitmap through an edit and back.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {
namespace {

// A manager whose open log goes to a folder of the test's own.
struct ManagerFixture {
    // Members are destroyed in reverse order: the manager goes before the dispatcher and the log
    // it was built with, and the folder goes last.
    TempFolder Folder;
    FakeEnvironment Env;
    std::unique_ptr<EnginePerformanceEvents> Log;
    ManualUiDispatcher Ui;
    std::unique_ptr<EngineManager> Manager;
    std::vector<std::string> Lines;
    // Holds "documents" for a change of the list and "active" with a name, or "none", for a change
    // of the active document.
    std::vector<std::string> Events;
    ScopedSubscription onLine, onDocuments, onActive;

    ManagerFixture() {
        // Has to be set before the log is built from Env; the log then lands in
        // state/zamo/open.log below the test's folder.
        Env.Variables["XDG_STATE_HOME"] = (Folder.Path() / "state").string();
        Log = std::make_unique<EnginePerformanceEvents>(Env);
        Manager = std::make_unique<EngineManager>(Ui, *Log);
        // The line arrives as a view, so its text is copied to outlive the callback.
        onLine = ScopedSubscription(Log->Written, [this](std::string_view line) { Lines.emplace_back(line); });
        onDocuments = ScopedSubscription(Manager->DocumentsChanged, [this] { Events.push_back("documents"); });
        onActive = ScopedSubscription(Manager->ActiveChanged, [this] {
            // Reads Active() during the callback, so the recorded name also shows that the manager
            // had switched before it raised the event.
            Events.push_back(Manager->Active() ? "active " + Manager->Active()->DocumentName() : "active none");
        });
    }
    // Ends the callbacks while the manager, the log and the two vectors they use are still alive.
    ~ManagerFixture() {
        onActive.Reset();
        onDocuments.Reset();
        onLine.Reset();
    }

    // The name is set after the manager has opened and announced the document, so the events of
    // the opening do not carry it. Tests that compare events clear them after calling this.
    EngineManager::ServicePtr Named(const std::string& name) {
        auto service = Manager->OpenEmpty(20, 10);
        MutableEngine(service).MutableDocument().Name = name;
        return service;
    }
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = Folder.Path() / name;
        AtomicWriteFile(path, bytes);
        return path;
    }
};

// Gives the bytes of a 12 x 8 document with two layers, numbers the callers check after loading.
// It leaves saved.zamo behind in the folder, and a second call there writes the same name.
std::vector<uint8_t> NativeFileBytes(const std::filesystem::path& folder) {
    Engine engine("Saved", 12, 8, false);
    engine.LayerList().AddLayer("Second");
    const auto path = folder / "saved.zamo";
    engine.Files().SaveNative(path);
    return ReadFileBytes(path, 1u << 24);
}

// Returns the message of a standard exception, or an empty string when nothing was thrown.
// Something thrown that is not a std::exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& open) {
    try {
        open();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(EngineManagerTest, FilesAreLoadedByTheirLowerCasedExtension) {
    ManagerFixture f;
    const std::vector<uint8_t> native = NativeFileBytes(f.Folder.Path());
    const std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case {
        std::string name;
        // Refers to one of the two vectors above, which outlive the table.
        const std::vector<uint8_t>& bytes;
        std::string error;  // empty: the open succeeds
    };
    // The garbage is the same for each failing name, so the differing messages show that the
    // extension picked the loader. Mixed case such as "PSB" and "Kra" has to reach the same loader
    // as lower case.
    const Case cases[] = {
        {"picture.PSB", garbage, "Not a PSD/PSB document: expected the 8BPS file signature."},
        {"picture.psd", garbage, "Not a PSD/PSB document: expected the 8BPS file signature."},
        {"painting.Kra", garbage, "Not a KRA archive: Not a zip archive"},
        {"drawing.svgz", garbage, "The SVGZ data is not valid gzip data: incorrect header check"},
        {"drawing.SVG", garbage, "SVG contains no convertible path elements"},
        {"legacy.dq", native, ""},
        {"document.DURV", native, ""},
        {"document.zamo", native, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = f.Write(c.name, c.bytes);
        // Opening by path and opening by bytes with a name must agree, down to the text of the
        // error.
        for (bool fromBytes : {false, true}) {
            EngineManager::ServicePtr service;
            // The service is assigned inside the lambda, so it stays null when the open throws.
            const std::string error = ErrorOf([&] {
                service = fromBytes ? f.Manager->OpenFromBytesDetached(c.bytes, c.name)
                                    : f.Manager->OpenFromFileDetached(path);
            });
            EXPECT_EQ(error, c.error);
            if (c.error.empty()) {
                ASSERT_TRUE(service);
                // The size and layer count written by NativeFileBytes: the file was read as a
                // native document under each of these names.
                EXPECT_EQ(service->CanvasWidth(), 12u);
                EXPECT_EQ(service->Layers().size(), 2u);
                EXPECT_FALSE(service->PublishedPresentation());  // detached: not composited
            }
        }
    }
    // Detached opens leave the manager untouched, the successful ones included.
    EXPECT_TRUE(f.Manager->Documents().empty());
    EXPECT_TRUE(f.Events.empty());
}

// An SVG file opens as one vector layer on the canvas its markup declares.
TEST(EngineManagerTest, AnSvgFileOpensAsOneVectorLayer) {
    ManagerFixture f;
    // The rectangle is 9 x 9, smaller than the declared 30 x 20, so a canvas sized to the shape
    // would be caught.
    const std::string markup =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect width=\"9\" height=\"9\"/></svg>";
    const std::vector<uint8_t> bytes(markup.begin(), markup.end());
    const auto path = f.Write("drawing.svg", bytes);
    for (bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes);
        const EngineManager::ServicePtr service =
            fromBytes ? f.Manager->OpenFromBytesDetached(bytes, "drawing.svg") : f.Manager->OpenFromFileDetached(path);
        ASSERT_TRUE(service);
        EXPECT_EQ(service->CanvasWidth(), 30u);
        EXPECT_EQ(service->CanvasHeight(), 20u);
        ASSERT_EQ(service->Layers().size(), 1u);
        EXPECT_EQ(service->Layers()[0].Kind, LayerType::Vector);
    }
}

TEST(EngineManagerTest, EveryLoadIsLoggedAndAFailedOneRegistersNothing) {
    ManagerFixture f;
    const auto noExtension = f.Write("README", {1, 2, 3});
    const std::string error = ErrorOf([&] { f.Manager->OpenFromFile(noExtension); });
    EXPECT_FALSE(error.empty());  // the raster loader's own message
    ASSERT_EQ(f.Lines.size(), 1u);
    // A file without an extension leaves its place in the line empty, hence the two spaces. rfind
    // with position 0 tests for a prefix.
    EXPECT_EQ(f.Lines[0].rfind("[open]  loaded in ", 0), 0u) << f.Lines[0];
    // The line is written although the load threw, and gives 1x1 and one layer as the size.
    EXPECT_NE(f.Lines[0].find(" ms, canvas=1x1, layers=1"), std::string::npos) << f.Lines[0];
    EXPECT_TRUE(f.Manager->Documents().empty());
    EXPECT_TRUE(f.Events.empty());

    // Begins as a PNG does and ends before there is an image to decode.
    const auto damaged = f.Write("broken.png", {0x89, 'P', 'N', 'G', 0, 0});
    EXPECT_FALSE(ErrorOf([&] { f.Manager->OpenFromFile(damaged); }).empty());
    ASSERT_EQ(f.Lines.size(), 2u);
    EXPECT_EQ(f.Lines[1].rfind("[open] .png loaded in ", 0), 0u) << f.Lines[1];

    // Opening from bytes has a tag of its own, and a detached load is logged like the others even
    // though it is not registered.
    f.Manager->OpenFromBytesDetached(NativeFileBytes(f.Folder.Path()), "a.zamo");
    ASSERT_EQ(f.Lines.size(), 3u);
    EXPECT_EQ(f.Lines[2].rfind("[open-bytes] .zamo loaded in ", 0), 0u) << f.Lines[2];
    EXPECT_NE(f.Lines[2].find(" ms, canvas=12x8, layers=2"), std::string::npos) << f.Lines[2];

    EXPECT_FALSE(ErrorOf([&] { f.Manager->OpenEncrypted(damaged, "secret"); }).empty());
    ASSERT_EQ(f.Lines.size(), 4u);
    // An encrypted open is logged under .durv-enc whatever the file is called, here broken.png.
    EXPECT_EQ(f.Lines[3].rfind("[open] .durv-enc loaded in ", 0), 0u) << f.Lines[3];
    EXPECT_TRUE(f.Manager->Documents().empty());
    EXPECT_TRUE(f.Events.empty());

    // The file holds each line after its local time.
    const std::string text = ReadText(f.Folder.Path() / "state" / "zamo" / "open.log");
    EXPECT_NE(text.find(" [open]  loaded in "), std::string::npos) << text;
    // In a time such as 12:34:56.789 the first colon is at index 2 and the point before the
    // fraction at index 8.
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[8], '.');
    // Readable and writable by the owner alone; the folder is closed to others too.
    EXPECT_EQ(ModeOf(f.Folder.Path() / "state" / "zamo" / "open.log"), 0600u);
    EXPECT_EQ(ModeOf(f.Folder.Path() / "state" / "zamo"), 0700u);
}

TEST(EngineManagerTest, TheOpenLogIsRotatedAndNeverFollowsALink) {
    ManagerFixture f;
    const auto folder = f.Folder.Path() / "state" / "zamo";
    // Nothing has been logged yet in this test, so it makes the folder itself.
    std::filesystem::create_directories(folder);
    // Exactly at the cap: the next write must already rotate, without waiting for the size to go
    // over it.
    WriteText(folder / "open.log", std::string(EnginePerformanceEvents::MaxLogBytes, 'x'));
    f.Log->DebugWrite("after the cap");
    // The old file kept its exact size, so the new line went into a fresh open.log and not onto
    // the end of the full one.
    EXPECT_EQ(std::filesystem::file_size(folder / "open.log.1"), EnginePerformanceEvents::MaxLogBytes);
    EXPECT_NE(ReadText(folder / "open.log").find(" after the cap\n"), std::string::npos);

    // The name has to be free, as create_symlink fails on an existing path.
    std::filesystem::remove(folder / "open.log");
    WriteText(f.Folder.Path() / "victim", "keep");
    std::filesystem::create_symlink(f.Folder.Path() / "victim", folder / "open.log");
    f.Log->DebugWrite("through a link");
    // Checks that the link's target is untouched and that the write did not throw; where the line
    // went is left open.
    EXPECT_EQ(ReadText(f.Folder.Path() / "victim"), "keep");
}

TEST(EngineManagerTest, ClosingPicksTheMostRecentlyOpenedDocument) {
    struct Case {
        std::string active;
        std::string closed;
        std::string activeAfter;
        std::vector<std::string> events;
    };
    // Documents are opened in the order A, B, C. Closing the active C falls back to B, closing the
    // active A goes to C as the latest opened, and closing an inactive document raises no active
    // event.
    const Case cases[] = {
        {"C", "C", "B", {"documents", "active B"}},
        {"A", "B", "A", {"documents"}},
        {"A", "A", "C", {"documents", "active C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("close " + c.closed + " while " + c.active + " is active");
        ManagerFixture f;
        // Keeps a pointer to each service, so the closed one can still be inspected afterwards.
        std::map<std::string, EngineManager::ServicePtr> docs;
        for (const std::string name : {"A", "B", "C"}) docs[name] = f.Named(name);
        f.Manager->Activate(docs[c.active]);
        f.Events.clear();

        f.Manager->Close(docs[c.closed]);
        EXPECT_EQ(f.Events, c.events);
        EXPECT_EQ(f.Manager->Active(), docs[c.activeAfter]);
        EXPECT_EQ(f.Manager->Documents().size(), 2u);
        // Closing frees the engine's document even though the test still holds the service, which
        // then reports a width of 0.
        EXPECT_EQ(docs[c.closed]->CanvasWidth(), 0u);  // released
        EXPECT_FALSE(docs[c.closed]->Bitmap());
    }
}

TEST(EngineManagerTest, ClosingTheLastDocumentOpensAnEmptyOne) {
    ManagerFixture f;
    auto only = f.Named("Only");
    f.Events.clear();
    f.Manager->Close(only);
    // The manager passes through a moment with no active document before the empty one is added,
    // so listeners must cope with a null Active().
    EXPECT_EQ(f.Events, (std::vector<std::string>{"documents", "active none", "documents", "active Untitled"}));
    ASSERT_EQ(f.Manager->Documents().size(), 1u);
    EXPECT_EQ(f.Manager->Active()->CanvasWidth(), 800u);
    EXPECT_EQ(f.Manager->Active()->CanvasHeight(), 600u);
    EXPECT_TRUE(f.Manager->Active()->PublishedPresentation());  // composited before registering

    // Closing or activating what is not open changes nothing.
    f.Events.clear();
    f.Manager->Close(only);
    f.Manager->Activate(only);
    // Activating the document that is already active raises nothing either.
    f.Manager->Activate(f.Manager->Active());
    EXPECT_TRUE(f.Events.empty());
}

TEST(EngineManagerTest, RegisteringAndAddingAlreadyOpenDocuments) {
    ManagerFixture f;
    auto a = f.Named("A");
    f.Events.clear();
    // Adding does not look for duplicates, and it announces the document as active although it
    // already was.
    f.Manager->AddAndActivate(a);
    EXPECT_EQ(f.Manager->Documents().size(), 2u);  // listed twice
    EXPECT_EQ(f.Events, (std::vector<std::string>{"documents", "active A"}));

    f.Events.clear();
    // Registering does check: a known service is skipped without an event, so the single
    // "documents" below comes from the detached one. Neither call changes the active document.
    f.Manager->RegisterExisting(a);
    auto detached = std::make_shared<EngineService>(f.Ui, 5, 5);
    f.Manager->RegisterExisting(detached);
    EXPECT_EQ(f.Events, (std::vector<std::string>{"documents"}));
    EXPECT_EQ(f.Manager->Active(), a);
    // Two entries for A and one for the detached service.
    EXPECT_EQ(f.Manager->Documents().size(), 3u);
}

TEST(EngineManagerTest, ClosesInQuickSuccessionEndInOneReclaim) {
    ManagerFixture f;
    DocumentCloseMemoryReclaimer& reclaimer = f.Manager->Reclaimer();
    std::vector<EngineManager::ServicePtr> docs;
    // Four documents for three closes: one stays open, so the manager does not have to open an
    // empty replacement.
    for (int i = 0; i < 4; ++i) docs.push_back(f.Named("D" + std::to_string(i)));

    for (int i = 0; i < 3; ++i) {
        f.Manager->Close(docs[i]);
        // The closes fall at 0, 200 and 400 ms, and the clock then stands at 600. Each close
        // starts the 500 ms wait again, so the reclaim is due at 900; with the first wait left
        // running it would have come at 500.
        f.Ui.AdvanceBy(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(reclaimer.IsReclaimScheduled());
    EXPECT_EQ(reclaimer.ReclaimCount(), 0);
    // Reaches 899 ms, the last moment before the reclaim; the single millisecond below brings it.
    f.Ui.AdvanceBy(std::chrono::milliseconds(299));
    EXPECT_EQ(reclaimer.ReclaimCount(), 0);
    f.Ui.AdvanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(reclaimer.ReclaimCount(), 1);
    EXPECT_FALSE(reclaimer.IsReclaimScheduled());
    // The timer fires once and does not repeat.
    f.Ui.AdvanceBy(std::chrono::seconds(5));
    EXPECT_EQ(reclaimer.ReclaimCount(), 1);
}

TEST(EngineManagerTest, AFlushReclaimsAtOnceAndOnlyWhenPending) {
    ManagerFixture f;
    DocumentCloseMemoryReclaimer& reclaimer = f.Manager->Reclaimer();
    // With nothing scheduled a flush does not count as a reclaim.
    reclaimer.FlushPendingReclaim();
    EXPECT_EQ(reclaimer.ReclaimCount(), 0);

    // Stays open, so that closing B does not make the manager open a replacement.
    f.Named("A");
    f.Manager->Close(f.Named("B"));
    f.Ui.AdvanceBy(std::chrono::milliseconds(100));
    reclaimer.FlushPendingReclaim();
    EXPECT_EQ(reclaimer.ReclaimCount(), 1);
    // Well past the original wait: the flush also took the pending timer away, or a second reclaim
    // would be counted here.
    f.Ui.AdvanceBy(std::chrono::seconds(2));
    EXPECT_EQ(reclaimer.ReclaimCount(), 1);

    // A schedule from a worker reaches the timer through a post.
    std::thread([&] { reclaimer.ScheduleReclaim(); }).join();
    f.Ui.RunPending();
    EXPECT_TRUE(reclaimer.IsReclaimScheduled());
    reclaimer.CancelScheduledReclaim();
    f.Ui.AdvanceBy(std::chrono::seconds(2));
    // The count still stands at the one from the flush, so the canceled schedule did not run.
    EXPECT_EQ(reclaimer.ReclaimCount(), 1);
}

TEST(EngineManagerTest, ADocumentOpenedOnAWorkerIsPublishedThenRegistered) {
    ManagerFixture f;
    const auto path = f.Write("worker.zamo", NativeFileBytes(f.Folder.Path()));
    EngineManager::ServicePtr service;
    std::optional<PreparedPresentation> prepared;
    // Loading and compositing happen on the worker, publishing and registering on the test's
    // thread. The join between them is what lets this thread read service and prepared.
    std::thread worker([&] {
        service = f.Manager->OpenFromFileDetached(path);
        prepared = service->PrepareFullPresentation();
    });
    worker.join();
    ASSERT_TRUE(service->PublishPreparedPresentation(*prepared));
    // Registering leaves the active document alone, so activating is a separate step.
    f.Manager->RegisterExisting(service);
    f.Manager->Activate(service);
    EXPECT_EQ(f.Manager->Active(), service);
    EXPECT_EQ(*service->CompositeBytes(), MutableEngine(service).Rendering().GetCompositePixels());
}

// Pictures of several squares opened as the editor opens one: the first
// frame shows the layer's pixels, held once (the CPU renderer draws into the
// bitmap the canvas shows). A picture that shows something in every square
// waits for its tiles (the compositor reads the layer itself) until they are
// asked for, then they hold its pixels; one with an empty square has them
// from the start. An edit and its undo are shown as the document holds them.
TEST(EngineManagerTest, AnOpenedPictureIsShownAsItsPixelsHeldOnce) {
    // With squares of 256 this makes 3 x 3 of them, the last column 188 pixels wide and the last
    // row 18 high, so partly filled squares are covered too.
    constexpr uint32_t w = 700, h = 530;
    for (bool emptySquare : {true, false}) {
        SCOPED_TRACE(emptySquare);
        ManagerFixture f;
        std::vector<uint8_t> pixels(size_t{w} * h * 4);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // Leaves the middle square, x and y from 256 to 511, fully zero.
                if (emptySquare && x / 256 == 1 && y / 256 == 1) continue;
                uint8_t* p = pixels.data() + (size_t{y} * w + x) * 4;
                p[0] = static_cast<uint8_t>(x * 7 + y);
                p[1] = static_cast<uint8_t>(y * 3);
                p[2] = static_cast<uint8_t>(x ^ y);
                // Alpha is 255 in each fifth column and 1 to 254 elsewhere, so no written pixel is
                // fully transparent and no written square counts as empty.
                p[3] = static_cast<uint8_t>(x % 5 == 0 ? 255 : 1 + (x + y) % 254);
            }
        }
        const auto path = f.Write("photo.png", ImageCodecs::EncodePng(pixels, w, h));
        const EngineManager::ServicePtr service = f.Manager->OpenFromFile(path);
        Engine& engine = MutableEngine(service);
        const Layer& layer = *engine.GetDocument().Layers.at(0);
        ASSERT_EQ(layer.Pixels, pixels);
        EXPECT_EQ(engine.Rendering().GetTileMirror().IsDeferred(layer.Id), !emptySquare);

        // Compares the bytes with the expected ones, then the addresses of the renderer's frame
        // and the bitmap: equal content in two buffers would not do.
        const auto shownOnce = [&](const std::vector<uint8_t>& expected) {
            const std::shared_ptr<const std::vector<uint8_t>> shown = service->CompositeBytes();
            ASSERT_TRUE(shown);
            EXPECT_TRUE(*shown == expected);
            EXPECT_EQ(EngineServiceTestAccess::CpuFrame(*service).data(), service->Bitmap()->Pixels.data());
        };
        shownOnce(pixels);
        // Asking for the mirror is what fills tiles that were deferred until now.
        const TiledLayer* mirror = engine.Rendering().TileMirrorAt(0);
        ASSERT_TRUE(mirror);
        EXPECT_TRUE(EngineRendering::TileMatchesDense(*mirror, layer));
        // An empty square has no tile at all, rather than a tile of zeros.
        EXPECT_EQ(mirror->Find(1, 1) == nullptr, emptySquare);

        // Starts at 240 and crosses x = 256 and y = 256, so it touches four squares, among them
        // the middle one that may have had no tile.
        service->DrawRect(240, 240, 300, 290, kOpaqueRed, true, 1);
        service->RefreshComposite();
        ASSERT_NE(layer.Pixels, pixels);
        shownOnce(engine.Rendering().GetCompositePixels());
        service->Undo();
        service->RefreshComposite();
        shownOnce(pixels);
        // The mirror and the layer are fetched again instead of relying on what was taken before
        // the edit and its undo.
        mirror = engine.Rendering().TileMirrorAt(0);
        ASSERT_TRUE(mirror);
        EXPECT_TRUE(EngineRendering::TileMatchesDense(*mirror, *engine.GetDocument().Layers.at(0)));
    }
}

// An opaque picture opened as the editor opens one: its first frame is the
// layer's own bytes, shared rather than copied. Whichever changes first, the
// layer (a stroke) or the frame alone (the layer's opacity), the sharing ends
// before anything is written: the frame does not show a stroke it has not
// drawn yet, the layer keeps its pixels under a new opacity, the change
// shows, and undoing the stroke (or the opacity set back) shows the opened
// pixels again.
TEST(EngineManagerTest, AnOpenedOpaquePictureIsShownFromTheLayersOwnBytes) {
    constexpr uint32_t w = 300, h = 200;
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    // Each fourth byte is alpha and set to 255; the others vary with their index, so shifted or
    // swapped pixels would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 37 / 11);
    for (const bool strokeFirst : {true, false}) {
        SCOPED_TRACE(strokeFirst);
        ManagerFixture f;
        const EngineManager::ServicePtr service =
            f.Manager->OpenFromFile(f.Write("photo.png", ImageCodecs::EncodePng(pixels, w, h)));
        Engine& engine = MutableEngine(service);
        const std::shared_ptr<Layer> layer = engine.GetDocument().Layers.at(0);
        // Held to the end of the pass: the first frame has to keep its bytes for this reader
        // whatever is drawn later.
        const std::shared_ptr<const std::vector<uint8_t>> first = service->CompositeBytes();
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, pixels);
        EXPECT_TRUE(service->Bitmap()->Pixels.SharesStorageWith(layer->Pixels));
        // as_const asks for read access, so that looking up the address is not itself a request to
        // write to the shared bytes.
        EXPECT_EQ(first->data(), std::as_const(layer->Pixels).data());
        EXPECT_FALSE(service->HasTransparency());
        // (20 * 300 + 10) * 4 = 24040, the first byte of the pixel at x = 10, y = 20.
        const size_t at = (size_t{20} * w + 10) * 4;
        EXPECT_EQ(service->PickCompositePixel(10, 20, 1), (Rgba{pixels[at], pixels[at + 1], pixels[at + 2], 255}));

        if (strokeFirst) {
            engine.Painting().BeginStroke(40, 40, 1);
            engine.Painting().StrokeTo(160, 120, 1);
            EXPECT_NE(layer->Pixels, pixels);
            // No refresh has run since the stroke began, so the frame must still show the opened
            // picture although the layer has changed.
            EXPECT_EQ(*service->CompositeBytes(), pixels) << "the layer's paint went into the shown frame";
            service->EndStroke();
        } else {
            service->SetLayerOpacity(layer->Id, 0.5f);
        }
        service->RefreshComposite();
        // A stroke changes the layer's pixels; a new opacity must leave them as they were and show
        // in the composite alone.
        EXPECT_EQ(layer->Pixels == pixels, !strokeFirst) << "the frame was drawn into the layer";
        const std::vector<uint8_t> composite = engine.Rendering().GetCompositePixels();
        EXPECT_NE(composite, pixels);
        EXPECT_EQ(*service->CompositeBytes(), composite);
        EXPECT_FALSE(service->Bitmap()->Pixels.SharesStorageWith(layer->Pixels));
        // The renderer draws into the shown bitmap again.
        EXPECT_EQ(EngineServiceTestAccess::CpuFrame(*service).data(), std::as_const(service->Bitmap()->Pixels).data());

        if (strokeFirst)
            service->Undo();
        else
            service->SetLayerOpacity(layer->Id, 1.0f);
        service->RefreshComposite();
        // The layer is looked up in the document again, as the undo has run since the pointer
        // above was taken.
        EXPECT_EQ(engine.GetDocument().Layers.at(0)->Pixels, pixels);
        EXPECT_EQ(*service->CompositeBytes(), pixels);
        if (!strokeFirst) {
            // The first frame, which the service let go unwritten, is still
            // what a reader holding it saw once the layer is painted.
            service->DrawRect(5, 5, 50, 50, kOpaqueRed, true, 1);
            EXPECT_EQ(*first, pixels);
        }
    }
}

}  // namespace
}  // namespace zamo::test
