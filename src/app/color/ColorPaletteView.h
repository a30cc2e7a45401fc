#pragma once

#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "core/Event.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace zamo {

class ColorsViewModel;
class IBindingSource;

// One cell of the palette grid: its "#RRGGBB" colour, drawn at the opacity
// the swatch set gives it.
class PaletteSwatch : public QAbstractButton {
    Q_OBJECT
public:
    PaletteSwatch(QString hex, QWidget* parent);
    const QString& hex() const { return hex_; }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString hex_;
    QColor color_;
    double opacity_ = 1.0;
};

// The palette: 64 fixed swatches under a hex filter and the swatch-set
// selector. A click sets the foreground colour, a right press the
// background colour, Ctrl+click adds the swatch to the selected set or takes
// it out. The selected set dims (no filter) or hides (filter typed) the
// swatches outside it. It keeps nothing but the view model it observes.
class ColorPaletteView : public QWidget {
    Q_OBJECT
public:
    // Shows the swatch sets of `colors`; failures go to `names` (the root).
    explicit ColorPaletteView(ColorsViewModel* colors = nullptr, IBindingSource* names = nullptr,
                              QWidget* parent = nullptr);

    // Follows other colours (or none: either null); the previous ones are let go.
    void setViewModel(ColorsViewModel* colors, IBindingSource* names);
    ColorsViewModel* viewModel() const { return viewModel_; }

    QLineEdit* filterBox() const { return filter_; }
    QComboBox* swatchSetBox() const { return sets_; }
    QToolButton* newSetButton() const { return newSet_; }
    QToolButton* renameSetButton() const { return renameSet_; }
    QToolButton* deleteSetButton() const { return deleteSet_; }
    const std::vector<PaletteSwatch*>& swatches() const { return swatches_; }
    // How many times the grid was refreshed from the view model.
    int refreshCount() const { return refreshes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    void refreshSetNames();

    ColorsViewModel* viewModel_ = nullptr;
    IBindingSource* names_ = nullptr;
    ScopedSubscription subscription_;
    QLineEdit* filter_ = nullptr;
    QComboBox* sets_ = nullptr;
    QToolButton* newSet_ = nullptr;
    QToolButton* renameSet_ = nullptr;
    QToolButton* deleteSet_ = nullptr;
    std::vector<PaletteSwatch*> swatches_;
    int refreshes_ = 0;
};

// Shows a palette over `owner` as the "Palette" dialog; without an owner
// the status message says it needs one.
void OpenColorPalette(ColorsViewModel& colors, IBindingSource& names, QWidget* owner);
// Asks for a swatch set's name ("Swatch Set" dialog) and creates the set, or
// renames the selected one.
void PromptNewSwatchSet(ColorsViewModel& colors, IBindingSource& names, QWidget* owner);
void PromptRenameSwatchSet(ColorsViewModel& colors, IBindingSource& names, QWidget* owner);

}  // namespace zamo
