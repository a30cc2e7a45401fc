#include "app/theme/ThemeStyler.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QApplication>
#include <QFont>
#include <QTimer>

#include "app/theme/ZamoStyle.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/ThemePalettes.h"

namespace zamo {

namespace {

QColor Token(const ApplicationResources& r, std::string_view key) {
    const auto c = r.Find(key);
    return c ? QColor::fromRgba(c->ToArgb()) : QColor(Qt::magenta);
}

QString Name(const ApplicationResources& r, std::string_view key) { return Token(r, key).name(QColor::HexArgb); }

QString Px(double v) { return QString::number(v, 'g', 6) + QStringLiteral("px"); }

// Thickness is left, top, right, bottom; a style-sheet padding is top,
// right, bottom, left.
QString Padding(const Thickness& t) { return Px(t.Top) + ' ' + Px(t.Right) + ' ' + Px(t.Bottom) + ' ' + Px(t.Left); }

// A disabled text colour: the colour at half strength over the panel, as a
// control at half opacity would show it.
QColor HalfOver(const QColor& c, const QColor& background) {
    return QColor((c.red() + background.red()) / 2, (c.green() + background.green()) / 2,
                  (c.blue() + background.blue()) / 2);
}

// How far apart two colours read: the sum of their channels' differences.
int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

ThemeStyler::ThemeStyler(ApplicationResources& resources, QObject* parent) : QObject(parent), resources_(resources) {
    ApplicationResources::SetCurrent(&resources_);
    style_ = new ZamoStyle;
    QApplication::setStyle(style_);
    ThemeLookup::Instance().setResolver([this](std::string_view key, bool dark) -> std::optional<QColor> {
        const auto c = resources_.Find(dark ? ThemeVariant::Dark : ThemeVariant::Light, key);
        if (!c) return std::nullopt;
        return QColor::fromRgba(c->ToArgb());
    });
    resourcesChanged_ = ScopedSubscription(resources_.Changed, [this] { Schedule(); });
    themeChanged_ = ScopedSubscription(ThemeManager::ThemeChanged(), [this](const ThemePreset&) {
        ThemeLookup::Instance().setDarkVariant(resources_.RequestedThemeVariant() == ThemeVariant::Dark);
        ThemeLookup::Instance().announceThemeChanged();
    });
    ThemeLookup::Instance().setDarkVariant(resources_.RequestedThemeVariant() == ThemeVariant::Dark);
    ApplyNow();
}

ThemeStyler::~ThemeStyler() {
    ThemeLookup::Instance().setResolver({});
    if (ApplicationResources::Current() == &resources_) ApplicationResources::SetCurrent(nullptr);
}

void ThemeStyler::Schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_) ApplyNow();
    });
}

void ThemeStyler::Flush() {
    if (pending_) ApplyNow();
}

void ThemeStyler::ApplyNow() {
    pending_ = false;
    QFont font = QApplication::font();
    QStringList families;
    for (const std::string& f : resources_.UiFontFamily()->Families) families << QString::fromStdString(f);
    // Emoji in menus and panels come in colour, not as boxes.
    families << QString::fromLatin1(EmojiFamily);
    font.setFamilies(families);
    font.setPixelSize(int(std::lround(resources_.UiFontSize())));
    QApplication::setFont(font);
    // Labels take the panel size as their class's font, not from the style
    // sheet: a sheet's font-size would override the size a heading or a small
    // note sets for itself, while a widget's own font wins over its class's.
    QFont labels = font;
    labels.setPixelSize(int(std::lround(resources_.PanelFontSize())));
    QApplication::setFont(labels, "QLabel");
    QApplication::setPalette(Palette(resources_));
    qApp->setStyleSheet(StyleSheet(resources_));
    ++applications_;
}

