/*
 * Builds the panel's widget tree once and then keeps it in step with the view models through a
 * list of pull closures, `pulls_`. The add helpers create a control, wire its signal to a setter
 * and register a closure that reads the value back; the build methods combine them into sections.
 * A user's edit goes from the control's signal through Guarded to the setter. A refresh runs the
 * closures, and the slider, check box and radio handlers ignore signals raised during it. Labels
 * and boxes are also collected in colour lists, which restyle() walks at the end of construction
 * and on each theme change.
 */
#include "app/tools/ToolSettingsPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/brush/BrushSettingsSection.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
using panel::FollowKey;
using panel::Guarded;
using panel::KeyedText;
using panel::SetPixelSize;
using panel::SetTextColor;
using panel::Tr;

// The panel stores references to the view models and its closures use them long after
// construction, so they must outlive it. The order of the calls matters: addSection() needs
// `normal_`, restyle() needs `reset_` and the filled colour lists, and the sections appear from
// top to bottom in the order they are built.
ToolSettingsPanel::ToolSettingsPanel(IBindingSource& viewModel, ToolsViewModel& tools, ToolSettingsViewModel& settings,
                                     BrushViewModel& brush, CustomShapesViewModel& shapes, AiSettingsViewModel& ai,
                                     QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      tools_(tools),
      settings_(settings),
      brush_(brush),
      shapes_(shapes),
      ai_(ai) {
    setObjectName(QStringLiteral("ToolSettingsPanel"));
    IBindingSource& vm = viewModel_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar, content wider than the viewport cannot be scrolled to, so rows
    // have to shrink to the panel's width, as addButtonRow() lets its buttons do.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);
    auto* root = new QWidget(scroll);
    root->setAutoFillBackground(false);
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(6, 6, 6, 6);
    rootLayout->setSpacing(4);
    // Qt expects the content's layout to be in place before setWidget(); one installed later can
    // leave the content invisible.
    scroll->setWidget(root);
    scroll->viewport()->setAutoFillBackground(false);

    auto* normal = new QWidget(root);
    normal->setObjectName(QStringLiteral("NormalModeStack"));
    // Installed on `normal`, so `normal_->parentWidget()` is the widget that addSection() gives
    // its sections as parent.
    normal_ = new QVBoxLayout(normal);
    normal_->setContentsMargins(0, 0, 0, 0);
    normal_->setSpacing(0);
    rootLayout->addWidget(normal);
    // The edit mode's flags come with SVG edit mode; until then the panel is
    // always in normal mode.
    pulls_.add([normal, &vm] { normal->setVisible(Binding::ReadFlag(vm, "IsNormalEditMode", true)); });

    QWidget* brushOptions = addSection(
        "BrushOptionsSection", [this] { return tools_.IsBrushSettingsVisible(); }, 0);
    brushOptions->layout()->addWidget(
        new BrushSettingsSection(vm, brush_, settings_, brushOptions, BrushSettingsSection::Stroke));
    buildEyedropper();
    buildSpray();
    buildVectorShape();
    buildTransform();
    buildTextTool();
    // The symmetry box sits inside its own section so that it shows for any
    // tool while mirror drawing is on, whichever tool sections are hidden.
    QWidget* symmetry = addSection(
        "SymmetrySection", [this] { return settings_.ShowSymmetrySection(); }, 0);
    symmetry->setContentsMargins(0, 2, 0, 2);
    symmetry->layout()->addWidget(
        new BrushSettingsSection(vm, brush_, settings_, symmetry, BrushSettingsSection::Symmetry));
    buildClone();
    buildRecolor();
    buildGradient();
    buildRedEye();
    buildSpotRemoval();
    buildAiProviders();
    buildShapeOptions();
    buildSelection();
    buildSmartSelect();

    // Added after the tool sections and before buildQuickMask(), so the button stands between them
    // in the stack.
    reset_ = new QPushButton(normal);
    reset_->setObjectName(QStringLiteral("ResetToolSettingsButton"));
    reset_->setFixedHeight(22);
    reset_->setContentsMargins(0, 4, 0, 4);
    FollowKey(reset_, "Ui.ResetToDefaults_2");
    normal_->addWidget(reset_);
    Binding::BindCommand(reset_, vm, "ResetToolSettingsCommand");
    buildQuickMask();
    buildSvgStatus(root);
    // Takes up the spare height below both stacks, so the visible sections stay packed at the top
    // instead of spreading out.
    rootLayout->addStretch(1);

    // Runs after the last build call, because labels and boxes added to the colour lists later
    // would stay uncoloured until the next theme change. The first pullAll() then sets values and
    // visibility, and only the completed list starts to follow the view model.
    restyle();
    pulls_.pullAll();
    pulls_.follow(viewModel_);
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, &ToolSettingsPanel::restyle);
}

