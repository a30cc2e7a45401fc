#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "shell/menus/MenuModel.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace zamo {

class IBindingSource;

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
// The user's own gesture of an entry (as stored), shown in place of its menu
// gesture.
inline constexpr char CustomGestureProperty[] = "zamoCustomGesture";

QMenuBar* BuildMenuBar(IBindingSource& viewModel, MenuHost host, QWidget* parent);
void Populate(QMenu* menu, const std::vector<MenuEntry>& entries, IBindingSource& viewModel);
// The shown text of a gesture written as in the menu model ("Ctrl+D0"), its
// keys named in the interface language.
QString GestureDisplay(const std::string& gesture);
// The same in the key names of every language ("Ctrl+0"), as the key
// dispatch and the stored shortcuts read gestures.
QString PortableGesture(const std::string& gesture);
// The user's gesture for a shortcut key (CustomShortcutTable::EntryKey), if any.
using CustomGestureLookup = std::function<std::optional<std::string>(std::string_view key)>;
// Shows each entry's custom keyboard shortcut, or its own gesture again where
// the user has none.
void ShowCustomShortcuts(QMenuBar* bar, const CustomGestureLookup& findCustom);

}  // namespace MenuBuilder

}  // namespace zamo
