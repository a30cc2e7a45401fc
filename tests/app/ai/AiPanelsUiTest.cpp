// The assistant's chat panel and the AI pixel operations dialog on the real
// window, against chat and ComfyUI stand-ins on 127.0.0.1: what a turn or a
// fill does to the document, and that a cancelled request leaves it as it was.
#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "ai/FakeHttpServer.h"
#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/ai/AiChatPanel.h"
#include "app/ai/AiPixelView.h"
#include "app/main/MainWindow.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/PanelTestSupport.h"
#include "app/preferences/PreferencesView.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/tools/ToolSettingsPanel.h"
#include "core/Json.h"
#include "engine/Engine.h"
#include "io/ImageCodecs.h"
#include "shell/ai/AiAssistantViewModel.h"
#include "shell/ai/AiChatPanelViewModel.h"
#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"
#include "shell/plugins/AiPluginRegistry.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/MemorySecrets.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

// Evaluated while the program's globals are initialised, so AppTestHome() has been called before
// the first fixture below starts a runtime that reads or writes settings.
const bool homeIsSet = !test::AppTestHome().empty();

// One create_layer call of a reply.
std::string CreateLayerCall(const std::string& id, const std::string& layerName, const std::string& kind = "raster") {
    // The arguments field is a JSON document carried inside a JSON string, hence the escaped
    // quotes: the name Band gives "{\"name\":\"Band\",\"layer_type\":\"raster\"}". The id, name
    // and kind are pasted in without escaping, so a quote or backslash in one of them would break
    // the reply.
    return R"({"id":")" + id + R"(","type":"function","function":{"name":"create_layer","arguments":"{\"name\":\")" +
           layerName + R"(\",\"layer_type\":\")" + kind + R"(\"}"}})";
}
// Takes calls already joined by commas, so one reply can carry several tool calls. The content
// text beside them is there to show that a turn keeps such text out of the transcript.
std::string ToolCallsReply(const std::string& calls) {
    return R"({"choices":[{"message":{"content":"Working.","tool_calls":[)" + calls + "]}}]}";
}
std::string ToolReply(const std::string& id, const std::string& layerName) {
    return ToolCallsReply(CreateLayerCall(id, layerName));
}
// A reply without tool_calls ends the turn: the assistant asks again after a reply that called
// tools, and stops at the first one that is plain text.
const std::string TextReply = R"({"choices":[{"message":{"content":"Made a layer."}}]})";

// Waits on the running window until done() holds (the replies come from
// worker threads through the event loop).
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // The steady clock keeps the limit independent of changes to the system time. done() is tested
    // before the deadline, so a condition that already holds returns at once without running the
    // event loop; that is why callers that go on to read widgets often call processEvents
    // themselves.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // qWait runs the event loop for the 10 ms. A plain sleep would block this thread, and the
        // replies that workers hand to it would not be delivered until the limit had passed.
        QTest::qWait(10);
    }
    // Running out of time yields false and records no failure, so a caller that depends on the
    // condition has to assert the result.
    return true;
}

// Encodes a w by h image of one colour. The buffer holds four bytes per pixel, so 8 by 8 makes 256
// bytes filled in 64 steps of four; both sides are widened to size_t before the multiplication.
std::string PngOf(int w, int h, Rgba c) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + int64_t(i));
    const auto png = ImageCodecs::EncodePng(px, w, h);
    return {png.begin(), png.end()};
}

// The colour FakeComfy paints with. Tests compare pixels with it exactly, so one that looks for a
// fill first asserts that the pixel does not have this colour yet.
constexpr Rgba Fill{0, 200, 0, 255};

// Starts a whole application runtime for each test, with one empty document of 48 by 32 pixels
// open. That size is part of some expectations: a full RGBA buffer is 48 * 32 * 4 = 6144 bytes,
// the number the plugin tests expect in a message. Derived fixtures extend SetUp and TearDown and
// have to call these.
class AiPanelsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembers whether the variable existed before the test, so that TearDown removes it only
        // when this fixture introduced it. It has to be read before the next line sets it.
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        qputenv("ZAMO_NO_SPLASH", "1");
        // The Qt application object must exist before the runtime creates its first widget, so
        // this comes ahead of the runtime's construction and Start.
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        // Most expected texts below are English. The language is set here for a known start, and a
        // test that switches it sets it back to English itself.
        vm().Features().Language().SetCurrentLanguage("en");
        service_ = runtime_->Engines().OpenEmpty(48, 32, false);
        tab_ = std::make_shared<DocumentViewModel>(service_, std::nullopt);
        // The tab is added first and the change of active document announced after it, so that
        // whatever reacts to the announcement finds the tab in the list.
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
    }
    void TearDown() override {
        // Dialogs and notices a test left open are separate top-level windows. They are closed
        // while the runtime and its view models still exist, and the events this causes are
        // handled before anything is released.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        // The fixture's own references to the tab and engine go before the runtime. A test may
        // have reset tab_ already; resetting an empty pointer does nothing.
        tab_.reset();
        service_.reset();
        runtime_.reset();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Reads through service_, not through the active tab, so it keeps showing the fixture's
    // document whatever tab is in front. It needs service_ to be set, which holds from SetUp to
    // TearDown.
    const Document& Doc() const { return service_->Engine().GetDocument(); }
    void Trigger(const char* key) {
        QAction* action = test::FindMenuAction(runtime_->Window(), key);
        // A fatal assertion in a helper leaves the helper alone; the test that called it runs on.
        // An unknown key therefore shows up here by name, and usually once more in the caller's
        // next check.
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
        // Handles what the action queued, so that a caller can look at windows and status text
        // right after the call.
        QCoreApplication::processEvents();
    }
    template <typename T>
    T* Find(QWidget* in, const char* name) {
        // Looks through all descendants by object name and type. A miss is recorded with the name
        // and null is returned, since a function with a result cannot use ASSERT; callers that use
        // the pointer directly need the name to exist.
        auto* found = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The chat panel of the window, opened through Help > AI Assistant.
    AiChatPanel* OpenChat() {
        Trigger("Ui.AIAssistant");
        // The lookup is repeated on each round of the wait, because the panel may be created only
        // once the event loop has handled the menu action. If the limit passes, the last lookup is
        // returned, null when there is no panel, and callers assert on it.
        AiChatPanel* panel = nullptr;
        WaitFor([&] {
            panel = runtime_->Window()->findChild<AiChatPanel*>();
            return panel && panel->isVisible();
        });
        return panel;
    }
    // Types the message and presses Send.
    void Send(AiChatPanel* panel, const FakeHttpServer& server, const char* text) {
        auto* url = Find<QLineEdit>(panel, "AiChatBaseUrl");
        // The address is typed anew on each call, so one test can send to several servers in turn.
        // The message is typed after whatever the box already holds; it equals `text` only when
        // the box was empty before.
        url->clear();
        QTest::keyClicks(url, QString::fromStdString(server.Url()));
        QTest::keyClicks(Find<QPlainTextEdit>(panel, "AiChatInput"), QString::fromLatin1(text));
        auto* send = Find<QPushButton>(panel, "AiChatSend");
        // A click on a disabled button does nothing in Qt. Without this check the test would wait
        // for a turn that had not started and pass that wait at once.
        ASSERT_TRUE(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
    }
    // Edit > Preferences, once its window shows.
    PreferencesView* OpenPreferences() {
        Trigger("Ui.Preferences");
        PreferencesView* prefs = nullptr;
        // Preferences open in a window of their own, so the search goes over the application's
        // top-level widgets and not over the main window's children. Asking for visibility too
        // keeps a closed window that has not been deleted yet from being taken for the new one.
        WaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = top->findChild<PreferencesView*>(); found && top->isVisible()) prefs = found;
            return prefs != nullptr;
        });
        return prefs;
    }
    // Presses the panel's Cancel button and waits for the work to end.
    void Cancel(QWidget* panel, const char* button, const std::function<bool()>& busy) {
        auto* cancel = Find<QPushButton>(panel, button);
        ASSERT_TRUE(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // `busy` tells whether work is still going on, so the wait is for its opposite. Once this
        // returns without failure the work has wound down, and callers compare pixels, layers and
        // history straight away.
        ASSERT_TRUE(WaitFor([&] { return !busy(); }));
    }
    AiPixelView* OpenPixelPanel() {
        Trigger("Ui.AIInpaint");
        AiPixelView* view = nullptr;
        // The same search over visible top-level windows as for the preferences; a null result
        // after the limit is left for the caller to assert.
        WaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = top->findChild<AiPixelView*>(); found && top->isVisible()) view = found;
            return view != nullptr;
        });
        return view;
    }
    // Selects the half-open rectangle from (x0, y0) up to but not including (x1, y1): 8, 8, 16, 16
    // marks columns and rows 8 to 15, 64 pixels. The corners are not clamped, so they must lie
    // within the canvas.
    void SelectRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        // One byte per pixel, row after row, 0 for outside and 255 for fully selected. The braces
        // widen the width to size_t before it is multiplied.
        std::vector<uint8_t> mask(size_t{service_->CanvasWidth()} * service_->CanvasHeight(), 0);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) mask[size_t{y} * service_->CanvasWidth() + x] = 255;
        service_->SetSelectionMask(mask);
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<EngineService> service_;
    std::shared_ptr<DocumentViewModel> tab_;
    // True when the environment already held the variable before SetUp, in which case TearDown
    // leaves it in place.
    bool hadNoSplash_ = false;
};

TEST_F(AiPanelsUiTest, AChatTurnThatCallsToolsEditsTheDocumentAsOneHistoryEntry) {
    std::atomic<int> requests = 0;
    FakeHttpServer server([&](const RecordedRequest&) {
        // The handler runs on the server's thread while the test reads the counter, hence the
        // atomic. Requests 0 and 1 are answered with a call that creates Band 0 and Band 1,
        // request 2 with plain text, which makes the three requests expected below.
        const int n = requests++;
        return FakeReply::Json(n < 2 ? ToolReply("c" + std::to_string(n), "Band " + std::to_string(n)) : TextReply);
    });
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    // The layer count and history position are taken before the send, so the checks measure what
    // the turn added and do not depend on what a new document starts with.
    const size_t layersBefore = Doc().Layers.size();
    const int32_t entriesBefore = Doc().History.Current();
    Send(panel, server, "two bands please");
    // The first test of the condition happens before the event loop runs again, so this wait means
    // something only because the click has already made the chat busy. Other waits for the end of
    // work in these tests rest on the same order.
    ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));

    EXPECT_EQ(chat.StatusText(), "Ready");
    EXPECT_EQ(requests.load(), 3);
    ASSERT_EQ(Doc().Layers.size(), layersBefore + 2);
    EXPECT_TRUE(
        std::any_of(Doc().Layers.begin(), Doc().Layers.end(), [](const auto& l) { return l->Name == "Band 1"; }));
    // Two layers were made by two separate replies, yet the history moves on by one: the edits of
    // an undisturbed turn are joined into a single entry, named after the assistant.
    EXPECT_EQ(Doc().History.Current(), entriesBefore + 1);
    EXPECT_EQ(Doc().History.EntryDescription(entriesBefore + 1), "AI Assistant");
    // The transcript: the user's line, one line per tool call, the answer;
    // the text beside the tool calls stays out of it.
    std::vector<std::string> roles;
    for (const ChatMessageItem& item : chat.Messages()) roles.push_back(item.Role);
    EXPECT_EQ(roles, (std::vector<std::string>{"user", "tool", "tool", "assistant"}));
    EXPECT_EQ(chat.Messages().back().Content, "Made a layer.");
    const QList<QLabel*> lines = panel->findChildren<QLabel*>(QStringLiteral("AiChatLineContent"));
    ASSERT_EQ(lines.size(), 4);
    // The label is checked as well as the view model's message above, which shows that the panel
    // built its lines from the transcript.
    EXPECT_EQ(lines.back()->text(), QStringLiteral("Made a layer."));
    // Each line is headed by its role's name in the user's language.
    const auto roleNames = [&] {
        QStringList names;
        for (const QLabel* name : panel->findChildren<QLabel*>(QStringLiteral("AiChatLineRole"))) names << name->text();
        return names;
    };
    EXPECT_EQ(roleNames(), (QStringList{"You", "Tool", "Tool", "Assistant"}));
    // No message is sent after the switch, so the headings already on screen must be translated
    // again in place. The roles stored in the view model stay the same words in either language.
    vm().Features().Language().SetCurrentLanguage("de");
    EXPECT_EQ(roleNames(), (QStringList{"Sie", "Werkzeug", "Werkzeug", "Assistent"}));
    vm().Features().Language().SetCurrentLanguage("en");
    // The input box was emptied by the send, and the key box never shows the key.
    EXPECT_TRUE(Find<QPlainTextEdit>(panel, "AiChatInput")->toPlainText().isEmpty());
    EXPECT_EQ(Find<QLineEdit>(panel, "AiChatApiKey")->echoMode(), QLineEdit::Password);

    // One undo takes the whole turn back.
    vm().FindCommand("UndoCommand")->Execute({});
    EXPECT_EQ(Doc().Layers.size(), layersBefore);
}

