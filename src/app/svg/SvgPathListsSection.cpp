/*
 * Builds the tools for a flat SVG path as rows of buttons tied to view model commands by name,
 * between a sub-path list and a node list. A click on a list row writes its number to the view
 * model's index property; a change of that property, of the rows or of the language refills the
 * list with its signals blocked, which ends the round trip. The arrange options work the same way,
 * with one callback writing the user's choice and another reading the property back.
 */
#include "app/svg/SvgPathListsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"

namespace zamo {
namespace {

// One button of a row, described by strings that outlive the call, since callbacks keep pointers
// to some of them.
struct ButtonRow {
    // The text key, which has to start with "Ui." because Buttons cuts three characters off it to
    // name the button.
    const char* Key;
    const char* Tip;
    const char* Command;
    // Empty means the command gets no parameter. It can't be null, as Buttons reads its first
    // character.
    const char* Parameter;
    // The flag that gates the button, or empty when the button names none of its own.
    const char* EnabledWhen;
};

// The callback keeps the key pointer, so callers pass string literals.
QLabel* Heading(QWidget* parent, const char* key) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    Binding::FollowLanguage(label, [label, key] { label->setText(Binding::Localised(key)); });
    return label;
}

// Lays the buttons out from left to right, with a stretch at the end so they keep their natural
// width. The descriptions are read during the call and not kept.
QWidget* Buttons(QWidget* parent, IBindingSource& viewModel, std::initializer_list<ButtonRow> rows) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const ButtonRow& r : rows) {
        auto* button = new QPushButton(row);
        // "Ui.SegmentToLine" is the button "SvgPathSegmentToLine".
        button->setObjectName(QStringLiteral("SvgPath") + QString::fromLatin1(r.Key + 3));
        // The key is copied out of the description because the list of rows is gone once the
        // caller's statement ends, while this callback runs again on a language change.
        Binding::FollowLanguage(button, [button, key = r.Key] { button->setText(Binding::Localised(key)); });
        Chrome::BindTip(button, r.Tip);
        Binding::BindCommand(button, viewModel, r.Command,
                             *r.Parameter ? CommandParameter(r.Parameter) : CommandParameter(), r.EnabledWhen);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

// Fills a list with the labels and selects the row the index names.
void Fill(QListWidget* list, IBindingSource& viewModel, const char* rows, const char* index) {
    // Clearing and selecting would otherwise emit currentRowChanged, and the handler set up in
    // List would write a passing row, such as -1, over the index that is read below. The blocker
    // silences just the list's own signals, so the view still updates.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& label : Binding::ReadList(viewModel, rows)) list->addItem(Binding::ToQt(label));
    // The property is a number that may be absent. A value of 2.0 rounds to 2 and selects the
    // third row; an absent one becomes -1, which leaves no current row.
    list->setCurrentRow(static_cast<int>(std::lround(Binding::ReadNumber(viewModel, index).value_or(-1))));
}

// Creates an empty list that reports the user's choice; Fill puts the rows in. The index name is
// kept by pointer for the handler and has to be the same property that Fill reads, or the list and
// the view model drift apart.
QListWidget* List(QWidget* parent, IBindingSource& viewModel, const char* name, const char* index, int height) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setMaximumHeight(height);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&viewModel, index](int row) {
        Binding::Guarded(viewModel, [&] { Binding::WriteNumber(viewModel, index, row); });
    });
    return list;
}

}  // namespace

