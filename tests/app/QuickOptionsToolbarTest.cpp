#include <QTest>

#include <gtest/gtest.h>

#include "app/QuickOptionsToolbar.h"
#include "QtTestApplication.h"
#include "shell/I18nService.h"
#include "shell/MainViewModel.h"
#include "shell/MemorySettingsStore.h"
#include "shell/SettingsStoreHost.h"

namespace zamo {
namespace {

class QuickOptionsToolbarTest : public ::testing::Test {
protected:
    QuickOptionsToolbarTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    std::unique_ptr<MainViewModel> viewModel;
};

// The sliders bind two-way to any numeric property; a double one of the
// dock's drag preview stands in for the tool sizes here.
TEST_F(QuickOptionsToolbarTest, SliderBindsBothWaysAndClampsWhatItShows) {
    QuickSlider slider(*viewModel, "Toolbar.Size", "DropPreviewWidth", 1, 500, QStringLiteral(" px"));
    ASSERT_TRUE(slider.HasProperty());
    slider.resize(105, 20);
    slider.show();
    EXPECT_EQ(slider.valueText(), QStringLiteral("1 px"));
    viewModel->SetDropPreviewWidth(250);
    EXPECT_EQ(slider.value(), 250);
    viewModel->SetDropPreviewWidth(900);
    EXPECT_EQ(slider.value(), 500);
    // A press at the left end of the track is the user's choice of the minimum.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_EQ(viewModel->DropPreviewWidth(), 1);
    // The label follows the language.
    I18nService::Instance().SetLanguage("de");
    EXPECT_TRUE(slider.valueText().endsWith(QStringLiteral(" px")));
    I18nService::Instance().SetLanguage("en");

    QuickSlider missing(*viewModel, "Toolbar.Size", "NoSuchProperty", 1, 500, QString());
    EXPECT_FALSE(missing.HasProperty());
    EXPECT_TRUE(missing.isHidden());
}

TEST_F(QuickOptionsToolbarTest, ToolDependentControlsStayHiddenWithoutTheirTool) {
    QuickOptionsToolbar toolbar(*viewModel);
    toolbar.resize(1400, 28);
    toolbar.show();
    for (const char* name : {"OptionsBarBrushHardness", "OptionsBarBrushBlendMode", "StrokePreviewGroup",
                             "OptionsBarSprayParticle", "OptionsBarWandContiguous"}) {
        QWidget* control = toolbar.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isVisible()) << name;
    }
    // The file buttons, undo and redo are always there.
    EXPECT_TRUE(toolbar.findChild<QWidget*>("SaveDocument")->isVisible());
    EXPECT_TRUE(toolbar.findChild<QWidget*>("Undo")->isVisible());
}

}  // namespace
}  // namespace zamo
