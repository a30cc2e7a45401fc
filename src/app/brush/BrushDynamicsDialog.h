#pragma once

#include <QPointer>

#include "app/mvvm/EditorDialogView.h"
#include "app/widgets/PanelControls.h"

class QTabWidget;
class QPushButton;
class QVBoxLayout;

namespace zamo {

class BrushDynamicsViewModel;
class IBindingSource;

// "Brush Tip & Dynamics Editor": the current brush beyond the brush settings
// section, in five tabs (tip geometry, dynamics and stabiliser, paint, colour
// jitter, and the imported dynamics sections of the selected card). Every
// control is bound by property name to the editor's names, so an edit is
// stored as it is made. The view brackets the dynamics' dialog session:
// begun when shown, accepted by Apply & Close, cancelled by Escape or when
// the host takes the view away with the session still open.
class BrushDynamicsDialogView : public EditorDialogView {
    Q_OBJECT
public:
    // A view without the dynamics shows its controls and makes no session calls.
    BrushDynamicsDialogView(BrushDynamicsViewModel* dynamics, IBindingSource* names, QWidget* parent = nullptr);
    ~BrushDynamicsDialogView() override;

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* applyCloseButton() const { return applyClose_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTipTab(QVBoxLayout* column);
    void buildDynamicsTab(QVBoxLayout* column);
    void buildPaintTab(QVBoxLayout* column);
    void buildColorTab(QVBoxLayout* column);
    void buildImportedTab(QVBoxLayout* column);
    void onApplyClose();
    void detach();
    void focusFirstFocusable();

    BrushDynamicsViewModel* viewModel_ = nullptr;
    IBindingSource* names_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPushButton* applyClose_ = nullptr;
    panel::PullList pulls_;
};

}  // namespace zamo
