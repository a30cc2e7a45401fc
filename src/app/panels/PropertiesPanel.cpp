/*
 * Builds the scrolling properties panel and keeps its controls in step with the selected layer. A
 * control gets a pull, a callback in pulls_ that loads its value from the view model, and a signal
 * handler that writes the user's change back through Guarded. Pulls change controls too, so the
 * handlers test pulls_.pulling() first and ignore changes that come from loading. The shape and
 * SVG sections add their own pulls and labels to the same lists, so one pullAll refreshes the
 * whole panel and one restyle recolours it.
 */
#include "app/panels/PropertiesPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/text/TextEditBox.h"
#include "app/widgets/BlendModeItems.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "document/BlendModes.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

using Binding::Guarded;
using panel::SetPixelSize;
using panel::SetTextColor;
using panel::Tr;

PropertiesPanel::PropertiesPanel(LayersViewModel& layers, ShapeInspectorViewModel& shapes, ToolsViewModel& tools,
                                 ToolSettingsViewModel& settings, IBindingSource& names, QWidget* parent,
                                 TextEditViewModel* textEdit, PropertiesSvgFeatures svg)
    : QWidget(parent),
      viewModel_(layers),
      names_(names),
      shapes_(shapes),
      tools_(tools),
      settings_(settings),
      svg_(svg) {
    setObjectName(QStringLiteral("PropertiesPanel"));
    // The callbacks below capture vm by reference. That binds them to the view model itself, not
    // to this local name, so they stay valid after the constructor as long as the view model
    // lives.
    LayersViewModel& vm = viewModel_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PropertiesScroll"));
    // The content follows the viewport's width. With the horizontal bar switched off, content of a
    // fixed greater width could not be scrolled into view.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);
    stack_ = new QWidget(scroll_);
    auto* layout = new QVBoxLayout(stack_);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    scroll_->setWidget(stack_);

    title_ = new QLabel(stack_);
    SetPixelSize(title_, 10, true);
    layout->addWidget(title_);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameCaption_ = new QLabel(stack_);
    name_ = new QLabel(stack_);
    for (QLabel* label : {nameCaption_, name_}) {
        // Layer names are the user's text: never rich text.
        label->setTextFormat(Qt::PlainText);
        SetPixelSize(label, 10);
        nameRow->addWidget(label);
    }
    // Item 1 is the name, which takes the width the caption leaves.
    nameRow->setStretch(1, 1);
    layout->addLayout(nameRow);
    pulls_.add([this, &vm] { name_->setText(QString::fromStdString(vm.Properties().SelectedLayerName())); });

    opacity_ = addSlider(
        Tr("Ui.Opacity"), [&vm] { return vm.Properties().SelectedLayerOpacityPercent(); },
        [&vm](double v) { vm.Properties().SetSelectedLayerOpacityPercent(v); });
    fill_ = addSlider(
        Tr("Ui.Fill"), [&vm] { return vm.Properties().SelectedLayerFillPercent(); },
        [&vm](double v) { vm.Properties().SetSelectedLayerFillPercent(v); });

    auto* visibleRow = new QHBoxLayout;
    visible_ = new QCheckBox(stack_);
    visible_->setObjectName(QStringLiteral("SelectedLayerVisible"));
    SetPixelSize(visible_, 10);
    size_ = new QLabel(stack_);
    size_->setTextFormat(Qt::PlainText);
    SetPixelSize(size_, 10);
    visibleRow->addWidget(visible_);
    visibleRow->addStretch(1);
    visibleRow->addWidget(size_);
    layout->addLayout(visibleRow);
    connect(visible_, &QCheckBox::toggled, this, [this, &vm](bool checked) {
        // Loading the box emits toggled as well; without this test a refresh would be written to
        // the layer as an edit.
        if (!pulls_.pulling()) Guarded(names_, [&] { vm.Properties().SetSelectedLayerVisible(checked); });
    });
    pulls_.add([this, &vm] {
        visible_->setChecked(vm.Properties().SelectedLayerVisible());
        size_->setText(QString::fromStdString(vm.Properties().SelectedLayerSize()));
    });

    blendMode_ = new QComboBox(stack_);
    blendMode_->setObjectName(QStringLiteral("SelectedLayerBlendMode"));
    blendMode_->setFixedHeight(22);
    SetPixelSize(blendMode_, 10);
    FillBlendModes(blendMode_, LayerPropertiesViewModel::BlendModeOptions());
    layout->addWidget(blendMode_);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the pull below
    // does not come back here.
    connect(blendMode_, &QComboBox::activated, this, [this, &vm](int index) {
        if (pulls_.pulling() || index < 0) return;
        Guarded(names_, [&] {
            // The enum value is read from the item's data, so the order of the entries need not
            // match the enum.
            vm.Properties().SetSelectedLayerBlendMode(static_cast<BlendMode>(blendMode_->itemData(index).toInt()));
        });
        pulls_.pullAll();  // a refused mode snaps back to the layer's own
    });
    pulls_.add([this, &vm] {
        // findData returns -1 for a mode that is not in the list, and the box then shows no entry.
        blendMode_->setCurrentIndex(blendMode_->findData(static_cast<int>(vm.Properties().SelectedLayerBlendMode())));
    });
    // A null textEdit means no box, and textEditBox_ stays null.
    if (textEdit) {
        textEditBox_ = new TextEditBox(*textEdit, settings_, names_, stack_);
        layout->addWidget(textEditBox_);
    }
    buildSvgSections(layout);
    buildShapeSection(layout);
    layout->addStretch(1);

    // These calls come after the sections are built: relabel and restyle use the controls without
    // null checks, and restyle goes through the label and box lists that the sections fill.
    relabel();
    restyle();
    pulls_.pullAll();
    pulls_.follow(names_);
    language_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] { relabel(); });
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, &PropertiesPanel::restyle);
}

