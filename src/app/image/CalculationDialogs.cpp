/*
 * Builds the contents of the Calculations and Apply Image dialogs from small helpers that each tie
 * one widget to one property of a view model. A pick or a drag calls the model's setter; a
 * callback bound to the property's name reads the value back into the widget, mostly under a
 * signal blocker so that showing a value does not count as a new edit. Enum values turn into text
 * through key functions and the language service. The callbacks reach the model by reference, so
 * the constructors check it for null first and the destructors delete the child widgets before the
 * shared pointer goes.
 */
#include "app/image/CalculationDialogs.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/BlendModeNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"

namespace zamo {

namespace {

// Gives the text key, not the text, so the caller can look it up again when the language changes.
// There is no default case, which lets compilers warn when an enumerator is added without a key.
std::string ChannelKey(CalculationChannel channel) {
    switch (channel) {
        case CalculationChannel::Red: return "Ui.ColorChannels.Red";
        case CalculationChannel::Green: return "Ui.ColorChannels.Green";
        case CalculationChannel::Blue: return "Ui.ColorChannels.Blue";
        case CalculationChannel::Alpha: return "Ui.ColorChannels.Alpha";
        case CalculationChannel::Gray: return "Ui.ColorLabels.Gray";
    }
    // Reached only by a value outside the cases above; the caller then gets an empty key.
    return {};
}

// Overload for Apply Image, picked by the argument's type. This enum has the composite Rgb and no
// Gray, while the single channels share their keys with the overload above.
std::string ChannelKey(ApplyImageChannel channel) {
    switch (channel) {
        case ApplyImageChannel::Rgb: return "Ui.RGB";
        case ApplyImageChannel::Red: return "Ui.ColorChannels.Red";
        case ApplyImageChannel::Green: return "Ui.ColorChannels.Green";
        case ApplyImageChannel::Blue: return "Ui.ColorChannels.Blue";
        case ApplyImageChannel::Alpha: return "Ui.ColorChannels.Alpha";
    }
    return {};
}

// Same pattern for where the Calculations result goes; a new target needs a case here before
// ResultTargetOptions can offer it with a label.
std::string TargetKey(CalculationResultTarget target) {
    switch (target) {
        case CalculationResultTarget::Selection: return "Ui.Selection";
        case CalculationResultTarget::ActiveLayer: return "Ui.ActiveLayerTarget";
        case CalculationResultTarget::NewChannel: return "Ui.NewChannelTarget";
    }
    return {};
}

// A combo box of the options, named `name`, labelled by `label` (each text
// following the language), that shows the model's value and writes the
// picked one back. Options are compared by value.
template <typename T, typename Model>
QComboBox* ChoiceBox(QWidget* parent, Model& model, const char* name, const char* property,
                     const std::vector<T>& options, std::function<QString(const T&)> label,
                     std::function<T(const Model&)> read, std::function<void(Model&, T)> write) {
    // The lambdas below copy `options`, `label`, `read` and `write`, since they outlive this call,
    // but take the model by reference, so the box must be gone before the model is.
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Filled before currentIndexChanged is connected: adding the first item to an empty combo box
    // makes it current, and a connected handler would write options[0] over the model's value.
    for (const T& option : options) box->addItem(label(option));
    // Item i was made from options[i], so texts can be replaced in place by index; the current
    // index stays as it was and nothing is picked anew.
    Binding::FollowLanguage(box, [box, options, label] {
        for (int i = 0; i < box->count(); ++i) box->setItemText(i, label(options[static_cast<size_t>(i)]));
    });
    // Model to widget. With options {A, B, C} and a model value of C the loop sets index 2. A
    // value that is not among the options leaves the index alone, and if one is listed twice the
    // last match wins.
    Binding::Follow(box, model, property, [box, &model, options, read] {
        // Without the blocker setCurrentIndex would emit currentIndexChanged and send the value
        // just read straight back to the model.
        const QSignalBlocker quiet(box);
        const T value = read(model);
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == value) box->setCurrentIndex(static_cast<int>(i));
    });
    // Widget to model. Qt reports index -1 when no item is current, so the range check keeps that
    // from being used as a position in `options`.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [&model, options, write](int index) {
        if (index >= 0 && static_cast<size_t>(index) < options.size())
            write(model, options[static_cast<size_t>(index)]);
    });
    return box;
}

