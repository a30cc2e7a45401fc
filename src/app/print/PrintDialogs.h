#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QWidget;

namespace zamo {

class ContactSheetDialogViewModel;
class PrintDialogViewModel;
struct PrintDestinationChoice;

// File > Print…: paper, orientation, scaling, margin, caption, scale and the
// destination over the print dialog's model, with the live layout summary.
// Print confirms only settings the model accepts; otherwise its error line
// shows why and the dialog stays open.
class PrintDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreviewSide = 240;
    static constexpr int PreferredWidth = 800;
    static constexpr int PreferredHeight = 470;

    explicit PrintDialogView(std::shared_ptr<PrintDialogViewModel> model, QWidget* parent = nullptr);
    ~PrintDialogView() override;

    const std::shared_ptr<PrintDialogViewModel>& ViewModel() const { return model_; }
    // Set by a successful Print; Cancel and the close box leave it false.
    bool Confirmed() const { return confirmed_; }
    bool TryConfirm();

private:
    void Refresh();
    void PaintPreview(QPrinter& printer);

    std::shared_ptr<PrintDialogViewModel> model_;
    ScopedSubscription changed_;
    bool confirmed_ = false;
    QWidget* customRow_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* error_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* printedSize_ = nullptr;
    bool previewQueued_ = false;
};

// File > Contact Sheet…: page, unit, resolution, grid, gutters, captions and
// the destination, with the live preview. Escape cancels; Enter confirms
// nothing (neither button is a default one).
class ContactSheetDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 480;
    static constexpr int PreferredHeight = 470;

    explicit ContactSheetDialogView(std::shared_ptr<ContactSheetDialogViewModel> model, QWidget* parent = nullptr);

    const std::shared_ptr<ContactSheetDialogViewModel>& ViewModel() const { return model_; }
    bool Confirmed() const { return confirmed_; }
    void OkClick();
    void CancelClick();

protected:
    bool CancelOnEscape() override;

private:
    void Refresh();

    std::shared_ptr<ContactSheetDialogViewModel> model_;
    ScopedSubscription changed_;
    bool confirmed_ = false;
    QLabel* previewText_ = nullptr;
    QLabel* previewDetail_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace zamo
