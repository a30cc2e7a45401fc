// The tool sections of the tool settings panel after the painting ones:
// shapes, transform, text, clone, recolor, gradient, red-eye, the shape
// options, the selection and fill tools, quick mask and the SVG path line.

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/color/ColorSwatchButton.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolSettingsPanel.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/TextItems.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
using panel::FollowKey;
using panel::Guarded;
using panel::KeyedText;
using panel::SetPixelSize;

using panel::GroupBox;
using panel::LabelledRow;
using panel::MakeCombo;

// Fills the section from two view models: stroke width lives in the tools, while creation mode,
// hardness and fill live in the settings.
void ToolSettingsPanel::buildVectorShape() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("VectorShapeSection", [&vm] { return vm.IsVectorDrawingTool(); });
    addTitle(section, "Ui.VectorShapeSettings");

    // Localised like every other caption of the window, so it follows a
    // language switch.
    QLabel* create = addText(section, "Ui.Create", false);
    // The items carry the enum value as their data, so choosing and pulling both go through that
    // value and the order of the options can change freely.
    QComboBox* mode = MakeCombo(section, "ShapeCreateMode", 22);
    FollowKey(mode, "Ui.ShapeCreateModeTip", KeyedText::ToolTip);
    for (ShapeCreateMode option : ToolSettingsViewModel::ShapeCreateModeOptions())
        mode->addItem(
            Binding::Localised(option == ShapeCreateMode::Vector ? "Ui.ShapeModeVector" : "Ui.ShapeModeRaster"),
            static_cast<int>(option));
    // `activated` is raised only by the user's choice and not by setCurrentIndex(), so this
    // handler needs no pulling check, unlike the sliders and check boxes.
    connect(mode, &QComboBox::activated, this, [this, mode](int index) {
        const auto value = static_cast<ShapeCreateMode>(mode->itemData(index).toInt());
        Guarded(viewModel_, [&] { settings_.SetShapeCreateMode(value); });
    });
    // findData() gives -1 for a mode that is not among the options, and the combo then shows no
    // item.
    pulls_.add([mode, &vm] { mode->setCurrentIndex(mode->findData(static_cast<int>(vm.ShapeCreateMode()))); });
    LabelledRow(section, create, mode);

    // The range starts at 0.5, so this row passes the format "0.0" in place of the default "0".
    addSlider(
        section, QStringLiteral("Stroke"), 0.5, 200, QStringLiteral(" px"),
        [&tools] { return tools.ShapeStrokeSize(); }, [&tools](double v) { tools.SetShapeStrokeSize(v); }, "0.0");
    addSlider(
        section, QStringLiteral("Hardness"), 0, 100, QStringLiteral("%"), [&vm] { return vm.ShapeHardness(); },
        [&vm](double v) { vm.SetShapeHardness(v); });
    addCheck(
        section, "Ui.Fill", [&vm] { return vm.ShapeFill(); }, [&vm](bool on) { vm.SetShapeFill(on); });
    QLabel* fillLabel = addText(section, "Ui.FillColor_2", false);
    // The swatch reads its colour through the first function and writes a picked one through the
    // second. It keeps no connection of its own to the view model, which is why the pull below has
    // to call refresh().
    auto* fill = new ColorSwatchButton(
        [&vm] { return vm.ShapeFillColor(); },
        [this](uint32_t argb) { Guarded(viewModel_, [&] { settings_.SetShapeFillColor(argb); }); }, section);
    fill->setObjectName(QStringLiteral("ShapeFillColor"));
    pulls_.add([fill] { fill->refresh(); });
    LabelledRow(section, fillLabel, fill);
}

