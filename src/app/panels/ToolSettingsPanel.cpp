/*
 * Shows the settings of the current tool as a stack of sections, each with its own visibility
 * test. Reads from the view model are registered in pulls_ and are all run again on every property
 * change, whichever property it was. Edits go the other way through Guarded, and slider edits are
 * dropped while a pull is running, so a refresh does not write back. The add helpers also record
 * sections and labels in lists that serve lookup and recolouring.
 */
#include "app/panels/ToolSettingsPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/panels/BrushSettingsSection.h"
#include "app/panels/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"

namespace zamo {
using panel::FollowKey;
using panel::Guarded;
using panel::KeyedText;
using panel::SetPixelSize;
using panel::SetTextColor;
using panel::Tr;

ToolSettingsPanel::ToolSettingsPanel(MainViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("ToolSettingsPanel"));
    // vm names the caller's object and not a copy, so lambdas that capture it by reference still
    // work after this constructor returns. The view model must outlive the panel.
    MainViewModel& vm = viewModel_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);
    auto* root = new QWidget(scroll);
    root->setAutoFillBackground(false);
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(6, 6, 6, 6);
    rootLayout->setSpacing(4);
    scroll->setWidget(root);
    scroll->viewport()->setAutoFillBackground(false);

    auto* normal = new QWidget(root);
    normal->setObjectName(QStringLiteral("NormalModeStack"));
    // normal_ has to exist before the first addSection call, which takes both the parent widget
    // and the layout from it. Sections appear in the order they are added.
    normal_ = new QVBoxLayout(normal);
    normal_->setContentsMargins(0, 0, 0, 0);
    normal_->setSpacing(0);
    rootLayout->addWidget(normal);
    rootLayout->addStretch(1);

    QWidget* brush = addSection(
        "BrushOptionsSection", [&vm] { return vm.IsBrushSettingsVisible(); }, 0);
    brush->layout()->addWidget(new BrushSettingsSection(vm, brush, BrushSettingsSection::Stroke));
    buildEyedropper();
    buildSpray();
    // The symmetry box sits inside its own section so that it shows for any
    // tool while mirror drawing is on, whichever tool sections are hidden.
    QWidget* symmetry = addSection(
        "SymmetrySection", [&vm] { return vm.ShowSymmetrySection(); }, 0);
    symmetry->setContentsMargins(0, 2, 0, 2);
    symmetry->layout()->addWidget(new BrushSettingsSection(vm, symmetry, BrushSettingsSection::Symmetry));

    reset_ = new QPushButton(normal);
    reset_->setObjectName(QStringLiteral("ResetToolSettingsButton"));
    FollowKey(reset_, "Ui.ResetToDefaults_2");
    normal_->addWidget(reset_);
    connect(reset_, &QPushButton::clicked, this, [&vm] { Guarded(vm, [&] { vm.ResetToolSettings(); }); });

    // These steps come last because restyle and pullAll reach only the labels and pulls registered
    // so far. The first pullAll fills in the values and hides the sections that do not apply,
    // without waiting for a change.
    restyle();
    pulls_.pullAll();
    changed_ = ScopedSubscription(viewModel_.PropertyChanged, [this](std::string_view) { pulls_.pullAll(); });
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, &ToolSettingsPanel::restyle);
}

// Adds an empty section whose visibility is a registered pull, so the test takes effect at the
// next pullAll and not here. The caller fills the section through its layout.
QWidget* ToolSettingsPanel::addSection(const char* name, std::function<bool()> visible, int spacing) {
    auto* section = new QWidget(normal_->parentWidget());
    section->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    normal_->addWidget(section);
    sections_.push_back(section);
    pulls_.add([section, visible = std::move(visible)] { section->setVisible(visible()); });
    return section;
}

QLabel* ToolSettingsPanel::addTitle(QWidget* section, const char* key) {
    QLabel* title = addText(section, key, false);
    SetPixelSize(title, 10, true);
    // addText has just put this label at the end of secondary_. Removing it there leaves the title
    // only in titles_, so restyle gives it the primary colour and does not then repaint it as
    // secondary. Nothing may be added to secondary_ between the two calls.
    secondary_.pop_back();
    titles_.push_back(title);
    return title;
}

QLabel* ToolSettingsPanel::addText(QWidget* section, const char* key, bool wrap) {
    auto* label = new QLabel(section);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    SetPixelSize(label, 10);
    // A null key leaves the label empty for the caller to fill, as buildEyedropper does with its
    // hint.
    if (key) FollowKey(label, key);
    secondary_.push_back(label);
    section->layout()->addWidget(label);
    return label;
}