// A document closed while the model thinks takes no more of the turn's
// actions: the calls that come after are told there is no document.
TEST_F(AiPanelsUiTest, ATurnWhoseDocumentClosedMeanwhileSaysSoInsteadOfApplying) {
    // Lets the test decide when the first reply goes out, so that the document can be closed while
    // the request is under way.
    std::atomic<bool> release = false;
    std::atomic<int> requests = 0;
    FakeHttpServer server([&](const RecordedRequest&) {
        const int n = requests++;
        // The delay is bounded at 2000 rounds of 5 ms, about ten seconds. If an assertion ends the
        // test before `release` is set, the server's thread still finishes.
        if (n == 0)
            for (int i = 0; i < 2000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return FakeReply::Json(n == 0 ? ToolReply("c0", "Late") : TextReply);
    });
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    Send(panel, server, "a layer please");
    // The request must have reached the server before the document is closed; otherwise the turn
    // might start with no document at all, which is a different case.
    ASSERT_TRUE(WaitFor([&] { return requests.load() == 1; }));
    const std::weak_ptr<EngineService> closed = service_;
    Trigger("Ui.CloseDocument");
    tab_.reset();
    // Released only now, so that the create_layer call arrives when its document is already gone.
    release = true;
    ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
    ASSERT_FALSE(chat.Messages().empty());
    std::vector<std::string> tools;
    for (const ChatMessageItem& item : chat.Messages())
        if (item.Role == "tool") tools.push_back(item.Content);
    // Comparing the whole list shows that the one tool call left exactly one line, with the reason
    // in place of a success message.
    EXPECT_EQ(tools, std::vector<std::string>{"No document is open \u2014 open a document first."});
    for (const auto& open : runtime_->Engines().Documents())
        for (const auto& layer : open->Engine().GetDocument().Layers) EXPECT_NE(layer->Name, "Late");
}

// What the assistant did is told in the transcript in the user's language;
// the model is told it in English, and its own words stay as it wrote them.
TEST_F(AiPanelsUiTest, TheAssistantsOwnActionsAreToldInTheLanguageShown) {
    // Counts requests so that the handler can tell the first, answered with three calls, from the
    // second, which carries the results of those calls back to the model.
    std::atomic<int> requests = 0;
    std::mutex mutex;
    std::string toldTheModel;
    FakeHttpServer server([&](const RecordedRequest& request) {
        const int n = requests++;
        if (n == 1) {
            // The body is written on the server's thread and read on the test's thread further
            // down, so both sides hold the mutex. It has to be the second request: the first was
            // sent before a tool had run.
            const std::lock_guard lock(mutex);
            toldTheModel = request.Body;
        }
        // A raster and a vector layer, and a call the schema refuses.
        return FakeReply::Json(n < 1 ? ToolCallsReply(CreateLayerCall("c0", "Band") + "," +
                                                      CreateLayerCall("c1", "Linien", "vector") + "," +
                                                      CreateLayerCall("c2", "Text", "text"))
                                     : TextReply);
    });
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    const size_t layersBefore = Doc().Layers.size();
    // The language is switched before the send, as the transcript lines are worded while the turn
    // runs.
    vm().Features().Language().SetCurrentLanguage("de");
    Send(panel, server, "eine Ebene bitte");
    // The outcome is stored and asserted only after the language is back to English, so a turn
    // that hangs does not leave German behind for the rest of the program.
    const bool finished = WaitFor([&] { return !chat.IsBusy(); });
    vm().Features().Language().SetCurrentLanguage("en");
    ASSERT_TRUE(finished);
    const QList<QLabel*> lines = panel->findChildren<QLabel*>(QStringLiteral("AiChatLineContent"));
    // The user's message, one line for each of the three calls, and the answer make five. The
    // refused call gets a line too, though it adds no layer.
    ASSERT_EQ(lines.size(), 5);
    ASSERT_EQ(Doc().Layers.size(), layersBefore + 2) << "the refused call adds no layer";
    // The two new layers follow the existing ones, so they stand at layersBefore and layersBefore
    // + 1. Their ids are read from the document because the messages quote them and the test
    // cannot know them beforehand.
    const std::string raster = std::to_string(Doc().Layers[layersBefore]->Id);
    const std::string vector = std::to_string(Doc().Layers[layersBefore + 1]->Id);
    EXPECT_EQ(lines[1]->text().toStdString(), "Pixelebene \u201EBand\u201C erstellt (ID: " + raster + ").");
    EXPECT_EQ(lines[2]->text().toStdString(), "Vektorebene \u201ELinien\u201C erstellt (ID: " + vector + ").");
    EXPECT_EQ(lines[3]->text().toStdString(),
              "Ung\u00FCltiger Aufruf von create_layer: \u201Elayer_type\u201C ist keiner der erlaubten Werte. Es "
              "wurde nichts angewendet.");
    EXPECT_EQ(lines[4]->text(), QStringLiteral("Made a layer."));
    const std::lock_guard lock(mutex);
    // The request's JSON writes an apostrophe as an escape.
    for (size_t at = toldTheModel.find("\\u0027"); at != std::string::npos; at = toldTheModel.find("\\u0027", at))
        toldTheModel.replace(at, 6, "'");
    // Each expected piece runs from the role through the call's id into the content, which ties
    // the English wording to the right call. The first two stop after the layer's id, so what
    // follows the number is left open.
    for (const std::string& told :
         {R"("role":"tool","tool_call_id":"c0","content":"Created raster layer 'Band' (ID: )" + raster,
          R"("role":"tool","tool_call_id":"c1","content":"Created vector layer 'Linien' (ID: )" + vector,
          std::string(R"("role":"tool","tool_call_id":"c2","content":"Invalid call of create_layer: 'layer_type' is )"
                      R"(not one of the allowed values. Nothing was applied.")")})
        EXPECT_NE(toldTheModel.find(told), std::string::npos) << told;
}

TEST_F(AiPanelsUiTest, AChatTurnStopsAfterEightRequestsAndCancelTakesItsEditsBack) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    {
        // A model that never stops calling tools gets eight requests.
        std::atomic<int> requests = 0;
        FakeHttpServer server([&](const RecordedRequest&) {
            // The counter gives each call its own id, c0, c1 and so on, as a server would. There
            // is no reply without a call, so the turn can end only at the assistant's own limit.
            return FakeReply::Json(ToolReply("c" + std::to_string(requests++), "Loop"));
        });
        Send(panel, server, "loop");
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_EQ(requests.load(), 8);
        EXPECT_EQ(chat.StatusText(), "Ready");
        // The limit is no error: the status is Ready, and the transcript ends with the last tool
        // line because no closing text came.
        EXPECT_EQ(chat.Messages().back().Role, "tool");
    }
    // Measured anew, since the layers of the looping turn stay in the document and must not count
    // against the turns that follow.
    const size_t layers = Doc().Layers.size();
    const int32_t current = Doc().History.Current();
    {
        // The first reply adds a layer; the second never comes and is cancelled.
        std::atomic<int> requests = 0;
        // The server is declared after the counter its handler uses, so it is destroyed before it.
        // The handler captures by reference, so this order has to be kept wherever a server is set
        // up like this.
        FakeHttpServer server([&](const RecordedRequest&) {
            if (requests++ == 0) return FakeReply::Json(ToolReply("c0", "Half"));
            FakeReply silent;
            silent.Kind = FakeReply::Mode::NeverAnswer;
            return silent;
        });
        Send(panel, server, "then hang");
        // The second request is sent after the first reply's call has been carried out, so its
        // arrival is the moment when the half-finished edit can be seen in the document.
        ASSERT_TRUE(WaitFor([&] { return requests.load() == 2; }));
        EXPECT_EQ(Doc().Layers.size(), layers + 1);
        Cancel(panel, "AiChatCancel", [&] { return chat.IsBusy(); });
        EXPECT_EQ(chat.StatusText(), "Cancelled.");
        // Cancel undoes the layer the first reply made, and the history stands where it stood
        // before the send, so a cancelled turn leaves no step to undo.
        EXPECT_EQ(Doc().Layers.size(), layers);
        EXPECT_EQ(Doc().History.Current(), current);
    }
    {
        // An endpoint that fails ends the turn with the reason in the status
        // and a warning line; an unusable URL fails at once.
        FakeHttpServer failing([](const RecordedRequest&) { return FakeReply::Json("{}", 500); });
        // A status of 500 is answered to whatever path is asked for, so the turn fails on its
        // first request. The chat must leave the busy state by itself, or the sends after this one
        // could not start.
        Send(panel, failing, "fail");
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_TRUE(chat.StatusText().starts_with("Error: ")) << chat.StatusText();
        EXPECT_TRUE(chat.Messages().back().Content.starts_with("\xE2\x9A\xA0 "));
        // So does a server that answers 200 with an error in place of choices,
        // naming what it said.
        FakeHttpServer erring(
            [](const RecordedRequest&) { return FakeReply::Json(R"({"error":{"message":"model 'm' not found"}})"); });
        Send(panel, erring, "err");
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_TRUE(chat.StatusText().starts_with("Error: ")) << chat.StatusText();
        // The server's own words are looked for anywhere in the line, as the text around them
        // belongs to the application.
        EXPECT_NE(chat.Messages().back().Content.find("model 'm' not found"), std::string::npos)
            << chat.Messages().back().Content;
        // Send always types a server's address, so the case without an endpoint is set up on the
        // view model directly. The provider matters: the compatible one is picked together with an
        // empty address, for which there is nowhere to send to.
        chat.SetSelectedProvider(std::string(AiChatPanelViewModel::CompatibleProvider));
        chat.SetBaseUrl("");
        chat.SetInput("no endpoint");
        chat.SendCommand().Execute({});
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_TRUE(chat.StatusText().starts_with("Error: ")) << chat.StatusText();
        // Compares the button with the view model's own rule instead of expecting it enabled,
        // since whether sending is possible also depends on what the box and address hold after
        // the failure.
        EXPECT_TRUE(Find<QPushButton>(panel, "AiChatSend")->isEnabled() == chat.CanSend());
    }
    // None of the failing turns got as far as a tool call, so the count is still that taken before
    // the cancelled turn.
    EXPECT_EQ(Doc().Layers.size(), layers);
}

// A message that cannot be sent, as no usable endpoint is set (none typed
// for an OpenAI-compatible server, or an address that is no URL), is given
// back in the box with the reason, so the user sets the endpoint and sends
// it again; it was taken out of the box and never shown again.
TEST_F(AiPanelsUiTest, AMessageWithNoUsableEndpointStaysInTheBoxToSendAgain) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    auto* provider = Find<QComboBox>(panel, "AiChatProvider");
    auto* url = Find<QLineEdit>(panel, "AiChatBaseUrl");
    auto* input = Find<QPlainTextEdit>(panel, "AiChatInput");
    auto* send = Find<QPushButton>(panel, "AiChatSend");
    provider->setCurrentIndex(provider->findText(QString::fromLatin1(AiChatPanelViewModel::CompatibleProvider)));
    // Confirms that the choice made in the combo box reached the view model. The rest of the test
    // needs the provider that has no address of its own to fall back on.
    ASSERT_EQ(chat.SelectedProvider(), AiChatPanelViewModel::CompatibleProvider);
    const QString message = QStringLiteral("Paint a red sun over the hills");
    // The second address has a host and path but no http scheme, so it looks plausible to a user
    // and still cannot be used.
    for (const QString& address : {QString(), QStringLiteral("localhost:8080/v1")}) {
        SCOPED_TRACE(address.toStdString());
        url->clear();
        QTest::keyClicks(url, address);
        input->clear();
        QTest::keyClicks(input, message);
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_TRUE(chat.StatusText().starts_with("Error: ")) << chat.StatusText();
        // The box and the view model are checked separately because either could be restored
        // without the other, and the next send takes what both are supposed to share.
        EXPECT_EQ(input->toPlainText().toStdString(), message.toStdString());
        EXPECT_EQ(chat.Input(), message.toStdString());
        EXPECT_TRUE(send->isEnabled());
        // A message that was not sent must not appear as a user line either, or sending it again
        // would show it twice.
        for (const ChatMessageItem& item : chat.Messages()) EXPECT_NE(item.Role, "user");
    }
    // Once the endpoint answers, the same message goes out as it was typed.
    FakeHttpServer server([](const RecordedRequest&) { return FakeReply::Json(TextReply); });
    url->clear();
    QTest::keyClicks(url, QString::fromStdString(server.Url()));
    // Only the address is changed before this click; the message is not typed again. The request
    // body must therefore carry the text the failed sends gave back.
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
    EXPECT_EQ(chat.StatusText(), "Ready");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].Body.find(message.toStdString()), std::string::npos);
    EXPECT_TRUE(input->toPlainText().isEmpty());
}

