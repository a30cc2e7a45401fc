/*
 * Tests the preferences model alone, with callbacks that count calls where the editor would act on
 * them. The fixture hands the model shared preference and AI records, so a test edits through the
 * model and reads the result from the same records. Property notifications are collected in order,
 * because several tests check the sequence as well as the set. The last test gathers the sentences
 * the model can show and looks each one up in the German and Turkish tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

// A preferences model over records of its own, counting what it calls.
class PreferencesViewModelTest : public ::testing::Test {
protected:
    // Hold-key bindings are held statically, outside the model, so a test that changes them would
    // otherwise pass them on to the next one.
    void TearDown() override { HoldKeyTools::ResetToDefaultBindings(); }

    // Each call passes the same records and the same counters, so several models made in one test
    // share them. Callbacks that a test does not set, such as the connection test, stay empty and
    // lead to the "unavailable" texts.
    PreferencesInputs Inputs() {
        PreferencesInputs in;
        in.PanelWidth = 280;
        // The answer is the width really in force, which the model adopts: 1000 comes back as 900.
        // NaN has to be caught before std::clamp, whose comparisons would all be false and hand
        // NaN straight back.
        in.ApplyPanelWidth = [this](double width) {
            ++panelWidthCalls_;
            return std::isfinite(width) ? std::clamp(width, 140.0, 900.0) : 280.0;
        };
        // Read through the fixture at the time of the call, so a test can change the answer after
        // the model has been made.
        in.ResetLayout = [this] { return resetLayoutAnswer_; };
        in.WindowSize = [] { return WindowSizeFacts{1280, 800, true}; };
        in.Preferences = prefs_;
        // Only counts. The model has already written the change into prefs_, which is where the
        // tests look for the value.
        in.ApplyPreferences = [this](const AppPreferencesData&) { ++saves_; };
        in.ApplyTheme = [this](const ThemePreset& preset) { themes_.push_back(preset.Key); };
        in.AiSettings = ai_;
        in.ApplyAiSettings = [this](const SettingsData&) { ++aiSaves_; };
        return in;
    }
    // The listener is attached after construction, so changed_ holds later changes only. The list
    // is shared by the models of one test and is cleared by hand where a new sequence begins.
    std::shared_ptr<PreferencesViewModel> Make(PreferencesInputs in) {
        auto model = std::make_shared<PreferencesViewModel>(std::move(in));
        model->PropertyChanged.Subscribe([this](std::string_view name) { changed_.emplace_back(name); });
        return model;
    }
    std::shared_ptr<PreferencesViewModel> Make() { return Make(Inputs()); }

    // Shared with the model, not copied for it, so an edit made through the model can be read here
    // at once.
    std::shared_ptr<AppPreferencesData> prefs_ = std::make_shared<AppPreferencesData>();
    std::shared_ptr<SettingsData> ai_ = std::make_shared<SettingsData>();
    int panelWidthCalls_ = 0, saves_ = 0, aiSaves_ = 0;
    bool resetLayoutAnswer_ = true;
    std::vector<std::string> themes_;
    std::vector<std::string> changed_;
};

TEST_F(PreferencesViewModelTest, RequiredCallbacksAreRefusedByNameAndOpeningChangesNothing) {
    const struct {
        // The lambdas in the table capture nothing and so convert to plain function pointers.
        void (*Drop)(PreferencesInputs&);
        const char* Name;
    } cases[] = {
        {[](PreferencesInputs& in) { in.ApplyPanelWidth = nullptr; }, "applyPanelWidth"},
        {[](PreferencesInputs& in) { in.ResetLayout = nullptr; }, "resetLayout"},
        {[](PreferencesInputs& in) { in.WindowSize = nullptr; }, "windowSize"},
    };
    for (const auto& c : cases) {
        // Complete inputs each round, so that exactly one callback is missing and the name in the
        // error can only refer to that one.
        PreferencesInputs in = Inputs();
        c.Drop(in);
        try {
            Make(std::move(in));
            // Reached only if construction did not throw, which is itself a failure.
            ADD_FAILURE() << c.Name;
        } catch (const ArgumentNullError& error) {
            EXPECT_EQ(error.ParamName(), c.Name);
        }
    }
    // Values no list offers (15 minutes, size 15) are kept, not "corrected".
    prefs_->AutoSaveMinutes = 15;
    prefs_->UiFontSize = 15;
    prefs_->CanvasBackdropKind = 9;
    // A copy of the values, because the model works on the shared record and a comparison with
    // that record alone would show nothing.
    const AppPreferencesData before = *prefs_;
    auto model = Make();
    // With no entry for 15 the list shows Off, while the value and the hint below still say 15.
    // The selection shown is a fallback for display and is not written back.
    EXPECT_EQ(model->SelectedAutoSaveOption().Label, "Off");
    EXPECT_EQ(model->AutoSaveMinutes(), 15);
    EXPECT_EQ(model->AutoSaveHint(),
              "Open documents saved in a layered format that keeps everything (such as .zamo) are written every 15 "
              "minutes; the others keep only a recovery draft.");
    // Nine is no known backdrop; the list falls back to Checkerboard in the same way.
    EXPECT_EQ(model->SelectedBackdropOption().Label, "Checkerboard");
    EXPECT_EQ(model->SelectedTheme().Key, "dark");
    // The counters only ever go up, so a sum of zero means that each of them is zero.
    EXPECT_EQ(saves_ + aiSaves_ + panelWidthCalls_, 0);
    EXPECT_TRUE(themes_.empty());
    EXPECT_EQ(prefs_->AutoSaveMinutes, before.AutoSaveMinutes);
    EXPECT_EQ(prefs_->UiFontSize, before.UiFontSize);
    EXPECT_TRUE(prefs_->TemporaryTools && prefs_->TemporaryTools->empty());
}

TEST_F(PreferencesViewModelTest, ThePanelWidthGoesThroughTheCreatorPastHalfAPixel) {
    auto model = Make();
    // A difference of 0.4 from 280 is below half a pixel: the creator is not called and nothing is
    // announced.
    model->SetPanelWidth(280.4);
    EXPECT_EQ(panelWidthCalls_, 0);
    EXPECT_TRUE(changed_.empty());
    model->SetPanelWidth(1000);
    EXPECT_EQ(panelWidthCalls_, 1);
    EXPECT_EQ(model->PanelWidth(), 900);
    EXPECT_EQ(changed_, (std::vector<std::string>{"PanelWidth", "PanelWidthLabel"}));
    // A test for "differs by more than half a pixel" is false for NaN, so it needs its own way to
    // the creator, whose answer of 280 then replaces the 900.
    model->SetPanelWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model->PanelWidth(), 280) << "not a number always reaches the creator, which refuses it";
    EXPECT_EQ(saves_, 0) << "the width lives in the layout, not in the preferences";

    // The physical part appears only for a usable scaling other than 1: 280 x 1.5 is 420 and 280 x
    // 1.25 is 350. Zero, negative and NaN factors give the logical width alone.
    const struct {
        double Scaling;
        const char* Label;
    } labels[] = {
        {1, "280 px (logical)"},
        {0, "280 px (logical)"},
        {-1, "280 px (logical)"},
        {std::numeric_limits<double>::quiet_NaN(), "280 px (logical)"},
        {1.5, "280 px (logical) \xC2\xB7 420 physical at 1.5\xC3\x97"},
        {1.25, "280 px (logical) \xC2\xB7 350 physical at 1.25\xC3\x97"},
    };
    for (const auto& c : labels) {
        PreferencesInputs in = Inputs();
        in.RenderScaling = c.Scaling;
        EXPECT_EQ(Make(std::move(in))->PanelWidthLabel(), c.Label) << c.Scaling;
    }
}

TEST_F(PreferencesViewModelTest, TypographyAndThemeApplyAndSaveOnlyOnARealChange) {
    auto model = Make();
    // The two sizes lie on either side of the tolerance: 11.005 counts as no change, 11.02 is
    // stored and saved.
    model->SetUiFontSize(11.005);
    EXPECT_EQ(saves_, 0);
    model->SetUiFontSize(11.02);
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(prefs_->UiFontSize, 11.02);
    model->SetPanelFontSize(25);
    EXPECT_EQ(prefs_->PanelFontSize, 25) << "stored unclamped";
    model->SetSelectedFontFamily(std::string("Serif"));
    // Three real changes so far: the interface size, the panel size and the font family.
    EXPECT_EQ(saves_, 3);

    // The preset in force, selected again, calls nothing.
    model->SetSelectedTheme(ThemePresets::Dark);
    EXPECT_TRUE(themes_.empty());
    EXPECT_EQ(saves_, 3);
    // Cleared so that the first entry checked below belongs to the theme command and not to the
    // font changes.
    changed_.clear();
    model->SelectThemeCommand().Execute(CommandParameter(std::string("breeze_light")));
    EXPECT_EQ(themes_, std::vector<std::string>{"breeze_light"});
    EXPECT_EQ(prefs_->ThemePreset, "breeze_light");
    EXPECT_EQ(saves_, 4);
    int selected = 0;
    // The count shows that the former choice was deselected; the check by position then shows that
    // the one left is the chosen preset.
    for (const auto& choice : model->ThemeOptions()) selected += choice->IsSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(model->ThemeOptions()[7]->IsSelected());
    EXPECT_EQ(changed_.front(), "SelectedTheme");
}

TEST_F(PreferencesViewModelTest, CanvasChoicesNotifyInOrderAndSave) {
    auto model = Make();
    model->SetSelectedAutoSaveOption(&PreferencesViewModel::AutoSaveOptions()[3]);
    EXPECT_EQ(prefs_->AutoSaveMinutes, 10);
    EXPECT_EQ(changed_, (std::vector<std::string>{"AutoSaveMinutes", "SelectedAutoSaveOption", "AutoSaveHint"}));
    // A null choice is ignored. The total further down would be one higher if it saved.
    model->SetSelectedAutoSaveOption(nullptr);
    model->SetSelectedBackdropOption(&PreferencesViewModel::BackdropOptions()[2]);
    EXPECT_EQ(prefs_->CanvasBackdropKind, 2);
    // Each flag is set to the opposite of its current value, so every call is a real change and
    // has to save once.
    for (std::string_view flag : PreferencesViewModel::FlagNames()) model->SetFlag(flag, !model->Flag(flag));
    EXPECT_TRUE(prefs_->ShowLayerNames);
    EXPECT_FALSE(prefs_->SelectionAntiAlias);
    EXPECT_FALSE(prefs_->PressureSensitivity);
    // Two list choices and seven flags, one save for each.
    EXPECT_EQ(saves_, 2 + 7);
    model->SetFlag("DebugOverlay", true);
    EXPECT_EQ(saves_, 9);
}

TEST_F(PreferencesViewModelTest, TheProviderSummaryNamesNoKeyAndATestReplacesIt) {
    const struct {
        const char* Gemini;
        const char* OpenAi;
        const char* Url;
        const char* Model;
        const char* Text;
    } cases[] = {
        {"g", "o", "", "", "Gemini and OpenAI keys are set. Cloud providers are ready; the AI tools are enabled."},
        {"sk-TEST-123", " ", "http://x", "m",
         "Google Gemini key is set. Cloud provider is ready; the AI tools are enabled."},
        {"", "sk-TEST-123", "", "", "OpenAI key is set. Cloud provider is ready; the AI tools are enabled."},
        {"", "", "http://localhost:11434", "llava",
         "Local endpoint http://localhost:11434 with model 'llava' is configured. Use Test connection to verify the "
         "server is running and the model is installed."},
        {"", "", "http://localhost:11434", " ",
         "Endpoint http://localhost:11434 is set but no vision model is named. Enter a model such as llava; the AI "
         "tools stay disabled until one is provided."},
        {"  ", "", "", "llava",
         "No AI provider is configured. The AI tools stay disabled; Spot Removal still works via its CPU fallback."},
    };
    for (const auto& c : cases) {
        *ai_ = SettingsData{};
        // The record has just been emptied in place, so this model starts without the fields of
        // the case before and still shares ai_ with the fixture.
        auto model = Make();
        model->Ai().SetAiField("GeminiApiKey", std::string(c.Gemini));
        model->Ai().SetAiField("OpenAiApiKey", std::string(c.OpenAi));
        model->Ai().SetAiField("OllamaUrl", std::string(c.Url));
        model->Ai().SetAiField("OllamaVisionModel", std::string(c.Model));
        EXPECT_EQ(model->Ai().AiProviderStatusText(), c.Text);
        // The summary may say that a key is set but must not contain any of it; two of the rows
        // carry a recognisable key for this check.
        EXPECT_EQ(model->Ai().AiProviderStatusText().find("sk-TEST"), std::string::npos);
    }
    EXPECT_EQ(ai_->OllamaModel, "llava") << "the dialog's model field is the record's OllamaModel";

    // Without a test the status says so at once; after a test the edits no
    // longer change the text, though they still announce it.
    auto untested = Make();
    untested->Ai().TestAiProviderConnectionCommand().Execute({});
    EXPECT_EQ(untested->Ai().AiProviderStatusText(), "Connection testing is unavailable in this context.");

    // Finished by hand, so the text shown while the test is running can be checked before an
    // answer exists.
    TaskSource<std::string> answer;
    PreferencesInputs in = Inputs();
    in.TestAiConnection = [&answer] { return answer.GetTask(); };
    auto model = Make(std::move(in));
    model->Ai().TestAiProviderConnectionCommand().Execute({});
    EXPECT_EQ(model->Ai().AiProviderStatusText(), "Testing\xE2\x80\xA6");
    answer.SetResult("Ollama answered with 3 models.");
    EXPECT_EQ(model->Ai().AiProviderStatusText(), "Ollama answered with 3 models.");
    changed_.clear();
    model->Ai().SetAiField("GeminiApiKey", std::string("g"));
    // A key is one of the inputs of the summary, so the status is announced although the test's
    // answer goes on being shown.
    EXPECT_EQ(changed_, (std::vector<std::string>{"GeminiApiKey", "AiProviderStatusText"}));
    EXPECT_EQ(model->Ai().AiProviderStatusText(), "Ollama answered with 3 models.");
    changed_.clear();
    model->Ai().SetAiField("OpenAiBaseUrl", std::string("https://example.test/v1"));
    // The base address plays no part in the summary and announces only itself.
    EXPECT_EQ(changed_, std::vector<std::string>{"OpenAiBaseUrl"});
}

TEST_F(PreferencesViewModelTest, AFailedConnectionTestSaysSoInsteadOfTesting) {
    TaskSource<bool> gate;
    PreferencesInputs in = Inputs();
    in.TestAiConnection = [&gate]() -> Task<std::string> {
        // Waiting first puts the exception after the point where the command has already returned.
        // The failure then arrives through the task and not as a throw out of Execute.
        co_await gate.GetTask();
        throw IoError("connection refused");
    };
    auto model = Make(std::move(in));
    model->Ai().TestAiProviderConnectionCommand().Execute({});
    EXPECT_EQ(model->Ai().AiProviderStatusText(), "Testing\xE2\x80\xA6");
    // Resumes the waiting test, which throws; the model turns the error's message into the status
    // text.
    gate.SetResult(true);
    EXPECT_EQ(model->Ai().AiProviderStatusText(), "Connection test failed: connection refused");
    // A test still running when the dialog goes finds nothing to write to.
    TaskSource<std::string> late;
    PreferencesInputs again = Inputs();
    again.TestAiConnection = [&late] { return late.GetTask(); };
    auto closed = Make(std::move(again));
    closed->Ai().TestAiProviderConnectionCommand().Execute({});
    // The model goes while its test is still waiting. There is no expectation after this: what is
    // tested is that the late answer can be delivered without a crash once its receiver is gone.
    closed.reset();
    late.SetResult("too late");
}

TEST_F(PreferencesViewModelTest, HoldKeyRowsReadTheStoredToolsAndResetSavesAtMostThreeTimes) {
    const struct {
        std::vector<std::optional<TemporaryToolPreference>> Stored;
        const char* Move;
        const char* Eyedropper;
    } cases[] = {
        {{}, "Ctrl/Cmd", "Alt"},
        {{TemporaryToolPreference{std::string("move"), std::string(" Control ")}}, "Ctrl/Cmd", "Alt"},
        {{TemporaryToolPreference{std::string("Eyedropper"), std::string("Hyper")}}, "Ctrl/Cmd", "None"},
        {{TemporaryToolPreference{std::string("Move"), std::string("Shift")},
          TemporaryToolPreference{std::string("MOVE"), std::string("Alt")}, std::nullopt,
          TemporaryToolPreference{std::string("Lasso"), std::string("Shift")}},
         "Alt",
         "Alt"},
    };
    for (const auto& c : cases) {
        prefs_->TemporaryTools = c.Stored;
        auto model = Make();
        ASSERT_EQ(model->TemporaryToolBindings().size(), 2u);
        EXPECT_EQ(model->TemporaryToolBindings()[0]->SelectedModifier(), c.Move);
        EXPECT_EQ(model->TemporaryToolBindings()[1]->SelectedModifier(), c.Eyedropper);
    }
    // The last row set Move on Alt: changing Eyedropper to Shift takes effect in the tools at once.
    auto model = Make();
    // Making the models is not what is counted here, so the count starts again before the edit.
    saves_ = 0;
    model->TemporaryToolBindings()[1]->SetSelectedModifier("Shift");
    EXPECT_EQ(saves_, 1);
    // The change goes past the record into the live bindings, which is why TearDown has to reset
    // them.
    EXPECT_EQ(HoldKeyTools::ExportPreferences()[1].Modifier, "Shift");
    ASSERT_TRUE(prefs_->TemporaryTools);
    // Saving writes the list anew from the two rows: the four stored entries, with a duplicate, an
    // empty one and an unknown tool, become two.
    ASSERT_EQ(prefs_->TemporaryTools->size(), 2u);
    EXPECT_EQ((*prefs_->TemporaryTools)[0]->Tool, "Move");
    EXPECT_EQ((*prefs_->TemporaryTools)[0]->Modifier, "Alt");
    saves_ = 0;
    model->ResetTemporaryToolsCommand().Execute({});
    // Move goes from Alt back to Ctrl/Cmd and Eyedropper from Shift back to Alt, which makes two
    // saves; the reset itself adds the third. A row already at its default would not add one.
    EXPECT_EQ(saves_, 3) << "each changed row saves, then the reset once more";
    EXPECT_EQ((*prefs_->TemporaryTools)[0]->Modifier, "Ctrl/Cmd");
    EXPECT_EQ((*prefs_->TemporaryTools)[1]->Modifier, "Alt");
}

TEST_F(PreferencesViewModelTest, LayoutResetReportsAndOnlyASuccessRestoresTheDefaultWidth) {
    auto model = Make();
    // Moves the width away from the default, so a failed reset that still restored it would show.
    // This is also the single call to the creator counted at the end.
    model->SetPanelWidth(400);
    resetLayoutAnswer_ = false;
    changed_.clear();
    model->ResetLayoutCommand().Execute({});
    EXPECT_EQ(model->StatusText(), "Could not reset the layout; the settings file could not be written.");
    EXPECT_EQ(model->PanelWidth(), 400);
    // A failed reset still refreshes the status and the window size, but leaves the width
    // unannounced because it has not changed.
    EXPECT_EQ(changed_, (std::vector<std::string>{"StatusText", "WindowSizeLabel"}));
    resetLayoutAnswer_ = true;
    changed_.clear();
    model->ResetLayout();
    EXPECT_EQ(model->StatusText(), "Layout reset to the 280 px default.");
    EXPECT_EQ(model->PanelWidth(), 280);
    EXPECT_EQ(panelWidthCalls_, 1) << "the default width is taken as it is";
    // On success the width is announced before the status, so a listener that reacts to the
    // message already finds the new width.
    EXPECT_EQ(changed_, (std::vector<std::string>{"PanelWidth", "PanelWidthLabel", "StatusText", "WindowSizeLabel"}));
    EXPECT_EQ(model->WindowSizeLabel(), "Current size: 1280 x 800 px. It fits the available work area.");
    EXPECT_EQ(model->PerformanceSummary(), "Renderer information is unavailable in this context.");
}

// The dialog shows the model's sentences through the tables by their English
// text: each one, with its numbers and names filled in, must have a German
// and a Turkish form, or the page stays English in those languages.
TEST_F(PreferencesViewModelTest, EveryTextTheDialogShowsHasATranslation) {
    std::vector<std::string> shown;
    for (const ShortcutEntry& entry : PreferencesViewModel::Shortcuts()) shown.push_back(entry.Description);
    for (const auto& option : PreferencesViewModel::BackdropOptions()) shown.push_back(option.Label);
    for (const auto& option : PreferencesViewModel::AutoSaveOptions()) shown.push_back(option.Label);
    for (std::string_view family : PreferencesViewModel::FontFamilyOptions()) shown.emplace_back(family);
    // Session type, fit and scaling change the sentences independently, so all eight combinations
    // are built. Texts that repeat between them are simply looked up again.
    for (const bool wayland : {false, true})
        for (const bool fits : {true, false})
            for (const double scaling : {1.0, 1.5}) {
                PreferencesInputs in = Inputs();
                in.IsWaylandSession = wayland;
                in.RenderScaling = scaling;
                in.WindowSize = [fits] { return WindowSizeFacts{1280, 800, fits}; };
                auto model = Make(std::move(in));
                shown.push_back(model->PanelWidthLabel());
                shown.push_back(model->PanelWidthHint());
                shown.push_back(model->WindowPlacementLabel());
                shown.push_back(model->WindowSizeLabel());
            }
    auto model = Make();
    for (const auto& row : model->TemporaryToolBindings()) {
        shown.push_back(row->ToolName());
        shown.push_back(row->Description());
    }
    shown.push_back(model->PerformanceSummary());
    // Both answers are needed, since success and failure have sentences of their own.
    for (const bool written : {true, false}) {
        resetLayoutAnswer_ = written;
        model->ResetLayout();
        shown.push_back(model->StatusText());
    }
    // One row for each form the provider summary can take: both keys, either key alone, an
    // endpoint with a model, an endpoint without one, and nothing set.
    const struct {
        const char *Gemini, *OpenAi, *Url, *Model;
    } providers[] = {{"g", "o", "", ""},
                     {"g", "", "", ""},
                     {"", "o", "", ""},
                     {"", "", "http://localhost:11434", "llava"},
                     {"", "", "http://localhost:11434", ""},
                     {"", "", "", ""}};
    for (const auto& p : providers) {
        model->Ai().SetAiField("GeminiApiKey", std::string(p.Gemini));
        model->Ai().SetAiField("OpenAiApiKey", std::string(p.OpenAi));
        model->Ai().SetAiField("OllamaUrl", std::string(p.Url));
        model->Ai().SetAiField("OllamaVisionModel", std::string(p.Model));
        shown.push_back(model->Ai().AiProviderStatusText());
    }
    // These inputs have no connection test, so the command gives the "unavailable" sentence at
    // once.
    model->Ai().TestAiProviderConnectionCommand().Execute({});
    shown.push_back(model->Ai().AiProviderStatusText());
    PreferencesInputs testing = Inputs();
    TaskSource<std::string> answer;
    testing.TestAiConnection = [&answer] { return answer.GetTask(); };
    auto tested = Make(std::move(testing));
    tested->Ai().TestAiProviderConnectionCommand().Execute({});
    // Taken while the test is still waiting, which is the only time the "Testing" text is shown.
    shown.push_back(tested->Ai().AiProviderStatusText());
    // Ends the pending test. Its answer comes after the last text was collected and so is not
    // looked up.
    answer.SetResult("");

    test::FakeEnvironment env;
    I18nService tables(env, EmbeddedAssetSource::Instance());
    for (const char* code : {"de", "tr"}) {
        tables.Initialize(code);
        // A text without an entry comes back unchanged, so equality with the English means a
        // missing translation. A translation spelled exactly like the English would fail here as
        // well.
        for (const std::string& text : shown) EXPECT_NE(tables.Translate(text), text) << code << ": " << text;
    }
}

}  // namespace
}  // namespace zamo
