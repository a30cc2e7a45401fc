/*
 * Works the brush settings controls as a user does and reads the outcome from the engine's brush
 * tip and mirror configuration, or from which controls are visible. The fixture opens a document,
 * then builds and shows the section on the features of one view model, so a change made through
 * either side can be looked for on the other. Further tests rebuild the view model to see that
 * switches are remembered, and change the language under a living section.
 */
#include <functional>
#include <numbers>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/brush/BrushSettingsSection.h"
#include "app/panels/PanelTestSupport.h"
#include "app/widgets/ValueSlider.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The section is built on *vm_ and two of its features, so vm_ is declared before section_ and
// outlives it.
class BrushSettingsSectionTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 120, 80);
        section_ = std::make_unique<BrushSettingsSection>(*vm_, vm_->Features().BrushFeature(),
                                                          vm_->Features().ToolSettingsFeature());
        section_->resize(260, 700);
        // isVisible() is true only when a widget and its parents are shown, so the visibility
        // checks need the section on screen.
        section_->show();
    }
    // Types the value into the slider as a user does, and commits it.
    void Type(const QString& label, const QString& text) {
        ValueSlider* slider = section_->slider(label);
        // When no slider has that label, only Type returns early; the calling test continues with
        // its next check.
        ASSERT_NE(slider, nullptr) << label.toStdString();
        test::TypeInto(slider, text);
    }
    // Asks the engine on each call, so a check sees the tip as it stands after the latest edit.
    const BrushTip& EngineTip() { return MutableEngine(engine_).Painting().GetBrushTip(); }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<BrushSettingsSection> section_;
};