// The view model is held by reference here and in the callbacks, so it has to outlive the section.
// The lists are created before the followers at the end, because the refresh methods use them
// without a null check.
SvgPathListsSection::SvgPathListsSection(IBindingSource& viewModel, QWidget* parent)
    : QFrame(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("SvgPathListsSection"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    column->addWidget(Heading(this, "Ui.Subpaths"));
    subPaths_ = List(this, viewModel, "SvgSubPathList", "SvgSelectedSubPathIndex", 140);
    column->addWidget(subPaths_);
    // The four buttons share one command and the parameter picks the move: "Ui.Back" sends
    // "Backward" for a single step, while "Ui.SendBack" sends "ToBack". Their own gates are empty
    // because disabling the row widget disables the buttons inside it.
    QWidget* order = Buttons(
        this, viewModel,
        {{"Ui.Front", "Ui.MoveTheSelectedSubpathToTheFront", "MoveSvgSubPathZOrderCommand", "ToFront", ""},
         {"Ui.Forward", "Ui.MoveTheSelectedSubpathOneStepForward", "MoveSvgSubPathZOrderCommand", "Forward", ""},
         {"Ui.Back", "Ui.MoveTheSelectedSubpathOneStepBack", "MoveSvgSubPathZOrderCommand", "Backward", ""},
         {"Ui.SendBack", "Ui.MoveTheSelectedSubpathBehindEveryOther", "MoveSvgSubPathZOrderCommand", "ToBack", ""}});
    // The draw-order row is enabled as a whole.
    Binding::Follow(order, viewModel, "SvgCanReorder",
                    [order, &viewModel] { order->setEnabled(Binding::ReadFlag(viewModel, "SvgCanReorder", false)); });
    column->addWidget(order);
    // This button sits in a row of its own, so the SvgCanReorder state of the row above doesn't
    // reach it.
    column->addWidget(Buttons(this, viewModel,
                              {{"Ui.ReverseDrawOrder", "Ui.InvertTheOrderEverySubpathIsPaintedIn",
                                "ReverseSvgSubPathOrderCommand", "", ""}}));
    // The gate shared by the mirror, combine and arrange tools and part of the reshape ones. Being
    // constexpr, it can be read inside the callbacks below without a capture.
    constexpr const char* flat = "SvgCanUseFlatPathTools";
    column->addWidget(Heading(this, "Ui.Mirror"));
    column->addWidget(Buttons(this, viewModel,
                              {{"Ui.FlipHorizontal", "Ui.MirrorTheSelectedSubpathLeftToRightAboutItsCente",
                                "FlipSvgSubPathCommand", "Horizontal", flat},
                               {"Ui.FlipVertical", "Ui.MirrorTheSelectedSubpathTopToBottomAboutItsCente",
                                "FlipSvgSubPathCommand", "Vertical", flat}}));
    column->addWidget(Heading(this, "Ui.Combine"));
    // The four operations are one command too, told apart by the parameter string, so a new one
    // needs a name that the command knows.
    column->addWidget(Buttons(
        this, viewModel,
        {{"Ui.Union", "Ui.KeepTheSelectedSubpathAndEverythingItOverlaps", "ApplySvgBooleanCommand", "Union", flat},
         {"Ui.Subtract", "Ui.CutTheRestOfThePathOutOfTheSelectedSubpath", "ApplySvgBooleanCommand", "Subtract", flat},
         {"Ui.Intersect", "Ui.KeepOnlyWhereTheSelectedSubpathAndTheRestOverlap", "ApplySvgBooleanCommand", "Intersect",
          flat},
         {"Ui.Exclude", "Ui.KeepEverythingExceptWhereTheyOverlap", "ApplySvgBooleanCommand", "Exclude", flat}}));

    column->addWidget(Heading(this, "Ui.Arrange"));
    auto* options = new QWidget(this);
    auto* optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(4);
    auto* relative = new QLabel(options);
    Binding::FollowLanguage(relative, [relative] { relative->setText(Binding::Localised("Ui.RelativeTo")); });
    optionRow->addWidget(relative);
    auto* reference = new QComboBox(options);
    reference->setObjectName(QStringLiteral("SvgArrangeReferenceMode"));
    // The choices are shown as they are named, untranslated.
    for (const std::string& mode : Binding::ReadList(viewModel, "SvgArrangeReferenceModes"))
        reference->addItem(Binding::ToQt(mode));
    Binding::Follow(reference, viewModel, "SvgArrangeReferenceMode", [reference, &viewModel] {
        // Without the blocker, showing the view model's mode would emit currentTextChanged and
        // write it straight back. The box isn't editable, so a text that matches no entry leaves
        // the choice as it was.
        const QSignalBlocker blocker(reference);
        reference->setCurrentText(Binding::ToQt(Binding::ReadText(viewModel, "SvgArrangeReferenceMode")));
    });
    // Connected after the entries are added on purpose: the first entry added to an empty box
    // becomes current and emits this signal, which would overwrite the view model's mode with the
    // first in the list.
    QObject::connect(reference, &QComboBox::currentTextChanged, reference, [&viewModel](const QString& text) {
        Binding::Guarded(viewModel, [&] {
            viewModel.SetPropertyByName<std::string>("SvgArrangeReferenceMode", text.toStdString());
        });
    });
    Binding::Follow(reference, viewModel, flat,
                    [reference, &viewModel] { reference->setEnabled(Binding::ReadFlag(viewModel, flat, false)); });
    optionRow->addWidget(reference);
    auto* nodeLevel = new QCheckBox(options);
    nodeLevel->setObjectName(QStringLiteral("SvgArrangeNodeLevel"));
    Binding::FollowLanguage(nodeLevel, [nodeLevel] { nodeLevel->setText(Binding::Localised("Ui.Node")); });
    Chrome::BindTip(nodeLevel, "Ui.ActOnTheSelectedNodeOfTheSelectedSubpathInsteadO");
    Binding::Follow(nodeLevel, viewModel, "SvgArrangeNodeLevel", [nodeLevel, &viewModel] {
        // setChecked emits toggled when the state changes, which would write the value just read
        // back to the view model.
        const QSignalBlocker blocker(nodeLevel);
        nodeLevel->setChecked(Binding::ReadFlag(viewModel, "SvgArrangeNodeLevel", false));
        nodeLevel->setEnabled(Binding::ReadFlag(viewModel, flat, false));
    });
    Binding::Follow(nodeLevel, viewModel, flat,
                    [nodeLevel, &viewModel] { nodeLevel->setEnabled(Binding::ReadFlag(viewModel, flat, false)); });
    QObject::connect(nodeLevel, &QCheckBox::toggled, nodeLevel, [&viewModel](bool on) {
        Binding::Guarded(viewModel, [&] { Binding::WriteFlag(viewModel, "SvgArrangeNodeLevel", on); });
    });
    optionRow->addWidget(nodeLevel);
    optionRow->addStretch(1);
    column->addWidget(options);
    // Five edges or centres go through one alignment command. The centre button's parameter is
    // "HorizontalCenter", longer than its key, because the parameter is what the command reads and
    // the key only words and names the button.
    column->addWidget(
        Buttons(this, viewModel,
                {{"Ui.Left", "Ui.AlignEverySubpathToTheLeftEdge", "AlignSvgSubPathsCommand", "Left", flat},
                 {"Ui.Center", "Ui.AlignEverySubpathToTheHorizontalCenter", "AlignSvgSubPathsCommand",
                  "HorizontalCenter", flat},
                 {"Ui.Right", "Ui.AlignEverySubpathToTheRightEdge", "AlignSvgSubPathsCommand", "Right", flat},
                 {"Ui.Top", "Ui.AlignEverySubpathToTheTopEdge", "AlignSvgSubPathsCommand", "Top", flat},
                 {"Ui.Bottom", "Ui.AlignEverySubpathToTheBottomEdge", "AlignSvgSubPathsCommand", "Bottom", flat}}));
    column->addWidget(Buttons(
        this, viewModel,
        {{"Ui.DistributeH", "Ui.SpaceTheSubpathsEvenlyLeftToRight", "DistributeSvgSubPathsCommand", "Horizontal", flat},
         {"Ui.DistributeV", "Ui.SpaceTheSubpathsEvenlyTopToBottom", "DistributeSvgSubPathsCommand", "Vertical", flat},
         {"Ui.Simplify", "Ui.RemoveAnchorsThatSitAlmostOnTopOfEachOther", "SimplifySvgPathCommand", "", flat}}));

    column->addWidget(Heading(this, "Ui.Reshape"));
    // These commands take no parameter from the button. The key "Ui.Simplify_2" gives the object
    // name "SvgPathSimplify_2", which keeps it apart from "SvgPathSimplify" in the row above.
    column->addWidget(
        Buttons(this, viewModel,
                {{"Ui.Offset", "Ui.OffsetOrInsetThePathByASignedDistance", "OffsetSvgPathCommand", "", flat},
                 {"Ui.Simplify_2", "Ui.SimplifyThePathWithAnExplicitTolerance", "SimplifySvgPathWithToleranceCommand",
                  "", flat},
                 {"Ui.FitCurves", "Ui.FitSmoothCurvesThroughDenseStraightRuns", "FitCurvesSvgPathCommand", "", flat}}));
    // Stroke to path has its own gate, so it can be off while the other reshape tools are on.
    column->addWidget(Buttons(this, viewModel,
                              {{"Ui.StrokeToPath", "Ui.ConvertTheStrokedOutlineIntoFilledGeometryWhenIt",
                                "StrokeToPathSvgCommand", "", "SvgCanStrokeToPath"}}));

    column->addWidget(Heading(this, "Ui.NodesSegments"));
    nodes_ = List(this, viewModel, "SvgNodeList", "SvgSelectedNodeIndex", 120);
    column->addWidget(nodes_);
    // From here on each button follows a gate of its own, since opening, closing, joining and
    // cutting depend on different states of the selected sub-path or node.
    column->addWidget(Buttons(
        this, viewModel,
        {{"Ui.Scissors", "Ui.CutThePathAtTheSelectedNode", "ScissorsSvgPathAtNodeCommand", "", "SvgCanScissorsNode"},
         {"Ui.Join", "Ui.JoinTheSelectedOpenSubpathToTheNextOne", "JoinSvgSubPathsCommand", "",
          "SvgCanJoinSvgSubPaths"}}));
    column->addWidget(Buttons(
        this, viewModel,
        {{"Ui.OpenPath", "Ui.OpenTheSelectedClosedSubpathAtItsStart", "OpenSvgSubPathCommand", "", "SvgCanOpenSubPath"},
         {"Ui.ClosePath", "Ui.CloseTheSelectedOpenSubpath", "CloseSvgSubPathCommand", "", "SvgCanCloseSubPath"},
         {"Ui.ReverseDir", "Ui.ReverseTheDirectionTheSelectedSubpathIsDrawnIn", "ReverseSvgSubPathDirectionCommand", "",
          "SvgCanReverseSubPathDirection"}}));
    // Both buttons run the same command with the wanted segment type, but have separate gates so
    // that one can be on while the other is off.
    column->addWidget(Buttons(this, viewModel,
                              {{"Ui.SegmentToLine", "Ui.StraightenTheSegmentArrivingAtTheSelectedNode",
                                "ConvertSvgSegmentCommand", "Line", "SvgCanConvertSegmentToLine"},
                               {"Ui.SegmentToCurve", "Ui.CurveTheStraightSegmentArrivingAtTheSelectedNode",
                                "ConvertSvgSegmentCommand", "Cubic", "SvgCanConvertSegmentToCurve"}}));

    // The index is followed as well as the rows, so a selection made elsewhere moves the list's
    // row. It also means that a click in the list refills that list.
    for (const char* name : {"SvgSubPaths", "SvgSelectedSubPathIndex"})
        Binding::Follow(this, viewModel, name, [this] { RefreshSvgSubPathList(); });
    for (const char* name : {"SvgNodes", "SvgSelectedNodeIndex"})
        Binding::Follow(this, viewModel, name, [this] { RefreshSvgNodeList(); });
    // The rows are worded in the interface's language.
    Binding::FollowLanguage(this, [this] {
        // The labels come from the view model ready worded, so a language change reads them again
        // instead of translating them here.
        RefreshSvgSubPathList();
        RefreshSvgNodeList();
    });
}

// The index name has to match the one given to List for this widget, as that is where the user's
// choice is written.
void SvgPathListsSection::RefreshSvgSubPathList() {
    Fill(subPaths_, viewModel_, "SvgSubPaths", "SvgSelectedSubPathIndex");
}

void SvgPathListsSection::RefreshSvgNodeList() { Fill(nodes_, viewModel_, "SvgNodes", "SvgSelectedNodeIndex"); }

}  // namespace zamo