// The two scope buttons map to one boolean in the settings. They are built here rather than with
// addModePair() because they stand one below the other, while that helper puts its pair side by
// side.
void ToolSettingsPanel::buildTransform() {
    ToolSettingsViewModel& vm = settings_;
    QWidget* section = addSection("TransformSection", [&vm] { return vm.IsTransformTool(); });
    addTitle(section, "Ui.TransformSettings");
    auto* group = new QButtonGroup(section);
    const std::pair<const char*, bool> scopes[] = {{"Ui.SelectionOnly", true}, {"Ui.WholeLayer", false}};
    for (const auto& [key, selectionOnly] : scopes) {
        auto* radio = new QRadioButton(section);
        radio->setObjectName(QString::fromLatin1(key));
        SetPixelSize(radio, 10);
        FollowKey(radio, key);
        group->addButton(radio);
        section->layout()->addWidget(radio);
        // Picking the other scope toggles both buttons, and only the one switched on writes.
        // `selectionOnly` is captured by value because the loop variable does not outlive its
        // pass.
        connect(radio, &QRadioButton::toggled, this, [this, selectionOnly](bool on) {
            if (on && !pulls_.pulling())
                Guarded(viewModel_, [&] { settings_.SetTransformSelectionScope(selectionOnly); });
        });
        // Exactly one comparison holds for either scope. With the scope at false,
        // "Ui.SelectionOnly" compares false with true and stays off, while "Ui.WholeLayer"
        // compares false with false and is checked.
        pulls_.add([radio, selectionOnly, &vm] { radio->setChecked(vm.TransformSelectionScope() == selectionOnly); });
    }
    addText(section, "Ui.RightClickTheCanvasForFreePerspectiveWarpCageLiq", true);
    QPushButton* ok = makeButton(section, "TransformOkButton", "Ui.OK", [&vm] { vm.ConfirmTransform(); });
    FollowKey(ok, "Ui.ApplyTransformEnter", KeyedText::ToolTip);
    QPushButton* cancel = makeButton(section, "TransformCancelButton", "Ui.Cancel", [&vm] { vm.CancelTransform(); });
    FollowKey(cancel, "Ui.CancelTransformEsc", KeyedText::ToolTip);
    addButtonRow(section, {ok, cancel});
    // Both buttons are live only during a transform session, so outside one neither
    // ConfirmTransform() nor CancelTransform() can be reached from here.
    pulls_.add([ok, cancel, &vm] {
        ok->setEnabled(vm.IsTransformSessionActive());
        cancel->setEnabled(vm.IsTransformSessionActive());
    });
}

// Sets the defaults of the text tool. The font comes from a list that can change at run time, so
// the combo's items are pulled as well as its selection.
void ToolSettingsPanel::buildTextTool() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("TextToolSection", [&vm] { return vm.IsTextTool(); });
    addTitle(section, "Ui.TextToolSettings");
    QLabel* label = addText(section, "Ui.Font_2", false);
    QComboBox* font = MakeCombo(section, "TextToolDefaultFont", 22);
    FollowKey(font, "Ui.Accessible.DefaultTextFont", KeyedText::AccessibleName);
    // The item's text is itself the font family name, so it is passed on as it stands and must not
    // be translated or decorated.
    connect(font, &QComboBox::activated, this, [this, font](int index) {
        const std::string family = font->itemText(index).toStdString();
        Guarded(viewModel_, [&] { settings_.SetTextToolFont(family); });
    });
    // The shared pointer keeps one TextItems alive between pulls, and copies of this closure share
    // it. The items are set before the selection because `chosen` is an index into that same list;
    // indexOf() gives -1 for a font not in it.
    pulls_.add([font, &vm, items = std::make_shared<TextItems>()] {
        const QStringList& families = items->Of(vm.TextFontOptions());
        panel::SetComboItems(font, families);
        // A font the list does not hold shows no item and writes nothing back.
        const int chosen = static_cast<int>(families.indexOf(QString::fromStdString(vm.TextToolFont())));
        // Setting the index only when it differs leaves an unchanged combo alone on the many pulls
        // that have nothing to do with fonts.
        if (font->currentIndex() != chosen) font->setCurrentIndex(chosen);
    });
    LabelledRow(section, label, font)->layout()->setContentsMargins(0, 0, 0, 0);
    addSlider(
        section, QStringLiteral("Size"), 1, 512, QStringLiteral(" px"), [&tools] { return tools.TextToolSize(); },
        [&tools](double v) { tools.SetTextToolSize(static_cast<float>(v)); });
    addText(section, "Ui.SelectATextObjectToEditItsFullLayoutAndStyle", true);
}

