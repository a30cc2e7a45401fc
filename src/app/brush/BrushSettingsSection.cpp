/*
 * Builds the compact column of brush settings and keeps it in step with the brush and the tool
 * settings in both directions. Each value control has two halves: a signal handler that writes an
 * edit through Guarded, and a pull in pulls_ that reads the value back. The constructor builds the
 * wanted blocks, runs the pulls once and then follows the view model, whose notices run them
 * again. Setting a control during a pull also fires its signal, so the handlers do nothing while
 * pulls_.pulling() is true; otherwise a displayed value would be stored as an edit.
 */
#include "app/brush/BrushSettingsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/BlendModeItems.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ValueSlider.h"
#include "core/Errors.h"
#include "document/BlendModes.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

// Installs the layout on the owner. addCheckBox finds it again through parent->layout(), so an
// owner needs its column before it is given controls.
QVBoxLayout* Column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

using panel::FollowKey;
using panel::Guarded;
using panel::KeyedText;
using panel::SetPixelSize;
using panel::Tr;

BrushSettingsSection::BrushSettingsSection(IBindingSource& viewModel, BrushViewModel& brush,
                                           ToolSettingsViewModel& settings, QWidget* parent, int blocks)
    : QWidget(parent), viewModel_(viewModel), brush_(brush), settings_(settings) {
    setObjectName(QStringLiteral("BrushSettingsRoot"));
    QVBoxLayout* layout = Column(this, 4);
    // The argument is a bit mask: Stroke | Symmetry is 6, and 6 & Heading is 0, so both blocks are
    // built without the heading. The accessors for widgets of a block left out return null.
    if (blocks & Heading) {
        heading_ = new QLabel(this);
        SetPixelSize(heading_, 10, true);
        FollowKey(heading_, "Ui.BrushSettings");
        layout->addWidget(heading_);
    }
    if (blocks & Stroke) addStrokeBlock();
    if (blocks & Symmetry) addSymmetryBlock();

    // Shows the current values before any notice arrives. It must follow the blocks, because they
    // are what registers the pulls.
    pulls_.pullAll();
    // Every change may move a value or a visibility: one pass over the
    // bindings is cheaper than tracking which property feeds which control,
    // and an edit of the document, which raises several notices, makes one.
    pulls_.follow(viewModel_);
}

