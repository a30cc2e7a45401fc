/*
 * Drives the script panel through its commands and watches the text, the error fields and the
 * document's layers and history. A run applies its first slice of steps inside Execute and leaves
 * the rest to the dispatcher's queue, so a test can act between slices before Finish pumps the
 * queue to the end. Chat and model-list requests go through ScriptAssistantHooks, which the tests
 * fill with canned or held-back answers. The last test goes in through the main view model's
 * command instead of building the panel itself.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ai/AiErrors.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "script/AiScriptGenerator.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

const std::string NoDocument = "No document is open \u2014 open a document first.";

// A chat model whose answer the test gives when it chooses, from the
// worker thread the request runs on.
struct PendingChat {
    // Declared before reply, which takes its future from it during construction. A promise can be
    // set once, so one PendingChat serves one answer.
    std::promise<std::optional<std::string>> answer;
    // A shared_future can be copied into the lambdas below, and they can then be copied along with
    // the hooks; a plain std::future could only be moved.
    std::shared_future<std::optional<std::string>> reply = answer.get_future().share();
    std::shared_ptr<std::vector<ScriptChatEndpoint>> asked = std::make_shared<std::vector<ScriptChatEndpoint>>();
    ScriptAssistantHooks Hooks() {
        // The lambdas capture the future and the list, not this. The inner one blocks in
        // reply.get() until the test sets the answer, without looking at its stop token.
        return {[reply = reply, asked = asked](const ScriptChatEndpoint& endpoint) -> ScriptChatFunction {
                    asked->push_back(endpoint);
                    return [reply](const std::vector<ScriptChatMessage>&, std::stop_token) { return reply.get(); };
                },
                {}};
    }
};

// Builds documents and panels on one hand-pumped dispatcher. A panel gets a raw pointer to it,
// which holds because the tests' panels are locals and die before the fixture's members.
class ScriptPanelViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<EngineService> Document() { return std::make_shared<EngineService>(ui, 80, 60); }
    std::unique_ptr<ScriptPanelViewModel> Panel(std::shared_ptr<EngineService> engine,
                                                ScriptAssistantHooks hooks = {}) {
        return std::make_unique<ScriptPanelViewModel>(std::move(engine), &ui, std::move(hooks));
    }
    // Pumps the queue until no run, generation or model fetch is in progress. The fatal assertion
    // leaves this helper but not the calling test, which goes on to its next line if the wait
    // fails.
    void Finish(ScriptPanelViewModel& panel) {
        ASSERT_TRUE(ui.RunUntil([&] { return !panel.IsBusy() && !panel.IsFetchingModels(); }));
    }
    static std::vector<std::string> LayerNames(const EngineService& s) {
        std::vector<std::string> names;
        for (const auto& info : s.Engine().LayerList().LayerInfos()) names.push_back(info.Name);
        return names;
    }

    ManualUiDispatcher ui;
};

TEST_F(ScriptPanelViewModelTest, StartsFromTheExampleAndClearsAndRestoresIt) {
    auto panel = Panel(nullptr);
    EXPECT_EQ(panel->Script(), ScriptDefaults::SampleScript());
    // Counted in UTF-16 units, which can differ from the byte count of size(). An edit that
    // changes the sample's length has to change this number too.
    EXPECT_EQ(Utf16Length(panel->Script()), 1578u);
    panel->SetScript("draw 1,1");
    panel->RunScriptCommand().Execute({});
    EXPECT_FALSE(panel->LastError().empty());
    panel->ClearCommand().Execute({});
    EXPECT_EQ(panel->Script(), "");
    EXPECT_EQ(panel->LastError(), "");
    EXPECT_EQ(panel->ErrorLine(), 0);
    panel->LoadDefaultCommand().Execute({});
    EXPECT_EQ(panel->Script(), ScriptDefaults::SampleScript());
    panel->ToggleCommandReferenceCommand().Execute({});
    EXPECT_TRUE(panel->IsCommandReferenceExpanded());
    panel->SetPrompt("x");
    panel->ClearAiPromptCommand().Execute({});
    EXPECT_EQ(panel->Prompt(), "");
}

// The script is parsed before the panel checks for a document, so a user with neither a valid
// script nor a document hears about the script first. Both failures are known when Execute
// returns, with no pumping.
TEST_F(ScriptPanelViewModelTest, WithoutADocumentParseErrorsComeFirst) {
    auto panel = Panel(nullptr);
    panel->SetScript("layer A\ndraw 1,1");
    panel->RunScriptCommand().Execute({});
    EXPECT_EQ(panel->LastError(), "Line 2: draw needs at least 2 points");
    EXPECT_EQ(panel->ErrorLine(), 2);
    EXPECT_EQ(panel->Suggestion(), "draw x1,y1 x2,y2 ...  \u2014 provide at least 2 coordinate pairs");
    panel->SetScript("layer A");
    panel->RunScriptCommand().Execute({});
    // This error belongs to no line, so the line number and the suggestion left by the failed
    // parse are reset.
    EXPECT_EQ(panel->LastError(), NoDocument);
    EXPECT_EQ(panel->ErrorLine(), 0);
    EXPECT_EQ(panel->Suggestion(), "");
    EXPECT_FALSE(panel->IsBusy());
}

TEST_F(ScriptPanelViewModelTest, ARunAppliesEveryStepOnceRefreshedAndAnEmptyOneChangesNothing) {
    auto document = Document();
    auto panel = Panel(document);
    int ran = 0, changes = 0;
    panel->Ran = [&] { ++ran; };
    ScopedSubscription changed(document->Changed, [&] { ++changes; });
    const int entries = document->HistoryLen();
    panel->SetScript("");
    panel->RunScriptCommand().Execute({});
    Finish(*panel);
    EXPECT_EQ(document->HistoryLen(), entries);
    EXPECT_EQ(panel->LastError(), "");
    // An empty script still ends as a run: Changed fires once although no history entry was added.
    EXPECT_EQ(changes, 1);

    // More steps than one slice: the run goes on between the queue's work.
    std::string script;
    // 40 layers, a colour and a rectangle make 42 steps. A slice is 32, so 10 are still to come
    // when IsRunning is checked.
    for (int i = 0; i < 40; ++i) script += "layer L" + std::to_string(i) + "\n";
    script += "color #FF0000\nrect 0,0 40,30";
    panel->SetScript(script);
    panel->RunScriptCommand().Execute({});
    EXPECT_TRUE(panel->IsRunning());
    Finish(*panel);
    EXPECT_FALSE(panel->IsRunning());
    EXPECT_EQ(panel->LastError(), "");
    EXPECT_EQ(document->HistoryLen(), entries + 1) << "the run is one step";
    EXPECT_EQ(LayerNames(*document).back(), "L39");
    EXPECT_EQ(document->Engine().GetDocument().Layers.back()->GetPixel(10, 10), (Rgba{255, 0, 0, 255}));
    // One call for the empty run and one for this run, not one for each slice.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(ScriptPanelViewModelTest, AStoppedRunKeepsTheStepsBeforeItAndNamesTheLine) {
    auto document = Document();
    auto panel = Panel(document);
    const size_t before = document->Engine().LayerList().LayerInfos().size();
    const int entries = document->HistoryLen();
    std::string script;
    for (int i = 0; i < 100; ++i) script += "layer L" + std::to_string(i) + "\n";
    panel->SetScript(script);
    panel->RunScriptCommand().Execute({});
    ASSERT_TRUE(panel->StopRunCommand().CanExecute({}));
    panel->StopRunCommand().Execute({});
    Finish(*panel);
    EXPECT_EQ(document->Engine().LayerList().LayerInfos().size(), before + ScriptPanelViewModel::ActionsPerSlice);
    EXPECT_EQ(document->HistoryLen(), entries + 1) << "what a stopped run kept is one step";
    EXPECT_EQ(panel->LastError(), "Stopped before line 33; the steps before it stay applied.");
    EXPECT_EQ(panel->ErrorLine(), 33);
    EXPECT_FALSE(panel->StopRunCommand().CanExecute({}));

    // Closing the editor mid-run ends it the same way, and the document
    // shows (and announces) the steps it kept.
    int ran = 0, changes = 0;
    panel->Ran = [&] { ++ran; };
    ScopedSubscription changed(document->Changed, [&] { ++changes; });
    // The script is still in the panel, so this run adds its own 32 layers before Close ends it,
    // 64 in all. The second Close must neither notify again nor add steps.
    panel->RunScriptCommand().Execute({});
    panel->Close();
    panel->Close();
    ui.RunPending();
    EXPECT_EQ(document->Engine().LayerList().LayerInfos().size(), before + 2 * ScriptPanelViewModel::ActionsPerSlice);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ran, 1);
    // One dropped unclosed, as when the program ends, calls nothing back.
    auto dropped = Panel(document);
    dropped->Ran = [&] { ++ran; };
    dropped->SetScript(script);
    dropped->RunScriptCommand().Execute({});
    // Destroyed mid-run and without Close. Pumping afterwards shows that work left in the queue
    // doesn't reach the panel's Ran handler, so ran stays at 1.
    dropped.reset();
    ui.RunPending();
    EXPECT_EQ(ran, 1);
}

// The user may paint while a long run goes on: that rectangle stays the
// user's own step between the run's two, and Undo takes them back in the
// order they were made.
TEST_F(ScriptPanelViewModelTest, AnEditMadeDuringARunStaysItsOwnStepBetweenTheRunsSteps) {
    auto document = Document();
    auto panel = Panel(document);
    const size_t before = document->Engine().LayerList().LayerInfos().size();
    const int entries = document->HistoryLen();
    std::string script;
    for (int i = 0; i < 40; ++i) script += "layer L" + std::to_string(i) + "\n";
    panel->SetScript(script);
    panel->RunScriptCommand().Execute({});
    ASSERT_TRUE(panel->IsRunning());
    constexpr Rgba blue{0, 0, 255, 255};
    // Lands on L31, the newest layer after the first slice. The remaining 8 layers come after it,
    // which gives three history entries: 32 layers, the rectangle, 8 layers.
    document->DrawRect(0, 0, 10, 10, blue, true, 1);
    const Layer& painted = *document->Engine().GetDocument().Layers.back();
    ASSERT_EQ(painted.GetPixel(5, 5), blue);
    Finish(*panel);
    ASSERT_EQ(panel->LastError(), "");
    EXPECT_EQ(document->HistoryLen(), entries + 3);
    const auto layers = [&] { return document->Engine().LayerList().LayerInfos().size(); };
    EXPECT_EQ(layers(), before + 40);
    // The first Undo removes the last 8 layers, so L31 is at the end again with its blue pixel.
    // The second takes back the rectangle, leaving alpha 0 there, and the third removes the first
    // 32 layers.
    document->Undo();
    EXPECT_EQ(layers(), before + ScriptPanelViewModel::ActionsPerSlice);
    EXPECT_EQ(document->Engine().GetDocument().Layers.back()->GetPixel(5, 5), blue);
    document->Undo();
    EXPECT_EQ(document->Engine().GetDocument().Layers.back()->GetPixel(5, 5)[3], 0);
    document->Undo();
    EXPECT_EQ(layers(), before);
}

TEST_F(ScriptPanelViewModelTest, AGeneratedScriptReplacesTheTextUnrunAndBusyGuardsBothButtons) {
    auto document = Document();
    PendingChat chat;
    auto panel = Panel(document, chat.Hooks());
    const size_t layers = document->Engine().LayerList().LayerInfos().size();
    // A prompt of blanks counts as empty and is refused at once, before a request is made.
    panel->SetPrompt("   ");
    panel->GenerateScriptCommand().Execute({});
    EXPECT_EQ(panel->LastError(), "Enter a prompt describing the image to generate.");

    panel->SetPrompt("a lake");
    panel->SetSelectedScenario("(none)");
    panel->GenerateScriptCommand().Execute({});
    EXPECT_TRUE(panel->IsBusy());
    EXPECT_EQ(panel->LastError(), "");
    EXPECT_FALSE(panel->RunScriptCommand().CanExecute({}));
    EXPECT_FALSE(panel->GenerateScriptCommand().CanExecute({}));
    // A run asked for meanwhile is ignored.
    panel->RunScriptAsync();
    // The answer is held back until here, so the busy state checked above is certain and not a
    // race with the worker. The fence and its dsl tag are stripped, leaving the bare command.
    chat.answer.set_value("```dsl\nlayer Lake\n```");
    Finish(*panel);
    EXPECT_EQ(panel->Script(), "layer Lake");
    EXPECT_EQ(document->Engine().LayerList().LayerInfos().size(), layers);
    EXPECT_TRUE(panel->RunScriptCommand().CanExecute({}));
    ASSERT_EQ(chat.asked->size(), 1u);
    EXPECT_EQ(chat.asked->front().BaseUrl, ScriptPanelViewModel::DefaultBaseUrl);
}

TEST_F(ScriptPanelViewModelTest, GenerationFailuresLeaveTheTextAndNeverShowTheKey) {
    const struct {
        std::function<std::optional<std::string>()> Reply;
        std::string Key;
        std::string Error;
    } cases[] = {
        {[] { return std::optional<std::string>("```text\nlayer Sky\n```"); }, "",
         "AI generation failed: Generated script is invalid: Line 1: unknown command 'text'"},
        {[] { return std::optional<std::string>(); }, "", "AI generation failed: No content in response"},
        {[]() -> std::optional<std::string> { throw IoError("HTTP 401: bad key sk-secret-1"); }, "sk-secret-1",
         "AI generation failed: HTTP 401: bad key \u2022\u2022\u2022"},
        // A server that is not there, or that answers with a refusal, is
        // named as the other AI views name it, not in the network library's
        // words.
        {[]() -> std::optional<std::string> {
             // No status is given here, which reads as an unreachable endpoint; the 404 in the
             // next row reads as an answer. That row's exception names no address, so
             // localhost:11434 comes from the panel's base URL, left at its default.
             throw HttpRequestError("Failed to connect to localhost port 11434 after 0 ms: Couldn't connect to server");
         },
         "", "AI generation failed: the endpoint could not be reached (localhost:11434) \u2014 is the server running?"},
        {[]() -> std::optional<std::string> { throw HttpRequestError("The chat endpoint answered 404.", 404); }, "",
         "AI generation failed: the endpoint (localhost:11434) answered HTTP 404 (NotFound) \u2014 check the address "
         "and the model."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        ScriptAssistantHooks hooks{[reply = c.Reply](const ScriptChatEndpoint&) -> ScriptChatFunction {
                                       return [reply](const std::vector<ScriptChatMessage>&, std::stop_token) {
                                           return reply();
                                       };
                                   },
                                   {}};
        auto panel = Panel(Document(), hooks);
        panel->SetScript("size 3");
        panel->SetPrompt("a lake");
        if (!c.Key.empty()) panel->SetApiKey(c.Key);
        panel->GenerateScriptCommand().Execute({});
        Finish(*panel);
        EXPECT_EQ(panel->LastError(), c.Error);
        EXPECT_EQ(panel->Script(), "size 3");
    }
    // Without a Chat hook the command can still be used, and ends in an error message.
    auto unconnected = Panel(Document());
    unconnected->SetPrompt("a lake");
    unconnected->GenerateScriptCommand().Execute({});
    Finish(*unconnected);
    EXPECT_EQ(unconnected->LastError(), "AI generation failed: no chat model is connected to the script editor");
}

TEST_F(ScriptPanelViewModelTest, AKeyGoesOnlyOverHttpsOrToThisComputer) {
    // A refusal needs three things: plain http, a real key and a host other than this computer.
    // The scheme is compared without regard to case, and the host is matched whole, so
    // localhost.example.com doesn't pass as localhost. An empty key and the word ollama don't
    // count as a key to protect.
    const struct {
        std::string Url;
        std::string Key;
        bool Refused;
    } cases[] = {
        {"http://example.com/v1", "sk-1", true},     {"http://user@10.0.0.2:8080", "sk-1", true},
        {"https://example.com/v1", "sk-1", false},   {"http://localhost:11434", "sk-1", false},
        {"http://127.0.0.1:8000/v1", "sk-1", false}, {"http://[::1]:8000", "sk-1", false},
        {"http://example.com", "", false},           {"http://example.com", "ollama", false},
        {"HTTP://Example.com", "sk-1", true},        {"http://localhost.example.com", "sk-1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptPanelViewModel::KeyWouldTravelInTheClear(c.Url, c.Key), c.Refused) << c.Url;
    PendingChat chat;
    auto panel = Panel(Document(), chat.Hooks());
    panel->SetBaseUrl("http://example.com/v1");
    panel->SetApiKey("sk-1");
    panel->SetPrompt("a lake");
    panel->GenerateScriptCommand().Execute({});
    Finish(*panel);
    // The refusal comes before the Chat hook is called, so the promise can stay unset: nobody
    // waits for it.
    EXPECT_TRUE(chat.asked->empty());
    EXPECT_EQ(panel->LastError(),
              "AI generation failed: an API key is sent only over https or to a server on this computer");
}

TEST_F(ScriptPanelViewModelTest, ClosingWhileARequestIsOutDropsItsAnswer) {
    PendingChat chat;
    auto panel = Panel(Document(), chat.Hooks());
    panel->SetPrompt("a lake");
    panel->GenerateScriptCommand().Execute({});
    // The worker may be blocked in reply.get() now, and the answer is set only afterwards, so a
    // destructor that waited for the request would hang here.
    panel.reset();
    chat.answer.set_value("layer Late");
    // The answer comes back to a closed editor and touches nothing.
    ui.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    SUCCEED();
}

TEST_F(ScriptPanelViewModelTest, TheModelListReplacesTheChoicesAndOnlyAUserRequestReportsAFailure) {
    // Behind a shared pointer so the test can change what the hooks, already handed to the panel,
    // will answer next. Each swap comes after Finish, when no fetch is reading it.
    auto answer = std::make_shared<std::function<std::vector<std::string>()>>([] {
        return std::vector<std::string>{"llama3.2:latest", "phi4"};
    });
    ScriptAssistantHooks hooks{{}, [answer](const ScriptChatEndpoint&, std::stop_token) { return (*answer)(); }};
    auto panel = Panel(nullptr, hooks);
    // Nothing has been asked for yet: building a panel with a list hook starts a fetch by itself.
    Finish(*panel);
    EXPECT_EQ(panel->AvailableModels(), (std::vector<std::string>{"llama3.2:latest", "phi4"}));
    EXPECT_EQ(panel->Model(), "llama3.2:latest");
    panel->SetModel("phi4");
    *answer = [] { return std::vector<std::string>{"phi4", "qwen"}; };
    panel->FetchModelsCommand().Execute({});
    Finish(*panel);
    EXPECT_EQ(panel->Model(), "phi4");
    *answer = [] { return std::vector<std::string>{}; };
    panel->FetchModelsCommand().Execute({});
    Finish(*panel);
    // An empty list is not taken over; the choices from the fetch before remain.
    EXPECT_EQ(panel->AvailableModels(), (std::vector<std::string>{"phi4", "qwen"}));
    *answer = []() -> std::vector<std::string> { throw IoError("connection refused"); };
    panel->FetchModelsCommand().Execute({});
    Finish(*panel);
    EXPECT_EQ(panel->LastError(), "Could not fetch the model list: connection refused");

    // The fetch this panel starts on opening fails. Nobody asked for it, so the message goes to
    // ModelListNote and LastError stays empty.
    auto quiet = Panel(nullptr, hooks);
    Finish(*quiet);
    EXPECT_EQ(quiet->LastError(), "");
    EXPECT_EQ(quiet->ModelListNote(), "Could not fetch the model list: connection refused");
    *answer = []() -> std::vector<std::string> { throw HttpTimeoutError("localhost:11434"); };
    panel->FetchModelsCommand().Execute({});
    Finish(*panel);
    EXPECT_EQ(panel->LastError(),
              "Could not fetch the model list: the service at localhost:11434 did not answer in time.");
}

// The menu's command opens an editor on the active document each time, with
// the script the last one was closed with.
TEST_F(ScriptPanelViewModelTest, TheMainCommandOpensAnEditorOnTheActiveDocumentWithTheLastScript) {
    test::ScopedMemoryStore store;
    test::FakeEnvironment env;
    I18nService i18n{env, EmbeddedAssetSource::Instance()};
    EngineManager engines{ui};
    MainViewModel vm(engines, ui, i18n);
    ICommand* open = vm.Bindings().FindCommand("OpenScriptPanelCommand");
    ASSERT_TRUE(open);
    open->Execute({});
    EXPECT_EQ(vm.StatusMessage(), "ZAMO-Script needs a dialog host in this environment");

    test::ScriptedApplicationDialogs dialogs;
    vm.Context().SetApplicationDialogHost(&dialogs);
    auto service = engines.OpenEmpty(40, 30);
    vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    vm.Tabs().OnActiveDocumentChanged();
    // The value is read as ARGB, so this is opaque blue, which the engine check further down sees
    // as (0, 0, 255, 255).
    vm.Features().ColorsFeature().SetBrushColor(0xFF0000FFu);
    vm.Features().BrushFeature().SetStrokeSize(30);
    // The script's four steps fit in the first slice, so their result is there when the open
    // command returns and the test has nothing to pump.
    dialogs.ScriptPanelAnswer = [](ScriptPanelViewModel& panel) {
        EXPECT_EQ(panel.Script(), ScriptDefaults::SampleScript());
        panel.SetScript("layer FromScript\ncolor #FF0000\nsize 7\nrect 0,0 40,30");
        panel.RunScriptCommand().Execute({});
    };
    open->Execute({});
    ASSERT_TRUE(dialogs.ScriptPanel);
    EXPECT_TRUE(dialogs.ScriptPanel->HasDocument());
    EXPECT_EQ(LayerNames(*service).back(), "FromScript");
    EXPECT_EQ(service->Engine().GetDocument().Layers.back()->GetPixel(10, 10), (Rgba{255, 0, 0, 255}));
    // The user paints on with the brush and colour the window shows, not
    // with the script's.
    EXPECT_EQ(service->Engine().BrushColor, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(service->Engine().Painting().GetBrushTip().Size, 30.0f);
    // Keeping the first panel alive also keeps its address taken, so the comparison below can't be
    // fooled by a new panel at the same place.
    const std::shared_ptr<ScriptPanelViewModel> first = dialogs.ScriptPanel;
    dialogs.ScriptPanelAnswer = {};
    open->Execute({});
    EXPECT_NE(dialogs.ScriptPanel, first);
    EXPECT_EQ(dialogs.ScriptPanel->Script(), "layer FromScript\ncolor #FF0000\nsize 7\nrect 0,0 40,30");
    EXPECT_EQ(dialogs.ScriptPanel->LastError(), "");
}

}  // namespace
}  // namespace zamo
