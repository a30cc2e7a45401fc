#pragma once

#include <vector>

#include "shell/MenuModel.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace zamo {

class MainViewModel;

// Builds the shell's declarative menu model into Qt menus bound to the view
// model. Gestures are shown after a tab and never registered as shortcuts;
// localised headers follow the language; commands the view model does not
// offer leave their entries disabled; capability-marked entries are hidden
// where the host lacks the capability.
namespace MenuBuilder {

// Dynamic property names the builder sets, which tests and the command
// search read back.
inline constexpr char KeyProperty[] = "zamoI18nKey";
inline constexpr char CommandProperty[] = "zamoCommand";
inline constexpr char GestureProperty[] = "zamoGesture";
inline constexpr char GeneratedProperty[] = "zamoGenerated";

QMenuBar* BuildMenuBar(MainViewModel& viewModel, MenuHost host, QWidget* parent);
void Populate(QMenu* menu, const std::vector<MenuEntry>& entries, MainViewModel& viewModel);

}  // namespace MenuBuilder

}  // namespace zamo
