/*
 * Drives the plugin manager end to end: each test fills a folder with built modules, manifests or
 * broken files, loads it, and compares the report with the log, the events and the registries that
 * receive the contributions. Those registries and the log are static, so they outlive a single
 * load; tests therefore unload between loads that reuse a module name, and count log lines from a
 * remembered starting point where earlier lines could match. Later tests run the contributions
 * themselves to show what a crash, a cancel, an unload or a hot reload leaves behind. The memory
 * map of the process serves as evidence that a module is really gone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "engine/Engine.h"
#include "filter/PluginRegistry.h"
#include "io/IoPluginRegistry.h"
#include "shell/engine/PluginEvents.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/plugins/AiPluginRegistry.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginFolder.h"
#include "shell/plugins/PluginManager.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginOverlayHost.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginShortcutTable.h"
#include "shell/plugins/PluginStartup.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo::test {
namespace {

using Strings = std::vector<std::string>;

// Records the payloads of the manager's events in order.
struct ManagerEvents {
    // An entry is the event name, a space and the payload as JSON text, so one string comparison
    // covers both which event came and what it carried.
    Strings Seen;
    std::vector<std::shared_ptr<PluginEventHandle>> Handles;
    // The callbacks capture this, so the object has to stay where it was built while it is
    // subscribed. Capturing name by value is enough, because it points to a string literal.
    ManagerEvents() {
        for (const char* name : {"plugins_loaded", "plugins_reloaded"})
            Handles.push_back(PluginEvents::Subscribe(
                name, [this, name](const JsonValue& p) { Seen.push_back(std::string(name) + " " + ToJsonText(p)); }));
    }
    // Runs before the members are destroyed, so no event can reach Seen after it has gone.
    ~ManagerEvents() {
        for (auto& h : Handles) h->Dispose();
    }
};

// Compares whole lines. The log collects lines from earlier loads too, so a count tells one
// occurrence from a repeated one, which a plain search would not.
size_t LogCount(const std::string& line) {
    const Strings lines = PluginManager::LogLines();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// For lines whose end varies, such as those that quote a parser, the module loader or the cause of
// a crash.
bool LogHasLineStartingWith(const std::string& start) {
    for (const std::string& line : PluginManager::LogLines())
        if (line.starts_with(start)) return true;
    return false;
}

// The filter plugins loaded at run time (the built-in ones left out).
Strings LoadedFilterIds() {
    // The two built-in filters are recognised by id alone; a further built-in one would be listed
    // here as if a module had brought it.
    Strings ids;
    for (const auto& plugin : PluginRegistry::FilterPlugins())
        if (plugin->Id() != "sepia" && plugin->Id() != "duotone") ids.push_back(plugin->Id());
    return ids;
}

// Looks for a path fragment in the list of files mapped into this process, which Linux offers
// under /proc. This shows whether the module's code is still in memory, whatever the manager
// reports about it.
bool Mapped(const std::string& fragment) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Turns the exception text into a value that can be compared. A call that returns normally yields
// "no failure", so an expected message then fails with a readable difference. Exceptions not
// derived from std::exception pass through to the test.
std::string Failure(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

class PluginManagerTest : public ::testing::Test {
protected:
    // Hot reload stops first, so that file changes no longer ask for reloads while the modules are
    // unloaded. The dispatcher is dropped because the local object a test took it from has already
    // been destroyed by this point.
    void TearDown() override {
        PluginManager::DisableHotReload();
        PluginManager::SetReloadDispatcher(nullptr);
        PluginManager::UnloadAll();
    }
    // Destroyed only after TearDown, so the folder still exists while its modules are being
    // unloaded.
    PluginFolder folder_;
};

// The order ignores case: a.so, B.so, C.so. A plain byte comparison would put B.so and C.so before
// a.so, since capitals sort first in ASCII.
TEST_F(PluginManagerTest, AFolderLoadsInPathOrderAndRegistersEveryContribution) {
    folder_.Add("main", "invert", "B.so");
    folder_.Add("main", "version", "a.so");
    folder_.Add("main", "stamp", "C.so");
    ManagerEvents events;
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.Directory, folder_.Text());
    // The context name is a fixed prefix and 32 lower-case hexadecimal digits. It appears again in
    // the log lines and in the path a module is mapped from.
    EXPECT_TRUE(std::regex_match(report.ContextName, std::regex("^DurvPlugins-[0-9a-f]{32}$"))) << report.ContextName;
    EXPECT_EQ(report.LoadedFiles, (Strings{"a.so", "B.so", "C.so"}));
    EXPECT_EQ(report.Filters, (Strings{"test.invert"}));
    EXPECT_EQ(report.Tools, (Strings{"test.stamp"}));
    EXPECT_EQ(report.Menus, (Strings{"HelloMenu(1)"}));
    EXPECT_EQ(report.Panels, (Strings{"test.panel"}));
    EXPECT_TRUE(report.Errors.empty()) << report.Errors.front();
    // The payload counts filters, formats, AI plugins, tools and errors; the menu and the panel
    // that were also loaded do not appear in it. The folder's path is inserted as it is, so the
    // comparison relies on a path without characters that JSON would escape.
    EXPECT_EQ(events.Seen, (Strings{"plugins_loaded {\"directory\":\"" + folder_.Text() +
                                    "\",\"filters\":1,\"io\":0,\"ai\":0,\"tools\":1,\"errors\":0}"}));
    EXPECT_EQ(LogCount("[plugin] loaded B.so into " + report.ContextName), 1u);
    EXPECT_EQ(LogCount("[plugin] filter 'test.invert' registered from B.so"), 1u);

    // The menu entry's lower-case letter binds the gesture a key press gives.
    EXPECT_EQ(PluginMenuHost::Items("PluginsMenuPluginItems"),
              (std::vector<PluginMenuItem>{{"test.hello", "Say Hello"}}));
    // Asserted rather than expected, because the next step invokes the action under this id.
    ASSERT_EQ(PluginShortcutTable::Resolve("Ctrl+Shift+H"), "test.hello");
    PluginActionRegistry::Invoke("test.hello");
    EXPECT_EQ(LogCount("[plugin] C.so: hello 1"), 1u);

    // A second folder binds every shortcut again, reported as taken.
    PluginFolder other;
    // This folder holds no module, so the rejected binding can only belong to the action C.so
    // brought with the first load, which already owns the gesture.
    PluginManager::LoadFromDirectory(other.Text());
    EXPECT_EQ(LogCount("[plugin] shortcut 'Ctrl+Shift+H' rejected for 'test.hello' (already bound)"), 1u);
}

TEST_F(PluginManagerTest, AMissingOrBlankFolderLoadsNothingAndStillAnnouncesIt) {
    // Covers an empty string, blanks only, and a well-formed path where nothing exists. All three
    // leave the context name empty and count as no error, yet each load still sends exactly one
    // event.
    for (const std::string& directory : Strings{"", "  ", folder_.Text() + "/absent"}) {
        ManagerEvents events;
        const PluginLoadReport report = PluginManager::LoadFromDirectory(directory);
        EXPECT_EQ(report.Directory, directory);
        EXPECT_EQ(report.ContextName, "");
        EXPECT_TRUE(report.LoadedFiles.empty() && report.Errors.empty());
        ASSERT_EQ(events.Seen.size(), 1u);
        // Only the counts are compared, because the directory in front of them differs from case
        // to case.
        EXPECT_NE(events.Seen[0].find(R"("filters":0,"io":0,"ai":0,"tools":0,"errors":0})"), std::string::npos);
    }
}

TEST_F(PluginManagerTest, TheManifestDecidesOnlyWhenItAsksForANewerProgram) {
    const struct {
        const char* Manifest;
        bool Loads;
        const char* Logged;
    } cases[] = {
        {R"({"minAppVersion":"3.0.6"})", true, nullptr},
        {R"({"minAppVersion":"3.0"})", true, nullptr},
        {R"({"minAppVersion":"2.9.9","other":1})", true, nullptr},
        {R"({"minAppVersion":"3.0.6.0"})", false,
         "[plugin] m.so: requires app >= 3.0.6.0, running 3.0.6 \u2014 skipped"},
        {R"({"minAppVersion":"3.1"})", false, "[plugin] m.so: requires app >= 3.1, running 3.0.6 \u2014 skipped"},
        {R"({"minAppVersion":4})", true, nullptr},
        {R"({"minAppVersion":"3.x"})", true,
         "[plugin] m.so: manifest minAppVersion unparsable \u2014 manifest ignored"},
        {R"({"minAppVersion":"9.0",})", true, "[plugin] m.so: manifest unreadable ("},
        {"// newer\n{\"minAppVersion\":\"9.0\"}", true, "[plugin] m.so: manifest unreadable ("},
        {R"(["9.0"])", true, "[plugin] m.so: manifest unreadable (the root is not an object) \u2014 manifest ignored"},
    };
    // The module is placed once and only the manifest beside it changes. The two belong together
    // by base name: m.plugin.json speaks for m.so.
    folder_.Add("main", "invert", "m.so");
    for (const auto& c : cases) {
        folder_.Write("m.plugin.json", c.Manifest);
        // Remembers where this case's lines begin, so that a message logged for an earlier case
        // cannot satisfy this one.
        const size_t before = PluginManager::LogLines().size();
        const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
        EXPECT_EQ(report.LoadedFiles.size(), c.Loads ? 1u : 0u) << c.Manifest;
        const Strings lines = PluginManager::LogLines();
        const bool logged = c.Logged && std::any_of(lines.begin() + long(before), lines.end(),
                                                    [&](const std::string& l) { return l.starts_with(c.Logged); });
        EXPECT_EQ(logged, c.Logged != nullptr) << c.Manifest;
        if (!c.Loads) {
            // The report carries the same text as the log, without the "[plugin] " prefix.
            EXPECT_EQ("[plugin] " + report.Errors.at(0), c.Logged);
        }
        // Without this the next round would find a module named m already loaded and skip it,
        // whatever its manifest said.
        PluginManager::UnloadAll();
    }
}

TEST_F(PluginManagerTest, BrokenModulesAreReportedAndTheRestStillLoads) {
    std::ifstream built(BuiltPlugin("main", "invert"), std::ios::binary);
    std::string elf((std::istreambuf_iterator<char>(built)), {});
    // Keeps the genuine start of a module and drops the rest, so the file looks right at first and
    // fails only when more of it is needed. The text file below fails from its first bytes.
    folder_.Write("cut.so", elf.substr(0, 200));
    folder_.Write("text.so", "not a module\n");
    folder_.Add("bad", "noentry");
    folder_.Add("bad", "badabi");
    folder_.Add("main", "invert");
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    // LoadedFiles lists the modules that could be opened, not those that contributed something.
    // badabi.so and noentry.so therefore appear here and also among the errors, while cut.so and
    // text.so appear only there.
    EXPECT_EQ(report.LoadedFiles, (Strings{"badabi.so", "invert.so", "noentry.so"}));
    EXPECT_EQ(report.Filters, (Strings{"test.invert"}));
    // Asserted, since the checks below index up to the fourth error.
    ASSERT_EQ(report.Errors.size(), 4u);
    EXPECT_EQ(report.Errors[0], "badabi.so: type scan failed \u2014 plugin interface version 2, expected 1");
    // Only the file name is fixed; the text after it comes from the attempt to load the file and
    // may differ between systems.
    EXPECT_TRUE(report.Errors[1].starts_with("cut.so: ")) << report.Errors[1];
    EXPECT_EQ(report.Errors[2], "noentry.so: type scan failed \u2014 no zamo_plugin_entry function");
    EXPECT_TRUE(report.Errors[3].starts_with("text.so: ")) << report.Errors[3];
    EXPECT_TRUE(LogHasLineStartingWith("[plugin] text.so failed to load \u2014 "));
}

TEST_F(PluginManagerTest, AModuleNamedLikeALoadedOneIsSkippedWithALogLine) {
    folder_.Add("main", "invert");
    PluginFolder second;
    // The name differs from the first module's only in case, and it lies in another folder. Names
    // are compared without case and extension, across loads that have not been unloaded. The skip
    // goes to the log and is not reported as an error.
    second.Add("main", "invert", "INVERT.so");
    PluginManager::LoadFromDirectory(folder_.Text());
    const PluginLoadReport report = PluginManager::LoadFromDirectory(second.Text());
    EXPECT_TRUE(report.LoadedFiles.empty());
    EXPECT_TRUE(report.Errors.empty());
    EXPECT_EQ(LogCount("[plugin] INVERT.so skipped \u2014 a module named INVERT is already loaded"), 1u);
}

TEST_F(PluginManagerTest, ModulesAndFoldersOthersCanWriteOrThatLeadElsewhereAreRefused) {
    folder_.Add("main", "invert");
    const std::filesystem::path shared = folder_.Add("main", "version");
    // Write permission for others is enough to refuse this one file. invert.so beside it still
    // loads, so a refusal at file level does not stop the folder.
    chmod(shared.c_str(), 0666);
    PluginFolder outside;
    // The link lies inside the folder, but its target is in another one. It is the target that
    // decides.
    std::filesystem::create_symlink(outside.Add("main", "stamp"), folder_.Path() / "stamp.so");
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.LoadedFiles, (Strings{"invert.so"}));
    EXPECT_EQ(report.Errors, (Strings{"stamp.so: a symbolic link that leads out of the plugin folder",
                                      "version.so: writable by other users"}));
    // Frees the name invert, so that the next load can only come back empty because of the
    // folder's own permissions.
    PluginManager::UnloadAll();

    // Now the folder itself is open to others. The whole load is refused with a single error,
    // although invert.so has not changed.
    chmod(folder_.Path().c_str(), 0777);
    const PluginLoadReport open = PluginManager::LoadFromDirectory(folder_.Text());
    // Restored before the relative path is tried, so that the permissions cannot be the reason for
    // that refusal.
    chmod(folder_.Path().c_str(), 0700);
    EXPECT_TRUE(open.LoadedFiles.empty());
    EXPECT_EQ(open.Errors,
              (Strings{folder_.Text() + ": refused \u2014 " + folder_.Text() + " is writable by other users"}));

    // A relative path would depend on the working directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    // From the parent directory the bare folder name does lead to the real folder, so the refusal
    // is due to the path being relative and not to a missing folder.
    std::filesystem::current_path(folder_.Path().parent_path());
    const PluginLoadReport relative = PluginManager::LoadFromDirectory(folder_.Path().filename().string());
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(relative.LoadedFiles.empty());
    EXPECT_EQ(relative.Errors.size(), 1u);
    EXPECT_NE(relative.Errors.at(0).find("not an absolute path"), std::string::npos);
}

TEST_F(PluginManagerTest, SafeModeLoadsNothing) {
    folder_.Add("main", "invert");
    // The variable is set after the fixture has been built and still takes effect, so it is not
    // fixed before that point. It is removed right after the call, because it would keep later
    // tests in this process from loading their plugins.
    setenv("ZAMO_NO_PLUGINS", "1", 1);
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    unsetenv("ZAMO_NO_PLUGINS");
    EXPECT_TRUE(report.LoadedFiles.empty());
    EXPECT_TRUE(LoadedFilterIds().empty());
}

TEST_F(PluginManagerTest, HostilePluginsAreRegisteredByTheirFirstContractAndRefusedDuplicates) {
    folder_.Add("hostile", "hostile");
    // Registration survives contributions that misbehave later: filters, AI plugins and tools that
    // crash or throw when run are still listed here. hostile.both offers two contracts and is
    // listed once, as a tool. Of two overlays with the same id one stays and the other becomes the
    // only error; the menu that fails leaves a zero count instead.
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.Filters, (Strings{"hostile.crash", "hostile.short", "hostile.throws"}));
    EXPECT_EQ(report.AiIds, (Strings{"hostile.ai", "hostile.refuse", "hostile.ai.crash"}));
    EXPECT_EQ(report.Tools, (Strings{"hostile.tool", "hostile.both"})) << "a tool that is also a panel is a tool";
    EXPECT_EQ(report.Overlays, (Strings{"hostile.overlay"}));
    EXPECT_EQ(report.Panels, (Strings{"hostile.panel"}));
    EXPECT_EQ(report.Menus, (Strings{"FailingMenu(0)"}));
    EXPECT_EQ(report.Errors, (Strings{"hostile.so: overlay id 'hostile.overlay' rejected (duplicate)"}));
    EXPECT_TRUE(PluginPanelHost::Rows("hostile.panel").empty()) << "rows of a failed call are not shown";
}

TEST_F(PluginManagerTest, APluginThatCrashesOrLiesLeavesTheDocumentAsItWas) {
    folder_.Add("hostile", "hostile");
    PluginManager::LoadFromDirectory(folder_.Text());
    // 10 by 20 pixels at four bytes each make 800 bytes, the size the messages below expect; a
    // result of 799 is one byte short.
    Engine engine("doc", 10, 20, false);
    engine.Painting().DrawRect(1, 1, 5, 5, {0, 0, 255, 255}, true, 1);
    // The picture and the number of history entries are taken before the failing calls. Both must
    // be unchanged afterwards, so a failed call leaves neither pixels nor an undo step.
    const std::vector<uint8_t> before = engine.Rendering().GetCompositePixels();
    const int32_t undo = engine.GetDocument().History.EntryCount();

    // Only the start of the message is compared, because the part in brackets describes how the
    // call ended.
    EXPECT_NE(Failure([&] {
                  engine.Filters().ApplyFilter("hostile.crash", nullptr);
              }).find("Plugin filter 'hostile.crash' crashed (it "),
              std::string::npos);
    EXPECT_EQ(Failure([&] { engine.Filters().ApplyFilter("hostile.short", nullptr); }),
              "Plugin filter 'hostile.short' returned 799 bytes; expected 800.");
    EXPECT_EQ(Failure([&] { engine.Filters().ApplyFilter("hostile.throws", nullptr); }),
              "Plugin filter 'hostile.throws' failed: boom");
    EXPECT_EQ(Failure([&] { PluginToolHost::Dispatch("hostile.tool", "down", &engine, 2, 2, 1, false, true); }),
              "Tool plugin 'hostile.tool' failed: tool broke");
    EXPECT_EQ(engine.Rendering().GetCompositePixels(), before);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), undo);

    // The crashed filter is gone; the others stay.
    EXPECT_EQ(LoadedFilterIds(), (Strings{"hostile.short", "hostile.throws"}));
    EXPECT_TRUE(LogHasLineStartingWith("[plugin] filter 'hostile.crash' crashed \u2014 disabled ("));

    const auto pixels = std::make_shared<const std::vector<uint8_t>>(800, 9);
    const AiPluginRequest request{"", pixels, 10, 20, std::nullopt};
    EXPECT_EQ(Failure([&] { AiPluginRegistry::TryRun("hostile.ai", request); }),
              "AI plugin 'hostile.ai' returned 799 bytes; expected 800.");
    // The plugin's refusal reaches the caller in its own words, without the "AI plugin" prefix
    // that the size message carries.
    EXPECT_EQ(Failure([&] { AiPluginRegistry::TryRun("hostile.refuse", request); }), "Need a prompt.");
    EXPECT_NE(Failure([&] { AiPluginRegistry::TryRun("hostile.ai.crash", request); }).find("crashed"),
              std::string::npos);
    // The first run reports the crash itself. The second gets a different answer, so the id is
    // still recognised but marked as disabled.
    EXPECT_NE(Failure([&] { AiPluginRegistry::TryRun("hostile.ai.crash", request); }).find("disabled after a crash"),
              std::string::npos);
    EXPECT_EQ(*pixels, std::vector<uint8_t>(800, 9));
}

// An AI plugin that never returns is ended by its cancel, at once and
// without being taken for a crash: it can be run (and cancelled) again.
TEST_F(PluginManagerTest, AHungAiPluginIsEndedByItsCancel) {
    folder_.Add("hang", "hang");
    ASSERT_EQ(PluginManager::LoadFromDirectory(folder_.Text()).AiIds, (Strings{"test.ai.hang"}));
    const auto pixels = std::make_shared<const std::vector<uint8_t>>(16, 9);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A stop request cannot be taken back, so each run needs a source of its own.
        std::stop_source stop;
        const AiPluginRequest request{"", pixels, 2, 2, std::nullopt, stop.get_token()};
        // Declared after the stop source and joined when it is destroyed at the end of the round,
        // so the source it refers to is still alive. The pause lets the call get under way before
        // it is cancelled.
        std::jthread cancel([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop.request_stop();
        });
        // Without the cancel the helper would be ended as a crash after
        // its time limit.
        EXPECT_THROW(AiPluginRegistry::TryRun("test.ai.hang", request), OperationCanceledError);
    }
    EXPECT_EQ(*pixels, std::vector<uint8_t>(16, 9));
}

TEST_F(PluginManagerTest, AToolDrawsThroughTheDocumentAndASubscriberHearsItsEvents) {
    folder_.Add("main", "stamp");
    folder_.Add("main", "events");
    PluginManager::LoadFromDirectory(folder_.Text());
    Engine engine("doc", 16, 16, false);
    // Connected before the layer is added; otherwise the subscriber would miss the layer_added
    // event that its rows are expected to count.
    engine.SetPluginEvents(PluginEvents::Bus());
    engine.LayerList().AddLayer("Layer 2");
    ASSERT_TRUE(PluginToolHost::Dispatch("test.stamp", "down", &engine, 4, 4, 1, false, true));
    const std::vector<uint8_t> composite = engine.Rendering().GetCompositePixels();
    // Byte offsets of two pixels in a picture 16 wide with four bytes per pixel: (5, 5) gives (80
    // + 5) * 4 = 340, and (12, 12) gives (192 + 12) * 4 = 816. The stamp at (4, 4) must turn the
    // first red and leave the second white.
    const size_t inside = (5 * 16 + 5) * 4, outside = (12 * 16 + 12) * 4;
    EXPECT_EQ(std::vector<uint8_t>(composite.begin() + long(inside), composite.begin() + long(inside) + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(composite.begin() + long(outside), composite.begin() + long(outside) + 4),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    engine.History().Undo();
    const std::vector<PluginPanelRow> rows = PluginPanelHost::Rows("test.events");
    EXPECT_EQ(
        rows,
        (std::vector<PluginPanelRow>{
            {"layer_added", "1"}, {"plugin_tool_down", "1"}, {"undo", "1"}, {"last", R"(undo {"canUndo":true})"}}));
    // Unloading ends the module's subscriptions before its code goes.
    EXPECT_TRUE(PluginManager::UnloadAll());
    EXPECT_EQ(PluginEvents::SubscriberCount("layer_added"), 0u);
    // Publishes an event once more after the module has gone. A subscription left behind would
    // call into code that is no longer mapped.
    engine.LayerList().AddLayer("Layer 3");
}

TEST_F(PluginManagerTest, AFormatPluginWritesAndReadsItsExtensionAndItsSizesAreChecked) {
    folder_.Add("main", "tpx");
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.IoFormats, (Strings{"test.tpx"}));
    const std::filesystem::path file = folder_.Path() / "picture.tpx";
    const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6, 7, 8};
    // The format is found through the file's extension, for writing and for reading. The two
    // pixels take eight bytes, and the import must return them unchanged along with the width and
    // height.
    ASSERT_TRUE(IoPluginRegistry::TryExport(pixels, 2, 1, file, ""));
    const std::optional<RgbaImage> image = IoPluginRegistry::TryImport(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 2);
    EXPECT_EQ(image->Height, 1);
    EXPECT_EQ(image->Rgba, pixels);

    // A header that claims more than the file holds is refused.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write("\x00\x01\x00\x00\x00\x01\x00\x00\x01", 9);
    // The nine bytes were written with an explicit length, because they contain zeros that would
    // end a C string. The temporary stream closed the file at the end of its statement, so the
    // import sees all of it.
    EXPECT_EQ(Failure([&] { IoPluginRegistry::TryImport(file); }), "the file is cut short or too large");
}

TEST_F(PluginManagerTest, AModuleInUseStaysMappedUntilItsLastCallerLetsGo) {
    folder_.Add("main", "stamp");
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    // These shared pointers keep the tool alive, and with it the module that holds its code.
    std::vector<std::shared_ptr<IToolPlugin>> snapshot = PluginToolHost::Tools();
    ASSERT_EQ(snapshot.size(), 1u);
    // The mapped path runs through a directory named after the load's context, so the module in
    // use is not mapped under the plugin folder's own name.
    EXPECT_TRUE(Mapped(report.ContextName + "/stamp.so"));
    EXPECT_FALSE(PluginManager::UnloadAll()) << "a listing taken before still holds the tool";
    EXPECT_EQ(LogCount("[plugin] unload failed for " + report.ContextName + " \u2014 stamp.so is still in use"), 1u);
    EXPECT_EQ(LogCount("[plugin] unload all complete (collected=False)"), 1u);
    // Calls into the module after the failed unload, which works only because its code is still
    // mapped.
    EXPECT_EQ(snapshot[0]->Label(), "Stamp");
    EXPECT_TRUE(Mapped(report.ContextName + "/stamp.so"));
    // Releasing the last pointer is enough to unmap the module; no second unload is needed.
    snapshot.clear();
    EXPECT_FALSE(Mapped(report.ContextName + "/stamp.so"));
}

TEST_F(PluginManagerTest, ReplacingAWatchedModuleReloadsOnceWithTheNewBuild) {
    folder_.Add("main", "version");
    PluginManager::LoadFromDirectory(folder_.Text());
    ASSERT_EQ(PluginPanelHost::Rows("test.panel"), (std::vector<PluginPanelRow>{{"Version", "1"}}));
    PostedWork ui;
    // Set before watching begins, so that the first change already goes through it. The reload
    // then runs on this thread, inside RunPosted.
    PluginManager::SetReloadDispatcher(ui.Poster());
    PluginManager::EnableHotReload(folder_.Text());
    // Subscribed after the first load, so only the events of the reload are recorded.
    ManagerEvents events;
    const size_t reloadsBefore = LogCount("[plugin] hot-reload triggered");
    // Two writes over the loaded file, in place, 100 ms apart.
    folder_.Add("v2", "version");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    folder_.Add("v2", "version");
    EXPECT_EQ(ui.RunPosted(std::chrono::seconds(10)), 1u);
    // Keeps waiting after the reload, because a second one caused by the same burst would arrive
    // late.
    EXPECT_EQ(ui.RunPosted(std::chrono::milliseconds(900)), 0u) << "one burst, one reload";
    EXPECT_EQ(LogCount("[plugin] hot-reload triggered"), reloadsBefore + 1);
    ASSERT_EQ(events.Seen.size(), 2u);
    // The old module is reported as unloaded and released before the new load is announced.
    EXPECT_EQ(events.Seen[0], R"(plugins_reloaded {"unloaded":true,"collected":true})");
    EXPECT_TRUE(events.Seen[1].starts_with("plugins_loaded ")) << events.Seen[1];
    EXPECT_EQ(PluginPanelHost::Rows("test.panel"), (std::vector<PluginPanelRow>{{"Version", "2"}}));
}

// The user's plugins folder need not exist at start: made while the program
// runs (with the folder above it), its plugins load without a restart; taken
// away, they go; made again, they come back.
TEST_F(PluginManagerTest, AUserPluginsFolderMadeWhileRunningIsLoadedWithoutARestart) {
    const std::filesystem::path program = folder_.Path() / "program";
    const std::filesystem::path user = folder_.Path() / "config" / "zamo" / "plugins";
    // The program's own folder exists but is empty, so whatever the panel shows later comes from
    // the user's folder.
    std::filesystem::create_directories(program);
    ManualUiDispatcher ui;
    PluginStartup::Load(program, user, std::nullopt, ui, {});
    EXPECT_EQ(LogCount("[plugin] hot-reload waiting for " + user.string()), 1u);
    const auto copy = [&](const std::string& variant) {
        // Creates config and zamo as well when they are missing, so a single call can bring back
        // the whole chain of folders.
        std::filesystem::create_directories(user);
        std::filesystem::copy_file(BuiltPlugin(variant, "version"), user / "version.so",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const auto rows = [] { return PluginPanelHost::Rows("test.panel"); };
    using Rows = std::vector<PluginPanelRow>;

    copy("main");
    EXPECT_TRUE(ui.RunUntil([&] { return rows() == Rows{{"Version", "1"}}; }, std::chrono::seconds(10)));
    // Removes the folder two levels above the watched one. The watch has to survive the loss of
    // its parents and notice them when they return.
    std::filesystem::remove_all(folder_.Path() / "config");
    EXPECT_TRUE(ui.RunUntil([&] { return rows().empty(); }, std::chrono::seconds(10)));
    // The other build shows version 2, which proves that the module was loaded afresh and the old
    // one was not simply kept.
    copy("v2");
    EXPECT_TRUE(ui.RunUntil([&] { return rows() == Rows{{"Version", "2"}}; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace zamo::test
