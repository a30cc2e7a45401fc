#pragma once

#include <vector>

#include <QWidget>

class QToolButton;

namespace zamo {

class ColorPaletteView;
class ColorWheelControl;
class ColorsViewModel;
class IBindingSource;
class ToolFlyout;
class ValueSlider;

// The "Color" dock panel: the foreground and background chips with swap,
// hex and reset, the page picker (RGB, grid, HSL, wheel) with the palette
// dialog beside it, the page's sliders or palette, and the preset swatches
// with "More history". Every value is the colours feature's. A right press
// on a preset swatch makes its colour the background colour.
class ColorPanel : public QWidget {
    Q_OBJECT
public:
    // Shows `colors`; binds the root's names through `names`.
    ColorPanel(ColorsViewModel& colors, IBindingSource& names, QWidget* parent = nullptr);

    QWidget* hueSpectrumBar() const { return hueBar_; }
    ColorWheelControl* wheel() const { return wheel_; }
    // The sliders of a page by its tab text ("RGB", "HSL", "Wheel").
    std::vector<ValueSlider*> sliders(const std::string& tab) const;
    QWidget* page(const std::string& tab) const;
    QToolButton* modeButton() const { return mode_; }
    ToolFlyout* modeFlyout() const { return modeFlyout_; }
    const std::vector<QToolButton*>& presets() const { return presets_; }
    ColorPaletteView* palette() const { return palette_; }
    QToolButton* paletteToggle() const { return paletteToggle_; }

    // A press at `x` on a bar `width` wide picks the hue x / width × 360;
    // none while the bar has no width.
    static std::optional<double> HueAt(double x, double width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        std::string Tab;
        QWidget* Widget;
        std::vector<ValueSlider*> Sliders;
    };
    QWidget* makePage(const std::string& tab, QWidget* parent);
    void addSlider(Page& page, const char* label, const char* property, double maximum, const char* unit);

    ColorsViewModel& colors_;
    IBindingSource& names_;
    QWidget* hueBar_ = nullptr;
    ColorWheelControl* wheel_ = nullptr;
    QToolButton* mode_ = nullptr;
    ToolFlyout* modeFlyout_ = nullptr;
    std::vector<Page> pages_;
    std::vector<QToolButton*> presets_;
    ColorPaletteView* palette_ = nullptr;
    QToolButton* paletteToggle_ = nullptr;
};

// The widget the dock shows for the "Color" panel id.
QWidget* CreateColorPanel(ColorsViewModel& colors, IBindingSource& names);

}  // namespace zamo
