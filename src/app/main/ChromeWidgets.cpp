/*
 * Makes the small widgets of the window's bars and the style sheet that dresses them. The two
 * halves meet through names: a helper sets an object name or a zamoRole property, and a selector
 * in the sheet picks the widget by it, so a rename has to be done on both sides. Texts, tips and
 * visibility are handed to the Binding functions as callbacks that read the current value whenever
 * they run. EnsureResources has to run before the first icon is loaded, as the icon paths resolve
 * only once the resources are registered.
 */
#include "app/main/ChromeWidgets.h"

#include <QLabel>
#include <QToolButton>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace zamo::Chrome {

void EnsureResources() {
    // The initialiser of a local static runs on the first call only. The comma expression gives
    // the void registration call a value to store.
    static const bool done = (InitAppResources(), true);
    (void)done;
}

// The result holds the theme's colours as they are at the time of the call, so after a theme
// change the sheet has to be built and set again.
QString StyleSheet() {
    // The frame's own looks: flat caption buttons (the close button red
    // under the pointer), dimmed disabled history buttons, the bars' lines.
    // Theme colours come on top from the active theme.
    QString sheet = QStringLiteral(
        "#WorkspaceChrome { background: @bg_app@; }"
        "#TitleBar { background: @bg_panel@; border: 1px solid @border_low@; }"
        "#TitleBar QLabel, #StatusBar QLabel { color: @text_secondary@; }"
        "#TitleBar QMenuBar { background: transparent; color: @text_primary@; }"
        "#TitleBar QMenuBar::item:selected { background: @bg_hover@; }"
        "#CommandSearchHost { background: @bg_recessed@; border: 1px solid @border_low@; border-radius: 3px; }"
        "#CommandSearchBox { background: transparent; color: @text_primary@; border: none; font-size: 10px; }"
        "QToolButton[zamoClass~=\"caption-btn\"] { border: none; border-radius: 0; background: transparent; color: "
        "@text_primary@; }"
        "QToolButton[zamoClass~=\"caption-btn\"]:hover { background: @bg_hover@; }"
        "QToolButton[zamoClass~=\"caption-close\"]:hover { background: #e81123; }"
        "#SecondaryToolbar { background: @bg_panel@; border: none; border-bottom: 1px solid @border_low@; }"
        "#SecondaryToolbar QLabel, #SecondaryToolbar QPushButton { color: @text_primary@; }"
        "#SecondaryToolbar QComboBox { min-height: 20px; max-height: 20px; padding: 0 6px; margin: 0; }"
        "QToolButton[zamoClass~=\"history-button\"]:disabled { opacity: 0.32; }"
        "[zamoRole=\"toolbar-separator\"] { background: @border_low@; margin: 0 2px; }"
        "[zamoRole=\"separator\"] { color: @border_low@; }"
        "#StatusBar { background: @bg_panel@; border: none; border-top: 1px solid @border_low@; }"
        "#StatusMessageText { color: @text_disabled@; }"
        "#ZoomPercentBox { background: @bg_recessed@; color: @text_primary@; border: 1px solid @border_low@; padding: "
        "0 3px; }"
        "#MainDock { background: @bg_app@; }"
        "#RulerCorner { background: @bg_panel@; border-right: 1px solid @border_low@; border-bottom: 1px solid "
        "@border_low@; }"
        "#CommandSearchPopup { background: @bg_panel@; border: 1px solid @border_high@; border-radius: 4px; }"
        "#CommandSearchPopup QScrollArea, #CommandSearchPopup QScrollArea > QWidget > QWidget { background: "
        "transparent; }"
        "QPushButton[zamoClass~=\"search-result\"] { background: transparent; border: none; border-radius: 0; "
        "text-align: left; }"
        "QPushButton[zamoClass~=\"search-result\"]:hover { background: @bg_hover@; }"
        "QPushButton[zamoClass~=\"search-result\"]:checked { background: @bg_active@; }"
        "#SearchResultTitle { color: @text_primary@; font-size: 11px; font-weight: 600; }"
        "#SearchResultGesture { color: @accent@; font-size: 9px; background: @bg_recessed@; padding: 1px 4px; "
        "border-radius: 2px; }"
        "#SearchResultPath { color: @text_secondary@; font-size: 9px; }"
        "#SearchResultTitle:disabled, #SearchResultPath:disabled { color: @text_disabled@; }"
        "#DialogCard { background: @bg_app@; border: 1px solid @border_low@; border-radius: 6px; }");
    // Each @token@ is the active theme's colour; without a theme, the frame's
    // own dark defaults.
    static const std::pair<const char*, const char*> tokens[] = {
        {"bg_app", "#1e1f22"},       {"bg_panel", "#2b2d30"}, {"border_low", "#393b40"},  {"text_secondary", "#a9adb5"},
        {"text_primary", "#dfe1e5"}, {"bg_hover", "#3c3f45"}, {"bg_recessed", "#1b1c1f"}, {"text_disabled", "#80848c"},
        {"border_high", "#4a4d55"},  {"accent", "#3d7eff"},   {"bg_active", "#2e436e"}};
    // The @ at both ends keeps a token from matching part of a longer word. HexArgb writes the
    // alpha first and so keeps translucent colours: the fallback #3d7eff of accent goes in as
    // #ff3d7eff. A token used in the sheet but absent from the table would stay in the text as it
    // is.
    for (const auto& [token, fallback] : tokens)
        sheet.replace(QLatin1Char('@') + QLatin1String(token) + QLatin1Char('@'),
                      ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback))).name(QColor::HexArgb));
    return sheet;
}

