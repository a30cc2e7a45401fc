/*
 * Builds the two overlapping colour swatches with their flyout editors, plus the reset and swap
 * buttons, and ties them to view model properties by name. makeSwatch wires a swatch both ways: an
 * edit in the flyout is written to the bound property, and a change of the property restyles the
 * swatch and moves the editor, with a shared flag breaking the loop. Sizes come from the dock and
 * are applied by layoutSwatches, which needs the grid and both swatches to exist.
 */
#include "app/tools/ToolboxColorArea.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/color/ColorBindings.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolboxPanel.h"
#include "app/widgets/SvgIcon.h"
#include "shell/dock/DockViewModel.h"

namespace zamo {

namespace {

// fromRgba keeps the alpha byte, which a QColor made straight from the integer would drop:
// 0x80FF0000 stays half-transparent red.
QColor FromArgb(uint32_t argb) { return QColor::fromRgba(argb); }

uint32_t ToArgb(const QColor& color) { return static_cast<uint32_t>(color.rgba()); }

// Opaque black stands in when the view model finds no such property, so callers need no null
// check.
uint32_t ReadColor(const IBindingSource& viewModel, const std::string& name) {
    const uint32_t* value = viewModel.FindProperty<uint32_t>(name);
    return value != nullptr ? *value : 0xFF000000u;
}

}  // namespace

ToolboxColorArea::ToolboxColorArea(IBindingSource& viewModel, DockViewModel& dock, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), dock_(dock) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 4);
    column->setSpacing(0);
    // The grid gets no layout: the swatches overlap, so layoutSwatches places them by hand.
    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("ToolboxSwatchGrid"));
    column->addWidget(grid_, 0, Qt::AlignHCenter);
    // The background swatch is made first so that the foreground one lies on top.
    background_ = makeSwatch("ToolboxBackgroundSwatch", "Ui.BackgroundColor", "SecondaryColor", backgroundEditor_,
                             backgroundFlyout_);
    foreground_ =
        makeSwatch("ToolboxForegroundSwatch", "Ui.ForegroundColor", "BrushColor", foregroundEditor_, foregroundFlyout_);

    row_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(row_);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(4);
    QToolButton* reset =
        MakeIconButton(row_, "ToolboxResetColorsButton", "/Assets/Icons/color-reset.svg", 10, "Ui.ResetColorsD");
    QToolButton* swap =
        MakeIconButton(row_, "ToolboxSwapColorsButton", "/Assets/Icons/color-swap.svg", 10, "Ui.SwapColorsX");
    Binding::BindCommand(reset, viewModel_, "ResetDefaultColorsCommand");
    Binding::BindCommand(swap, viewModel_, "SwapColorsCommand");
    buttons->addWidget(reset);
    buttons->addWidget(swap);
    column->addWidget(row_, 0, Qt::AlignHCenter);

    // The callbacks use the row and both swatches, so they are bound after these are made.
    Binding::Follow(this, viewModel_, "IsToolboxExpanded", [this] {
        row_->setVisible(dock_.ToolboxColumn().IsToolboxExpanded());
        layoutSwatches();
    });
    // The compact density uses smaller swatches while the toolbox is wide.
    Binding::Follow(this, viewModel_, "UiDensity", [this] { layoutSwatches(); });
}

// The language callbacks keep tooltipKey as a bare pointer, so it has to outlive the swatch; the
// constructor passes string literals.
QToolButton* ToolboxColorArea::makeSwatch(const char* objectName, const char* tooltipKey,
                                          const std::string& colorProperty, QColorDialog*& editor,
                                          ToolFlyout*& flyout) {
    auto* swatch = new QToolButton(grid_);
    swatch->setObjectName(QString::fromLatin1(objectName));
    Binding::FollowLanguage(swatch, [swatch, tooltipKey] { swatch->setToolTip(Binding::Localised(tooltipKey)); });

    flyout = new ToolFlyout(swatch);
    auto* content = new QVBoxLayout(flyout);
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(6);
    auto* title = new QLabel(flyout);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    Binding::FollowLanguage(title, [title, tooltipKey] { title->setText(Binding::Localised(tooltipKey)); });
    content->addWidget(title);
    editor = new QColorDialog(flyout);
    // A dialog is a window of its own by default; as a plain widget it sits in the flyout's
    // layout.
    editor->setWindowFlags(Qt::Widget);
    // Edits apply at once, so there is nothing to confirm; a native dialog could not be embedded
    // here.
    editor->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    content->addWidget(editor);

    ToolFlyout* opened = flyout;
    QObject::connect(swatch, &QToolButton::clicked, opened, [opened] { opened->toggle(); });
    QColorDialog* picker = editor;
    // Escape and Enter end the editor as they end a dialog, which hides it:
    // here they close the flyout, the colour as edited, and the editor stays
    // for the next opening, which would otherwise show an empty flyout.
    QObject::connect(picker, &QDialog::finished, opened, [picker, opened] {
        picker->show();
        opened->hide();
    });
    // Every change the editor makes goes straight into the colour; the
    // guard keeps the echo of our own write from moving the editor.
    auto writing = std::make_shared<bool>(false);
    QObject::connect(
        picker, &QColorDialog::currentColorChanged, swatch, [this, colorProperty, writing](const QColor& c) {
            if (*writing) return;
            *writing = true;
            Binding::Guarded(viewModel_, [&] { viewModel_.SetPropertyByName<uint32_t>(colorProperty, ToArgb(c)); });
            *writing = false;
        });
    Binding::Follow(swatch, viewModel_, colorProperty, [this, swatch, picker, colorProperty, writing] {
        const QColor color = FromArgb(ReadColor(viewModel_, colorProperty));
        // Restyled before the guard is checked, so the swatch also follows colours picked in its
        // own editor.
        ApplySwatchStyle(swatch, ReadColor(viewModel_, colorProperty), 2);
        if (*writing) return;
        *writing = true;
        // setCurrentColor emits currentColorChanged; with the flag set, the handler above returns
        // and nothing is written back.
        picker->setCurrentColor(color);
        *writing = false;
    });
    return swatch;
}

// Puts the foreground in the top left corner and the background in the bottom right. With a grid
// of 30, a front of 20 and a back of 18, the background starts at 12 and the two overlap by 8
// pixels.
void ToolboxColorArea::layoutSwatches() {
    const int gridSize = static_cast<int>(dock_.ToolboxColumn().SwatchGridSize());
    const int front = static_cast<int>(dock_.ToolboxColumn().SwatchForegroundSize());
    const int back = static_cast<int>(dock_.ToolboxColumn().SwatchBackgroundSize());
    grid_->setFixedSize(gridSize, gridSize + 2);
    foreground_->setFixedSize(front, front);
    foreground_->move(0, 0);
    background_->setFixedSize(back, back);
    background_->move(gridSize - back, gridSize - back);
}

}  // namespace zamo