// The brush's size and opacity belong to the tools, while the source, its transform and the stroke
// options belong to the Clone() part of the settings. Status, hint and notice lines are bound
// texts, so they change with the view model and with the language.
void ToolSettingsPanel::buildClone() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("CloneSection", [&tools] { return tools.IsCloneTool(); });
    addTitle(section, "Ui.ObjectRemoval");
    addText(section, "Ui.CtrlAltClickACleanAreaThenPaintOverTheObject", true);
    addBoundText(section, [&vm] {
        return vm.Clone().CloneSourceStatus();
    })->setObjectName(QStringLiteral("CloneSourceStatus"));
    // Made without a key because the caption is not fixed: the view model words it anew as the
    // source state changes.
    QPushButton* choose =
        makeButton(section, "CloneChooseSourceButton", nullptr, [&vm] { vm.Clone().CloneArmSourceSelection(); });
    // Used for both the pull and the language switch, the same double route as in addBoundText();
    // with only the pull, the old language would stay until the next refresh.
    const auto chooseText = [choose, &vm] {
        choose->setText(QString::fromStdString(I18n::Text(vm.Clone().CloneSourceActionLabel())));
    };
    pulls_.add(chooseText);
    Binding::FollowLanguage(choose, chooseText);
    QPushButton* clear =
        makeButton(section, "CloneClearSourceButton", "Ui.ClearSource", [&vm] { vm.Clone().CloneClearSource(); });
    addButtonRow(section, {choose, clear});
    addSlider(
        section, QStringLiteral("Size"), 1, 500, QStringLiteral(" px"), [&tools] { return tools.CloneSize(); },
        [&tools](double v) { tools.SetCloneSize(static_cast<float>(v)); });
    // addSlider() returns the row, which lets the tooltip be attached on the spot. The setter
    // receives degrees as shown, from 0 to 360 with both ends included.
    FollowKey(
        addSlider(
            section, QStringLiteral("Angle"), 0, 360, QStringLiteral(" deg"),
            [&vm] { return vm.Clone().CloneSourceAngle(); }, [&vm](double v) { vm.Clone().SetCloneSourceAngle(v); }),
        "Ui.RotateTheClonedSourceAroundTheSourceAnchor", KeyedText::ToolTip);
    // The setter receives the percentage itself: 250 on the slider is passed as 250, not as 2.5.
    FollowKey(
        addSlider(
            section, QStringLiteral("Scale"), 10, 1000, QStringLiteral("%"),
            [&vm] { return vm.Clone().CloneSourceScale(); }, [&vm](double v) { vm.Clone().SetCloneSourceScale(v); }),
        "Ui.ScaleTheClonedSource11At100", KeyedText::ToolTip);
    addSlider(
        section, QStringLiteral("Opacity"), 0, 100, QStringLiteral("%"), [&tools] { return tools.CloneOpacity(); },
        [&tools](double v) { tools.SetCloneOpacity(v); });
    addSlider(
        section, QStringLiteral("Smooth"), 0, 100, QStringLiteral("%"), [&vm] { return vm.Clone().CloneSmooth(); },
        [&vm](double v) { vm.Clone().SetCloneSmooth(v); });
    addCheck(
        section, "Ui.Aligned", [&vm] { return vm.Clone().CloneAligned(); },
        [&vm](bool on) { vm.Clone().SetCloneAligned(on); });
    addText(section, "Ui.AlignedKeepsTheSourceToTargetOffsetAcrossStrokes", true);
    // addCheck() first puts both boxes in the section's own layout; addButtonRow() then moves them
    // into one row of two equal columns.
    QCheckBox* mirrorX = addCheck(
        section, "Ui.MirrorX", [&vm] { return vm.Clone().CloneMirrorX(); },
        [&vm](bool on) { vm.Clone().SetCloneMirrorX(on); });
    QCheckBox* mirrorY = addCheck(
        section, "Ui.MirrorY", [&vm] { return vm.Clone().CloneMirrorY(); },
        [&vm](bool on) { vm.Clone().SetCloneMirrorY(on); });
    addButtonRow(section, {mirrorX, mirrorY});
    addCheck(
        section, "Ui.ColorMatch", [&vm] { return vm.Clone().CloneColorMatch(); },
        [&vm](bool on) { vm.Clone().SetCloneColorMatch(on); });
    addCheck(
        section, "Ui.SnapshotOnlyWithCtrlAlt", [&vm] { return vm.Clone().CloneSnapshotOnCtrlAltOnly(); },
        [&vm](bool on) { vm.Clone().SetCloneSnapshotOnCtrlAltOnly(on); });
    addBoundText(section, [&vm] {
        return vm.Clone().CloneSnapshotHint();
    })->setObjectName(QStringLiteral("CloneSnapshotHint"));
    addCheck(
        section, "Ui.ColorVariation", [&vm] { return vm.Clone().CloneColorVariation(); },
        [&vm](bool on) { vm.Clone().SetCloneColorVariation(on); });
    ValueSlider* variation = addSlider(
        section, QStringLiteral("Variation"), 0, 100, QStringLiteral("%"),
        [&vm] { return vm.Clone().CloneVariationAmount(); },
        [&vm](double v) { vm.Clone().SetCloneVariationAmount(v); });
    // A second pull for the same slider: the one from addSlider() keeps its value current even
    // while this one hides it, so it is right as soon as it reappears.
    pulls_.add([variation, &vm] { variation->setVisible(vm.Clone().CloneColorVariation()); });
    // Text and visibility are pulled separately. Hiding the label when there is no notice also
    // frees its place in the layout, where an empty label could leave a gap.
    QLabel* notice = addBoundText(section, [&vm] { return vm.Clone().CloneNotice(); });
    notice->setObjectName(QStringLiteral("CloneNotice"));
    pulls_.add([notice, &vm] { notice->setVisible(vm.Clone().CloneHasNotice()); });
}