// The user adds a layer with the layers panel while the model thinks: the
// layer is theirs, so neither Cancel nor the Undo of the assistant's entry
// takes it away.
TEST_F(AiPanelsUiTest, ALayerTheUserAddsDuringATurnSurvivesCancelAndUndo) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    auto* newLayer = runtime_->Window()->findChild<QToolButton*>(QStringLiteral("NewLayerButton"));
    ASSERT_NE(newLayer, nullptr);
    // Returns the layer names in document order. New layers come last, so the position of a name
    // tells in which order the user and the assistant added theirs.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& layer : Doc().Layers) out.push_back(layer->Name);
        return out;
    };
    // Each reply of the script waits until the test lets it go, so that the
    // user's click falls while the model thinks.
    struct Script {
        // Reply n answers the request numbered n, counted from zero. Requests beyond the end of
        // the list are never answered, which is how a script ends in a turn that hangs.
        std::vector<std::string> replies;
        std::atomic<int> asked = 0;
        // How many replies may go out. Request n is held until this is greater than n, so one
        // increment frees exactly one further request.
        std::atomic<int> released = 0;
    };
    const auto serve = [](Script& script) {
        return [&script](const RecordedRequest&) {
            // With released at 0, request 0 waits because 0 <= 0; after one increment it goes on,
            // while request 1 waits because 1 <= 1. The value before the increment of `asked` is
            // kept as this request's number.
            const int n = script.asked++;
            while (script.released.load() <= n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (static_cast<size_t>(n) < script.replies.size()) return FakeReply::Json(script.replies[size_t(n)]);
            FakeReply silent;
            silent.Kind = FakeReply::Mode::NeverAnswer;
            return silent;
        };
    };
    const auto userAddsALayerWhileTheModelThinks = [&](Script& script, int request) {
        // `request` counts from zero, so request 0 is being held once `asked` has become 1. The
        // layer is added during the hold and the reply freed after it, which fixes the order of
        // the two edits.
        ASSERT_TRUE(WaitFor([&] { return script.asked.load() == request + 1; }));
        newLayer->click();
        QCoreApplication::processEvents();
        ++script.released;
    };
    const std::vector<std::string> start = names();
    {
        // The user's layer comes before the assistant's; Cancel takes the
        // assistant's back and leaves the user's.
        Script script{{ToolReply("c0", "Turn")}};
        FakeHttpServer server(serve(script));
        Send(panel, server, "add one");
        userAddsALayerWhileTheModelThinks(script, 0);
        // The second request shows that the first reply's layer is in place. It is then held by
        // the script, so the turn is still running when Cancel is pressed.
        ASSERT_TRUE(WaitFor([&] { return script.asked.load() == 2; }));
        ASSERT_EQ(names().size(), start.size() + 2);
        EXPECT_EQ(names().back(), "Turn");
        Cancel(panel, "AiChatCancel", [&] { return chat.IsBusy(); });
        // The handler for the second request is still waiting for its number to be released.
        // Without this increment its loop would go on while the server is being destroyed at the
        // end of the block.
        ++script.released;
        EXPECT_EQ(chat.StatusText(), "Cancelled.");
        ASSERT_EQ(names().size(), start.size() + 1);
        // One layer more than at the start remains and it is not the assistant's, so Cancel took
        // back its own step although the user's was made during the same turn.
        EXPECT_NE(names().back(), "Turn");
    }
    const std::vector<std::string> withMine = names();
    {
        // The user's layer comes between two of the assistant's: each is its
        // own step, and Undo takes the newest back first.
        Script script{{ToolReply("c0", "First"), ToolReply("c1", "Second"), TextReply}};
        FakeHttpServer server(serve(script));
        Send(panel, server, "two layers");
        // Frees the first reply at once, so First is made before the user acts. The helper then
        // waits for request 1, adds the layer and frees Second, and the increment after it frees
        // the closing text.
        ++script.released;
        userAddsALayerWhileTheModelThinks(script, 1);
        ++script.released;
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_EQ(chat.StatusText(), "Ready");
        const std::vector<std::string> after = names();
        ASSERT_EQ(after.size(), withMine.size() + 3);
        EXPECT_EQ(after[withMine.size()], "First");
        EXPECT_EQ(after.back(), "Second");
        // Read from the newest entry back, the history holds Second, the user's layer and First.
        // The assistant's two edits cannot be one entry here, since the user's step lies between
        // them.
        const int32_t current = Doc().History.Current();
        EXPECT_EQ(Doc().History.EntryDescription(current), "AI Assistant");
        EXPECT_NE(Doc().History.EntryDescription(current - 1), "AI Assistant");
        EXPECT_EQ(Doc().History.EntryDescription(current - 2), "AI Assistant");
        vm().FindCommand("UndoCommand")->Execute({});
        // Compared with the list without its last name: Undo removed Second and left the user's
        // layer and First untouched.
        EXPECT_EQ(names(), std::vector<std::string>(after.begin(), after.end() - 1));
    }
    {
        // The user edits after the assistant's last action and then cancels:
        // the assistant's layer stays, as taking it back would take the
        // user's too, and the status says so.
        const std::vector<std::string> before = names();
        Script script{{ToolReply("c0", "Kept")}};
        FakeHttpServer server(serve(script));
        Send(panel, server, "add and hang");
        ++script.released;
        // The script has a single reply, so freeing request 1 leads to silence: the turn is still
        // open with the user's layer on top of Kept when Cancel is pressed.
        userAddsALayerWhileTheModelThinks(script, 1);
        Cancel(panel, "AiChatCancel", [&] { return chat.IsBusy(); });
        EXPECT_EQ(chat.StatusText(), I18nService::Instance().GetString("Code.Ai.ChatCancelledChangesKept"));
        const std::vector<std::string> after = names();
        ASSERT_EQ(after.size(), before.size() + 2);
        // Kept sits right after the older layers and the user's layer behind it. Undoing the
        // assistant's step would have to pass the user's, so both stay.
        EXPECT_EQ(after[before.size()], "Kept");
    }
}

