#include "app/theme/ThemeStyler.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/dock/DockWorkspace.h"
#include "app/main/MainWindow.h"
#include "app/theme/ZamoStyle.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/theme/DensityManager.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/ThemePalettes.h"
#include "shell/theme/TypographyManager.h"

namespace zamo {
namespace {

QColor Qt(ThemeColor c) { return QColor::fromRgba(c.ToArgb()); }

class ThemeStylerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        styler_ = std::make_unique<ThemeStyler>(resources_);
    }
    void TearDown() override {
        styler_.reset();
        qApp->setStyleSheet(QString());
        DensityManager::Apply(DensityManager::Comfortable);
        TypographyManager::Apply("System Default", 11, 11);
    }
    ApplicationResources resources_;
    std::unique_ptr<ThemeStyler> styler_;
};

TEST_F(ThemeStylerTest, ThemeSwitchRestylesEveryWidgetOnceAndCustomWidgetsSeeTheNewTokens) {
    MainViewModel vm;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::map<QWidget*, int> polished;
    std::vector<QWidget*> widgets;
    for (int i = 0; i < 40; ++i) {
        QWidget* w = i % 3 == 0   ? static_cast<QWidget*>(new QLabel("label"))
                     : i % 3 == 1 ? static_cast<QWidget*>(new QPushButton("button"))
                                  : new QCheckBox("check");
        layout->addWidget(w);
        widgets.push_back(w);
    }
    window.show();
    QCoreApplication::processEvents();
    styler_->Style()->PolishObserver = [&](QWidget* w) { ++polished[w]; };
    // What one application of the style sheet costs each widget (Qt polishes
    // a child both for itself and through its parent).
    qApp->setStyleSheet(qApp->styleSheet() + " ");
    QCoreApplication::processEvents();
    const std::map<QWidget*, int> once = std::exchange(polished, {});
    int repaintSignals = 0;
    QObject::connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, &window, [&] { ++repaintSignals; });

    const int before = styler_->StyleSheetApplications();
    // A variant flip writes the resources three times (variant, tokens, and
    // the view model's variant hook); the restyle happens once.
    vm.Features().ViewFeature().SetTheme("kde_bright");
    vm.Features().ViewFeature().SetTheme("kde_dark");
    QCoreApplication::processEvents();
    EXPECT_EQ(styler_->StyleSheetApplications(), before + 1);
    for (QWidget* w : widgets) {
        EXPECT_GE(once.at(w), 1);
        EXPECT_EQ(polished[w], once.at(w)) << w->metaObject()->className();
    }
    styler_->Style()->PolishObserver = nullptr;
    EXPECT_GE(repaintSignals, 2);

    const ThemeBox& kde = *ThemePalettes::Find("kde_dark");
    EXPECT_EQ(ThemeLookup::Instance().color("AccentBrush", QColor(Qt::black)), Qt(kde.AccentBrush));
    EXPECT_TRUE(ThemeLookup::Instance().isDarkVariant());
    EXPECT_EQ(qApp->palette().color(QPalette::Window), Qt(kde.BgPanel));
    EXPECT_TRUE(qApp->styleSheet().contains(Qt(kde.MenuBg).name(QColor::HexArgb)));
}

// Where the indicator of a check box is drawn, and its colour there.
QColor IndicatorPixel(QCheckBox& box, int dx, int dy) {
    box.resize(box.sizeHint());
    const QImage image = box.grab().toImage();
    // The 12 px box is at the left, centred vertically.
    const int top = (image.height() - 12) / 2;
    return image.pixelColor(dx, top + dy);
}

TEST_F(ThemeStylerTest, CheckBoxIndicatorFollowsTheTheme) {
    ThemeManager::Apply(ThemePresets::StudioDark);
    styler_->Flush();
    const ThemeBox& studio = *ThemePalettes::Find("studio_dark");
    QCheckBox unchecked("Snap");
    EXPECT_EQ(IndicatorPixel(unchecked, 6, 6), Qt(studio.BgRecessed));
    QCheckBox checked("Snap");
    checked.setChecked(true);
    // A corner of the box is accent; the glyph leaves it at the edges.
    EXPECT_EQ(IndicatorPixel(checked, 2, 2), Qt(studio.Accent));
    QCheckBox partial("Snap");
    partial.setTristate(true);
    partial.setCheckState(Qt::PartiallyChecked);
    // The white bar crosses the middle of the box (antialiased: it is less
    // than two pixels high), the check glyph does not reach the top rows.
    int whiteRows = 0;
    for (int dy = 2; dy <= 9; ++dy) whiteRows += IndicatorPixel(partial, 6, dy).red() > 160;
    EXPECT_GE(whiteRows, 1);
    EXPECT_LE(whiteRows, 3);
    EXPECT_EQ(IndicatorPixel(partial, 6, 3), Qt(studio.Accent));
    QCheckBox disabled("Snap");
    disabled.setChecked(true);
    disabled.setEnabled(false);
    EXPECT_NE(IndicatorPixel(disabled, 2, 2), Qt(studio.Accent));
}

