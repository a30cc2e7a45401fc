/*
 * Provides the shared prompts, a notice, a password prompt and two name prompts, with the
 * coroutines that show a view and wait for it to close. A prompt checks its input on OK, stores
 * the answer in its own members and then calls RequestClose. The opener reads that answer after
 * the wait, so the view has to survive until then. Cancel and Escape share one path that clears
 * the answer before closing.
 */
#include "app/mvvm/CommonPrompts.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/SecureWipe.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/OptionalText.h"
#include "shell/mvvm/TaskSource.h"

namespace zamo {

using panel::FollowKey;
using panel::KeyedText;
using panel::SetPixelSize;
using panel::SetTextColor;
using panel::Tr;

namespace {

using dialog::ErrorLine;
using dialog::PlainLabel;
using dialog::WipeBox;

QPushButton* Button(QWidget* parent, const char* objectName, const char* key, int minimumWidth) {
    return dialog::KeyedButton(parent, objectName, key, minimumWidth);
}

// The notice keeps its fixed size: a message taller than the room left
// (a batch's failures, a list of files) scrolls rather than being cut off.
// It asks for the wrapped text's full height, and may be given less.
class MessageScroll final : public QScrollArea {
public:
    explicit MessageScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("MessageScroll"));
        setFrameShape(QFrame::NoFrame);
        // The label must follow the viewport's width, or it would not wrap to the space available;
        // with no horizontal bar, overlong lines could not be reached.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
    }
    // Asks for the height the text needs when wrapped to the current viewport width. Before the
    // viewport has a width, the text's own preferred width stands in.
    QSize sizeHint() const override {
        const QWidget* text = widget();
        // The label is set only after construction, so a hint may be asked for while there is
        // none.
        if (!text) return QScrollArea::sizeHint();
        const int width = viewport()->width() > 0 ? viewport()->width() : text->sizeHint().width();
        return {text->sizeHint().width(), text->heightForWidth(width)};
    }
    // A zero minimum lets the layout squeeze the area below its text's height, at which point the
    // vertical scroll bar takes over.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // The hint's height depends on the width, so a new width needs a new layout pass. Height
        // changes are ignored, since they do not alter the hint.
        if (event->oldSize().width() != event->size().width()) updateGeometry();
    }
};

}  // namespace

// The dialog is created and released here, while the view is left to the caller. `title` is taken
// by value so that the coroutine owns its text.
Task<> ShowEditorDialog(IEditorDialogHost& host, EditorDialogView* view, QString title, int width, int height,
                        bool canResize) {
    auto* dialog = new EditorDialog(view, std::move(title), width, height, canResize, true);
    host.ShowDialogAsync(dialog);
    // The wait is on the dialog's own closing, not on what ShowDialogAsync returns.
    co_await dialog->WhenClosed();
    // Deletion is put off to the event loop, because the coroutine may resume from inside one of
    // the dialog's own handlers.
    dialog->deleteLater();
}

// ---- Message ----