// The brush and flood modes share this section. Nearly every row stays visible in both; only the
// contiguous option follows the mode.
void ToolSettingsPanel::buildRecolor() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("RecolorSection", [&tools] { return tools.IsRecolorTool(); });
    addTitle(section, "Ui.RecolorSettings");
    addText(section, "Ui.AltClickLocksTheSourcePrimaryColorIsTheTarget", true);
    // Each mode has its own flag and its setter is only ever called with true here. Clearing the
    // other flag is left to the view model, and the next pull shows the outcome.
    addModePair(
        section, "RecolorMode", "Ui.BrushMode", [&vm] { return vm.Recolor().RecolorBrushMode(); },
        [&vm] { vm.Recolor().SetRecolorBrushMode(true); }, "Ui.OneClickFlood",
        [&vm] { return vm.Recolor().RecolorFloodMode(); }, [&vm] { vm.Recolor().SetRecolorFloodMode(true); });
    addSlider(
        section, QStringLiteral("Size"), 1, 500, QStringLiteral(" px"), [&tools] { return tools.RecolorSize(); },
        [&tools](double v) { tools.SetRecolorSize(static_cast<float>(v)); });
    addSlider(
        section, QStringLiteral("Opacity"), 0, 100, QStringLiteral("%"), [&tools] { return tools.RecolorOpacity(); },
        [&tools](double v) { tools.SetRecolorOpacity(v); });
    addSlider(
        section, QStringLiteral("Hardness"), 0, 100, QStringLiteral("%"),
        [&vm] { return vm.Recolor().RecolorHardness(); }, [&vm](double v) { vm.Recolor().SetRecolorHardness(v); });
    addSlider(
        section, QStringLiteral("Tolerance"), 0, 100, QStringLiteral("%"),
        [&vm] { return vm.Recolor().RecolorTolerance(); }, [&vm](double v) { vm.Recolor().SetRecolorTolerance(v); });
    addText(section, "Ui.SourceSampleArea", false);
    // The returned vector lives until the loop ends, so it can be walked directly. makeButton()
    // fixed the height at 22, and this row lowers it to 20.
    for (QPushButton* button :
         addSizeButtons(section, "RecolorSample", {"1", "3", "5", "9"},
                        [&vm](const std::string& size) { vm.Recolor().RecolorSetSampleSize(size); }))
        button->setFixedHeight(20);
    // Covers sizes the four buttons do not offer, such as 7. Buttons and slider do not touch each
    // other; after a button press the slider moves when its pull reads the size back.
    addSlider(
        section, QStringLiteral("Custom sample"), 1, 31, QStringLiteral(" px"),
        [&vm] { return vm.Recolor().RecolorSampleSizeDisplay(); },
        [&vm](double v) { vm.Recolor().SetRecolorSampleSizeDisplay(v); });
    addCheck(
        section, "Ui.PreserveAlpha", [&vm] { return vm.Recolor().RecolorPreserveAlpha(); },
        [&vm](bool on) { vm.Recolor().SetRecolorPreserveAlpha(on); });
    addCheck(
        section, "Ui.1TimeSampleAltClickToSample", [&vm] { return vm.Recolor().RecolorSingleSample(); },
        [&vm](bool on) { vm.Recolor().SetRecolorSingleSample(on); });
    addCheck(
        section, "Ui.CompletePartialPixels", [&vm] { return vm.Recolor().RecolorCompletePartial(); },
        [&vm](bool on) { vm.Recolor().SetRecolorCompletePartial(on); });
    QCheckBox* contiguous = addCheck(
        section, "Ui.Contiguous", [&vm] { return vm.Recolor().RecolorContiguous(); },
        [&vm](bool on) { vm.Recolor().SetRecolorContiguous(on); });
    // The option only matters to a flood, so it is hidden in brush mode. Its value is kept and
    // still pulled meanwhile.
    pulls_.add([contiguous, &vm] { contiguous->setVisible(vm.Recolor().RecolorFloodMode()); });
    addText(section, "Ui.FloodModeRecolorsConnectedRegionOrAllMatchingCol", true);

    // This row is put together by hand because addText() would place its labels straight into the
    // section's layout instead of side by side.
    auto* source = new QWidget(section);
    auto* row = new QHBoxLayout(source);
    row->setContentsMargins(0, 2, 0, 0);
    section->layout()->addWidget(source);
    auto* caption = new QLabel(source);
    caption->setTextFormat(Qt::PlainText);
    SetPixelSize(caption, 10);
    FollowKey(caption, "Ui.Source_2");
    // addText() is not used for this label or the next, so each must be put on the secondary list
    // here; otherwise restyle() would not colour them.
    secondary_.push_back(caption);
    auto* label = new QLabel(source);
    label->setObjectName(QStringLiteral("RecolorSourceLabel"));
    label->setTextFormat(Qt::PlainText);
    SetPixelSize(label, 10);
    secondary_.push_back(label);
    pulls_.add([label, &vm] { label->setText(QString::fromStdString(vm.Recolor().RecolorSourceLabel())); });
    QPushButton* clear =
        makeButton(source, "RecolorClearSourceButton", "Ui.Clear", [&vm] { vm.Recolor().RecolorClearSource(); });
    clear->setFixedHeight(20);
    // Shown only while a source is set, since there is nothing to clear before that.
    pulls_.add([clear, &vm] { clear->setVisible(vm.Recolor().RecolorHasSource()); });
    row->addWidget(caption);
    // The stretch gives the source text all the spare width, which keeps the Clear button at the
    // right edge whatever the text's length.
    row->addWidget(label, 1);
    row->addWidget(clear);
    QLabel* notice = addBoundText(section, [&vm] { return vm.Recolor().RecolorNotice(); });
    notice->setObjectName(QStringLiteral("RecolorNotice"));
    pulls_.add([notice, &vm] { notice->setVisible(vm.Recolor().RecolorHasNotice()); });
}