// A turn that paints, recolours the brush and draws leaves the palette's
// colours alone, and the keys typed after pressing Send go to the message
// box, not to the window's single-key shortcuts (D would reset the colours to
// black and white, and the reset would be saved for the next start).
TEST_F(AiPanelsUiTest, KeysTypedAfterASendGoToTheMessageAndTheColoursStay) {
    // `args` must be a complete JSON string, outer quotes included, as it is inserted unchanged.
    // This differs from CreateLayerCall, which adds the quotes itself.
    const auto call = [](const std::string& id, const std::string& name, const std::string& args) {
        return R"({"choices":[{"message":{"content":"","tool_calls":[{"id":")" + id +
               R"(","type":"function","function":{"name":")" + name + R"(","arguments":)" + args + "}}]}}]}";
    };
    const std::vector<std::string> replies{
        ToolReply("c0", "Turn"),
        call("c1", "paint_stroke",
             R"("{\"color\":\"#00FF00\",\"brush_style\":\"default\",\"size\":8,\"opacity\":1,)"
             R"(\"spacing\":0.1,\"hardness\":0.5,\"points\":[[0.1,0.1],[0.5,0.5]]}")"),
        call("c2", "set_foreground_color", R"("{\"hex\":\"#123456\"}")"),
        call("c3", "create_layer", R"("{\"name\":\"V\",\"layer_type\":\"vector\"}")"),
        call("c4", "add_rect",
             R"("{\"x1\":0.1,\"y1\":0.1,\"x2\":0.5,\"y2\":0.5,\"fill_color\":\"#FF0000\",)"
             R"(\"stroke_color\":\"#0000FF\",\"stroke_width\":2}")"),
        TextReply};
    // Indexes the replies. The handler caps it at the last one, so a request too many would be
    // answered with the closing text again and be noticed by the exact count below.
    std::atomic<size_t> requests = 0;
    FakeHttpServer server(
        [&](const RecordedRequest&) { return FakeReply::Json(replies[std::min(requests++, replies.size() - 1)]); });
    // Written as alpha, red, green, blue, the order in which the preferences store them:
    // 0xFFC02020 is expected back as #FFC02020. Neither value is black or white, so a reset by the
    // D key would show.
    constexpr uint32_t red = 0xFFC02020u, blue = 0xFF2040C0u;
    vm().Features().ColorsFeature().SetBrushColor(red);
    vm().Features().ColorsFeature().SetSecondaryColor(blue);
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    auto* input = Find<QPlainTextEdit>(panel, "AiChatInput");
    Send(panel, server, "draw a house");
    // The keys go to whichever widget has the focus after the click on Send, not to the box by
    // name; where the focus went is what is being tested. The turn is still under way at this
    // point.
    QTest::keyClicks(QApplication::focusWidget(), "dx");
    ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
    ASSERT_EQ(requests.load(), replies.size());
    EXPECT_EQ(chat.Messages().back().Content, "Made a layer.");
    QTest::keyClicks(QApplication::focusWidget(), "d");
    // The send had emptied the box, so it holds just the keys typed since: d and x during the turn
    // and d after it.
    EXPECT_EQ(input->toPlainText(), "dxd");
    EXPECT_EQ(vm().Features().ColorsFeature().BrushColor(), red);
    EXPECT_EQ(vm().Features().ColorsFeature().SecondaryColor(), blue);
    // Saves and loads again, so the check covers what the next start would read and not only the
    // colours in memory.
    vm().PreferencesFile().SaveAppPreferences();
    EXPECT_EQ(AppPreferencesStorage::Load().PrimaryColorHex, "#FFC02020");
    EXPECT_EQ(AppPreferencesStorage::Load().SecondaryColorHex, "#FF2040C0");
}

// A server that never answers: the send ends with the time-out worded as
// such, with the server's address, in the active language; nothing was
// cancelled.
TEST_F(AiPanelsUiTest, AChatSendThatGetsNoAnswerInTimeSaysSoWithTheAddress) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    // Shortens the wait for an answer to 300 ms, well within WaitFor's limit, so that the
    // request's own time-out is what ends the turn.
    chat.RequestTimeout = std::chrono::milliseconds(300);
    FakeHttpServer silent([](const RecordedRequest&) {
        FakeReply r;
        r.Kind = FakeReply::Mode::NeverAnswer;
        return r;
    });
    for (const auto& [language, text] : {std::pair<const char*, std::string>{"en", "did not answer in time"},
                                         std::pair<const char*, std::string>{"de", "nicht rechtzeitig geantwortet"}}) {
        SCOPED_TRACE(language);
        // Set before the send, since the error is worded when the time-out strikes. Both rounds
        // use the same silent server, so the language is all that differs.
        vm().Features().Language().SetCurrentLanguage(language);
        Send(panel, silent, "hello");
        ASSERT_TRUE(WaitFor([&] { return !chat.IsBusy(); }));
        EXPECT_NE(chat.StatusText().find(text), std::string::npos) << chat.StatusText();
        EXPECT_NE(chat.StatusText().find(silent.Url()), std::string::npos) << chat.StatusText();
        // A time-out and a user's Cancel both break off a request, and the status must keep them
        // apart.
        EXPECT_NE(chat.StatusText(), "Cancelled.");
        EXPECT_NE(chat.Messages().back().Content.find(silent.Url()), std::string::npos);
    }
    vm().Features().Language().SetCurrentLanguage("en");
}

// In the docked panel's width every language's button words show whole, idle
// and while a turn runs, and the message box keeps most of the width.
TEST_F(AiPanelsUiTest, TheChatButtonsShowTheirWholeWordsInEveryLanguage) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    // Lists the buttons whose text is wider than the room inside them. Hidden buttons are passed
    // over, because Send and Cancel replace one another and a hidden one need not have been laid
    // out. Events are handled first so that the layout has followed the last change.
    const auto cutWords = [&] {
        QCoreApplication::processEvents();
        std::vector<std::string> cut;
        for (const char* name : {"AiChatSend", "AiChatCancel", "AiChatCopy", "AiChatClear"}) {
            auto* button = Find<QPushButton>(panel, name);
            if (button && button->isVisible() &&
                button->fontMetrics().horizontalAdvance(button->text()) > button->contentsRect().width())
                cut.push_back(name);
        }
        return cut;
    };
    for (const char* language : {"en", "de", "tr", "es", "fr", "it"}) {
        SCOPED_TRACE(language);
        vm().Features().Language().SetCurrentLanguage(language);
        EXPECT_EQ(cutWords(), std::vector<std::string>{});
        EXPECT_GE(Find<QPlainTextEdit>(panel, "AiChatInput")->width(), panel->width() / 2);
        // The busy state is set by hand, which shows the running layout without a server or a
        // turn. It is cleared again before the next language, as the first check of each round
        // expects the idle buttons.
        chat.SetIsBusy(true);
        EXPECT_FALSE(Find<QPushButton>(panel, "AiChatSend")->isVisible());
        EXPECT_TRUE(Find<QPushButton>(panel, "AiChatCancel")->isVisible());
        EXPECT_EQ(cutWords(), std::vector<std::string>{});
        chat.SetIsBusy(false);
        EXPECT_TRUE(Find<QPushButton>(panel, "AiChatSend")->isVisible());
    }
    vm().Features().Language().SetCurrentLanguage("en");
}

TEST_F(AiPanelsUiTest, TheChatPanelKeepsTypedTextAcrossTabsAndEnterOnlyAddsALine) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    auto* input = Find<QPlainTextEdit>(panel, "AiChatInput");
    QTest::keyClicks(input, QStringLiteral("first"));
    // Return must put a line break into the message. That the message list is still empty
    // afterwards shows that it did not send.
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("second"));
    EXPECT_EQ(vm().Features().AiAssistantFeature().Chat().Input(), "first\nsecond");
    EXPECT_TRUE(vm().Features().AiAssistantFeature().Chat().Messages().empty());
    // Goes to the other tab and back, so the text checked at the end has been through the chat
    // page being hidden and shown again.
    QTest::mouseClick(Find<QPushButton>(panel, "AiChatComfyTabButton"), Qt::LeftButton);
    EXPECT_FALSE(Find<QWidget>(panel, "ChatTab")->isVisible());
    EXPECT_TRUE(Find<QWidget>(panel, "ComfyTab")->isVisible());
    QTest::mouseClick(Find<QPushButton>(panel, "AiChatChatTabButton"), Qt::LeftButton);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("first\nsecond"));
}

// A ComfyUI stand-in with three models and the inpaint nodes, which paints
// the whole returned region green; `hold` keeps every job unfinished.
class FakeComfy {
public:
    // The handler reads hold_ and Polls through `this`. Both are declared before server_, so they
    // are ready before the server exists and outlive it on destruction; moving server_ up would
    // break that.
    explicit FakeComfy(bool hold = false)
        : hold_(hold), server_([this](const RecordedRequest& req) { return Handle(req); }) {}
    std::string Url() const { return server_.Url(); }
    std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
    // Raised on the server's thread for each question about the job. A value above zero tells a
    // test that the job was accepted and is being waited for.
    std::atomic<int> Polls = 0;

private:
    // Answers by path alone, following a job from upload through prompt and history to the
    // picture. A path not named here gets the picture, so a mistyped address in the client would
    // not be noticed as a 404.
    FakeReply Handle(const RecordedRequest& req) {
        if (req.Path() == "/system_stats") return FakeReply::Json("{}");
        if (req.Path() == "/object_info")
            return FakeReply::Json(
                R"({"CheckpointLoaderSimple":{"input":{"required":{"ckpt_name":[["sd15.safetensors","xl.safetensors","inpaint.safetensors"]]}}},)"
                R"("INPAINT_ExpandMask":{},"INPAINT_MaskedBlur":{},"INPAINT_FillMasked":{}})");
        if (req.Path() == "/upload/image") return FakeReply::Json(R"({"name":"x"})");
        // The id given out here has to match the one in the history path below, as the client
        // builds that path from it.
        if (req.Path() == "/prompt") return FakeReply::Json(R"({"prompt_id":"p1"})");
        if (req.Path() == "/history/p1") {
            ++Polls;
            // An empty history means that the job is not finished, so a client goes on asking.
            // With `hold` set that lasts until it is cancelled.
            if (hold_) return FakeReply::Json("{}");
            return FakeReply::Json(R"({"p1":{"outputs":{"11":{"images":[{"filename":"o.png","subfolder":""}]}}}})");
        }
        FakeReply image;
        image.ContentType = "image/png";
        // Opaque green in 8 by 8 pixels, the size of the selection the fill tests make.
        image.Body = PngOf(8, 8, Fill);
        return image;
    }

    bool hold_;
    FakeHttpServer server_;
};

TEST_F(AiPanelsUiTest, GenerativeFillThroughThePixelPanelChangesTheLayerAsOneEntry) {
    FakeComfy comfy;
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    AiPixelPanelViewModel& model = view->ViewModel();
    auto* url = Find<QLineEdit>(view, "AiPixelComfyUrl");
    url->selectAll();
    // The first address is refused by its scheme, so the message comes without a server being
    // asked; the panel must then accept a good address in the same window.
    QTest::keyClicks(url, QStringLiteral("ftp://nowhere"));
    QTest::mouseClick(Find<QPushButton>(view, "AiPixelConnect"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !model.IsBusy(); }));
    EXPECT_EQ(Find<QLabel>(view, "AiPixelStatus")->text(),
              QStringLiteral("Invalid URL \u2014 must start with http:// or https://"));
    url->selectAll();
    QTest::keyClicks(url, QString::fromStdString(comfy.Url()));
    QTest::mouseClick(Find<QPushButton>(view, "AiPixelConnect"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !model.IsBusy(); }));
    EXPECT_EQ(model.StatusText(), "Connected \u2014 3 models, inpaint nodes: yes");
    // The first name of the list the server gave is preselected, so a fill can start without the
    // user choosing a model.
    EXPECT_EQ(Find<QComboBox>(view, "AiPixelModel")->currentText(), QStringLiteral("sd15.safetensors"));

    SelectRect(8, 8, 16, 16);
    const Layer& layer = *Doc().Layers[0];
    const int32_t current = Doc().History.Current();
    // If the pixel were green already, the check after the fill would pass without a fill.
    ASSERT_NE(layer.GetPixel(10, 10), Fill);
    QTest::mouseClick(Find<QPushButton>(view, "AiPixelGenerativeFill"), Qt::LeftButton);
    EXPECT_FALSE(Find<QPushButton>(view, "AiPixelGenerativeFill")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !model.IsBusy(); }));
    EXPECT_EQ(model.StatusText(), "AI Inpaint: applied successfully with ComfyUI.");
    // The layer is looked up again instead of using the reference taken before the fill, in case
    // the edit put another object in its place.
    EXPECT_EQ(Doc().Layers[0]->GetPixel(10, 10), Fill);
    // (40, 28) is on the canvas but outside the selection, which ends before 16. It shows that the
    // green picture was confined to the selected region.
    EXPECT_NE(Doc().Layers[0]->GetPixel(40, 28), Fill);
    EXPECT_EQ(Doc().History.Current(), current + 1);

    // Without a prompt the region is painted anew (denoise 1); with one the
    // slider counts (60 -> 0.6).
    const auto denoiseSent = [&] {
        // Runs over all recorded requests and keeps the last prompt body, so after the second fill
        // it reports that fill's value. Without a match it gives -1, which no expected value comes
        // near.
        std::string body;
        for (const RecordedRequest& r : comfy.Requests())
            if (r.Path() == "/prompt") body = r.Body;
        std::smatch found;
        return std::regex_search(body, found, std::regex("\"denoise\":([-0-9.eE+]+)")) ? std::stod(found[1]) : -1.0;
    };
    EXPECT_NEAR(denoiseSent(), 1.0, 1e-6);
    QTest::keyClicks(Find<QPlainTextEdit>(view, "AiPixelPrompt"), QStringLiteral("grass"));
    // Moved only after a prompt has been typed, because without one the slider's value is not what
    // is sent.
    Find<QSpinBox>(view, "AiPixelDenoise")->setValue(60);
    QTest::mouseClick(Find<QPushButton>(view, "AiPixelGenerativeFill"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !model.IsBusy(); }));
    EXPECT_NEAR(denoiseSent(), 0.6, 1e-6);
}