// Ties a percent slider from 0 to 100 to a getter and a setter. If the layer is at 50, a pull sets
// the slider to 50, and the handler ignores the change because pulling() is true; a drag to 60
// passes the test and calls set(60).
ValueSlider* PropertiesPanel::addSlider(const QString& label, std::function<double()> get,
                                        std::function<void(double)> set) {
    ValueSlider* slider = panel::AddSlider(stack_, label, 0, 100, QStringLiteral("%"));
    connect(slider, &ValueSlider::valueChanged, this, [this, set = std::move(set)](double value) {
        if (!pulls_.pulling()) Guarded(names_, [&] { set(value); });
    });
    pulls_.add([slider, get = std::move(get)] { slider->setValue(get()); });
    return slider;
}

// Runs at construction and on each language change. The pull at the end refreshes texts that are
// translated while being loaded.
void PropertiesPanel::relabel() {
    title_->setText(Tr("Ui.LayerInfo"));
    nameCaption_->setText(Tr("Ui.Name_2"));
    visible_->setText(Tr("Ui.Visible"));
    opacity_->setLabel(Tr("Ui.Opacity"));
    fill_->setLabel(Tr("Ui.Fill"));
    // Localised list captions and texts the view model gives in English.
    pulls_.pullAll();
}

void PropertiesPanel::restyle() {
    SetTextColor(title_, "TextPrimaryBrush", "#E6E6E6");
    SetTextColor(nameCaption_, "TextSecondaryBrush", "#A0A0A0");
    SetTextColor(name_, "TextPrimaryBrush", "#E6E6E6");
    SetTextColor(size_, "TextMutedBrush", "#808080");
    for (QLabel* label : shapeTitles_) SetTextColor(label, "TextPrimaryBrush", "#E6E6E6");
    for (QLabel* label : shapeSecondary_) SetTextColor(label, "TextSecondaryBrush", "#A0A0A0");
    const QColor background = ThemeLookup::Instance().color("bg_panel", QColor(QStringLiteral("#252526")));
    const QColor border = ThemeLookup::Instance().color("PanelBorderBrush", QColor(QStringLiteral("#3C3C3C")));
    // The selector names the box by its object name. A plain QFrame rule would also match the
    // labels inside, since QLabel is a QFrame, and draw a border around each of them. HexArgb
    // keeps the alpha: the opaque fallback #252526 becomes #ff252526.
    for (QFrame* box : svgBoxes_)
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; }")
                               .arg(box->objectName(), background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

// The parent owns the returned panel; with a null parent the caller does.
QWidget* CreatePropertiesPanel(LayersViewModel& layers, ShapeInspectorViewModel& shapes, ToolsViewModel& tools,
                               ToolSettingsViewModel& settings, IBindingSource& names, QWidget* parent,
                               TextEditViewModel* textEdit, PropertiesSvgFeatures svg) {
    return new PropertiesPanel(layers, shapes, tools, settings, names, parent, textEdit, svg);
}

}  // namespace zamo