MessageDialogView::MessageDialogView(QWidget* parent) : EditorDialogView(parent) {
    setObjectName(QStringLiteral("MessageDialogView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    // This stretch and the one at the end centre the notice vertically when there is room to
    // spare.
    column->addStretch(1);
    title_ = PlainLabel(this, ResolveLocalizedText("Ui.Notice", QStringLiteral("Notice")));
    title_->setObjectName(QStringLiteral("TitleBlock"));
    SetPixelSize(title_, 14, true);
    SetTextColor(title_, "TextPrimaryBrush", "#E6E6E6");
    message_ = PlainLabel(this, ResolveLocalizedText("Ui.MessageText", QStringLiteral("Message text")));
    message_->setObjectName(QStringLiteral("MessageBlock"));
    message_->setWordWrap(true);
    SetPixelSize(message_, 12);
    SetTextColor(message_, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(title_);
    auto* scroll = new MessageScroll(this);
    // The scroll area becomes the label's parent here, replacing the view.
    scroll->setWidget(message_);
    column->addWidget(scroll);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    QPushButton* ok = Button(this, "OkButton", "Ui.OK", 85);
    row->addWidget(dialog::FootButtons(this, ok, nullptr));
    column->addLayout(row);
    column->addStretch(1);
    connect(ok, &QPushButton::clicked, this, [this] { RequestClose(); });
}

// The delegated constructor builds the controls with the default texts, which are then replaced,
// so both labels exist by the time they are set.
MessageDialogView::MessageDialogView(const QString& title, const QString& message, QWidget* parent)
    : MessageDialogView(parent) {
    title_->setText(title);
    message_->setText(message);
}

QString MessageDialogView::NoticeTitle() const { return title_->text(); }

QString MessageDialogView::NoticeMessage() const { return message_->text(); }

QString MessageDialogView::ResolveLocalizedText(const char* key, const QString& fallback) {
    // Without an application object the tables are not consulted at all, and the fallback is
    // returned.
    if (!QCoreApplication::instance()) return fallback;
    const std::string text = I18nService::Instance().GetString(key);
    // A key missing from every table comes back as itself.
    if (text.empty() || text == key) return fallback;
    return QString::fromStdString(text);
}

// The view has no parent, so it is released here after the wait. QPointer turns null if something
// else destroyed the view in the meantime, which prevents a second deletion.
Task<> ShowMessageAsync(IEditorDialogHost& host, const QString& title, const QString& message, int width, int height) {
    QPointer<MessageDialogView> view = new MessageDialogView(title, message);
    co_await ShowEditorDialog(host, view, title, width, height);
    if (view) view->deleteLater();
}

Task<> ShowMessageAsync(QWidget* owner, const QString& title, const QString& message) {
    auto* window = new QDialog(owner);
    // The window deletes itself on closing and takes the view with it, so neither may be touched
    // after the wait below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("MessageDialog"));
    window->setWindowTitle(title);
    window->setFixedSize(420, 170);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new MessageDialogView(title, message, window);
    layout->addWidget(view);
    // The view only asks to be closed; this connection makes OK close the window.
    QObject::connect(view, &EditorDialogView::CloseRequested, window, &QDialog::close);
    TaskSource<bool> closed;
    if (owner) {
        window->setWindowModality(Qt::WindowModal);
        // Closing a QDialog emits finished, which completes the wait. The lambda holds a copy of
        // `closed`, so copies of a TaskSource must share one result for this to work.
        QObject::connect(window, &QDialog::finished, window, [closed](int) mutable { closed.SetResult(true); });
    } else {
        // The result is set before the window is shown, so the wait below ends at once and the
        // notice stays open on its own.
        closed.SetResult(true);
    }
    window->show();
    co_await closed.GetTask();
}

// ---- Password ----

PasswordDialogView::PasswordDialogView(PasswordDialogMode mode, QWidget* parent)
    : EditorDialogView(parent), mode_(mode) {
    setObjectName(QStringLiteral("PasswordDialogView"));
    // Any mode other than Encrypt is laid out as decryption.
    const bool decrypt = mode != PasswordDialogMode::Encrypt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);
    auto* title = PlainLabel(this);
    title->setObjectName(QStringLiteral("TitleBlock"));
    FollowKey(title, decrypt ? "Ui.EnterDecryptionPassword" : "Ui.EnterEncryptionPassword");
    SetPixelSize(title, 14, true);
    SetTextColor(title, "TextPrimaryBrush", "#E6E6E6");
    column->addWidget(title);
    auto* warning = new QFrame(this);
    warning->setObjectName(QStringLiteral("WarningBorder"));
    warning->setFrameShape(QFrame::StyledPanel);
    auto* warningLayout = new QVBoxLayout(warning);
    warningLayout->setContentsMargins(10, 10, 10, 10);
    auto* warningText = PlainLabel(warning);
    warningText->setObjectName(QStringLiteral("WarningText"));
    FollowKey(warningText, "Ui.NoteEncryptedImagesAreSavedWithoutLossAsRawEncry");
    warningText->setWordWrap(true);
    QFont italic = warningText->font();
    italic.setItalic(true);
    italic.setPixelSize(11);
    warningText->setFont(italic);
    SetTextColor(warningText, "TextSecondaryBrush", "#A0A0A0");
    warningLayout->addWidget(warningText);
    column->addWidget(warning);
    auto* caption = PlainLabel(this);
    FollowKey(caption, "Ui.Password");
    SetTextColor(caption, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(caption);
    password1_ = new QLineEdit(this);
    password1_->setObjectName(QStringLiteral("PasswordBox"));
    password1_->setEchoMode(QLineEdit::Password);
    column->addWidget(password1_);
    auto* confirmPanel = new QWidget(this);
    confirmPanel->setObjectName(QStringLiteral("ConfirmPanel"));
    auto* confirmLayout = new QVBoxLayout(confirmPanel);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    confirmLayout->setSpacing(4);
    auto* confirmCaption = PlainLabel(confirmPanel);
    FollowKey(confirmCaption, "Ui.ConfirmPassword");
    SetTextColor(confirmCaption, "TextSecondaryBrush", "#A0A0A0");
    password2_ = new QLineEdit(confirmPanel);
    password2_->setObjectName(QStringLiteral("ConfirmPasswordBox"));
    password2_->setEchoMode(QLineEdit::Password);
    confirmLayout->addWidget(confirmCaption);
    confirmLayout->addWidget(password2_);
    column->addWidget(confirmPanel);
    error_ = ErrorLine(this, 11);
    column->addWidget(error_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 0);
    QPushButton* ok = Button(this, "OkButton", "Ui.OK", 80);
    QPushButton* cancel = Button(this, "CancelButton", "Ui.Cancel", 80);
    row->addWidget(dialog::FootButtons(this, ok, cancel));
    column->addLayout(row);
    // Both modes build every control and only hide what they do not need. OkClick and Forget can
    // therefore use the second box without a null check.
    warning->setVisible(!decrypt);
    confirmPanel->setVisible(!decrypt);
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Enter in either box does the same as the OK button, including the checks.
    for (QLineEdit* box : {password1_, password2_})
        connect(box, &QLineEdit::returnPressed, this, [this] { OkClick(); });
}

// Wipes a password that the opener never collected. The boxes are child widgets and still exist
// here, because Qt deletes children after this body has run.
PasswordDialogView::~PasswordDialogView() { Forget(); }

void PasswordDialogView::ShowError(const char* message) {
    error_->setText(QString::fromStdString(I18n::Text(message)));
    error_->show();
}

void PasswordDialogView::OkClick() {
    // A second click or Enter after success would find the boxes already wiped and report an empty
    // password, so it is ignored.
    if (confirmed_) return;
    const QString text = password1_->text();
    // Trimming serves only this test. Three spaces are refused, while " a " is accepted and kept
    // with its spaces.
    if (text.trimmed().isEmpty()) {
        ShowError("Password cannot be empty.");
        return;
    }
    // When decrypting, the second box is hidden and stays empty, so comparing the two would refuse
    // every password.
    if (mode_ == PasswordDialogMode::Encrypt && text != password2_->text()) {
        ShowError("Passwords do not match.");
        return;
    }
    // The answer is complete before RequestClose, since the opener may read it as soon as the
    // dialog has closed. The text is copied before the boxes are wiped.
    confirmed_ = true;
    password_ = text.toStdString();
    WipeBox(password1_);
    WipeBox(password2_);
    RequestClose();
}

// Also takes back an answer that OK had already accepted: Confirmed turns false and the password
// is wiped.
void PasswordDialogView::CancelClick() {
    confirmed_ = false;
    Forget();
    RequestClose();
}

// Can be called repeatedly, and the destructor calls it again. `confirmed_` is left alone, so
// after the opener calls this, Confirmed may still be true while Password is none.
void PasswordDialogView::Forget() {
    // The overwrite must come before reset, which would free the string's memory with the
    // characters still in it.
    if (password_) SecureWipe(*password_);
    password_.reset();
    WipeBox(password1_);
    WipeBox(password2_);
}

// Escape takes the Cancel path, so the password is wiped before the dialog closes.
bool PasswordDialogView::CancelOnEscape() {
    CancelClick();
    return true;
}

// ---- Name prompts ----

NamePromptView::NamePromptView(Texts texts, const std::string& suggestedName,
                               const std::vector<std::string>& takenNames, QWidget* parent)
    : EditorDialogView(parent), texts_(texts), taken_(takenNames.begin(), takenNames.end()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* grid = new QGridLayout;
    auto* caption = PlainLabel(this);
    FollowKey(caption, "Ui.Name");
    grid->addWidget(caption, 0, 0, Qt::AlignVCenter);
    grid->setHorizontalSpacing(12);
    nameBox_ = new QLineEdit(QString::fromStdString(suggestedName), this);
    nameBox_->setObjectName(QStringLiteral("NameBox"));
    nameBox_->setFixedWidth(200);
    grid->addWidget(nameBox_, 0, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    error_ = ErrorLine(this, 12);
    column->addWidget(error_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    QPushButton* cancel = Button(this, "CancelButton", "Ui.Cancel", 80);
    QPushButton* ok = Button(this, "OkButton", "Ui.OK", 80);
    cancel->setProperty("class", QStringLiteral("secondary"));
    ok->setProperty("class", QStringLiteral("primary"));
    row->addWidget(dialog::FootButtons(this, ok, cancel));
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(nameBox_, &QLineEdit::returnPressed, this, [this] { OkClick(); });
}

void NamePromptView::ShowError(const QString& message) {
    error_->setText(message);
    error_->show();
}

void NamePromptView::OkClick() {
    // Once a name is accepted, further clicks or Enter presses do nothing, so the result cannot
    // change while the dialog closes.
    if (confirmed_) return;
    // The trimmed name is what gets checked and stored: " Ink " is compared and returned as "Ink",
    // and a name of spaces counts as empty.
    const std::string name(Trim(nameBox_->text().toStdString()));
    if (name.empty()) {
        ShowError(QString::fromStdString(I18n::Text(texts_.EmptyName)));
        // A refusal leaves the dialog open with the typed text in place, ready to be corrected.
        return;
    }
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two: 32 of them fit, while 33 make 66 and are refused.
    if (Utf16Length(name) > 64) {
        ShowError(QString::fromStdString(I18n::Text("The name must be at most 64 characters.")));
        return;
    }
    // The comparison is exact, so "Ink" and "ink" are different names. The set was copied at
    // construction and does not see names taken later.
    if (taken_.contains(name)) {
        ShowError(QString::fromStdString(I18n::Text(texts_.TakenName)));
        return;
    }
    confirmed_ = true;
    // Stored before RequestClose, because the opener reads the result once the dialog has closed.
    result_ = name;
    RequestClose();
}

// Drops any accepted name, so Result is none whenever Confirmed is false.
void NamePromptView::CancelClick() {
    confirmed_ = false;
    result_.reset();
    RequestClose();
}

bool NamePromptView::CancelOnEscape() {
    CancelClick();
    return true;
}

void NamePromptView::showEvent(QShowEvent* event) {
    // Runs at every show, not just the first: the box keeps its text, but gets the focus with all
    // of it selected.
    EditorDialogView::showEvent(event);
    // Typing replaces the suggested name.
    nameBox_->setFocus(Qt::OtherFocusReason);
    nameBox_->selectAll();
}

// Differs from the base only in its two messages and its object name. The messages are given in
// the order empty, then taken. NamePromptView keeps bare pointers to them, so they must be string
// literals or live as long as the view.
SwatchSetNameDialogView::SwatchSetNameDialogView(const std::string& suggestedName,
                                                 const std::vector<std::string>& takenNames, QWidget* parent)
    : NamePromptView({"Enter a name for the swatch set.", "That name is already used by another swatch set."},
                     suggestedName, takenNames, parent) {
    setObjectName(QStringLiteral("SwatchSetNameDialogView"));
}

// Follows the same pattern with the preset's messages; the checks and the handling of the answer
// are all inherited.
WorkspacePresetNameView::WorkspacePresetNameView(const std::string& suggestedName,
                                                 const std::vector<std::string>& takenNames, QWidget* parent)
    : NamePromptView({"Enter a name for the workspace preset.", "That name is already used by another preset."},
                     suggestedName, takenNames, parent) {
    setObjectName(QStringLiteral("WorkspacePresetNameView"));
}

}  // namespace zamo
