/*
 * Builds the narrow options bar above the canvas area as one row of controls bound by name to the
 * view model. Most controls work in two directions: a change of the property updates the widget
 * with its signals blocked, and a user's change is written back through Binding::Guarded. Controls
 * for a tool are created up front and then shown or hidden by a view model flag, so switching
 * tools creates nothing. An option the view model lacks is hidden or disabled instead of bound.
 * The helpers add to the row in call order, which is the order from left to right.
 */
#include "app/tools/QuickOptionsToolbar.h"

#include <cctype>
#include <cmath>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/BlendModeItems.h"
#include "app/widgets/SvgIcon.h"
#include "brush/BrushTipParameters.h"
#include "document/BlendModes.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IBindingSource.h"

namespace zamo {

// Sets up the slider's look and range first and binds it last, so the first value shown is already
// held to the right range. The view model is kept by reference and must outlive the slider. The
// property name is moved into the member, so the body has to use property_ and not the emptied
// parameter.
QuickSlider::QuickSlider(IBindingSource& viewModel, const std::string& label, std::string property, int minimum,
                         int maximum, QString unit, QWidget* parent, bool fixedLabel, int width)
    : ValueSlider(parent), viewModel_(viewModel), property_(std::move(property)), minimum_(minimum), maximum_(maximum) {
    setFixedWidth(width);
    setContentsMargins(2, 0, 2, 0);
    // The slider takes no keyboard focus by click or Tab, so using it leaves the focus where it
    // was. The other controls of the bar do the same, except the number boxes, which need typing.
    setFocusPolicy(Qt::NoFocus);
    setRange(minimum, maximum);
    setUnit(unit);
    setFormat(QStringLiteral("0"));
    if (fixedLabel) {
        // An English text of the tables, shown in the current language.
        Binding::FollowLanguage(this,
                                [this, label] { setLabel(Binding::ToQt(I18nService::Instance().Translate(label))); });
    } else {
        // Here the label is a locale key such as "Toolbar.Size". It is captured by value because
        // the callback runs again on a language switch, long after the constructor's argument is
        // gone.
        Binding::FollowLanguage(this, [this, label] { setLabel(Binding::Localised(label)); });
    }
    // A property that cannot be read as a number leaves the slider hidden and without any binding.
    // Callers must check HasProperty() before binding visibility, or the flag could bring an
    // unbound slider back on screen.
    hasProperty_ = Binding::ReadNumber(viewModel, property_).has_value();
    if (!hasProperty_) {
        hide();
        return;
    }
    Binding::Follow(this, viewModel, property_, [this] { Show(); });
    // Connected after the Follow above, so a value set during that call is not sent back to the
    // view model. The inner lambda takes the value by reference and so counts on Guarded running
    // it before returning.
    connect(this, &ValueSlider::valueChanged, this, [this](double value) {
        Binding::Guarded(viewModel_, [&] { Binding::WriteNumber(viewModel_, property_, value); });
    });
}

// Copies the property into the slider. If the number cannot be read, the slider keeps the value it
// had. With a range of 1 to 20, a property of 35 puts the slider at 20.
void QuickSlider::Show() {
    // A value from outside the range is shown at the nearer end.
    if (const std::optional<double> value = Binding::ReadNumber(viewModel_, property_))
        setValue(std::clamp(*value, minimum_, maximum_));
}

namespace {

// Makes a small icon button that runs a view model command. The optional enabledWhen names a flag
// for BindCommand, as "CanUndo" does for the undo button; the plain file commands leave it empty.
QToolButton* CommandIcon(QWidget* parent, IBindingSource& viewModel, const QString& icon, const std::string& tipKey,
                         const std::string& command, const QString& id = {}, const std::string& enabledWhen = {}) {
    QToolButton* button = Chrome::IconButton(parent, icon, 22, 22, tipKey, id);
    Binding::BindCommand(button, viewModel, command, {}, enabledWhen);
    return button;
}

// Makes a checkable icon button tied to a flag. It is created with an empty tip, so callers add
// their own with BindTip afterwards.
QToolButton* Toggle(QWidget* parent, IBindingSource& viewModel, const QString& icon, const std::string& property) {
    QToolButton* button = Chrome::IconButton(parent, icon, 26, 22, {});
    button->setCheckable(true);
    // Without a writable flag the button stays visible but disabled, and neither direction is
    // connected. The bar keeps its layout, unlike the tool options below, which are hidden in that
    // case.
    if (!Binding::IsWritableFlag(viewModel, property)) {
        button->setEnabled(false);
        return button;
    }
    Binding::Follow(button, viewModel, property, [button, property, &viewModel] {
        // setChecked emits toggled when the state changes. Blocking the button's signals keeps a
        // change that came from the view model from being written straight back to it.
        QSignalBlocker block(button);
        button->setChecked(Binding::ReadFlag(viewModel, property, false));
    });
    // The button is the context object, so the connection ends with it. The lambda holds the view
    // model by reference and therefore needs it to live at least as long as the button.
    QObject::connect(button, &QToolButton::toggled, button, [property, &viewModel](bool checked) {
        Binding::Guarded(viewModel, [&] { Binding::WriteFlag(viewModel, property, checked); });
    });
    return button;
}

// The locale key of a fixed option text: `group` and the text's letters and digits
// ("3×3 Average" -> "Ui.33Average"); an empty group keeps the text as it is (font names).
std::string OptionKey(const std::string& group, const std::string& value) {
    // Both users of this function test the group before they call it, so an empty key never
    // reaches the lookup from here.
    if (group.empty()) return {};
    std::string key = group + ".";
    // The bytes are read as unsigned because std::isalnum is undefined for negative values, and
    // the bytes of a UTF-8 "×" would be negative where char is signed. Dropping punctuation can
    // make two texts share a key: "1:11" and "11:1" both end in "111", so such options need
    // distinct letters or digits in the same group.
    for (unsigned char c : value)
        if (std::isalnum(c)) key += static_cast<char>(c);
    return key;
}

// Items whose data is the view model's value and whose text is that value in
// the current language (relabelled after every switch).
void FillChoices(QComboBox* combo, const std::vector<std::string>& values, const std::string& group) {
    // Clearing a combo box and adding its first item both change the current index. Unblocked, a
    // refill would report the first item as the user's choice and overwrite the property.
    QSignalBlocker block(combo);
    combo->clear();
    // The value is stored as both text and item data. Only the text is translated afterwards, so
    // the data still matches the view model in every language.
    for (const std::string& value : values) combo->addItem(Binding::ToQt(value), Binding::ToQt(value));
    if (group.empty()) return;
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, Binding::Localised(OptionKey(group, combo->itemData(i).toString().toStdString())));
}

// A selector bound two-way to a string property or a computed text that
// takes writes; its items are fixed (`values`, texts from `group`) or the
// view model's list. Disabled when the name takes no writes.
void BindChoice(QComboBox* combo, IBindingSource& viewModel, const std::string& itemsProperty,
                const std::string& selected, const std::vector<std::string>& values = {},
                const std::string& group = {}) {
    // Selects the item whose data equals the property. A value that is not in the list gives index
    // -1, which leaves the box with no selection instead of showing a wrong one.
    auto select = [combo, selected, &viewModel] {
        QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(Binding::ToQt(Binding::ReadText(viewModel, selected))));
    };
    // With a list property the items follow the view model. A refill loses the selection, so
    // select() has to run after it. The empty group leaves the texts untranslated, which suits
    // font names.
    if (!itemsProperty.empty()) {
        Binding::Follow(combo, viewModel, itemsProperty, [combo, itemsProperty, &viewModel, select] {
            const auto* items = viewModel.FindProperty<std::vector<std::string>>(itemsProperty);
            FillChoices(combo, items ? *items : std::vector<std::string>{}, {});
            select();
        });
    } else {
        // Fixed values were read once by the caller, so a later change of the view model's list
        // does not reach this box.
        FillChoices(combo, values, group);
        if (!group.empty())
            Binding::FollowLanguage(combo, [combo, group] {
                // Relabelling replaces only the texts. Count, order and data stay the same, so the
                // selection survives a language switch without another select().
                for (int i = 0; i < combo->count(); ++i)
                    combo->setItemText(
                        i, Binding::Localised(OptionKey(group, combo->itemData(i).toString().toStdString())));
            });
    }
    // The selected name may be a real string property or a computed name with a write function.
    // Find can return null, hence the test before Write is looked at. When neither form takes
    // writes, the box is disabled but keeps the items it was filled with.
    const BoundName* name = viewModel.Bindings().Find(selected);
    if (!viewModel.FindProperty<std::string>(selected) && !(name && name->Write)) {
        combo->setEnabled(false);
        return;
    }
    Binding::Follow(combo, viewModel, selected, select);
    // Sends the chosen item's data, not its translated text. An index below zero means no item is
    // selected, which must not be written as an empty value.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo, selected, &viewModel](int index) {
        if (index < 0) return;
        const std::string value = combo->itemData(index).toString().toStdString();
        Binding::Guarded(viewModel, [&] {
            // The real property is tried first. If that is refused, the value goes through the
            // binding table, which covers computed names.
            if (!viewModel.SetPropertyByName<std::string>(selected, value))
                viewModel.Bindings().Write(selected, BindingValue(value));
        });
    });
}

