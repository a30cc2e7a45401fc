/*
 * Builds a tabbed brush settings dialog and ties its visibility to an editing session on the view
 * model. DynamicsControls makes the sliders, check boxes and mode box and binds them by property
 * name to one binding source, so edits reach the settings while the dialog is open. Showing the
 * dialog begins the session; Apply accepts it, while Escape, hiding or destruction cancels it.
 * Accepting has to come before closing, because the hide that follows cancels a session that is
 * still open. Without a view model the same widgets are built but stay unbound.
 */
#include "app/brush/BrushDynamicsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "app/mvvm/ViewModelBinding.h"
#include "app/theme/IconPath.h"
#include "app/widgets/ValueSlider.h"
#include "brush/BrushStyle.h"
#include "brush/BrushTipParameters.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IBindingSource.h"

namespace zamo {

namespace {

using panel::FollowKey;
using panel::SetPixelSize;

// Adds a one pixel line with 4 pixels of extra space on both sides. The line starts without a
// parent; the layout gives it one.
QWidget* Separator(QVBoxLayout* column) {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("DynamicsSeparator"));
    line->setStyleSheet(QStringLiteral("background: palette(mid);"));
    column->addSpacing(4);
    column->addWidget(line);
    column->addSpacing(4);
    return line;
}

// A semibold heading: a key's text, or a literal that stays as written.
QLabel* Heading(QVBoxLayout* column, const char* text, bool isKey = true) {
    // The label is created without a parent and gets one through the column.
    auto* label = new QLabel;
    SetPixelSize(label, 11, true);
    if (isKey) {
        FollowKey(label, text);
    } else {
        // A literal is set once and does not follow the language. It is read as UTF-8 because the
        // headings passed this way start with a non-ASCII square.
        label->setText(QString::fromUtf8(text));
    }
    column->addWidget(label);
    return label;
}

// Paints the lock path in one colour on a transparent ground, at 24 by 24 real pixels.
QPixmap LockPixmap(const QColor& color) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = IconGeometry("LockIcon");
    const QRectF bounds = path.boundingRect();
    // An empty path has no size to divide by, so the result is then a fully transparent pixmap of
    // the usual size.
    if (!bounds.isEmpty()) {
        // The longer side is fitted to 22 of the 24 pixels, leaving a margin of one. A path of 16
        // by 20 gets a scale of 1.1 and comes out 17.6 by 22.
        const double scale = 22.0 / std::max(bounds.width(), bounds.height());
        // Painter transforms act on the path in reverse order: its top left corner goes to the
        // origin, then it is scaled, then moved in by one pixel. Swapping these lines would scale
        // the margin or misplace the icon.
        painter.translate(1, 1);
        painter.scale(scale, scale);
        painter.translate(-bounds.topLeft());
        painter.fillPath(path, color);
    }
    // Set after the drawing, so that the numbers above count real pixels. With a ratio of 2 the
    // icon takes 12 by 12 logical pixels and stays sharp on a dense screen.
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

}  // namespace

// The controls of the dialog, bound to the view model by property name.
class DynamicsControls {
public:
    // The source is dropped when there is no view model, so one test of vm_ covers both pointers.
    // The helpers then still return their widgets, just without bindings.
    DynamicsControls(BrushDynamicsViewModel* dynamics, IBindingSource* names, QObject* owner)
        : dynamics_(dynamics), vm_(dynamics ? names : nullptr), owner_(owner) {}

