/*
 * Exercises the navigator, paths, slices and start-screen widgets and compares what they display
 * with the state behind them. The navigator is wired by callbacks to a small local zoom record,
 * while the paths and slices panels sit on a real MainViewModel that is handed documents built in
 * the test. Changes come from both ends: through a widget with the state read afterwards, and
 * through the state with the widget read afterwards.
 */
#include <array>
#include <cmath>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/canvas/NavigatorPanel.h"
#include "app/documents/StartSurface.h"
#include "app/panels/PathsPanel.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

class PanelsTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is constructed. The language is set
    // again for each test because the expected strings are literal English.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
    }
    test::StoreScope scope;
};

// A stand-in for the view model's zoom: a factor and its text.
struct ZoomState {
    double zoom = 1;
    int manualSwitches = 0;
    // Rounds rather than truncates: 0.29 * 100 is 28.999999999999996 in doubles and still reads
    // 29%.
    QString text() const { return QString::number(std::lround(zoom * 100)) + "%"; }
};

// Positions 0 to 1000 cover zooms 0.05 to 32, a ratio of 640, so position = 1000 * ln(zoom / 0.05)
// / ln(640). Zoom 1 gives 1000 * 2.9957 / 6.4615 = 463.6, and doubling the zoom adds about 107.3.
// Input beyond either end is held at that end.
TEST_F(PanelsTest, NavigatorSliderIsLogarithmicAndThePercentBoxCommits) {
    EXPECT_EQ(NavigatorPanel::SliderToZoom(0), 0.05);
    EXPECT_EQ(NavigatorPanel::SliderToZoom(1000), 32);
    EXPECT_EQ(NavigatorPanel::SliderToZoom(-5), 0.05);
    EXPECT_NEAR(NavigatorPanel::ZoomToSlider(1), 463.6, 0.05);
    EXPECT_NEAR(NavigatorPanel::ZoomToSlider(2), 570.9, 0.05);
    EXPECT_EQ(NavigatorPanel::ZoomToSlider(100), 1000);
    EXPECT_NEAR(NavigatorPanel::SliderToZoom(NavigatorPanel::ZoomToSlider(0.37)), 0.37, 1e-12);

    ZoomState state;
    // The slider callback needs the panel and the panel's constructor needs the binding, so the
    // pointer is filled in after construction. SetZoomFromSlider must not run before that.
    NavigatorPanel* panelPtr = nullptr;
    NavigatorZoomBinding binding;
    binding.Zoom = [&] { return state.zoom; };
    binding.PercentText = [&] { return state.text(); };
    binding.SetZoomFromSlider = [&](double z) {
        state.zoom = z;
        ++state.manualSwitches;
        panelPtr->syncFromViewModel();
    };
    // Works on a copy because remove() changes the string. "150%" becomes 150, is held to 5 to
    // 3200 and stored as 1.5; text that is no number returns false before the zoom is touched.
    binding.TrySetPercent = [&](const QString& text) {
        bool ok = false;
        const double value = QString(text).remove('%').trimmed().toDouble(&ok);
        if (!ok) return false;
        state.zoom = std::clamp(value, 5.0, 3200.0) / 100;
        return true;
    };
    NavigatorPanel panel(binding);
    panelPtr = &panel;
    panel.show();
    EXPECT_EQ(panel.zoomSlider()->value(), 464);
    EXPECT_EQ(panel.percentBox()->text(), "100%");

    panel.zoomSlider()->setValue(0);
    EXPECT_EQ(state.zoom, 0.05);
    // The count also covers the opening sync. Step 464 stands for a zoom of about 1.0024, so
    // writing it back on opening would have shifted the exact 1 and counted once more.
    EXPECT_EQ(state.manualSwitches, 1);
    // A zoom outside the range puts the slider at its end without writing back.
    state.zoom = 100;
    panel.syncFromViewModel();
    EXPECT_EQ(panel.zoomSlider()->value(), 1000);
    // A write-back from the slider would have left 32 here, the zoom of position 1000.
    EXPECT_EQ(state.zoom, 100);

    panel.percentBox()->setText("150%");
    QTest::keyClick(panel.percentBox(), Qt::Key_Return);
    EXPECT_EQ(state.zoom, 1.5);
    EXPECT_EQ(panel.percentBox()->text(), "150%");
    panel.percentBox()->setText("abc");
    // Sent straight to the box, so the commit on losing focus does not depend on the window
    // system. sendEvent delivers at once and takes no ownership, so the event may live on the
    // stack.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(panel.percentBox(), &out);
    EXPECT_EQ(state.zoom, 1.5);
    EXPECT_EQ(panel.percentBox()->text(), "150%");
}

