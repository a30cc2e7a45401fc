/*
 * Builds the colour panel: the two colour chips, the tab picker with its four pages, and the
 * preset row. Values flow from the view model to the widgets through Binding::Follow, keyed by
 * property name, and back through bound commands, the sliders' write handler or eventFilter. Each
 * page is recorded in pages_ by its tab string, the same string that the picker sends and the view
 * model reports as selected. The constructor does all the wiring, and its callbacks use the view
 * model and the binding source for as long as the panel lives, so both must outlive it.
 */
#include "app/color/ColorPanel.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/color/ColorBindings.h"
#include "app/color/ColorHexEntryDialogView.h"
#include "app/color/ColorPaletteView.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolFlyout.h"
#include "app/widgets/ColorWheelControl.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ValueSlider.h"
#include "shell/color/ColorsViewModel.h"

namespace zamo {

namespace {

// Each string is used unchanged as a style sheet colour, as the argument of the preset command and
// as the value for a right press, so it has to be valid for all three.
constexpr const char* PresetColors[] = {"#888888", "#77FF77", "#DDDDDD", "#000000", "#00FFFF", "#EF40A9"};

// The hue bar: the spectrum from red through the hues back to red.
class HueSpectrumBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        // The stops sit about a sixth of the width apart, matching the linear scale of HueAt: the
        // middle, 0.5, is painted cyan, and a press there gives 180 degrees. Moving a stop would
        // make the bar show a different hue from the one it picks.
        const std::pair<double, QRgb> stops[] = {{0, 0xFF0000},    {0.17, 0xFFFF00}, {0.33, 0x00FF00}, {0.5, 0x00FFFF},
                                                 {0.67, 0x0000FF}, {0.83, 0xFF00FF}, {1, 0xFF0000}};
        // QColor built from a QRgb ignores the alpha byte, so these values without one still come
        // out opaque.
        for (const auto& [offset, rgb] : stops) gradient.setColorAt(offset, QColor(rgb));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(gradient);
        // Inset by half a pixel on each side, so the one-pixel outline falls inside the widget
        // instead of being cut off at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
};

}  // namespace

// Maps a horizontal position on the hue bar to degrees from 0 to 360. With a width of 200, x = 50
// gives 0.25 and so 90 degrees. Positions beyond either end are held to 0 or 360.
std::optional<double> ColorPanel::HueAt(double x, double width) {
    // A bar laid out with no width (hidden, or mid-relayout) picks nothing.
    if (!(width > 0) || std::isinf(width)) return std::nullopt;
    const double t = x / width;
    // Has to come before the clamp, which would pass NaN through. The width is known to be good
    // here, so only a NaN position can lead to this.
    if (std::isnan(t)) return 0.0;
    return std::clamp(t, 0.0, 1.0) * 360.0;
}