    // A slider whose caption is a fixed text or a key's text.
    ValueSlider* Slider(QVBoxLayout* column, const char* label, bool labelIsKey, const char* property, double minimum,
                        double maximum, const char* unit, const char* format, const char* shownWhen = nullptr,
                        const char* help = nullptr, double shownPerUnit = 1) {
        auto* slider = new ValueSlider;
        slider->setObjectName(QString::fromLatin1(property));
        slider->setRange(minimum, maximum);
        slider->setUnit(QString::fromUtf8(unit));
        slider->setFormat(QString::fromLatin1(format));
        slider->setMinimumHeight(20);
        // A key is looked up by name, while a plain caption is English text passed through
        // Translate. Both run inside FollowLanguage, so the caption can change with the language
        // while the dialog is open.
        if (labelIsKey) {
            const std::string key = label;
            Binding::FollowLanguage(slider, [slider, key] { slider->setLabel(Binding::Localised(key)); });
        } else {
            const std::string english = label;
            Binding::FollowLanguage(slider, [slider, english] {
                slider->setLabel(Binding::ToQt(I18nService::Instance().Translate(english)));
            });
        }
        if (help) FollowKey(slider, help, panel::KeyedText::ToolTip);
        column->addWidget(slider);
        if (!vm_) return slider;
        // The closures below keep this reference, not a copy, so the source must outlive the
        // widgets bound to it.
        IBindingSource& vm = *vm_;
        const std::string name = property;
        // A factor the slider shows as a percentage is scaled both ways.
        Binding::Follow(slider, vm, name, [slider, &vm, name, shownPerUnit] {
            // If no number can be read, the slider keeps what it shows. With shownPerUnit at 100,
            // a stored 1.5 appears as 150.
            if (const auto value = Binding::ReadNumber(vm, name)) slider->setValue(*value * shownPerUnit);
        });
        // Divides by the same factor that the reader multiplies by, so 80 on the slider is stored
        // as 0.8. The two must change together, or a value would drift with each round trip. The
        // owner is the context object, so the connection ends with it.
        QObject::connect(slider, &ValueSlider::valueChanged, owner_, [&vm, name, shownPerUnit](double value) {
            Binding::Guarded(vm, [&] { Binding::WriteNumber(vm, name, value / shownPerUnit); });
        });
        // An optional second binding for visibility, separate from the value, which keeps being
        // followed while the slider is hidden.
        if (shownWhen) {
            const std::string flag = shownWhen;
            Binding::Follow(slider, vm, flag,
                            [slider, &vm, flag] { slider->setVisible(Binding::ReadFlag(vm, flag, true)); });
        }
        return slider;
    }

    QCheckBox* Check(QLayout* layout, const char* key, const char* property, bool semiBold = false,
                     const char* help = nullptr) {
        // Takes any QLayout, so the same helper fills the columns and the header rows of the
        // cards. The object name is the property name unless the caller sets another afterwards.
        auto* box = new QCheckBox;
        box->setObjectName(QString::fromLatin1(property));
        SetPixelSize(box, 11, semiBold);
        FollowKey(box, key);
        if (help) FollowKey(box, help, panel::KeyedText::ToolTip);
        layout->addWidget(box);
        if (!vm_) return box;
        IBindingSource& vm = *vm_;
        const std::string name = property;
        Binding::Follow(box, vm, name, [box, &vm, name] {
            // setChecked would otherwise emit toggled and send the value just read straight back
            // to the model.
            const QSignalBlocker quiet(box);
            box->setChecked(Binding::ReadFlag(vm, name, false));
        });
        QObject::connect(box, &QCheckBox::toggled, owner_, [&vm, name](bool checked) {
            Binding::Guarded(vm, [&] { vm.SetPropertyByName<bool>(name, checked); });
        });
        return box;
    }

    // Shows `widget` while the flag holds.
    void VisibleWhile(QWidget* widget, const char* flag) {
        // Without a source the widget keeps its default visibility, since no flag is there to be
        // followed.
        if (!vm_) return;
        IBindingSource& vm = *vm_;
        const std::string name = flag;
        Binding::Follow(widget, vm, name,
                        [widget, &vm, name] { widget->setVisible(Binding::ReadFlag(vm, name, false)); });
    }

    // Enables `body` at full opacity while the flag holds, dimmed otherwise.
    void EnabledWhile(QWidget* body, const char* flag) {
        // The effect covers the body with its children, so a whole section fades as one picture.
        // The widget takes ownership of the effect, which lets the closure below keep a plain
        // pointer to it for as long as the body lives.
        auto* effect = new QGraphicsOpacityEffect(body);
        body->setGraphicsEffect(effect);
        const auto apply = [body, effect](bool on) {
            body->setEnabled(on);
            effect->setOpacity(on ? 1.0 : 0.45);
        };
        // With nothing to edit, the body is left disabled and dimmed for good.
        if (!vm_) {
            apply(false);
            return;
        }
        IBindingSource& vm = *vm_;
        const std::string name = flag;
        Binding::Follow(body, vm, name, [apply, &vm, name] { apply(Binding::ReadFlag(vm, name, false)); });
    }

