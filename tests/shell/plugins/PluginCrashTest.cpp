// Plugins that dereference null while loading, in a tool call and during
// a hot reload: the editor goes on, or, where the call ran in its own
// process and took it down, the next start disables the plugin and says so.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "filter/PluginRegistry.h"
#include "shell/plugins/PluginFolder.h"
#include "shell/plugins/PluginManager.h"
#include "shell/plugins/PluginSafety.h"
#include "shell/plugins/PluginToolDispatch.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

using Strings = std::vector<std::string>;

Strings ToolIds() {
    Strings ids;
    for (const auto& tool : PluginToolHost::Tools()) ids.push_back(tool->Id());
    return ids;
}

bool Logged(const std::string& start) {
    for (const std::string& line : PluginManager::LogLines())
        if (line.starts_with(start)) return true;
    return false;
}

const std::string kDisabledAgain = ": it crashed and was disabled; a changed module is tried again";

// The crash records live in a configuration folder of the test's own; a
// call to Restart reads them as the next start of the editor would.
class PluginCrashTest : public ToolsViewModelTest {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override {
        PluginManager::DisableHotReload();
        PluginManager::SetReloadDispatcher(nullptr);
        PluginManager::UnloadAll();
        PluginSafety::SetStateFolder(std::nullopt);
        PluginSafety::TakeNotices();
    }
    void Restart() {
        PluginManager::UnloadAll();
        PluginSafety::TakeNotices();
        PluginSafety::SetStateFolder(config_.Path());
    }
    PluginFolder folder_, config_;
};

TEST_F(PluginCrashTest, AModuleThatCrashesWhileLoadingIsDisabledAndTheOthersLoad) {
    folder_.Add("crash", "crashentry");
    folder_.Add("main", "stamp");
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.LoadedFiles, (Strings{"stamp.so"}));
    EXPECT_EQ(report.Tools, (Strings{"test.stamp"}));
    ASSERT_EQ(report.Errors.size(), 1u);
    EXPECT_TRUE(report.Errors[0].starts_with("crashentry.so: it crashed while loading and was disabled (it "))
        << report.Errors[0];
    EXPECT_TRUE(Logged("[plugin] crashentry.so crashed and was disabled \u2014 while loading: it "));
    EXPECT_EQ(PluginSafety::TakeNotices(), (Strings{"crashentry.so"}));

    // The next start refuses it at once, without telling the user again.
    Restart();
    const PluginLoadReport again = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(again.LoadedFiles, (Strings{"stamp.so"}));
    EXPECT_EQ(again.Errors, (Strings{"crashentry.so" + kDisabledAgain}));
    EXPECT_TRUE(PluginSafety::TakeNotices().empty());

    // A new build under the same name is tried again.
    folder_.Add("main", "invert", "crashentry.so");
    Restart();
    const PluginLoadReport changed = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(changed.LoadedFiles, (Strings{"crashentry.so", "stamp.so"}));
    EXPECT_EQ(changed.Filters, (Strings{"test.invert"}));
    EXPECT_TRUE(changed.Errors.empty());
}

TEST_F(PluginCrashTest, AToolCallThatKillsTheEditorDisablesOnlyItsModuleOnTheNextStart) {
    folder_.Add("crash", "crashtool");
    folder_.Add("main", "stamp");
    // The editor's process, forked with this one's folders: its own marks,
    // a tool call that returns, then one that crashes (ended by the signal,
    // or by the sanitizer's report).
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            PluginSafety::SetStateFolder(config_.Path());
            PluginManager::LoadFromDirectory(folder_.Text());
            Engine engine("doc", 16, 16, false);
            PluginToolHost::Dispatch("test.stamp", "down", &engine, 4, 4, 1, false, true);
            PluginToolHost::Dispatch("test.crash", "down", &engine, 4, 4, 1, false, true);
            std::_Exit(0);
        },
        [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }, "");

    Restart();
    EXPECT_EQ(PluginSafety::TakeNotices(), (Strings{"crashtool.so"}));
    EXPECT_TRUE(Logged("[plugin] crashtool.so crashed and was disabled \u2014 it crashed the editor during a call"));
    const PluginLoadReport report = PluginManager::LoadFromDirectory(folder_.Text());
    EXPECT_EQ(report.LoadedFiles, (Strings{"stamp.so"}));
    EXPECT_EQ(report.Errors, (Strings{"crashtool.so" + kDisabledAgain}));
    EXPECT_EQ(ToolIds(), (Strings{"test.stamp"}));

    // Started again with nothing left in progress, it stays as it is.
    Restart();
    EXPECT_TRUE(PluginSafety::TakeNotices().empty());
    EXPECT_EQ(PluginManager::LoadFromDirectory(folder_.Text()).Errors, (Strings{"crashtool.so" + kDisabledAgain}));
}

TEST_F(PluginCrashTest, ReplacingALoadedModuleWithOneThatCrashesLeavesTheEditorRunningAndSaysSo) {
    folder_.Add("main", "stamp");
    auto vm = MakeViewModel();
    PluginManager::LoadFromDirectory(folder_.Text());
    ASSERT_EQ(ToolIds(), (Strings{"test.stamp"}));
    PostedWork reloads;
    PluginManager::SetReloadDispatcher(reloads.Poster());
    PluginManager::EnableHotReload(folder_.Text());

    folder_.Add("crash", "crashentry", "stamp.so");
    ASSERT_EQ(reloads.RunPosted(std::chrono::seconds(10)), 1u);
    EXPECT_TRUE(ToolIds().empty());
    EXPECT_TRUE(Logged("[plugin] stamp.so crashed and was disabled \u2014 while loading: it "));
    ui_.RunPending();
    EXPECT_EQ(vm->StatusMessage(),
              "Plugin stamp.so crashed and was disabled. A changed module is tried again; "
              "ZAMO_NO_PLUGINS=1 starts Zamo without plugins.");

    // The working build copied back loads again.
    folder_.Add("main", "stamp");
    ASSERT_EQ(reloads.RunPosted(std::chrono::seconds(10)), 1u);
    EXPECT_EQ(ToolIds(), (Strings{"test.stamp"}));
}

TEST_F(PluginCrashTest, TheNoticeOfAStartIsShownInTheUsersLanguage) {
    PluginSafety::MarkCrashed({"/plugins/a.so", "1:0"}, "while loading: it crashed");
    PluginSafety::MarkCrashed({"/plugins/b.so", "1:0"}, "while loading: it crashed");
    auto vm = MakeViewModel();
    language_.Show("de");
    vm->Features().PluginsFeature().AnnounceCrashes();
    EXPECT_EQ(vm->StatusMessage(),
              "Plugin a.so, b.so ist abgestürzt und wurde deaktiviert. Ein geändertes Modul wird "
              "erneut versucht; ZAMO_NO_PLUGINS=1 startet Zamo ohne Plugins.");
    EXPECT_TRUE(PluginSafety::TakeNotices().empty()) << "told once";
}

}  // namespace
}  // namespace zamo::test
