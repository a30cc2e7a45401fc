/*
 * Builds the border dialog and ties its controls to one BorderFilterDialogViewModel, which holds
 * the values. Data runs in a loop: a widget's signal calls a model setter, and a Binding::Follow
 * callback registered under a property name reads the getter back into the widget. The two combo
 * boxes block their signals during that refresh, so a model change is not sent back as a user
 * edit. Rows that belong to certain border types are tied to SelectedTypeIndex and ask a model
 * predicate whether to show. Both colours come from one card builder, steered by a table of names
 * and member pointers.
 */
#include "app/filters/BorderFilterView.h"

#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/BoundControls.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

using Model = BorderFilterDialogViewModel;

// Unpacks 0xAARRGGBB. QColor takes alpha as its last argument, so the top byte goes there:
// 0x80FF0000 becomes red 255, green 0, blue 0, alpha 128. The last shift needs no mask, because an
// unsigned shift by 24 leaves just the top byte.
QColor ToColor(uint32_t argb) {
    return QColor(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                  static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

// The inverse of ToColor: red 255 with alpha 128 packs to 0x80FF0000. Each component is widened to
// uint32_t before it is shifted, because an alpha of 128 or more moved up 24 bits does not fit a
// signed 32-bit int.
uint32_t FromColor(const QColor& colour) {
    return (static_cast<uint32_t>(colour.alpha()) << 24) | (static_cast<uint32_t>(colour.red()) << 16) |
           (static_cast<uint32_t>(colour.green()) << 8) | static_cast<uint32_t>(colour.blue());
}

void PaintSwatch(QPushButton* button, uint32_t argb) {
    // HexArgb keeps the alpha in the style sheet colour, so 0x80FF0000 is written as "#80ff0000";
    // the default name format would drop it and show a translucent colour as opaque.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid palette(mid); "
                                         "border-radius: 2px; }")
                              .arg(ToColor(argb).name(QColor::HexArgb)));
}

// A labelled row of the view: caption in a 120 px column, the control after.
QWidget* CaptionRow(QWidget* owner, const char* key, QWidget* control) {
    auto* row = new QWidget(owner);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(row);
    panel::FollowKey(caption, key);
    panel::SetPixelSize(caption, 13, true);
    // valueRow reserves the same 120 px for its first grid column. Change both together, or the
    // controls of the two kinds of row no longer line up.
    caption->setFixedWidth(120);
    layout->addWidget(caption);
    layout->addWidget(control, 1);
    return row;
}

// One colour: the hex text, the picker and the palette, each writing the
// colour through set; the swap button (for the primary card) is given.
struct ColourSide {
    // Prefix of the card's object names: "Primary" yields PrimaryCard, PrimaryHex, PrimaryPicker
    // and PrimarySwatch0 onwards. It is not shown to the user.
    const char* Name;
    const char* Key;
    // The two property names given to Binding::Follow: this one repaints the picker button,
    // HexProperty refills the text field. They are plain strings, so the compiler does not notice
    // a misspelt one.
    const char* ColorProperty;
    const char* HexProperty;
    // Accessors as member pointers, so ColourCard can serve either colour without knowing which
    // one it has. The signatures, const references included, have to match the model's methods
    // exactly.
    const uint32_t& (Model::*Color)() const;
    const std::string& (Model::*Hex)() const;
    void (Model::*SetColor)(const uint32_t&);
    void (Model::*SetHex)(const std::string&);
};