    // Adds a caption and a combo box in one row. The box works with indices into the view model's
    // list of names, so the order of that list decides what a choice means.
    QComboBox* ModeRow(QVBoxLayout* column) {
        auto* row = new QWidget;
        auto* grid = new QHBoxLayout(row);
        grid->setContentsMargins(0, 2, 0, 0);
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("DualBrushModeLabel"));
        label->setFixedWidth(120);
        SetPixelSize(label, 11);
        FollowKey(label, "Ui.DualBrushMode");
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("DualBrushMode"));
        box->setFixedHeight(24);
        SetPixelSize(box, 11);
        grid->addWidget(label);
        grid->addWidget(box, 1);
        column->addWidget(row);
        if (!vm_) return box;
        // The property names come through the binding source, but the list and the index are read
        // from the view model itself. Both are non-null here, because vm_ is null whenever the
        // view model is.
        IBindingSource& vm = *vm_;
        BrushDynamicsViewModel& dynamics = *dynamics_;
        const auto fill = [box, &dynamics] {
            // Refilling moves the current index: clear sets it to -1, and the first item added to
            // an empty box makes it 0. Unblocked, that 0 would be written to the model before the
            // real index is read below.
            const QSignalBlocker quiet(box);
            const auto& names = dynamics.DualBrushModeNames();
            // With an equal count the texts are replaced in place, which suits a change of
            // language and leaves the items themselves alone. A different count rebuilds the list.
            if (box->count() != static_cast<int>(names.size())) {
                box->clear();
                for (const std::string& name : names) box->addItem(Binding::ToQt(name));
            } else {
                for (int i = 0; i < box->count(); ++i)
                    box->setItemText(i, Binding::ToQt(names[static_cast<size_t>(i)]));
            }
            // Comes last, because an index can be selected only once its item exists. It is the
            // reason both properties share this closure.
            box->setCurrentIndex(dynamics.DualBrushModeIndex());
        };
        Binding::Follow(box, vm, "DualBrushModeNames", fill);
        Binding::Follow(box, vm, "DualBrushModeIndex", fill);
        QObject::connect(box, &QComboBox::currentIndexChanged, owner_, [&vm, &dynamics](int index) {
            // Qt reports -1 when nothing is selected, and that is not a mode to store.
            if (index >= 0) Binding::Guarded(vm, [&] { dynamics.SetDualBrushModeIndex(index); });
        });
        return box;
    }

private:
    // May be null. ModeRow is the one helper that reads it, for the calls that go to the view
    // model directly.
    BrushDynamicsViewModel* dynamics_;
    // The editor's names: the brush settings and the dynamics.
    IBindingSource* vm_;
    // The context object of the signal connections: once it is destroyed, no widget signal writes
    // to the source any more.
    QObject* owner_;
};

