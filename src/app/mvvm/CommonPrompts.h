#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "app/mvvm/EditorDialogView.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/mvvm/Task.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace zamo {

class IEditorDialogHost;

// Wraps `view` in a modal editor dialog of the given size, shows it through
// `host` and ends when it has closed; the caller then reads the view's
// answer. The view stays the caller's.
Task<> ShowEditorDialog(IEditorDialogHost& host, EditorDialogView* view, QString title, int width, int height,
                        bool canResize = false);

// A short notice with one OK button.
class MessageDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    // "Notice" / "Message text" in the current language.
    explicit MessageDialogView(QWidget* parent = nullptr);
    // The texts are shown as given: callers translate them beforehand.
    MessageDialogView(const QString& title, const QString& message, QWidget* parent = nullptr);

    QString NoticeTitle() const;
    QString NoticeMessage() const;

    // The text of a "Ui." key, or the fallback when no table has it.
    static QString ResolveLocalizedText(const char* key, const QString& fallback);

private:
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
};

// Shows a notice through the host at 420 × 170 (or the given size).
Task<> ShowMessageAsync(IEditorDialogHost& host, const QString& title, const QString& message, int width = 420,
                        int height = 170);
// A notice window owned by `owner`, which ends when it has closed; without
// an owner it is an ordinary window and the task ends at once.
Task<> ShowMessageAsync(QWidget* owner, const QString& title, const QString& message);

// Asks for an image password: twice when encrypting, once when decrypting.
// It checks the input only; the opener reads Confirmed and Password.
class PasswordDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit PasswordDialogView(PasswordDialogMode mode = PasswordDialogMode::Encrypt, QWidget* parent = nullptr);
    ~PasswordDialogView() override;

    PasswordDialogMode Mode() const { return mode_; }
    bool Confirmed() const { return confirmed_; }
    // Exactly as typed; none until OK succeeds.
    const std::optional<std::string>& Password() const { return password_; }
    // Wipes the accepted password and the boxes: the opener calls it as soon
    // as the password has been handed to the encryption.
    void Forget();

    void OkClick();
    void CancelClick();

protected:
    bool CancelOnEscape() override;

private:
    void ShowError(const char* message);

    PasswordDialogMode mode_;
    bool confirmed_ = false;
    std::optional<std::string> password_;
    QLineEdit* password1_ = nullptr;
    QLineEdit* password2_ = nullptr;
    QLabel* error_ = nullptr;
};

// A name that must not clash with the names already in use.
class NamePromptView : public EditorDialogView {
    Q_OBJECT
public:
    struct Texts {
        const char* EmptyName;
        const char* TakenName;
    };

    bool Confirmed() const { return confirmed_; }
    // The accepted name, trimmed; none after Cancel or Escape.
    const std::optional<std::string>& Result() const { return result_; }
    QLineEdit* NameBox() const { return nameBox_; }
    QLabel* ErrorText() const { return error_; }

    void OkClick();
    void CancelClick();
    void ShowError(const QString& message);

protected:
    NamePromptView(Texts texts, const std::string& suggestedName, const std::vector<std::string>& takenNames,
                   QWidget* parent);
    bool CancelOnEscape() override;
    void showEvent(QShowEvent* event) override;

private:
    Texts texts_;
    std::set<std::string> taken_;
    bool confirmed_ = false;
    std::optional<std::string> result_;
    QLineEdit* nameBox_ = nullptr;
    QLabel* error_ = nullptr;
};

class SwatchSetNameDialogView final : public NamePromptView {
    Q_OBJECT
public:
    explicit SwatchSetNameDialogView(const std::string& suggestedName = {},
                                     const std::vector<std::string>& takenNames = {}, QWidget* parent = nullptr);
};

class WorkspacePresetNameView final : public NamePromptView {
    Q_OBJECT
public:
    explicit WorkspacePresetNameView(const std::string& suggestedName = {},
                                     const std::vector<std::string>& takenNames = {}, QWidget* parent = nullptr);
};

}  // namespace zamo