TEST_F(ThemeStylerTest, TypographyAndDensityReachTheWidgets) {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    file->addAction("Open");
    auto* label = new QLabel("Layers");
    window.setCentralWidget(label);
    window.show();
    TypographyManager::Apply("Monospace", 25, 8);
    DensityManager::Apply("Compact");
    QCoreApplication::processEvents();
    file->ensurePolished();
    EXPECT_EQ(file->font().pixelSize(), 20);
    EXPECT_EQ(label->font().pixelSize(), 9);
    EXPECT_TRUE(qApp->styleSheet().contains("QMenuBar::item { font-size: 20px; padding: 2px 4px 2px 4px; }"));

    // The first family found wins: JetBrains Mono is not shipped, so the
    // next one of the stack, DejaVu Sans Mono, is used.
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains("JetBrains Mono") && installed.contains("DejaVu Sans Mono")) {
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans Mono");
    }
    TypographyManager::Apply("System Default", 11, 11);
    styler_->Flush();
    if (installed.contains("Inter")) {
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Inter");
    }
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
}

// A label that sets its own size (a dialog's heading, a small note) keeps it
// through the theme and through a change of the typography; the others take
// the panel size, and a label's own weight stays.
TEST_F(ThemeStylerTest, LabelsKeepTheSizeTheySetForThemselves) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* plain = new QLabel("Opacity", &window);
    auto* heading = new QLabel("Gaussian Blur", &window);
    dialog::SetHeadingFont(heading);
    auto* note = new QLabel("Applies to the selection", &window);
    QFont small = note->font();
    small.setPixelSize(9);
    note->setFont(small);
    auto* bold = new QLabel("Layer 1", &window);
    QFont weight = bold->font();
    weight.setBold(true);
    bold->setFont(weight);
    for (QLabel* label : {plain, heading, note, bold}) column->addWidget(label);
    window.show();
    for (const auto& [uiSize, panelSize] : {std::pair{11, 11}, std::pair{25, 16}}) {
        TypographyManager::Apply("System Default", uiSize, panelSize);
        styler_->Flush();
        QCoreApplication::processEvents();
        for (QLabel* label : {plain, heading, note, bold}) label->ensurePolished();
        SCOPED_TRACE(panelSize);
        EXPECT_EQ(plain->font().pixelSize(), std::lround(resources_.PanelFontSize()));
        EXPECT_EQ(plain->font().pixelSize(), bold->font().pixelSize());
        EXPECT_EQ(heading->font().pixelSize(), 14);
        EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
        EXPECT_EQ(note->font().pixelSize(), 9);
        EXPECT_TRUE(bold->font().bold());
    }
}

// The colour farthest from the background inside `area` of `image`.
QColor StrongestInk(const QImage& image, const QRect& area, const QColor& background) {
    QColor strongest = background;
    int best = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > best) best = distance, strongest = c;
        }
    return strongest;
}

int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// In a light and a dark theme a disabled menu entry is drawn fainter than an
// enabled one, and an emoji in an entry comes in colour.
TEST_F(ThemeStylerTest, MenusShowDisabledEntriesFaintAndEmojiInColour) {
    for (const ThemePreset* preset : {&ThemePresets::ClassicLight, &ThemePresets::StudioDark}) {
        ThemeManager::Apply(*preset);
        styler_->Flush();
        QMenu menu;
        QAction* enabled = menu.addAction("Merge Down");
        QAction* disabled = menu.addAction("Merge Down");
        disabled->setEnabled(false);
        QAction* emoji = menu.addAction(QString::fromUtf8("\xF0\x9F\x8E\xA8 Palette"));
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage image = menu.grab().toImage();
        const QColor background = image.pixelColor(image.width() - 3, menu.actionGeometry(enabled).center().y());
        const int full = Distance(StrongestInk(image, menu.actionGeometry(enabled), background), background);
        const int faint = Distance(StrongestInk(image, menu.actionGeometry(disabled), background), background);
        EXPECT_LT(faint * 10, full * 7) << "disabled entry as strong as an enabled one";
        if (QFontDatabase::families().contains(ThemeStyler::EmojiFamily)) {
            const QColor glyph = StrongestInk(image, menu.actionGeometry(emoji), background);
            const QRect area = menu.actionGeometry(emoji);
            int coloured = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    coloured += image.pixelColor(x, y).hsvSaturation() > 120 && image.pixelColor(x, y).value() > 60;
            EXPECT_GT(coloured, 10) << "the emoji came without colour; strongest " << glyph.name().toStdString();
        }
    }
}