// Connect rests while the fill runs: a connection that ended under the fill
// would clear the busy state, wake the fill buttons and let a second fill
// take the first one's Cancel away.
TEST_F(AiPanelsUiTest, CancellingAPixelPanelFillLeavesTheLayerUnchanged) {
    // With `hold` set the job is accepted and never finishes, so nothing but Cancel can end the
    // fill.
    FakeComfy comfy(true);
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    AiPixelPanelViewModel& model = view->ViewModel();
    model.SetComfyUrl(comfy.Url());
    auto* connect = Find<QPushButton>(view, "AiPixelConnect");
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !model.IsBusy(); }));
    SelectRect(8, 8, 16, 16);
    const std::vector<uint8_t> before = Doc().Layers[0]->Pixels.Bytes();
    const int32_t current = Doc().History.Current();
    auto* fill = Find<QPushButton>(view, "AiPixelGenerativeFill");
    QTest::mouseClick(fill, Qt::LeftButton);
    // Waits for the first question about the job. Cancelling earlier could hit the upload and
    // would not show that a running job is given up.
    ASSERT_TRUE(WaitFor([&] { return comfy.Polls.load() > 0; }));
    // Counts the requests that open a connection; the fill's own requests use other paths and do
    // not disturb the number.
    const auto connections = [&] {
        const std::vector<RecordedRequest> requests = comfy.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const RecordedRequest& r) { return r.Path() == "/system_stats"; });
    };
    const auto asked = connections();
    EXPECT_FALSE(connect->isEnabled());
    QTest::mouseClick(connect, Qt::LeftButton);
    // A disabled button swallows the click above, so the command is also run directly. That shows
    // the view model refuses by itself and does not rely on the button being off.
    model.ConnectCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(connections(), asked) << "no connection starts under the fill";
    EXPECT_TRUE(model.IsBusy());
    EXPECT_FALSE(fill->isEnabled());
    EXPECT_TRUE(Find<QWidget>(view, "AiPixelProgress")->isVisible());
    Cancel(view, "AiPixelCancel", [&] { return model.IsBusy(); });
    EXPECT_EQ(model.StatusText(), "Cancelled \u2014 the layer is unchanged.");
    EXPECT_EQ(Doc().Layers[0]->Pixels.Bytes(), before);
    // Pixels and history are compared separately: equal pixels alone would not rule out an empty
    // step left for Undo.
    EXPECT_EQ(Doc().History.Current(), current);
    EXPECT_TRUE(connect->isEnabled());
}

// The pixel panel's own status lines read in the user's language: the one it
// opens with and the one a mistyped address gives.
TEST_F(AiPanelsUiTest, ThePixelPanelsStatusLinesFollowTheLanguage) {
    // One server serves the three rounds; it does not know the language, so the differences come
    // from the panel.
    FakeComfy comfy;
    const struct {
        const char* Language;
        const char* Opening;
        const char* BadAddress;
        const char* Connected;
    } cases[] = {
        {"en", "Not connected", "Invalid URL \u2014 must start with http:// or https://",
         "Connected \u2014 3 models, inpaint nodes: yes"},
        {"de", "Nicht verbunden", "Ung\u00fcltige URL \u2014 sie muss mit http:// oder https:// beginnen",
         "Verbunden \u2014 3 Modelle, Inpainting-Knoten: ja"},
        {"tr", "Ba\u011fl\u0131 de\u011fil",
         "Ge\u00e7ersiz URL \u2014 http:// veya https:// ile ba\u015flamal\u0131d\u0131r",
         "Ba\u011fland\u0131 \u2014 3 model, inpainting d\u00fc\u011f\u00fcmleri: var"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        vm().Features().Language().SetCurrentLanguage(c.Language);
        AiPixelView* view = OpenPixelPanel();
        ASSERT_NE(view, nullptr);
        auto* status = Find<QLabel>(view, "AiPixelStatus");
        // The opening line is read before anything is pressed, so it shows that a panel opened
        // after the switch starts in the new language.
        EXPECT_EQ(status->text().toStdString(), c.Opening);
        view->ViewModel().SetComfyUrl("ftp://localhost");
        QTest::mouseClick(Find<QPushButton>(view, "AiPixelConnect"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !view->ViewModel().IsBusy(); }));
        EXPECT_EQ(status->text().toStdString(), c.BadAddress);
        // A server that answers: its models and nodes are counted in the
        // language shown.
        view->ViewModel().SetComfyUrl(comfy.Url());
        QTest::mouseClick(Find<QPushButton>(view, "AiPixelConnect"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !view->ViewModel().IsBusy(); }));
        EXPECT_EQ(status->text().toStdString(), c.Connected);
        // Closed so that the next round opens a new panel with its opening line, and does not find
        // this one with its status already changed.
        view->window()->close();
        QCoreApplication::processEvents();
    }
    vm().Features().Language().SetCurrentLanguage("en");
}

TEST_F(AiPanelsUiTest, GenerativeFillFromTheMenuNeedsASelectionAndDropsItOnceApplied) {
    vm().Features().AiSettings().SetSelectedInpaintMethodIndex(1);  // Telea, local
    MutableEngine(service_).Selection().ClearSelection();
    // Started without a selection the fill must stop before it touches the layer, and name the
    // method in use in the stored error text.
    Trigger("Ui.GenerativeFill_2");
    EXPECT_TRUE(vm().StatusMessage().starts_with("Generative Fill needs an active selection.")) << vm().StatusMessage();
    EXPECT_NE(vm().Features().AiBusy().LastServerErrorMessage().value_or("").find(
                  "Fill method in use: Telea (Fast Marching)."),
              std::string::npos);

    // A single red pixel in the middle of the region to be filled. The fill rebuilds the region
    // from what surrounds it, so the red has to go, which shows that it ran.
    MutableEngine(service_).MutableDocument().Layers[0]->SetPixel(12, 12, {255, 0, 0, 255});
    SelectRect(10, 10, 14, 14);
    const int32_t current = Doc().History.Current();
    Trigger("Ui.GenerativeFill_2");
    ASSERT_TRUE(WaitFor([&] { return !vm().Features().AiBusy().IsAiBusy(); }));
    EXPECT_NE(Doc().Layers[0]->GetPixel(12, 12), (Rgba{255, 0, 0, 255})) << vm().StatusMessage();
    EXPECT_EQ(Doc().History.Current(), current + 1);
    // An applied fill gives up the selection, so the mask is null again. The cancelled fill
    // further down keeps it.
    EXPECT_EQ(service_->GetSelectionMask(), nullptr);
}

// A plugin of the tests: what it returns is given by its function, which
// sees the request it was handed.
class TestAiPlugin final : public IAiPlugin {
public:
    using Answer = std::function<std::optional<std::vector<uint8_t>>(const AiPluginRequest&)>;
    TestAiPlugin(std::string id, std::string label, Answer answer)
        : id_(std::move(id)), label_(std::move(label)), answer_(std::move(answer)) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }
    // Called on a worker thread. State that an answer shares with its test must therefore be
    // atomic or be read only after the run has ended, as the tests below do.
    std::optional<std::vector<uint8_t>> Run(const AiPluginRequest& request) override { return answer_(request); }

private:
    std::string id_, label_;
    Answer answer_;
};

// Adds registered plugins to the panel fixture. The registry belongs to the program and not to one
// runtime, so what a test registers has to be removed again or it would show up in later panels.
class AiPixelPluginsUiTest : public AiPanelsUiTest {
protected:
    void TearDown() override {
        // The answers capture locals of a test body that has ended by now. They are dropped before
        // the base class handles events and closes windows, so that none of them can be run again.
        AiPluginRegistry::Clear();
        AiPanelsUiTest::TearDown();
    }
    static void Register(std::string id, std::string label, TestAiPlugin::Answer answer) {
        // Tests register their plugins before opening the panel, whose buttons they then look up.
        // The assertion reports an id the registry turns down.
        ASSERT_TRUE(
            AiPluginRegistry::Register(std::make_shared<TestAiPlugin>(id, std::move(label), std::move(answer))));
    }
    QPushButton* PluginButton(AiPixelView* view, const std::string& id) {
        // The button's object name is a fixed prefix followed by the plugin's id. Unlike Find this
        // records no failure for a missing button, so a test can assert on the null itself.
        return view->findChild<QPushButton*>(QStringLiteral("AiPixelPlugin:") + QString::fromStdString(id));
    }
    // Clicks the plugin's button and waits for its run on the worker to end.
    void RunPlugin(AiPixelView* view, const std::string& id) {
        // The button must exist, as the click is sent to the pointer as it is.
        QTest::mouseClick(PluginButton(view, id), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !view->ViewModel().IsBusy(); }));
    }
};

TEST_F(AiPixelPluginsUiTest, WithoutPluginsThePluginGroupIsHidden) {
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    // The group is still found by name: without plugins it is hidden, not left out of the panel.
    EXPECT_FALSE(Find<QWidget>(view, "AiPixelPluginGroup")->isVisible());
}

TEST_F(AiPixelPluginsUiTest, APluginButtonReplacesTheActiveLayerAsOneUndoableEntry) {
    std::string promptSeen;
    Register("test.invert", "Invert colours", [&](const AiPluginRequest& request) {
        promptSeen = request.Prompt;
        // Works on a copy, since the request's pixels are for reading. The outer loop goes by
        // pixels of four bytes and the inner one by three, so alpha stays as it is: 10, 20, 30,
        // 255 becomes 245, 235, 225, 255.
        std::vector<uint8_t> out(*request.Rgba);
        for (size_t i = 0; i < out.size(); i += 4)
            for (size_t c = 0; c < 3; ++c) out[i + c] = uint8_t(255 - out[i + c]);
        return std::optional(out);
    });
    // Never run; it is registered so that the number and order of the buttons can be checked.
    Register("test.second", "Second", [](const AiPluginRequest&) { return std::nullopt; });
    MutableEngine(service_).MutableDocument().Layers[0]->SetPixel(3, 4, {10, 20, 30, 255});
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Find<QWidget>(view, "AiPixelPluginGroup")->isVisible());
    // One button per plugin, in registration order, labelled by the plugin.
    const QList<QPushButton*> buttons =
        Find<QWidget>(view, "AiPixelPluginGroup")->findChildren<QPushButton*>(QRegularExpression("^AiPixelPlugin:"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Invert colours"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Second"));

    QTest::keyClicks(Find<QPlainTextEdit>(view, "AiPixelPrompt"), QStringLiteral("negative"));
    const int32_t current = Doc().History.Current();
    RunPlugin(view, "test.invert");
    EXPECT_EQ(view->ViewModel().StatusText(), "AI plugin 'test.invert' applied");
    // The prompt typed into the panel reached the plugin. The string is written on the worker, and
    // reading it here is in order because the run has ended.
    EXPECT_EQ(promptSeen, "negative");
    EXPECT_EQ(Doc().Layers[0]->GetPixel(3, 4), (Rgba{245, 235, 225, 255}));
    EXPECT_EQ(Doc().History.Current(), current + 1);
    // The history shows the label the user knows from the button, while the status line above
    // names the plugin by its id.
    EXPECT_EQ(Doc().History.EntryDescription(current + 1), "Invert colours");
    vm().FindCommand("UndoCommand")->Execute({});
    // The pixel had been set directly on the document before the run, so Undo returning to it
    // shows that the entry holds the state just before the plugin.
    EXPECT_EQ(Doc().Layers[0]->GetPixel(3, 4), (Rgba{10, 20, 30, 255}));
}

