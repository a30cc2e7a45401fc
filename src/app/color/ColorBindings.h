#pragma once

#include <cstdint>

#include <QString>

class QToolButton;
class QWidget;

namespace zamo {

class ColorWheelControl;
class ColorsViewModel;
class IBindingSource;

// Ties a wheel's primary colour to BrushColor and its secondary colour to
// SecondaryColor, both ways, for as long as the wheel lives.
void BindWheelToColors(ColorWheelControl* wheel, ColorsViewModel& colors, IBindingSource& names);

// Fills a swatch with a colour, alpha included. The style is the swatch's
// own: the pickers and flyouts it parents keep the theme's look.
void ApplySwatchStyle(QWidget* swatch, uint32_t argb, int cornerRadius);

// A flat button holding a square icon, with a localised tooltip.
QToolButton* MakeIconButton(QWidget* parent, const char* objectName, const char* icon, int iconSize,
                            const char* tooltipKey);

}  // namespace zamo