ColorPanel::ColorPanel(ColorsViewModel& colors, IBindingSource& names, QWidget* parent)
    : QWidget(parent), colors_(colors), names_(names) {
    setObjectName(QStringLiteral("ColorPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    // The colour row.
    auto* colours = new QHBoxLayout();
    colours->setSpacing(3);
    auto* foreground = new QWidget(body);
    foreground->setObjectName(QStringLiteral("ForegroundColorChip"));
    auto* background = new QWidget(body);
    background->setObjectName(QStringLiteral("BackgroundColorChip"));
    for (QWidget* chip : {foreground, background}) {
        chip->setFixedSize(20, 20);
        colours->addWidget(chip);
    }
    // One callback sets both tooltips. It is tied to the foreground chip but also touches the
    // background chip, which is safe to do while both belong to the same parent.
    Binding::FollowLanguage(foreground, [foreground, background] {
        foreground->setToolTip(Binding::Localised("Ui.ForegroundColor"));
        background->setToolTip(Binding::Localised("Ui.BackgroundColor"));
    });
    Binding::Follow(foreground, names_, "BrushColor",
                    [this, foreground] { ApplySwatchStyle(foreground, colors_.BrushColor(), 2); });
    Binding::Follow(background, names_, "SecondaryColor",
                    [this, background] { ApplySwatchStyle(background, colors_.SecondaryColor(), 2); });
    QToolButton* swap =
        MakeIconButton(body, "ColorPanelSwapColorsButton", "/Assets/Icons/color-swap.svg", 12, "Ui.SwapColorsX");
    Binding::BindCommand(swap, names_, "SwapColorsCommand");
    colours->addWidget(swap);
    colours->addStretch(1);
    auto* hex = new QToolButton(body);
    hex->setObjectName(QStringLiteral("ColorPanelHexButton"));
    hex->setMinimumWidth(52);
    hex->setFixedHeight(18);
    Binding::FollowLanguage(hex, [hex] { hex->setToolTip(Binding::Localised("Ui.Hex")); });
    // The button shows the current code as its text and opens the hex entry when pressed, so it is
    // both display and command.
    Binding::Follow(hex, names_, "HexCode", [this, hex] { hex->setText(Binding::ToQt(colors_.HexCode())); });
    Binding::BindCommand(hex, names_, "OpenColorHexEntryCommand");
    colours->addWidget(hex);
    QToolButton* reset =
        MakeIconButton(body, "ColorPanelResetColorsButton", "/Assets/Icons/color-reset.svg", 12, "Ui.ResetToDefaultsD");
    Binding::BindCommand(reset, names_, "ResetDefaultColorsCommand");
    colours->addWidget(reset);
    column->addLayout(colours);

    // The mode row: the page picker, a button with a flyout of the pages.
    mode_ = new QToolButton(body);
    mode_->setObjectName(QStringLiteral("ColorModeButton"));
    mode_->setFixedHeight(18);
    Binding::Follow(mode_, names_, "SelectedColorTab",
                    [this] { mode_->setText(Binding::ToQt(colors_.SelectedColorTabLabel()) + QStringLiteral("  ▾")); });
    modeFlyout_ = new ToolFlyout(mode_);
    auto* tabs = new QVBoxLayout(modeFlyout_);
    tabs->setContentsMargins(4, 4, 4, 4);
    // Text has two jobs: it identifies the tab, and it is the caption when Label is null. As the
    // identifier it must equal the string given to makePage for that page; translations go through
    // Label only.
    struct Tab {
        const char* Id;
        const char* Text;
        const char* Label;  // a localisation key, or none for the fixed text
    };
    for (const Tab& tab : {Tab{"ColorTabRgbButton", "RGB", "Ui.RGB"}, Tab{"ColorTabGridButton", "Grid", "Ui.Grid"},
                           Tab{"ColorTabHslButton", "HSL", nullptr}, Tab{"ColorTabWheelButton", "Wheel", "Ui.Wheel"}}) {
        auto* button = new QToolButton(modeFlyout_);
        button->setObjectName(QString::fromLatin1(tab.Id));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const Tab t = tab;
        Binding::FollowLanguage(button, [button, t] {
            button->setText(t.Label != nullptr ? Binding::Localised(t.Label) : QString::fromLatin1(t.Text));
        });
        // Each button follows the selected tab for itself, so a change made elsewhere moves the
        // highlight too. The empty style sheet removes the highlight from the button that loses
        // it.
        Binding::Follow(button, names_, "SelectedColorTab", [this, button, t] {
            const bool active = colors_.SelectedColorTab() == t.Text;
            button->setProperty("active", active);
            button->setStyleSheet(active ? QStringLiteral("background: palette(highlight);") : QString());
        });
        // Choosing a page leaves the flyout open; a press outside closes it.
        Binding::BindCommand(button, names_, "SetColorTabCommand", std::string(tab.Text));
        tabs->addWidget(button);
    }
    connect(mode_, &QToolButton::clicked, modeFlyout_, &ToolFlyout::toggle);
    auto* modeRow = new QHBoxLayout();
    modeRow->setSpacing(4);
    modeRow->addWidget(mode_);
    QToolButton* search =
        MakeIconButton(body, "ColorPaletteSearchButton", "/Assets/Icons/search.svg", 12, "Ui.Palette");
    Binding::BindCommand(search, names_, "OpenColorPaletteCommand");
    modeRow->addWidget(search);
    modeRow->addStretch(1);
    column->addLayout(modeRow);

    // The pages.
    QWidget* rgb = makePage("RGB", body);
    // pages_.back() is the page that makePage has just added, so the sliders of a page must be
    // added before the next makePage call.
    addSlider(pages_.back(), "Red", "ColorRed", 255, nullptr);
    addSlider(pages_.back(), "Green", "ColorGreen", 255, nullptr);
    addSlider(pages_.back(), "Blue", "ColorBlue", 255, nullptr);
    addSlider(pages_.back(), "Alpha", "ColorAlpha", 100, "%");
    column->addWidget(rgb);

    // The grid page: a header that folds the palette, then the palette.
    QWidget* gridPage = makePage("Grid", body);
    // The cast holds because makePage always installs a QVBoxLayout.
    auto* gridLayout = static_cast<QBoxLayout*>(gridPage->layout());
    gridLayout->setSpacing(2);
    auto* header = new QHBoxLayout();
    header->setSpacing(0);
    auto* folder = new SvgIcon(gridPage);
    folder->setSource(QStringLiteral("/Assets/Icons/folder-closed.svg"));
    folder->setFixedSize(12, 12);
    header->addWidget(folder);
    header->addSpacing(4);
    auto* paletteTitle = new QLabel(gridPage);
    QFont small = paletteTitle->font();
    small.setPixelSize(10);
    paletteTitle->setFont(small);
    paletteTitle->setEnabled(false);
    Binding::FollowLanguage(paletteTitle, [paletteTitle] { paletteTitle->setText(Binding::Localised("Ui.Palette")); });
    header->addWidget(paletteTitle, 1);
    paletteToggle_ = new QToolButton(gridPage);
    paletteToggle_->setObjectName(QStringLiteral("ColorPaletteToggleButton"));
    paletteToggle_->setAutoRaise(true);
    paletteToggle_->setFixedSize(16, 16);
    Binding::FollowLanguage(paletteToggle_, [this] { paletteToggle_->setToolTip(Binding::Localised("Ui.Palette")); });
    Binding::BindCommand(paletteToggle_, names_, "ToggleColorPaletteExpandedCommand");
    header->addWidget(paletteToggle_);
    gridLayout->addLayout(header);
    // The embedded palette gets the same view model and source as the panel and subscribes for
    // itself, so the panel does not have to forward swatch set changes.
    palette_ = new ColorPaletteView(&colors_, &names_, gridPage);
    gridLayout->addWidget(palette_);
    // Folding hides the palette but not its header, so the toggle button stays within reach to
    // open it again.
    Binding::Follow(palette_, names_, "IsColorPaletteExpanded", [this] {
        const bool expanded = colors_.IsColorPaletteExpanded();
        palette_->setVisible(expanded);
        // Down while folded, up while open.
        paletteToggle_->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    });
    column->addWidget(gridPage);

    QWidget* hsl = makePage("HSL", body);
    auto caption = [](QWidget* parent, QBoxLayout* into, const char* key) {
        auto* label = new QLabel(parent);
        QFont font = label->font();
        font.setPixelSize(10);
        label->setFont(font);
        label->setEnabled(false);
        Binding::FollowLanguage(label, [label, key] { label->setText(Binding::Localised(key)); });
        into->addWidget(label);
    };
    caption(hsl, static_cast<QBoxLayout*>(hsl->layout()), "Ui.HSLControls");
    addSlider(pages_.back(), "Hue", "ColorHue", 360, "°");
    addSlider(pages_.back(), "Saturation", "ColorSat", 100, "%");
    addSlider(pages_.back(), "Lightness", "ColorLum", 100, "%");
    column->addWidget(hsl);

    QWidget* wheelPage = makePage("Wheel", body);
    auto* wheelLayout = static_cast<QBoxLayout*>(wheelPage->layout());
    caption(wheelPage, wheelLayout, "Ui.ColorWheel");
    wheel_ = new ColorWheelControl(wheelPage);
    wheel_->setFixedHeight(140);
    wheelLayout->addWidget(wheel_);
    caption(wheelPage, wheelLayout, "Ui.HueSpectrum");
    hueBar_ = new HueSpectrumBar(wheelPage);
    hueBar_->setObjectName(QStringLiteral("HueSpectrumBar"));
    hueBar_->setFixedHeight(18);
    hueBar_->setCursor(Qt::PointingHandCursor);
    // The bar only paints. Presses on it are turned into hues by the panel's eventFilter, which
    // recognises it by comparing with hueBar_.
    hueBar_->installEventFilter(this);
    wheelLayout->addWidget(hueBar_);
    // The same three properties as on the HSL page. Both groups follow the view model rather than
    // each other, so moving a slider on one page also updates its counterpart on the other.
    addSlider(pages_.back(), "Hue", "ColorHue", 360, "°");
    addSlider(pages_.back(), "Sat", "ColorSat", 100, "%");
    addSlider(pages_.back(), "Lum", "ColorLum", 100, "%");
    column->addWidget(wheelPage);

    BindWheelToColors(wheel_, colors_, names_);

    // The presets: a left click sets the foreground, a right press the background.
    auto* presetRow = new QHBoxLayout();
    presetRow->setSpacing(2);
    for (const char* preset : PresetColors) {
        auto* swatch = new QToolButton(body);
        swatch->setFixedSize(12, 12);
        // Marks the button as a preset for eventFilter and carries the colour to use. A watched
        // object without this property is not treated as a preset.
        swatch->setProperty("presetColor", QString::fromLatin1(preset));
        swatch->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QLatin1String(preset)));
        Binding::BindCommand(swatch, names_, "SetPresetColorCommand", std::string(preset));
        swatch->installEventFilter(this);
        presetRow->addWidget(swatch);
        presets_.push_back(swatch);
    }
    presetRow->addStretch(1);
    auto* history = new QToolButton(body);
    history->setObjectName(QStringLiteral("ColorMoreHistoryButton"));
    history->setFixedHeight(18);
    QFont tiny = history->font();
    tiny.setPixelSize(9);
    history->setFont(tiny);
    history->setStyleSheet(
        QStringLiteral("QToolButton { background: palette(highlight); color: white; border: none; "
                       "padding: 1px 4px; }"));
    Binding::FollowLanguage(history, [history] { history->setText(Binding::Localised("Ui.MoreHistory")); });
    Binding::BindCommand(history, names_, "ExpandColorHistoryCommand");
    presetRow->addWidget(history);
    column->addLayout(presetRow);
    column->addStretch(1);

    // Shows the page whose tab string equals the selected one and hides the others. A selection
    // that matches no page would hide them all.
    Binding::Follow(this, names_, "SelectedColorTab", [this] {
        for (Page& p : pages_) p.Widget->setVisible(colors_.SelectedColorTab() == p.Tab);
    });
}

