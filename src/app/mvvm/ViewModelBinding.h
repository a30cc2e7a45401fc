#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QObject>
#include <QString>

#include "shell/mvvm/CommandParameter.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ObservableObject.h"

class QAction;
class QAbstractButton;

namespace zamo {

class ICommand;

// The small binder between widgets and the shell's view models: it pushes
// the current value at once and follows the by-name change signals while the
// widget lives. Every call from Qt into the shell goes through Guarded, so
// no exception unwinds through Qt.
namespace Binding {

QString ToQt(std::string_view text);

// Runs `action`; a failure becomes the view model's status message.
void Guarded(IBindingSource& source, const std::function<void()>& action);

// Calls `apply` now and after every change of the property `name` (any
// property when `name` is empty) until `context` is destroyed.
void Follow(QObject* context, ObservableObject& source, std::string name, std::function<void()> apply);
// The same for a name of a binding source, which is checked (see BindingRegistry::Ask).
void Follow(QObject* context, IBindingSource& source, std::string name, std::function<void()> apply);
// A view model that is both follows its checked names.
template <typename Source>
requires(std::is_base_of_v<IBindingSource, Source>&& std::is_base_of_v<ObservableObject, Source>) void Follow(
    QObject* context, Source& source, std::string name, std::function<void()> apply) {
    Follow(context, static_cast<IBindingSource&>(source), std::move(name), std::move(apply));
}

// Calls `apply` now and after every language change until `context` is destroyed.
void FollowLanguage(QObject* context, std::function<void()> apply);

// A boolean property of the view model; `fallback` when it has none.
bool ReadFlag(const IBindingSource& source, std::string_view name, bool fallback);
// The same for a flag the source may lack by design, which is not checked.
std::optional<bool> ReadOptionalFlag(const IBindingSource& source, std::string_view name);
std::string ReadText(const IBindingSource& source, std::string_view name);
// Whether `name` is a boolean property or a computed value that takes writes.
bool IsWritableFlag(const IBindingSource& source, std::string_view name);
// Stores into such a flag; false without one.
bool WriteFlag(IBindingSource& source, std::string_view name, bool value);
// A list of texts the source computes; empty when it has none by that name.
std::vector<std::string> ReadList(const IBindingSource& source, std::string_view name);
// A numeric property (double, float or int); none when there is no such property.
std::optional<double> ReadNumber(const IBindingSource& source, std::string_view name);
// Stores into a numeric property (rounded for an int one) or a numeric
// computed value that takes writes; false without one.
bool WriteNumber(IBindingSource& source, std::string_view name, double value);

// The text of a localisation key, with "&" kept as a character.
QString MenuText(const std::string& text);
QString Localised(std::string_view key);

// What a bound action or button runs, kept on it so that a walk over the
// window can ask each command whether the widget shows its state.
inline constexpr char BoundCommandProperty[] = "zamoBoundCommand";
inline constexpr char BoundParameterProperty[] = "zamoBoundParameter";

// Enables `target` while the command can execute (with `parameter`) and the
// flag `enabledWhen` (when named) holds; a missing command leaves it disabled.
// Triggering runs the command. Works for QAction and QAbstractButton.
void BindCommand(QAction* action, IBindingSource& source, const std::string& command, CommandParameter parameter = {},
                 std::string enabledWhen = {});
void BindCommand(QAbstractButton* button, IBindingSource& source, const std::string& command,
                 CommandParameter parameter = {}, std::string enabledWhen = {});

}  // namespace Binding

}  // namespace zamo