// Linear and radial are read through two separate flags, yet the button group allows one checked
// button. The getters should therefore never both be true, or the later pull, the radial one,
// would win.
void ToolSettingsPanel::buildGradient() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("GradientSection", [&vm] { return vm.IsGradientTool(); });
    addTitle(section, "Ui.GradientSettings");
    addText(section, "Ui.DragAcrossCanvasToDefineGradientAxisStartPrimary", true);
    addModePair(
        section, "GradientKindGroup", "Ui.Linear", [&vm] { return vm.IsGradientLinear(); },
        [&vm] { vm.SetIsGradientLinear(true); }, "Ui.Radial", [&vm] { return vm.IsGradientRadial(); },
        [&vm] { vm.SetIsGradientRadial(true); });
    addSlider(
        section, QStringLiteral("Opacity"), 0, 100, QStringLiteral("%"), [&tools] { return tools.GradientOpacity(); },
        [&tools](double v) { tools.SetGradientOpacity(v); });
}

// All three values live in the tools. The tolerance runs from 1 to 50 here, not from 0 to 100 as
// in the recolor section, so the two scales are not interchangeable.
void ToolSettingsPanel::buildRedEye() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("RedEyeSection", [&vm] { return vm.IsRedEyeTool(); });
    addTitle(section, "Ui.RedEyeRemoval");
    addSlider(
        section, QStringLiteral("Size"), 1, 200, QStringLiteral(" px"), [&tools] { return tools.RedEyeSize(); },
        [&tools](double v) { tools.SetRedEyeSize(static_cast<float>(v)); });
    addSlider(
        section, QStringLiteral("Opacity"), 0, 100, QStringLiteral("%"), [&tools] { return tools.RedEyeOpacity(); },
        [&tools](double v) { tools.SetRedEyeOpacity(v); });
    addSlider(
        section, QStringLiteral("Tolerance"), 1, 50, QStringLiteral("%"), [&tools] { return tools.RedEyeTolerance(); },
        [&tools](double v) { tools.SetRedEyeTolerance(v); });
}