// The lambdas capture the local reference by reference, which binds them to the view model itself
// and not to this call's stack. They stay usable after the method returns, for as long as the view
// model lives.
void BrushSettingsSection::addStrokeBlock() {
    BrushViewModel& brush = brush_;
    // The cast relies on the constructor having given this widget its layout through Column.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());

    addSlider(
        this, QStringLiteral("Hardness"), 0, 100, QStringLiteral("%"), [&brush] { return brush.BrushHardness(); },
        [&brush](double v) { brush.SetBrushHardness(v); });
    ValueSlider* flow = addSlider(
        this, QStringLiteral("Flow"), 1, 100, QStringLiteral("%"), [&brush] { return brush.BrushFlow(); },
        [&brush](double v) { brush.SetBrushFlow(v); });
    FollowKey(flow, "Ui.BrushFlowSetsPaintApplicationRateBuildsUpOverOve", KeyedText::ToolTip);
    addSlider(
        this, QStringLiteral("Spacing"), 1, 1000, QStringLiteral("%"), [&brush] { return brush.BrushSpacing(); },
        [&brush](double v) { brush.SetBrushSpacing(v); });

    blendLabel_ = new QLabel(this);
    SetPixelSize(blendLabel_, 10);
    blendLabel_->setContentsMargins(0, 2, 0, 0);
    FollowKey(blendLabel_, "Ui.BlendMode");
    layout->addWidget(blendLabel_);
    blendMode_ = new QComboBox(this);
    blendMode_->setObjectName(QStringLiteral("BrushBlendMode"));
    blendMode_->setFixedHeight(26);
    SetPixelSize(blendMode_, 10);
    FillBlendModes(blendMode_, BrushViewModel::BrushBlendModeOptions());
    FollowKey(blendMode_, "Ui.BrushStrokeBlendMode", KeyedText::ToolTip);
    layout->addWidget(blendMode_);
    // Connected after the box is filled, because the first item added moves the index from -1 to 0
    // and would count as an edit. The mode is taken from the item's data and not from its row, so
    // the order of the list need not match the enum.
    connect(blendMode_, &QComboBox::currentIndexChanged, this, [this, &brush](int index) {
        if (pulls_.pulling() || index < 0) return;
        Guarded(viewModel_,
                [&] { brush.SetBrushBlendMode(static_cast<BlendMode>(blendMode_->itemData(index).toInt())); });
    });
    // A mode that is not in the list makes findData return -1, which leaves the box without a
    // selection and writes nothing to the brush.
    pulls_.add([this, &brush] {
        blendMode_->setCurrentIndex(blendMode_->findData(static_cast<int>(brush.BrushBlendMode())));
    });

    // The style sliders get a container of their own, so the whole group can be hidden along with
    // its spacing.
    styleControls_ = new QWidget(this);
    Column(styleControls_, 4);
    layout->addWidget(styleControls_);
    ValueSlider* smudge = addSlider(
        styleControls_, QStringLiteral("Smudge"), 0, 100, QStringLiteral("%"), [&brush] { return brush.BrushSmudge(); },
        [&brush](double v) { brush.SetBrushSmudge(v); });
    ValueSlider* angle = addSlider(
        styleControls_, QStringLiteral("Angle"), 0, 360, QStringLiteral(" \u00B0"),
        [&brush] { return brush.BrushAngle(); }, [&brush](double v) { brush.SetBrushAngle(v); });
    ValueSlider* roundness = addSlider(
        styleControls_, QStringLiteral("Roundness"), 1, 100, QStringLiteral("%"),
        [&brush] { return brush.BrushRoundness(); }, [&brush](double v) { brush.SetBrushRoundness(v); });
    // A slider appears only when both its own flag and the container's are true, since Qt does not
    // show a child of a hidden parent.
    pulls_.add([this, &brush, smudge, angle, roundness] {
        styleControls_->setVisible(brush.AreStyleBrushControlsVisible());
        smudge->setVisible(brush.IsSmudgeVisible());
        angle->setVisible(brush.IsAngleVisible());
        roundness->setVisible(brush.IsRoundnessVisible());
    });

    addCheckBox(
        this, "Ui.SpeedDynamics", [&brush] { return brush.SpeedDynamics(); },
        [&brush](bool v) { brush.SetSpeedDynamics(v); });
    // This amount has no visibility pull, so it stays on screen whether or not the switch above it
    // is on. The same holds for the stabilizer and variant amounts.
    addSlider(
        this, QStringLiteral("Dynamics"), 0, 100, QStringLiteral("%"), [&brush] { return brush.DynamicsAmount(); },
        [&brush](double v) { brush.SetDynamicsAmount(v); });
    addCheckBox(
        this, "Ui.Stabilizer", [&brush] { return brush.Stabilizer(); }, [&brush](bool v) { brush.SetStabilizer(v); });
    addSlider(
        this, QStringLiteral("Stab. Amt"), 0, 100, QStringLiteral("%"), [&brush] { return brush.StabilizerAmount(); },
        [&brush](double v) { brush.SetStabilizerAmount(v); });
    addCheckBox(
        this, "Ui.ColorVariant", [&brush] { return brush.ColorVariant(); },
        [&brush](bool v) { brush.SetColorVariant(v); });
    addSlider(
        this, QStringLiteral("Var. Amt"), 0, 100, QStringLiteral("%"), [&brush] { return brush.VariantAmount(); },
        [&brush](double v) { brush.SetVariantAmount(v); });
}