TEST_F(AiPixelPluginsUiTest, AFailingPluginReportsAndChangesNothing) {
    // A plugin that scribbles on the buffer it was given before failing
    // must not reach the document that way either.
    const auto scribble = [](const AiPluginRequest& request) {
        auto* bytes = const_cast<std::vector<uint8_t>*>(request.Rgba.get());
        std::fill(bytes->begin(), bytes->end(), uint8_t{7});
    };
    Register("test.short", "Short", [=](const AiPluginRequest& request) {
        scribble(request);
        // Three bytes cannot be a picture of this canvas, which needs 48 * 32 * 4 = 6144. Both
        // numbers appear in the expected message.
        return std::optional(std::vector<uint8_t>(3, 0));
    });
    // The result type is written out because the body only throws, and a lambda without a return
    // statement would otherwise be taken to return nothing.
    Register("test.throws", "Throws", [=](const AiPluginRequest& request) -> std::optional<std::vector<uint8_t>> {
        scribble(request);
        throw std::runtime_error("model missing");
    });
    Register("test.nothing", "Nothing", [](const AiPluginRequest&) { return std::nullopt; });
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    const struct {
        const char* Id;
        const char* Status;
    } cases[] = {
        {"test.short", "AI plugin 'test.short' returned 3 bytes; expected 6144."},
        {"test.throws", "AI plugin 'test.throws' failed: model missing"},
        {"test.nothing", "AI plugin 'test.nothing' made no changes"},
    };
    // Copied before the first run and compared after each one, so damage done by an earlier plugin
    // would still be seen in the later rounds.
    const std::vector<uint8_t> before = Doc().Layers[0]->Pixels.Bytes();
    const int32_t current = Doc().History.Current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        ASSERT_NE(PluginButton(view, c.Id), nullptr);
        RunPlugin(view, c.Id);
        EXPECT_EQ(Find<QLabel>(view, "AiPixelStatus")->text(), QString::fromLatin1(c.Status));
        EXPECT_EQ(Doc().Layers[0]->Pixels.Bytes(), before);
        EXPECT_EQ(Doc().History.Current(), current);
    }
    // An id no plugin has, and a layer that cannot take pixels.
    view->ViewModel().RunAiPluginCommand().Execute(std::string("test.absent"));
    ASSERT_TRUE(WaitFor([&] { return !view->ViewModel().IsBusy(); }));
    EXPECT_EQ(view->ViewModel().StatusText(), "AI plugin 'test.absent' made no changes");
    // The new vector layer becomes the target. The plugin that otherwise draws the complaint about
    // its 3 bytes is now refused because of the layer.
    service_->AddVectorLayer("Shapes");
    RunPlugin(view, "test.short");
    EXPECT_EQ(view->ViewModel().StatusText(), "No editable layer");
}

// A plugin that does not return runs off the user-interface thread: the
// window goes on answering, the panel shows it at work, and Cancel ends
// the run with the layer as it was.
TEST_F(AiPixelPluginsUiTest, AHungPluginRunsBesideTheWindowAndCancelEndsIt) {
    std::atomic<bool> running = false;
    Register("test.hang", "Hang", [&](const AiPluginRequest& request) -> std::optional<std::vector<uint8_t>> {
        running = true;
        while (!request.Cancel.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // On cancel the plugin still returns a buffer of the right size, all zero. The run must
        // throw it away: were it applied, the comparison with `before` would fail.
        return std::vector<uint8_t>(request.Rgba->size(), 0);
    });
    AiPixelView* view = OpenPixelPanel();
    ASSERT_NE(view, nullptr);
    AiPixelPanelViewModel& model = view->ViewModel();
    const std::vector<uint8_t> before = Doc().Layers[0]->Pixels.Bytes();
    const int32_t current = Doc().History.Current();
    QTest::mouseClick(PluginButton(view, "test.hang"), Qt::LeftButton);
    // Waits until the plugin is really running on its worker, so that the checks below see a run
    // in progress and not one about to start.
    ASSERT_TRUE(WaitFor([&] { return running.load(); }));
    EXPECT_TRUE(model.IsBusy());
    EXPECT_TRUE(Find<QWidget>(view, "AiPixelProgress")->isVisible());
    EXPECT_EQ(model.StatusText(), I18n::T("Code.Ai.RunningPlugin0", std::string("Hang")));
    EXPECT_FALSE(PluginButton(view, "test.hang")->isEnabled()) << "one run at a time";
    // The window answers meanwhile: the user adds a layer.
    const size_t layers = Doc().Layers.size();
    // A click handled while the plugin's loop is going on. If the plugin ran on this thread the
    // test would not get here, since only Cancel ends that loop.
    runtime_->Window()->findChild<QToolButton*>(QStringLiteral("NewLayerButton"))->click();
    EXPECT_EQ(Doc().Layers.size(), layers + 1);
    Cancel(view, "AiPixelCancel", [&] { return model.IsBusy(); });
    EXPECT_EQ(model.StatusText(), "Cancelled \xE2\x80\x94 the layer is unchanged.");
    EXPECT_FALSE(Find<QWidget>(view, "AiPixelProgress")->isVisible());
    EXPECT_EQ(Doc().Layers[0]->Pixels.Bytes(), before);
    // The user's layer is the one step added. The cancelled run leaves none, and it does not take
    // the user's step away.
    EXPECT_EQ(Doc().History.Current(), current + 1) << "only the user's layer";
    EXPECT_TRUE(PluginButton(view, "test.hang")->isEnabled());
}

// The notice of a blocked fill: centred on the window, its texts from the
// active language's table.
TEST_F(AiPanelsUiTest, ABlockedGenerativeFillShowsANoticeInTheActiveLanguage) {
    vm().Features().AiSettings().SetSelectedInpaintMethodIndex(1);
    MutableEngine(service_).Selection().ClearSelection();
    // Finds the visible notice among the top-level windows, waiting because it may appear only
    // after events are handled. Null after the limit is asserted by the caller.
    const auto notice = [&]() -> MessageDialogView* {
        MessageDialogView* found = nullptr;
        WaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* view = top->findChild<MessageDialogView*>(); view && top->isVisible()) found = view;
            return found != nullptr;
        });
        return found;
    };
    const struct {
        const char* Language;
        QString Title, Opening, Hint;
    } cases[] = {
        {"en", QStringLiteral("Generative Fill"), QStringLiteral("Generative Fill needs an active selection. Mark"),
         QStringLiteral("\n\nFill method in use: Telea (Fast Marching). Change it with the 'Smart Object Select (AI)' "
                        "tool: Fill Method (Inpaint Method).")},
        {"de", QStringLiteral("Generatives F\u00fcllen"),
         QStringLiteral("Generatives F\u00fcllen braucht eine aktive Auswahl."),
         QStringLiteral("\n\nVerwendete F\u00fcllmethode: Telea (Fast Marching).")},
        {"tr", QStringLiteral("\u00dcretken Dolgu"), QStringLiteral("\u00dcretken Dolgu etkin bir se\u00e7im"),
         QStringLiteral("\n\nKullan\u0131lan dolgu y\u00f6ntemi: Telea (H\u0131zl\u0131 \u0130lerleme).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        vm().Features().Language().SetCurrentLanguage(c.Language);
        Trigger("Ui.GenerativeFill_2");
        MessageDialogView* view = notice();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->NoticeTitle(), c.Title);
        // Only the opening and the hint are compared, since the full message has more text between
        // them than the table states.
        EXPECT_TRUE(view->NoticeMessage().startsWith(c.Opening)) << view->NoticeMessage().toStdString();
        EXPECT_TRUE(view->NoticeMessage().contains(c.Hint)) << view->NoticeMessage().toStdString();
        EXPECT_EQ(view->window()->size(), QSize(460, 240));
        const QPoint centre = runtime_->Window()->geometry().center();
        // The centre of a rectangle is rounded to whole pixels, so windows of odd and even size
        // can differ by one in each direction. A sum of 2 allows for that.
        EXPECT_LE((view->window()->geometry().center() - centre).manhattanLength(), 2);
        // The notice shows the text stored as the last error, so the two must agree in every
        // language of the table.
        EXPECT_EQ(Binding::ToQt(vm().Features().AiBusy().LastServerErrorMessage().value_or("")), view->NoticeMessage());
        // Closed before the next round, or the search might return this notice in the former
        // language.
        view->window()->close();
        QCoreApplication::processEvents();
    }
    vm().Features().Language().SetCurrentLanguage("en");
}