// Builds three independent sections, one for each shape tool. Side and point counts are whole
// numbers while sliders deliver doubles, so the setters round: 5.6 becomes 6, where a plain cast
// would give 5.
void ToolSettingsPanel::buildShapeOptions() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* polygon = addSection("PolygonSection", [&vm] { return vm.IsPolygonTool(); });
    addTitle(polygon, "Ui.PolygonSettings");
    addSlider(
        polygon, QStringLiteral("Sides"), 3, 64, QString(), [&tools] { return tools.PolygonSides(); },
        [&tools](double v) { tools.SetPolygonSides(static_cast<int>(std::lround(v))); });
    QWidget* star = addSection("StarSection", [&vm] { return vm.IsStarTool(); });
    addTitle(star, "Ui.StarSettings");
    addSlider(
        star, QStringLiteral("Points"), 3, 32, QString(), [&tools] { return tools.StarPoints(); },
        [&tools](double v) { tools.SetStarPoints(static_cast<int>(std::lround(v))); });

    QWidget* custom = addSection("CustomShapeSection", [&vm] { return vm.IsCustomShapeTool(); });
    addTitle(custom, "Ui.CustomShapeTemplate");
    // The row number in this combo is also the index the tools store. The templates must therefore
    // be added in the order of Templates(), with none skipped or sorted.
    QComboBox* templates = MakeCombo(custom, "CustomShapeTemplate", 26);
    // The built-ins by kind, then the user's own by their labels.
    const auto fillTemplates = [this, templates, &tools] {
        // Clearing and refilling moves the current index several times; blocking the signals keeps
        // those passing states from listeners. The selection is set again at the end because
        // clear() drops it.
        const QSignalBlocker blocker(templates);
        templates->clear();
        for (const vector::CustomShapeTemplate& shape : shapes_.CustomShapes().Templates())
            templates->addItem(QString::fromStdString(shape.Label));
        templates->setCurrentIndex(tools.SelectedCustomShapeIndex());
    };
    // Fills the list once by hand, since the subscription below only reports later changes.
    fillTemplates();
    // Held in a member because the callback uses the combo. Members are destroyed before the
    // QWidget base deletes its children, so the subscription goes away first.
    shapesChanged_ = ScopedSubscription(shapes_.CustomShapesChanged, fillTemplates);
    connect(templates, &QComboBox::activated, this,
            [this](int index) { Guarded(viewModel_, [&] { tools_.SetSelectedCustomShapeIndex(index); }); });
    // Only the selection is pulled; the items themselves are rebuilt when the shapes change, not
    // on each refresh.
    pulls_.add([templates, &tools] { templates->setCurrentIndex(tools.SelectedCustomShapeIndex()); });
    custom->layout()->addWidget(templates);
}