// A ChoiceBox whose options are layer ids, so the model is given a stable id and not a row number.
// Layers are taken from AvailableLayers() once, while the box is built; the box does not follow
// later changes to that list.
template <typename Model>
QComboBox* LayerBox(QWidget* parent, Model& model, const char* name, const char* property,
                    std::function<uint64_t(const Model&)> read, std::function<void(Model&, uint64_t)> write) {
    std::vector<uint64_t> ids;
    std::vector<std::string> names;
    for (const CalculationLayerItem& item : model.AvailableLayers()) {
        ids.push_back(item.Id);
        names.push_back(item.Name);
    }
    // ChoiceBox hands the label function only an id, so the names travel along in a parallel list
    // and are found by position. These are layer names, not text keys, so a language change sets
    // the same text again.
    return ChoiceBox<uint64_t, Model>(
        parent, model, name, property, ids,
        [ids, names](const uint64_t& id) {
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == id) return Binding::ToQt(names[i]);
            return QString();
        },
        read, write);
}

// The check box counterpart of ChoiceBox: `key` names its text, `property` the model notice it
// listens to, and `read` and `write` move the bool each way.
template <typename Model>
QCheckBox* FlagBox(QWidget* parent, Model& model, const char* name, const char* key, const char* property,
                   std::function<bool(const Model&)> read, std::function<void(Model&, bool)> write) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    panel::FollowKey(box, key);
    Binding::Follow(box, model, property, [box, &model, read] {
        // setChecked emits toggled when the state changes; blocked here so that only a change made
        // through the widget reaches `write`.
        const QSignalBlocker quiet(box);
        box->setChecked(read(model));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [&model, write](bool on) { write(model, on); });
    return box;
}

// A label tied to a text key, used for the left column of the form rows.
QLabel* Caption(QWidget* parent, const char* key) {
    auto* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    return label;
}

// Looks the key up at the moment of the call and keeps nothing, so the text is current only if the
// call is repeated after a language change. ChoiceBox does that by running its label function
// again.
QString Keyed(const std::string& key) { return Binding::ToQt(I18nService::Instance().GetString(key)); }

// Fits ChoiceBox's label parameter directly, so it can be passed by name without a lambda.
QString BlendName(const BlendMode& mode) { return Binding::ToQt(BlendModeText(mode)); }

// A slider over the opacity percentage with its readout after it: whole
// percent for Calculations; Apply Image's moves continuously and shows the
// percentage cut to a whole number.
QHBoxLayout* OpacityRow(QSlider* slider, QLabel* readout) {
    // Created without a parent; it gets its owner when the caller adds it to a form row.
    auto* row = new QHBoxLayout;
    slider->setObjectName(QStringLiteral("OpacitySlider"));
    readout->setObjectName(QStringLiteral("OpacityValue"));
    // Reserves room for the number and aligns it right, so the slider keeps its length while the
    // text goes from 5% to 100%, as long as that fits in 40 pixels.
    readout->setMinimumWidth(40);
    readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider, 1);
    row->addWidget(readout);
    return row;
}

// Used for titles and for the smaller hint line. The widget's own font is copied and only its size
// and weight are changed, so the family stays as inherited.
QLabel* Heading(QWidget* parent, const char* name, const char* key, int pixelSize, QFont::Weight weight) {
    QLabel* heading = dialog::Named(dialog::PlainLabel(parent), name);
    panel::FollowKey(heading, key);
    QFont font = heading->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    heading->setFont(font);
    return heading;
}

// One source of Calculations: layer, channel and invert.
template <uint64_t (ChannelOperationsViewModel::*GetLayer)() const,
          void (ChannelOperationsViewModel::*SetLayer)(uint64_t),
          CalculationChannel (ChannelOperationsViewModel::*GetChannel)() const,
          void (ChannelOperationsViewModel::*SetChannel)(CalculationChannel),
          bool (ChannelOperationsViewModel::*GetInvert)() const, void (ChannelOperationsViewModel::*SetInvert)(bool)>
