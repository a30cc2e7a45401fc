// The layer comps a PSD file brought, listed in the panel that Window >
// Layer Comps shows in the running window and applied from it.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/LayerCompsPanel.h"
#include "engine/Engine.h"
#include "io/psd/PsdFixtures.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

TEST(LayerCompsPanelTest, APsdFilesCompsAreListedAndAppliedFromTheWindowMenu) {
    const auto dir = test::PsdFixtureDir();
    if (!dir || !std::filesystem::exists(*dir / "layer_comps.psd")) GTEST_SKIP() << "no PSD fixtures";
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    auto runtime = test::StartShownRuntime();
    auto service = runtime->Engines().OpenFromFile(*dir / "layer_comps.psd");
    ASSERT_NE(service, nullptr);
    runtime->ViewModel().Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    runtime->ViewModel().Tabs().OnActiveDocumentChanged();
    QCoreApplication::processEvents();

    QAction* item = test::FindMenuAction(runtime->Window(), "Ui.LayerComps.Title");
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    auto* panel = runtime->Window()->findChild<LayerCompsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QListWidget* list = panel->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Cheeky"));
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("LayerCompsStatus"))
                    ->text()
                    .startsWith(QStringLiteral("Loaded 2 layer comps from PSD.")));

    auto visibility = [&] {
        std::vector<bool> v;
        for (const auto& layer : service->Engine().GetDocument().Layers) v.push_back(layer->Visible);
        return v;
    };
    auto* apply = panel->findChild<QPushButton*>(QStringLiteral("LayerCompsApply"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->isEnabled()) << "nothing selected yet";
    std::vector<std::vector<bool>> shown;
    for (int row : {0, 1}) {
        list->setCurrentRow(row);
        QCoreApplication::processEvents();
        ASSERT_TRUE(apply->isEnabled());
        const int history = service->HistoryLen();
        apply->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(service->HistoryLen(), history + 1) << "each apply is one undoable entry";
        shown.push_back(visibility());
    }
    EXPECT_NE(shown[0], shown[1]);
    // The status line speaks the chosen language and follows a switch.
    auto* status = panel->findChild<QLabel*>(QStringLiteral("LayerCompsStatus"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Applied '"))) << status->text().toStdString();
    test::ScopedLanguage language("fr");
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().contains(QStringLiteral("appliqu\u00E9e : visibilit\u00E9")))
        << status->text().toStdString();
    language.Switch("en");
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Applied '")));
    runtime->ViewModel().Features().HistoryFeature().Undo();
    EXPECT_EQ(visibility(), shown[0]);
}

}  // namespace
}  // namespace zamo
