/*
 * Tests the root view model's own services: the translated status line, the busy and cancel state,
 * the tables of bound names, and the path a failed asynchronous command takes to the status line.
 * The fixture builds the view model on a file-backed store and a small German table, and records
 * each changing and changed notification in log_. TakeLog empties that record, so each comparison
 * covers the steps since the last one. The order of entries matters as much as their presence,
 * since listeners read other properties while being notified.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Errors.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/SurfaceReport.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/platform/Trace.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// Serves two small tables by exact address and nullopt for anything else. "Saved" differs between
// the languages, so a test can tell whether a text went through translation.
class TableAssets final : public IAssetSource {
public:
    std::optional<std::string> Read(std::string_view address) const override {
        if (address == "avares://Zamo.App/Assets/Locales/en.json")
            return R"({"Code": {"Status": {"Saved": "Saved", "Zoom": "Zoom {0}%"}}})";
        if (address == "avares://Zamo.App/Assets/Locales/de.json")
            return R"({"Code": {"Status": {"Saved": "Gespeichert", "Zoom": "Vergrößerung {0}%"}}})";
        return std::nullopt;
    }
};

// Saves into a folder of the test's own, so the store counts as persistent.
class PersistentStoreScope {
public:
    // The store is built from paths_ before this body runs, so only environment reads made after
    // the next line see the folder.
    PersistentStoreScope() : store_(std::make_shared<FileSettingsStore>(paths_)) {
        env_.Variables["XDG_CONFIG_HOME"] = folder_.Path().string();
        SettingsStoreHost::SetCurrent(store_);
    }
    // The host must let go of the file store before folder_ and paths_ are destroyed, hence the
    // replacement by a memory store.
    ~PersistentStoreScope() { SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>()); }

private:
    // The order of these members matters: paths_ is built from env_ and store_ from paths_.
    test::TempFolder folder_;
    test::FakeEnvironment env_;
    AppPaths paths_{env_};
    std::shared_ptr<FileSettingsStore> store_;
};

class MainViewModelTest : public ::testing::Test {
protected:
    // vm_ already exists when this body runs, so notifications from its construction are not in
    // log_.
    MainViewModelTest() {
        i18n_.Initialize("de");
        vm_.PropertyChanging.Subscribe(
            [this](std::string_view name) { log_.push_back("changing " + std::string(name)); });
        vm_.PropertyChanged.Subscribe(
            [this](std::string_view name) { log_.push_back("changed " + std::string(name)); });
    }
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

    // Declared first, so the persistent store is in place before vm_ is built and is replaced
    // after vm_ is gone.
    PersistentStoreScope store_;
    test::FakeEnvironment env_;
    TableAssets assets_;
    I18nService i18n_{env_, assets_};
    MainViewModel vm_{i18n_};
    std::vector<std::string> log_;
};

TEST_F(MainViewModelTest, StatusMessageShowsItsTranslation) {
    vm_.SetStatusMessage("Saved");
    EXPECT_EQ(vm_.StatusMessage(), "Gespeichert");
    // The second "changed" comes from replacing "Saved" with its translation. Texts left as they
    // are, as in the next two cases, give a single pair.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"changing StatusMessage", "changed StatusMessage", "changed StatusMessage"}));
    vm_.SetStatusMessage("Zoom {0}%");  // never translated
    EXPECT_EQ(vm_.StatusMessage(), "Zoom {0}%");
    vm_.SetStatusMessage("Exported to a.png");
    EXPECT_EQ(vm_.StatusMessage(), "Exported to a.png");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changing StatusMessage", "changed StatusMessage",
                                                   "changing StatusMessage", "changed StatusMessage"}));
}

TEST_F(MainViewModelTest, StatusNamesASessionWithoutSavedSettings) {
    EXPECT_EQ(vm_.StatusMessage(), "");
    // vm_ was built on the file store and shows no notice. The new view model meets a memory
    // store, which does not outlive the session, and says so at once.
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    MainViewModel sessionOnly(i18n_);
    EXPECT_EQ(sessionOnly.StatusMessage(), SettingsStoreHost::SessionOnlyNotice);
}

TEST_F(MainViewModelTest, BusyStateMovesFromBusyToCancellingToIdle) {
    std::stop_token token = vm_.Features().AiBusy().BeginAiBusy("Generative Fill\xE2\x80\xA6", true);
    EXPECT_TRUE(vm_.Features().AiBusy().IsAiBusy());
    EXPECT_TRUE(vm_.Features().AiBusy().IsBusyOperationCancellable());
    // The label is set before IsAiBusy, so a listener that reacts to the busy flag already finds
    // the right text.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changing AiBusyLabel", "changed AiBusyLabel", "changing IsAiBusy",
                                                   "changed IsAiBusy", "changing IsBusyOperationCancellable",
                                                   "changed IsBusyOperationCancellable"}));
    // The same command object is used through all three phases, so its answer has to follow the
    // state at the time of each call.
    RelayCommand<>& cancel = vm_.Features().AiBusy().CancelBusyOperationCommand();
    cancel.Execute({});
    // Cancelling just signals the token. The operation stays busy until EndAiBusy, which also
    // resets the label and the button text.
    EXPECT_TRUE(token.stop_requested());
    EXPECT_TRUE(vm_.Features().AiBusy().IsBusyOperationCancelling());
    EXPECT_FALSE(vm_.Features().AiBusy().IsBusyOperationCancellable());
    EXPECT_EQ(vm_.Features().AiBusy().BusyCancelText(), "Cancelling\xE2\x80\xA6");
    EXPECT_EQ(vm_.StatusMessage(), "Generative Fill\xE2\x80\xA6 cancelling\xE2\x80\xA6");
    TakeLog();
    cancel.Execute({});  // already cancelling
    EXPECT_TRUE(TakeLog().empty());

    vm_.Features().AiBusy().EndAiBusy();
    EXPECT_FALSE(vm_.Features().AiBusy().IsAiBusy());
    EXPECT_EQ(vm_.Features().AiBusy().AiBusyLabel(), "");
    EXPECT_FALSE(vm_.Features().AiBusy().IsBusyOperationCancelling());
    EXPECT_EQ(vm_.Features().AiBusy().BusyCancelText(), "Cancel");

    std::stop_token none = vm_.Features().AiBusy().BeginAiBusy("Analysing", false);
    // An operation begun as not cancellable gets a token with no stop source behind it, so waiting
    // on it for a stop would be pointless.
    EXPECT_FALSE(none.stop_possible());
    TakeLog();
    cancel.Execute({});  // not cancellable
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MainViewModelTest, ServerErrorAndHelpToggle) {
    // An empty string is still a value and not nullopt, so both the set and the dismissal are real
    // changes and each logs a pair.
    vm_.Features().AiBusy().SetLastServerErrorMessage(std::string());
    vm_.Features().AiBusy().DismissServerErrorCommand().Execute({});
    EXPECT_EQ(vm_.Features().AiBusy().LastServerErrorMessage(), std::nullopt);
    vm_.ToggleStrokePreviewHelp();
    EXPECT_TRUE(vm_.IsStrokePreviewHelpOpen());
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"changing LastServerErrorMessage", "changed LastServerErrorMessage",
                                        "changing LastServerErrorMessage", "changed LastServerErrorMessage",
                                        "changing IsStrokePreviewHelpOpen", "changed IsStrokePreviewHelpOpen"}));
}

TEST_F(MainViewModelTest, PropertyAndCommandTables) {
    std::set<std::string_view> names;
    for (const BoundName* p : test::TableProperties(vm_.Bindings()))
        EXPECT_TRUE(names.insert(p->Name).second) << p->Name;
    EXPECT_EQ(MainViewModel::PropertyList()[0].Hook, "OnStatusMessageChanged");
    const std::vector<const BoundName*> commands = test::Commands(vm_.Bindings());
    for (const BoundName* c : commands) {
        // Goes into the same set as the property names, so a command may not share a name with a
        // property either.
        EXPECT_TRUE(names.insert(c->Name).second) << c->Name;
        // Asking twice must give the same object; a new command on each call would lose its
        // running state and its subscribers.
        EXPECT_EQ(&c->Command(), &c->Command()) << c->Name;
    }
    // The command tables of the root and its features, and the grid and
    // snap text forms the menus reach by name.
    EXPECT_EQ(commands.size(), 356u + 2u);
}

// An asynchronous command of the view model whose method fails.
class FailingCommandViewModel : public MainViewModel {
public:
    // ui is kept by reference and must outlive the view model.
    FailingCommandViewModel(I18nService& i18n, ManualUiDispatcher& ui) : MainViewModel(i18n), ui_(ui) {}
    AsyncRelayCommand<>& FailCommand() {
        // fail_ keeps the command between calls, so Execute and the later IsRunning question reach
        // the same one.
        return LazyCommand(fail_, this, &FailingCommandViewModel::FailAsync, nullptr);
    }

private:
    Task<> FailAsync() {
        // The wait lets Execute return first, so the exception arises in a resumed coroutine with
        // no caller on the stack to catch it.
        co_await Delay(ui_, 10ms);
        throw IoError("Saved");
    }
    ManualUiDispatcher& ui_;
    std::unique_ptr<AsyncRelayCommand<>> fail_;
};

TEST_F(MainViewModelTest, EscapedCommandFailureBecomesTheStatusMessage) {
    // The sink is process-wide: it is silenced for the expected failure and put back at the end
    // for the tests that follow.
    auto previous = Trace::SetSink([](std::string_view) {});
    ManualUiDispatcher ui;
    FailingCommandViewModel vm(i18n_, ui);
    vm.FailCommand().Execute({});
    // Time in this dispatcher moves by hand. Without this step the method would stay suspended and
    // the failure would not occur.
    ui.AdvanceBy(10ms);
    EXPECT_EQ(vm.StatusMessage(), "Gespeichert");  // through the translating hook
    EXPECT_FALSE(vm.FailCommand().IsRunning());
    Trace::SetSink(std::move(previous));
}

}  // namespace
}  // namespace zamo