// The section gets a vertical layout at once because the other helpers add their rows through
// `section->layout()`. Its name is the key for section() and visibleSections(), and `visible` is
// asked again on each pull, so it should be cheap and free of side effects.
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

// addText() has just pushed the label onto `secondary_`, so the pop removes exactly this one;
// nothing may be pushed between the two. Left in both lists, the title would end up in the
// secondary colour, since restyle() colours that list after `titles_`.
QLabel* ToolSettingsPanel::addTitle(QWidget* section, const char* key) {
    QLabel* title = addText(section, key, false);
    SetPixelSize(title, 10, true);
    secondary_.pop_back();
    titles_.push_back(title);
    return title;
}

// `section` must already have a layout. With a null key the label starts empty and the caller
// supplies the text, as addBoundText() does. Plain text format keeps characters such as "<" from
// being read as markup.
QLabel* ToolSettingsPanel::addText(QWidget* section, const char* key, bool wrap) {
    auto* label = new QLabel(section);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    SetPixelSize(label, 10);
    if (key) FollowKey(label, key);
    secondary_.push_back(label);
    section->layout()->addWidget(label);
    return label;
}

// Connects a slider both ways: `get` feeds it on each pull, `set` receives what the user chooses.
// Values pass in the unit shown, so a percent row at 40 hands over 40 and not 0.4.
ValueSlider* ToolSettingsPanel::addSlider(QWidget* section, const QString& label, double minimum, double maximum,
                                          const QString& unit, std::function<double()> get,
                                          std::function<void(double)> set, const char* format) {
    ValueSlider* slider = panel::AddEnglishSlider(section, label, minimum, maximum, unit);
    slider->setFormat(QString::fromLatin1(format));
    // A pull calls setValue(), which can raise this same signal; without the check, a refresh
    // would write the value it had just read back into the view model.
    connect(slider, &ValueSlider::valueChanged, this, [this, set = std::move(set)](double value) {
        if (!pulls_.pulling()) Guarded(viewModel_, [&] { set(value); });
    });
    pulls_.add([slider, get = std::move(get)] { slider->setValue(get()); });
    return slider;
}

// The text has two reasons to change, a new message and a new language, so one closure serves both
// the pull list and the language hook.
QLabel* ToolSettingsPanel::addBoundText(QWidget* section, std::function<std::string()> text) {
    QLabel* label = addText(section, nullptr, true);
    // The view model words its messages in English; shown in the interface's language.
    auto show = [label, text = std::move(text)] { label->setText(QString::fromStdString(I18n::Text(text()))); };
    pulls_.add(show);
    Binding::FollowLanguage(label, show);
    return label;
}

// The box is named after its key, so two boxes with the same key share an object name until a
// caller renames one. A parent without a layout is accepted; the caller then has to place the box.
QCheckBox* ToolSettingsPanel::addCheck(QWidget* parent, const char* key, std::function<bool()> get,
                                       std::function<void(bool)> set) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(QString::fromLatin1(key));
    SetPixelSize(check, 10);
    FollowKey(check, key);
    connect(check, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
        if (!pulls_.pulling()) Guarded(viewModel_, [&] { set(on); });
    });
    pulls_.add([check, get = std::move(get)] { check->setChecked(get()); });
    if (parent->layout()) parent->layout()->addWidget(check);
    return check;
}