// Creates an empty page and records it in pages_ with no sliders yet. The caller fills it and
// places it in the column; its visibility is decided by the last binding in the constructor.
QWidget* ColorPanel::makePage(const std::string& tab, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ColorPage") + Binding::ToQt(tab));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    pages_.push_back({tab, page, {}});
    return page;
}

// Ties a slider to a numeric property in both directions. `page` refers to an element of pages_,
// which must not grow while this runs, since that could move the element.
void ColorPanel::addSlider(Page& page, const char* label, const char* property, double maximum, const char* unit) {
    auto* slider = new ValueSlider(page.Widget);
    // Hue, saturation and lightness sliders appear on two pages under the same object name, so a
    // search by name alone is ambiguous; sliders() tells them apart by tab.
    slider->setObjectName(QString::fromLatin1(property));
    const std::string key = std::string("Ui.ColorChannels.") + label;
    Binding::FollowLanguage(slider, [slider, key] { slider->setLabel(Binding::Localised(key)); });
    slider->setRange(0, maximum);
    slider->setStep(1);
    slider->setFormat(QStringLiteral("0"));
    if (unit != nullptr) slider->setUnit(QString::fromUtf8(unit));
    const std::string name = property;
    Binding::Follow(slider, names_, name, [this, slider, name] {
        // A property that cannot be read as a number leaves the slider where it is. An equal value
        // is not set again.
        if (const auto value = Binding::ReadNumber(names_, name); value && slider->value() != *value)
            slider->setValue(*value);
    });
    connect(slider, &ValueSlider::valueChanged, this, [this, name](double value) {
        // Breaks the loop between the two handlers. When the view model moves ColorRed to 128, the
        // slider is set to 128 and may announce it; the property already reads 128, so nothing is
        // written back.
        if (const auto current = Binding::ReadNumber(names_, name); current && *current == value) return;
        Binding::Guarded(names_, [&] { Binding::WriteNumber(names_, name, value); });
    });
    page.Widget->layout()->addWidget(slider);
    page.Sliders.push_back(slider);
}

