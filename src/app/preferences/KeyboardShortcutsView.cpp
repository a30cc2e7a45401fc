#include "app/preferences/KeyboardShortcutsView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

#include "app/menus/MenuBuilder.h"
#include "app/menus/QtKeyChord.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"

namespace zamo {
namespace {

// One command: its title over its menu path, its shortcut, Change… and
// (for a command the user rebound) Reset.
QWidget* RowWidget(const ShortcutRow& row, KeyboardShortcutsViewModel& model, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(4, 3, 4, 3);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* title = dialog::PlainLabel(widget, Binding::ToQt(row.Title));
    panel::SetPixelSize(title, 12);
    auto* category = dialog::PlainLabel(widget, Binding::ToQt(row.Category));
    panel::SetPixelSize(category, 10);
    category->setStyleSheet(QStringLiteral("color: rgba(154,160,166,0.8);"));
    names->addWidget(title);
    names->addWidget(category);
    line->addLayout(names, 1);
    auto* shortcut = dialog::PlainLabel(widget, MenuBuilder::GestureDisplay(row.ShortcutDisplay));
    shortcut->setObjectName(QStringLiteral("ShortcutDisplay"));
    panel::SetPixelSize(shortcut, 11, true);
    shortcut->setContentsMargins(10, 0, 10, 0);
    line->addWidget(shortcut);
    auto* change = dialog::KeyedButton(widget, "ChangeButton", "Ui.Change", 0);
    QObject::connect(change, &QPushButton::clicked, widget,
                     [&model, key = row.Key] { model.Guarded([&] { model.BeginCapture(key); }); });
    line->addWidget(change);
    auto* reset = dialog::KeyedButton(widget, "ResetButton", "Ui.Reset", 0);
    reset->setVisible(row.Customized);
    QObject::connect(reset, &QPushButton::clicked, widget,
                     [&model, key = row.Key] { model.Guarded([&] { model.ResetRow(key); }); });
    line->addWidget(reset);
    return widget;
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
KeyboardShortcutsView::~KeyboardShortcutsView() {
    qApp->removeEventFilter(this);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

KeyboardShortcutsView::KeyboardShortcutsView(std::shared_ptr<KeyboardShortcutsViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("KeyboardShortcutsView"));
    KeyboardShortcutsViewModel& model = *viewModel_;
    model.GestureDisplay = [](const std::string& gesture) {
        return MenuBuilder::GestureDisplay(gesture).toStdString();
    };
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(8);

    auto* search = new QHBoxLayout;
    auto* caption = dialog::PlainLabel(this);
    panel::FollowKey(caption, "Ui.Search");
    panel::SetPixelSize(caption, 11);
    search->addWidget(caption);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("ShortcutFilterBox"));
    panel::FollowKey(filter_, "Ui.TypeToFilterCommands", panel::KeyedText::Placeholder);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        viewModel_->Guarded([&] { viewModel_->SetFilterText(text.toStdString()); });
    });
    search->addWidget(filter_, 1);
    root->addLayout(search);

    status_ = dialog::PlainLabel(this);
    status_->setObjectName(QStringLiteral("StatusText"));
    status_->setWordWrap(true);
    panel::SetPixelSize(status_, 11);
    // The model speaks English; the tables give the shown text.
    Binding::Follow(status_, model, "StatusMessage", [this] {
        status_->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->StatusMessage())));
    });
    root->addWidget(status_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ShortcutRowsList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    root->addWidget(list_, 1);
    Binding::Follow(list_, model, "VisibleRows", [this] { syncRows(); });
    syncRows();

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    resetAll_ = dialog::KeyedButton(this, "ResetAllButton", "Ui.ResetAllToDefaults", 0);
    connect(resetAll_, &QPushButton::clicked, this, [this] { viewModel_->Guarded([&] { viewModel_->ResetAll(); }); });
    buttons->addWidget(resetAll_);
    auto* close = dialog::KeyedButton(this, "CloseButton", "Ui.Close", 90);
    connect(close, &QPushButton::clicked, this, [this] { RequestClose(); });
    buttons->addWidget(close);
    root->addLayout(buttons);
    // The capture and Escape are answered here, whichever child has the focus.
    qApp->installEventFilter(this);
    SetInitialFocus(filter_);
}

void KeyboardShortcutsView::syncRows() {
    // The rows are built anew, the focused Change… or Reset with them. Qt
    // would hand the keys on to Reset All below the list, where the next
    // Space drops every custom shortcut: they go to the same row's Change….
    QWidget* focus = window()->focusWidget();
    std::optional<QString> focusedRow;
    for (int i = 0; focus && i < list_->count() && !focusedRow; ++i)
        if (QWidget* widget = list_->itemWidget(list_->item(i)); widget && widget->isAncestorOf(focus))
            focusedRow = list_->item(i)->data(Qt::UserRole).toString();
    if (focusedRow) list_->setFocus(Qt::OtherFocusReason);
    list_->clear();
    for (const ShortcutRow& row : viewModel_->VisibleRows()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, Binding::ToQt(row.Key));
        QWidget* widget = RowWidget(row, *viewModel_, list_);
        item->setSizeHint(widget->sizeHint());
        list_->setItemWidget(item, widget);
        if (focusedRow && *focusedRow == Binding::ToQt(row.Key))
            widget->findChild<QPushButton*>(QStringLiteral("ChangeButton"))->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardShortcutsView::takeKey(QKeyEvent* event) {
    bool taken = false;
    viewModel_->Guarded([&] { taken = viewModel_->HandleKey(QtKeyChord::FromEvent(*event)); });
    if (taken) event->accept();
    return taken;
}

bool KeyboardShortcutsView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && viewModel_->IsCapturing()) {
        // Ctrl+S and the like become the new shortcut, not Save.
        event->accept();
        return true;
    }
    return EditorDialogView::event(event);
}

// Key presses inside this view reach the model before the focused child
// (a button would take Space, the filter box the letters).
bool KeyboardShortcutsView::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return EditorDialogView::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride && viewModel_->IsCapturing()) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape;
        if ((viewModel_->IsCapturing() || escape) && takeKey(key)) return true;
    }
    return EditorDialogView::eventFilter(watched, event);
}

void KeyboardShortcutsView::keyPressEvent(QKeyEvent* event) {
    if (!takeKey(event)) EditorDialogView::keyPressEvent(event);
}

}  // namespace zamo
