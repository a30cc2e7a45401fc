/*
 * Registers the application's Qt resources, supplies the frame's style sheet and builds the small
 * widgets the bars are made of, along with the bindings that tie a widget's visibility, text or
 * tooltip to the view model or the language. The style sheet finds its targets by object name and
 * by the dynamic properties zamoClass and zamoRole, so the separators built here get their colour
 * only through the role they set. The bindings go through Binding::Follow and
 * Binding::FollowLanguage, which apply the value at once and again on each change until the widget
 * is destroyed.
 */
#include "app/ChromeWidgets.h"

#include <QLabel>
#include <QToolButton>

#include "app/ViewModelBinding.h"
#include "shell/MainViewModel.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace zamo::Chrome {

void EnsureResources() {
    // The function-local static runs the registration on the first call only; the comma expression
    // gives the void call a value to initialise it with.
    static const bool done = (InitAppResources(), true);
    (void)done;
}

// The rule order matters: the hover rules of caption-btn and caption-close weigh the same, so a
// button carrying both classes turns red only because the caption-close rule comes later.
QString StyleSheet() {
    // The frame's own looks: flat caption buttons (the close button red
    // under the pointer), dimmed disabled history buttons, the bars' lines.
    // Theme colours come on top from the active theme.
    return QStringLiteral(
        "#WorkspaceChrome { background: #1e1f22; }"
        "#TitleBar { background: #2b2d30; border: 1px solid #393b40; }"
        "#TitleBar QLabel, #StatusBar QLabel { color: #a9adb5; }"
        "#TitleBar QMenuBar { background: transparent; color: #dfe1e5; }"
        "#TitleBar QMenuBar::item:selected { background: #3c3f45; }"
        "#CommandSearchHost { background: #1b1c1f; border: 1px solid #393b40; border-radius: 3px; }"
        "#CommandSearchBox { background: transparent; color: #dfe1e5; border: none; font-size: 10px; }"
        "QToolButton[zamoClass~=\"caption-btn\"] { border: none; border-radius: 0; background: transparent; color: #dfe1e5; }"
        "QToolButton[zamoClass~=\"caption-btn\"]:hover { background: #3c3f45; }"
        "QToolButton[zamoClass~=\"caption-close\"]:hover { background: #e81123; }"
        "#SecondaryToolbar { background: #2b2d30; border: none; border-bottom: 1px solid #393b40; }"
        "#SecondaryToolbar QLabel, #SecondaryToolbar QPushButton { color: #dfe1e5; }"
        "#SecondaryToolbar QComboBox { min-height: 20px; max-height: 20px; padding: 0 6px; margin: 0; }"
        "QToolButton[zamoClass~=\"history-button\"]:disabled { opacity: 0.32; }"
        "[zamoRole=\"toolbar-separator\"] { background: #393b40; margin: 0 2px; }"
        "[zamoRole=\"separator\"] { color: #393b40; }"
        "#StatusBar { background: #2b2d30; border: none; border-top: 1px solid #393b40; }"
        "#StatusMessageText { color: #80848c; }"
        "#ZoomPercentBox { background: #1b1c1f; color: #dfe1e5; border: 1px solid #393b40; padding: 0 3px; }"
        "#MainDock { background: #1e1f22; }"
        "#RulerCorner { background: #2b2d30; border-right: 1px solid #393b40; border-bottom: 1px solid #393b40; }"
        "#CommandSearchPopup { background: #2b2d30; border: 1px solid #4a4d55; border-radius: 4px; }"
        "#CommandSearchPopup QScrollArea, #CommandSearchPopup QScrollArea > QWidget > QWidget { background: transparent; }"
        "QPushButton[zamoClass~=\"search-result\"] { background: transparent; border: none; border-radius: 0; text-align: left; }"
        "QPushButton[zamoClass~=\"search-result\"]:hover { background: #3c3f45; }"
        "#SearchResultTitle { color: #dfe1e5; font-size: 11px; font-weight: 600; }"
        "#SearchResultGesture { color: #3d7eff; font-size: 9px; background: #1b1c1f; padding: 1px 4px; border-radius: 2px; }"
        "#SearchResultPath { color: #a9adb5; font-size: 9px; }"
        "#DialogCard { background: #1e1f22; border: 1px solid #393b40; border-radius: 6px; }");
}

QToolButton* IconButton(QWidget* parent, const QString& icon, int width, int height, const std::string& tipKey,
                        const QString& objectName) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/Assets/Icons/") + icon));
    // The icon is a square 8 pixels smaller than the shorter side: a 28 by 22 button gets a 14 by
    // 14 icon.
    button->setIconSize(QSize(std::min(width, height) - 8, std::min(width, height) - 8));
    button->setFixedSize(width, height);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for instance in a text field.
    button->setFocusPolicy(Qt::NoFocus);
    if (!objectName.isEmpty()) button->setObjectName(objectName);
    // An empty key means no tooltip; any other key is looked up now and again on a language
    // change.
    if (!tipKey.empty()) BindTip(button, tipKey);
    return button;
}

QLabel* KeyLabel(QWidget* parent, const std::string& key) {
    auto* label = new QLabel(parent);
    label->setProperty("zamoI18nKey", Binding::ToQt(key));
    // The key is captured by value because the callback outlives this call. Its first run happens
    // inside FollowLanguage, so the label has its text on return.
    Binding::FollowLanguage(label, [label, key] { label->setText(Binding::Localised(key)); });
    return label;
}

QLabel* BarSeparator(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("|"), parent);
    label->setProperty("zamoRole", QStringLiteral("separator"));
    return label;
}

QWidget* ToolbarSeparator(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setFixedSize(1, 14);
    bar->setProperty("zamoRole", QStringLiteral("toolbar-separator"));
    // Lets the widget paint the background from its style sheet rule, which is all that shows of
    // this one-pixel bar.
    bar->setAttribute(Qt::WA_StyledBackground);
    return bar;
}

void BindVisible(QWidget* widget, MainViewModel& viewModel, const std::string& flag, bool negate) {
    Binding::Follow(widget, viewModel, flag, [widget, flag, negate, &viewModel] {
        // A flag the view model does not know reads as false, so the widget is hidden, or shown
        // when negate is set.
        const bool value = Binding::ReadFlag(viewModel, flag, false);
        widget->setVisible(negate ? !value : value);
    });
}

// An unknown property gives an empty label, because ReadText falls back to an empty string.
void BindText(QLabel* label, MainViewModel& viewModel, const std::string& property) {
    Binding::Follow(label, viewModel, property,
                    [label, property, &viewModel] { label->setText(Binding::ToQt(Binding::ReadText(viewModel, property))); });
}

void BindTip(QWidget* widget, const std::string& key) {
    Binding::FollowLanguage(widget, [widget, key] { widget->setToolTip(Binding::Localised(key)); });
}

}  // namespace zamo::Chrome