// Switching from the first mode to the second toggles both buttons: the first reports off and is
// ignored, the second reports on and runs `checkSecond`.
void ToolSettingsPanel::addModePair(QWidget* section, const char* name, const char* firstKey,
                                    std::function<bool()> first, std::function<void()> checkFirst,
                                    const char* secondKey, std::function<bool()> second,
                                    std::function<void()> checkSecond) {
    auto* group = new QButtonGroup(section);
    group->setObjectName(QString::fromLatin1(name));
    std::vector<QAbstractButton*> buttons;
    // The closures below copy their functions out of this local array, which is gone by the time
    // they run.
    const std::pair<const char*, std::pair<std::function<bool()>, std::function<void()>>> modes[] = {
        {firstKey, {std::move(first), std::move(checkFirst)}},
        {secondKey, {std::move(second), std::move(checkSecond)}}};
    for (const auto& [key, mode] : modes) {
        auto* radio = new QRadioButton(section);
        radio->setObjectName(QString::fromLatin1(key));
        SetPixelSize(radio, 10);
        FollowKey(radio, key);
        group->addButton(radio);
        // Writing false does nothing: only the button being checked writes.
        connect(radio, &QRadioButton::toggled, this, [this, check = mode.second](bool on) {
            if (on && !pulls_.pulling()) Guarded(viewModel_, check);
        });
        // Qt ignores unchecking the checked button of an exclusive group, so the pair changes over
        // when the other button's pull checks it. The result is the same whichever pull runs
        // first.
        pulls_.add([radio, checked = mode.first] { radio->setChecked(checked()); });
        buttons.push_back(radio);
    }
    addButtonRow(section, buttons);
}

// Buttons may come from makeButton() without a place or from addCheck() already placed in the
// section.
QWidget* ToolSettingsPanel::addButtonRow(QWidget* section, const std::vector<QAbstractButton*>& buttons) {
    auto* row = new QWidget(section);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(2);
    int column = 0;
    for (QAbstractButton* button : buttons) {
        // Changing the parent takes the button out of the layout it may already be in, before the
        // grid takes it.
        button->setParent(row);
        // The columns share the panel's width, whatever the captions ask for.
        button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
        grid->addWidget(button, 0, column, 1, 1);
        grid->setColumnStretch(column++, 1);
    }
    section->layout()->addWidget(row);
    return row;
}

// For prefix "EyedropperSize" and size "3" the button is named "EyedropperSize3", reads "3×3" and
// calls `set` with "3". The result keeps the order of `sizes`, so callers can match it by index.
std::vector<QPushButton*> ToolSettingsPanel::addSizeButtons(QWidget* section, const char* prefix,
                                                            std::initializer_list<const char*> sizes,
                                                            std::function<void(const std::string&)> set) {
    std::vector<QPushButton*> buttons;
    for (const char* size : sizes) {
        const std::string parameter = size;
        QPushButton* button = makeButton(section, "", nullptr, [set, parameter] { set(parameter); });
        button->setObjectName(QLatin1String(prefix) + QLatin1String(size));
        button->setText(QString::fromLatin1(size) + QChar(0x00D7) + QString::fromLatin1(size));
        buttons.push_back(button);
    }
    // The iterator pair builds a vector of base class pointers, since a vector of QPushButton
    // pointers does not convert to one by itself.
    addButtonRow(section, {buttons.begin(), buttons.end()});
    return buttons;
}

// The button is not put in a layout; the caller does that. No pulling check is needed, because
// changing a button's text or enabled state does not raise clicked.
QPushButton* ToolSettingsPanel::makeButton(QWidget* parent, const char* name, const char* key,
                                           std::function<void()> run) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(22);
    SetPixelSize(button, 10);
    if (key) FollowKey(button, key);
    connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] { Guarded(viewModel_, run); });
    return button;
}

// Capturing the local reference `tools` by reference binds to the view model itself, so the
// closures stay valid after this method returns. The other build methods rely on the same rule.
void ToolSettingsPanel::buildEyedropper() {
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("EyedropperSection", [&tools] { return tools.IsEyedropperTool(); });
    addTitle(section, "Ui.EyedropperSettings");
    addText(section, "Ui.SampleSizeAverageColorArea", false);
    const std::vector<QPushButton*> buttons =
        addSizeButtons(section, "EyedropperSize", {"1", "3", "5"},
                       [&tools](const std::string& size) { tools.Eyedropper().EyedropperSetSampleSize(size); });
    // Matched by index to the sizes passed above, so a new size needs its tooltip at the same
    // position here.
    const char* tooltips[] = {"Ui.11PointSample", "Ui.33Average", "Ui.55Average"};
    for (size_t i = 0; i < buttons.size(); ++i) FollowKey(buttons[i], tooltips[i], KeyedText::ToolTip);
    addSlider(
        section, QStringLiteral("Sample Box"), 1, 31, QStringLiteral(" px"),
        [&tools] { return tools.Eyedropper().EyedropperSampleSizeDisplay(); },
        [&tools](double v) { tools.Eyedropper().SetEyedropperSampleSizeDisplay(v); });
    eyedropperHint_ = addBoundText(section, [&tools] { return tools.Eyedropper().EyedropperSampleInfoText(); });
    SetPixelSize(eyedropperHint_, 9.5);
    eyedropperHint_->setContentsMargins(0, 2, 0, 0);
}

