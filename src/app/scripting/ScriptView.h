#pragma once

#include <memory>
#include <string>

#include "app/mvvm/EditorDialogView.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zamo {

class ScriptPanelViewModel;

// The script editor: the program text with its highlighting, the run, stop,
// clear and example buttons, the command reference and the script writer's
// chat settings, bound to its model; outcomes show in the panel at the top.
class ScriptView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit ScriptView(std::shared_ptr<ScriptPanelViewModel> viewModel, QWidget* parent = nullptr);
    ~ScriptView() override;

    ScriptPanelViewModel& ViewModel() const { return *viewModel_; }
    void OnCloseClicked() { RequestClose(); }

protected:
    // Escape closes the editor only while it holds the script it opened
    // with: a stray Escape would drop the user's own script.
    void keyPressEvent(QKeyEvent* event) override;
    // The script box's own keys: Tab indents with spaces, which the
    // language splits words at (a tab it does not), and Ctrl+Enter runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildActions();
    QWidget* BuildReference();
    QWidget* BuildAssistant();
    void SyncModels();

    std::shared_ptr<ScriptPanelViewModel> viewModel_;
    std::string openedWith_;
    QFrame* errorPanel_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* hintText_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QComboBox* models_ = nullptr;
    QPlainTextEdit* prompt_ = nullptr;
};

}  // namespace zamo
