#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/preferences/PreferencesView.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The font family box shows each family's name in the user's language, and
// choosing one stores the name the preferences file knows.
TEST(PreferencesViewTest, TheFontFamiliesReadInTheLanguageAndStoreTheirOwnNames) {
    QtTestApplication::Ensure();
    const test::ScopedLanguage language("de");
    auto prefs = std::make_shared<AppPreferencesData>();
    prefs->UiFontFamily = "Serif";
    int saves = 0;
    PreferencesInputs in;
    in.PanelWidth = 280;
    in.ApplyPanelWidth = [](double width) { return width; };
    in.ResetLayout = [] { return true; };
    in.WindowSize = [] { return WindowSizeFacts{1280, 800, true}; };
    in.Preferences = prefs;
    in.ApplyPreferences = [&saves](const AppPreferencesData&) { ++saves; };
    auto model = std::make_shared<PreferencesViewModel>(std::move(in));
    {
        PreferencesView view(model);
        auto* box = view.findChild<QComboBox*>(QStringLiteral("FontFamilyBox"));
        ASSERT_NE(box, nullptr);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8("Systemstandard"), QStringLiteral("Serifenlos"),
                                      QStringLiteral("Serifen"), QStringLiteral("Festbreite")}));
        EXPECT_EQ(box->currentText(), QStringLiteral("Serifen")) << "the stored family is the one shown";
        box->setCurrentIndex(3);
        emit box->activated(3);
        EXPECT_EQ(prefs->UiFontFamily, "Monospace");
        EXPECT_EQ(saves, 1);
    }
}

}  // namespace
}  // namespace zamo