// The tool settings' AI provider boxes, driven as a user does: the fill
// method picked, the fields typed, the buttons pressed.
class AiProviderBoxesUiTest : public AiPanelsUiTest {
protected:
    void SetUp() override {
        AiPanelsUiTest::SetUp();
        // The provider boxes are reached through the spot removal section, which the panel shows
        // for this tool.
        vm().Features().ToolsFeature().SelectTool("SpotRemoval");
        // TogglePanel would hide a panel that is already shown, hence the question first.
        // Activating it afterwards brings it forward when it shares its place with other panels.
        if (!vm().Features().DockFeature().IsPanelVisible("ToolSettings"))
            vm().Features().DockFeature().TogglePanel("ToolSettings");
        vm().Features().DockFeature().ActivatePanel("ToolSettings");
        QCoreApplication::processEvents();
        panel_ = runtime_->Window()->findChild<ToolSettingsPanel*>();
        ASSERT_NE(panel_, nullptr);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // use panel_ without checking it.
        ASSERT_TRUE(WaitFor([&] { return panel_->isVisible(); }));
    }
    // Picks the fill method in the spot removal section's combo box.
    void PickMethod(int index) {
        // Index 1 is the local Telea method, and 5 to 8 bring up the ComfyUI, OpenAI, Gemini and
        // Ollama boxes. Qt sends `activated` only for a choice made by the user, so after setting
        // the index in code the signal is emitted by hand.
        auto* combo = Find<QComboBox>(panel_, "SpotRemovalInpaintMethod");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QCoreApplication::processEvents();
    }
    void Type(const char* field, const std::string& text) {
        auto* box = Find<QLineEdit>(panel_, field);
        // Selecting everything and pressing Backspace empties the field, so an old value is not
        // mixed with the new one. Return then ends the editing as a user would, for fields that
        // take their value over at that point.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromStdString(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    void Press(const char* button) {
        auto* found = Find<QPushButton>(panel_, button);
        // click() on a disabled button is ignored, so a button that is off by mistake is reported
        // here and not by a later wait that passes for the wrong reason.
        ASSERT_TRUE(found->isEnabled()) << button;
        found->click();
    }
    QStringList Items(const char* combo) {
        QStringList items;
        auto* box = Find<QComboBox>(panel_, combo);
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    AiSettingsViewModel& ai() { return vm().Features().AiSettings(); }
    // Whether any file the application wrote holds `text`.
    static bool AnyFileHolds(const std::string& text) {
        // Searches the whole home directory of the test, file by file and as raw bytes, so a key
        // would be found in settings, logs or binary files alike.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::AppTestHome())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Belongs to the main window, so the pointer is good from SetUp until the runtime is
    // destroyed.
    ToolSettingsPanel* panel_ = nullptr;
};

// The spot removal rows and the smart selection section in the running
// window: the rows set the tool, the method is the one shared choice, the
// section's fill inpaints the selection as one history entry and its
// Deselect drops the selection.
TEST_F(AiProviderBoxesUiTest, TheSpotRemovalAndSmartSelectionSectionsDriveTheDocument) {
    // Typing into the size row must change the tool itself, and not just the number shown.
    test::TypeInto(panel_->slider(QStringLiteral("SpotRemovalSection"), QStringLiteral("Size")), QStringLiteral("35"));
    EXPECT_FLOAT_EQ(vm().Features().ToolsFeature().SpotRemovalSize(), 35);

    vm().Features().ToolsFeature().SelectTool("SmartSelect");
    QCoreApplication::processEvents();
    auto* method = Find<QComboBox>(panel_, "SmartSelectInpaintMethod");
    ASSERT_TRUE(method->isVisibleTo(panel_));
    // The same pair of steps as PickMethod, for the combo box of this other section. The check on
    // the view model shows that both sections set one common choice.
    method->setCurrentIndex(1);
    emit method->activated(1);
    EXPECT_EQ(ai().SelectedInpaintMethod(), InpaintMethod::Telea);
    EXPECT_FALSE(Find<QLineEdit>(panel_, "SmartSelectPrompt")->isVisibleTo(panel_)) << "a local method takes no prompt";

    constexpr Rgba red{255, 0, 0, 255};
    MutableEngine(service_).MutableDocument().Layers[0]->SetPixel(12, 12, red);
    SelectRect(10, 10, 14, 14);
    const int32_t current = Doc().History.Current();
    Press("SmartSelectFillButton");
    ASSERT_TRUE(WaitFor([&] { return !vm().Features().AiBusy().IsAiBusy(); }));
    EXPECT_NE(Doc().Layers[0]->GetPixel(12, 12), red) << vm().StatusMessage();
    EXPECT_EQ(Doc().History.Current(), current + 1);

    // A new selection is made so that Deselect has something to drop, whatever the fill has done
    // with the former one.
    SelectRect(2, 2, 6, 6);
    ASSERT_NE(service_->GetSelectionMask(), nullptr);
    Press("SmartSelectDeselectButton");
    QCoreApplication::processEvents();
    EXPECT_EQ(service_->GetSelectionMask(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Deselected");
}

TEST_F(AiProviderBoxesUiTest, ConnectingToComfyUiFillsTheModelListOrSaysWhyNot) {
    FakeComfy comfy;
    PickMethod(5);
    ASSERT_TRUE(Find<QWidget>(panel_, "ComfyProviderBox")->isVisible());
    // A port with nothing listening on it stands for a server that is switched off: the address is
    // well formed and the connection fails.
    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort());
    const struct {
        std::string Url;
        const char* Status;
        bool Connected;
    } cases[] = {
        {"ftp://nowhere", "Invalid URL (must start with http:// or https://)", false},
        {closed, "Server offline or unreachable", false},
        {comfy.Url(), "Connected (3 models)", true},
    };
    // The failing addresses come first and the good one last, so the list checked after the loop
    // comes from a connection that followed failures. The refused address ends at once, the closed
    // port only after an attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        Type("ComfyUrl", c.Url);
        EXPECT_EQ(ai().ComfyUrl(), c.Url);
        Press("ComfyConnectButton");
        ASSERT_TRUE(WaitFor([&] { return !ai().IsComfyConnecting(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Find<QLabel>(panel_, "ComfyStatusText")->text(), QString::fromLatin1(c.Status));
        EXPECT_EQ(ai().IsComfyConnected(), c.Connected);
    }
    EXPECT_EQ(Items("ComfyModel"), (QStringList{"sd15.safetensors", "xl.safetensors", "inpaint.safetensors"}));
    EXPECT_EQ(Find<QComboBox>(panel_, "ComfyModel")->currentText(), QStringLiteral("sd15.safetensors"));
    // The AI retouch tools need a provider that answered, so the successful connection has to
    // reach the tools' view model as well.
    EXPECT_TRUE(vm().Features().ToolsFeature().AreAiRetouchToolsAvailable());
}

TEST_F(AiProviderBoxesUiTest, OpenAiModelsAreListedWithTheKeyInAHeaderOnly) {
    const std::string key = "sk-test-4242";
    // Read by the server's thread.
    std::atomic<bool> fail = false;
    FakeHttpServer server([&](const RecordedRequest& req) {
        // The failing server puts the key into its own error message. The checks further down
        // depend on this, as they look for the key in what the user is shown.
        if (fail) return FakeReply::Json(R"({"error":{"message":"boom )" + key + R"("}})", 500);
        if (req.Path() != "/v1/models") return FakeReply::Json("{}", 404);
        return FakeReply::Json(R"({"data":[{"id":"dall-e-2"},{"id":"gpt-image-1"},{"id":"gpt-image-2"}]})");
    });
    PickMethod(6);
    ASSERT_TRUE(Find<QWidget>(panel_, "OpenAiProviderBox")->isVisible());
    // The base address includes /v1 and the server knows only /v1/models, so the client must
    // append the last part and nothing else.
    Type("OpenAiBaseUrl", server.Url() + "/v1");
    Type("OpenAiApiKey", key);
    EXPECT_EQ(ai().OpenAiApiKey(), key);
    // The key field never shows the key again.
    EXPECT_EQ(Find<QLineEdit>(panel_, "OpenAiApiKey")->echoMode(), QLineEdit::Password);
    Press("FetchOpenAiModelsButton");
    ASSERT_TRUE(WaitFor([&] { return !ai().IsListingOpenAiModels(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "OpenAI: 3 models listed.");
    EXPECT_EQ(Items("OpenAiModel"), (QStringList{"dall-e-2", "gpt-image-1", "gpt-image-2"}));
    // The selected model is not the first of the list, which is dall-e-2, so the box does not
    // simply fall to its first entry.
    EXPECT_EQ(Find<QComboBox>(panel_, "OpenAiModel")->currentText(), QStringLiteral("gpt-image-1"));
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back().Header("Authorization"), "Bearer " + key);
    // The key must travel in the header alone. A key in the request's target could end up in
    // server logs.
    EXPECT_EQ(server.Requests().back().Target.find(key), std::string::npos);

    // A failing server: the reason shows in the status line and the error
    // box, without the key even where the server quoted it back.
    fail = true;
    Press("FetchOpenAiModelsButton");
    ASSERT_TRUE(WaitFor([&] { return !ai().IsListingOpenAiModels(); }));
    EXPECT_TRUE(vm().StatusMessage().starts_with("OpenAI error: ")) << vm().StatusMessage();
    ASSERT_TRUE(vm().Features().AiBusy().LastServerErrorMessage().has_value());
    EXPECT_EQ(vm().StatusMessage().find(key), std::string::npos);
    EXPECT_EQ(vm().Features().AiBusy().LastServerErrorMessage()->find(key), std::string::npos);
    // The failed request leaves the models listed before in place, so the user's choice does not
    // vanish with a server error.
    EXPECT_EQ(Items("OpenAiModel"), (QStringList{"dall-e-2", "gpt-image-1", "gpt-image-2"}));
    // Looked for after both the good and the failed request, when the key has been in use and
    // could have been saved or logged. Forgetting it comes after this check.
    EXPECT_FALSE(AnyFileHolds(key));
    Press("OpenAiApiKeyForget");
    EXPECT_EQ(ai().OpenAiApiKey(), "");
}

TEST_F(AiProviderBoxesUiTest, GeminiModelsNeedAKeyAndAreListedWithoutTheModelsPrefix) {
    const std::string key = "AIza-test-77";
    FakeHttpServer server([](const RecordedRequest& req) {
        if (req.Path() != "/v1beta/models") return FakeReply::Json("{}", 404);
        return FakeReply::Json(R"({"models":[{"name":"models/gemini-2.5-flash-image"},{"name":"models/gemini-x"}]})");
    });
    // The first address is Gemini's and the second ComfyUI's; the latter keeps its default. The
    // server answers at /v1beta/models only, so the client adds that path to the bare address.
    ai().SetServiceEndpoints({server.Url(), std::string(AiPixelPanelViewModel::DefaultComfyUrl)});
    PickMethod(7);
    ASSERT_TRUE(Find<QWidget>(panel_, "GeminiProviderBox")->isVisible());
    // Pressed while no key is set: the request must be stopped before it leaves, which the empty
    // list of requests confirms.
    Press("FetchGeminiModelsButton");
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Please enter your Gemini API key first.");
    EXPECT_TRUE(server.Requests().empty());

    Type("GeminiApiKey", key);
    Press("FetchGeminiModelsButton");
    ASSERT_TRUE(WaitFor([&] { return !ai().IsListingGeminiModels(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Gemini: 2 models listed.");
    // The server says models/gemini-x and the list shows gemini-x; the prefix belongs to the
    // interface, not to the name a user picks.
    EXPECT_EQ(Items("GeminiModel"), (QStringList{"gemini-2.5-flash-image", "gemini-x"}));
    // Exactly one request in all, so the press without a key sent nothing late either.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("x-goog-api-key"), key);
    EXPECT_EQ(server.Requests()[0].Target.find(key), std::string::npos);
    EXPECT_FALSE(AnyFileHolds(key));

    // Forgetting the key empties it in memory and in the store.
    Press("GeminiApiKeyForget");
    EXPECT_EQ(ai().GeminiApiKey(), "");
    EXPECT_EQ(vm().StatusMessage(), "Gemini API key forgotten and cleared.");
}

// An Ollama stand-in with llava installed, which describes the object as
// "A Red Car." and the surroundings as "grey granite, dry soil"; `hold`
// keeps every question unanswered.
class FakeOllama {
public:
    // As in FakeComfy, the handler uses hold_ and Questions, which are therefore declared before
    // the server.
    explicit FakeOllama(bool hold = false)
        : hold_(hold), server_([this](const RecordedRequest& req) { return Handle(req); }) {}
    std::string Url() const { return server_.Url(); }
    // Counted before the reply is held back, so a test can see that a question has arrived even
    // though no answer will follow.
    std::atomic<int> Questions = 0;

private:
    FakeReply Handle(const RecordedRequest& req) {
        if (req.Path() == "/api/tags") return FakeReply::Json(R"({"models":[{"name":"moondream"},{"name":"llava"}]})");
        if (req.Path() != "/api/generate") return FakeReply::Json("{}", 404);
        ++Questions;
        if (hold_) {
            FakeReply silent;
            silent.Kind = FakeReply::Mode::NeverAnswer;
            return silent;
        }
        // The analysis asks two questions, one about the object and one about its surroundings.
        // They are told apart by the word texture in the body, so the wording of the client's
        // second question has to keep that word.
        const bool texture = req.Body.find("texture") != std::string::npos;
        return FakeReply::Json(texture ? R"({"response":"grey granite, dry soil"})" : R"({"response":"A Red Car."})");
    }

    bool hold_;
    FakeHttpServer server_;
};

TEST_F(AiProviderBoxesUiTest, TheOllamaAnalysisFillsThePromptsAndACancelChangesNothing) {
    PickMethod(8);
    ASSERT_TRUE(Find<QWidget>(panel_, "OllamaProviderBox")->isVisible());
    {
        FakeOllama ollama;
        Type("OllamaUrl", ollama.Url());
        SelectRect(8, 8, 20, 20);
        Press("OllamaAnalyzeButton");
        ASSERT_TRUE(WaitFor([&] { return !vm().Features().AiBusy().IsAiBusy(); }));
        QCoreApplication::processEvents();
        // The model's answer "A Red Car." is tidied to lower case without its full stop before it
        // is used.
        EXPECT_EQ(vm().StatusMessage(), "VLM analysis: object 'a red car', background 'grey granite, dry soil'");
        // The surroundings become the prompt, as they are what should fill the gap, and the object
        // becomes the negative prompt, as it should not come back.
        EXPECT_EQ(Find<QLineEdit>(panel_, "OllamaPrompt")->text(), QStringLiteral("grey granite, dry soil"));
        EXPECT_EQ(Find<QLineEdit>(panel_, "OllamaNegativePrompt")->text(), QStringLiteral("a red car"));
    }
    {
        FakeOllama ollama(true);
        Type("OllamaUrl", ollama.Url());
        Press("OllamaAnalyzeButton");
        // Cancel is pressed only after a question has reached the server, so it ends a request
        // that is really waiting.
        ASSERT_TRUE(WaitFor([&] { return ollama.Questions.load() > 0; }));
        EXPECT_FALSE(Find<QPushButton>(panel_, "OllamaAnalyzeButton")->isEnabled());
        // The button belongs to the main window's busy display and not to the tool panel, hence
        // the search from the window.
        auto* cancel = Find<QPushButton>(runtime_->Window(), "BusyOperationCancelButton");
        ASSERT_TRUE(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !vm().Features().AiBusy().IsAiBusy(); }));
        EXPECT_EQ(vm().StatusMessage(), "VLM Analysis\u2026 cancelled");
        // Still the words of the first analysis, which finished. The cancelled one must not empty
        // the fields or write half a result.
        EXPECT_EQ(ai().GenerativePrompt(), "grey granite, dry soil");
        EXPECT_EQ(ai().NegativePrompt(), "a red car");
    }
    // Without a selection nothing is asked.
    MutableEngine(service_).Selection().ClearSelection();
    // Without a selection the refusal is immediate, so the status is read without waiting.
    Press("OllamaAnalyzeButton");
    EXPECT_EQ(vm().StatusMessage(), "Please select an object area first for VLM analysis.");
}

TEST_F(AiProviderBoxesUiTest, VisionAnalyticsFromTheMenuReportsComfyAndOllama) {
    FakeComfy comfy;
    FakeOllama ollama;
    // Names ending in .invalid are reserved and do not resolve, so a request to Gemini made by
    // mistake could not reach a real server.
    ai().SetServiceEndpoints({"https://gemini.invalid", comfy.Url()});
    ai().SetOllamaUrl(ollama.Url());
    Trigger("Ui.VisionAnalytics");
    ASSERT_TRUE(WaitFor([&] { return vm().StatusMessage().starts_with("Vision \u2014"); }));
    // Two models are installed and moondream is listed first, but llava is the one reported for
    // vision.
    EXPECT_EQ(vm().StatusMessage(), "Vision \u2014 ComfyUI: Ready, Ollama: 2 models, vision: llava");

    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort());
    ai().SetServiceEndpoints({"https://gemini.invalid", closed});
    ai().SetOllamaUrl(closed);
    // Emptied because the wait below looks for the same opening words. The first report would
    // otherwise satisfy it before the second one is made.
    vm().SetStatusMessage("");
    Trigger("Ui.VisionAnalytics");
    ASSERT_TRUE(WaitFor([&] { return vm().StatusMessage().starts_with("Vision \u2014"); }));
    EXPECT_EQ(vm().StatusMessage(), "Vision \u2014 ComfyUI: Disconnected, Ollama: 0 models, no vision model");
}

// The provider test of the preferences dialog tests the fill method the
// tool settings picked.
TEST_F(AiProviderBoxesUiTest, ThePreferencesConnectionTestChecksTheSelectedProvider) {
    FakeOllama ollama;
    PickMethod(8);
    Type("OllamaUrl", ollama.Url());
    const struct {
        int Method;
        std::string Model;
        std::string Status;
        bool Ready;
    } cases[] = {
        {8, "LLaVA", "Connected. 'LLaVA' is available. AI tools are enabled.", true},
        {8, "bakllava", "Connected, but 'bakllava' is not installed. Run 'ollama pull bakllava'.", false},
        {7, "", "No Gemini API key set.", false},
        {1, "", "This method runs locally and needs no provider.", true},
    };
    PreferencesView* prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        // Changed on the view model while the dialog stays open, so the test button has to look up
        // the method at each press. The model name is left alone for methods that have none.
        ai().SetSelectedInpaintMethodIndex(c.Method);
        if (!c.Model.empty()) ai().SetOllamaVisionModel(c.Model);
        Find<QPushButton>(prefs, "TestAiConnectionButton")->click();
        auto* status = Find<QLabel>(prefs, "AiProviderStatusText");
        // Waits for the text itself, as the result arrives later. The expected texts differ from
        // row to row, so the line left by the previous round cannot pass for the new one.
        ASSERT_TRUE(WaitFor([&] { return status->text() == QString::fromStdString(c.Status); }))
            << status->text().toStdString();
        // The outcome decides whether the retouch tools are offered. A local method counts as
        // ready, since it depends on no server.
        EXPECT_EQ(vm().Features().ToolsFeature().AreAiRetouchToolsAvailable(), c.Ready);
    }
}

// The key typed in Preferences: kept in the keyring, or, without one, said on
// the page and as it is typed to last for this session only.
TEST_F(AiPanelsUiTest, PreferencesSayWhereATypedKeyIsKept) {
    const auto unreachable = std::make_shared<test::MemorySecrets>();
    // Stands for a keyring that is installed but cannot be reached, which must read the same to
    // the user as having none.
    unreachable->reachable = false;
    const struct {
        const char* name;
        std::shared_ptr<test::MemorySecrets> store;
        const char* noticeKey;
        bool sessionOnly;
    } cases[] = {
        {"no secret store", nullptr, "Code.Ai.NoKeyringKeysForThisSessionOnly", true},
        {"an unreachable one", unreachable, "Code.Ai.NoKeyringKeysForThisSessionOnly", true},
        {"a keyring", std::make_shared<test::MemorySecrets>(), "Ui.APIKeysAreSentOnlyToTheEndpointYouConfigure", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is opened, because the notice about where keys are kept is read as
        // soon as its window shows.
        AiSettingsStorage::SetSecretStore(c.store);
        PreferencesView* prefs = OpenPreferences();
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(Find<QLabel>(prefs, "ApiKeyStorageNotice")->text().toStdString(),
                  I18nService::Instance().GetString(c.noticeKey));
        auto* box = Find<QLineEdit>(prefs, "OpenAiApiKeyBox");
        box->clear();
        QTest::keyClicks(box, QStringLiteral("sk-typed-key"));
        QCoreApplication::processEvents();
        const std::string said = I18nService::Instance().GetString("Code.Ai.NoKeyringKeyLastsForThisSessionOnly");
        // Compares two truth values, so the row with a keyring also checks that the warning is
        // absent, not just that the others show it.
        EXPECT_EQ(Find<QLabel>(prefs, "PreferencesStatusText")->text().toStdString() == said, c.sessionOnly);
        // The key is in force for the session either way, and only a
        // keyring holds it beyond; the file never does.
        EXPECT_EQ(vm().Features().AiSettings().OpenAiApiKey(), "sk-typed-key");
        if (c.store && !c.sessionOnly) {
            // Each row has a store of its own or none, so the key found here was written in this
            // round.
            EXPECT_EQ(c.store->items["openai"], "sk-typed-key");
        }
        // Reads the settings as they are stored, after the key was typed, to see that it was left
        // out of them in all three cases.
        const std::optional<std::string> file = SettingsStoreHost::Current()->Read(AiSettingsStorage::SettingsKey);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->find("sk-typed-key"), std::string::npos);
        prefs->window()->close();
        QCoreApplication::processEvents();
    }
    // The secret store and the session's keys are shared by the whole program, so both are put
    // back for the tests that follow.
    AiSettingsStorage::SetSecretStore(nullptr);
    AiSettingsStorage::ResetSessionKeys();
}

// The chat panel's provider, model and address come back in a new window.
TEST_F(AiPanelsUiTest, TheChatPanelsProviderIsKeptAcrossRestarts) {
    OpenChat();
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    auto* provider = Find<QComboBox>(runtime_->Window()->findChild<AiChatPanel*>(), "AiChatProvider");
    // The text matches an entry of the combo box, which selects it. The choice has to reach the
    // view model and be saved before the runtime goes.
    provider->setCurrentText(QString::fromStdString(std::string(AiChatPanelViewModel::LmStudioProvider)));
    EXPECT_EQ(chat.SelectedProvider(), AiChatPanelViewModel::LmStudioProvider);
    // Ends the runtime and starts another within one test, which stands for a restart. `chat` and
    // `provider` refer to the old window and must not be used from here on; the framework's own
    // TearDown later ends the second runtime.
    TearDown();
    SetUp();
    OpenChat();
    EXPECT_EQ(vm().Features().AiAssistantFeature().Chat().SelectedProvider(), AiChatPanelViewModel::LmStudioProvider);
    // The choice is kept between starts, so it would carry over into later tests. It is set to
    // Ollama again for them.
    vm().Features().AiAssistantFeature().Chat().SetSelectedProvider(std::string(AiChatPanelViewModel::OllamaProvider));
}

// The chat panel's refresh button against an Ollama server with no models
// and against one that fails.
TEST_F(AiPanelsUiTest, TheChatRefreshSaysWhenNoModelsCameBack) {
    AiChatPanel* panel = OpenChat();
    ASSERT_NE(panel, nullptr);
    AiChatPanelViewModel& chat = vm().Features().AiAssistantFeature().Chat();
    // An empty list is a proper answer and a 500 is a failure; the user has to be told which of
    // the two happened.
    FakeHttpServer empty([](const RecordedRequest&) { return FakeReply::Json(R"({"models":[]})"); });
    FakeHttpServer failing([](const RecordedRequest&) { return FakeReply::Json("{}", 500); });
    const struct {
        const FakeHttpServer* Server;
        const char* Opening;
    } cases[] = {
        {&empty, "No models found on the server."},
        {&failing, "Model list could not be fetched: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Opening);
        auto* url = Find<QLineEdit>(panel, "AiChatBaseUrl");
        url->clear();
        QTest::keyClicks(url, QString::fromStdString(c.Server->Url()));
        auto* refresh = Find<QToolButton>(panel, "AiChatRefreshModels");
        ASSERT_TRUE(refresh->isEnabled());
        QTest::mouseClick(refresh, Qt::LeftButton);
        // Waits for the fetch and not for the chat's busy state, as the model list is fetched
        // apart from a turn.
        ASSERT_TRUE(WaitFor([&] { return !chat.IsFetchingModels(); }));
        QCoreApplication::processEvents();
        // Only the beginning is compared, because the reason for a failure follows it.
        EXPECT_TRUE(Find<QLabel>(panel, "AiChatStatus")->text().startsWith(QString::fromUtf8(c.Opening)))
            << Find<QLabel>(panel, "AiChatStatus")->text().toStdString();
        EXPECT_TRUE(refresh->isEnabled());
    }
}

// Generative Fill from the menu against a ComfyUI server that never
// finishes: a second start while it runs does nothing, Cancel pressed twice
// cancels once, and the layer stays as it was.
TEST_F(AiPanelsUiTest, CancellingAMenuGenerativeFillTwiceCancelsOnceAndChangesNothing) {
    FakeComfy comfy(true);
    vm().Features().AiSettings().SetSelectedInpaintMethodIndex(5);
    vm().Features().AiSettings().SetComfyUrl(comfy.Url());
    // The fill needs a connected server, so the connection is made first and waited for. `hold`
    // affects the job alone, so connecting still succeeds.
    vm().Features().AiSettings().ConnectComfyServerCommand().Execute({});
    ASSERT_TRUE(WaitFor([&] { return vm().Features().AiSettings().IsComfyConnected(); }));
    SelectRect(8, 8, 16, 16);
    const std::vector<uint8_t> before = Doc().Layers[0]->Pixels.Bytes();
    const int32_t current = Doc().History.Current();
    Trigger("Ui.GenerativeFill_2");
    ASSERT_TRUE(WaitFor([&] { return comfy.Polls.load() > 0; }));
    EXPECT_TRUE(vm().Features().AiBusy().IsAiBusy());
    // A marker in the status line: had the second start done anything that reports, even a
    // refusal, this text would have been replaced.
    vm().SetStatusMessage("still running");
    Trigger("Ui.GenerativeFill_2");
    EXPECT_EQ(vm().StatusMessage(), "still running");

    auto* cancel = Find<QPushButton>(runtime_->Window(), "BusyOperationCancelButton");
    ASSERT_TRUE(cancel->isVisible());
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The first click reports that the cancel is under way and turns the button off at once, while
    // the work itself may still be winding down. The second click therefore finds a disabled
    // button.
    EXPECT_EQ(vm().StatusMessage(), "Generative Fill\u2026 cancelling\u2026");
    EXPECT_FALSE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !vm().Features().AiBusy().IsAiBusy(); }));
    EXPECT_EQ(vm().StatusMessage(), "Generative Fill\u2026 cancelled");
    // A cancel is the user's own wish, so it must not be kept as a server error.
    EXPECT_EQ(vm().Features().AiBusy().LastServerErrorMessage(), std::nullopt);
    EXPECT_EQ(Doc().Layers[0]->Pixels.Bytes(), before);
    EXPECT_EQ(Doc().History.Current(), current);
    // The selection outlives a cancelled fill, so the user can start again without marking the
    // region anew.
    EXPECT_NE(service_->GetSelectionMask(), nullptr);
}

}  // namespace
}  // namespace zamo
