#pragma once

// Bindings the AI views share: command buttons, text boxes and combo boxes
// that write an observable model's string property as the user edits them
// and follow it when the model changes it.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "core/Event.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ICommand.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo::aipanel {

// A button labelled from a key that runs the command while it can.
inline QPushButton* CommandButton(QWidget* parent, const char* name, const char* key, ICommand& command) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(28);
    button->setAutoDefault(false);
    panel::FollowKey(button, key);
    panel::SetPixelSize(button, 11);
    const auto sync = [button, &command] { button->setEnabled(command.CanExecute({})); };
    sync();
    auto subscription = std::make_shared<ScopedSubscription>(command.CanExecuteChanged, sync);
    QObject::connect(button, &QObject::destroyed, [subscription] { subscription->Reset(); });
    QObject::connect(button, &QPushButton::clicked, button, [&command] {
        if (command.CanExecute({})) command.Execute({});
    });
    return button;
}

template <typename Model>
using TextGetter = const std::string& (Model::*)() const;
template <typename Model>
using TextSetter = void (Model::*)(const std::string&);

template <typename Model>
void BindLine(QLineEdit* box, Model& model, const char* property, TextGetter<Model> get, TextSetter<Model> set) {
    Binding::Follow(box, model, property, [box, &model, get] {
        const QString text = Binding::ToQt((model.*get)());
        if (box->text() == text) return;
        const QSignalBlocker quiet(box);
        box->setText(text);
    });
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [&model, set](const QString& text) { (model.*set)(text.toStdString()); });
}

template <typename Model>
void BindPlain(QPlainTextEdit* box, Model& model, const char* property, TextGetter<Model> get, TextSetter<Model> set) {
    Binding::Follow(box, model, property, [box, &model, get] {
        const QString text = Binding::ToQt((model.*get)());
        if (box->toPlainText() == text) return;
        const QSignalBlocker quiet(box);
        box->setPlainText(text);
    });
    QObject::connect(box, &QPlainTextEdit::textChanged, box,
                     [box, &model, set] { (model.*set)(box->toPlainText().toStdString()); });
}

// A multi-line box's placeholder from a key, following the language.
inline void FollowPlaceholder(QPlainTextEdit* box, const char* key) {
    Binding::FollowLanguage(box, [box, key] { box->setPlaceholderText(Binding::Localised(key)); });
}

// A status line showing the model's StatusText in the current language.
inline void FollowStatus(QLabel* label, ObservableObject& model, std::function<std::string()> text) {
    const auto show = [label, text] { label->setText(Binding::ToQt(I18nService::Instance().Translate(text()))); };
    Binding::Follow(label, model, "StatusText", show);
    Binding::FollowLanguage(label, show);
}

// Refills a combo box with names, showing `current` (added when missing).
inline void FillCombo(QComboBox* box, const std::vector<std::string>& names, const QString& current) {
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& name : names) box->addItem(Binding::ToQt(name));
    if (!current.isEmpty() && box->findText(current) < 0) box->addItem(current);
    box->setCurrentIndex(current.isEmpty() ? -1 : box->findText(current));
}

}  // namespace zamo::aipanel
