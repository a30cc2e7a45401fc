#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zamo {

class PsdNotesViewModel;

// Window > Notes: the list of annotation notes with their colour dots, the
// editor of the selected one (author, position, colour, body, open flag),
// Add, Delete, Clear All, Cancel and OK.
class PsdNotesDialog : public EditorDialogView {
    Q_OBJECT
public:
    explicit PsdNotesDialog(std::shared_ptr<PsdNotesViewModel> viewModel, QWidget* parent = nullptr);
    ~PsdNotesDialog() override;

    QListWidget* notesList() const { return list_; }

private:
    void RefreshList();
    void RefreshRow(int row);
    void ShowSelected();

    std::shared_ptr<PsdNotesViewModel> viewModel_;
    QListWidget* list_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* editor_ = nullptr;
    QLineEdit* author_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QCheckBox* open_ = nullptr;
    // The selected note's change notices, while it is selected.
    ScopedSubscription selectedNotes_;
};

}  // namespace zamo