// The options of the current tool, each group shown while its flag holds
// (and only when the view model has the option); the sliders' labels are
// fixed English texts, the check boxes' localised.
void AddToolOptions(QHBoxLayout* row, QWidget* parent, IBindingSource& viewModel) {
    // The form decides which widget a row becomes and which of the later fields count. Font and
    // Eyedropper are both a label with a combo box but differ in where their items come from.
    enum class Kind { Slider, Check, Font, Eyedropper };
    // One row of the table below. Visible names the flag that shows the control and Property the
    // value it edits. Minimum, Maximum and Unit matter to sliders only; check boxes leave them at
    // zero or empty, along with Width.
    struct Option {
        Kind Form;
        const char* Visible;
        const char* Label;
        const char* Property;
        int Minimum, Maximum;
        const char* Unit;
        int Width;
        const char* Id;
    };
    // The order of the rows is the order on screen, and rows with the same flag appear together as
    // one tool's options. The vector drawing flag can hold along with the polygon or star flag, so
    // Sides and Points are separate rows with their own flags.
    static constexpr Option options[] = {
        {Kind::Slider, "IsSprayTool", "Particle", "SprayParticleSize", 1, 20, " px", 105, "OptionsBarSprayParticle"},
        {Kind::Slider, "IsSprayTool", "Density", "SprayDensity", 10, 1000, "", 105, "OptionsBarSprayDensity"},
        {Kind::Slider, "IsCloneTool", "Smooth", "CloneSmooth", 0, 100, "%", 105, "OptionsBarCloneSmooth"},
        {Kind::Check, "IsCloneTool", "Ui.Aligned", "CloneAligned", 0, 0, "", 0, "OptionsBarCloneAligned"},
        {Kind::Slider, "IsRecolorTool", "Hardness", "RecolorHardness", 0, 100, "%", 105, "OptionsBarRecolorHardness"},
        {Kind::Slider, "IsRecolorTool", "Tolerance", "RecolorTolerance", 0, 100, "%", 105,
         "OptionsBarRecolorTolerance"},
        {Kind::Slider, "IsRedEyeTool", "Tolerance", "RedEyeTolerance", 1, 50, "%", 105, "OptionsBarRedEyeTolerance"},
        {Kind::Slider, "IsMagicWandTool", "Tolerance", "MagicWandTolerance", 0, 255, "", 105,
         "OptionsBarWandTolerance"},
        {Kind::Check, "IsMagicWandTool", "Ui.Contiguous", "SelectionContiguous", 0, 0, "", 0,
         "OptionsBarWandContiguous"},
        {Kind::Check, "IsMagicWandTool", "Ui.AntiAlias", "SelectionAntiAlias", 0, 0, "", 0, "OptionsBarWandAntiAlias"},
        {Kind::Slider, "IsFloodFillTool", "Tolerance", "FloodFillTolerance", 0, 255, "", 105,
         "OptionsBarFloodTolerance"},
        {Kind::Check, "IsVectorDrawingTool", "Ui.Fill", "ShapeFill", 0, 0, "", 0, "OptionsBarShapeFill"},
        {Kind::Slider, "IsVectorDrawingTool", "Hardness", "ShapeHardness", 0, 100, "%", 105, "OptionsBarShapeHardness"},
        {Kind::Slider, "IsPolygonTool", "Sides", "PolygonSides", 3, 64, "", 90, "OptionsBarPolygonSides"},
        {Kind::Slider, "IsStarTool", "Points", "StarPoints", 3, 32, "", 90, "OptionsBarStarPoints"},
        {Kind::Font, "IsTextTool", "Ui.Font", "TextToolFont", 0, 0, "", 120, "OptionsBarTextFont"},
        {Kind::Slider, "IsTextTool", "Size", "TextToolSize", 1, 512, " px", 105, "OptionsBarTextSize"},
        {Kind::Slider, "IsGradientTool", "Opacity", "GradientOpacity", 0, 100, "%", 105, "OptionsBarGradientOpacity"},
        {Kind::Check, "IsTransformTool", "Ui.WholeLayer", "IsTransformWholeLayerScope", 0, 0, "", 0,
         "OptionsBarTransformWholeLayer"},
        {Kind::Eyedropper, "IsEyedropperTool", "Ui.Sample", "SelectedEyedropperSampleSizeOption", 0, 0, "", 112, ""},
    };
    for (const Option& o : options) {
        QWidget* control = nullptr;
        // Records whether the view model offers the option. It decides at the end of the loop
        // between binding the visibility and hiding the control for good.
        bool present = false;
        switch (o.Form) {
            case Kind::Slider: {
                // The true argument marks the label as English text to translate, not a locale
                // key. This is why slider rows hold "Tolerance" while check box rows hold keys
                // such as "Ui.Fill".
                auto* slider = new QuickSlider(viewModel, o.Label, o.Property, o.Minimum, o.Maximum,
                                               QString::fromUtf8(o.Unit), parent, true, o.Width);
                present = slider->HasProperty();
                control = slider;
                break;
            }
            case Kind::Check: {
                auto* check = new QCheckBox(parent);
                check->setFocusPolicy(Qt::NoFocus);
                // Copied into strings so that the callbacks own their names and do not refer to
                // the loop variable.
                std::string key = o.Label, property = o.Property;
                Binding::FollowLanguage(check, [check, key] { check->setText(Binding::Localised(key)); });
                present = Binding::IsWritableFlag(viewModel, property);
                // Both directions are connected only for a writable flag. Otherwise the check box
                // is still made, so that the code after the switch has a control to hide.
                if (present) {
                    Binding::Follow(check, viewModel, property, [check, property, &viewModel] {
                        QSignalBlocker block(check);
                        check->setChecked(Binding::ReadFlag(viewModel, property, false));
                    });
                    QObject::connect(check, &QCheckBox::toggled, check, [property, &viewModel](bool on) {
                        Binding::Guarded(viewModel, [&] { Binding::WriteFlag(viewModel, property, on); });
                    });
                }
                control = check;
                break;
            }
            case Kind::Font:
            case Kind::Eyedropper: {
                auto* group = new QWidget(parent);
                auto* groupRow = new QHBoxLayout(group);
                groupRow->setContentsMargins(2, 0, 2, 0);
                groupRow->setSpacing(4);
                groupRow->addWidget(Chrome::KeyLabel(group, o.Label));
                auto* combo = new QComboBox(group);
                combo->setFixedWidth(o.Width);
                combo->setFocusPolicy(Qt::NoFocus);
                // The two forms differ in three ways. The sample sizes are read once and
                // translated through the "Ui" group, while the fonts follow a live list and keep
                // their names. The eyedropper group is treated as present whatever BindChoice
                // finds, while the font group needs its string property to exist.
                if (o.Form == Kind::Eyedropper) {
                    // The sample size is the view model's; the option texts name it.
                    BindChoice(combo, viewModel, {}, o.Property,
                               Binding::ReadList(viewModel, "EyedropperSampleSizeOptions"), "Ui");
                    present = true;
                } else {
                    BindChoice(combo, viewModel, "TextFontOptions", o.Property);
                    present = viewModel.FindProperty<std::string>(o.Property) != nullptr;
                }
                groupRow->addWidget(combo);
                control = group;
                // The id names the combo box itself and not the group around it, so a lookup by
                // object name finds the box. The test on the first character skips an empty id,
                // which the eyedropper row has.
                if (*o.Id) combo->setObjectName(QString::fromLatin1(o.Id));
                break;
            }
        }
        // Font is left out because its id already went to the combo box; naming the group too
        // would give two widgets the same name.
        if (*o.Id && o.Form != Kind::Font) control->setObjectName(QString::fromLatin1(o.Id));
        // An absent option must not be bound to the flag, since the flag turning true would then
        // show it.
        if (present) {
            Chrome::BindVisible(control, viewModel, o.Visible);
        } else {
            control->hide();
        }
        // Hidden controls are added as well. A Qt box layout gives a hidden widget no space by
        // default, so the row closes up around them.
        row->addWidget(control);
    }
}