// Builds one card and returns it for the caller to place. The model comes in twice: the reference
// serves the short handlers, while the shared pointer is captured by those around the colour
// dialog, which thereby keep the model alive themselves. swap may be null, in which case the
// header simply ends after the stretch.
QFrame* ColourCard(QWidget* owner, Model& model, const std::shared_ptr<Model>& shared, const ColourSide& side,
                   QPushButton* swap) {
    auto* card = new QFrame(owner);
    card->setObjectName(QString::fromLatin1(side.Name) + QStringLiteral("Card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(card);
    panel::FollowKey(caption, side.Key);
    panel::SetPixelSize(caption, 13, true);
    auto* hex = new QLineEdit(card);
    hex->setObjectName(QString::fromLatin1(side.Name) + QStringLiteral("Hex"));
    hex->setFixedWidth(95);
    panel::FollowKey(hex, "Ui.HexCode", panel::KeyedText::ToolTip);
    // side is captured by value, here and in the handlers below, because the callers pass a braced
    // temporary that is gone once the card is built.
    Binding::Follow(hex, model, side.HexProperty, [hex, &model, side] {
        const QString text = Binding::ToQt((model.*side.Hex)());
        // Identical text is left alone: setText would move the cursor to the end while the user is
        // still typing in the middle.
        if (hex->text() == text) return;
        const QSignalBlocker quiet(hex);
        hex->setText(text);
    });
    // textEdited fires for user edits but not for setText, so the refresh above cannot come back
    // through here. Each keystroke passes the text on as it stands, so the model's setter also
    // receives half-typed values.
    QObject::connect(hex, &QLineEdit::textEdited, hex,
                     [&model, side](const QString& text) { (model.*side.SetHex)(text.toStdString()); });
    auto* picker = new QPushButton(card);
    picker->setObjectName(QString::fromLatin1(side.Name) + QStringLiteral("Picker"));
    picker->setFixedSize(40, 26);
    panel::FollowKey(picker, "Ui.OpenFullColorPaletteWheel", panel::KeyedText::ToolTip);
    Binding::Follow(picker, model, side.ColorProperty,
                    [picker, &model, side] { PaintSwatch(picker, (model.*side.Color)()); });
    QObject::connect(picker, &QPushButton::clicked, picker, [picker, shared, side] {
        // A new dialog for each click, starting from the model's colour at that moment. The picker
        // is its parent, so it cannot outlive the card, and WA_DeleteOnClose frees it as soon as
        // it is closed instead of letting dialogs pile up.
        auto* editor = new QColorDialog(ToColor(((*shared).*side.Color)()), picker);
        editor->setObjectName(QStringLiteral("BorderColorDialog"));
        editor->setOption(QColorDialog::ShowAlphaChannel);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // colorSelected comes only when the user accepts, so cancelling the dialog leaves the
        // model's colour as it was.
        QObject::connect(editor, &QColorDialog::colorSelected, picker,
                         [shared, side](const QColor& colour) { ((*shared).*side.SetColor)(FromColor(colour)); });
        // open() returns at once and does not wait for a choice. That is why the dialog lives on
        // the heap and the result arrives through the signal connected above.
        editor->open();
    });
    header->addWidget(caption);
    header->addSpacing(10);
    header->addWidget(hex);
    header->addWidget(picker);
    header->addStretch(1);
    // The button was created under another parent; it moves to the card when the header is added
    // to the card's column below.
    if (swap) header->addWidget(swap);
    column->addLayout(header);
    auto* paletteCaption = new QLabel(card);
    panel::FollowKey(paletteCaption, "Ui.ColorPalette");
    panel::SetPixelSize(paletteCaption, 10);
    column->addWidget(paletteCaption);
    auto* palette = new QGridLayout;
    palette->setSpacing(3);
    // Serves both as the number in the object name and as the grid column. After the loop it
    // equals the number of swatches.
    int at = 0;
    for (const BorderSwatch& swatch : Model::PresetSwatches()) {
        auto* button = new QPushButton(card);
        button->setObjectName(QString::fromLatin1(side.Name) + QStringLiteral("Swatch%1").arg(at));
        button->setFixedSize(26, 22);
        button->setToolTip(Binding::ToQt(swatch.Name));
        PaintSwatch(button, swatch.Argb);
        // The colour is copied into the handler, so a click does not depend on the swatch list or
        // the loop variable. It goes through the same setter as the picker, and the picker's
        // repaint is left to the binding.
        QObject::connect(button, &QPushButton::clicked, button,
                         [&model, side, argb = swatch.Argb] { (model.*side.SetColor)(argb); });
        palette->addWidget(button, 0, at++);
    }
    // The empty column after the last swatch takes the spare width and keeps the swatches together
    // on the left. With 10 swatches they fill columns 0 to 9 and column 10 stretches.
    palette->setColumnStretch(at, 1);
    column->addLayout(palette);
    return card;
}

}  // namespace

// Deletes the child widgets while viewModel_ still exists. Left to the QWidget base destructor,
// they would go after the members, although their callbacks use this and a reference to the model.
// Only direct children are listed, since each deletes its own descendants and a recursive list
// would delete those twice.
BorderFilterView::~BorderFilterView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

BorderFilterView::BorderFilterView(std::shared_ptr<BorderFilterDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // Tests the member because the parameter has already been moved from and is empty. This has to
    // come before the dereference below and before any widget or binding exists.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("BorderFilterView"));
    Model& model = *viewModel_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the viewport; without it the body would keep its own size
    // and the stretching controls would not use the space.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* root = new QVBoxLayout(body);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // Shows a row while the chosen type reads it.
    const auto showFor = [this, &model](QWidget* row, bool (Model::*shown)() const) {
        // One property drives the visibility of each row registered here. A predicate that also
        // depended on some other property would not be asked again when that one changes.
        Binding::Follow(row, model, "SelectedTypeIndex",
                        [this, row, shown] { row->setVisible((viewModel_.get()->*shown)()); });
    };

    auto* type = new QComboBox(body);
    type->setObjectName(QStringLiteral("BorderTypeCombo"));
    // Filled before the change handler is connected: adding the first item to an empty combo
    // selects it and emits currentIndexChanged, which would otherwise overwrite the model's type
    // with 0. The row number is used directly as the model's index.
    for (const BorderTypeItem& item : Model::BorderTypes()) type->addItem(Binding::ToQt(item.DisplayName));
    Binding::Follow(type, model, "SelectedTypeIndex", [this, type] {
        // Without the blocker, setting the index here would call SetSelectedTypeIndex from within
        // the model's own notification.
        const QSignalBlocker quiet(type);
        type->setCurrentIndex(viewModel_->SelectedTypeIndex());
    });
    connect(type, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports -1 when nothing is selected; that is not a type and is kept from the model.
        if (index >= 0) viewModel_->SetSelectedTypeIndex(index);
    });
    root->addWidget(CaptionRow(body, "Ui.BorderType", type));

    QCheckBox* newLayer = dialog::BoundCheck(
        body, model, "CreateOnNewLayer", "CreateOnNewLayerCheck", "Ui.CreateOnNewLayer",
        [this] { return viewModel_->CreateOnNewLayer(); }, [this](bool on) { viewModel_->SetCreateOnNewLayer(on); });
    panel::FollowKey(newLayer, "Ui.KeepsTheOriginalLayerAndRendersTheBorderEffectOn", panel::KeyedText::ToolTip);
    panel::SetPixelSize(newLayer, 13, true);
    root->addWidget(newLayer);

    auto* position = new QComboBox(body);
    position->setObjectName(QStringLiteral("BorderPositionCombo"));
    for (const BorderPositionItem& item : Model::Positions()) position->addItem(Binding::ToQt(item.DisplayName));
    Binding::Follow(position, model, "SelectedPosition", [this, position] {
        const QSignalBlocker quiet(position);
        // The enum's numeric value is used as the combo row, and the handler below casts the row
        // back. Positions() therefore has to list its items in enum order from 0; reordering one
        // without the other would select the wrong position.
        position->setCurrentIndex(static_cast<int>(viewModel_->SelectedPosition()));
    });
    connect(position, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) viewModel_->SetSelectedPosition(static_cast<BorderPosition>(index));
    });
    QWidget* positionRow = CaptionRow(body, "Ui.BorderPosition", position);
    // The expand check below uses the same predicate, so the two appear and disappear together.
    showFor(positionRow, &Model::ShowPositionOptions);
    root->addWidget(positionRow);
    QCheckBox* expand = dialog::BoundCheck(
        body, model, "ExpandCanvas", "ExpandCanvasCheck", "Ui.ExpandCanvasForOuterBorder",
        [this] { return viewModel_->ExpandCanvas(); }, [this](bool on) { viewModel_->SetExpandCanvas(on); });
    expand->setContentsMargins(120, 0, 0, 0);
    panel::SetPixelSize(expand, 11);
    showFor(expand, &Model::ShowPositionOptions);
    root->addWidget(expand);

    // The value rows, each hidden while the type does not read it.
    const auto valueRow = [&](const char* property, const dialog::ValueRowSpec& spec, std::function<double()> get,
                              std::function<void(double)> set, bool (Model::*shown)() const) {
        // The enclosing lambda captures the constructor's locals by reference, so it may only be
        // called while the constructor runs. What lives on is get and set, which are moved into
        // the row and capture just this.
        auto* row = new QWidget(body);
        // Built from the box's name, so "ThicknessBox" sits in "ThicknessBoxRow". The whole row is
        // one widget, which lets showFor hide caption and control in a single call.
        row->setObjectName(QString::fromLatin1(spec.Name) + QStringLiteral("Row"));
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnMinimumWidth(0, 120);
        grid->setColumnStretch(1, 1);
        dialog::AddValueRow(grid, 0, model, property, spec, std::move(get), std::move(set));
        showFor(row, shown);
        root->addWidget(row);
    };
    // The row works in double while the model stores an int32_t. lround goes to the nearest whole
    // number, so 12.6 is stored as 13, where a bare cast would cut it to 12. The other pixel rows
    // do the same.
    valueRow(
        "Size", {"ThicknessBox", "Ui.ThicknessPx", 1, 200, 1, 1000, 1, 0}, [this] { return viewModel_->Size(); },
        [this](double v) { viewModel_->SetSize(static_cast<int32_t>(std::lround(v))); }, &Model::ShowSizeSlider);
    valueRow(
        "CornerRadius", {"RadiusBox", "Ui.RadiusPx", 1, 300, 1, 2000, 1, 0},
        [this] { return viewModel_->CornerRadius(); },
        [this](double v) { viewModel_->SetCornerRadius(static_cast<int32_t>(std::lround(v))); },
        &Model::ShowCornerRadius);

    auto* separator = new QFrame(body);
    separator->setFrameShape(QFrame::HLine);
    root->addWidget(separator);

    // Created ahead of the cards because the primary card takes it into its header.
    auto* swap = new QPushButton(body);
    swap->setObjectName(QStringLiteral("SwapColorsButton"));
    panel::FollowKey(swap, "Ui.Swap");
    panel::FollowKey(swap, "Ui.SwapPrimarySecondaryColors", panel::KeyedText::ToolTip);
    connect(swap, &QPushButton::clicked, this, [this] { viewModel_->SwapColorsCommand().Execute({}); });
    // Uses the secondary card's predicate: with one colour on show there is nothing to swap.
    showFor(swap, &Model::ShowSecondaryColor);
    // The strings and the four member pointers must all name the same colour. Both colours have
    // identical signatures, so a primary getter paired with a secondary setter would still
    // compile.
    root->addWidget(ColourCard(body, model, viewModel_,
                               {"Primary", "Ui.PrimaryColor", "PrimaryColor", "PrimaryHex", &Model::PrimaryColor,
                                &Model::PrimaryHex, &Model::SetPrimaryColor, &Model::SetPrimaryHex},
                               swap));
    QFrame* secondary =
        ColourCard(body, model, viewModel_,
                   {"Secondary", "Ui.SecondaryColor", "SecondaryColor", "SecondaryHex", &Model::SecondaryColor,
                    &Model::SecondaryHex, &Model::SetSecondaryColor, &Model::SetSecondaryHex},
                   nullptr);
    showFor(secondary, &Model::ShowSecondaryColor);
    root->addWidget(secondary);

    QCheckBox* raised = dialog::BoundCheck(
        body, model, "IsRaised", "RaisedCheck", "Ui.RaisedBevelUncheckForSunken",
        [this] { return viewModel_->IsRaised(); }, [this](bool on) { viewModel_->SetIsRaised(on); });
    showFor(raised, &Model::ShowBevelOptions);
    root->addWidget(raised);
    // Passed on unrounded, unlike the pixel rows: this is a fraction, and lround would turn 0.35
    // into 0.
    valueRow(
        "ShadowOpacity", {"ShadowOpacityBox", "Ui.ShadowOpacity", 0, 1, 0, 1, 0.05, 2},
        [this] { return viewModel_->ShadowOpacity(); }, [this](double v) { viewModel_->SetShadowOpacity(v); },
        &Model::ShowShadowOptions);
    valueRow(
        "VignetteFeather", {"FeatherBox", "Ui.FeatherFalloff", 0.1, 1, 0.1, 1, 0.05, 2},
        [this] { return viewModel_->VignetteFeather(); }, [this](double v) { viewModel_->SetVignetteFeather(v); },
        &Model::ShowVignetteOptions);
    // Dash and gap share ShowDashedOptions, so they are shown as a pair.
    valueRow(
        "DashLength", {"DashLengthBox", "Ui.DashLengthPx", 2, 100, 1, 500, 1, 0},
        [this] { return viewModel_->DashLength(); },
        [this](double v) { viewModel_->SetDashLength(static_cast<int32_t>(std::lround(v))); },
        &Model::ShowDashedOptions);
    valueRow(
        "GapLength", {"GapLengthBox", "Ui.GapLengthPx", 2, 100, 1, 500, 1, 0},
        [this] { return viewModel_->GapLength(); },
        [this](double v) { viewModel_->SetGapLength(static_cast<int32_t>(std::lround(v))); },
        &Model::ShowDashedOptions);
    valueRow(
        "Roughness", {"RoughnessBox", "Ui.Roughness", 0.05, 1, 0, 1, 0.05, 2},
        [this] { return viewModel_->Roughness(); }, [this](double v) { viewModel_->SetRoughness(v); },
        &Model::ShowRoughness);
    QCheckBox* fade = dialog::BoundCheck(
        body, model, "FadeToTransparent", "FadeToTransparentCheck",
        "Ui.FadeToTransparentClearBorderPixelsInsteadOfColor", [this] { return viewModel_->FadeToTransparent(); },
        [this](bool on) { viewModel_->SetFadeToTransparent(on); });
    showFor(fade, &Model::ShowFadeToTransparent);
    root->addWidget(fade);
    // Not registered with showFor, so the preview switch stays visible whichever border type is
    // chosen.
    QCheckBox* preview = dialog::BoundCheck(
        body, model, "IsPreviewEnabled", "PreviewCheck", "Ui.LivePreviewOnCanvas",
        [this] { return viewModel_->IsPreviewEnabled(); }, [this](bool on) { viewModel_->SetIsPreviewEnabled(on); });
    panel::SetPixelSize(preview, 13, true);
    root->addWidget(preview);
    root->addWidget(dialog::BlockedBanner(body, model, "ApplyError", [this] { return viewModel_->ApplyError(); }));
    // Takes up the height that hidden rows give back, so the visible ones stay at the top instead
    // of spreading out.
    root->addStretch(1);
    QHBoxLayout* buttons = dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(),
                                                   "ApplyButton", "Ui.Apply", [this] { viewModel_->ResetValues(); });
    buttons->setContentsMargins(16, 6, 16, 12);
    // Added to the outer layout and not to the scrolled body, so Cancel and Apply stay in view
    // however far the rows are scrolled.
    outer->addLayout(buttons);
}

}  // namespace zamo