// Returns a copy of the page's list, in the order the sliders were added. An unknown tab gives an
// empty list.
std::vector<ValueSlider*> ColorPanel::sliders(const std::string& tab) const {
    for (const Page& p : pages_)
        if (p.Tab == tab) return p.Sliders;
    return {};
}

// An unknown tab gives null, so callers have to check the result.
QWidget* ColorPanel::page(const std::string& tab) const {
    for (const Page& p : pages_)
        if (p.Tab == tab) return p.Widget;
    return nullptr;
}

// Handles presses on the hue bar and right presses on the presets. Returning false lets the event
// go on to its widget, which is how a left click on a preset still reaches its bound command.
bool ColorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (watched == hueBar_) {
        // No hue means the bar has no usable width, and the press is left unhandled rather than
        // taken as hue 0.
        const std::optional<double> hue = HueAt(press->position().x(), hueBar_->width());
        if (!hue) return false;
        // Tests the buttons held down, not just the one that caused the event, so a right press
        // made while the left button is held counts as a left one.
        if (press->buttons() & Qt::LeftButton) {
            Binding::Guarded(names_, [&] { colors_.SetColorHue(*hue); });
            return true;
        }
        if (press->buttons() & Qt::RightButton) {
            Binding::Guarded(names_, [&] {
                // Only the hue comes from the press. Saturation and lightness are the current
                // ColorSat and ColorLum values, and those properties are not changed by this.
                colors_.SetSecondaryColor(ColorsViewModel::HslToColor(static_cast<float>(*hue),
                                                                      static_cast<float>(colors_.ColorSat()),
                                                                      static_cast<float>(colors_.ColorLum()), 255));
            });
            return true;
        }
        return false;
    }
    // Only the preset swatches take a right press; other buttons keep theirs.
    const QVariant preset = watched->property("presetColor");
    if (press->button() == Qt::RightButton && preset.isValid()) {
        Binding::Guarded(names_, [&] { colors_.SetSecondaryPresetColor(preset.toString().toStdString()); });
        return true;
    }
    return false;
}

// The panel is created without a parent, so the caller has to place it in a layout or otherwise
// take ownership.
QWidget* CreateColorPanel(ColorsViewModel& colors, IBindingSource& names) { return new ColorPanel(colors, names); }

}  // namespace zamo