// A whole-number box bound two-way to a number of the view model.
QSpinBox* NumberBox(QWidget* parent, IBindingSource& viewModel, const std::string& property, const char* id) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(id));
    // The range has to be set before the value is followed: a spin box starts with a maximum of 99
    // and would cut 1920 down to it. The minimum of 1 keeps a zero side out of the ratio.
    box->setRange(1, 9999);
    box->setFixedWidth(52);
    // The box can be clicked and typed in, but Tab does not stop at it.
    box->setFocusPolicy(Qt::ClickFocus);
    Binding::Follow(box, viewModel, property, [box, property, &viewModel] {
        QSignalBlocker block(box);
        // Rounds to the nearest whole number, then the range applies: 2.5 becomes 3, and 0.4
        // becomes 0 and is shown as 1. With signals blocked, the rounded figure is not written
        // back over the exact one.
        if (const std::optional<double> value = Binding::ReadNumber(viewModel, property))
            box->setValue(static_cast<int>(std::lround(*value)));
    });
    // A spin box reports each keystroke by default, so typing 16 writes 1 first and then 16.
    QObject::connect(box, &QSpinBox::valueChanged, box, [property, &viewModel](int value) {
        Binding::Guarded(viewModel, [&] { Binding::WriteNumber(viewModel, property, value); });
    });
    return box;
}

