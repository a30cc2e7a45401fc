/*
 * Builds the shared pieces of a dialog directly on the view passed in. Column comes first, since
 * it installs the layout that ValueRow and AddFoot then extend, and AddFoot comes last so that the
 * buttons end up at the bottom. Texts are set inside callbacks given to Binding::FollowLanguage,
 * so they are translated afresh whenever the callback runs.
 */
#include "app/filters/AdjustmentDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "shell/i18n/AdjustmentTitles.h"
#include "shell/i18n/I18nService.h"

namespace zamo::adjustment_dialog {

QString Translated(const std::string& english) { return Binding::ToQt(I18nService::Instance().Translate(english)); }

void FollowEnglish(QLabel* label, std::string english) {
    // The callback outlives this call, so it holds its own copy of the English text.
    Binding::FollowLanguage(label, [label, english] { label->setText(Translated(english)); });
}

QVBoxLayout* Column(QWidget* view, const std::string& title, const std::string& filterId) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    QLabel* heading = dialog::Named(dialog::PlainLabel(view), "AdjustmentTitle");
    dialog::SetHeadingFont(heading);
    heading->setContentsMargins(0, 0, 0, 12);
    // The title is resolved inside the callback, not once beforehand, so the heading changes with
    // the language. Both strings are captured by copy.
    Binding::FollowLanguage(heading, [heading, title, filterId] {
        heading->setText(Binding::ToQt(AdjustmentTitles::Resolve(filterId, title)));
    });
    column->addWidget(heading);
    return column;
}

QLabel* ValueRow(QWidget* view, QVBoxLayout* column, const std::string& caption, size_t ordinal) {
    auto* row = new QGridLayout;
    row->setContentsMargins(0, 6, 0, 2);
    // The string behind c_str() lives only until the end of this statement, so Named must not keep
    // the pointer.
    QLabel* label = dialog::Named(dialog::PlainLabel(view), ("AdjustmentCaption" + std::to_string(ordinal)).c_str());
    FollowEnglish(label, caption);
    QLabel* value = dialog::Named(dialog::PlainLabel(view), ("AdjustmentValue" + std::to_string(ordinal)).c_str());
    QFont strong = value->font();
    strong.setWeight(QFont::Medium);
    value->setFont(strong);
    value->setStyleSheet(QStringLiteral("color: #6495ED;"));
    row->addWidget(label, 0, 0);
    row->addWidget(value, 0, 1, Qt::AlignRight);
    // The caption's column takes the spare width, which pushes the value to the right edge.
    row->setColumnStretch(0, 1);
    column->addLayout(row);
    return value;
}

void AddFoot(QWidget* view, QVBoxLayout* column, std::function<void()> apply, std::function<void()> cancel,
             std::function<void()> reset) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 14, 0, 0);
    QPushButton* applyButton = dialog::KeyedButton(view, "ApplyButton", "Ui.Apply", 85);
    QPushButton* cancelButton = dialog::KeyedButton(view, "CancelButton", "Ui.Cancel", 85);
    // Without a reset function no button is made, and FootButtons receives a null entry in its
    // place.
    QPushButton* resetButton = reset ? dialog::ResetButton(view, std::move(reset)) : nullptr;
    buttons->addWidget(
        dialog::FootButtons(view, applyButton, cancelButton, {{resetButton, QDialogButtonBox::ActionRole}}));
    column->addLayout(buttons);
    // The view is the connection's context object, so the handlers are disconnected when it is
    // destroyed and cannot run on a dead view.
    QObject::connect(applyButton, &QPushButton::clicked, view, std::move(apply));
    QObject::connect(cancelButton, &QPushButton::clicked, view, std::move(cancel));
}

}  // namespace zamo::adjustment_dialog
