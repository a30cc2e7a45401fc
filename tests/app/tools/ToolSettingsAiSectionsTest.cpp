// The AI family's sections of the tool settings panel, driven as the user
// drives them, with the results read from the AI settings, the settings
// store and the secret store.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/panels/PanelTestSupport.h"
#include "app/tools/ToolSettingsPanel.h"
#include "app/widgets/ValueSlider.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Stands in for the secret store with a plain map, so a test can look straight into `items` to see
// what was stored, under which name, and what was removed.
class MemorySecrets final : public ISecretStore {
public:
    // The transparent comparator `std::less<>` lets `find` take a `string_view` without building a
    // string first.
    std::map<std::string, std::string, std::less<>> items;
    // A missing name gives `nullopt`, which stays distinct from a secret stored as an empty
    // string.
    std::optional<std::string> Lookup(std::string_view name) override {
        auto it = items.find(name);
        return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The second argument is dropped on purpose of the signature alone; the secret replaces
    // whatever stood under the same name.
    void Store(std::string_view name, std::string_view, std::string_view secret) override {
        items[std::string(name)] = secret;
    }
    // Erasing a name that is not there does nothing, so clearing twice in a row is allowed.
    void Clear(std::string_view name) override { items.erase(std::string(name)); }
};

// Counts the writes of the AI settings file.
class CountingStore final : public ISettingsStore {
public:
    // Claims persistence although the data lives in memory and ends with the object.
    bool IsPersistent() const override { return true; }
    std::optional<std::string> Read(std::string_view key) override { return inner.Read(key); }
    // The count goes up before the write is passed on, so it counts attempts, failed ones
    // included. Writes under other keys pass through uncounted and cannot disturb a
    // before-and-after comparison.
    bool Write(std::string_view key, std::string_view payload) override {
        if (key == AiSettingsStorage::SettingsKey) ++aiWrites;
        return inner.Write(key, payload);
    }
    bool Delete(std::string_view key) override { return inner.Delete(key); }
    MemorySettingsStore inner;
    int aiWrites = 0;
};

// Joins one view model, one engine document and one panel with the two recording stores, so a test
// can type into a widget and then look at the settings, the stored text and the secrets.
class ToolSettingsAiSectionsTest : public test::ToolsViewModelTest {
protected:
    // The stores are installed before the view model is made, so anything it reads or writes while
    // being built already goes to the test's own objects. The panel comes last because it takes
    // references to the view model's features.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        SettingsStoreHost::SetCurrent(settings_);
        AiSettingsStorage::SetSecretStore(secrets_);
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 64, 48);
        panel_ = MakePanel();
    }
    // The panel refers to the view model and so has to go first. Clearing the secret store takes
    // this test's object out of the static holder, where the next test would otherwise find it.
    void TearDown() override {
        panel_.reset();
        vm_.reset();
        AiSettingsStorage::SetSecretStore(nullptr);
    }
    // Each call gives a new panel over the same view model, owned by the caller. A second panel
    // kept as a local in a test is destroyed at the end of the test body, before `TearDown` drops
    // the view model.
    std::unique_ptr<ToolSettingsPanel> MakePanel() {
        auto panel = std::make_unique<ToolSettingsPanel>(
            *vm_, vm_->Features().ToolsFeature(), vm_->Features().ToolSettingsFeature(), vm_->Features().BrushFeature(),
            vm_->Features().CustomShapesFeature(), vm_->Features().AiSettings());
        panel->resize(280, 1400);
        panel->show();
        return panel;
    }
    AiSettingsViewModel& Ai() { return vm_->Features().AiSettings(); }
    // Searches `panel_` and its children at any depth by object name. A missing control is
    // recorded as a failure but the test runs on with null, so a caller that goes on to use the
    // pointer checks it with `ASSERT_NE`.
    template <typename T>
    T* Control(const char* name) {
        T* control = panel_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // `isVisibleTo` asks whether the widget would show if the panel did, so a hidden box in
    // between counts as hidden too. A missing widget also reads as not shown, next to the failure
    // `Control` records.
    bool Shown(const char* name) {
        QWidget* widget = Control<QWidget>(name);
        return widget && widget->isVisibleTo(panel_.get());
    }
    // `setCurrentIndex` does not raise `activated`, which Qt keeps for a choice made by the user,
    // so the helper emits it itself. The `ASSERT` leaves this helper only, not the calling test.
    void Choose(const char* combo, int index) {
        QComboBox* box = Control<QComboBox>(combo);
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The keys are added to the text already in the field, nothing is cleared first: typing "x"
    // into an address gives that address with an x at its end. Return then ends the editing.
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A record that was never written reads as empty text, so a search in it finds nothing instead
    // of failing.
    std::string StoredAiSettings() { return settings_->Read(AiSettingsStorage::SettingsKey).value_or(""); }

    std::shared_ptr<CountingStore> settings_ = std::make_shared<CountingStore>();
    std::shared_ptr<MemorySecrets> secrets_ = std::make_shared<MemorySecrets>();
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<ToolSettingsPanel> panel_;
};

// The rows are looked up by section and label together, because other sections have a Size or an
// Opacity row as well.
TEST_F(ToolSettingsAiSectionsTest, TheSpotRemovalRowsWriteTheToolsSizeAndOpacity) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SpotRemoval);
    test::TypeInto(panel_->slider(QStringLiteral("SpotRemovalSection"), QStringLiteral("Size")), QStringLiteral("35"));
    test::TypeInto(panel_->slider(QStringLiteral("SpotRemovalSection"), QStringLiteral("Opacity")),
                   QStringLiteral("40"));
    EXPECT_FLOAT_EQ(vm_->Features().ToolsFeature().SpotRemovalSize(), 35);
    // The opacity is held in percent: 40 stays 40 and is not turned into 0.4 here.
    EXPECT_DOUBLE_EQ(vm_->Features().ToolsFeature().SpotRemovalOpacity(), 40);
    // Out of range typing stays inside the slider's range.
    test::TypeInto(panel_->slider(QStringLiteral("SpotRemovalSection"), QStringLiteral("Size")), QStringLiteral("900"));
    // 900 ends at 200, the top of the row.
    EXPECT_FLOAT_EQ(vm_->Features().ToolsFeature().SpotRemovalSize(), 200);
}