// The crop tool's ratio (with the custom pair while chosen), the portrait
// swap and the straighten mode.
void AddCropOptions(QHBoxLayout* row, QWidget* parent, IBindingSource& viewModel) {
    // A view model without a crop ratio gets no crop group at all, so none of the bindings below
    // are made for it.
    if (!viewModel.FindProperty<std::string>("CropRatio")) return;
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("OptionsBarCropGroup"));
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(2, 0, 2, 0);
    groupRow->setSpacing(4);
    groupRow->addWidget(Chrome::KeyLabel(group, "Ui.CropRatio"));
    auto* ratio = new QComboBox(group);
    ratio->setObjectName(QStringLiteral("OptionsBarCropRatio"));
    // As wide as the longest choice in the language shown.
    ratio->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ratio->setFocusPolicy(Qt::NoFocus);
    // The choices are translated through the "CropRatios" group, so an option text "16:9" is
    // looked up as "CropRatios.169".
    BindChoice(ratio, viewModel, {}, "CropRatio", Binding::ReadList(viewModel, "CropRatioOptions"), "CropRatios");
    Chrome::BindTip(ratio, "Ui.CropRatioTip");
    groupRow->addWidget(ratio);

    auto* custom = new QWidget(group);
    custom->setObjectName(QStringLiteral("OptionsBarCropCustomRatio"));
    auto* customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->setSpacing(2);
    customRow->addWidget(NumberBox(custom, viewModel, "CropRatioWidth", "OptionsBarCropRatioWidth"));
    customRow->addWidget(new QLabel(QStringLiteral(":"), custom));
    customRow->addWidget(NumberBox(custom, viewModel, "CropRatioHeight", "OptionsBarCropRatioHeight"));
    // The pair sits inside the crop group, so it is seen only while both its own flag and the
    // group's "IsCropTool" hold.
    Chrome::BindVisible(custom, viewModel, "IsCropCustomRatioVisible");
    groupRow->addWidget(custom);

    QToolButton* swap = Toggle(group, viewModel, QStringLiteral("crop-swap.svg"), "CropRatioSwapped");
    swap->setObjectName(QStringLiteral("OptionsBarCropSwapRatio"));
    Chrome::BindTip(swap, "Ui.CropRatioSwapTip");
    groupRow->addWidget(swap);
    QToolButton* straighten = Toggle(group, viewModel, QStringLiteral("straighten.svg"), "CropStraighten");
    straighten->setObjectName(QStringLiteral("OptionsBarCropStraighten"));
    Chrome::BindTip(straighten, "Ui.CropStraightenTip");
    groupRow->addWidget(straighten);
    Chrome::BindVisible(group, viewModel, "IsCropTool");
    row->addWidget(group);
}