namespace {

// Describes one control in a card. The defaults make a slider from 0 to 100 percent without a
// tooltip, which is why the mixer sliders name just a label and a property. A Mode row uses
// nothing but its type, and a Check row ignores the range and the unit.
struct ControlRow {
    enum Kind { Slider, Check, Mode } Type = Slider;
    const char* Label = "";
    const char* Property = "";
    double Minimum = 0;
    double Maximum = 100;
    const char* Unit = "%";
    const char* Help = nullptr;
};

// Describes one card of the imported tab; a null pointer leaves out the matching part. Controls
// are built only when Body is set, and HintKey and Missing are read only when Hint is set, so
// those three belong together. Prefix starts the object names: "Transfer" gives TransferCard,
// TransferToggle and TransferBody.
struct SectionCard {
    const char* Title;
    const char* Switch;
    const char* Lock;     // none for the locks and mixer cards
    const char* Body;     // none for the locks card
    const char* Missing;  // the hint's flag
    const char* Hint;     // the hint element's name
    const char* HintKey;
    const char* Prefix;
    std::vector<ControlRow> Controls;
};

// Holds the cards in the order in which they appear. The table is built on the first call and
// shared afterwards. Its entries are filled by position, so a new field in either struct has to go
// at the end or be added to the rows here.
const std::vector<SectionCard>& Cards() {
    using R = ControlRow;
    static const std::vector<SectionCard> cards = {
        {"Ui.ShapeDynamics",
         "ShapeDynamicsEnabled",
         "IsShapeDynamicsLocked",
         "HasShapeDynamicsSection",
         "IsShapeDynamicsMissing",
         "ShapeDynamicsHint",
         "Ui.NoShapeDynamicsHint",
         "ShapeDynamics",
         {{R::Slider, "Ui.SizeJitter", "ShapeSizeJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.AngleJitter", "ShapeAngleJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.RoundnessJitter", "ShapeRoundnessJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.MinimumDiameter", "ShapeMinimumDiameter", 0, 100, "%", "Ui.MinimumDiameterDesc"}}},
        {"Ui.Transfer",
         "TransferEnabled",
         "IsTransferLocked",
         "HasTransferSection",
         "IsTransferMissing",
         "TransferHint",
         "Ui.NoTransferHint",
         "Transfer",
         {{R::Slider, "Ui.OpacityJitter", "TransferOpacityJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.FlowJitter", "TransferFlowJitter", 0, 100, "%", "Ui.JitterSliderDesc"}}},
        {"Ui.Scattering",
         "ScatteringEnabled",
         "IsScatteringLocked",
         "HasScatteringSection",
         "IsScatteringMissing",
         "ScatteringHint",
         "Ui.NoScatteringHint",
         "Scattering",
         {{R::Slider, "Ui.Scatter", "ScatteringScatter", 0, 1000, "%", "Ui.ScatterSliderDesc"},
          {R::Slider, "Ui.DabCount", "ScatteringCount", 1, 16, "", "Ui.DabCountSliderDesc"}}},
        {"Ui.Texture",
         "TextureEnabled",
         "IsTextureLocked",
         "HasTextureSection",
         "IsTextureMissing",
         "TextureHint",
         "Ui.NoTextureHint",
         "Texture",
         {{R::Slider, "Ui.Scale", "TextureScale", 1, 1000, "%", "Ui.TextureScaleDesc"},
          {R::Slider, "Ui.Depth", "TextureDepth", 0, 100, "%", "Ui.TextureDepthDesc"},
          {R::Slider, "Ui.DepthJitter", "TextureDepthJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.TextureBrightness", "TextureBrightness", -100, 100, "%"},
          {R::Slider, "Ui.TextureContrast", "TextureContrast", -100, 100, "%"},
          {R::Check, "Ui.Invert", "TextureInvert"}}},
        {"Ui.DualBrush",
         "DualBrushEnabled",
         "IsDualBrushLocked",
         "HasDualBrushSection",
         "IsDualBrushMissing",
         "DualBrushHint",
         "Ui.NoDualBrushHint",
         "DualBrush",
         {{R::Slider, "Ui.Size", "DualBrushSize", 1, 5000, " px", "Ui.DualBrushSizeDesc"}, {R::Mode}}},
        {"Ui.ColorDynamics",
         "ColorDynamicsEnabled",
         "IsColorDynamicsLocked",
         "HasColorDynamicsSection",
         "IsColorDynamicsMissing",
         "ColorDynamicsHint",
         "Ui.NoColorDynamicsHint",
         "ColorDynamics",
         {{R::Slider, "Ui.ColorHueJitter", "ColorHueJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.ColorSaturationJitter", "ColorSaturationJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Slider, "Ui.ColorBrightnessJitter", "ColorBrightnessJitter", 0, 100, "%", "Ui.JitterSliderDesc"},
          {R::Check, "Ui.ColorPerTip", "ColorPerTip", 0, 0, "", "Ui.ColorPerTipDesc"}}},
        {"Ui.BrushPose",
         "PoseEnabled",
         "IsPoseLocked",
         "HasPoseSection",
         "IsPoseMissing",
         "PoseHint",
         "Ui.NoPoseHint",
         "Pose",
         {{R::Slider, "Ui.PoseTiltX", "PoseTiltX", -90, 90, " \u00B0"},
          {R::Slider, "Ui.PoseTiltY", "PoseTiltY", -90, 90, " \u00B0"},
          {R::Slider, "Ui.PoseRotation", "PoseRotation", 0, 360, " \u00B0"},
          {R::Slider, "Ui.PosePressure", "PosePressure", 0, 100, "%", "Ui.PosePressureDesc"},
          {R::Check, "Ui.PoseOverrideTilt", "PoseOverrideTilt"},
          {R::Check, "Ui.PoseOverrideRotation", "PoseOverrideRotation"},
          {R::Check, "Ui.PoseOverridePressure", "PoseOverridePressure"}}},
        {"Ui.Smoothing",
         "SmoothingEnabled",
         "IsSmoothingLocked",
         "HasSmoothingSection",
         "IsSmoothingMissing",
         "SmoothingHint",
         "Ui.NoSmoothingHint",
         "Smoothing",
         {{R::Slider, "Ui.SmoothingAmount", "SmoothingAmount", 0, 100, "%", "Ui.SmoothingAmountDesc"},
          {R::Check, "Ui.SmoothingPulledString", "SmoothingPulledString"},
          {R::Check, "Ui.SmoothingCatchUp", "SmoothingCatchUp"},
          {R::Check, "Ui.SmoothingCatchUpOnEnd", "SmoothingCatchUpOnEnd"},
          {R::Check, "Ui.SmoothingAdjustForZoom", "SmoothingAdjustForZoom"}}},
        {"Ui.SectionLocks", "LocksEnabled", nullptr, nullptr, nullptr, nullptr, nullptr, "Locks", {}},
        {"Ui.MixerBrush",
         "MixerEnabled",
         nullptr,
         "HasMixerSection",
         "IsMixerMissing",
         "MixerHint",
         "Ui.NoMixerHint",
         "Mixer",
         {{R::Slider, "Ui.MixerWet", "MixerWet"},
          {R::Slider, "Ui.MixerLoad", "MixerLoad"},
          {R::Slider, "Ui.MixerMix", "MixerMix"},
          {R::Slider, "Ui.MixerFlow", "MixerFlow"},
          {R::Check, "Ui.MixerSampleAllLayers", "MixerSampleAllLayers"}}},
    };
    return cards;
}

// A tab whose content scrolls: returns its column.
QVBoxLayout* AddTab(QTabWidget* tabs, const char* key, int spacing, const char* name = nullptr) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (name) scroll->setObjectName(QString::fromLatin1(name));
    auto* content = new QWidget;
    // The layout is in place before setWidget, as QScrollArea expects of the widget it is given.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 6, 0);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    // The title starts empty and is set through the index, not the page. Tabs therefore must not
    // be inserted before this one, moved or removed later, or a change of language would rename
    // the wrong tab.
    const int index = tabs->addTab(scroll, QString());
    const std::string header = key;
    // "&" is a character here, not a mnemonic.
    Binding::FollowLanguage(scroll, [tabs, index, header] {
        tabs->setTabText(index, Binding::MenuText(I18nService::Instance().GetString(header)));
    });
    return column;
}

}  // namespace

