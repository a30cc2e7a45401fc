#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "app/panels/LayerEyeSweep.h"
#include "core/Event.h"
#include "shell/panels/LayersViewModel.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zamo {
class IBindingSource;
class SvgIcon;
class ValueSlider;
}  // namespace zamo

namespace zamo {

class LayersPanel;

// One row of the layers panel, bound to one layer row of the view model: it
// follows that row's own change notifications, so a change of one layer
// redraws one row.
class LayerRowWidget : public QWidget {
    Q_OBJECT
public:
    LayerRowWidget(LayersPanel& panel, std::shared_ptr<LayerItemViewModel> row, QWidget* parent);
    const std::shared_ptr<LayerItemViewModel>& row() const { return row_; }
    QToolButton* eye() const { return eye_; }
    QToolButton* lock() const { return lock_; }
    QToolButton* disclosure() const { return disclosure_; }
    QLabel* nameLabel() const { return name_; }
    QLineEdit* renameEditor() const { return rename_; }
    QLabel* thumbnail() const { return thumbnail_; }
    QWidget* maskCell() const { return mask_; }
    QLabel* maskThumbnail() const { return maskThumbnail_; }
    QToolButton* maskToggle() const { return maskToggle_; }
    SvgIcon* folderIcon() const { return folder_; }
    SvgIcon* linkMark() const { return link_; }
    SvgIcon* importNotesBadge() const { return notes_; }
    SvgIcon* effectsBadge() const { return effects_; }
    SvgIcon* typeIcon() const { return typeIcon_; }
    QFrame* colorStrip() const { return colorStrip_; }
    QWidget* effectsBlock() const { return effectsBlock_; }
    QToolButton* effectsDisclosure() const { return effectsDisclosure_; }
    // One switch per effect row, in the row's order.
    const std::vector<QToolButton*>& effectToggles() const { return effectToggles_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(std::string_view property);
    void updateThumbnail();
    void updateMaskThumbnail();
    void rebuildEffectRows();
    void beginRename();
    void finishRename(bool commit);

    LayersPanel& panel_;
    std::shared_ptr<LayerItemViewModel> row_;
    QToolButton* disclosure_ = nullptr;
    QToolButton* eye_ = nullptr;
    QToolButton* lock_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    SvgIcon* folder_ = nullptr;
    QWidget* mask_ = nullptr;
    QLabel* maskThumbnail_ = nullptr;
    QToolButton* maskToggle_ = nullptr;
    SvgIcon* link_ = nullptr;
    QFrame* colorStrip_ = nullptr;
    QLabel* name_ = nullptr;
    SvgIcon* notes_ = nullptr;
    SvgIcon* effects_ = nullptr;
    SvgIcon* typeIcon_ = nullptr;
    QWidget* effectsBlock_ = nullptr;
    QToolButton* effectsDisclosure_ = nullptr;
    QWidget* effectList_ = nullptr;
    std::vector<QToolButton*> effectToggles_;
    std::vector<std::string> effectKinds_;  // what effectToggles_ show
    QLineEdit* rename_ = nullptr;
    bool selected_ = false;
    ScopedSubscription subscription_;
};

// The Layers dock panel: the search and kind filter, the selected layer's
// opacity, fill and blend mode, the rows of the active document (click,
// Ctrl and Shift to select, Alt+eye to solo, drag to reorder or onto a group
// to move into it, double-click the name to rename, beside it to type into a
// text layer or style any other) and the stack commands.
class LayersPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int DragThreshold = 4;

    // `names` serves the other features' names the row menu runs and reads.
    LayersPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent = nullptr);

    LayersViewModel& viewModel() const { return viewModel_; }
    // The row widgets, in the view model's order.
    const std::vector<QPointer<LayerRowWidget>>& rowWidgets() const { return rows_; }
    // How many times the row widgets were made anew (a reorder of the same
    // layers moves them instead).
    int rowRebuildCount() const { return rebuilds_; }
    QFrame* dropIndicator() const { return dropIndicator_; }
    QLineEdit* searchBox() const { return search_; }
    QComboBox* kindFilter() const { return kind_; }
    const std::vector<QToolButton*>& kindButtons() const { return kindButtons_; }
    QLabel* emptyFilterNote() const { return empty_; }
    QScrollArea* scrollArea() const { return scroll_; }
    ValueSlider* opacitySlider() const { return opacity_; }
    QComboBox* blendModeBox() const { return blend_; }
    // The selected layer's lock toggles: all, transparency, paint, position.
    QToolButton* lockAllToggle() const { return lockAll_; }
    QToolButton* lockTransparencyToggle() const { return lockTransparency_; }
    QToolButton* lockPaintToggle() const { return lockPaint_; }
    QToolButton* lockPositionToggle() const { return lockPosition_; }

    // From the row widgets: the pointer state machine of selecting and dragging.
    void rowPressed(LayerRowWidget& row, QMouseEvent& event);
    void rowMoved(QMouseEvent& event);
    void rowReleased(QMouseEvent& event);
    // A sweep over the eyes: the press on a row's eye, then the drag over
    // other rows' eyes (global position), which the sweep follows to its end.
    void eyePressed(LayerRowWidget& row);
    void eyeDragged(QPoint global);
    // A double-click beside the row's name: a text layer opens for typing
    // with the Text tool, an adjustment layer its settings, any other layer
    // its layer style.
    void rowDoubleClicked(LayerRowWidget& row);
    // The gap (0 = above the first row) nearest the point, in the rows'
    // container coordinates, among the rows that are shown.
    int rawBoundaryAt(int y) const;
    // The group row whose middle band is at y and that accepts the source, or -1.
    int intoGroupTargetAt(int y, int sourceIndex) const;
    // The row's menu: selects the row, and each item acts on that row even
    // when the selection moved while the menu was open. The caller owns it.
    QMenu* contextMenuFor(const std::shared_ptr<LayerItemViewModel>& row);

private:
    // The footer's button of new adjustment layers, with its menu of kinds.
    QToolButton* NewAdjustmentLayerButton();
    void rebuildRows();
    void syncSelection();
    void syncFilterState();
    void syncProperties();
    void endDrag();
    int indexOf(const LayerRowWidget* row) const;
    int containerY(const QMouseEvent& event) const;
    void updateDropIndicator(int y);

    LayersViewModel& viewModel_;
    IBindingSource& names_;
    QLineEdit* search_ = nullptr;
    QComboBox* kind_ = nullptr;
    std::vector<QToolButton*> kindButtons_;
    QComboBox* blend_ = nullptr;
    ValueSlider* opacity_ = nullptr;
    ValueSlider* fill_ = nullptr;
    QToolButton* lockAll_ = nullptr;
    QToolButton* lockTransparency_ = nullptr;
    QToolButton* lockPaint_ = nullptr;
    QToolButton* lockPosition_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* container_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    QFrame* dropIndicator_ = nullptr;
    std::vector<QPointer<LayerRowWidget>> rows_;
    int rebuilds_ = 0;
    bool syncing_ = false;

    QPointer<LayerRowWidget> pendingDrag_;
    QPointer<LayerRowWidget> dragSource_;
    QPoint pressPoint_;
    bool dragActive_ = false;

    ScopedSubscription resetSubscription_;
    ScopedSubscription propertySubscription_;
    // Last, so that a sweep the panel's end cuts short is recorded while the
    // rest of the panel still follows the document.
    LayerEyeSweep eyeSweep_{*this};
};

// The provider hook for the dock: the Layers panel of the layers feature.
QWidget* CreateLayersPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent = nullptr);

}  // namespace zamo