// Covers the classic selection help, the magic wand and the flood fill as three sections with
// their own visibility. The wand's contiguous box is renamed after addCheck() because the recolor
// section has a box with the same key, and thus the same default name.
void ToolSettingsPanel::buildSelection() {
    ToolSettingsViewModel& vm = settings_;
    ToolsViewModel& tools = tools_;
    QWidget* classic = addSection("ClassicSelectionSection", [&vm] { return vm.IsClassicSelectTool(); });
    addTitle(classic, "Ui.ClassicSelectionTools");
    QFrame* box = GroupBox(classic, "ClassicSelectionBox");
    box->setContentsMargins(0, 2, 0, 0);
    QLabel* heading = addText(box, "Ui.ClassicSelectionModeMarchingAnts", false);
    // Turns an ordinary text into a small bold heading. As in addTitle(), the pop has to follow
    // its addText() directly, before another label is pushed, or the wrong one would change lists.
    SetPixelSize(heading, 9, true);
    secondary_.pop_back();
    titles_.push_back(heading);
    // addText() sets 10 pixels for its labels, so the smaller size has to be applied afterwards.
    SetPixelSize(addText(box, "Ui.RectangleEllipseLassoAndMagicWandToolsUseTheStan", true), 9);
    SetPixelSize(addText(box, "Ui.ShiftAddsToTheSelectionAltSubtractsFromTheSelect", true), 9);
    // Not made with makeButton(), which would need a function to run: this button acts through a
    // named command of the binding source.
    auto* deselect = new QPushButton(box);
    deselect->setObjectName(QStringLiteral("DeselectButton"));
    deselect->setFixedHeight(22);
    SetPixelSize(deselect, 9);
    FollowKey(deselect, "Ui.Deselect");
    Binding::BindCommand(deselect, viewModel_, "DeselectCommand");
    box->layout()->addWidget(deselect);

    QWidget* wand = addSection("MagicWandSection", [&vm] { return vm.IsMagicWandTool(); });
    addTitle(wand, "Ui.MagicWandSettings");
    // The value is rounded first and clamped after, so the setter gets a whole number within 0 to
    // 255: 31.5 becomes 32 and 254.7 becomes 255.
    addSlider(
        wand, QStringLiteral("Tolerance"), 0, 255, QString(), [&tools] { return tools.MagicWandTolerance(); },
        [&tools](double v) { tools.SetMagicWandTolerance(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); });
    addCheck(
        wand, "Ui.AntiAlias", [&vm] { return vm.SelectionAntiAlias(); },
        [&vm](bool on) { vm.SetSelectionAntiAlias(on); });
    // Unchecked, the wand takes every pixel of the layer within the
    // tolerance, wherever it lies; the options bar shows the same flag.
    addCheck(
        wand, "Ui.Contiguous", [&tools] { return tools.SelectionContiguous(); },
        [&tools](bool on) { tools.SetSelectionContiguous(on); })
        ->setObjectName(QStringLiteral("MagicWandContiguous"));

    // The fill keeps its own tolerance, separate from the wand's, though both use the same range
    // and rounding.
    QWidget* fill = addSection("FloodFillSection", [&tools] { return tools.IsFloodFillTool(); });
    addTitle(fill, "Ui.FloodFillSettings");
    addSlider(
        fill, QStringLiteral("Tolerance"), 0, 255, QString(), [&tools] { return tools.FloodFillTolerance(); },
        [&tools](double v) { tools.SetFloodFillTolerance(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); });
}

// Called after the reset button is added, so the block stands last in the normal stack. It depends
// on a flag and not on the current tool, so it can appear together with a tool's section.
void ToolSettingsPanel::buildQuickMask() {
    IBindingSource& vm = viewModel_;
    // The mode's flag comes with quick mask mode on the view model; until
    // then the block stays hidden.
    QWidget* section =
        addSection("QuickMaskSection", [&vm] { return Binding::ReadFlag(vm, "QuickMaskEnabled", false); });
    section->setContentsMargins(0, 4, 0, 0);
    QLabel* title = addTitle(section, "Ui.QuickMaskMode");
    // Moves the title from the ordinary titles to the accent ones. The last entry is this title
    // only because addTitle() has just run, so the pop must stay directly after it.
    titles_.pop_back();
    accentTitles_.push_back(title);
    QFrame* box = GroupBox(section, "QuickMaskBox");
    box->layout()->setSpacing(2);
    SetPixelSize(addText(box, "Ui.RedRegionsShowAreasThatAreNOTSelectedProtected", true), 9);
    QLabel* paint = addText(box, nullptr, true);
    SetPixelSize(paint, 9);
    FollowKey(paint, "Ui.QuickMaskPaintHint");
    SetPixelSize(addText(box, "Ui.ToExitTheModePressQOrTheQuickMaskButtonInTheTool", true), 9);
}

// Adds a second stack beside the normal one, under `root`, so it can show while the normal stack
// is hidden. It bypasses addSection(), so visibleSections() does not list it. When the source
// offers neither mode flag, the fallbacks apply: normal true, SVG false.
void ToolSettingsPanel::buildSvgStatus(QWidget* root) {
    IBindingSource& vm = viewModel_;
    auto* stack = new QWidget(root);
    stack->setObjectName(QStringLiteral("SvgModeStack"));
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // `root` must already have its layout. The constructor calls this before adding the final
    // stretch, which keeps the stack directly under the normal one.
    root->layout()->addWidget(stack);
    addTitle(stack, "Ui.SVGPath");
    addBoundText(stack, [&vm] {
        return Binding::ReadText(vm, "SvgModeStatusText");
    })->setObjectName(QStringLiteral("SvgModeStatus"));
    // Read apart from the flag that shows the normal stack, so the two swap cleanly only if the
    // view model changes both flags together.
    pulls_.add([stack, &vm] { stack->setVisible(Binding::ReadFlag(vm, "IsSvgEditMode", false)); });
}

}  // namespace zamo