// The flyout that explains the four stroke preview modes; a click outside
// closes it (a popup window passes that click on).
QFrame* StrokePreviewHelp(QWidget* anchor) {
    // The popup is a window of its own but still a child of the anchor, which deletes it. It is
    // built once and shown again for later clicks.
    auto* flyout = new QFrame(anchor, Qt::Popup);
    flyout->setObjectName(QStringLiteral("StrokePreviewHelpFlyout"));
    flyout->setFixedWidth(380);
    auto* column = new QVBoxLayout(flyout);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    QLabel* title = Chrome::KeyLabel(flyout, "Ui.BrushStrokePreviewModes");
    title->setObjectName(QStringLiteral("StrokePreviewHelpTitle"));
    column->addWidget(title);
    QLabel* intro = Chrome::KeyLabel(flyout, "Ui.StrokePreviewModesIntro");
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* rule = new QFrame(flyout);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    // std::pair deduces const char* for both members, so texts of different lengths still give one
    // element type, as the braced list requires.
    for (auto [heading, text] :
         {std::pair{"Ui.AutoRecommended", "Ui.AutomaticallyAnalyzesCanvasResolutionAndHardware"},
          std::pair{"Ui.FastPreview", "Ui.RendersAnImmediateSimplifiedBrushPreviewWithExac"},
          std::pair{"Ui.Line", "Ui.DisplaysTheActiveStrokePathAsALightweightTwoTone"},
          std::pair{"Ui.NormalFullRealtime", "Ui.RendersTheCompleteDocumentCompositeWithAllLayers"}}) {
        QLabel* head = Chrome::KeyLabel(flyout, heading);
        // The weight is changed on a copy of the label's font, which leaves its family and size as
        // they were.
        QFont bold = head->font();
        bold.setWeight(QFont::DemiBold);
        head->setFont(bold);
        column->addWidget(head);
        QLabel* body = Chrome::KeyLabel(flyout, text);
        body->setWordWrap(true);
        body->setContentsMargins(10, 0, 0, 0);
        column->addWidget(body);
    }
    return flyout;
}

}  // namespace

