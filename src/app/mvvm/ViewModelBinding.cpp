/*
 * Connects widgets to view models by property and command name. Following a name applies the
 * current value at once, then subscribes to the change event and applies again when that name is
 * raised, until the context widget is destroyed. The read and write helpers try a stored property
 * first and fall back to a computed value from the registry. Command binding builds on both: the
 * flag and CanExecute set the enabled state, and a click runs the command through Guarded, which
 * turns an exception into a reported failure.
 */
#include "app/mvvm/ViewModelBinding.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariant>

#include <cmath>

#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::Binding {

namespace {

// Unsubscribes from an event when the widget it serves goes away. A widget
// deleted later may outlive the model that raised the event.
template <typename EventT>
void SubscribeWhileAlive(QObject* context, EventT& event, typename EventT::Handler handler) {
    QObject::connect(context, &QObject::destroyed, event.Unsubscriber(event.Subscribe(std::move(handler))));
}

// Shared by both BindCommand overloads. The lambdas hold the command as a raw pointer and the
// source by reference, so both must be alive whenever the target is triggered or a change is
// raised.
template <typename Target>
void BindCommandTo(Target* target, IBindingSource& source, const std::string& name, CommandParameter parameter,
                   std::string enabledWhen) {
    source.Bindings().Ask(name);
    // Set ahead of the command lookup, so a widget whose command is missing still carries the name
    // it was bound to.
    target->setProperty(BoundCommandProperty, ToQt(name));
    target->setProperty(BoundParameterProperty, QVariant::fromValue(parameter));
    ICommand* command = source.FindCommand(name);
    if (!command) {
        target->setEnabled(false);
        return;
    }
    auto refresh = [target, command, parameter, enabledWhen, &source] {
        bool enabled = command->CanExecute(parameter);
        // A flag the source lacks reads as false, so a wrong name in enabledWhen keeps the target
        // disabled.
        if (enabled && !enabledWhen.empty()) enabled = ReadFlag(source, enabledWhen, false);
        target->setEnabled(enabled);
    };
    refresh();
    SubscribeWhileAlive(target, command->CanExecuteChanged, [refresh] { refresh(); });
    // Follow calls refresh once more straight away; that only sets the same state again.
    if (!enabledWhen.empty()) Follow(target, source, enabledWhen, refresh);
    auto run = [command, parameter, &source] {
        Guarded(source, [&] {
            // Asked again at the moment of the click, because the enabled state is only as fresh
            // as the last change event.
            if (command->CanExecute(parameter)) command->Execute(parameter);
        });
    };
    if constexpr (std::is_same_v<Target, QAction>) {
        QObject::connect(target, &QAction::triggered, target, run);
    } else {
        QObject::connect(target, &QAbstractButton::clicked, target, run);
    }
}

}  // namespace

// The length is passed along because a string_view need not end in a null character.
QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void Guarded(IBindingSource& source, const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        source.ReportBindingFailure(DescribeException(std::current_exception()));
    }
}

// The first apply runs before the subscription and outside Guarded: if it throws, the exception
// reaches the caller and nothing is subscribed.
void Follow(QObject* context, ObservableObject& source, std::string name, std::function<void()> apply) {
    apply();
    SubscribeWhileAlive(context, source.PropertyChanged, [name = std::move(name), apply](std::string_view changed) {
        if (name.empty() || changed == name) apply();
    });
}

void Follow(QObject* context, IBindingSource& source, std::string name, std::function<void()> apply) {
    // An empty name stands for every property, so there is no single name to check.
    if (!name.empty()) source.Bindings().Ask(name);
    apply();
    SubscribeWhileAlive(context, source.BindingChanged(), [name = std::move(name), apply](std::string_view changed) {
        if (name.empty() || changed == name) apply();
    });
}

void FollowLanguage(QObject* context, std::function<void()> apply) {
    apply();
    SubscribeWhileAlive(context, I18nService::Instance().LanguageChanged, [apply] { apply(); });
}

namespace {

// A computed value of the source of type T, when it has one by that name.
template <typename T>
std::optional<T> Computed(const IBindingSource& source, std::string_view name) {
    std::optional<BindingValue> value = source.ReadComputedProperty(name);
    // The held type must match exactly: a value held as a string gives none when a bool is asked
    // for.
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return std::nullopt;
}

}  // namespace

std::optional<bool> ReadOptionalFlag(const IBindingSource& source, std::string_view name) {
    if (const bool* value = source.FindProperty<bool>(name)) return *value;
    return Computed<bool>(source, name);
}

bool ReadFlag(const IBindingSource& source, std::string_view name, bool fallback) {
    source.Bindings().Ask(name);
    return ReadOptionalFlag(source, name).value_or(fallback);
}

bool IsWritableFlag(const IBindingSource& source, std::string_view name) {
    if (!source.Bindings().Ask(name)) return false;
    if (source.FindProperty<bool>(name)) return true;
    const BoundName* entry = source.Bindings().Find(name);
    // A computed flag counts as writable only if it has a Write function and currently yields a
    // bool.
    return entry->Write && Computed<bool>(source, name).has_value();
}

bool WriteFlag(IBindingSource& source, std::string_view name, bool value) {
    // The registry is tried only when no stored bool property took the value.
    return source.SetPropertyByName<bool>(name, value) || source.Bindings().Write(name, BindingValue(value));
}

std::string ReadText(const IBindingSource& source, std::string_view name) {
    source.Bindings().Ask(name);
    if (const std::string* value = source.FindProperty<std::string>(name)) return *value;
    return Computed<std::string>(source, name).value_or(std::string());
}

std::vector<std::string> ReadList(const IBindingSource& source, std::string_view name) {
    source.Bindings().Ask(name);
    return Computed<std::vector<std::string>>(source, name).value_or(std::vector<std::string>());
}

std::optional<double> ReadNumber(const IBindingSource& source, std::string_view name) {
    source.Bindings().Ask(name);
    if (const double* d = source.FindProperty<double>(name)) return *d;
    if (const float* f = source.FindProperty<float>(name)) return *f;
    // An int widens to double without loss; a float or int property is thus read through the same
    // call as a double one.
    if (const int* i = source.FindProperty<int>(name)) return *i;
    return Computed<double>(source, name);
}

// Tries double, float, then int, and stops at the first that accepts. For an int property
// std::lround rounds halves away from zero, so 2.5 is stored as 3 and -2.5 as -3. The registry is
// written only if the name currently computes a double.
bool WriteNumber(IBindingSource& source, std::string_view name, double value) {
    source.Bindings().Ask(name);
    return source.SetPropertyByName<double>(name, value) ||
           source.SetPropertyByName<float>(name, static_cast<float>(value)) ||
           source.SetPropertyByName<int>(name, static_cast<int>(std::lround(value))) ||
           (Computed<double>(source, name) && source.Bindings().Write(name, BindingValue(value)));
}

// Qt takes a single "&" in menu text as a shortcut marker, so "Cut & Paste" becomes "Cut && Paste"
// and is displayed with one "&".
QString MenuText(const std::string& text) { return ToQt(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString Localised(std::string_view key) { return ToQt(I18nService::Instance().GetString(key)); }

void BindCommand(QAction* action, IBindingSource& source, const std::string& command, CommandParameter parameter,
                 std::string enabledWhen) {
    BindCommandTo(action, source, command, std::move(parameter), std::move(enabledWhen));
}

void BindCommand(QAbstractButton* button, IBindingSource& source, const std::string& command,
                 CommandParameter parameter, std::string enabledWhen) {
    BindCommandTo(button, source, command, std::move(parameter), std::move(enabledWhen));
}

}  // namespace zamo::Binding