// Sets up the header, the five tabs and the foot buttons, but opens no session; that waits until
// the dialog is shown. As in DynamicsControls, the source counts only when there is a view model,
// so a test of names_ is enough further down.
BrushDynamicsDialogView::BrushDynamicsDialogView(BrushDynamicsViewModel* dynamics, IBindingSource* names,
                                                 QWidget* parent)
    : EditorDialogView(parent), viewModel_(dynamics), names_(dynamics ? names : nullptr) {
    setObjectName(QStringLiteral("BrushDynamicsDialogView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(0);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("DynamicsHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 6, 8, 6);
    auto* title = new QLabel;
    SetPixelSize(title, 12, true);
    FollowKey(title, "Ui.BrushSettingsDynamicsCurve");
    panel::SetTextColor(title, "AccentBrush", "#3b82f6");
    auto* style = new QLabel;
    style->setObjectName(QStringLiteral("BrushStyleName"));
    SetPixelSize(style, 11, true);
    panel::SetTextColor(style, "TextSecondaryBrush", "#6b7280");
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(style);
    root->addWidget(header);
    root->addSpacing(10);
    if (names_) {
        IBindingSource& vm = *names_;
        // The style's name as the tools show it, in the user's language.
        const auto showStyle = [style, &vm] {
            // If the property is not found, the label keeps its last text.
            if (const auto* current = vm.FindProperty<BrushStyle>("BrushStyle"))
                style->setText(Binding::ToQt(I18nService::Instance().Translate(BrushStyleDisplayName(*current))));
        };
        // The text depends on two things, so the same closure is registered for a change of style
        // and for a change of language.
        Binding::Follow(style, vm, "BrushStyle", showStyle);
        Binding::FollowLanguage(style, showStyle);
    }

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("DynamicsTabs"));
    root->addWidget(tabs_, 1);
    // AddTab returns the column of a page that is already in the tab widget, and the build method
    // then fills it. The order of these calls is the order of the tabs.
    buildTipTab(AddTab(tabs_, "Ui.TipGeometry", 6));
    buildDynamicsTab(AddTab(tabs_, "Ui.DynamicsStabilizer", 8));
    buildPaintTab(AddTab(tabs_, "Ui.PaintWetBlending", 6));
    buildColorTab(AddTab(tabs_, "Ui.ColorJitter", 6));
    buildImportedTab(AddTab(tabs_, "Ui.ImportedDynamics", 8, "ImportedDynamicsTab"));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // 110 wide, or as wide as a longer text in another language needs.
    const auto footButton = [](const char* name) {
        auto* button = new QPushButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumWidth(110);
        button->setFixedHeight(26);
        return button;
    };
    QPushButton* reset = footButton("ResetToDefaultButton");
    SetPixelSize(reset, 11);
    FollowKey(reset, "Ui.ResetToDefault");
    // Reset runs a command found by name and leaves the dialog open; without a source the button
    // does nothing.
    if (names_) Binding::BindCommand(reset, *names_, "ResetToolSettingsCommand");
    applyClose_ = footButton("ApplyCloseButton");
    // Inside a QDialog, Qt may let Enter press an auto-default button, which here would accept the
    // session and close the dialog.
    applyClose_->setAutoDefault(false);
    SetPixelSize(applyClose_, 11, true);
    // Copies the button pointer into the closure, so that it does not need the view to find the
    // button.
    Binding::FollowLanguage(applyClose_, [button = applyClose_] {
        button->setText(Binding::MenuText(I18nService::Instance().GetString("Ui.ApplyClose")));
    });
    FollowKey(applyClose_, "Ui.ApplyCloseHelp", panel::KeyedText::ToolTip);
    connect(applyClose_, &QPushButton::clicked, this, &BrushDynamicsDialogView::onApplyClose);
    buttons->addWidget(reset);
    buttons->addWidget(applyClose_);
    root->addLayout(buttons);
}