TEST_F(BrushSettingsSectionTest, EditedSettingsReachTheEngineBrush) {
    // A row holds the text typed, a reader for the tip's field and the value expected there in the
    // engine's units. Percentages arrive as fractions, 64 as 0.64 and 250 as 2.5, and degrees as
    // radians, 90 as pi / 2.
    struct Case {
        const char* slider;
        const char* typed;
        std::function<float(const BrushTip&)> field;
        float expected;
    };
    const Case cases[] = {
        {"Hardness", "64", [](auto& t) { return t.Hardness; }, 0.64f},
        {"Flow", "35", [](auto& t) { return t.Flow; }, 0.35f},
        {"Spacing", "250", [](auto& t) { return t.Spacing; }, 2.5f},
        {"Angle", "90", [](auto& t) { return t.Angle; }, static_cast<float>(std::numbers::pi / 2)},
        {"Roundness", "40", [](auto& t) { return t.Roundness; }, 0.4f},
        {"Var. Amt", "55", [](auto& t) { return t.VariantAmount; }, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        Type(QString::fromLatin1(c.slider), QString::fromLatin1(c.typed));
        // The floats are compared exactly, so the conversion must end on the same float as the
        // literal, not merely near it.
        EXPECT_EQ(c.field(EngineTip()), c.expected);
    }
    Type(QStringLiteral("Smudge"), QStringLiteral("70"));
    EXPECT_EQ(vm_->Features().BrushFeature().BrushSmudge(), 70.0)
        << "stored and shown; the engine brush has no field for it";

    // The entry is found by its English text, which relies on the language set in SetUp. An
    // unknown text would give index -1 and clear the choice.
    section_->blendModeBox()->setCurrentIndex(section_->blendModeBox()->findText(QStringLiteral("Multiply")));
    EXPECT_EQ(EngineTip().BlendMode, BlendMode::Multiply);
    EXPECT_EQ(section_->blendModeBox()->count(), 27) << "every mode but pass-through";

    // Check boxes are looked up by text key and sliders by shown label, so only the former lookup
    // is independent of the language.
    section_->checkBox("Ui.ColorVariant")->click();
    EXPECT_TRUE(EngineTip().ColorVariant);

    // And back: a change in the view model shows in the control.
    vm_->Features().BrushFeature().SetBrushHardness(12);
    EXPECT_EQ(section_->slider(QStringLiteral("Hardness"))->value(), 12);
    EXPECT_EQ(section_->checkBox("Ui.ColorVariant")->text(), "Color Variant");
}

TEST_F(BrushSettingsSectionTest, StyleControlsAndTheSymmetryBlockFollowToolStyleAndMirror) {
    // Mixer keeps Smudge but hides the two tip shape sliders, while Oil shows all three. Spray
    // then hides the style controls as a whole and leaves Hardness.
    vm_->Features().BrushFeature().SetBrushStyle(BrushStyle::Mixer);
    EXPECT_TRUE(section_->slider(QStringLiteral("Smudge"))->isVisible());
    EXPECT_FALSE(section_->slider(QStringLiteral("Angle"))->isVisible());
    EXPECT_FALSE(section_->slider(QStringLiteral("Roundness"))->isVisible());
    vm_->Features().BrushFeature().SetBrushStyle(BrushStyle::Oil);
    for (const char* name : {"Smudge", "Angle", "Roundness"})
        EXPECT_TRUE(section_->slider(QString::fromLatin1(name))->isVisible()) << name;
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
    EXPECT_FALSE(section_->styleControls()->isVisible());
    EXPECT_TRUE(section_->slider(QStringLiteral("Hardness"))->isVisible());

    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    // With the Brush tool the block shows even while symmetry is off; only the details wait for
    // the switch.
    EXPECT_TRUE(section_->symmetryBlock()->isVisible());
    EXPECT_FALSE(section_->symmetryDetails()->isVisible());
    section_->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_TRUE(engine_->GetMirrorConfig().Enabled);
    EXPECT_TRUE(section_->symmetryDetails()->isVisible());
    EXPECT_FALSE(section_->slider(QStringLiteral("Faces"))->isVisible());
    // Entry 3 is the radial axis, the one choice here that brings up the Faces slider.
    section_->mirrorAxisBox()->setCurrentIndex(3);
    EXPECT_EQ(engine_->GetMirrorConfig().Axis, MirrorAxis::Radial);
    EXPECT_TRUE(section_->slider(QStringLiteral("Faces"))->isVisible());
    Type(QStringLiteral("Faces"), QStringLiteral("9"));
    EXPECT_EQ(engine_->GetMirrorConfig().Count, 9);
    QTest::mouseClick(section_->resetCenterButton(), Qt::LeftButton);
    // The document is 120 pixels wide, so its centre lies at 60.
    EXPECT_EQ(engine_->GetMirrorConfig().CenterX, 60.0f);

    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    EXPECT_TRUE(section_->symmetryBlock()->isVisible()) << "symmetry on keeps its block";
    // Under Move only the enabled symmetry was holding the block open, so switching it off hides
    // the block at once.
    section_->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_FALSE(section_->symmetryBlock()->isVisible());
}

TEST_F(BrushSettingsSectionTest, SwitchesSurviveARestartThroughThePreferences) {
    section_->checkBox("Ui.SpeedDynamics")->click();
    section_->checkBox("Ui.Stabilizer")->click();
    // The section goes before the view model it was built on. Both are gone before the next view
    // model is made, so the ticks can come back only through preferences kept outside them.
    section_.reset();
    vm_.reset();
    auto restarted = MakeViewModel();
    BrushSettingsSection section(*restarted, restarted->Features().BrushFeature(),
                                 restarted->Features().ToolSettingsFeature());
    EXPECT_TRUE(section.checkBox("Ui.SpeedDynamics")->isChecked());
    EXPECT_TRUE(section.checkBox("Ui.Stabilizer")->isChecked());
}

TEST_F(BrushSettingsSectionTest, LabelsFollowTheLanguage) {
    // The switch comes after the section was built, so its existing controls must take the new
    // texts.
    test::ScopedLanguage language("de");
    EXPECT_EQ(section_->checkBox("Ui.EnableSymmetry")->text(), "Symmetrie aktivieren");
    EXPECT_EQ(section_->resetCenterButton()->text(), "Mitte auf Arbeitsfläche zurücksetzen");
    language.Switch("en");
    EXPECT_EQ(section_->resetCenterButton()->text(), "Reset Center to Canvas");
}

}  // namespace
}  // namespace zamo