QPalette ThemeStyler::Palette(const ApplicationResources& r) {
    QPalette p;
    const QColor text = Token(r, "text_primary"), panel = Token(r, "bg_panel"), accent = Token(r, "accent");
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Token(r, "bg_recessed"));
    p.setColor(QPalette::AlternateBase, Token(r, "style_surface_alt"));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, Token(r, "style_button"));
    p.setColor(QPalette::ButtonText, Token(r, "style_text"));
    p.setColor(QPalette::Highlight, accent);
    // White on the accent unless the accent is too light for it.
    const auto a = r.Find("accent");
    const bool whiteReads = a && ThemePalettes::WcagContrast(*a, ThemeColor::Rgb(255, 255, 255)) >= 3;
    p.setColor(QPalette::HighlightedText, whiteReads ? QColor(Qt::white) : text);
    p.setColor(QPalette::ToolTipBase, Token(r, "bg_elevated"));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, Token(r, "text_secondary"));
    p.setColor(QPalette::Light, Token(r, "style_button_hover"));
    p.setColor(QPalette::Mid, Token(r, "border_high"));
    p.setColor(QPalette::Dark, Token(r, "border_low"));
    p.setColor(QPalette::Link, accent);
    const QColor disabled = Token(r, "text_disabled");
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QString ThemeStyler::StyleSheet(const ApplicationResources& r) {
    const QString ui = Px(r.UiFontSize()), menu = Px(r.MenuFontSize());
    QString s;
    s += QStringLiteral("QMainWindow, QDialog { background: %1; color: %2; }\n")
             .arg(Name(r, "bg_app"), Name(r, "text_primary"));
    s += QStringLiteral(".QPushButton { font-size: %1; padding: 2px 4px; }\n").arg(ui);
    // The close button of a tab sits flush.
    s += QStringLiteral("QTabBar::close-button { padding: 0px; }\n");
    s += QStringLiteral("QMenuBar { background: %1; color: %2; }\n").arg(Name(r, "bg_panel"), Name(r, "text_primary"));
    s += QStringLiteral("QMenuBar::item { font-size: %1; padding: %2; }\n").arg(menu, Padding(r.DensityMenuPadding()));
    s += QStringLiteral("QMenuBar::item:selected { background: %1; }\n").arg(Name(r, "bg_hover"));
    s += QStringLiteral("QMenu { font-size: %1; background: %2; color: %3; border: 1px solid %4; }\n")
             .arg(menu, Name(r, "menu_bg"), Name(r, "menu_text"), Name(r, "border_low"));
    s += QStringLiteral("QMenu::item:selected { background: %1; }\n").arg(Name(r, "menu_hover"));
    // An entry that cannot run now reads as such.
    s += QStringLiteral("QMenu::item:disabled { color: %1; }\n")
             .arg(HalfOver(Token(r, "menu_text"), Token(r, "menu_bg")).name());
    s += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
             .arg(Name(r, "bg_elevated"), Name(r, "text_primary"), Name(r, "border_low"));
    // A field's box shows while it has no focus, on a dark theme too; the
    // focused one is outlined in the accent.
    s += QStringLiteral("QLineEdit[frame=\"true\"] { background: %1; border: 1px solid %2; border-radius: 2px; }\n")
             .arg(Name(r, "bg_recessed"), Name(r, "border_high"));
    s += QStringLiteral("QLineEdit[frame=\"true\"]:focus { border-color: %1; }\n").arg(Name(r, "accent"));
    s += QStringLiteral(".QCheckBox { padding: 0px; }\n");
    s += QStringLiteral(".QCheckBox:disabled { color: %1; }\n")
             .arg(HalfOver(Token(r, "text_primary"), Token(r, "bg_panel")).name());
    s += QStringLiteral("QToolButton { padding: %1; }\n").arg(Padding(r.DensityButtonPadding()));
    // A checked toggle (Bold, a tool's mode) stands out from the unchecked
    // ones beside it, flat or framed, in every theme: it takes the accent, as
    // a chosen item does, or its hover shade where the accent lies too close
    // to the panel or the face of a button; hovered, it takes the other.
    QColor checked = Token(r, "accent"), hovered = Token(r, "accent_hover");
    const auto apart = [&](const QColor& c) {
        return std::min(Distance(c, Token(r, "bg_panel")), Distance(c, Token(r, "style_button")));
    };
    if (apart(hovered) > apart(checked)) std::swap(checked, hovered);
    s +=
        QStringLiteral("QToolButton:checked { background: %1; color: %2; border: 1px solid %1; border-radius: 3px; }\n")
            .arg(checked.name(), Palette(r).color(QPalette::HighlightedText).name());
    s += QStringLiteral("QToolButton:checked:hover { background: %1; border-color: %1; }\n").arg(hovered.name());
    // A disclosure's checked state is its arrow, open or closed.
    s += QStringLiteral("QToolButton[zamoRole=\"disclosure\"]:checked { background: transparent; border: none; }\n");
    s += QStringLiteral("QStatusBar { background: %1; color: %2; }\n")
             .arg(Name(r, "bg_panel"), Name(r, "text_secondary"));
    return s;
}

}  // namespace zamo
