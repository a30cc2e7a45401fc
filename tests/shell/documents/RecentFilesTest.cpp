/*
 * Exercises the recent-files list from three sides: the service that orders, caps and stores the
 * entries, the cache that holds file bytes by path, and the menu model that shows the entries and
 * opens them. The fixture attaches one service to the view model, so a change made through the
 * service shows up in the menu items, and menu actions change the service's records. Services
 * built inside a test load text written to the settings store or a custom file just before, which
 * is how persistence and damage are checked. The cache, the recovery notices, the current settings
 * store and the sample painter are reached through static calls, so tests clear or drain them
 * around their own checks.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Files.h"
#include "engine/Engine.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Builds a distinct absolute path per number, so PathN(5) is "/home/u/f5.png". The list tests use
// these as plain text and create no such file.
std::string PathN(int n) { return "/home/u/f" + std::to_string(n) + ".png"; }

class RecentFilesTest : public test::FileCommandsTest {
protected:
    // The base set-up runs first because the lines after it use the view model. The cache memory
    // is cleared so that bytes put there by an earlier test cannot answer a lookup in this one.
    void SetUp() override {
        FileCommandsTest::SetUp();
        RecentFileCache::ClearMemory();
        vm_->Context().SetFileCommandHost(&host_);
        service_ = std::make_shared<RecentFilesService>();
        vm_->Features().RecentFilesFeature().Attach(service_);
    }
    void TearDown() override { RecentFileCache::ClearMemory(); }
    // Flattens the menu into strings so that a whole layout can be compared at once. Markers are
    // appended in a fixed order: pin icon, disabled, then the submenu size. A disabled item with
    // an icon therefore reads "name [pin] [off]", and an item with three children ends in "{3}".
    // Separators never get "[off]", whatever their enabled flag says.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const RecentFileItem& item : vm_->Features().RecentFilesFeature().Items()) {
            std::string text = item.IsSeparator() ? "---" : item.DisplayName;
            if (item.HasPinIcon) text += " [pin]";
            if (!item.IsEnabled && !item.IsSeparator()) text += " [off]";
            if (item.SubItems) text += " {" + std::to_string(item.SubItems->size()) + "}";
            shown.push_back(text);
        }
        return shown;
    }
    std::shared_ptr<RecentFilesService> service_;
};

TEST_F(RecentFilesTest, TheListKeepsTenNewestWithPinnedOnTop) {
    // Twelve adds against a cap of ten push out the two oldest, 1 and 2, which leaves 12 at the
    // front and 3 at the back.
    for (int n = 1; n <= 12; ++n) service_->Add(PathN(n));
    ASSERT_EQ(service_->Entries().size(), 10u);
    EXPECT_EQ(service_->Entries().front(), PathN(12));
    EXPECT_EQ(service_->Entries().back(), PathN(3));

    // Pinned entries stay in the order they were pinned, unlike the others, which run newest
    // first.
    for (int n : {5, 6, 7}) EXPECT_TRUE(service_->Pin(PathN(n)));
    EXPECT_EQ(service_->PinnedEntries(), (std::vector<std::string>{PathN(5), PathN(6), PathN(7)}));
    // The cap counts pinned and unpinned entries together, but only unpinned ones are pushed out.
    // With three pinned there is room for seven, so of 20 to 29 the entries 29 down to 23 remain.
    // That still includes 25, which is used further down.
    for (int n = 20; n < 30; ++n) service_->Add(PathN(n));
    EXPECT_EQ(service_->UnpinnedEntries().size(), 7u);
    EXPECT_EQ(service_->PinnedCount(), 3u);

    // A fourth pin is refused and changes nothing.
    const auto before = service_->Records();
    // Pinning goes through the view model here because it is what turns the refusal into a status
    // message.
    vm_->Features().RecentFilesFeature().PinRecentFile(PathN(29));
    EXPECT_EQ(vm_->StatusMessage(), "Maximum of 3 files can be pinned");
    EXPECT_EQ(service_->Records(), before);

    // Adding a pinned path changes nothing; case does not matter.
    int changes = 0;
    ScopedSubscription counting(service_->Changed, [&] { ++changes; });
    service_->Add("/home/u/F5.PNG");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(service_->Pin(PathN(5)));  // already pinned: true without a change
    EXPECT_EQ(changes, 0);
    // Unpinning puts it at the top of the unpinned block.
    EXPECT_TRUE(service_->Unpin(PathN(6)));
    EXPECT_EQ(service_->UnpinnedEntries().front(), PathN(6));
    // Adding an unpinned one moves it to the top of that block.
    service_->Add(PathN(25));
    EXPECT_EQ(service_->UnpinnedEntries().front(), PathN(25));
    // An empty path and one of spaces only are treated alike: add and remove ignore them and pin
    // returns false.
    for (const char* blank : {"", "   "}) {
        service_->Add(blank);
        service_->Remove(blank);
        EXPECT_FALSE(service_->Pin(blank));
    }
    // The two notifications are the unpin of 6 and the move of 25. The repeated add, the repeated
    // pin and the blank paths raised none.
    EXPECT_EQ(changes, 2);
}

TEST_F(RecentFilesTest, PathsAreNormalised) {
    EXPECT_EQ(RecentFilesService::NormalizePath("  /tmp/x.png "), "/tmp/x.png");
    EXPECT_EQ(RecentFilesService::NormalizePath("web://Sample.png"), "web://Sample.png");
    // A relative path is made absolute against the working folder of the process.
    EXPECT_EQ(RecentFilesService::NormalizePath("docs/a.png"), (fs::current_path() / "docs/a.png").string());
    // Backslashes become forward slashes, but this path stays relative, unlike the one above.
    EXPECT_EQ(RecentFilesService::NormalizePath("a\\b.png"), "a/b.png");
    EXPECT_EQ(RecentFilesService::NormalizePath(" "), "");
}

TEST_F(RecentFilesTest, TheStoredListIsCompactObjectsAndOlderFormsStillLoad) {
    service_->Add("/a/one.png");
    service_->Pin("/a/one.png");
    service_->Add("/a/t\u00e9.png");
    const std::string stored = store_.Store().Read("recent-files.json").value_or("");
    EXPECT_EQ(stored, R"([{"Path":"/a/one.png","Pinned":true},{"Path":"/a/t\u00E9.png","Pinned":false}])");
    // The three bytes are the UTF-8 byte order mark, which must not precede the JSON.
    EXPECT_FALSE(stored.starts_with("\xEF\xBB\xBF"));

    struct Case {
        const char* Text;
        std::vector<RecentFileEntry> Loaded;
    };
    // The second case stores four pinned entries where three are allowed. The first three in file
    // order, 1, 2 and 4, keep their pins and move ahead of 3, while 5 is loaded as an unpinned
    // entry behind it.
    const Case cases[] = {
        {R"(["/b/1.png","/b/2.png"])", {{"/b/1.png", false}, {"/b/2.png", false}}},
        {R"([{"Path":"/c/1","Pinned":true},{"Path":"/c/2","Pinned":true},{"Path":"/c/3","Pinned":false},)"
         R"({"Path":"/c/4","Pinned":true},{"Path":"/c/5","Pinned":true}])",
         {{"/c/1", true}, {"/c/2", true}, {"/c/4", true}, {"/c/3", false}, {"/c/5", false}}},
        {"{not json", {}},
        {"", {}},
        {R"([{"Path":"","Pinned":true}])", {}},
    };
    // Each round builds a new service after the write, so its records come from the text just
    // stored and not from an earlier list.
    for (const Case& c : cases) {
        store_.Store().Write("recent-files.json", c.Text);
        RecentFilesService loaded;
        EXPECT_EQ(loaded.Records(), c.Loaded) << c.Text;
    }
    // The older form is rewritten as objects on the next save.
    store_.Store().Write("recent-files.json", R"(["/b/1.png"])");
    RecentFilesService legacy;
    legacy.Add("/b/2.png");
    EXPECT_EQ(store_.Store().Read("recent-files.json"),
              R"([{"Path":"/b/2.png","Pinned":false},{"Path":"/b/1.png","Pinned":false}])");
}

// A list that cannot be read is kept aside, in the store or beside its own
// file, and a notice says where; the list starts empty and the next change
// writes a new one without touching the kept copy. A blank or empty list is
// no damage.
TEST_F(RecentFilesTest, ADamagedListIsKeptAsideAndTheListStartsEmpty) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("recent-damaged-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "recent.json").string();
    // Taking the notices also empties them. Draining here makes the later counts of one refer only
    // to damage caused in this loop.
    SettingsRecovery::TakeNotices();
    // Only the first text is broken JSON. The others parse but are no usable list: an object in
    // place of an array, an array of numbers, and an array whose single entry has a blank path.
    for (const char* damaged : {"{not json", R"({"Path":"/a.png"})", "[1, 2]", R"([{"Path":"","Pinned":true}])"}) {
        SCOPED_TRACE(damaged);
        store_.Store().Write(RecentFilesService::SettingsKey, damaged);
        RecentFilesService stored;
        EXPECT_TRUE(stored.Records().empty());
        std::vector<SettingsNotice> notices = SettingsRecovery::TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].File, "recent-files.json");
        ASSERT_TRUE(notices[0].KeptAs.starts_with("recent-files.json.unreadable-")) << notices[0].KeptAs;
        EXPECT_EQ(store_.Store().Read(notices[0].KeptAs), std::string(damaged));
        stored.Add("/b.png");
        EXPECT_EQ(store_.Store().Read(RecentFilesService::SettingsKey), R"([{"Path":"/b.png","Pinned":false}])");
        EXPECT_EQ(store_.Store().Read(notices[0].KeptAs), std::string(damaged));
        store_.Store().Delete(notices[0].KeptAs);

        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the service below reads it.
        std::ofstream(file, std::ios::trunc) << damaged;
        RecentFilesService custom(file);
        EXPECT_TRUE(custom.Records().empty());
        notices = SettingsRecovery::TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        // For a custom file the notice gives a name relative to the file's own folder, so it is
        // joined to that folder here.
        EXPECT_EQ(ReadFileBytes(folder / notices[0].KeptAs, 1 << 10).size(), std::string_view(damaged).size());
        custom.Add("/c.png");
        // A second service on the same file shows that the add reached the disk and not just the
        // first service's memory.
        EXPECT_EQ(RecentFilesService(file).Entries(), std::vector<std::string>{"/c.png"});
        fs::remove(folder / notices[0].KeptAs);
    }
    for (const char* fine : {"", "  ", "[]"}) {
        store_.Store().Write(RecentFilesService::SettingsKey, fine);
        EXPECT_TRUE(RecentFilesService().Records().empty());
        EXPECT_TRUE(SettingsRecovery::TakeNotices().empty()) << fine;
        // Loading alone must not write: the stored text stays exactly as it was, even when it is
        // blank.
        EXPECT_EQ(store_.Store().Read(RecentFilesService::SettingsKey), std::string(fine));
    }
    fs::remove_all(folder);
}

TEST_F(RecentFilesTest, ACustomFileIsWrittenWholeAndABlankOneIsRefused) {
    const fs::path folder = fs::temp_directory_path() / ("recent-" + std::to_string(::getpid()));
    // Neither the folder nor "sub" is created by the test, so the service has to make both levels
    // when it saves.
    const std::string file = (folder / "sub" / "recent.json").string();
    {
        RecentFilesService custom(file);
        custom.Add("/x/y.png");
    }
    RecentFilesService again(file);
    EXPECT_EQ(again.Entries(), std::vector<std::string>{"/x/y.png"});
    fs::remove_all(folder);
    try {
        // FAIL returns from the test if the constructor does not throw, and an exception of
        // another type passes the catch below and fails the test as well.
        RecentFilesService blank("  ");
        FAIL();
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "storagePath");
        EXPECT_TRUE(std::string(error.what()).starts_with("A recent-files storage path is required."));
    }
}

TEST_F(RecentFilesTest, BlobsUpToTwoMebibytesOutliveTheProcessAndSameNamesStayApart) {
    // The limit is inclusive: a blob of exactly the maximum size is stored, while one byte more is
    // held in memory only.
    const std::vector<uint8_t> fits(RecentFileCache::MaxPersistedBytes, 7);
    const std::vector<uint8_t> tooBig(RecentFileCache::MaxPersistedBytes + 1, 8);
    RecentFileCache::Put("/a/photo.png", fits);
    RecentFileCache::Put("/b/photo.png", tooBig);
    // The last argument keeps these bytes out of the settings store, so nothing of them is left
    // once the memory is cleared.
    RecentFileCache::Put("/c/secret.png", {1, 2, 3}, false);
    // Lookup ignores case but uses the whole path, so two files named photo.png in different
    // folders keep separate bytes.
    EXPECT_EQ(RecentFileCache::TryGet("/A/Photo.png"), fits);
    EXPECT_EQ(RecentFileCache::TryGet("/b/photo.png"), tooBig);
    RecentFileCache::ClearMemory();  // as after a restart
    // With the memory empty, this answer has to come from the store.
    EXPECT_EQ(RecentFileCache::TryGet("/a/photo.png"), fits);
    EXPECT_FALSE(RecentFileCache::TryGet("/b/photo.png"));
    EXPECT_FALSE(RecentFileCache::TryGet("/c/secret.png"));
    EXPECT_FALSE(store_.Store().Read(RecentFileCache::StoreKey("/c/secret.png")));
    // Removing an entry drops its blob.
    service_->Add("/a/photo.png");
    service_->Remove("/a/photo.png");
    EXPECT_FALSE(RecentFileCache::TryGet("/a/photo.png"));
}

TEST_F(RecentFilesTest, TheMenuListsPinnedThenOthersThenTheActions) {
    EXPECT_TRUE(vm_->Features().RecentFilesFeature().Items().empty());
    EXPECT_FALSE(vm_->Features().RecentFilesFeature().HasRecentFiles());
    EXPECT_FALSE(vm_->Features().RecentFilesFeature().HasStartRecentFiles());

    for (int n = 1; n <= 2; ++n) service_->Add(PathN(n));
    // With nothing pinned there is no pinned block and only one separator. The submenu of two
    // holds the entries that can be pinned.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"f2.png", "f1.png", "---", "Pin to Top [pin] {2}", "Clear Recent Files"}));
    for (int n = 3; n <= 5; ++n) {
        service_->Add(PathN(n));
        service_->Pin(PathN(n));
    }
    // At three pins the pin action loses its submenu, is disabled and names the limit, while an
    // unpin submenu with the three pinned entries appears.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"f3.png [pin]", "f4.png [pin]", "f5.png [pin]", "---", "f2.png",
                                                 "f1.png", "---", "Pin to Top (Maximum 3 pinned) [pin] [off]",
                                                 "Unpin from Top {3}", "Clear Recent Files"}));
    const RecentFileItem& first = vm_->Features().RecentFilesFeature().Items().front();
    EXPECT_EQ(first.FilePath(), PathN(3));
    EXPECT_EQ(first.Command, "OpenRecentFileCommand");
    EXPECT_EQ(first.Tag, "file");
    // The start list carries just the five files, without the separators and actions of the menu.
    ASSERT_EQ(vm_->Features().RecentFilesFeature().StartItems().size(), 5u);
    EXPECT_EQ(vm_->Features().RecentFilesFeature().StartItems().front().DisplayName, "f3.png");
    EXPECT_TRUE(vm_->Features().RecentFilesFeature().HasStartRecentFiles());

    // Clearing keeps the pinned entries; with a dialog host it asks first.
    host_.RemoveAnswers = {false, true};
    vm_->Features().RecentFilesFeature().ClearRecentFiles();
    EXPECT_EQ(vm_->StatusMessage(), "Recent files kept");
    EXPECT_EQ(service_->Entries().size(), 5u);
    vm_->Features().RecentFilesFeature().ClearRecentFiles();
    EXPECT_EQ(host_.RemoveQuestions.back(), "Clear all recent file entries?");
    EXPECT_EQ(vm_->StatusMessage(), "Recent files cleared");
    EXPECT_EQ(service_->Entries(), (std::vector<std::string>{PathN(3), PathN(4), PathN(5)}));
}

TEST_F(RecentFilesTest, AMissingFileOpensFromItsBlobOrAsksToBeRemoved) {
    // Gone, with nothing cached: the removal prompt.
    const std::string gone = (fs::temp_directory_path() / "zamo-gone" / "lost.png").string();
    service_->Add(gone);
    host_.RemoveAnswers = {false};
    // The tab count is taken before the attempt, to show that a declined removal opens nothing.
    const size_t tabs = vm_->Tabs().OpenDocuments().size();
    vm_->Features().RecentFilesFeature().OpenRecentFile(gone);
    EXPECT_EQ(host_.RemoveQuestions.back(),
              "The file could not be found:\n" + gone + "\n\nRemove it from the Recent Files list?");
    EXPECT_EQ(vm_->StatusMessage(), "Kept in the recent files list");
    EXPECT_EQ(vm_->Tabs().OpenDocuments().size(), tabs);
    // Without a dialog host the question cannot be asked, so only a status message results. The
    // flag is set back afterwards because the last step needs the prompt again.
    host_.DialogHost = false;
    vm_->Features().RecentFilesFeature().OpenRecentFile(gone);
    EXPECT_EQ(vm_->StatusMessage(), "Recent file no longer exists; needs a dialog host to confirm removal");
    host_.DialogHost = true;

    // Gone, but its bytes are cached: a tab titled by its name.
    auto source = engines_.OpenEmpty(3, 2);
    // The cached bytes must decode as a real image, so a 3 by 2 document is encoded as PNG. The
    // width of 3 is later used to recognise it in the opened tab.
    const std::vector<uint8_t> png =
        MutableEngine(source).Files().EncodeDocumentAsBytes(".png", "kept.png", SvgExportProfile::Editable, nullptr);
    const std::string kept = (fs::temp_directory_path() / "zamo-gone" / "kept.png").string();
    RecentFileCache::Put(kept, png);
    service_->Add(kept);
    // This puts another entry above the cached one, so finding that one in front later proves that
    // opening moved it.
    service_->Add(PathN(1));
    vm_->Features().RecentFilesFeature().OpenRecentFile(kept);
    EXPECT_EQ(vm_->StatusMessage(), "Opened recent kept.png");
    const auto tab = vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->TabTitle(), "kept.png");
    // The tab gets no file path, since the file itself is gone and only its bytes were opened.
    EXPECT_FALSE(tab->FilePath().has_value());
    EXPECT_EQ(tab->Engine()->CanvasWidth(), 3u);
    EXPECT_EQ(service_->UnpinnedEntries().front(), kept);

    // Yes drops the entry.
    host_.RemoveAnswers = {true};
    vm_->Features().RecentFilesFeature().OpenRecentFile(gone);
    EXPECT_EQ(vm_->StatusMessage(), "Removed from the recent files list");
    const std::vector<std::string> left = service_->Entries();
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
}

// Without a configuration folder the list starts with the welcome picture,
// which the cache paints when it is opened; a store that merely lives in
// memory, or a custom file, starts empty.
TEST_F(RecentFilesTest, ASessionWithoutAConfigurationFolderStartsWithTheWelcomePicture) {
    const std::string name(StarterSample::FileName);
    EXPECT_TRUE(RecentFilesService().Records().empty());
    // Services built with the default constructor from here on use the session store. The one
    // built just before still saw the fixture's store and started empty.
    SettingsStoreHost::SetCurrent(SettingsStoreHost::SessionStore());
    ASSERT_TRUE(SettingsStoreHost::IsSessionOnly());
    // Blank text, broken JSON and a list with only a blank path all count as having no list, so
    // each gives the welcome entry.
    for (const char* stored : {"", "{not json", "[{\"Path\":\"\",\"Pinned\":true}]"}) {
        SettingsStoreHost::SessionStore()->Write(RecentFilesService::SettingsKey, stored);
        EXPECT_EQ(RecentFilesService().Records(), (std::vector<RecentFileEntry>{{name, false}})) << stored;
    }
    // A list the user emptied stays empty.
    SettingsStoreHost::SessionStore()->Write(RecentFilesService::SettingsKey, "[]");
    EXPECT_TRUE(RecentFilesService().Records().empty());
    const fs::path custom = fs::temp_directory_path() / ("recent-starter-" + std::to_string(::getpid()) + ".json");
    EXPECT_TRUE(RecentFilesService(custom.string()).Records().empty());

    // No painter, or one that paints another size: nothing to open.
    StarterSample::SetPainter({});
    EXPECT_FALSE(RecentFileCache::TryGet(name));
    // Sixteen bytes are four RGBA pixels, far short of the picture's size, so the cache rejects
    // them.
    StarterSample::SetPainter([] { return std::vector<uint8_t>(16, 255); });
    EXPECT_FALSE(RecentFileCache::TryGet(name));
    StarterSample::SetPainter([] {
        // The cast makes the product a size_t: 1280 × 720 × 4 is 3,686,400 bytes.
        std::vector<uint8_t> rgba(size_t(StarterSample::Width) * StarterSample::Height * 4, 0x40);
        // Every fourth byte, starting at index 3, is alpha. Full opacity lets the colour value
        // 0x40 come through compositing unchanged for the pixel check below.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return rgba;
    });
    // The store still holds the emptied list from above. Blank text brings the welcome entry back
    // for the service built next.
    SettingsStoreHost::SessionStore()->Write(RecentFilesService::SettingsKey, "");
    auto session = std::make_shared<RecentFilesService>();
    vm_->Features().RecentFilesFeature().Attach(session);
    vm_->Features().RecentFilesFeature().OpenRecentFile(name);
    EXPECT_EQ(vm_->StatusMessage(), "Opened recent " + name);
    const auto tab = vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->TabTitle(), name);
    EXPECT_EQ(tab->Engine()->CanvasWidth(), 1280u);
    EXPECT_EQ(tab->Engine()->CanvasHeight(), 720u);
    EXPECT_EQ(MutableEngine(tab->Engine()).Rendering().GetCompositePixels()[0], 0x40);
    // The painter and the stored list would outlast this test, so both are cleared.
    StarterSample::SetPainter({});
    SettingsStoreHost::SessionStore()->Delete(RecentFilesService::SettingsKey);
}

TEST_F(RecentFilesTest, OpeningAndSavingPutTheFileOnTop) {
    const fs::path folder = fs::temp_directory_path() / ("recent-open-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "a.zamo").string();
    auto service = engines_.OpenEmpty(4, 4);
    auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
    vm_->Tabs().AddOpenDocument(tab);
    vm_->Tabs().OnActiveDocumentChanged();
    host_.SavePaths = {path};
    vm_->Features().FilesFeature().SaveAsExecuteAsync();
    // The save's remaining work is queued for the UI thread and finishes only when the queue is
    // run, so the list is checked after this call.
    ui_.RunPending();
    EXPECT_EQ(service_->Entries().front(), path);
    // Another entry goes on top first, otherwise the later check could pass without the open
    // moving anything.
    service_->Add(PathN(1));
    // Closed first: a file open in a tab only brings it forward.
    ASSERT_TRUE(vm_->Tabs().CloseTab(tab));
    vm_->Features().RecentFilesFeature().OpenRecentFile(path);
    // Opening finishes in the background. The loop gives it up to 50 × 10 ms, about half a second,
    // and runs the queued UI work in each round so that the busy state can end.
    for (int i = 0; i < 50 && vm_->IsFileOperationBusy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui_.RunPending();
    }
    EXPECT_EQ(vm_->StatusMessage(), "Opened a.zamo");
    EXPECT_EQ(service_->Entries().front(), path);
    // A copy goes on top; saving the document again over its own file
    // (Ctrl+S) brings that file back above it.
    const std::string copy = (folder / "a-copy.zamo").string();
    host_.SavePaths = {copy};
    // Saving a copy lists the copy but leaves the document tied to its own file, which is why the
    // plain save below writes to the first path.
    vm_->Features().FilesFeature().SaveCopyExecuteAsync();
    ui_.RunPending();
    ASSERT_EQ(service_->Entries().front(), copy);
    vm_->Features().FilesFeature().SaveDocument();
    ui_.RunPending();
    EXPECT_EQ(vm_->StatusMessage(), "Saved ZAMO to " + path);
    EXPECT_EQ(service_->Entries().front(), path);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zamo