// Lays out the bar from left to right: file commands, editor entry, history, brush settings, tool
// options, overlays and confirm buttons. The widgets are children of the bar, and the callbacks
// keep references to the view model, so it must outlive the bar.
QuickOptionsToolbar::QuickOptionsToolbar(IBindingSource& viewModel, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("SecondaryToolbar"));
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);

    row->addWidget(
        CommandIcon(this, viewModel, QStringLiteral("new_file.svg"), "Ui.NewImageCtrlN", "NewDocumentCommand"));
    row->addWidget(CommandIcon(this, viewModel, QStringLiteral("open_file.svg"), "Ui.OpenCtrlO", "OpenFileCommand"));
    row->addWidget(CommandIcon(this, viewModel, QStringLiteral("save_file.svg"), "Ui.SaveCtrlS", "SaveDocumentCommand",
                               QStringLiteral("SaveDocument")));
    row->addWidget(Chrome::ToolbarSeparator(this));

    auto* svgEditor = new QPushButton(this);
    svgEditor->setObjectName(QStringLiteral("SvgEditorEntryButton"));
    svgEditor->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/vector_select.svg")));
    svgEditor->setMinimumWidth(88);
    svgEditor->setFixedHeight(22);
    svgEditor->setFlat(true);
    svgEditor->setFocusPolicy(Qt::NoFocus);
    Binding::FollowLanguage(svgEditor, [svgEditor] { svgEditor->setText(Binding::Localised("Ui.SVGEditor_2")); });
    Chrome::BindTip(svgEditor, "Ui.OpenSVGEditorCtrlShiftECreatesAPathWhenNoneExist");
    Binding::BindCommand(svgEditor, viewModel, "EnterSvgEditCommand");
    row->addWidget(svgEditor);
    row->addWidget(Chrome::ToolbarSeparator(this));

    // The tuple carries plain strings, converted to QString in the loop. The last one names the
    // flag passed as enabledWhen, so undo and redo follow their own state.
    for (auto [icon, tip, command, id, flag] :
         {std::tuple{"undo.svg", "Ui.UndoCtrlZ", "UndoCommand", "Undo", "CanUndo"},
          std::tuple{"redo.svg", "Ui.RedoCtrlShiftZ", "RedoCommand", "Redo", "CanRedo"}}) {
        QToolButton* history =
            CommandIcon(this, viewModel, QString::fromLatin1(icon), tip, command, QString::fromLatin1(id), flag);
        // A dynamic property that a style sheet can select on. It is set before the bar is first
        // shown, so the first styling already sees it.
        history->setProperty("zamoClass", QStringLiteral("history-button"));
        row->addWidget(history);
    }
    row->addWidget(CommandIcon(this, viewModel, QStringLiteral("pan.svg"), "Ui.FitToScreen", "ZoomFitCommand",
                               QStringLiteral("ResetView")));
    row->addWidget(Chrome::ToolbarSeparator(this));

    struct SliderRow {
        const char* Label;
        const char* Property;
        int Minimum;
        int Maximum;
        const char* Unit;
        const char* Visible;
        const char* Id;
        // Wide enough for the longest label with the largest value.
        int Width;
    };
    // The size slider offers the brush size's range to every tool it sizes.
    constexpr BrushTipParameter size = BrushTipParameters::Size;
    // The size limits come from the brush parameter and are cut to whole numbers by the casts. The
    // labels here are locale keys, so the slider is created with fixedLabel false, unlike those of
    // the tool options.
    for (const SliderRow& s :
         {SliderRow{"Toolbar.Size", "QuickToolSize", static_cast<int>(size.Minimum), static_cast<int>(size.Maximum),
                    " px", "IsQuickToolSizeVisible", "OptionsBarToolSize", 130},
          SliderRow{"Toolbar.Opacity", "QuickToolOpacity", 0, 100, "%", "IsQuickToolOpacityVisible",
                    "OptionsBarToolOpacity", 130},
          SliderRow{"Toolbar.Hardness", "BrushHardness", 0, 100, "%", "IsBrushSettingsVisible",
                    "OptionsBarBrushHardness", 105},
          SliderRow{"Toolbar.Flow", "BrushFlow", 1, 100, "%", "IsBrushSettingsVisible", "OptionsBarBrushFlow", 105}}) {
        auto* slider = new QuickSlider(viewModel, s.Label, s.Property, s.Minimum, s.Maximum, QString::fromUtf8(s.Unit),
                                       this, false, s.Width);
        slider->setObjectName(QString::fromLatin1(s.Id));
        // A slider without its property has already hidden itself, so its visibility stays
        // unbound.
        if (slider->HasProperty()) Chrome::BindVisible(slider, viewModel, s.Visible);
        row->addWidget(slider);
    }

    // The stroke blend modes (without the groups' Pass Through), bound to the brush's.
    auto* blend = new QComboBox(this);
    blend->setObjectName(QStringLiteral("OptionsBarBrushBlendMode"));
    blend->setFixedWidth(118);
    blend->setFocusPolicy(Qt::NoFocus);
    // The items are filled before anything is connected, so adding them cannot write a blend mode,
    // and the lookup below has items to find. The list is read once; without the property the box
    // stays empty.
    if (const auto* modes = viewModel.FindProperty<std::vector<BlendMode>>("BrushBlendModeOptions"))
        FillBlendModes(blend, *modes);
    Binding::Follow(blend, viewModel, "BrushBlendMode", [blend, &viewModel] {
        QSignalBlocker block(blend);
        // The mode is looked up by its integer value in the item data, so the display order is
        // free to differ from the enum's. A mode missing from the list clears the selection.
        if (const BlendMode* mode = viewModel.FindProperty<BlendMode>("BrushBlendMode"))
            blend->setCurrentIndex(blend->findData(static_cast<int>(*mode)));
    });
    QObject::connect(blend, &QComboBox::currentIndexChanged, blend, [blend, &viewModel](int index) {
        if (index < 0) return;
        const auto mode = static_cast<BlendMode>(blend->itemData(index).toInt());
        Binding::Guarded(viewModel, [&] { viewModel.SetPropertyByName<BlendMode>("BrushBlendMode", mode); });
    });
    Chrome::BindTip(blend, "Ui.BrushStrokeBlendMode");
    Chrome::BindVisible(blend, viewModel, "IsBrushSettingsVisible");
    row->addWidget(blend);

    auto* preview = new QWidget(this);
    preview->setObjectName(QStringLiteral("StrokePreviewGroup"));
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(4, 0, 2, 0);
    previewRow->setSpacing(4);
    previewRow->addWidget(Chrome::KeyLabel(preview, "Toolbar.Preview"));
    auto* previewMode = new QComboBox(preview);
    previewMode->setObjectName(QStringLiteral("OptionsBarStrokePreviewMode"));
    previewMode->setFixedSize(105, 24);
    previewMode->setFocusPolicy(Qt::NoFocus);
    Chrome::BindTip(previewMode, "Ui.BrushStrokeInteractivePreviewModeAutoFastPreview");
    previewRow->addWidget(previewMode);
    auto* help = new QToolButton(preview);
    help->setObjectName(QStringLiteral("OptionsBarStrokePreviewHelpButton"));
    help->setText(QStringLiteral("?"));
    help->setFixedSize(20, 20);
    help->setFocusPolicy(Qt::NoFocus);
    Chrome::BindTip(help, "Ui.AboutStrokePreviewModes");
    auto* flyout = StrokePreviewHelp(help);
    // The popup is placed in screen coordinates, so the point under the button's lower left corner
    // has to be mapped first. Moving before showing keeps it from appearing elsewhere and then
    // jumping.
    connect(help, &QToolButton::clicked, flyout, [help, flyout] {
        flyout->move(help->mapToGlobal(QPoint(0, help->height())));
        flyout->show();
    });
    previewRow->addWidget(help);
    Chrome::BindVisible(preview, viewModel, "IsStrokePreviewSelectorVisible");
    // The mode texts are translated through the "PreviewModes" group, while the property keeps
    // receiving the untranslated option text.
    BindChoice(previewMode, viewModel, {}, "SelectedStrokePreviewModeOption",
               Binding::ReadList(viewModel, "StrokePreviewModeOptions"), "PreviewModes");
    row->addWidget(preview);

    AddToolOptions(row, this, viewModel);
    AddCropOptions(row, this, viewModel);

    row->addWidget(Chrome::ToolbarSeparator(this));
    QToolButton* mirror = Toggle(this, viewModel, QStringLiteral("mirror.svg"), "MirrorEnabled");
    Chrome::BindTip(mirror, "Ui.SymmetryMirrorDrawingTip");
    row->addWidget(mirror);
    QToolButton* quickMask = Toggle(this, viewModel, QStringLiteral("quick-mask.svg"), "QuickMaskEnabled");
    Chrome::BindTip(quickMask, "Ui.QuickMaskQEditTheSelectionAsARedOverlay");
    row->addWidget(quickMask);

    // The confirm and cancel pairs of a pending crop, transform or shape edit.
    struct Pair {
        const char* Visible;
        const char* Confirm;
        const char* ConfirmTip;
        const char* Cancel;
        const char* CancelTip;
        const char* Enabled;
    };
    // The transform pair is visible as long as its tool is chosen but enabled by a second flag,
    // "IsTransformSessionActive". The crop and shape pairs pass no such flag, since they are shown
    // by flags of their own.
    for (const Pair& p :
         {Pair{"IsCropPending", "ConfirmCropCommand", "Ui.ConfirmCropEnter", "CancelCropCommand", "Ui.CancelCropEsc",
               ""},
          Pair{"IsTransformTool", "ConfirmTransformCommand", "Ui.ApplyTransformEnter", "CancelTransformCommand",
               "Ui.CancelTransformEsc", "IsTransformSessionActive"},
          Pair{"IsVectorShapePairVisible", "AcceptVectorShapeChangesCommand", "Ui.AcceptVectorShapeEnter",
               "CancelVectorShapeChangesCommand", "Ui.CancelVectorShapeEsc", ""}}) {
        // Every pair has its own separator, bound to the same flag, so no stray line remains when
        // the pair is hidden.
        QWidget* separator = Chrome::ToolbarSeparator(this);
        // Each button is named after its command.
        QToolButton* confirm = CommandIcon(this, viewModel, QStringLiteral("check.svg"), p.ConfirmTip, p.Confirm,
                                           QString::fromLatin1(p.Confirm), p.Enabled);
        QToolButton* cancel = CommandIcon(this, viewModel, QStringLiteral("close.svg"), p.CancelTip, p.Cancel,
                                          QString::fromLatin1(p.Cancel), p.Enabled);
        // The casts give the braced list a single element type; without them QWidget* and
        // QToolButton* would not deduce to one.
        for (QWidget* w : {separator, static_cast<QWidget*>(confirm), static_cast<QWidget*>(cancel)}) {
            Chrome::BindVisible(w, viewModel, p.Visible);
            row->addWidget(w);
        }
    }
    // The stretch takes the free width at the end, so the controls stay packed to the left as
    // groups appear and disappear.
    row->addStretch(1);
}

}  // namespace zamo