BrushDynamicsDialogView::~BrushDynamicsDialogView() {
    // Taken away without a hide (its host deleted it): the session still ends.
    if (viewModel_ && viewModel_->IsDynamicsDialogSessionOpen()) viewModel_->CancelDynamicsDialogSession();
}

// Fills the tab for the shape of the tip. The size limits come from BrushTipParameters instead of
// being repeated here. Angle and roundness each have a visibility flag, so these rows can
// disappear when the flag is off.
void BrushDynamicsDialogView::buildTipTab(QVBoxLayout* column) {
    // A short-lived helper: the closures it registers capture the source and the widgets, never
    // the helper itself, so it may go out of scope when the tab is built.
    DynamicsControls c(viewModel_, names_, this);
    Heading(column, "Ui.TipShapeSpacing");
    c.Slider(column, "Size", false, "StrokeSize", BrushTipParameters::Size.Minimum, BrushTipParameters::Size.Maximum,
             " px", "0");
    c.Slider(column, "Hardness", false, "BrushHardness", 0, 100, "%", "0");
    c.Slider(column, "Spacing", false, "BrushSpacing", 1, 1000, "%", "0");
    c.Slider(column, "Angle", false, "BrushAngle", 0, 360, " \u00B0", "0", "IsAngleVisible");
    c.Slider(column, "Roundness", false, "BrushRoundness", 1, 100, "%", "0", "IsRoundnessVisible");
    Separator(column);
    Heading(column, "Ui.TipVariation");
    c.Slider(column, "Scatter", false, "BrushScatter", 0, 100, "%", "0");
    c.Slider(column, "Jitter", false, "BrushJitter", 0, 100, "%", "0");
    c.Slider(column, "Rotation Random", false, "BrushRotationRandom", 0, 100, "%", "0");
    c.Slider(column, "Density", false, "BrushDensity", 10, 200, "%", "0");
    column->addStretch(1);
}

// Fills the tab for speed, smoothing and changes over the stroke. Two of its headings are literals
// and stay in English, while the slider captions below them are translated.
void BrushDynamicsDialogView::buildDynamicsTab(QVBoxLayout* column) {
    DynamicsControls c(viewModel_, names_, this);
    Heading(column, "Ui.HardwareStylusSpeedAttenuation");
    c.Check(column, "Ui.EnableSpeedDynamicsVelocityAttenuation", "SpeedDynamics");
    c.Slider(column, "Dynamics Intensity", false, "DynamicsAmount", 0, 100, "%", "0");
    Separator(column);
    Heading(column, "\u25A0 Stroke Smoothing / Stabilizer (EMA)", false);
    c.Check(column, "Ui.EnableStabilizerAntiShakeSmoothing", "Stabilizer");
    c.Slider(column, "Stabilizer Smoothness", false, "StabilizerAmount", 0, 100, "%", "0");
    Separator(column);
    Heading(column, "\u25A0 Stroke Time Dynamics (Size / Angle over the stroke)", false);
    c.Check(column, "Ui.EnableTimeDynamicsSizeFadeAngleSwing", "TimeDynamics");
    // The sizes are factors (1 is the brush's size), shown in percent.
    c.Slider(column, "Size at Start", false, "TimeSizeStart", 0, 200, "%", "0", nullptr, nullptr, 100);
    c.Slider(column, "Size at End", false, "TimeSizeEnd", 0, 200, "%", "0", nullptr, nullptr, 100);
    c.Slider(column, "Angle at Start", false, "TimeAngleStart", 0, 360, " \u00B0", "0");
    c.Slider(column, "Angle at End", false, "TimeAngleEnd", 0, 360, " \u00B0", "0");
    column->addStretch(1);
}