// Ties a slider to a getter and a setter. If the view model's value turns from 3 to 5, the pull
// calls setValue(5), and the valueChanged this raises is ignored because pulling() is true. When
// the user drags to 5, no pull is running and set(5) is called.
ValueSlider* ToolSettingsPanel::addSlider(QWidget* section, const QString& label, double minimum, double maximum,
                                          const QString& unit, std::function<double()> get,
                                          std::function<void(double)> set) {
    ValueSlider* slider = panel::AddSlider(section, label, minimum, maximum, unit);
    connect(slider, &ValueSlider::valueChanged, this, [this, set = std::move(set)](double value) {
        if (!pulls_.pulling()) Guarded(viewModel_, [&] { set(value); });
    });
    pulls_.add([slider, get = std::move(get)] { slider->setValue(get()); });
    return slider;
}

void ToolSettingsPanel::buildEyedropper() {
    MainViewModel& vm = viewModel_;
    QWidget* section = addSection("EyedropperSection", [&vm] { return vm.IsEyedropperTool(); });
    addTitle(section, "Ui.EyedropperSettings");
    addText(section, "Ui.SampleSizeAverageColorArea", false);
    auto* row = new QWidget(section);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(2);
    struct Option {
        const char* caption;
        const char* size;
        const char* tooltip;
    };
    const Option options[] = {
        {"1\u00D71", "1", "Ui.11PointSample"}, {"3\u00D73", "3", "Ui.33Average"}, {"5\u00D75", "5", "Ui.55Average"}};
    int column = 0;
    for (const Option& option : options) {
        auto* button = new QPushButton(QString::fromUtf8(option.caption), row);
        button->setObjectName(QStringLiteral("EyedropperSize") + QLatin1String(option.size));
        button->setFixedHeight(22);
        SetPixelSize(button, 10);
        FollowKey(button, option.tooltip, KeyedText::ToolTip);
        grid->addWidget(button, 0, column, 1, 1);
        // The increment comes after the use, so the stretch goes to the column just filled. Equal
        // stretches in columns 0, 1 and 2 share the spare width evenly.
        grid->setColumnStretch(column++, 1);
        // The click handler runs long after the loop has ended, so it captures its own copy of the
        // size, such as "3" for the middle button.
        const std::string size = option.size;
        connect(button, &QPushButton::clicked, this,
                [&vm, size] { Guarded(vm, [&] { vm.EyedropperSetSampleSize(size); }); });
    }
    section->layout()->addWidget(row);
    addSlider(
        section, QStringLiteral("Sample Box"), 1, 31, QStringLiteral(" px"),
        [&vm] { return vm.EyedropperSampleSizeDisplay(); }, [&vm](double v) { vm.SetEyedropperSampleSizeDisplay(v); });
    // The hint stays in secondary_ and so is recoloured with the other texts. Its wording comes
    // from the view model at each pull, not from a key.
    eyedropperHint_ = addText(section, nullptr, true);
    SetPixelSize(eyedropperHint_, 9.5);
    eyedropperHint_->setContentsMargins(0, 2, 0, 0);
    pulls_.add([this, &vm] { eyedropperHint_->setText(QString::fromStdString(vm.EyedropperSampleInfoText())); });
}

void ToolSettingsPanel::buildSpray() {
    MainViewModel& vm = viewModel_;
    QWidget* section = addSection("SpraySection", [&vm] { return vm.IsSprayTool(); });
    addTitle(section, "Ui.SpraySettings");
    addSlider(
        section, QStringLiteral("Particle Size"), 1, 20, QStringLiteral(" px"),
        [&vm] { return vm.SprayParticleSize(); }, [&vm](double v) { vm.SetSprayParticleSize(v); });
    addSlider(
        section, QStringLiteral("Density"), 10, 1000, QString(), [&vm] { return vm.SprayDensity(); },
        [&vm](double v) { vm.SetSprayDensity(v); });
}

// Finds a section by object name and returns null when none matches.
QWidget* ToolSettingsPanel::section(const QString& name) const {
    for (QWidget* s : sections_)
        if (s->objectName() == name) return s;
    return nullptr;
}

// isHidden looks at the section's own flag. isVisible would also need every parent to be on
// screen, so it would leave out all sections while the panel itself is not shown.
QStringList ToolSettingsPanel::visibleSections() const {
    QStringList names;
    for (QWidget* s : sections_)
        if (!s->isHidden()) names << s->objectName();
    return names;
}

// findChild matches the object name and searches all levels, so this relies on the slider being
// named after its label. The result is null when there is no such slider.
ValueSlider* ToolSettingsPanel::slider(const QString& label) const { return findChild<ValueSlider*>(label); }

// Runs at the end of construction and on each theme change. A label added later would keep its
// default colour until the next change.
void ToolSettingsPanel::restyle() {
    for (QLabel* label : titles_) SetTextColor(label, "TextPrimaryBrush", "#E6E6E6");
    for (QLabel* label : secondary_) SetTextColor(label, "TextSecondaryBrush", "#A0A0A0");
}

// The parent owns the new panel. With a null parent, the caller must delete it.
QWidget* CreateToolSettingsPanel(MainViewModel& viewModel, QWidget* parent) {
    return new ToolSettingsPanel(viewModel, parent);
}

}  // namespace zamo