QGroupBox* SourceGroup(QWidget* parent, ChannelOperationsViewModel& model, int number) {
    using M = ChannelOperationsViewModel;
    // The accessors are template arguments, so one body serves both sources and the lambdas below
    // need no captures. `number` only picks the names and the title: 1 gives Source1Group,
    // Source1LayerCombo and the property Source1LayerId. A number other than 1 gets the title of
    // the second source.
    auto* group = new QGroupBox(parent);
    const std::string prefix = "Source" + std::to_string(number);
    group->setObjectName(Binding::ToQt(prefix + "Group"));
    panel::FollowKey(group, number == 1 ? "Ui.CalcSource1" : "Ui.CalcSource2");
    auto* form = new QFormLayout(group);
    const std::string layer = prefix + "LayerId", channel = prefix + "Channel", invert = prefix + "Invert";
    // The temporary string behind c_str() lives until the end of this statement, long enough
    // because the helper copies the name into a QString at once.
    form->addRow(Caption(group, "Ui.CalcLayer"),
                 LayerBox<M>(
                     group, model, (prefix + "LayerCombo").c_str(), layer.c_str(),
                     [](const M& m) { return (m.*GetLayer)(); }, [](M& m, uint64_t id) { (m.*SetLayer)(id); }));
    form->addRow(
        Caption(group, "Ui.CalcChannel"),
        ChoiceBox<CalculationChannel, M>(
            group, model, (prefix + "ChannelCombo").c_str(), channel.c_str(), M::ChannelOptions(),
            [](const CalculationChannel& c) { return Keyed(ChannelKey(c)); },
            [](const M& m) { return (m.*GetChannel)(); }, [](M& m, CalculationChannel c) { (m.*SetChannel)(c); }));
    // The check box carries its own text, so its row has no caption.
    form->addRow(FlagBox<M>(
        group, model, (prefix + "InvertCheck").c_str(), "Ui.Invert", invert.c_str(),
        [](const M& m) { return (m.*GetInvert)(); }, [](M& m, bool on) { (m.*SetInvert)(on); }));
    return group;
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
ChannelOperationsView::~ChannelOperationsView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

// Lays the dialog out from top to bottom: heading and hint, the two sources, a form for blending
// and result, then the buttons. Each control is bound to the model as it is created.
ChannelOperationsView::ChannelOperationsView(std::shared_ptr<ChannelOperationsViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // Checked after the move into the member, so it is viewModel_ that is tested, and before the
    // first dereference below.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    using M = ChannelOperationsViewModel;
    setObjectName(QStringLiteral("ChannelOperationsView"));
    M& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(10);
    root->addWidget(Heading(this, "CalculationsDialogHeading", "Ui.CalculationsTitle", 15, QFont::Bold));
    QLabel* hint = Heading(this, "CalculationsHint", "Ui.CalculationsHint", 11, QFont::Normal);
    hint->setWordWrap(true);
    root->addWidget(hint);
    root->addWidget(SourceGroup<&M::Source1LayerId, &M::SetSource1LayerId, &M::Source1Channel, &M::SetSource1Channel,
                                &M::Source1Invert, &M::SetSource1Invert>(this, model, 1));
    root->addWidget(SourceGroup<&M::Source2LayerId, &M::SetSource2LayerId, &M::Source2Channel, &M::SetSource2Channel,
                                &M::Source2Invert, &M::SetSource2Invert>(this, model, 2));

    auto* form = new QFormLayout;
    form->addRow(
        Caption(this, "Ui.CalcBlending"),
        ChoiceBox<BlendMode, M>(
            this, model, "BlendModeCombo", "SelectedBlendMode", M::BlendModeOptions(), BlendName,
            [](const M& m) { return m.SelectedBlendMode(); }, [](M& m, BlendMode b) { m.SetSelectedBlendMode(b); }));
    // Whole percent: the slider is the percentage the model keeps.
    auto* opacity = new QSlider(Qt::Horizontal, this);
    // The range comes before the binding, since setValue clamps to the range in force; the default
    // of QSlider ends at 99, so 100 would show as 99.
    opacity->setRange(0, 100);
    QLabel* opacityText = dialog::PlainLabel(this);
    // The readout is written only here, from the model and not from the slider. A drag therefore
    // goes to SetOpacityPercent first, and the text changes when the callback for OpacityPercent
    // runs.
    Binding::Follow(opacity, model, "OpacityPercent", [opacity, opacityText, &model] {
        const QSignalBlocker quiet(opacity);
        opacity->setValue(model.OpacityPercent());
        opacityText->setText(QString::number(model.OpacityPercent()) + QLatin1Char('%'));
    });
    connect(opacity, &QSlider::valueChanged, this, [this](int value) { viewModel_->SetOpacityPercent(value); });
    form->addRow(Caption(this, "Ui.CalcOpacity"), OpacityRow(opacity, opacityText));
    auto* scale = new QDoubleSpinBox(this);
    scale->setObjectName(QStringLiteral("ScaleInput"));
    // Set before the connection below: a new box holds 0.0, which this range moves to 1.0, and a
    // connected handler would write that to the model.
    scale->setRange(1.0, 2.0);
    // The box rounds what it is given to one decimal. A model scale of 1.24 shows as 1.2, and as
    // the signal is blocked while it is shown, the model keeps 1.24 until the box is changed.
    scale->setDecimals(1);
    scale->setSingleStep(0.1);
    Binding::Follow(scale, model, "Scale", [this, scale] {
        const QSignalBlocker quiet(scale);
        scale->setValue(viewModel_->Scale());
    });
    connect(scale, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { viewModel_->SetScale(static_cast<float>(value)); });
    form->addRow(Caption(this, "Ui.CalcScale"), scale);
    auto* offset = new QSpinBox(this);
    offset->setObjectName(QStringLiteral("OffsetInput"));
    // Needed before the first value: QSpinBox starts with 0 to 99, so an offset of -20 would be
    // clamped to 0.
    offset->setRange(-255, 255);
    Binding::Follow(offset, model, "Offset", [this, offset] {
        const QSignalBlocker quiet(offset);
        offset->setValue(viewModel_->Offset());
    });
    connect(offset, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetOffset(value); });
    form->addRow(Caption(this, "Ui.CalcOffset"), offset);
    form->addRow(Caption(this, "Ui.CalcResult"),
                 ChoiceBox<CalculationResultTarget, M>(
                     this, model, "ResultTargetCombo", "ResultTarget", M::ResultTargetOptions(),
                     [](const CalculationResultTarget& t) { return Keyed(TargetKey(t)); },
                     [](const M& m) { return m.ResultTarget(); },
                     [](M& m, CalculationResultTarget t) { m.SetResultTarget(t); }));
    root->addLayout(form);
    root->addStretch(1);
    // CancelAcceptRow is given no parent; its buttons become children of this view when the row
    // joins the root layout.
    root->addLayout(
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->OkCommand(), "CalculationsOkButton", "Ui.OK"));
    // Renames the button that the row helper calls CancelButton. It must follow addLayout, because
    // findChild sees only widgets already below this view, and the result is used unchecked, so
    // the helper's name and this one must agree.
    findChild<QPushButton*>(QStringLiteral("CancelButton"))->setObjectName(QStringLiteral("CalculationsCancelButton"));
}

