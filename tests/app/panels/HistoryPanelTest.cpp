// The history panel's row for the state before the first step: what it is
// called, the picture it shows and where a click on it takes the document.
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/panels/HistoryPanel.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

const Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255};

class HistoryPanelTest : public ::testing::Test {
protected:
    void SetUp() override { QtTestApplication::Ensure(); }
    void TearDown() override {
        panel.reset();
        I18nService::Instance().Initialize("en");
        QApplication::processEvents();
    }
    // A red 3 x 2 picture read from its file, or a new white document.
    void Show(bool fromFile, const std::string& language = "en") {
        panel.reset();
        vm = std::make_unique<MainViewModel>(engines, ui);
        // After the window's model, which starts in the language of the settings.
        shownLanguage.Show(language);
        service = fromFile ? engines.OpenFromFile(std::string(ZAMO_TEST_DATA_DIR) + "/app/red-3x2.png")
                           : engines.OpenEmpty(3, 2, false);
        vm->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm->Tabs().OnActiveDocumentChanged();
        panel = std::make_unique<HistoryPanel>(vm->Features().HistoryFeature());
        panel->resize(260, 400);
        panel->show();
        QApplication::processEvents();
    }
    static void Click(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        QApplication::processEvents();
    }
    Rgba CanvasPixel() const {
        const auto bytes = service->DocumentCompositeBytes();
        return Rgba{(*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]};
    }
    Rgba StartPicturePixel() const {
        const auto& row = vm->Features().HistoryFeature().HistoryStartRow();
        if (!row || !row->Thumbnail()) return Rgba{};
        const auto& pixels = row->Thumbnail()->Pixels;
        return Rgba{pixels[0], pixels[1], pixels[2], pixels[3]};
    }
    QString StartText() const { return panel->start()->count() ? panel->start()->item(0)->text() : QString(); }
    bool StartSelected() const { return panel->start()->count() && panel->start()->item(0)->isSelected(); }

    test::StoreScope scope;
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    std::unique_ptr<MainViewModel> vm;
    std::shared_ptr<EngineService> service;
    std::unique_ptr<HistoryPanel> panel;
    test::FixtureLanguage shownLanguage{I18nService::Instance()};
};

TEST_F(HistoryPanelTest, TheStartRowIsNamedAfterWhereTheDocumentCameFrom) {
    struct Case {
        bool FromFile;
        const char* Language;
        const char* Label;
    };
    for (const Case& c :
         {Case{true, "en", "Open"}, Case{false, "en", "New"}, Case{true, "de", "Öffnen"}, Case{false, "tr", "Yeni"}}) {
        Show(c.FromFile, c.Language);
        // Nothing done yet: the start is the current state.
        EXPECT_EQ(StartText(), QString::fromUtf8("\u25CF ") + QString::fromUtf8(c.Label)) << c.Language;
        EXPECT_TRUE(StartSelected()) << c.Language;
        EXPECT_EQ(panel->steps()->count(), 0) << c.Language;
        service->FillActiveLayerOrSelection(Blue);
        QApplication::processEvents();
        EXPECT_EQ(StartText(), QStringLiteral("  ") + QString::fromUtf8(c.Label)) << c.Language;
        EXPECT_FALSE(StartSelected()) << c.Language;
        EXPECT_EQ(panel->steps()->count(), 1) << c.Language;
    }
    // A switch of language while the panel shows relabels the row.
    Show(true, "en");
    shownLanguage.Show("de");
    QApplication::processEvents();
    EXPECT_EQ(StartText(), QString::fromUtf8("\u25CF \u00D6ffnen"));
}

TEST_F(HistoryPanelTest, ClickingTheStartRowTakesEveryStepBackAndAStepRowGoesForwardAgain) {
    Show(true);
    service->FillActiveLayerOrSelection(Green);
    service->FillActiveLayerOrSelection(Blue);
    QApplication::processEvents();
    ASSERT_EQ(panel->steps()->count(), 2);
    // The start shows the picture as the file gave it, not the edits after it.
    EXPECT_EQ(StartPicturePixel(), Red);

    Click(panel->start(), 0);
    EXPECT_EQ(service->HistoryCurrent(), -1);
    EXPECT_EQ(service->HistoryLen(), 2);
    EXPECT_EQ(CanvasPixel(), Red);
    EXPECT_TRUE(StartSelected());
    EXPECT_TRUE(StartText().startsWith(QString::fromUtf8("\u25CF ")));
    EXPECT_TRUE(panel->steps()->selectedItems().isEmpty());
    for (int row = 0; row < panel->steps()->count(); ++row)
        EXPECT_TRUE(panel->steps()->item(row)->text().startsWith(QStringLiteral("  "))) << row;
    EXPECT_EQ(StartPicturePixel(), Red);

    Click(panel->steps(), 1);
    EXPECT_EQ(service->HistoryCurrent(), 1);
    EXPECT_EQ(CanvasPixel(), Blue);
    EXPECT_FALSE(StartSelected());
    EXPECT_TRUE(StartText().startsWith(QStringLiteral("  ")));
}

TEST_F(HistoryPanelTest, AFullHistoryStartsAtTheOldestStateItKeeps) {
    Show(true);
    // The first fill is let go once the history is over its cap: the state
    // after it becomes the oldest one there is to go back to.
    service->FillActiveLayerOrSelection(Green);
    QApplication::processEvents();
    for (int32_t k = 0; k < Document::HistoryMaxEntries; ++k) {
        service->FillActiveLayerOrSelection(k % 2 ? Blue : Red);
        QApplication::processEvents();
    }
    ASSERT_EQ(service->HistoryLen(), Document::HistoryMaxEntries);
    EXPECT_EQ(StartText(), QStringLiteral("  Oldest kept state"));
    EXPECT_EQ(StartPicturePixel(), Green);

    Click(panel->start(), 0);
    EXPECT_EQ(service->HistoryCurrent(), -1);
    EXPECT_EQ(CanvasPixel(), Green);
    EXPECT_EQ(StartText(), QString::fromUtf8("\u25CF Oldest kept state"));
    EXPECT_EQ(StartPicturePixel(), Green);
}

}  // namespace
}  // namespace zamo