void BrushSettingsSection::addSymmetryBlock() {
    ToolSettingsViewModel& vm = settings_;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("SymmetryBlock"));
    frame->setFrameShape(QFrame::StyledPanel);
    symmetry_ = frame;
    QVBoxLayout* block = Column(frame, 4);
    block->setContentsMargins(6, 6, 6, 6);
    auto* title = new QLabel(frame);
    FollowKey(title, "Ui.SymmetryMirrorDrawing");
    SetPixelSize(title, 10, true);
    block->addWidget(title);
    // The switch sits on the frame, outside the details. The details vanish when symmetry is off,
    // and a switch inside them could not be reached to turn it on again.
    addCheckBox(
        frame, "Ui.EnableSymmetry", [&vm] { return vm.MirrorEnabled(); }, [&vm](bool v) { vm.SetMirrorEnabled(v); });
    symmetryDetails_ = new QWidget(frame);
    QVBoxLayout* details = Column(symmetryDetails_, 4);
    block->addWidget(symmetryDetails_);
    auto* axisLabel = new QLabel(symmetryDetails_);
    FollowKey(axisLabel, "Ui.SymmetryModeAxis");
    SetPixelSize(axisLabel, 10);
    details->addWidget(axisLabel);
    mirrorAxis_ = new QComboBox(symmetryDetails_);
    mirrorAxis_->setFixedHeight(26);
    SetPixelSize(mirrorAxis_, 10);
    // Adds one blank item per key. The language callback then rewrites the texts in place, which
    // leaves the selected row alone.
    for (size_t i = 0; i < ToolSettingsViewModel::MirrorAxisKeys().size(); ++i) mirrorAxis_->addItem(QString());
    Binding::FollowLanguage(mirrorAxis_, [this] {
        for (int i = 0; i < mirrorAxis_->count(); ++i)
            mirrorAxis_->setItemText(i, Tr(ToolSettingsViewModel::MirrorAxisKeys()[static_cast<size_t>(i)].c_str()));
    });
    details->addWidget(mirrorAxis_);
    // The row number is itself the axis index, as the items follow the order of MirrorAxisKeys();
    // adding or moving a key changes what a row stores.
    connect(mirrorAxis_, &QComboBox::currentIndexChanged, this, [this, &vm](int index) {
        if (!pulls_.pulling() && index >= 0) Guarded(viewModel_, [&] { vm.SetMirrorAxisIndex(index); });
    });
    // The slider works in doubles and the count is whole, so the value is rounded to the nearest:
    // 4.6 is stored as 5, and 2.5 as 3.
    ValueSlider* faces = addSlider(
        symmetryDetails_, QStringLiteral("Faces"), 1, 12, QString(), [&vm] { return vm.MirrorCount(); },
        [&vm](double v) { vm.SetMirrorCount(static_cast<int32_t>(std::lround(v))); });
    resetCenter_ = new QPushButton(symmetryDetails_);
    resetCenter_->setFixedHeight(22);
    SetPixelSize(resetCenter_, 10);
    FollowKey(resetCenter_, "Ui.ResetCenterToCanvas");
    details->addWidget(resetCenter_);
    // A click comes from the user and not from a pull, so no pulling() test is needed here.
    connect(resetCenter_, &QPushButton::clicked, this,
            [this, &vm] { Guarded(viewModel_, [&] { vm.ResetMirrorCenter(); }); });
    layout->addWidget(frame);
    pulls_.add([this, &vm, faces] {
        symmetry_->setVisible(vm.ShowSymmetrySection());
        symmetryDetails_->setVisible(vm.MirrorEnabled());
        mirrorAxis_->setCurrentIndex(vm.MirrorAxisIndex());
        faces->setVisible(vm.IsMirrorCountVisible());
    });
}

// Ties one slider to a getter and a setter. Both are copied into the lambdas because they are
// called long after this method has returned. valueChanged fires for a pulled value as well as for
// a drag, and the pulling() test tells the two apart.
ValueSlider* BrushSettingsSection::addSlider(QWidget* parent, const QString& label, double minimum, double maximum,
                                             const QString& unit, std::function<double()> get,
                                             std::function<void(double)> set) {
    ValueSlider* slider = panel::AddEnglishSlider(parent, label, minimum, maximum, unit);
    connect(slider, &ValueSlider::valueChanged, this, [this, set](double value) {
        if (!pulls_.pulling()) Guarded(viewModel_, [&] { set(value); });
    });
    pulls_.add([slider, get] { slider->setValue(get()); });
    return slider;
}

// The key serves both as the source of the caption and as the object name by which checkBox()
// finds the box. The parent must already have a layout.
QCheckBox* BrushSettingsSection::addCheckBox(QWidget* parent, const char* key, std::function<bool()> get,
                                             std::function<void(bool)> set) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(key));
    SetPixelSize(box, 10);
    box->setContentsMargins(0, 2, 0, 2);
    FollowKey(box, key);
    parent->layout()->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this, set](bool checked) {
        if (!pulls_.pulling()) Guarded(viewModel_, [&] { set(checked); });
    });
    pulls_.add([box, get] { box->setChecked(get()); });
    return box;
}

// The search is recursive, so it also reaches sliders in nested containers, such as "Angle" or
// "Faces". Labels must stay unique within the section for this to find the right one.
ValueSlider* BrushSettingsSection::slider(const QString& label) const { return findChild<ValueSlider*>(label); }

QCheckBox* BrushSettingsSection::checkBox(const char* key) const {
    return findChild<QCheckBox*>(QString::fromLatin1(key));
}

}  // namespace zamo