// Each method shows its own provider box, hint lines and prompt row, in both
// method combo boxes, which edit the same choice.
TEST_F(ToolSettingsAiSectionsTest, TheFillMethodPicksTheProviderBoxAndTheHints) {
    // `index` is the row in both combo boxes. `boxes` and `hints` name what has to be visible for
    // it; every other name in the two full lists below has to be hidden.
    struct Case {
        int index;
        InpaintMethod method;
        std::vector<const char*> boxes;
        std::vector<const char*> hints;
        bool prompt;
    };
    // The full lists let each case check the hidden widgets too, so a box left over from the
    // method before it is noticed.
    const std::vector<const char*> allBoxes{"ComfyProviderBox", "OpenAiProviderBox", "GeminiProviderBox",
                                            "LaMaProviderBox",  "OllamaProviderBox", "OllamaNote"};
    const std::vector<const char*> allHints{"SmartSelectLaMaHint", "SmartSelectComfyHint", "SmartSelectLocalHint",
                                            "SmartSelectOpenAiHint", "SmartSelectGeminiHint"};
    const Case cases[] = {
        {0, InpaintMethod::PatchMatch, {}, {"SmartSelectLocalHint"}, false},
        {1, InpaintMethod::Telea, {}, {"SmartSelectLocalHint"}, false},
        {3, InpaintMethod::Annular, {}, {"SmartSelectLocalHint"}, false},
        {4, InpaintMethod::AiLaMa, {"LaMaProviderBox"}, {"SmartSelectLaMaHint", "SmartSelectLocalHint"}, false},
        {5, InpaintMethod::AiComfy, {"ComfyProviderBox"}, {"SmartSelectComfyHint"}, true},
        {6, InpaintMethod::AiOpenAi, {"OpenAiProviderBox"}, {"SmartSelectOpenAiHint"}, true},
        {7, InpaintMethod::AiGemini, {"GeminiProviderBox"}, {"SmartSelectGeminiHint"}, true},
        {8, InpaintMethod::AiOllama, {"OllamaProviderBox", "OllamaNote"}, {}, true},
    };
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SmartSelect);
    for (const Case& c : cases) {
        // Odd rows are chosen in the smart select box and even rows in the spot removal box, so
        // row 4 goes through one and row 5 through the other. Both boxes must then stand on the
        // same row, also the one whose section the current tool does not show.
        Choose(c.index % 2 ? "SmartSelectInpaintMethod" : "SpotRemovalInpaintMethod", c.index);
        EXPECT_EQ(Ai().SelectedInpaintMethod(), c.method) << c.index;
        EXPECT_EQ(Control<QComboBox>("SmartSelectInpaintMethod")->currentIndex(), c.index);
        EXPECT_EQ(Control<QComboBox>("SpotRemovalInpaintMethod")->currentIndex(), c.index);
        EXPECT_TRUE(Shown("AiProviderIntroBox"));
        for (const char* box : allBoxes) {
            // The `string_view` makes `find` compare the characters; two `const char*` would be
            // compared as addresses.
            EXPECT_EQ(Shown(box), std::find(c.boxes.begin(), c.boxes.end(), std::string_view(box)) != c.boxes.end())
                << c.index << " " << box;
        }
        for (const char* hint : allHints) {
            EXPECT_EQ(Shown(hint), std::find(c.hints.begin(), c.hints.end(), std::string_view(hint)) != c.hints.end())
                << c.index << " " << hint;
        }
        EXPECT_EQ(Shown("SmartSelectPrompt"), c.prompt) << c.index;
        // The table of names is indexed by the same row number as the combo boxes, so the two
        // orders have to stay in step.
        EXPECT_EQ(vm_->StatusMessage(), "Fill method: " + std::string(InpaintMethodNames[size_t(c.index)]));
    }
    // No selection counts as PatchMatch.
    Ai().SetSelectedInpaintMethodIndex(-1);
    // -1 is what a combo box reports when nothing is selected; it is read as the first method, and
    // the status line names that one.
    EXPECT_EQ(Ai().SelectedInpaintMethod(), InpaintMethod::PatchMatch);
    EXPECT_EQ(vm_->StatusMessage(), "Fill method: PatchMatch (Content-Aware)");
    // Choosing the method in force again writes nothing.
    Choose("SpotRemovalInpaintMethod", 6);
    // The count is taken after row 6 is in force, and the status line is emptied, so that a
    // repeated choice would show up in either of them.
    const int writes = settings_->aiWrites;
    vm_->SetStatusMessage("");
    Choose("SpotRemovalInpaintMethod", 6);
    EXPECT_EQ(settings_->aiWrites, writes);
    EXPECT_EQ(vm_->StatusMessage(), "");
}

