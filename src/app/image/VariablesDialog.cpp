/*
 * Shows the document's variables as rows and edits them through a shared view model. The key and
 * value boxes mirror two input properties of the model; Set or Enter asks the model to store the
 * pair, and a row's button asks it to remove one. The view never changes its rows directly: the
 * model's "Variables" notice leads to RefreshList(), which throws all the rows away and builds
 * them again from the model.
 */
#include "app/image/VariablesDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/image/VariablesDialogViewModel.h"

namespace zamo {

namespace {

// A line box that writes every edit into the model's property and takes
// the model's value (Set empties both boxes).
void BindBox(QLineEdit* box, VariablesDialogViewModel& model, const char* name,
             const std::string& (VariablesDialogViewModel::*read)() const,
             void (VariablesDialogViewModel::*write)(const std::string&)) {
    // Typing comes back here as well: the edit is written to the model, whose notice finds the
    // same text in the box and returns. Calling setText then would move the cursor to the end
    // while the user is typing in the middle of a word.
    Binding::Follow(box, model, name, [box, &model, read] {
        const QString text = Binding::ToQt((model.*read)());
        if (box->text() == text) return;
        const QSignalBlocker quiet(box);
        box->setText(text);
    });
    // textChanged also fires for setText, which is why the function above blocks signals. The
    // handler keeps a reference to the model, so the box must go before the model does.
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [&model, write](const QString& text) { (model.*write)(text.toStdString()); });
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
VariablesView::~VariablesView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

VariablesView::VariablesView(std::shared_ptr<VariablesDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // The parameter was moved from in the initializer list, so the null test is on the member,
    // before the model is dereferenced.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("VariablesView"));
    VariablesDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(0);

    auto* heading = dialog::PlainLabel(this);
    panel::FollowKey(heading, "Ui.DocumentVariables");
    panel::SetPixelSize(heading, 14, true);
    heading->setContentsMargins(0, 0, 0, 10);
    root->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("VariablesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("VariablesList"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    scroll->setWidget(list_);
    root->addWidget(scroll, 1);

    auto* entry = new QGridLayout;
    entry->setContentsMargins(0, 8, 0, 0);
    key_ = new QLineEdit(this);
    key_->setObjectName(QStringLiteral("KeyBox"));
    panel::FollowKey(key_, "Ui.VariableKeyPlaceholder", panel::KeyedText::Placeholder);
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("ValueBox"));
    panel::FollowKey(value_, "Ui.VariableValuePlaceholder", panel::KeyedText::Placeholder);
    BindBox(key_, model, "KeyInput", &VariablesDialogViewModel::KeyInput, &VariablesDialogViewModel::SetKeyInput);
    BindBox(value_, model, "ValueInput", &VariablesDialogViewModel::ValueInput,
            &VariablesDialogViewModel::SetValueInput);
    QPushButton* set = dialog::KeyedButton(this, "SetButton", "Ui.SetVariable", 60);
    // In a QDialog, Enter may press an auto-default button. Enter in the boxes has its own handler
    // below, so this button stays out of that and the key has one meaning there.
    set->setAutoDefault(false);
    connect(set, &QPushButton::clicked, this, [this] { viewModel_->SetCommand().Execute({}); });
    // Enter in either box stores the pair, as Set does.
    for (QLineEdit* box : {key_, value_})
        connect(box, &QLineEdit::returnPressed, this, [this] { viewModel_->AddVariable(); });
    entry->addWidget(key_, 0, 0);
    entry->addWidget(value_, 0, 1);
    entry->addWidget(set, 0, 2);
    entry->setColumnStretch(0, 1);
    entry->setColumnStretch(1, 1);
    entry->setHorizontalSpacing(8);
    root->addLayout(entry);

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->OkCommand(), "OkButton", "Ui.OK");
    buttons->setContentsMargins(0, 10, 0, 0);
    root->addLayout(buttons);

    // Comes after the layout is built, as RefreshList() works on rows_ and list_.
    Binding::Follow(list_, model, "Variables", [this] { RefreshList(); });
    SetInitialFocus(key_);
}

void VariablesView::RefreshList() {
    // A row's × may be the sender being served: rows leave the list at once
    // and are deleted once the event loop is back.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // The stretch at the end is a layout item without a widget, hence the test.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt passes the item to the caller, and deleting a layout item does not delete its
        // widget. That is why the widget is dealt with separately above.
        delete item;
    }
    const DocumentVariables& variables = viewModel_->Variables();
    if (variables.empty()) {
        auto* empty = dialog::PlainLabel(list_);
        empty->setObjectName(QStringLiteral("EmptyVariablesLine"));
        panel::FollowKey(empty, "Ui.NoVariablesDefined");
        empty->setStyleSheet(QStringLiteral("color: #808080; font-style: italic; font-size: 11px;"));
        empty->setContentsMargins(4, 8, 0, 0);
        rows_->addWidget(empty);
    }
    for (const auto& [key, value] : variables) {
        auto* row = new QWidget(list_);
        row->setObjectName(QStringLiteral("VariableRow"));
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 2, 0, 2);
        auto* keyText = dialog::PlainLabel(row, Binding::ToQt(key));
        keyText->setObjectName(QStringLiteral("VariableKey"));
        keyText->setStyleSheet(QStringLiteral("font-weight: 500;"));
        keyText->setContentsMargins(4, 0, 4, 0);
        auto* valueText = dialog::PlainLabel(row, Binding::ToQt(value));
        valueText->setObjectName(QStringLiteral("VariableValue"));
        valueText->setStyleSheet(QStringLiteral("color: #778899;"));
        valueText->setContentsMargins(4, 0, 4, 0);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("RemoveVariableButton"));
        remove->setText(QStringLiteral("\u00D7"));
        remove->setFixedSize(28, 28);
        // The model's list is rebuilt by the removal: the key is copied.
        connect(remove, &QToolButton::clicked, this, [this, key = key] { viewModel_->RemoveVariable(key); });
        grid->addWidget(keyText, 0, 0, Qt::AlignVCenter);
        grid->addWidget(valueText, 0, 1, Qt::AlignVCenter);
        grid->addWidget(remove, 0, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        rows_->addWidget(row);
    }
    // Keeps the rows at the top. The stretch is an item like the rows: two variables give three
    // items, and the next refresh takes out all three, so stretches do not pile up.
    rows_->addStretch(1);
}

}  // namespace zamo