QToolButton* IconButton(QWidget* parent, const QString& icon, int width, int height, const std::string& tipKey,
                        const QString& objectName) {
    auto* button = new QToolButton(parent);
    button->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/") + icon));
    // The icon is a square, 8 pixels smaller than the button's shorter side: a 28 × 22 button gets
    // a 14 × 14 icon.
    button->setIconSize(QSize(std::min(width, height) - 8, std::min(width, height) - 8));
    button->setFixedSize(width, height);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, and Tab passes the button by.
    button->setFocusPolicy(Qt::NoFocus);
    if (!objectName.isEmpty()) button->setObjectName(objectName);
    if (!tipKey.empty()) BindTip(button, tipKey);
    return button;
}

QLabel* KeyLabel(QWidget* parent, const std::string& key) {
    auto* label = new QLabel(parent);
    label->setProperty("zamoI18nKey", Binding::ToQt(key));
    // The callback outlives this call, so it holds its own copy of the key rather than the
    // caller's reference.
    Binding::FollowLanguage(label, [label, key] { label->setText(Binding::Localised(key)); });
    return label;
}

QLabel* BarSeparator(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("|"), parent);
    // The sheet's rule for this role sets the text colour, because the line is a character here
    // and not a filled box.
    label->setProperty("zamoRole", QStringLiteral("separator"));
    return label;
}

QWidget* ToolbarSeparator(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setFixedSize(1, 14);
    bar->setProperty("zamoRole", QStringLiteral("toolbar-separator"));
    // Has the style sheet's background painted on this bare widget. The bar has no text or frame,
    // so that background is all there is to see.
    bar->setAttribute(Qt::WA_StyledBackground);
    return bar;
}

void BindVisible(QWidget* widget, IBindingSource& viewModel, const std::string& flag, bool negate) {
    // The view model is captured by reference and has to outlive the binding. With negate set, a
    // true flag hides the widget and a false one shows it. The widget should already have its
    // parent, since setVisible(true) on one without a parent opens it as a window.
    Binding::Follow(widget, viewModel, flag, [widget, flag, negate, &viewModel] {
        const bool value = Binding::ReadFlag(viewModel, flag, false);
        widget->setVisible(negate ? !value : value);
    });
}

void BindText(QLabel* label, IBindingSource& viewModel, const std::string& property) {
    Binding::Follow(label, viewModel, property, [label, property, &viewModel] {
        label->setText(Binding::ToQt(Binding::ReadText(viewModel, property)));
    });
}

void BindTip(QWidget* widget, const std::string& key) {
    Binding::FollowLanguage(widget, [widget, key] { widget->setToolTip(Binding::Localised(key)); });
}

}  // namespace zamo::Chrome