// A key goes to the secret store only, never into the settings file, and
// never comes back into the panel as text.
TEST_F(ToolSettingsAiSectionsTest, ATypedKeyGoesToTheSecretStoreAndIsNeverShownAgain) {
    const std::string key = "sk-live-0123456789abcdef";
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SpotRemoval);
    Choose("SpotRemovalInpaintMethod", 6);
    QLineEdit* field = Control<QLineEdit>("OpenAiApiKey");
    ASSERT_NE(field, nullptr);
    // `Type` ends with Return, which is what commits the key.
    Type(field, QString::fromStdString(key));
    EXPECT_EQ(Ai().OpenAiApiKey(), key);
    // The secret is filed under the provider's name, and `Forget` has to empty the same entry.
    EXPECT_EQ(secrets_->items["openai"], key);
    EXPECT_EQ(StoredAiSettings().find(key), std::string::npos);
    // The field shows one U+25CF per character. The byte count serves as the character count
    // because the key is plain ASCII.
    EXPECT_EQ(field->displayText(), QString(static_cast<int>(key.size()), QChar(0x25CF)));

    // Another panel instance (a floating copy, or the next session) shows
    // an empty field that says a key is stored.
    auto second = MakePanel();
    // `Control` searches `panel_` only, so the second panel's widgets are fetched from it
    // directly.
    auto* shownField = second->findChild<QLineEdit*>(QStringLiteral("OpenAiApiKey"));
    ASSERT_NE(shownField, nullptr);
    EXPECT_TRUE(shownField->text().isEmpty());
    EXPECT_EQ(shownField->placeholderText(), QStringLiteral("An API key is stored; type a new one to replace it"));
    // Both panels are searched, the one typed into as well. Its field may still hold the
    // characters, which is why the loop below reads `displayText`, what the user sees, and not
    // `text`.
    for (QWidget* root : {static_cast<QWidget*>(panel_.get()), static_cast<QWidget*>(second.get())}) {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(QString::fromStdString(key))) << label->objectName().toStdString();
        }
        for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
            // A run from the middle of the key is searched for, so showing just a part of it would
            // fail too.
            EXPECT_FALSE(edit->displayText().contains(QStringLiteral("0123456789")))
                << edit->objectName().toStdString();
        }
    }

    // Forget empties the key everywhere, also when it was already empty.
    QPushButton* forget = second->findChild<QPushButton*>(QStringLiteral("OpenAiApiKeyForget"));
    ASSERT_NE(forget, nullptr);
    // The click is made in the second panel while `field` belongs to the first, so the checks
    // below also show that the first panel follows.
    QTest::mouseClick(forget, Qt::LeftButton);
    EXPECT_EQ(Ai().OpenAiApiKey(), "");
    // `count` looks without adding; `items["openai"]` would create an empty entry by asking.
    EXPECT_EQ(secrets_->items.count("openai"), 0u);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("sk-..."));
    const int writes = settings_->aiWrites;
    QTest::mouseClick(forget, Qt::LeftButton);
    // The second click finds no key and still writes the settings. The number of writes is left
    // open, hence "greater than".
    EXPECT_GT(settings_->aiWrites, writes);
}

