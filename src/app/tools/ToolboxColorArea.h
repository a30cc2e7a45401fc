#pragma once

#include <string>

#include <QWidget>

class QColorDialog;
class QToolButton;

namespace zamo {

class DockViewModel;
class IBindingSource;
class ToolFlyout;

// The foot of the toolbox: the foreground swatch in front of the background
// one, each opening a colour flyout that edits its colour, and the reset and
// swap buttons, shown while the toolbox is expanded. The colours are bound
// by name; the sizes follow the dock's toolbox.
class ToolboxColorArea : public QWidget {
    Q_OBJECT
public:
    ToolboxColorArea(IBindingSource& viewModel, DockViewModel& dock, QWidget* parent = nullptr);

    QToolButton* foregroundSwatch() const { return foreground_; }
    QToolButton* backgroundSwatch() const { return background_; }
    QWidget* swatchGrid() const { return grid_; }
    QWidget* resetSwapRow() const { return row_; }
    // The colour editor of each swatch's flyout.
    QColorDialog* foregroundEditor() const { return foregroundEditor_; }
    QColorDialog* backgroundEditor() const { return backgroundEditor_; }
    ToolFlyout* foregroundFlyout() const { return foregroundFlyout_; }

private:
    QToolButton* makeSwatch(const char* objectName, const char* tooltipKey, const std::string& colorProperty,
                            QColorDialog*& editor, ToolFlyout*& flyout);
    void layoutSwatches();

    IBindingSource& viewModel_;
    DockViewModel& dock_;
    QWidget* grid_ = nullptr;
    QWidget* row_ = nullptr;
    QToolButton* foreground_ = nullptr;
    QToolButton* background_ = nullptr;
    QColorDialog* foregroundEditor_ = nullptr;
    QColorDialog* backgroundEditor_ = nullptr;
    ToolFlyout* foregroundFlyout_ = nullptr;
    ToolFlyout* backgroundFlyout_ = nullptr;
};

}  // namespace zamo
