/*
 * Tests the plain and asynchronous commands that a view model generates from a macro table.
 * CommandViewModel holds the methods behind the commands and records what reached them, while its
 * public flags steer predicates and failures. The asynchronous methods wait on a
 * ManualUiDispatcher, so time moves when a test advances it and a run can be examined halfway. The
 * CommandTest fixture adds a trace sink and counters for CanExecuteChanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/mvvm/ViewModelBase.h"
#include "shell/platform/Trace.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;
using NullableText = std::optional<std::string>;
using NullableBytes = std::optional<std::vector<uint8_t>>;

// The numeric values appear in the recorded calls: Pixel is logged as "filter 1".
enum class LayerKindFilter { All, Pixel, Adjustment };

// Each row gives the command type, the command name, the method and an optional predicate. The
// list is expanded twice, inside the class for the declarations and after it for the definitions,
// so a new command needs just one row here plus its method.
#define TEST_COMMANDS(C)                                                                               \
    C(RelayCommand<>, UndoCommand, Undo, &CommandViewModel::CanUndo)                                   \
    C(RelayCommand<int32_t>, VectorShapeSelectionChangedCommand, VectorShapeSelectionChanged, nullptr) \
    C(RelayCommand<LayerKindFilter>, SetLayerKindFilterCommand, SetLayerKindFilter, nullptr)           \
    C(RelayCommand<NullableText>, SelectToolCommand, SelectTool, nullptr)                              \
    C(RelayCommand<NullableBytes>, CanvasColorPickedCommand, OnCanvasColorPicked, nullptr)             \
    C(AsyncRelayCommand<>, NewDocumentCommand, NewDocumentAsync, nullptr)                              \
    C(AsyncRelayCommand<>, OpenFadeDialogCommand, OpenFadeDialogAsync, &CommandViewModel::CanFade)     \
    C(AsyncRelayCommand<>, ImportSvgCommand, ImportSvgAsync, nullptr)                                  \
    C(AsyncRelayCommand<NullableText>, OpenRecentFileCommand, OpenRecentFileAsync, nullptr)

class CommandViewModel : public ViewModelBase {
public:
    // Keeps a reference, so the dispatcher must outlive the view model.
    explicit CommandViewModel(ManualUiDispatcher& ui) : ui_(ui) {}

    ZAMO_COMMAND_PROPERTIES(TEST_COMMANDS, CommandViewModel)

public:
    bool canUndo = true;
    bool canFade = true;
    bool failNext = false;
    bool throwBeforeAwait = false;
    int undos = 0, documentsStarted = 0;
    std::vector<std::string> calls;
    std::vector<std::string> reported;
    // One token per import run, kept so that a test can still inspect the token of an earlier run.
    std::vector<std::stop_token> importTokens;

private:
    bool CanUndo() const { return canUndo; }
    bool CanFade() const { return canFade; }
    void Undo() { ++undos; }
    void VectorShapeSelectionChanged(const int32_t& index) { calls.push_back("shape " + std::to_string(index)); }
    void SetLayerKindFilter(const LayerKindFilter& filter) {
        calls.push_back("filter " + std::to_string(static_cast<int>(filter)));
    }
    // Writes a visible marker for a missing name, which tells it apart from an empty one.
    void SelectTool(const NullableText& name) { calls.push_back("tool " + name.value_or("<none>")); }
    void OnCanvasColorPicked(const NullableBytes& pixel) {
        calls.push_back("pixel " + std::to_string(pixel ? pixel->size() : 0));
    }
    Task<> NewDocumentAsync() {
        // Counted ahead of both failure points, so a run that throws is still counted as started.
        ++documentsStarted;
        // Fails before the first suspension, unlike the throw after the delay, which happens once
        // the caller has long returned.
        if (throwBeforeAwait) throw IoError("no picker");
        co_await Delay(ui_, 100ms);
        if (failNext) throw IoError("disk full");
    }
    Task<> OpenFadeDialogAsync() { co_await Delay(ui_, 10ms); }
    // Receives the stop token of its run and passes it on to the delay. A stopped run leaves at
    // the await and does not reach the "imported" entry.
    Task<> ImportSvgAsync(std::stop_token token) {
        importTokens.push_back(token);
        co_await Delay(ui_, 100ms, token);
        calls.push_back("imported");
    }
    // Takes the path by value. With a reference, the coroutine would read the caller's object
    // after the delay, when it may be gone.
    Task<> OpenRecentFileAsync(NullableText path) {
        co_await Delay(ui_, 10ms);
        calls.push_back("opened " + path.value_or("<none>"));  // the copy survives the suspension
    }

    void ReportCommandFailure(const std::exception_ptr& error) override {
        reported.push_back(DescribeException(error));
    }

    ManualUiDispatcher& ui_;
};

// Names the class that the definitions expanded on the next line belong to, so it must be set
// before them.
#define ZAMO_COMMAND_OWNER CommandViewModel
ZAMO_DEFINE_COMMANDS(TEST_COMMANDS)
#undef ZAMO_COMMAND_OWNER

class CommandTest : public ::testing::Test {
protected:
    CommandTest() {
        // The previous sink is kept so that the destructor can put it back. That happens before
        // trace_ is destroyed, so no later trace line reaches a dead vector.
        previousSink_ = Trace::SetSink([this](std::string_view line) { trace_.emplace_back(line); });
    }
    ~CommandTest() override { Trace::SetSink(std::move(previousSink_)); }

    // Starts counting the command's CanExecuteChanged notices and returns an id for Changes. The
    // counter is shared with the lambda, so it stays valid while the vectors grow.
    int CountChanges(ICommand& command) {
        auto counter = std::make_shared<int>(0);
        subscriptions_.emplace_back(command.CanExecuteChanged, [counter] { ++*counter; });
        counters_.push_back(counter);
        return static_cast<int>(counters_.size() - 1);
    }
    int Changes(int id) const { return *counters_[static_cast<size_t>(id)]; }

    // The order of these members matters: the dispatcher comes before the view model that refers
    // to it, and the subscriptions come after both, so they are released while the commands still
    // exist.
    ManualUiDispatcher ui_;
    CommandViewModel vm_{ui_};
    std::vector<std::string> trace_;
    Trace::Sink previousSink_;
    std::vector<ScopedSubscription> subscriptions_;
    std::vector<std::shared_ptr<int>> counters_;
};

// The static assertions are checked at compile time, so a broken rule stops the build instead of
// failing a test.
TEST(CommandNaming, DropsAsyncAndALeadingOnThenAppendsCommand) {
    static_assert(FollowsCommandNamingRule("UndoCommand", "Undo"));
    static_assert(FollowsCommandNamingRule("NewDocumentCommand", "NewDocumentAsync"));
    static_assert(FollowsCommandNamingRule("CanvasColorPickedCommand", "OnCanvasColorPicked"));
    static_assert(FollowsCommandNamingRule("OpenFileCommand", "OpenFileAsync"));  // "Op" is no "On" prefix
    // "On" is a prefix only when a new word follows; in "OnlineHelp" it is part of the word and
    // stays.
    static_assert(FollowsCommandNamingRule("OnlineHelpCommand", "OnlineHelp"));
    static_assert(!FollowsCommandNamingRule("NewDocumentAsyncCommand", "NewDocumentAsync"));
    static_assert(!FollowsCommandNamingRule("OnCanvasColorPickedCommand", "OnCanvasColorPicked"));
    static_assert(!FollowsCommandNamingRule("Undo", "Undo"));
    EXPECT_EQ(CommandStem("OnCanvasColorPicked"), "CanvasColorPicked");
}

TEST_F(CommandTest, CommandsAreCreatedOnceOnFirstRead) {
    for (const auto& descriptor : CommandViewModel::CommandList()) {
        ICommand& first = descriptor.Get(vm_);
        // The first Get creates the command and the second must return the same object.
        // Subscriptions and running state live in that object, so a fresh one for each read would
        // lose them.
        EXPECT_EQ(&first, &descriptor.Get(vm_)) << descriptor.Name;
        EXPECT_TRUE(FollowsCommandNamingRule(descriptor.Name, descriptor.Method));
    }
    EXPECT_EQ(CommandViewModel::CommandList().size(), 9u);
    EXPECT_EQ(vm_.undos, 0);  // reading runs nothing

    // Exercises LazyCommand directly with a slot held outside the owner: empty at first, and after
    // the call it owns the very command that was returned.
    std::unique_ptr<RelayCommand<>> slot;
    struct Owner : ViewModelBase {
        void Run() {}
        RelayCommand<>& Get(std::unique_ptr<RelayCommand<>>& s) { return LazyCommand(s, this, &Owner::Run, nullptr); }
    } owner;
    EXPECT_EQ(slot, nullptr);
    RelayCommand<>& created = owner.Get(slot);
    EXPECT_EQ(slot.get(), &created);
}

TEST_F(CommandTest, PlainCommandFollowsItsPredicate) {
    RelayCommand<>& undo = vm_.UndoCommand();
    int changes = CountChanges(undo);
    EXPECT_TRUE(undo.CanExecute({}));
    vm_.canUndo = false;
    EXPECT_FALSE(undo.CanExecute({}));
    // Changing the flag raises nothing by itself, though CanExecute already sees it. Listeners
    // hear of it through this call, hence exactly one change.
    undo.NotifyCanExecuteChanged();
    EXPECT_EQ(Changes(changes), 1);
    undo.Execute({});  // Execute does not test the predicate
    EXPECT_EQ(vm_.undos, 1);
}

TEST_F(CommandTest, ParametersReachTheMethodUnconverted) {
    struct Case {
        ICommand* command;
        CommandParameter parameter;
        bool canExecute;
        const char* call;  // nullptr: Execute fails with an argument error
    } cases[] = {
        {&vm_.VectorShapeSelectionChangedCommand(), int32_t{3}, true, "shape 3"},
        {&vm_.VectorShapeSelectionChangedCommand(), {}, false, nullptr},  // a missing value-type parameter
        {&vm_.SetLayerKindFilterCommand(), LayerKindFilter::Pixel, true, "filter 1"},
        {&vm_.SetLayerKindFilterCommand(), {}, false, nullptr},
        {&vm_.SelectToolCommand(), "Brush", true, "tool Brush"},
        {&vm_.SelectToolCommand(), {}, true, "tool <none>"},  // a missing text is none
        {&vm_.CanvasColorPickedCommand(), std::vector<uint8_t>{1, 2, 3, 4}, true, "pixel 4"},
    };
    for (auto& c : cases) {
        // Cleared for each row, so the comparison below proves that exactly one call was made.
        vm_.calls.clear();
        // A missing value for a value type just makes this false, without an exception. Executing
        // anyway is what throws.
        EXPECT_EQ(c.command->CanExecute(c.parameter), c.canExecute);
        if (c.call) {
            c.command->Execute(c.parameter);
            EXPECT_EQ(vm_.calls, std::vector<std::string>{c.call});
        } else {
            EXPECT_THROW(c.command->Execute(c.parameter), ArgumentError);
        }
    }
    // A parameter of another type is a programming fault.
    EXPECT_THROW(vm_.VectorShapeSelectionChangedCommand().CanExecute("3"), ArgumentError);
    // Uses try and catch instead of EXPECT_THROW because the exception's parameter name is
    // examined. FAIL covers the case that nothing is thrown.
    try {
        vm_.SelectToolCommand().Execute(int32_t{3});
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "parameter");
    }
}

TEST_F(CommandTest, AsyncCommandRunsOneExecutionAtATime) {
    AsyncRelayCommand<>& command = vm_.NewDocumentCommand();
    int changes = CountChanges(command);
    bool canExecuteSeen = true;
    // Asks CanExecute from inside the notice, as a bound button would. The command must therefore
    // update its running state before it raises the event, at the start and at the end.
    subscriptions_.emplace_back(command.CanExecuteChanged, [&] { canExecuteSeen = command.CanExecute({}); });

    // Runs the method up to its first await and returns, so the command is still running on the
    // next line.
    command.Execute({});
    EXPECT_TRUE(command.IsRunning());
    EXPECT_FALSE(command.CanExecute({}));
    EXPECT_EQ(Changes(changes), 1);
    EXPECT_FALSE(canExecuteSeen);

    Task<> again = command.ExecuteAsync({});  // no second run: the running one comes back
    command.Execute({});
    EXPECT_EQ(vm_.documentsStarted, 1);

    // Moves the dispatcher's time to the end of the delay. The task obtained from the second call
    // completes too, since it stands for the same run.
    ui_.AdvanceBy(100ms);
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_FALSE(command.IsRunning());
    EXPECT_TRUE(command.CanExecute({}));
    // One change for the start and one for the end; the two refused calls added none.
    EXPECT_EQ(Changes(changes), 2);
    EXPECT_TRUE(canExecuteSeen);

    command.Execute({});
    EXPECT_EQ(vm_.documentsStarted, 2);
    // Lets the second run finish before the fixture is torn down.
    ui_.AdvanceBy(100ms);
}

TEST_F(CommandTest, AsyncFailureIsCaughtLoggedAndReported) {
    AsyncRelayCommand<>& command = vm_.NewDocumentCommand();
    int changes = CountChanges(command);
    vm_.failNext = true;
    Task<> run = command.ExecuteAsync({});
    ui_.AdvanceBy(100ms);
    // The command handles the failure itself, yet the task it returned still shows the fault to a
    // caller that looks at it.
    EXPECT_TRUE(run.IsFaulted());
    EXPECT_FALSE(command.IsRunning());
    EXPECT_EQ(Changes(changes), 2);
    EXPECT_EQ(vm_.reported, std::vector<std::string>{"disk full"});
    EXPECT_EQ(trace_, std::vector<std::string>{"[command] an asynchronous command failed: disk full"});

    // A method that throws before its first await ends the same way.
    vm_.throwBeforeAwait = true;
    command.Execute({});
    EXPECT_FALSE(command.IsRunning());
    // Two more changes on top of the first two, although this run began and ended inside Execute
    // without any advance of time.
    EXPECT_EQ(Changes(changes), 4);
    EXPECT_EQ(vm_.reported.back(), "no picker");
}

TEST_F(CommandTest, AsyncCommandWithPredicateNeedsBoth) {
    AsyncRelayCommand<>& fade = vm_.OpenFadeDialogCommand();
    vm_.canFade = false;
    EXPECT_FALSE(fade.CanExecute({}));
    vm_.canFade = true;
    EXPECT_TRUE(fade.CanExecute({}));
    fade.Execute({});
    // The predicate still says yes, but a run is in progress. Both must agree before the command
    // is available.
    EXPECT_FALSE(fade.CanExecute({}));
    ui_.AdvanceBy(10ms);
    EXPECT_TRUE(fade.CanExecute({}));
}

TEST_F(CommandTest, AsyncParameterOutlivesTheCaller) {
    // The temporary string is gone after this statement, while the method reads the path 10 ms
    // later.
    vm_.OpenRecentFileCommand().Execute(std::string("/home/u/a.zamo"));
    ui_.AdvanceBy(10ms);
    EXPECT_EQ(vm_.calls, std::vector<std::string>{"opened /home/u/a.zamo"});
}

TEST_F(CommandTest, CancellableCommandStopsThePreviousToken) {
    AsyncRelayCommand<>& import = vm_.ImportSvgCommand();
    import.Execute({});
    ASSERT_EQ(vm_.importTokens.size(), 1u);
    import.Cancel();
    // Runs what the cancellation queued without advancing the time, so the 100 ms delay cannot
    // have ended by itself.
    ui_.RunPending();
    EXPECT_FALSE(import.IsRunning());  // the cancelled run ended quietly
    EXPECT_TRUE(vm_.calls.empty());
    // A cancelled run does not count as a failure, so nothing is reported.
    EXPECT_TRUE(vm_.reported.empty());

    import.Execute({});
    ui_.AdvanceBy(100ms);
    EXPECT_EQ(vm_.calls, std::vector<std::string>{"imported"});
    ASSERT_EQ(vm_.importTokens.size(), 2u);
    // A run that ends normally leaves its token unstopped.
    EXPECT_FALSE(vm_.importTokens[1].stop_requested());
    // Each run has its own token; starting one stops the token of the one before.
    import.Execute({});
    // The second run had already finished, yet the start of the third still stops its token.
    EXPECT_TRUE(vm_.importTokens[1].stop_requested());
    EXPECT_FALSE(vm_.importTokens[2].stop_requested());
    ui_.AdvanceBy(100ms);
}

}  // namespace
}  // namespace zamo
