/*
 * Checks the tool settings panel against a real view model and engine: which sections a tool
 * brings up, how typed values are limited, and what the reset button restores. An edit goes from a
 * row to the view model and, for the spray, on to the engine's brush tip; the corrected value then
 * returns to the row. The panel follows the view model, so tests switch tools there and read the
 * panel right after, without processing events.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/panels/BrushSettingsSection.h"
#include "app/panels/PanelTestSupport.h"
#include "app/panels/ToolSettingsPanel.h"
#include "app/widgets/ValueSlider.h"
#include "shell/MainViewModelToolsTestSupport.h"
#include "shell/ToolKinds.h"

namespace zamo {
namespace {

class ToolSettingsPanelTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        // Set before the panel is built, because the tests find sliders by their English captions.
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 120, 80);
        // Created without a parent, so the unique_ptr is its sole owner. The cast relies on the
        // factory building this very type.
        panel_.reset(static_cast<ToolSettingsPanel*>(CreateToolSettingsPanel(*vm_, nullptr)));
        panel_->resize(260, 900);
        panel_->show();
    }
    void Type(const QString& label, const QString& text) {
        ValueSlider* slider = panel_->slider(label);
        ASSERT_NE(slider, nullptr) << label.toStdString();
        test::TypeInto(slider, text);
    }
    QPushButton* Button(const char* name) { return panel_->findChild<QPushButton*>(QLatin1String(name)); }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    // Declared last and so destroyed first, while the view model it was built on still exists.
    std::unique_ptr<ToolSettingsPanel> panel_;
};

TEST_F(ToolSettingsPanelTest, EachToolShowsItsOwnSectionsInPanelOrder) {
    struct Case {
        ToolKind tool;
        bool mirror;
        QStringList shown;
    };
    const QString brush = QStringLiteral("BrushOptionsSection"), eyedropper = QStringLiteral("EyedropperSection"),
                  spray = QStringLiteral("SpraySection"), symmetry = QStringLiteral("SymmetrySection");
    // The symmetry section shows for the painting and shape tools listed here even with mirroring
    // off. For the eyedropper and Move it appears only while mirroring is on, hence their two rows
    // each.
    const Case cases[] = {
        {ToolKind::Brush, false, {brush, symmetry}},
        {ToolKind::Eraser, false, {brush, symmetry}},
        {ToolKind::Spray, false, {brush, spray, symmetry}},
        {ToolKind::Eyedropper, false, {eyedropper}},
        {ToolKind::Eyedropper, true, {eyedropper, symmetry}},
        {ToolKind::Rectangle, false, {symmetry}},
        {ToolKind::Symmetry, false, {symmetry}},
        {ToolKind::Move, false, {}},
        {ToolKind::Move, true, {symmetry}},
        {ToolKind::PuppetWarp, false, {}},
        {ToolKind::SmartPatch, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolKinds::Label(c.tool));
        vm_->SetMirrorEnabled(c.mirror);
        vm_->SetCurrentTool(c.tool);
        EXPECT_EQ(panel_->visibleSections(), c.shown);
        EXPECT_TRUE(Button("ResetToolSettingsButton")->isVisible()) << "the reset button shows for every tool";
    }
    // The spray's own block hides the style controls of the brush options.
    vm_->SetCurrentTool(ToolKind::Spray);
    auto* stroke = panel_->section(brush)->findChild<BrushSettingsSection*>();
    // isHidden reports that the controls themselves were hidden, whereas isVisible would also be
    // false because of a hidden parent.
    EXPECT_TRUE(stroke->styleControls()->isHidden());
    EXPECT_EQ(stroke->symmetryBlock(), nullptr) << "the symmetry box is a block of its own";
}

TEST_F(ToolSettingsPanelTest, EyedropperButtonsAndSliderKeepAnOddSampleSize) {
    vm_->SetCurrentTool(ToolKind::Eyedropper);
    QLabel* hint = panel_->eyedropperHint();
    EXPECT_EQ(hint->text(), "Point Sample: Picks the exact single pixel directly under the pipette tip.");

    Button("EyedropperSize3")->click();
    EXPECT_EQ(vm_->EyedropperSampleSize(), 3u);
    Type(QStringLiteral("Sample Box"), QStringLiteral("4"));
    EXPECT_EQ(vm_->EyedropperSampleSize(), 5u) << "an even size is raised to the next odd one";
    EXPECT_EQ(panel_->slider(QStringLiteral("Sample Box"))->value(), 5) << "the slider snaps to the stored size";
    EXPECT_EQ(hint->text(), "Average Sample: Computes the mean color across a 5\u00D75 area (25 pixels).");
    Type(QStringLiteral("Sample Box"), QStringLiteral("99"));
    // The upper limit is odd as well, so a clamped value needs no further rounding: 99 becomes 31.
    EXPECT_EQ(vm_->EyedropperSampleSize(), 31u);

    Button("EyedropperSize1")->click();
    EXPECT_EQ(vm_->EyedropperSampleSize(), 1u);
    EXPECT_EQ(Button("EyedropperSize5")->toolTip(), "5\u00D75 Average");

    // Five differs from the single-pixel size the test started with, so a reset that touched the
    // size would show.
    Button("EyedropperSize5")->click();
    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->EyedropperSampleSize(), 5u) << "the reset leaves the sample size alone";
}

TEST_F(ToolSettingsPanelTest, SprayRowsReachTheEngineBrushAndReturnOnReset) {
    vm_->SetCurrentTool(ToolKind::Spray);
    Type(QStringLiteral("Particle Size"), QStringLiteral("12"));
    Type(QStringLiteral("Density"), QStringLiteral("1000"));
    // Values within the range reach the engine unchanged; the two entries below go past the
    // limits, where 50 is cut to 20 and a density of 3 is raised to 10.
    EXPECT_EQ(Tip(engine_).SprayParticleSize, 12.0f);
    EXPECT_EQ(Tip(engine_).SprayDensity, 1000);
    Type(QStringLiteral("Particle Size"), QStringLiteral("50"));
    EXPECT_EQ(vm_->SprayParticleSize(), 20.0) << "the row offers 20 px at most";
    Type(QStringLiteral("Density"), QStringLiteral("3"));
    EXPECT_EQ(Tip(engine_).SprayDensity, 10);

    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->SprayParticleSize(), 2.0);
    EXPECT_EQ(vm_->SprayDensity(), 100.0);
    // The reset has to reach the view model, the visible row and the engine alike, so the density
    // is read from all three.
    EXPECT_EQ(panel_->slider(QStringLiteral("Density"))->value(), 100);
    EXPECT_EQ(Tip(engine_).SprayDensity, 100);
}

TEST_F(ToolSettingsPanelTest, SymmetryBoxSwitchesMirroringForAnyToolWhileItIsOn) {
    vm_->SetCurrentTool(ToolKind::Brush);
    auto* box = panel_->section(QStringLiteral("SymmetrySection"))->findChild<BrushSettingsSection*>();
    // The box is found by its translation key, not by its caption. The same widget is used again
    // after the tool change, so the section must be kept and not rebuilt.
    box->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_TRUE(vm_->MirrorEnabled());
    vm_->SetCurrentTool(ToolKind::Move);
    ASSERT_TRUE(box->isVisible()) << "while mirroring is on it can be switched off from any tool";
    box->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_FALSE(vm_->MirrorEnabled());
    // Move has no section of its own, so switching mirroring off also removes the box that was
    // just clicked.
    EXPECT_TRUE(panel_->visibleSections().isEmpty());
}

TEST_F(ToolSettingsPanelTest, EditsInOneInstanceShowInAnother) {
    // A second panel on the same view model, opened before the tool changes. It is never touched
    // itself, so its sections and its value of 7 can only arrive through the view model.
    ToolSettingsPanel floating(*vm_);
    floating.show();
    vm_->SetCurrentTool(ToolKind::Spray);
    EXPECT_EQ(floating.visibleSections(), panel_->visibleSections());
    Type(QStringLiteral("Particle Size"), QStringLiteral("7"));
    EXPECT_EQ(floating.slider(QStringLiteral("Particle Size"))->value(), 7);
}

}  // namespace
}  // namespace zamo