// Item 0 of the layout is the thumbnail or, without one, a stretch; item 1 is the nested layout of
// the zoom bar. setThumbnail has to swap item 0 in place, or the count of 2 or the bar's index
// would change.
TEST_F(PanelsTest, NavigatorThumbnailTakesTheStretchsPlaceAndKeepsTheZoomBar) {
    NavigatorPanel panel(NavigatorZoomBinding{});
    auto* layout = panel.layout();
    ASSERT_EQ(layout->count(), 2);
    ASSERT_NE(layout->itemAt(0)->spacerItem(), nullptr);
    auto* first = new QLabel(&panel);
    panel.setThumbnail(first);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    // A second thumbnail replaces the first; the zoom bar stays below.
    auto* second = new QLabel(&panel);
    panel.setThumbnail(second);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), second);
    EXPECT_NE(layout->itemAt(1)->layout(), nullptr);
    panel.setThumbnail(nullptr);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_NE(layout->itemAt(0)->spacerItem(), nullptr);
    EXPECT_NE(layout->itemAt(1)->layout(), nullptr);
}

TEST_F(PanelsTest, PathsAndSlicesPanelsFollowTheViewModel) {
    MainViewModel vm;
    PathsPanel paths(vm.Features().PathsFeature());
    SlicesPanel slices(vm.Features().SlicesFeature());
    EXPECT_TRUE(paths.isShowingEmptyState());

    Document document("Imported", 8, 8, true);
    document.SourceFormat = DocumentFormatKind::Psd;
    DocumentPaths declared;
    // The first path stays unnamed to get the fallback name. The second has a name that looks like
    // markup and is also the clipping path, so the badge belongs to row 1 and the name must come
    // out letter for letter.
    declared.Paths.resize(2);
    declared.Paths[1].Name = "<b>Logo</b>";
    declared.ClippingPathName = "<b>Logo</b>";
    document.Paths = declared;
    vm.Features().PathsFeature().RefreshPaths(&document);
    vm.Features().SlicesFeature().RefreshSlices(&document);
    EXPECT_FALSE(paths.isShowingEmptyState());
    ASSERT_EQ(paths.list()->count(), 2);
    EXPECT_EQ(paths.list()->currentRow(), 0);
    EXPECT_EQ(paths.summaryText(), "Clipping path: <b>Logo</b> \u00B7 flatness unset");
    auto* badge = paths.list()->itemWidget(paths.list()->item(1))->findChild<QLabel*>("PathClippingBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "clip");
    // Looks the row's widget up again on each call, so it stays usable after a language switch
    // whether the labels are rewritten or the rows rebuilt.
    auto rowTexts = [&](int row) {
        QStringList texts;
        for (QLabel* label : paths.list()->itemWidget(paths.list()->item(row))->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(rowTexts(1).contains("Saved")) << rowTexts(1).join('|').toStdString();
    EXPECT_TRUE(rowTexts(1).contains("Knots 0"));
    test::ScopedLanguage language("de");
    EXPECT_TRUE(rowTexts(1).contains("Gespeichert")) << rowTexts(1).join('|').toStdString();
    EXPECT_TRUE(rowTexts(1).contains("Knoten 0"));
    // An unnamed path is named in the interface's language too.
    EXPECT_TRUE(rowTexts(0).contains("(Arbeitspfad 1)")) << rowTexts(0).join('|').toStdString();
    language.Switch("en");
    EXPECT_TRUE(rowTexts(0).contains("(working path 1)")) << rowTexts(0).join('|').toStdString();

    paths.list()->setCurrentRow(1);
    QCoreApplication::processEvents();  // the selection reaches the view model after the list's signal
    EXPECT_EQ(vm.Features().PathsFeature().SelectedPathRow()->DisplayName, "<b>Logo</b>");

    EXPECT_TRUE(slices.isShowingEmptyState());
    EXPECT_EQ(slices.emptyStateText(), "This document declares no decoded slices.");
    // The overlay starts out on, so one click turns it off; setting it through the view model then
    // tests the opposite direction.
    slices.overlayToggle()->click();
    EXPECT_FALSE(vm.Features().SlicesFeature().SliceOverlayEnabled());
    vm.Features().SlicesFeature().SetSliceOverlayEnabled(true);
    EXPECT_TRUE(slices.overlayToggle()->isChecked());
}

// A slice's row reads in the interface's language: the name an unnamed
// slice is given and the type badge were English in every language.
TEST_F(PanelsTest, SliceRowsReadInTheInterfaceLanguage) {
    MainViewModel vm;
    SlicesPanel slices(vm.Features().SlicesFeature());
    Document document("Imported", 8, 8, true);
    document.SourceFormat = DocumentFormatKind::Psd;
    DocumentSlices declared;
    const auto slice = [](int32_t id, std::string name, int32_t type) {
        DocumentSlice s;
        s.SliceId = id;
        s.Name = std::move(name);
        s.SliceType = type;
        s.Right = 4;
        s.Bottom = 4;
        return s;
    };
    // Types 1 to 3 have words of their own and 4 falls back to its number. The empty names are
    // filled from the slice id, not the row: row 1 reads "(slice 7)".
    declared.Slices = {slice(1, "Header", 1), slice(7, "", 2), slice(9, "", 3), slice(12, "Footer", 4)};
    document.Slices = declared;
    vm.Features().SlicesFeature().RefreshSlices(&document);
    ASSERT_EQ(slices.list()->count(), 4);
    // The labels are joined in findChildren's order, so the expected strings fix the order of a
    // row's parts as well as their words.
    auto rowTexts = [&](int row) {
        QStringList texts;
        for (QLabel* label : slices.list()->itemWidget(slices.list()->item(row))->findChildren<QLabel*>())
            texts << label->text();
        return texts.join('|');
    };
    struct Case {
        const char* Language;
        std::array<QString, 4> Rows;
    };
    const Case cases[] = {
        {"de",
         {"Header|Bild|#1|0,0 · 4x4", "(Slice 7)|kein Bild|#7|0,0 · 4x4", "(Slice 9)|Tabelle|#9|0,0 · 4x4",
          "Footer|Typ 4|#12|0,0 · 4x4"}},
        {"tr",
         {"Header|görüntü|#1|0,0 · 4x4", "(dilim 7)|görüntüsüz|#7|0,0 · 4x4", "(dilim 9)|tablo|#9|0,0 · 4x4",
          "Footer|tür 4|#12|0,0 · 4x4"}},
        {"en",
         {"Header|image|#1|0,0 · 4x4", "(slice 7)|no-image|#7|0,0 · 4x4", "(slice 9)|table|#9|0,0 · 4x4",
          "Footer|type 4|#12|0,0 · 4x4"}},
    };
    // RefreshSlices is not called again after this, so the panel itself has to retranslate the
    // rows on each switch.
    test::ScopedLanguage language("en");
    for (const Case& c : cases) {
        language.Switch(c.Language);
        for (int row = 0; row < 4; ++row) EXPECT_EQ(rowTexts(row), c.Rows[row]) << c.Language << " row " << row;
    }
    // The view model keeps its own words, which its records show.
    EXPECT_EQ(vm.Features().SlicesFeature().SliceRows()[1].DisplayName, "(slice 7)");
}

TEST_F(PanelsTest, StartSurfaceListsRecentFilesOnlyWhenThereAreSome) {
    StartSurface surface;
    surface.resize(600, 500);
    surface.show();
    EXPECT_FALSE(surface.isRecentListVisible());
    EXPECT_EQ(surface.newDocumentButton()->text(), "New Document...");
    QSignalSpy news(&surface, &StartSurface::newDocumentRequested);
    surface.newDocumentButton()->click();
    EXPECT_EQ(news.count(), 1);

    // The tooltip is rich text, so the ampersand and angle brackets in this path have to be
    // escaped or they would be read as markup.
    const QString longPath = "/home/artist/" + QString(200, 'x') + "/poster & <draft>.zamo";
    surface.setRecentFiles({{"poster.zamo", longPath}, {"b.png", "/tmp/b.png"}});
    EXPECT_TRUE(surface.isRecentListVisible());
    const auto buttons = surface.recentFileButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->toolTip(), "<qt>" + longPath.toHtmlEscaped() + "</qt>");
    QSignalSpy opened(&surface, &StartSurface::recentFileRequested);
    buttons[1]->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), "/tmp/b.png");
    // An empty list hides the section again. The button pointers fetched above are not used after
    // this call.
    surface.setRecentFiles({});
    EXPECT_FALSE(surface.isRecentListVisible());
}

}  // namespace
}  // namespace zamo
