#pragma once

#include <string>

#include <QString>

class QAbstractButton;
class QLabel;
class QToolButton;
class QWidget;

namespace zamo {

class IBindingSource;

// Small pieces shared by the title bar, the toolbar and the status bar.
namespace Chrome {

// Registers the interface icons (once).
void EnsureResources();
// The style sheet of the frame, the bars and their classes of buttons.
QString StyleSheet();

// A flat button showing the icon ":/Assets/Icons/<icon>" (tinted by the
// style), with a localised tip that follows the language.
QToolButton* IconButton(QWidget* parent, const QString& icon, int width, int height, const std::string& tipKey,
                        const QString& objectName = {});
// A label whose text is a localisation key and follows the language.
QLabel* KeyLabel(QWidget* parent, const std::string& key);
// The "|" separator of the status bar, or the 1 × 14 bar of the toolbar.
QLabel* BarSeparator(QWidget* parent);
QWidget* ToolbarSeparator(QWidget* parent);
// Shows `widget` only while the view-model flag holds (hidden without it).
void BindVisible(QWidget* widget, IBindingSource& viewModel, const std::string& flag, bool negate = false);
// The label shows the view-model text property.
void BindText(QLabel* label, IBindingSource& viewModel, const std::string& property);
// Sets a localised tooltip that follows the language.
void BindTip(QWidget* widget, const std::string& key);

}  // namespace Chrome

}  // namespace zamo
