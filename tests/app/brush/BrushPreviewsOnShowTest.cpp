/*
 * Checks when the brush pictures get rendered: none while the brushes tab is hidden, one full set
 * when it is first shown, and no more on later visits. A real main window runs over a view model
 * whose queued work goes through a hand-pumped dispatcher, so the test decides when that work is
 * delivered. The cache's render and in-flight counters are read at each stage and compared with
 * the number of cards.
 */
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/brush/BrushesPanel.h"
#include "app/main/MainWindow.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/engine/EngineManager.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// Some pixel of the picture holds paint.
bool HasPaint(const BrushPreviewImagePtr& image) {
    if (!image) return false;
    // Byte 3 of each four is the alpha, so a picture with colour bytes but zero alpha throughout
    // counts as unpainted.
    for (size_t i = 3; i < image->Rgba.size(); i += 4)
        if (image->Rgba[i] != 0) return true;
    return false;
}

// The tab of the pane holding the page.
void ShowTabOf(QWidget* page) {
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is not the page's
    // direct parent and the search has to climb.
    QWidget* at = page;
    while (at && !qobject_cast<QTabWidget*>(at)) at = at->parentWidget();
    auto* tabs = qobject_cast<QTabWidget*>(at);
    // A failed ASSERT returns from this helper only and the calling test goes on, which is why the
    // caller checks the panel's visibility again.
    ASSERT_NE(tabs, nullptr);
    const int index = tabs->indexOf(page);
    ASSERT_GE(index, 0);
    // tabRect is in the tab bar's coordinates, so the click must go to the bar and not to the tab
    // widget.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs->currentWidget(), page);
}

class BrushPreviewsOnShowTest : public ::testing::Test {
protected:
    BrushPreviewsOnShowTest() {
        QtTestApplication::Ensure();
        qputenv("ZAMO_NO_SPLASH", "1");
        // The in-memory store and the language are set before the view model is built, so whatever
        // it reads while being constructed comes from them.
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>(engines, ui);
        window = std::make_unique<MainWindow>(*viewModel);
    }
    ~BrushPreviewsOnShowTest() override {
        // Renders still running finish before the dispatcher goes.
        if (const auto& cache = viewModel->Features().Brushes().PreviewCache())
            ui.RunUntil([&] { return cache->InFlightCount() == 0; });
        // The window was built on *viewModel, so it has to go first.
        window.reset();
        viewModel.reset();
    }

    // Declared first and so destroyed last: the engine manager and the view model are both built
    // on this dispatcher.
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    std::unique_ptr<MainViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
};

TEST_F(BrushPreviewsOnShowTest, TheWindowStartsWithoutBrushPicturesAndThePanelDrawsEachOnceWhenFirstShown) {
    BrushCardsViewModel& brushes = viewModel->Features().Brushes();
    const std::shared_ptr<BrushPreviewCache> cache = brushes.PreviewCache();
    ASSERT_NE(cache, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Gives Qt's event loop and then the dispatcher a chance to run, so a render started at launch
    // would show in the counters below.
    QTest::qWait(20);
    ui.RunPending();

    // The default workspace keeps the brushes behind the colour panel's tab.
    auto* panel = window->findChild<BrushesPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->isVisible());
    EXPECT_EQ(cache->RenderCount(), 0);
    EXPECT_EQ(cache->InFlightCount(), 0u);
    for (const auto& card : brushes.BrushCards()) EXPECT_EQ(card->Preview(), nullptr) << card->Id();
    EXPECT_EQ(brushes.SelectedBrushPreview(), nullptr);

    ShowTabOf(panel);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(ui.RunUntil([&] {
        return cache->InFlightCount() == 0 && brushes.SelectedBrushPreview() &&
               std::all_of(brushes.BrushCards().begin(), brushes.BrushCards().end(),
                           [](const auto& card) { return card->Preview() && card->TipThumbnail(); });
    }));
    // Two pictures for each card, stroke preview and tip thumbnail, plus one for the selected
    // brush: 10 cards would make 21. Equality also rules out a picture rendered twice.
    const auto drawn = static_cast<int64_t>(brushes.BrushCards().size() * 2 + 1);
    EXPECT_EQ(cache->RenderCount(), drawn);
    // Every stroke picture holds paint (a blender's lone tip dab, on nothing
    // to blend, may not).
    for (const auto& card : brushes.BrushCards()) EXPECT_TRUE(HasPaint(card->Preview())) << card->Id();
    EXPECT_TRUE(HasPaint(brushes.SelectedBrushPreview()));
    ASSERT_EQ(panel->cardButtons().size(), brushes.FilteredBrushCards().size());
    for (QToolButton* button : panel->cardButtons())
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();

    // Leaving the tab and coming back draws nothing again.
    auto* tabs = qobject_cast<QTabWidget*>(panel->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    // Takes tab 1 if the panel is the first tab, otherwise tab 0, so the pane must hold at least
    // two tabs.
    QWidget* other = tabs->widget(tabs->indexOf(panel) == 0 ? 1 : 0);
    ShowTabOf(other);
    EXPECT_FALSE(panel->isVisible());
    ShowTabOf(panel);
    // Delivers whatever the return to the tab may have queued, so that a repeated render could not
    // slip past the two counters.
    ui.RunPending();
    EXPECT_EQ(cache->InFlightCount(), 0u);
    EXPECT_EQ(cache->RenderCount(), drawn);
}

}  // namespace
}  // namespace zamo