// Deletes the children here for the same reason as above: members are destroyed before the QWidget
// base would delete them, and their callbacks still refer to the model.
ApplyImageView::~ApplyImageView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

// Uses the same helpers as the Calculations dialog, but with one source directly in the form and
// with an opacity that may hold fractions.
ApplyImageView::ApplyImageView(std::shared_ptr<ApplyImageDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    using M = ApplyImageDialogViewModel;
    setObjectName(QStringLiteral("ApplyImageView"));
    M& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    root->addWidget(Heading(this, "ApplyImageHeading", "Ui.ApplyImageTitle", 14, QFont::DemiBold));
    auto* form = new QFormLayout;
    form->addRow(Caption(this, "Ui.CalcLayer"),
                 LayerBox<M>(
                     this, model, "SourceLayerBox", "SourceLayerId", [](const M& m) { return m.SourceLayerId(); },
                     [](M& m, uint64_t id) { m.SetSourceLayerId(id); }));
    form->addRow(Caption(this, "Ui.CalcChannel"),
                 ChoiceBox<ApplyImageChannel, M>(
                     this, model, "ChannelBox", "Channel", M::ChannelOptions(),
                     [](const ApplyImageChannel& c) { return Keyed(ChannelKey(c)); },
                     [](const M& m) { return m.Channel(); }, [](M& m, ApplyImageChannel c) { m.SetChannel(c); }));
    form->addRow(
        Caption(this, "Ui.CalcBlending"),
        ChoiceBox<BlendMode, M>(
            this, model, "BlendModeBox", "SelectedBlendMode", M::BlendModeOptions(), BlendName,
            [](const M& m) { return m.SelectedBlendMode(); }, [](M& m, BlendMode b) { m.SetSelectedBlendMode(b); }));
    // Continuous; the readout cuts the percentage to a whole number.
    auto* opacity = new DoubleSlider(0, 100, 0.1, this);
    QLabel* opacityText = dialog::PlainLabel(this);
    // One callback feeds both widgets, so the slider and its text show the same model value.
    Binding::Follow(opacity, model, "OpacityPercent", [opacity, opacityText, &model] {
        opacity->setDoubleValue(model.OpacityPercent());
        // trunc cuts and does not round: 99.9 shows as 99%, so 100% appears only when the opacity
        // is really full.
        opacityText->setText(QString::number(static_cast<int>(std::trunc(model.OpacityPercent()))) + QLatin1Char('%'));
    });
    connect(opacity, &DoubleSlider::doubleValueChanged, this,
            [this](double value) { viewModel_->SetOpacityPercent(value); });
    form->addRow(Caption(this, "Ui.CalcOpacity"), OpacityRow(opacity, opacityText));
    form->addRow(FlagBox<M>(
        this, model, "InvertBox", "Ui.Invert", "Invert", [](const M& m) { return m.Invert(); },
        [](M& m, bool on) { m.SetInvert(on); }));
    QCheckBox* selection = FlagBox<M>(
        this, model, "UseSelectionBox", "Ui.ApplyImageUseSelection", "UseSelection",
        [](const M& m) { return m.UseSelection(); }, [](M& m, bool on) { m.SetUseSelection(on); });
    // Read once while the dialog is built. A disabled box still shows the model's UseSelection
    // value, it just cannot be toggled by the user.
    selection->setEnabled(model.CanUseSelection());
    form->addRow(selection);
    root->addLayout(form);
    root->addStretch(1);
    root->addLayout(dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->OkCommand(), "OkButton", "Ui.OK"));
}

}  // namespace zamo
