#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include <QDialogButtonBox>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zamo {
class FilterBlockedBanner;
class FilterParametersDialogViewModel;
class ICommand;
}  // namespace zamo

namespace zamo::dialog {

// Gives the widget its object name (the automation id tests find it by).
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}
// A label that shows its text as it is: titles and messages may carry file
// or layer names, never markup.
QLabel* PlainLabel(QWidget* parent, const QString& text = {});
// A button labelled from a "Ui." key that follows language switches.
QPushButton* KeyedButton(QWidget* parent, const char* objectName, const char* key, int minimumWidth);
// A dialog's heading: 14 pixels, semibold.
void SetHeadingFont(QLabel* heading);
// The hidden, wrapping red line a prompt shows its refusals in.
QLabel* ErrorLine(QWidget* parent, int pixelSize);
// A dialog's foot buttons in the desktop's order (where the style's button
// box layout puts each role), so every dialog of the window puts them the
// same way. The affirmative button is the default one: Enter takes it
// wherever the focus sits, also on another button, which only Space or a
// click presses. `more` holds further buttons with their role (Don't Save as
// the destructive one, Save as ZAMO as an action). The buttons keep the
// visibility their dialog gives them (a QDialogButtonBox shows every button
// again whenever it lays them out). Each
// carries its role in the property FootRoleProperty.
inline constexpr const char* FootRoleProperty = "footRole";
QWidget* FootButtons(QWidget* parent, QPushButton* affirmative, QPushButton* cancel,
                     std::initializer_list<std::pair<QPushButton*, QDialogButtonBox::ButtonRole>> more = {});
// A dialog's Reset (named ResetButton), which puts its settings back at
// their defaults through `reset`; it goes at the foot in the action role.
QPushButton* ResetButton(QWidget* parent, std::function<void()> reset);
// The row at a dialog's foot: Cancel and the accepting button (the default
// one, labelled from acceptKey) in the desktop's order, each running its
// command, and Reset before them when there is a reset.
QHBoxLayout* CancelAcceptRow(ICommand& cancel, ICommand& accept, const char* acceptObjectName, const char* acceptKey,
                             std::function<void()> reset = {});
// Overwrites a password box's text and empties it; nothing without a box.
void WipeBox(QLineEdit* box);

// The foot of a filter's parameter dialog under `column`: the live preview
// switch, the banner that says why Apply was refused (followed by the
// dialog), then Reset, Cancel and Apply in the desktop's order, each wired
// to the model. Returns the banner.
FilterBlockedBanner* AddFilterDialogFoot(QWidget* owner, QVBoxLayout* column,
                                         const std::shared_ptr<FilterParametersDialogViewModel>& model);

}  // namespace zamo::dialog