// Opacity and flow start at 1, so neither can be set to zero from here. The smudge row is shown
// according to its own flag.
void BrushDynamicsDialogView::buildPaintTab(QVBoxLayout* column) {
    DynamicsControls c(viewModel_, names_, this);
    Heading(column, "Ui.PigmentTransferSmudgeMixing");
    c.Slider(column, "Opacity", false, "BrushOpacity", 1, 100, "%", "0");
    c.Slider(column, "Flow Rate", false, "BrushFlow", 1, 100, "%", "0");
    c.Slider(column, "Smudge Ratio", false, "BrushSmudge", 0, 100, "%", "0", "IsSmudgeVisible");
    column->addStretch(1);
}

// Fills the tab for colour variation and hue rotation.
void BrushDynamicsDialogView::buildColorTab(QVBoxLayout* column) {
    DynamicsControls c(viewModel_, names_, this);
    Heading(column, "Ui.OrganicColorJitterHueCycle");
    c.Check(column, "Ui.EnableOrganicColorVariationDabJitter", "ColorVariant");
    c.Slider(column, "Variation Amount", false, "VariantAmount", 0, 100, "%", "0");
    Separator(column);
    c.Check(column, "Ui.EnableCyclicHueRotation", "CyclicColor");
    // Speeds go down to 0.05, so this slider asks for two decimals; a whole-number format would
    // show the low end as 0.
    c.Slider(column, "Cycle Speed", false, "CyclicSpeed", 0.05, 5, "x", "0.00");
    column->addStretch(1);
}

// Turns the table from Cards into widgets, one frame per entry: a header with the switch and an
// optional lock mark, then an optional body and an optional hint. A new section with the known
// kinds of control needs a table entry and no code here.
void BrushDynamicsDialogView::buildImportedTab(QVBoxLayout* column) {
    DynamicsControls c(viewModel_, names_, this);
    auto* intro = new QLabel;
    intro->setObjectName(QStringLiteral("ImportedDynamicsIntro"));
    intro->setWordWrap(true);
    SetPixelSize(intro, 10);
    panel::SetTextColor(intro, "TextSecondaryBrush", "#6b7280");
    FollowKey(intro, "Ui.ImportedDynamicsIntro");
    column->addWidget(intro);
    for (const SectionCard& card : Cards()) {
        auto* frame = new QFrame;
        frame->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("Card"));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* stack = new QVBoxLayout(frame);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(4);
        auto* headerRow = new QHBoxLayout;
        QCheckBox* toggle = c.Check(headerRow, card.Title, card.Switch, true, "Ui.SectionToggleDesc");
        // Check has already named the box after its property; this replaces the name. The binding
        // keeps its own copy of the property name and is not affected.
        toggle->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("Toggle"));
        headerRow->addStretch(1);
        if (card.Lock) {
            auto* lock = new QWidget;
            lock->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("LockIndicator"));
            auto* lockRow = new QHBoxLayout(lock);
            lockRow->setContentsMargins(0, 0, 0, 0);
            lockRow->setSpacing(3);
            auto* icon = new QLabel;
            icon->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("Lock"));
            icon->setPixmap(LockPixmap(palette().color(QPalette::PlaceholderText)));
            FollowKey(icon, "Ui.SectionLockedTip", panel::KeyedText::ToolTip);
            auto* caption = new QLabel;
            caption->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("LockCaption"));
            SetPixelSize(caption, 10);
            panel::SetTextColor(caption, "TextSecondaryBrush", "#6b7280");
            FollowKey(caption, "Ui.SectionLocked");
            lockRow->addWidget(icon);
            lockRow->addWidget(caption);
            headerRow->addWidget(lock);
            // The mark as a whole follows the lock flag, so the icon and its caption appear and
            // vanish together.
            c.VisibleWhile(lock, card.Lock);
        }
        stack->addLayout(headerRow);
        if (card.Body) {
            auto* body = new QWidget;
            body->setObjectName(QString::fromLatin1(card.Prefix) + QStringLiteral("Body"));
            auto* bodyColumn = new QVBoxLayout(body);
            bodyColumn->setContentsMargins(0, 0, 0, 0);
            bodyColumn->setSpacing(4);
            // The rows appear in table order. Their labels are keys, unlike the plain English
            // captions of the other tabs.
            for (const ControlRow& row : card.Controls) {
                switch (row.Type) {
                    case ControlRow::Slider:
                        c.Slider(bodyColumn, row.Label, true, row.Property, row.Minimum, row.Maximum, row.Unit, "0",
                                 nullptr, row.Help);
                        break;
                    case ControlRow::Check: c.Check(bodyColumn, row.Label, row.Property, false, row.Help); break;
                    case ControlRow::Mode: c.ModeRow(bodyColumn); break;
                }
            }
            stack->addWidget(body);
            // The body follows the flag that the section exists, not its switch: in the Transfer
            // card that is HasTransferSection, not TransferEnabled. Switching a section off
            // therefore does not grey out its sliders. The switch sits in the header, outside the
            // body, and stays usable while the body is disabled.
            c.EnabledWhile(body, card.Body);
        }
        if (card.Hint) {
            auto* hint = new QLabel;
            hint->setObjectName(QString::fromLatin1(card.Hint));
            hint->setWordWrap(true);
            SetPixelSize(hint, 10);
            panel::SetTextColor(hint, "TextSecondaryBrush", "#6b7280");
            FollowKey(hint, card.HintKey);
            stack->addWidget(hint);
            // The hint has a flag of its own and is not derived from the body's, so the view model
            // has to keep the two in step.
            c.VisibleWhile(hint, card.Missing);
        }
        column->addWidget(frame);
    }
    column->addStretch(1);
}

