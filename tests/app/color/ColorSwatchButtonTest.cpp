#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/color/ColorSwatchButton.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// A swatch shows its colour; disabled (a tint colour while the tint is off,
// say) it shows the colour faint, where it looked as clickable as ever.
// It lies on a black panel of its own, so that what shows through it does
// not depend on the theme an earlier test left (a light window's grey lies
// close to this red).
TEST(ColorSwatchButtonTest, ADisabledSwatchShowsItsColourFaint) {
    QtTestApplication::Ensure();
    QWidget panel;
    panel.setObjectName(QStringLiteral("swatchPanel"));
    panel.setAttribute(Qt::WA_StyledBackground);
    panel.setStyleSheet(QStringLiteral("#swatchPanel { background-color: black; }"));
    panel.resize(60, 24);
    ColorSwatchButton swatch([] { return 0xFFC83214u; }, [](uint32_t) {}, &panel);
    swatch.setGeometry(0, 0, 60, 24);
    panel.show();
    const auto centre = [&] { return panel.grab().toImage().pixelColor(30, 12); };
    const QColor enabled = centre();
    EXPECT_EQ(enabled, QColor(0xC8, 0x32, 0x14));
    swatch.setEnabled(false);
    QCoreApplication::processEvents();
    const QColor disabled = centre();
    // Mostly the black behind it shows through: 30 % of the colour.
    EXPECT_NEAR(disabled.red(), 0xC8 * 3 / 10, 4) << disabled.name().toStdString();
    EXPECT_NEAR(disabled.green(), 0x32 * 3 / 10, 4) << disabled.name().toStdString();
}

// The colour dialog a swatch opens is Qt's: its title, labels and buttons,
// and a text field's menu, read the locale tables' texts in every language.
TEST(ColorSwatchButtonTest, TheColourDialogAndATextFieldsMenuSpeakTheInterfaceLanguage) {
    QtTestApplication::Ensure();
    I18nService::Instance().Initialize("en");
    const auto text = [](const char* key) { return QString::fromStdString(I18n::Get(key)); };
    test::ScopedLanguage shown("en");
    for (const char* language : {"de", "es", "fr", "it", "tr", "en"}) {
        SCOPED_TRACE(language);
        shown.Switch(language);
        QCoreApplication::processEvents();
        ColorSwatchButton swatch([] { return 0xFFC83214u; }, [](uint32_t) {});
        swatch.show();
        QTest::mouseClick(&swatch, Qt::LeftButton);
        auto* dialog = swatch.findChild<QColorDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), text("Qt.ColorDialog.SelectColor"));
        QStringList shown;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) shown << label->text();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) shown << button->text();
        for (const char* key :
             {"Qt.ColorDialog.Hue", "Qt.ColorDialog.Saturation", "Qt.ColorDialog.Value", "Qt.ColorDialog.Red",
              "Qt.ColorDialog.Green", "Qt.ColorDialog.Blue", "Qt.ColorDialog.AlphaChannel", "Qt.ColorDialog.Html",
              "Qt.ColorDialog.BasicColors", "Qt.ColorDialog.CustomColors", "Qt.ColorDialog.AddToCustomColors",
              "Qt.ColorDialog.PickScreenColor", "Qt.Buttons.Ok", "Qt.Buttons.Cancel"})
            EXPECT_TRUE(shown.contains(text(key))) << key << " in " << shown.join(" | ").toStdString();
        dialog->close();

        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text().section(QLatin1Char('\t'), 0, 0);
        for (const char* key : {"Qt.EditMenu.Undo", "Qt.EditMenu.Copy", "Qt.EditMenu.Paste", "Qt.EditMenu.SelectAll"})
            EXPECT_TRUE(entries.contains(text(key))) << key << " in " << entries.join(" | ").toStdString();
    }
    // Spelled out once, so that a lookup that fell back to Qt's English shows.
    shown.Switch("de");
    QCoreApplication::processEvents();
    QColorDialog german;
    QStringList labels;
    for (const QLabel* label : german.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Farbton:"))) << labels.join(" | ").toStdString();
    EXPECT_EQ(german.windowTitle(), QString::fromUtf8("Farbe ausw\xC3\xA4hlen"));
}

// The panels refresh their swatches after every change of the document (each
// key typed into a text): a swatch whose colour stayed keeps its style, where
// each refresh restyled it and its children anew.
TEST(ColorSwatchButtonTest, ARefreshRestylesOnlyForANewColour) {
    QtTestApplication::Ensure();
    uint32_t colour = 0xFFC83214u;
    ColorSwatchButton swatch([&colour] { return colour; }, [](uint32_t) {});
    swatch.resize(60, 24);
    swatch.show();
    QCoreApplication::processEvents();
    struct StyleChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::StyleChange) ++count;
            return false;
        }
    } changes;
    swatch.installEventFilter(&changes);
    for (int i = 0; i < 3; ++i) swatch.refresh();
    EXPECT_EQ(changes.count, 0);
    colour = 0xFF1450C8u;
    swatch.refresh();
    EXPECT_GT(changes.count, 0);
    EXPECT_EQ(swatch.grab().toImage().pixelColor(30, 12), QColor(0x14, 0x50, 0xC8));
    // The colour it showed before comes back with its style.
    colour = 0xFFC83214u;
    swatch.refresh();
    EXPECT_EQ(swatch.grab().toImage().pixelColor(30, 12), QColor(0xC8, 0x32, 0x14));
}

}  // namespace
}  // namespace zamo
