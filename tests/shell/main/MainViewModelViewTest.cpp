/*
 * Tests what the user sees of the view: theme, zoom, interface scale, density, rotation, view aids
 * and the status texts that go with them, and the starting state of the SVG panels. The fixture
 * installs a memory store, the English language and a resource object in process-wide places, and
 * its destructor puts neutral values back. View models are built on demand, so a test can create a
 * second one on the same store and watch it restore. Commands are run by object, by name or
 * through the method behind them, and the result is read from properties, status line, store and
 * event logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgFilterInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgMarkerInspectorViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgPatternInspectorViewModel.h"
#include "shell/theme/ApplicationResources.h"
#include "shell/theme/DensityManager.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/TypographyManager.h"

namespace zamo {
namespace {

// The managers used here are static and outlive a test, so whatever the constructor installs or a
// test applies has to be undone in the destructor.
class MainViewModelViewTest : public ::testing::Test {
protected:
    MainViewModelViewTest() {
        SettingsStoreHost::SetCurrent(store_);
        I18nService::Instance().Initialize("en");
        // The host gets a plain pointer to a member, so it must be set to null before resources_
        // is destroyed.
        ApplicationResources::SetCurrent(&resources_);
        themeSub_ =
            ThemeManager::ThemeChanged().Subscribe([this](const ThemePreset& p) { themeEvents_.push_back(p.Key); });
    }
    ~MainViewModelViewTest() override {
        // Unsubscribing comes first because the handler captures this and writes to themeEvents_.
        ThemeManager::ThemeChanged().Unsubscribe(themeSub_);
        ApplicationResources::SetCurrent(nullptr);
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        // Density and fonts are global as well; without these two calls a later test would start
        // with Compact rows or Monospace text.
        DensityManager::Apply(DensityManager::Comfortable);
        TypographyManager::Apply("System Default", 11, 11);
    }
    std::unique_ptr<MainViewModel> MakeViewModel() {
        auto vm = std::make_unique<MainViewModel>();
        // Subscribed after construction, so log_ holds nothing from start-up.
        vm->PropertyChanging.Subscribe([this](std::string_view n) { log_.push_back("changing " + std::string(n)); });
        vm->PropertyChanged.Subscribe([this](std::string_view n) { log_.push_back("changed " + std::string(n)); });
        return vm;
    }
    // The raw stored text, or nullopt while nothing has been saved. Tests use the difference to
    // tell a user's choice from a default.
    std::optional<std::string> StoredPreferences() { return store_->Read(AppPreferencesStorage::SettingsKey); }

    std::shared_ptr<MemorySettingsStore> store_ = std::make_shared<MemorySettingsStore>();
    ApplicationResources resources_;
    std::vector<std::string> themeEvents_;
    std::vector<std::string> log_;
    SubscriptionToken themeSub_{};
};

TEST_F(MainViewModelViewTest, ThemeCommands) {
    auto vm = MakeViewModel();
    // An unknown key is ignored as a whole: nothing is saved and no event is raised.
    vm->Features().ViewFeature().SetThemeCommand().Execute(std::string("nope"));
    EXPECT_FALSE(StoredPreferences());
    EXPECT_TRUE(themeEvents_.empty());

    // Within the light variant the event comes once, from Apply; a flip to
    // dark and back adds the variant hook's.
    vm->Features().ViewFeature().SetTheme("pro_light");
    EXPECT_EQ(themeEvents_, (std::vector<std::string>{"pro_light"}));
    vm->Features().ViewFeature().SetTheme("classic");
    EXPECT_TRUE(vm->Features().ViewFeature().IsDarkTheme());
    vm->Features().ViewFeature().SetTheme("classic_light");
    // Five events from three calls: pro_light stays light and gives one, classic goes to dark and
    // gives two, classic_light goes back and gives two.
    EXPECT_EQ(themeEvents_,
              (std::vector<std::string>{"pro_light", "classic", "classic", "classic_light", "classic_light"}));
    EXPECT_FALSE(vm->Features().ViewFeature().IsDarkTheme());
    EXPECT_EQ(resources_.RequestedThemeVariant(), ThemeVariant::Light);
    ASSERT_TRUE(StoredPreferences());
    // The quotes are part of the search, so the stored value has to be exactly classic_light and
    // not a longer key that contains it.
    EXPECT_NE(StoredPreferences()->find("\"classic_light\""), std::string::npos);

    // Toggling always lands on a Studio preset.
    themeEvents_.clear();
    vm->Features().ViewFeature().ToggleThemeCommand().Execute({});
    EXPECT_EQ(ThemeManager::Current().Key, "studio_dark");
    EXPECT_EQ(vm->Features().ViewFeature().SelectedThemeKey(), "studio_dark");
    // kde_dark is dark but not a Studio preset, so the toggle shows that the target depends on the
    // variant and not on the preset's family.
    vm->Features().ViewFeature().SetTheme("kde_dark");
    vm->Features().ViewFeature().ToggleTheme();
    EXPECT_EQ(ThemeManager::Current().Key, "studio_light");
    // studio_dark (flip: 2), kde_dark (same variant: 1), studio_light (flip: 2).
    EXPECT_EQ(themeEvents_.size(), 5u);

    log_.clear();
    // The theme is already light, so setting the same value must stay silent.
    vm->Features().ViewFeature().SetIsDarkTheme(false);
    EXPECT_TRUE(log_.empty());
    // A theme has been chosen and saved by now, so the default appearance may no longer replace
    // it.
    EXPECT_FALSE(vm->Features().ViewFeature().ApplyDefaultAppearanceIfUnchosen());
}

TEST_F(MainViewModelViewTest, DefaultAppearanceUntilAThemeIsChosenAndRestoredTheme) {
    {
        auto vm = MakeViewModel();
        EXPECT_TRUE(vm->Features().ViewFeature().ApplyDefaultAppearanceIfUnchosen());
        EXPECT_TRUE(vm->Features().ViewFeature().IsDarkTheme());
        EXPECT_EQ(ThemeManager::Current().Key, "studio_dark");
        // The default look is applied without being saved. If it were stored, it would count as a
        // choice at the next start.
        EXPECT_FALSE(StoredPreferences());
        vm->Features().ViewFeature().SetTheme("breeze_light");
        vm->Features().ViewFeature().SetUiFontFamilyKey("Monospace");
        vm->Features().ViewFeature().OnSetUiDensity("Compact");
    }
    // Moves the global theme away from breeze_light, so that the checks below prove the restore
    // and not a leftover.
    ThemeManager::Apply(ThemePresets::Dark);
    // The dereference relies on the first view model having saved a record. The copy is compared
    // at the end to show that it is unchanged.
    const std::string before = *StoredPreferences();
    auto vm = MakeViewModel();
    vm->PreferencesFile().RestoreAppPreferences();
    EXPECT_EQ(vm->Features().ViewFeature().SelectedThemeKey(), "breeze_light");
    EXPECT_FALSE(vm->Features().ViewFeature().IsDarkTheme());
    EXPECT_EQ(ThemeManager::Current().Key, "breeze_light");
    EXPECT_EQ(TypographyManager::CurrentFamilyKey(), "Monospace");
    // 22 is the row height of the Compact density, so the stored density has to reach the
    // resources and not just the property.
    EXPECT_EQ(resources_.DensityRowHeight(), 22);
    EXPECT_FALSE(vm->Features().ViewFeature().ApplyDefaultAppearanceIfUnchosen());
    // Restoring writes nothing.
    EXPECT_EQ(*StoredPreferences(), before);
}

TEST(MainViewModelZoomTest, TryParseZoomPercent) {
    struct Case {
        const char* text;
        bool ok;
        double percent;
    };
    // Numbers outside the range are accepted and clamped: -20 gives 5 and 99999 gives 3200. Text
    // that holds no finite number is refused, which includes 1e400, too large for a double. The
    // first entry names Case so that the plain braces after it convert to the same type.
    for (const Case& c : {Case{" 150 % ", true, 150},
                          {"1e2", true, 100},
                          {"-20", true, 5},
                          {"99999", true, 3200},
                          {"75%%", true, 75},
                          {"", false, 0},
                          {"   ", false, 0},
                          {"abc", false, 0},
                          {"1e400", false, 0},
                          {"NaN", false, 0},
                          {"%", false, 0}}) {
        // Starts at -1 so that the 0 expected on failure must have been written by the call.
        double percent = -1;
        EXPECT_EQ(ViewViewModel::TryParseZoomPercent(c.text, percent), c.ok) << c.text;
        EXPECT_EQ(percent, c.percent) << c.text;
    }
}

TEST_F(MainViewModelViewTest, ZoomCommands) {
    auto vm = MakeViewModel();
    // A refused text leaves the zoom at 1.0 and is quoted in the message.
    vm->Features().ViewFeature().SetZoomPercentCommand().Execute(std::string("abc"));
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), 1.0);
    EXPECT_EQ(vm->StatusMessage(), "Zoom expects a percentage between 5% and 3200% (got \"abc\").");
    vm->Features().ViewFeature().SetZoomPercent("12.5");
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::Manual);
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), 0.125);
    // The readout and the status round 12.5 to 13, while the title bar keeps the fraction.
    EXPECT_EQ(vm->Features().ViewFeature().ZoomPercentText(), "13%");
    EXPECT_EQ(vm->TitleBarZoomText(), "12.5%");
    EXPECT_EQ(vm->StatusMessage(), "Zoom: 13%");
    vm->Features().ViewFeature().ZoomIn();
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), 0.25);
    vm->Features().ViewFeature().ZoomOut();
    vm->Features().ViewFeature().ZoomOut();
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), 0.125);
    vm->Features().ViewFeature().ZoomFit();
    vm->Features().ViewFeature().ZoomFit();
    EXPECT_TRUE(vm->Features().ViewFeature().IsFitMode());
    // A counter and not a flag: the second ZoomFit changes no mode, yet still has to be seen as a
    // new request.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasFitRequest(), 2);
    vm->Features().ViewFeature().ZoomActualPixels();
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::ActualPixels);
    // An unknown preset name leaves the present mode alone.
    vm->Features().ViewFeature().ApplyZoomPresetCommand().Execute(std::string("bogus"));
    EXPECT_EQ(vm->Features().ViewFeature().CanvasZoomMode(), CanvasCameraMode::ActualPixels);

    // Written directly (bindings, stored cameras) the zoom and the scale
    // still never reach zero, NaN or infinity.
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values are clamped to 0.05 through 32, so -2 gives 0.05 and 100 gives 32. NaN and
    // infinity have no nearest bound and become 1.0.
    for (auto [in, out] : {std::pair{0.0, 0.05}, {-2.0, 0.05}, {std::nan(""), 1.0}, {inf, 1.0}, {100.0, 32.0}}) {
        // Set to 3 before each case, so that a bad value which was merely ignored would show up as
        // 3.
        vm->Features().ViewFeature().SetCanvasZoom(3);
        vm->Features().ViewFeature().SetCanvasZoom(in);
        EXPECT_EQ(vm->Features().ViewFeature().CanvasZoom(), out) << in;
        EXPECT_EQ(vm->Features().ViewFeature().ZoomPercentText(), FormatFixed(out * 100, 0) + "%");
    }
    // The scale follows the same scheme with the range 0.5 to 2. Negative infinity gives 1.0 and
    // not 0.5, so the finite check has to come before the clamp.
    for (auto [in, out] : {std::pair{0.0, 0.5}, {std::nan(""), 1.0}, {-inf, 1.0}, {7.0, 2.0}}) {
        vm->Features().ViewFeature().SetUiScale(1.5);
        vm->Features().ViewFeature().SetUiScale(in);
        EXPECT_EQ(vm->Features().ViewFeature().UiScale(), out) << in;
    }
}

TEST_F(MainViewModelViewTest, InterfaceScaleStaysInRangeWithoutDrift) {
    auto vm = MakeViewModel();
    // 0.444 lies below the lower bound and is raised to 0.5, where a further decrease is no longer
    // offered.
    vm->Features().ViewFeature().ApplyUiScale(0.444);
    EXPECT_EQ(vm->Features().ViewFeature().UiScale(), 0.5);
    EXPECT_FALSE(vm->Features().ViewFeature().CanDecreaseUiScale());
    vm->Features().ViewFeature().UiScaleReset();
    for (int i = 0; i < 10; ++i) vm->Features().ViewFeature().UiScaleIncreaseCommand().Execute({});
    // Compared exactly, so rounding errors from the repeated steps may not remain in the result.
    EXPECT_EQ(vm->Features().ViewFeature().UiScale(), 2.0);
    log_.clear();
    vm->Features().ViewFeature().UiScaleIncrease();
    EXPECT_EQ(vm->Features().ViewFeature().UiScale(), 2.0);
    // At the upper bound the command changes nothing but still reports the scale, so the user gets
    // an answer.
    EXPECT_EQ(vm->StatusMessage(), "Interface scale: 200%");
    EXPECT_FALSE(vm->Features().ViewFeature().CanIncreaseUiScale());
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -3.0}) {
        vm->Features().ViewFeature().ApplyUiScale(bad);
        // Asks just for a finite scale of at least 0.5, because the result differs by input: NaN
        // and zero need not end at the same value.
        EXPECT_TRUE(std::isfinite(vm->Features().ViewFeature().UiScale()) &&
                    vm->Features().ViewFeature().UiScale() >= 0.5)
            << bad;
    }
    // Left by the last input, -3.0, which is raised to the lower bound of 0.5.
    EXPECT_EQ(vm->Features().ViewFeature().UiScalePercent(), 50);
}

// The status texts of the scale, zoom and density commands in each shipped
// language, with that language's percent form.
TEST_F(MainViewModelViewTest, StatusTextsInEveryLanguage) {
    struct Case {
        const char* language;
        const char* scale;
        const char* zoomError;
    };
    for (const Case& c :
         {Case{"en", "Interface scale: 150%", "Zoom expects a percentage between 5% and 3200% (got \"x\")."},
          {"tr", "Arayüz ölçeği: %150", "Yakınlaştırma %5 ile %3200 arasında bir yüzde bekliyor (girilen: \"x\")."},
          {"de", "Oberflächenskalierung: 150\u00a0%",
           "Der Zoom erwartet einen Prozentwert zwischen 5\u00a0% und 3200\u00a0% (eingegeben: „x“)."},
          {"fr", "Échelle de l’interface\u00a0: 150\u00a0%",
           "Le zoom attend un pourcentage compris entre 5\u00a0% et 3200\u00a0% (saisi\u00a0: «\u00a0x\u00a0»)."},
          {"es", "Escala de la interfaz: 150\u00a0%",
           "El zoom espera un porcentaje entre el 5\u00a0% y el 3200\u00a0% (se recibió \"x\")."},
          {"it", "Scala dell’interfaccia: 150%",
           "Lo zoom richiede una percentuale tra 5% e 3200% (inserito: \"x\")."}}) {
        // Declared before vm, so the language is set when the view model is built and still set
        // when it is destroyed.
        const test::ScopedLanguage language(c.language);
        auto vm = MakeViewModel();
        vm->Features().ViewFeature().ApplyUiScale(1.5);
        EXPECT_EQ(vm->StatusMessage(), c.scale) << c.language;
        vm->Features().ViewFeature().SetZoomPercent("x");
        EXPECT_EQ(vm->StatusMessage(), c.zoomError) << c.language;
        vm->Features().ViewFeature().SetZoomPercent("250");
        // The zoom value keeps the plain form "250%" in all six languages, Turkish included,
        // unlike the messages above.
        EXPECT_NE(vm->StatusMessage().find("250%"), std::string::npos) << c.language;
    }
}

// Rulers, guides, grid and both view flips say their new state, from the
// menu's commands, and in the current language.
TEST_F(MainViewModelViewTest, TheViewAidsSayTheirStateInTheStatusLine) {
    auto vm = MakeViewModel();
    ViewViewModel& view = vm->Features().ViewFeature();
    // On is the text after the first press and Off the one after the second. Guides are visible at
    // the start, so their first press turns them off and their two texts are reversed.
    const struct {
        const char* Command;
        const char* On;
        const char* Off;
    } cases[] = {
        {"ToggleRulersCommand", "Rulers on (session only) \u2014 rulers shown along the canvas top and left.",
         "Rulers off (session only)."},
        {"ToggleGuidesCommand", "Guides off (session only).", "Guides on (session only)."},
        {"ToggleGridCommand", "Grid on (session only) \u2014 50 px spacing.", "Grid off (session only)."},
        {"ToggleViewFlipHorizontalCommand",
         "Flip Horizontal on (view only) \u2014 the document is mirrored left/right; pixels and export are unchanged.",
         "Flip Horizontal off (view only)."},
        {"ToggleViewFlipVerticalCommand",
         "Flip Vertical on (view only) \u2014 the document is mirrored top/bottom; pixels and export are unchanged.",
         "Flip Vertical off (view only)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        // Looked up by name, as a menu does. ASSERT is needed because the pointer is used on the
        // next line.
        ICommand* command = vm->FindCommand(c.Command);
        ASSERT_NE(command, nullptr);
        command->Execute({});
        EXPECT_EQ(vm->StatusMessage(), c.On);
        command->Execute({});
        EXPECT_EQ(vm->StatusMessage(), c.Off);
    }
    // The loop left the grid off, so the later toggle turns it on, and its message must show 32
    // instead of the earlier 50.
    view.SetGridSpacing(32);
    // The language changes while the view model is alive, so the texts must be looked up at each
    // toggle and not kept from construction.
    const test::ScopedLanguage language("de");
    view.ToggleGrid();
    EXPECT_EQ(vm->StatusMessage(), "Raster an (nur diese Sitzung) \u2014 32 px Abstand.");
    view.Aids().ToggleRulers();
    EXPECT_EQ(vm->StatusMessage(), "Lineale an (nur diese Sitzung) \u2014 Lineale oben und links am Arbeitsbereich.");
}

// The status line's message reads in the language chosen after it was
// shown, filled-in and counted ones too; a message no table holds stays.
TEST_F(MainViewModelViewTest, TheStatusMessageFollowsALanguageSwitch) {
    auto vm = MakeViewModel();
    // A null Turkish text means that this language is skipped for the row.
    const struct {
        const char* Message;
        const char* German;
        const char* Turkish;
        const char* English;
    } cases[] = {
        {"Preferences closed", "Einstellungen geschlossen", nullptr, "Preferences closed"},
        {"Auto-saved 1 document(s).", "1 Dokument automatisch gespeichert.", "1 belge otomatik kaydedildi.",
         "Auto-saved 1 document."},
        {"Auto-saved 3 document(s).", "3 Dokumente automatisch gespeichert.", nullptr, "Auto-saved 3 documents."},
        {"No table holds this", "No table holds this", "No table holds this", "No table holds this"},
    };
    for (const auto& c : cases) {
        // Set before the language changes, so the checks below read a message that was already on
        // display. No further SetStatusMessage call helps it along.
        vm->SetStatusMessage(c.Message);
        test::ScopedLanguage language("de");
        EXPECT_EQ(vm->StatusMessage(), c.German);
        if (c.Turkish) {
            language.Switch("tr");
            EXPECT_EQ(vm->StatusMessage(), c.Turkish);
        }
        language.Switch("en");
        // English may differ from the text that was set: "1 document(s)" becomes "1 document", and
        // 3 picks the plural.
        EXPECT_EQ(vm->StatusMessage(), c.English);
    }
}

TEST_F(MainViewModelViewTest, ViewRotationIsNormalised) {
    // The result lies above -180 and goes up to 180 inclusive, so both half turns share one value:
    // -180 becomes 180. By whole turns, 540 - 360 gives 180, -190 + 360 gives 170 and 359 - 360
    // gives -1. Values that are not finite become 0.
    for (auto [in, out] : {std::pair{180.0, 180.0},
                           {-180.0, 180.0},
                           {540.0, 180.0},
                           {-190.0, 170.0},
                           {359.0, -1.0},
                           {360.0, 0.0},
                           {std::nan(""), 0.0},
                           {std::numeric_limits<double>::infinity(), 0.0}})
        EXPECT_EQ(ViewViewModel::NormalizeViewRotation(in), out) << in;
    auto vm = MakeViewModel();
    log_.clear();
    vm->Features().ViewFeature().SetCanvasViewRotation(540);
    EXPECT_EQ(vm->Features().ViewFeature().CanvasViewRotation(), 180);
    // The pairs are nested: the correction from 540 to 180 is a second write made inside the first
    // one, so its "changed" comes before the outer one.
    EXPECT_EQ(log_, (std::vector<std::string>{"changing CanvasViewRotation", "changing CanvasViewRotation",
                                              "changed CanvasViewRotation", "changed CanvasViewRotation"}));
    vm->Features().ViewFeature().RotateViewRight();
    // One step is 15 degrees: 180 + 15 is 195, which wraps to -165.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasViewRotation(), -165);
    vm->Features().ViewFeature().RotateViewLeftCommand().Execute({});
    vm->Features().ViewFeature().RotateViewLeft();
    // Two steps back cross the seam again: -165 - 15 is -180, kept as 180, and 180 - 15 is 165.
    EXPECT_EQ(vm->Features().ViewFeature().CanvasViewRotation(), 165);
    vm->Features().ViewFeature().ResetViewRotation();
    EXPECT_EQ(vm->Features().ViewFeature().CanvasViewRotation(), 0);
}

TEST_F(MainViewModelViewTest, DensityCommandAndStatusReadouts) {
    auto vm = MakeViewModel();
    log_.clear();
    // Density keys are case-sensitive; "compact" is unknown and changes nothing.
    vm->Features().ViewFeature().SetUiDensityCommand().Execute(std::string("compact"));
    EXPECT_TRUE(log_.empty());
    vm->Features().ViewFeature().OnSetUiDensity("Compact");
    EXPECT_TRUE(vm->Features().ViewFeature().IsUiDensityCompact());
    EXPECT_EQ(DensityManager::CurrentDensity(), "Compact");
    EXPECT_EQ(vm->StatusMessage(), "UI density: Compact");
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().CanvasDimensionsText(), "");
    vm->Features().ViewFeature().Readouts().UpdateCursorCoordinates(10, -20);
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().CursorPositionText(), "10, -20 px");
    // The bars read the readouts by name.
    EXPECT_EQ(vm->ReadComputedProperty("CursorPositionText"), MainViewModel::ComputedValue(std::string("10, -20 px")));
    EXPECT_EQ(vm->ReadComputedProperty("IsUiDensityCompact"), MainViewModel::ComputedValue(true));
    // The three reads by name cover a text, a bool and a number. The percentage is expected as a
    // double, hence 100.0.
    EXPECT_EQ(vm->ReadComputedProperty("UiScalePercent"), MainViewModel::ComputedValue(100.0));
    vm->Features().ViewFeature().Readouts().ClearCursorCoordinates();
    log_.clear();
    // The first clear has already emptied the position, so the second one must raise nothing.
    vm->Features().ViewFeature().Readouts().ClearCursorCoordinates();
    EXPECT_EQ(vm->Features().ViewFeature().Readouts().CursorPositionText(), "- , -");
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// The SVG panels' lists start as one shared empty list and notify when
// replaced, even by an equal list, but not when given the same list again.
TEST(MainViewModelSvgStateTest, ListsAreReplacedNeverChanged) {
    MainViewModel vm;
    // Compares shared pointers, so this checks that both panels hold the very same list object,
    // not two equal ones.
    EXPECT_EQ(vm.Features().SvgInspectorFeature().Pattern().SvgPatternOptions(),
              vm.Features().SvgInspectorFeature().Marker().SvgMarkerOptions());
    EXPECT_TRUE(vm.Features().SvgInspectorFeature().Pattern().SvgPatternOptions()->empty());
    int changed = 0;
    // The comparison adds 1 for the marker list and 0 for any other name.
    vm.PropertyChanged.Subscribe([&](std::string_view name) { changed += name == "SvgMarkerOptions"; });
    // Empty like the list it replaces but a different object, so the first set notifies. The
    // second passes the same pointer and does not, which leaves the count at 1.
    const auto list = std::make_shared<const std::vector<std::string>>();
    vm.Features().SvgInspectorFeature().Marker().SetSvgMarkerOptions(list);
    vm.Features().SvgInspectorFeature().Marker().SetSvgMarkerOptions(list);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(vm.Features().SvgEditFeature().ObjectPaint().SvgObjectFillColor(), (Rgba{255, 255, 255, 255}));
    // -1 is no valid position in a list, so nothing is selected at the start.
    EXPECT_EQ(vm.Features().SvgEditFeature().SvgSelectedSubPathIndex(), -1);
    EXPECT_EQ(vm.Features().SvgInspectorFeature().Filter().SvgAssignedFilterKindIndex(), -1);
}

}  // namespace
}  // namespace zamo
