/*
 * Ties Qt widgets and actions to the view model: a value is applied once when it is bound and
 * again when the matching change event fires. Follow and FollowLanguage share SubscribeWhileAlive,
 * which ends the subscription with the widget. Commands are looked up by name, run inside Guarded
 * and decide whether their button or action is enabled. Reads by name try the stored properties
 * first and then the computed ones.
 */
#include "app/ViewModelBinding.h"

#include <QAbstractButton>
#include <QAction>

#include <cmath>

#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::Binding {

namespace {

// Unsubscribes from an event when the widget it serves goes away. A widget
// deleted later may outlive the model that raised the event.
template <typename EventT>
void SubscribeWhileAlive(QObject* context, EventT& event, typename EventT::Handler handler) {
    // Tying the unsubscriber to the destroyed signal is what lets handlers hold plain widget
    // pointers.
    QObject::connect(context, &QObject::destroyed, event.Unsubscriber(event.Subscribe(std::move(handler))));
}

template <typename Target>
void BindCommandTo(Target* target, MainViewModel& viewModel, const std::string& name, CommandParameter parameter,
                   std::string enabledWhen) {
    ICommand* command = viewModel.FindCommand(name);
    if (!command) {
        // No subscription is made for an unknown command, so nothing here enables the target
        // later.
        target->setEnabled(false);
        return;
    }
    auto refresh = [target, command, parameter, enabledWhen, &viewModel] {
        bool enabled = command->CanExecute(parameter);
        // The extra flag can only take the enabled state away, and a flag that cannot be found
        // reads as false.
        if (enabled && !enabledWhen.empty()) enabled = ReadFlag(viewModel, enabledWhen, false);
        target->setEnabled(enabled);
    };
    refresh();
    SubscribeWhileAlive(target, command->CanExecuteChanged, [refresh] { refresh(); });
    if (!enabledWhen.empty()) Follow(target, viewModel, enabledWhen, refresh);
    auto run = [command, parameter, &viewModel] {
        Guarded(viewModel, [&] {
            // Asked again at the click, because the answer may have changed since the last
            // refresh.
            if (command->CanExecute(parameter)) command->Execute(parameter);
        });
    };
    // The branch is chosen at compile time, since the signal of the other class would not compile
    // for this target.
    if constexpr (std::is_same_v<Target, QAction>) {
        QObject::connect(target, &QAction::triggered, target, run);
    } else {
        QObject::connect(target, &QAbstractButton::clicked, target, run);
    }
}

}  // namespace

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void Guarded(MainViewModel& viewModel, const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // The exception ends here as a status message, so a caller that needs to know about
        // failure must record success inside the action.
        viewModel.SetStatusMessage(DescribeException(std::current_exception()));
    }
}

void Follow(QObject* context, ObservableObject& source, std::string name, std::function<void()> apply) {
    // Applied before subscribing, so the widget is right without waiting for a first change.
    apply();
    SubscribeWhileAlive(context, source.PropertyChanged, [name = std::move(name), apply](std::string_view changed) {
        // An empty name follows every property of the source.
        if (name.empty() || changed == name) apply();
    });
}

void FollowLanguage(QObject* context, std::function<void()> apply) {
    apply();
    SubscribeWhileAlive(context, I18nService::Instance().LanguageChanged, [apply] { apply(); });
}

namespace {

// A computed value of the view model of type T, when it has one by that name.
template <typename T>
std::optional<T> Computed(const MainViewModel& viewModel, std::string_view name) {
    std::optional<MainViewModel::ComputedValue> value = viewModel.ReadComputedProperty(name);
    // A computed value of another type counts as missing.
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return std::nullopt;
}

}  // namespace

bool ReadFlag(const MainViewModel& viewModel, std::string_view name, bool fallback) {
    if (const bool* value = viewModel.FindProperty<bool>(name)) return *value;
    return Computed<bool>(viewModel, name).value_or(fallback);
}

std::string ReadText(const MainViewModel& viewModel, std::string_view name) {
    if (const std::string* value = viewModel.FindProperty<std::string>(name)) return *value;
    return Computed<std::string>(viewModel, name).value_or(std::string());
}

std::optional<double> ReadNumber(const MainViewModel& viewModel, std::string_view name) {
    if (const double* d = viewModel.FindProperty<double>(name)) return *d;
    // Floats and integers are widened to double; among computed values only those already of type
    // double count.
    if (const float* f = viewModel.FindProperty<float>(name)) return *f;
    if (const int* i = viewModel.FindProperty<int>(name)) return *i;
    return Computed<double>(viewModel, name);
}

bool WriteNumber(MainViewModel& viewModel, std::string_view name, double value) {
    // Tries the types in turn until one write succeeds. For an integer the value is rounded,
    // halves away from zero: 2.5 is written as 3.
    return viewModel.SetPropertyByName<double>(name, value) ||
           viewModel.SetPropertyByName<float>(name, static_cast<float>(value)) ||
           viewModel.SetPropertyByName<int>(name, static_cast<int>(std::lround(value)));
}

// Qt reads a single ampersand as the mark of a shortcut letter, so "Cut & Paste" is passed as "Cut
// && Paste" to show one.
QString MenuText(const std::string& text) { return ToQt(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString Localised(std::string_view key) { return ToQt(I18nService::Instance().GetString(key)); }

void BindCommand(QAction* action, MainViewModel& viewModel, const std::string& command, CommandParameter parameter,
                 std::string enabledWhen) {
    BindCommandTo(action, viewModel, command, std::move(parameter), std::move(enabledWhen));
}

void BindCommand(QAbstractButton* button, MainViewModel& viewModel, const std::string& command,
                 CommandParameter parameter, std::string enabledWhen) {
    BindCommandTo(button, viewModel, command, std::move(parameter), std::move(enabledWhen));
}

}  // namespace zamo::Binding
