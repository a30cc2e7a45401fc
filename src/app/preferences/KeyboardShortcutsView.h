#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zamo {

class KeyboardShortcutsViewModel;

// Tools > Keyboard Shortcuts…: a filter, the status line, one row per menu
// command (title, menu path, shortcut, Change… and Reset), Reset All and
// Close. While a row captures, every key press goes to the capture, the
// window's own shortcuts included.
class KeyboardShortcutsView : public EditorDialogView {
    Q_OBJECT
public:
    explicit KeyboardShortcutsView(std::shared_ptr<KeyboardShortcutsViewModel> viewModel, QWidget* parent = nullptr);
    ~KeyboardShortcutsView() override;

    const std::shared_ptr<KeyboardShortcutsViewModel>& ViewModel() const { return viewModel_; }
    QLineEdit* filterBox() const { return filter_; }
    QLabel* statusText() const { return status_; }
    QListWidget* shortcutsList() const { return list_; }
    QPushButton* resetAllButton() const { return resetAll_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncRows();
    bool takeKey(QKeyEvent* event);

    std::shared_ptr<KeyboardShortcutsViewModel> viewModel_;
    QLineEdit* filter_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* resetAll_ = nullptr;
};

}  // namespace zamo