TEST_F(ToolSettingsAiSectionsTest, TheServerErrorBoxShowsAMessageAsPlainTextUntilDismissed) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SmartPatch);
    QLabel* message = Control<QLabel>("ServerErrorMessage");
    ASSERT_NE(message, nullptr);
    // An empty message hides the box just as a missing one does.
    const std::pair<NullableString, bool> cases[] = {{"x", true}, {"", false}, {std::nullopt, false}};
    for (const auto& [text, shown] : cases) {
        vm_->Features().AiBusy().SetLastServerErrorMessage(text);
        EXPECT_EQ(Shown("ServerErrorBox"), shown) << text.value_or("(none)");
    }
    // A server's text is shown as it came, never as rich text.
    vm_->Features().AiBusy().SetLastServerErrorMessage("<b>quota</b> <a href=\"http://x\">exceeded</a>");
    test::SaveScreenshot(panel_.get(), QStringLiteral("tool-settings-ai-error"));
    // A `QLabel` left on its automatic format would take the tags for markup and show a link.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), QStringLiteral("<b>quota</b> <a href=\"http://x\">exceeded</a>"));
    QTest::mouseClick(Control<QPushButton>("DismissServerErrorButton"), Qt::LeftButton);
    // Dismissing goes back to no message at all, not to an empty one, and it does so in the shared
    // state, from which the box takes its visibility.
    EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), std::nullopt);
    EXPECT_FALSE(Shown("ServerErrorBox"));
    // A new method clears the last message too.
    vm_->Features().AiBusy().SetLastServerErrorMessage("timeout");
    Choose("SpotRemovalInpaintMethod", 2);
    EXPECT_FALSE(Shown("ServerErrorBox"));
}

// The fields write the shared settings: the prompts are the same members in
// every box, an address is saved when its editing is done.
TEST_F(ToolSettingsAiSectionsTest, TheProviderFieldsWriteTheSharedSettings) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SmartSelect);
    Choose("SmartSelectInpaintMethod", 8);
    // `Type` appends, so the expected value is the preset address followed by the typed x.
    Type(Control<QLineEdit>("OllamaUrl"), QStringLiteral("x"));
    EXPECT_EQ(Ai().OllamaUrl(), "http://localhost:11434x");
    EXPECT_NE(StoredAiSettings().find("http://localhost:11434x"), std::string::npos);
    Type(Control<QLineEdit>("OllamaPrompt"), QStringLiteral("brick wall"));
    EXPECT_EQ(Ai().GenerativePrompt(), "brick wall");
    // The prompt was typed into the provider's own box; the smart select row shows it because both
    // edit one member.
    EXPECT_EQ(Control<QLineEdit>("SmartSelectPrompt")->text(), QStringLiteral("brick wall"));
    Type(Control<QLineEdit>("OllamaNegativePrompt"), QStringLiteral("car"));
    EXPECT_EQ(Ai().NegativePrompt(), "car");
    test::SaveScreenshot(panel_.get(), QStringLiteral("tool-settings-smart-select-ollama"));
    Choose("SmartSelectInpaintMethod", 5);
    // The negative prompt typed under method 8 is already in the field of method 5, as the value
    // belongs to no single provider.
    EXPECT_EQ(Control<QLineEdit>("ComfyNegativePrompt")->text(), QStringLiteral("car"));
}