// The interface icons, in the toolbox (drawn by SvgIcon) and on buttons
// (ThemedIcon), stand out from the panels in a light theme as in a dark one,
// and follow a switch between the two.
TEST_F(ThemeStylerTest, InterfaceIconsReadOnLightAndDarkPanels) {
    QWidget panel;
    auto* toolboxIcon = new SvgIcon(&panel);
    toolboxIcon->setSource(QStringLiteral("/Assets/Icons/brush.svg"));
    toolboxIcon->setFixedSize(22, 22);
    panel.resize(30, 30);
    const QIcon buttonIcon = ThemedIcon(QStringLiteral(":/Assets/Icons/window_max.svg"));
    for (const ThemePreset* preset : {&ThemePresets::ClassicLight, &ThemePresets::StudioDark}) {
        ThemeManager::Apply(*preset);
        styler_->Flush();
        QCoreApplication::processEvents();
        const QColor background = qApp->palette().color(QPalette::Window);
        const QImage drawn = panel.grab().toImage();
        const QImage button = buttonIcon.pixmap(16, 16).toImage();
        const auto ink = [&](const QImage& image) {
            int strongest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() < 200) continue;
                    strongest = std::max(strongest, Distance(c, background));
                }
            return strongest;
        };
        // Three channels together at least this far from the panel.
        EXPECT_GT(ink(drawn), 240) << "the toolbox icon";
        EXPECT_GT(ink(button), 240) << "the button icon";
    }
}

// An unfocused text field, a password field among them, shows its box and
// its text against the panel in a light and a dark theme.
TEST_F(ThemeStylerTest, UnfocusedFieldsShowTheirBoxAndText) {
    for (const ThemePreset* preset : {&ThemePresets::ClassicLight, &ThemePresets::StudioDark}) {
        ThemeManager::Apply(*preset);
        styler_->Flush();
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        auto* plain = new QLineEdit(QStringLiteral("key"), &panel);
        auto* secret = new QLineEdit(QStringLiteral("secret"), &panel);
        secret->setEchoMode(QLineEdit::Password);
        auto* focusTaker = new QPushButton(QStringLiteral("OK"), &panel);
        layout->addWidget(plain);
        layout->addWidget(secret);
        layout->addWidget(focusTaker);
        panel.resize(200, 120);
        panel.show();
        focusTaker->setFocus();
        QCoreApplication::processEvents();
        const QImage image = panel.grab().toImage();
        const QColor background = qApp->palette().color(QPalette::Window);
        for (QLineEdit* field : {plain, secret}) {
            const QRect box(field->mapTo(&panel, QPoint()), field->size());
            // The box's edge and the text inside it.
            int edge = 0;
            for (int x = box.left() + 4; x < box.right() - 4; ++x)
                for (int y : {box.top(), box.top() + 1, box.bottom() - 1, box.bottom()})
                    edge = std::max(edge, Distance(image.pixelColor(x, y), background));
            const QColor text = StrongestInk(image, box.adjusted(3, 3, -3, -3),
                                             image.pixelColor(box.center().x() + 60, box.center().y()));
            EXPECT_GT(edge, 60) << field->echoMode() << " box on " << preset->Key;
            EXPECT_GT(Distance(text, background), 240) << field->echoMode() << " text on " << preset->Key;
        }
    }
}

// Pictures of the main window in the light and dark presets at both
// densities, written when ZAMO_SCREENSHOT_DIR is set (scripts/screenshots).
// Sampled pixels must show the theme's tokens.
TEST_F(ThemeStylerTest, MainWindowScreenshots) {
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) std::filesystem::create_directories(folder);
    qputenv("ZAMO_NO_SPLASH", "1");
    MainViewModel vm;
    MainWindow window(vm);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    QWidget* statusBar = window.findChild<QWidget*>("StatusBar");
    QWidget* titleBar = window.findChild<QWidget*>("TitleBar");
    ASSERT_TRUE(statusBar && titleBar);
    auto corner = [&](QWidget* bar) { return bar->mapTo(&window, QPoint(1, bar->height() - 2)); };
    for (const char* theme : {"studio_light", "studio_dark"}) {
        for (const char* density : {"Compact", "Comfortable"}) {
            vm.Features().ViewFeature().SetTheme(theme);
            vm.Features().ViewFeature().OnSetUiDensity(density);
            QCoreApplication::processEvents();
            const QImage shot = window.grab().toImage();
            const ThemeBox& box = *ThemePalettes::Find(theme);
            EXPECT_EQ(shot.pixelColor(corner(statusBar)), Qt(box.BgPanel)) << theme << density;
            EXPECT_EQ(shot.pixelColor(corner(titleBar)), Qt(box.BgPanel)) << theme << density;
            if (folder) {
                const QString name = QString("theme-%1-%2.png").arg(theme, QString(density).toLower());
                EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/" + name));
            }
        }
    }
}

}  // namespace
}  // namespace zamo
