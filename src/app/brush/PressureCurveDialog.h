#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "core/Event.h"
#include "shell/brush/PressureCurveDialogViewModel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zamo {

class PressureCurveEditor;

// The pressure curve dialog's content: presets, the plot, the point list
// with Add and Remove Point, the selected point's boxes, the status line and
// Cancel and OK. OK closes only over valid points; Escape cancels.
class PressureCurveDialog : public QWidget {
    Q_OBJECT
public:
    explicit PressureCurveDialog(QWidget* parent = nullptr);

    PressureCurveDialogViewModel& viewModel() { return model_; }
    bool confirmed() const { return confirmed_; }
    const std::optional<PressureCurve>& result() const { return result_; }

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void onOk();
    void onCancel();

    PressureCurveDialogViewModel model_;
    PressureCurveEditor* editor_ = nullptr;
    QListWidget* points_ = nullptr;
    QLineEdit* xBox_ = nullptr;
    QLineEdit* yBox_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    bool confirmed_ = false;
    std::optional<PressureCurve> result_;
    ScopedSubscription changed_;
};

}  // namespace zamo