// A server address or model name is written and saved once its editing is
// done (Enter or the focus leaving), never half-typed per keystroke; text
// being typed survives the panel's refreshes.
TEST_F(ToolSettingsAiSectionsTest, AServerSettingIsSavedWhenItsEditingIsDone) {
    // `Read` is a plain function pointer; the lambdas in the table convert to it because they
    // capture nothing.
    struct Case {
        int Method;
        const char* Field;
        std::string (*Read)(AiSettingsViewModel&);
    };
    const Case cases[] = {
        {5, "ComfyUrl", [](AiSettingsViewModel& ai) { return ai.ComfyUrl(); }},
        {6, "OpenAiBaseUrl", [](AiSettingsViewModel& ai) { return ai.OpenAiBaseUrl(); }},
        {8, "OllamaUrl", [](AiSettingsViewModel& ai) { return ai.OllamaUrl(); }},
        {8, "OllamaVisionModel", [](AiSettingsViewModel& ai) { return ai.OllamaVisionModel(); }},
    };
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SpotRemoval);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        Choose("SpotRemovalInpaintMethod", c.Method);
        QLineEdit* field = Control<QLineEdit>(c.Field);
        ASSERT_NE(field, nullptr);
        // The chosen method has to have brought up the box that holds this field, otherwise typing
        // would not be what a user can do.
        ASSERT_TRUE(field->isVisibleTo(panel_.get()));
        // Value and write count are taken anew for each field, because the fields share one
        // settings record and one counter.
        const std::string before = c.Read(Ai());
        const int writes = settings_->aiWrites;
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(":9"));
        EXPECT_EQ(c.Read(Ai()), before);
        EXPECT_EQ(settings_->aiWrites, writes);
        // Any change of the status line refreshes the panel. At this point the setting still holds
        // the old value, so a refresh that copied it into the field would wipe out the ":9".
        vm_->SetStatusMessage("something else changed");
        EXPECT_EQ(field->text().toStdString(), before + ":9");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(c.Read(Ai()), before + ":9");
        // One commit is exactly one write, however many keys went before it.
        EXPECT_EQ(settings_->aiWrites, writes + 1);
        EXPECT_NE(StoredAiSettings().find(before + ":9"), std::string::npos);
        // Enter again with nothing new typed saves nothing.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(settings_->aiWrites, writes + 1);
        // The focus leaving commits too.
        QTest::keyClick(field, Qt::Key_Backspace);
        // The two Backspaces take ":9" off again, so the field holds the first value while the
        // setting still has the longer one. Leaving the field is then a real change and gives the
        // second write.
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(c.Read(Ai()), before + ":9");
        // The event is sent straight to the field, so the test does not depend on the window
        // system moving the focus. `sendEvent` returns after the handling, so the event can live
        // on the stack.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
        EXPECT_EQ(c.Read(Ai()), before);
        EXPECT_EQ(settings_->aiWrites, writes + 2);
    }
}

// While any AI operation runs the two AI buttons of each box are disabled;
// Deselect is not.
TEST_F(ToolSettingsAiSectionsTest, TheAiButtonsWaitWhileAnAiOperationRuns) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SmartSelect);
    Choose("SmartSelectInpaintMethod", 8);
    const char* aiButtons[] = {"SmartSelectAnalyzeButton", "SmartSelectFillButton", "OllamaAnalyzeButton",
                               "OllamaApplyButton"};
    // All four are checked as enabled first; otherwise a button disabled for some other reason
    // would pass the check made while the operation runs.
    for (const char* name : aiButtons) {
        EXPECT_TRUE(Control<QPushButton>(name)->isEnabled()) << name;
    }
    // Only the shared flag is set, no operation is started: the buttons depend on the flag alone
    // here.
    vm_->Features().AiBusy().SetIsAiBusy(true);
    for (const char* name : aiButtons) {
        EXPECT_FALSE(Control<QPushButton>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Control<QPushButton>("SmartSelectDeselectButton")->isEnabled());
    vm_->Features().AiBusy().SetIsAiBusy(false);
    for (const char* name : aiButtons) {
        EXPECT_TRUE(Control<QPushButton>(name)->isEnabled()) << name;
    }
}

}  // namespace
}  // namespace zamo