// Begins the session and places the focus. Spontaneous events come from the window system, for
// example when a minimised window is restored, and must not begin a second session in the middle
// of the first.
void BrushDynamicsDialogView::showEvent(QShowEvent* event) {
    EditorDialogView::showEvent(event);
    if (event->spontaneous()) return;
    if (viewModel_) viewModel_->BeginDynamicsDialogSession();
    focusFirstFocusable();
    // Once more when the window has settled: the host may move the focus while it shows the dialog.
    QTimer::singleShot(0, this, [this] { focusFirstFocusable(); });
}

// Ends the session when the application hides the dialog. A spontaneous hide, such as minimising
// the window, leaves it running so that the user can return to the same edit.
void BrushDynamicsDialogView::hideEvent(QHideEvent* event) {
    EditorDialogView::hideEvent(event);
    if (!event->spontaneous()) detach();
}

// Cancels whatever is still open and gives the focus back to the opener. After Apply or Escape the
// session has been dealt with already, and the open test keeps it from being cancelled here as
// well.
void BrushDynamicsDialogView::detach() {
    if (viewModel_ && viewModel_->IsDynamicsDialogSessionOpen()) viewModel_->CancelDynamicsDialogSession();
    RestoreOpenerFocus();
}

void BrushDynamicsDialogView::focusFirstFocusable() {
    // Focus that is already inside the dialog stays where it is. This makes the delayed second
    // call harmless if the user has moved on to another control in the meantime.
    if (QWidget* focused = QApplication::focusWidget(); focused && (focused == this || isAncestorOf(focused))) return;
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        // isVisible is false for controls on tabs that are not in front, so those are passed over.
        // The search runs through the object tree and not by position on screen; if nothing
        // qualifies, the focus does not move.
        if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && child->isVisible()) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Accepts first and closes second. The other way round, the hide caused by closing would find the
// session open and cancel the user's changes.
void BrushDynamicsDialogView::onApplyClose() {
    if (viewModel_) viewModel_->AcceptDynamicsDialogSession();
    RequestClose();
}

// Escape cancels the session and asks to close. Other keys go straight to QWidget, which ignores
// them so that they can travel on to the parent; the handler of EditorDialogView is passed over.
void BrushDynamicsDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (viewModel_) viewModel_->CancelDynamicsDialogSession();
    RequestClose();
    // Marks Escape as handled, so it does not travel on to a parent that might act on it too.
    event->accept();
}

}  // namespace zamo