void ToolSettingsPanel::buildSpray() {
    BrushViewModel& brush = brush_;
    QWidget* section = addSection("SpraySection", [this] { return tools_.IsSprayTool(); });
    addTitle(section, "Ui.SpraySettings");
    addSlider(
        section, QStringLiteral("Particle Size"), 1, 20, QStringLiteral(" px"),
        [&brush] { return brush.SprayParticleSize(); }, [&brush](double v) { brush.SetSprayParticleSize(v); });
    addSlider(
        section, QStringLiteral("Density"), 10, 1000, QString(), [&brush] { return brush.SprayDensity(); },
        [&brush](double v) { brush.SetSprayDensity(v); });
}

// Searches only what addSection() registered, so "SvgModeStack" gives null although that widget is
// in the panel.
QWidget* ToolSettingsPanel::section(const QString& name) const {
    for (QWidget* s : sections_)
        if (s->objectName() == name) return s;
    return nullptr;
}

// isHidden() reads the section's own flag, so the answer holds even while the panel or the whole
// normal stack is not on screen; isVisible() would then be false for them all.
QStringList ToolSettingsPanel::visibleSections() const {
    QStringList names;
    for (QWidget* s : sections_)
        if (!s->isHidden()) names << s->objectName();
    return names;
}

// Looks up by object name through the whole panel and returns one match. "Size" occurs in the
// text, clone, recolor and red-eye sections, so such labels need the overload that takes a
// section.
ValueSlider* ToolSettingsPanel::slider(const QString& label) const { return findChild<ValueSlider*>(label); }

// Null means either that the section is unknown or that it has no such slider.
ValueSlider* ToolSettingsPanel::slider(const QString& sectionName, const QString& label) const {
    QWidget* owner = section(sectionName);
    return owner ? owner->findChild<ValueSlider*>(label) : nullptr;
}

// Safe to repeat: it replaces colours and style sheets rather than adding to them. It uses
// `reset_` unchecked, so that button must exist first.
void ToolSettingsPanel::restyle() {
    for (QLabel* label : titles_) SetTextColor(label, "TextPrimaryBrush", "#E6E6E6");
    for (QLabel* label : secondary_) SetTextColor(label, "TextSecondaryBrush", "#A0A0A0");
    for (QLabel* label : accentTitles_) SetTextColor(label, "AccentBrush", "#3B82F6");
    const QColor accent = ThemeLookup::Instance().color("AccentBrush", QColor(QStringLiteral("#3B82F6")));
    reset_->setStyleSheet(QStringLiteral("QPushButton#ResetToolSettingsButton { background: %1; color: #FFFFFF; "
                                         "padding: 3px 4px; }")
                              .arg(accent.name(QColor::HexRgb)));
    // The object name serves as the style selector, so a button must be named before it joins
    // `accentButtons_`. The boxes below follow the same rule.
    for (QPushButton* button : accentButtons_)
        button->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; color: #FFFFFF; padding: 0px 6px; } "
                                             "QPushButton#%1 QLabel { color: #FFFFFF; }")
                                  .arg(button->objectName(), accent.name(QColor::HexRgb)));
    // The boxes' outline colour is one no theme defines, so they draw none.
    const auto fill = [](QFrame* box, const char* token, const char* fallback) {
        const QColor colour = ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback)));
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 4px; }")
                               .arg(box->objectName(), colour.name(QColor::HexArgb)));
    };
    for (QFrame* box : lowBoxes_) fill(box, "border_low", "#3A3A3A");
    for (QFrame* box : recessedBoxes_) fill(box, "bg_recessed", "#1E1E1E");
}

// With a parent, Qt's ownership deletes the panel along with it; with a null parent the caller
// owns the result.
QWidget* CreateToolSettingsPanel(IBindingSource& viewModel, ToolsViewModel& tools, ToolSettingsViewModel& settings,
                                 BrushViewModel& brush, CustomShapesViewModel& shapes, AiSettingsViewModel& ai,
                                 QWidget* parent) {
    return new ToolSettingsPanel(viewModel, tools, settings, brush, shapes, ai, parent);
}

}  // namespace zamo
