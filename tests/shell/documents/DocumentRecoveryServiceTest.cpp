/*
 * Exercises crash recovery drafts and timed saving without a real disk, clock or UI loop. Most
 * tests build a small document, let the service write its draft as two store entries, metadata and
 * payload, and read both back through the same service. Time is advanced by hand: the dispatcher
 * drives the timers, while a separate settable clock supplies the draft's timestamp. Background
 * captures are held at a gate in the store, so a test can edit, clear or close the document
 * between snapshot and write. The last test drives the auto-save pass by completing its pending
 * saves one at a time.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/Base64.h"
#include "engine/Engine.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/documents/AutoSaveTimer.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/settings/MemorySettingsStore.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// The service gets its store and clock as callbacks that read the fixture's fields on each call,
// so a test that changes now_ changes the stamp of the next capture. service_ is declared last and
// so destroyed first, while the fields its callbacks use still exist.
class DocumentRecoveryServiceTest : public ::testing::Test {
protected:
    // Each call builds a separate 6 by 4 engine on the shared dispatcher, so two tabs never share
    // a document. The modified flag is set directly, without an edit. A path of nullopt makes an
    // untitled document.
    std::shared_ptr<DocumentViewModel> Tab(std::optional<std::string> path, bool dirty = true) {
        auto service = std::make_shared<EngineService>(ui_, 6, 4);
        MutableEngine(service).MutableDocument().Name = "Sketch";
        MutableEngine(service).MutableDocument().Modified = dirty;
        return std::make_shared<DocumentViewModel>(service, std::move(path));
    }
    // Checks on every call that the returned flag and the filled metadata agree, so callers can
    // test the optional alone.
    std::optional<RecoveryDraftMetadata> Pending() const {
        std::optional<RecoveryDraftMetadata> metadata;
        const bool pending = service_.HasPendingRecovery(metadata);
        EXPECT_EQ(pending, metadata.has_value());
        return metadata;
    }

    ManualUiDispatcher ui_;
    std::shared_ptr<MemorySettingsStore> store_ = std::make_shared<MemorySettingsStore>();
    DateTimeOffset now_ = *DateTimeOffset::ParseIso("2026-12-27T03:00:00+00:00");
    DocumentRecoveryService service_{[this] { return store_; }, [this] { return now_; }};
};

TEST_F(DocumentRecoveryServiceTest, ACaptureWritesTheNativeBytesAndMetadataThatReadBack) {
    auto untitled = Tab(std::nullopt);
    ASSERT_TRUE(service_.SaveRecoverySnapshot(untitled));
    const std::string meta = *store_->Read(DocumentRecoveryService::MetaKey);
    std::vector<std::string> keys;
    // The quotes are part of the search text, so a key can't be matched by a plain word inside a
    // value.
    for (const char* key : {"DocumentName", "OriginalFilePath", "CanvasWidth", "CanvasHeight", "LayerCount",
                            "TimestampUtc", "Format", "ByteCount", "TimeAgoText"})
        keys.push_back("\"" + std::string(key) + "\"");
    // Each search begins at the previous hit, so a key that is present but written too early is
    // reported like a missing one. This pins the order of the fields as well as their presence.
    size_t at = 0;
    for (const auto& key : keys) {
        const size_t found = meta.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in " << meta;
        at = found;
    }
    const auto metadata = Pending();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->DocumentName, "Sketch");
    EXPECT_FALSE(metadata->OriginalFilePath);
    EXPECT_EQ(metadata->CanvasWidth, 6u);
    EXPECT_EQ(metadata->CanvasHeight, 4u);
    EXPECT_EQ(metadata->LayerCount, 1);
    EXPECT_EQ(metadata->Format, ".zamo");
    EXPECT_EQ(metadata->TimestampUtc.ToIsoString(), now_.ToIsoString());
    const auto payload = service_.LoadRecoveryPayload();
    ASSERT_TRUE(payload);
    // ByteCount is the size of the decoded payload, not the length of the Base64 text in the
    // store.
    EXPECT_EQ(static_cast<int32_t>(payload->size()), metadata->ByteCount);
    EXPECT_EQ(ZamoNativeCodec::LoadNativeDocument(*payload).CanvasWidth, 6u);
    EXPECT_TRUE(service_.IsDraftOf(untitled.get()));

    // The second capture replaces the first. With a path, the draft takes its name from the file,
    // poster.zamo, although the document itself is still called Sketch, and the untitled tab no
    // longer owns the draft.
    ASSERT_TRUE(service_.SaveRecoverySnapshot(Tab("/home/ana/poster.zamo")));
    EXPECT_EQ(Pending()->DocumentName, "poster.zamo");
    EXPECT_EQ(Pending()->OriginalFilePath, "/home/ana/poster.zamo");
    EXPECT_FALSE(service_.IsDraftOf(untitled.get()));

    service_.ClearRecovery();
    EXPECT_FALSE(Pending());
    // The payload entry is read straight from the store, because a missing metadata entry alone
    // would already make the check above pass.
    EXPECT_FALSE(store_->Read(DocumentRecoveryService::PayloadKey));
}

TEST_F(DocumentRecoveryServiceTest, LargeNativeBytesFallBackToAPngAndAnOversizedDraftKeepsThePreviousOne) {
    auto tab = Tab(std::nullopt);
    ASSERT_TRUE(service_.SaveRecoverySnapshot(tab));
    // The first draft measures the native size, which puts the limit exactly on the boundary: a
    // limit equal to the size keeps .zamo, one byte less switches to .png.
    const auto nativeSize = static_cast<uint64_t>(Pending()->ByteCount);
    service_.NativeLimit = nativeSize;
    ASSERT_TRUE(service_.SaveRecoverySnapshot(tab));
    EXPECT_EQ(Pending()->Format, ".zamo");
    service_.NativeLimit = nativeSize - 1;
    ASSERT_TRUE(service_.SaveRecoverySnapshot(tab));
    EXPECT_EQ(Pending()->Format, ".png");
    const auto png = *service_.LoadRecoveryPayload();
    ASSERT_GE(png.size(), 8u);
    // A PNG signature is eight bytes long and has the letter P at index 1.
    EXPECT_EQ(png[1], 'P');

    // The native limit is still one byte too small, so the capture takes the PNG route again and
    // now exceeds this limit too. It must fail before it touches the store, leaving the earlier
    // draft readable.
    service_.MaxPersistedBytes = png.size() - 1;
    EXPECT_FALSE(service_.SaveRecoverySnapshot(tab));
    EXPECT_EQ(*service_.LoadRecoveryPayload(), png);
}

TEST_F(DocumentRecoveryServiceTest, DamagedOrMismatchedDraftFilesReadAsNoDraft) {
    ASSERT_TRUE(service_.SaveRecoverySnapshot(Tab(std::nullopt)));
    const std::string meta = *store_->Read(DocumentRecoveryService::MetaKey);
    const std::string payload = *store_->Read(DocumentRecoveryService::PayloadKey);
    struct Case {
        const char* Name;
        std::string Meta;
        std::string Payload;
    };
    std::string zeroCount = meta;
    // The key, its quotes, the colon and one space make 13 characters, so the replaced range runs
    // from the first digit to the comma before the next field. The metadata stays well formed and
    // only its count becomes 0.
    zeroCount.replace(zeroCount.find("\"ByteCount\": ") + 13,
                      zeroCount.find(',', zeroCount.find("\"ByteCount\"")) - zeroCount.find("\"ByteCount\": ") - 13,
                      "0");
    // Each case damages one half of the draft and keeps the other half as captured. The seven-byte
    // payload decodes without error, so only the comparison with ByteCount can reject it.
    const std::vector<Case> cases = {
        {"byte count 0", zeroCount, payload},
        {"empty payload", meta, "  "},
        {"invalid base64", meta, "@@@@"},
        // A crash between the two writes: a new payload beside the old metadata.
        {"payload of another capture", meta, Base64Encode(std::vector<uint8_t>(7, 1))},
        {"damaged metadata", "{\"DocumentName\": ", payload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        store_->Write(DocumentRecoveryService::MetaKey, c.Meta);
        store_->Write(DocumentRecoveryService::PayloadKey, c.Payload);
        EXPECT_FALSE(Pending());
    }
    // Loading the payload directly must also give an empty result for text that doesn't decode.
    store_->Write(DocumentRecoveryService::PayloadKey, "@@@@");
    EXPECT_FALSE(service_.LoadRecoveryPayload());
}

TEST_F(DocumentRecoveryServiceTest, TheTimerCapturesOnlyWhileThereIsUnsavedWorkAndNeverFasterThanFiveSeconds) {
    bool unsaved = false;
    auto tab = Tab(std::nullopt);
    // Asks for 2 seconds but gets 5. Ticks at 5 and 10 seconds find nothing unsaved. At 14 seconds
    // there is still no draft, though a 2 second timer would have fired at 12, and the tick at 15
    // seconds captures.
    service_.Start(
        ui_, [&] { return tab; }, [&] { return unsaved; }, 2);
    ui_.AdvanceBy(10s);
    EXPECT_FALSE(store_->Read(DocumentRecoveryService::MetaKey));
    unsaved = true;
    ui_.AdvanceBy(4s);
    EXPECT_FALSE(store_->Read(DocumentRecoveryService::MetaKey));
    ui_.AdvanceBy(1s);
    // The tick only starts the capture, so the dispatcher has to be pumped until the capture has
    // finished before the draft is read.
    ASSERT_TRUE(ui_.RunUntil([&] { return !service_.IsCaptureRunning(); }));
    EXPECT_TRUE(Pending());
    service_.Stop();
    EXPECT_FALSE(service_.IsRunning());
}

// A draft that already holds the document as it stands is not written again
// (it keeps its real age); any change since, an engine edit, an undo or a
// change only the presentation heard of, brings the next tick's capture.
TEST_F(DocumentRecoveryServiceTest, TheTimerRewritesTheDraftOnlyAfterTheDocumentChanged) {
    auto tab = Tab(std::nullopt);
    service_.Start(
        ui_, [&] { return tab; }, [] { return true; }, 5);
    // Returns the timestamp of the stored draft after one timer period. Advancing the dispatcher
    // leaves now_ alone, so an unchanged stamp means the draft was not rewritten only once now_
    // has moved.
    const auto captureAfterTick = [&] {
        ui_.AdvanceBy(5s);
        EXPECT_TRUE(ui_.RunUntil([&] { return !service_.IsCaptureRunning(); }));
        const auto metadata = Pending();
        return metadata ? metadata->TimestampUtc.ToIsoString() : std::string();
    };
    std::string drafted = captureAfterTick();
    ASSERT_FALSE(drafted.empty());
    const auto aMinuteLater = [&] { now_.Ticks += DateTimeOffset::TicksPerMinute; };

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    Engine& engine = MutableEngine(tab->Engine());
    // The order matters: the undo takes back the layer added by the case before it.
    const Case cases[] = {
        {"an engine edit", [&] { engine.LayerList().AddLayer("Ink"); }},
        {"an undo", [&] { engine.History().Undo(); }},
        {"a change event only", [&] { tab->Engine()->NotifyDocumentChanged(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aMinuteLater();
        // With a draft from 03:00 and the clock at 03:01, a tick without a change must still
        // return 03:00. After the change the next tick returns 03:01.
        EXPECT_EQ(captureAfterTick(), drafted) << "an unchanged document was drafted again";
        c.change();
        drafted = captureAfterTick();
        EXPECT_EQ(drafted, now_.ToIsoString());
    }
    service_.Stop();
}

// A store whose writes wait until the test opens the gate, so the test can
// act while a background capture is still writing.
class GatedStore final : public ISettingsStore {
public:
    bool IsPersistent() const override { return false; }
    std::optional<std::string> Read(std::string_view key) override { return inner.Read(key); }
    // The wait releases the mutex, so Open can take it while a writer is blocked. Read and Delete
    // don't pass the gate, which lets a test look into the store during a blocked write.
    bool Write(std::string_view key, std::string_view payload) override {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        return inner.Write(key, payload);
    }
    bool Delete(std::string_view key) override { return inner.Delete(key); }
    void Open() {
        {
            // The flag changes under the mutex, so a writer can't test it, find it closed and then
            // miss the notification.
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }

    MemorySettingsStore inner;
    std::mutex mutex;
    std::condition_variable opened;
    // Nothing sets this back to false, so one call to Open lets through the current write and
    // those after it.
    bool open = false;
};

TEST_F(DocumentRecoveryServiceTest, ABackgroundCaptureReturnsFirstAndItsDraftHoldsTheSnapshotNotLaterEdits) {
    auto gated = std::make_shared<GatedStore>();
    DocumentRecoveryService service{[&] { return gated; }, [this] { return now_; }};
    auto tab = Tab(std::nullopt);
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    auto& pixels = doc.Layers[0]->Pixels;
    std::fill(pixels.begin(), pixels.end(), uint8_t{40});
    const std::vector<uint8_t> snapshotPixels = pixels;

    // Stays empty until the completion callback runs, so it signals the end of the capture as well
    // as its outcome.
    std::optional<bool> result;
    ASSERT_TRUE(service.CaptureInBackground(ui_, tab, [&](bool written) { result = written; }));
    // The call came back while the worker still waits to write.
    EXPECT_TRUE(service.IsCaptureRunning());
    EXPECT_FALSE(gated->inner.Read(DocumentRecoveryService::PayloadKey));
    // A second capture while one runs starts nothing.
    EXPECT_FALSE(service.CaptureInBackground(ui_, tab));
    // Edits after the snapshot do not reach the draft.
    std::fill(pixels.begin(), pixels.end(), uint8_t{200});
    // The name is part of the snapshot too: the draft must still say Sketch.
    doc.Name = "Renamed";

    // The gate has to open before the dispatcher is pumped, since the callback can't arrive while
    // the worker is blocked in its write.
    gated->Open();
    ASSERT_TRUE(ui_.RunUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_FALSE(service.IsCaptureRunning());
    EXPECT_TRUE(service.IsDraftOf(tab.get()));
    std::optional<RecoveryDraftMetadata> metadata;
    ASSERT_TRUE(service.HasPendingRecovery(metadata));
    EXPECT_EQ(metadata->DocumentName, "Sketch");
    const auto payload = service.LoadRecoveryPayload();
    ASSERT_TRUE(payload);
    const auto loaded = ZamoNativeCodec::LoadNativeDocument(*payload);
    ASSERT_EQ(loaded.Layers.size(), 1u);
    EXPECT_EQ(loaded.Layers[0]->Pixels, snapshotPixels);
}

TEST_F(DocumentRecoveryServiceTest, TheSnapshotSharesThePixelsUntilAnEditAndLetsGoOnceTheDraftIsWritten) {
    // Where each layer's bytes live: a copy moves them.
    auto gated = std::make_shared<GatedStore>();
    DocumentRecoveryService service{[&] { return gated; }, [this] { return now_; }};
    auto tab = Tab(std::nullopt);
    EngineService& engine = *tab->Engine();
    const uint64_t upperId = engine.AddLayer("Upper");
    Document& doc = MutableEngine(engine).MutableDocument();
    ASSERT_EQ(doc.Layers.size(), 2u);
    Layer& lower = *doc.Layers[0];
    Layer& upper = *doc.Layers[1];
    std::fill(upper.Pixels.begin(), upper.Pixels.end(), uint8_t{90});
    upper.MarkContentChanged();
    engine.RefreshComposite();
    // Taking the layer as const selects the read-only data(), so asking for the address doesn't
    // count as a write.
    const auto where = [](const Layer& layer) { return layer.Pixels.data(); };
    const uint8_t* lowerBytes = where(lower);
    const uint8_t* upperBytes = where(upper);

    std::optional<bool> result;
    ASSERT_TRUE(service.CaptureInBackground(ui_, tab, [&](bool written) { result = written; }));
    // What the canvas and the panels do meanwhile only reads: nothing is copied.
    engine.RefreshComposite();
    EXPECT_TRUE(engine.GetLayerThumbnail(upperId, 32));
    EXPECT_EQ(where(lower), lowerBytes);
    EXPECT_EQ(where(upper), upperBytes);
    // A stroke on one layer copies that layer once, and only that one.
    std::fill(upper.Pixels.begin(), upper.Pixels.end(), uint8_t{210});
    upper.MarkContentChanged();
    engine.RefreshComposite();
    EXPECT_NE(where(upper), upperBytes);
    EXPECT_EQ(where(lower), lowerBytes);
    // The copy is now the layer's own storage, so its address becomes the baseline for the last
    // check.
    upperBytes = where(upper);

    gated->Open();
    ASSERT_TRUE(ui_.RunUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    const auto loaded = ZamoNativeCodec::LoadNativeDocument(*service.LoadRecoveryPayload());
    ASSERT_EQ(loaded.Layers.size(), 2u);
    // The draft holds 90, the value at the time of the snapshot, and not the 210 painted
    // afterwards.
    EXPECT_EQ(loaded.Layers[1]->Pixels, std::vector<uint8_t>(upper.Pixels.size(), 90));
    // The draft is written and its snapshot gone: writes are in place again.
    std::fill(lower.Pixels.begin(), lower.Pixels.end(), uint8_t{7});
    std::fill(upper.Pixels.begin(), upper.Pixels.end(), uint8_t{8});
    // The lower layer still uses the bytes it had shared with the snapshot. Had the snapshot kept
    // its hold on them, the fill would have moved the layer to a copy.
    EXPECT_EQ(where(lower), lowerBytes);
    EXPECT_EQ(where(upper), upperBytes);
}

TEST_F(DocumentRecoveryServiceTest, ADraftClearedOrADocumentClosedWhileACaptureRunsIsHandled) {
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "cleared meanwhile" : "closed meanwhile");
        auto gated = std::make_shared<GatedStore>();
        DocumentRecoveryService service{[&] { return gated; }, [this] { return now_; }};
        auto tab = Tab(std::nullopt);
        // Kept only to ask about ownership after the tab has been released.
        const auto* closed = tab.get();
        std::optional<bool> result;
        ASSERT_TRUE(service.CaptureInBackground(ui_, tab, [&](bool written) { result = written; }));
        if (clear) {
            // The work was saved meanwhile: the older capture must not bring a draft back.
            // Whichever gets to the store first, no draft is left after the clear.
            std::thread clearer([&] { service.ClearRecovery(); });
            gated->Open();
            clearer.join();
        } else {
            // Drops the test's reference while the worker waits, so the capture has to finish
            // after the tab was closed.
            tab.reset();
            gated->Open();
        }
        ASSERT_TRUE(ui_.RunUntil([&] { return result.has_value(); }));
        std::optional<RecoveryDraftMetadata> metadata;
        EXPECT_EQ(service.HasPendingRecovery(metadata), !clear);
        // After a clear, the result depends on which side reached the store first, so it is
        // checked only for the closed document.
        if (!clear) {
            EXPECT_TRUE(*result);
        }
        // A draft left by a closed document still exists but belongs to no open tab.
        EXPECT_FALSE(service.IsDraftOf(closed));
    }
}

TEST(AutoSaveTimerTest, APassWritesDirtyFilesOneAfterTheOtherAndSumsItUp) {
    ManualUiDispatcher ui;
    auto make = [&](std::optional<std::string> path, bool dirty) {
        auto service = std::make_shared<EngineService>(ui, 2, 2);
        MutableEngine(service).MutableDocument().Modified = dirty;
        return std::make_shared<DocumentViewModel>(service, std::move(path));
    };
    // The blank path and the unmodified document are skipped, which leaves a, b and d: the 3 in
    // the report.
    AutoSaveTimer::DocumentList tabs = {make("/a.zamo", true), make("/b.zamo", true), make("  ", true),
                                        make("/c.zamo", false), make("/d.zamo", true)};
    std::vector<std::string> reports;
    std::vector<DocumentViewModel*> saved;
    // Holds one entry per save that got as far as returning a task. The save of b throws first, so
    // index 0 is a and index 1 is d.
    std::vector<TaskSource<bool>> pending;
    AutoSaveTimer timer(
        ui, [&] { return tabs; },
        [&](std::shared_ptr<DocumentViewModel> tab) -> Task<bool> {
            saved.push_back(tab.get());
            // This lambda is not a coroutine, so the error leaves the call itself rather than the
            // returned task. The pass must survive that and go on to the next document.
            if (tab == tabs[1]) throw IoError("disk");
            pending.emplace_back();
            return pending.back().GetTask();
        },
        [&](const std::string& text) { reports.push_back(text); });
    timer.Apply(5min);
    ui.AdvanceBy(5min);
    // The first save is still running: a second tick starts no second pass.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(timer.IsPassRunning());
    timer.TickAsync();
    EXPECT_EQ(saved.size(), 1u);
    // Completing a resumes the pass within this call: b is tried and throws, then d starts and
    // waits, which makes three attempts.
    pending[0].SetResult(true);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2], tabs[4].get());
    pending[1].SetResult(true);
    EXPECT_EQ(reports, std::vector<std::string>{"Auto-save wrote 2 of 3 documents; see the status for details."});

    // The save callback never clears the modified flag, so the first document is still due for
    // saving.
    tabs = {tabs[0]};
    timer.TickAsync();
    pending.back().SetResult(true);
    EXPECT_EQ(reports.back(), "Auto-saved 1 document.");
    tabs.clear();
    timer.TickAsync();
    // A pass with nothing to save adds no report.
    EXPECT_EQ(reports.size(), 2u);

    timer.Apply(10min);
    EXPECT_TRUE(timer.IsRunning());
    // An interval of zero switches the timer off.
    timer.Apply(0min);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
}  // namespace zamo
