/*
 * Drives the quick options bar through real Qt widgets and checks it against the view model behind
 * it. The toolbar tests build the bar over the fixture's view model, then switch the tool and look
 * at what is visible, change a value on one side and read it on the other, or switch the language
 * and compare the texts. Controls are found by object name, or in one case by the text of an
 * entry, so those names are part of what the tests fix. The entry texts looked up are the English
 * ones, which is why English is the starting language. The first test binds a lone slider to a
 * property chosen by name.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "app/widgets/ValueSlider.h"
#include "brush/BrushTipParameters.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own settings store
// and view model, and a tool or option set in one is not carried over through them.
class QuickOptionsToolbarTest : public ::testing::Test {
protected:
    // The order matters: the Qt application has to exist before a widget is created, and the store
    // and the language are in place before the view model is built, so that whatever it reads
    // while being built comes from them.
    QuickOptionsToolbarTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    // Toolbars and sliders take this by reference and are locals of the test bodies, so they are
    // destroyed before it.
    std::unique_ptr<MainViewModel> viewModel;
};

// The sliders bind two-way to any numeric property; a double one of the
// dock's drag preview stands in for the tool sizes here.
TEST_F(QuickOptionsToolbarTest, SliderBindsBothWaysAndClampsWhatItShows) {
    QuickSlider slider(*viewModel, "Toolbar.Size", "DropPreviewWidth", 1, 500, QStringLiteral(" px"));
    ASSERT_TRUE(slider.HasProperty());
    // The fixed size makes the press positions below meaningful: x 0 is the left edge and y 10 the
    // middle of the height.
    slider.resize(105, 20);
    slider.show();
    // Nothing has set the property yet, and the text is the lower bound of the range followed by
    // the suffix.
    EXPECT_EQ(slider.valueText(), QStringLiteral("1 px"));
    viewModel->Features().DockFeature().Drag().SetDropPreviewWidth(250);
    EXPECT_EQ(slider.value(), 250);
    // 900 lies outside 1 to 500, so the slider shows 500. The check reads the slider only, not
    // what the property holds.
    viewModel->Features().DockFeature().Drag().SetDropPreviewWidth(900);
    EXPECT_EQ(slider.value(), 500);
    // A press at the left end of the track is the user's choice of the minimum.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, 10));
    // The last value set was 900, so reading 1 here proves that the press wrote to the property
    // and did not just move the slider.
    EXPECT_EQ(viewModel->Features().DockFeature().Drag().DropPreviewWidth(), 1);
    // The label follows the language.
    test::ScopedLanguage language("de");
    // The suffix is passed in by the caller and is not translated, so it has to survive the change
    // of label.
    EXPECT_TRUE(slider.valueText().endsWith(QStringLiteral(" px")));
    language.Switch("en");

    // A name that matches no property still gives a constructed slider, which reports the failure
    // through HasProperty.
    QuickSlider missing(*viewModel, "Toolbar.Size", "NoSuchProperty", 1, 500, QString());
    EXPECT_FALSE(missing.HasProperty());
    EXPECT_TRUE(missing.isHidden());
}

TEST_F(QuickOptionsToolbarTest, ToolDependentControlsStayHiddenWithoutTheirTool) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(1400, 28);
    // isVisible is true only when the widget and all its ancestors are shown. Without this call
    // the checks for hidden controls would pass for any tool.
    toolbar.show();
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    for (const char* name : {"OptionsBarBrushHardness", "OptionsBarBrushBlendMode", "StrokePreviewGroup",
                             "OptionsBarSprayParticle", "OptionsBarWandContiguous"}) {
        QWidget* control = toolbar.findChild<QWidget*>(name);
        // Stops the test before a null pointer is used, and keeps a renamed control from counting
        // as a hidden one.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isVisible()) << name;
    }
    // The brush shows its own.
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    // The loop above has already found these three names, so the results are used without another
    // null check.
    for (const char* name : {"OptionsBarBrushHardness", "OptionsBarBrushBlendMode", "StrokePreviewGroup"})
        EXPECT_TRUE(toolbar.findChild<QWidget*>(name)->isVisible()) << name;
    // The file buttons, undo and redo are always there.
    EXPECT_TRUE(toolbar.findChild<QWidget*>("SaveDocument")->isVisible());
    EXPECT_TRUE(toolbar.findChild<QWidget*>("Undo")->isVisible());
}

// The per-tool sliders, captioned with English texts of the tables, show
// them in the language chosen; they stayed English in every language.
TEST_F(QuickOptionsToolbarTest, ToolSlidersFollowTheLanguage) {
    // The bar is built while the language is English, so the German labels checked below have to
    // come from an update of existing sliders, not from the texts they were built with.
    QuickOptionsToolbar toolbar(*viewModel);
    // Returning std::string makes the comparison with the table's C strings one of text, not of
    // pointers.
    const auto label = [&](const char* name) { return toolbar.findChild<ValueSlider*>(name)->label().toStdString(); };
    const struct {
        const char* Name;
        const char* English;
        const char* German;
    } cases[] = {{"OptionsBarWandTolerance", "Tolerance", "Toleranz"},
                 {"OptionsBarSprayParticle", "Particle", "Partikel"},
                 {"OptionsBarPolygonSides", "Sides", "Seiten"},
                 {"OptionsBarGradientOpacity", "Opacity", "Deckkraft"}};
    test::ScopedLanguage language("de");
    for (const auto& c : cases) EXPECT_EQ(label(c.Name), c.German) << c.Name;
    language.Switch("en");
    for (const auto& c : cases) EXPECT_EQ(label(c.Name), c.English) << c.Name;
}

// The per-tool options that the toolbar shows for each kind of tool.
TEST_F(QuickOptionsToolbarTest, EachToolShowsItsOwnOptions) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(3000, 28);
    toolbar.show();
    // Each tool is checked against this whole list. A name added to a Shown set below must be
    // added here too, or it is never looked at.
    const std::vector<std::string> options = {
        "OptionsBarSprayParticle",  "OptionsBarSprayDensity",   "OptionsBarRedEyeTolerance", "OptionsBarWandTolerance",
        "OptionsBarWandContiguous", "OptionsBarFloodTolerance", "OptionsBarPolygonSides",    "OptionsBarStarPoints",
        "OptionsBarTextSize",       "OptionsBarGradientOpacity"};
    // An empty set means that all ten options are hidden. Polygon and VectorPolygon share one
    // slider for the sides.
    const struct {
        ToolKind Tool;
        std::set<std::string> Shown;
    } cases[] = {
        {ToolKind::Brush, {}},
        {ToolKind::Move, {}},
        {ToolKind::Spray, {"OptionsBarSprayParticle", "OptionsBarSprayDensity"}},
        {ToolKind::RedEyeRemoval, {"OptionsBarRedEyeTolerance"}},
        {ToolKind::MagicWand, {"OptionsBarWandTolerance", "OptionsBarWandContiguous"}},
        {ToolKind::FloodFill, {"OptionsBarFloodTolerance"}},
        {ToolKind::Rectangle, {}},
        {ToolKind::Polygon, {"OptionsBarPolygonSides"}},
        {ToolKind::VectorPolygon, {"OptionsBarPolygonSides"}},
        {ToolKind::VectorStar, {"OptionsBarStarPoints"}},
        {ToolKind::Text, {"OptionsBarTextSize"}},
        {ToolKind::Gradient, {"OptionsBarGradientOpacity"}},
    };
    // One toolbar goes through all the tools in turn, so a switch has to hide the last tool's
    // options as well as show the new ones: going from Spray to RedEyeRemoval must hide both spray
    // sliders.
    for (const auto& c : cases) {
        viewModel->Features().ToolsFeature().SetCurrentTool(c.Tool);
        for (const std::string& name : options) {
            QWidget* control = toolbar.findChild<QWidget*>(QString::fromStdString(name));
            ASSERT_NE(control, nullptr) << name;
            // The count is 0 or 1 in a set, so this checks both directions. For MagicWand, two
            // names must be visible and the other eight hidden.
            EXPECT_EQ(control->isVisible(), c.Shown.count(name) == 1) << int(c.Tool) << " " << name;
        }
    }
}

// The options write through to the tool state and show it back, within their ranges.
TEST_F(QuickOptionsToolbarTest, ToolOptionsWriteThroughWithinTheirRanges) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(3000, 28);
    toolbar.show();
    const struct {
        ToolKind Tool;
        const char* Slider;
        // Reads the view model, not the slider, so the checks below fail if a press moves the
        // slider without writing its value through.
        std::function<double()> Read;
        double Minimum, Maximum;
    } cases[] = {
        // The brush's size slider offers the range the brush tip declares.
        {ToolKind::Brush, "OptionsBarToolSize", [&] { return viewModel->Features().BrushFeature().StrokeSize(); },
         BrushTipParameters::Size.Minimum, BrushTipParameters::Size.Maximum},
        {ToolKind::Polygon, "OptionsBarPolygonSides",
         [&] { return viewModel->Features().ToolsFeature().PolygonSides(); }, 3, 64},
        {ToolKind::Star, "OptionsBarStarPoints", [&] { return viewModel->Features().ToolsFeature().StarPoints(); }, 3,
         32},
        {ToolKind::MagicWand, "OptionsBarWandTolerance",
         [&] { return viewModel->Features().ToolsFeature().MagicWandTolerance(); }, 0, 255},
        {ToolKind::FloodFill, "OptionsBarFloodTolerance",
         [&] { return viewModel->Features().ToolsFeature().FloodFillTolerance(); }, 0, 255},
        {ToolKind::RedEyeRemoval, "OptionsBarRedEyeTolerance",
         [&] { return viewModel->Features().ToolsFeature().RedEyeTolerance(); }, 1, 50},
        {ToolKind::Text, "OptionsBarTextSize", [&] { return viewModel->Features().ToolsFeature().TextToolSize(); }, 1,
         512},
        {ToolKind::Gradient, "OptionsBarGradientOpacity",
         [&] { return viewModel->Features().ToolsFeature().GradientOpacity(); }, 0, 100},
    };
    for (const auto& c : cases) {
        viewModel->Features().ToolsFeature().SetCurrentTool(c.Tool);
        auto* slider = toolbar.findChild<QuickSlider*>(c.Slider);
        ASSERT_NE(slider, nullptr) << c.Slider;
        // The presses below aim at the slider's edges, so it has to be on show for its tool first.
        ASSERT_TRUE(slider->isVisible()) << c.Slider;
        EXPECT_EQ(slider->minimum(), c.Minimum) << c.Slider;
        EXPECT_EQ(slider->maximum(), c.Maximum) << c.Slider;
        // A press at the left end takes the minimum; one at the right end steps up.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, 10));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, 10));
        // This also gives the next press a known start: if that press did nothing, the value would
        // still be the minimum and the check for a greater one would fail.
        EXPECT_EQ(c.Read(), c.Minimum) << c.Slider;
        // Pixels count from 0, so the last one inside the widget is at width minus 1. The value
        // reached there is not fixed: for the polygon, anything above 3 and up to 64 passes.
        const int right = slider->width() - 1;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(right, 10));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(right, 10));
        EXPECT_GT(c.Read(), c.Minimum) << c.Slider;
        EXPECT_LE(c.Read(), c.Maximum) << c.Slider;
    }
    // The other direction: a value set in the view model has to reach the slider.
    viewModel->Features().ToolsFeature().SetGradientOpacity(40);
    EXPECT_EQ(toolbar.findChild<QuickSlider*>("OptionsBarGradientOpacity")->value(), 40);
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    auto* contiguous = toolbar.findChild<QCheckBox*>("OptionsBarWandContiguous");
    // The click toggles, so the box must start checked for the next check to show that it was
    // switched off.
    ASSERT_TRUE(contiguous->isChecked());
    contiguous->click();
    EXPECT_FALSE(viewModel->Features().ToolsFeature().SelectionContiguous());
    // The check boxes' texts follow the language.
    const test::ScopedLanguage language("de");
    EXPECT_NE(contiguous->text(), QStringLiteral("Contiguous"));
}

TEST_F(QuickOptionsToolbarTest, EyedropperSampleSizeFollowsItsSelector) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(3000, 28);
    toolbar.show();
    // A starting value only; the loop replaces it with the box that has the wanted entry.
    auto* combo = toolbar.findChild<QComboBox*>();
    for (QComboBox* c : toolbar.findChildren<QComboBox*>())
        if (c->findText(QStringLiteral("11×11 Average")) >= 0) combo = c;
    // If no box had the entry, combo would still be the one found first, and the test ends here.
    ASSERT_NE(combo->findText(QStringLiteral("11×11 Average")), -1);
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_FALSE(combo->isVisible());
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Eyedropper);
    EXPECT_TRUE(combo->isVisible());
    combo->setCurrentText(QStringLiteral("11×11 Average"));
    EXPECT_EQ(viewModel->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 11u);
    // The setter takes the size as text while the getter returns a number, so "3" selects the 3×3
    // entry and reads back as 3.
    viewModel->Features().ToolsFeature().Eyedropper().EyedropperSetSampleSize("3");
    EXPECT_EQ(combo->currentText(), QStringLiteral("3×3 Average"));
    // The option texts follow the language; the choice stays.
    const test::ScopedLanguage language("de");
    // Translating the entries must not count as a new choice: the text changes, but the sample
    // size stays at 3.
    EXPECT_EQ(combo->currentText(), QStringLiteral("3×3 Durchschnitt"));
    EXPECT_EQ(viewModel->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 3u);
}

// The stroke preview selector and the brush blend box reach what they name,
// show localised texts and keep their choice through a language switch.
TEST_F(QuickOptionsToolbarTest, PreviewModeAndBrushBlendBoxesBindTheirValues) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(3000, 28);
    toolbar.show();
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    auto* preview = toolbar.findChild<QComboBox*>("OptionsBarStrokePreviewMode");
    auto* blend = toolbar.findChild<QComboBox*>("OptionsBarBrushBlendMode");
    ASSERT_TRUE(preview && blend);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isEnabled());
    // Starts from a different mode, so that picking Fast Preview is a real change and the check
    // cannot pass on a value already there.
    viewModel->Features().BrushFeature().SetSelectedStrokePreviewMode(StrokePreviewMode::Auto);
    preview->setCurrentIndex(preview->findText(QStringLiteral("Fast Preview")));
    EXPECT_EQ(viewModel->Features().BrushFeature().SelectedStrokePreviewMode(), StrokePreviewMode::FastPreview);
    viewModel->Features().BrushFeature().SetSelectedStrokePreviewModeOption("Line");
    EXPECT_EQ(preview->currentText(), QStringLiteral("Line"));

    // Both directions again: the box sets Soft Light in the view model, then the view model puts
    // Multiply into the box.
    blend->setCurrentIndex(blend->findText(QStringLiteral("Soft Light")));
    EXPECT_EQ(viewModel->Features().BrushFeature().BrushBlendMode(), BlendMode::SoftLight);
    viewModel->Features().BrushFeature().SetBrushBlendMode(BlendMode::Multiply);
    EXPECT_EQ(blend->currentText(), QStringLiteral("Multiply"));

    test::ScopedLanguage language("fr");
    EXPECT_EQ(preview->currentText(), QStringLiteral("Ligne"));
    EXPECT_EQ(blend->currentText(), QStringLiteral("Produit"));
    language.Switch("en");
    // Checked after two switches, so a box that wrote back another entry while its texts were
    // being replaced would be caught.
    EXPECT_EQ(viewModel->Features().BrushFeature().SelectedStrokePreviewMode(), StrokePreviewMode::Line);
    EXPECT_EQ(viewModel->Features().BrushFeature().BrushBlendMode(), BlendMode::Multiply);

    // The selector belongs to more than one tool: it hides for the wand and returns for the
    // eraser.
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    EXPECT_FALSE(preview->isVisible());
    viewModel->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    EXPECT_TRUE(preview->isVisible());

    // The mode is kept in the preferences: a new view model restores it.
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
    // The policy is set through a static call, outside any view model. With it put back to Auto,
    // the Line expected below has to come from the stored preferences, which this second view
    // model reads from the fixture's store.
    MainViewModel restarted;
    restarted.PreferencesFile().RestoreAppPreferences();
    EXPECT_EQ(restarted.Features().BrushFeature().SelectedStrokePreviewMode(), StrokePreviewMode::Line);
    // Puts the mode back to Auto, so that Line is not left behind for tests that run later in the
    // same process.
    restarted.Features().BrushFeature().SetSelectedStrokePreviewMode(StrokePreviewMode::Auto);
}

}  // namespace
}  // namespace zamo
