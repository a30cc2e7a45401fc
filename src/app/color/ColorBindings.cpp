#include "app/color/ColorBindings.h"

#include <QToolButton>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ColorWheelControl.h"
#include "app/widgets/SvgIcon.h"
#include "shell/color/ColorsViewModel.h"

namespace zamo {

void BindWheelToColors(ColorWheelControl* wheel, ColorsViewModel& colors, IBindingSource& names) {
    // The wheel announces every change of its colours; equal values stop
    // the echo of a write in either direction.
    QObject::connect(wheel, &ColorWheelControl::primaryColorChanged, wheel, [&colors, &names](const QColor& c) {
        Binding::Guarded(names, [&] { colors.SetBrushColor(static_cast<uint32_t>(c.rgba())); });
    });
    QObject::connect(wheel, &ColorWheelControl::secondaryColorChanged, wheel, [&colors, &names](const QColor& c) {
        Binding::Guarded(names, [&] { colors.SetSecondaryColor(static_cast<uint32_t>(c.rgba())); });
    });
    Binding::Follow(wheel, names, "BrushColor", [wheel, &colors] {
        const QColor color = QColor::fromRgba(colors.BrushColor());
        if (wheel->primaryColor() != color) wheel->setPrimaryColor(color);
    });
    Binding::Follow(wheel, names, "SecondaryColor", [wheel, &colors] {
        const QColor color = QColor::fromRgba(colors.SecondaryColor());
        if (wheel->secondaryColor() != color) wheel->setSecondaryColor(color);
    });
}

void ApplySwatchStyle(QWidget* swatch, uint32_t argb, int cornerRadius) {
    // The panels refresh their swatches after every change of the document
    // (each key typed into a text): the colour a swatch shows already keeps
    // its style without its text being made again.
    static constexpr const char* Shown = "colorSwatchShown";
    const QVariant shown = QVariant::fromValue((quint64{argb} << 32) | static_cast<uint32_t>(cornerRadius));
    if (swatch->property(Shown) == shown) return;
    const QColor c = QColor::fromRgba(argb);
    // A rule without a selector would reach every child of the swatch.
    swatch->setProperty("colorSwatch", true);
    // Disabled, the colour shows faint behind a dashed border, so a swatch
    // that cannot be clicked does not look as if it could.
    const QString style = QStringLiteral(
                              "*[colorSwatch=\"true\"] { background-color: rgba(%1,%2,%3,%4); "
                              "border: 1px solid palette(mid); border-radius: %5px; padding: 0; } "
                              "*[colorSwatch=\"true\"]:disabled { background-color: rgba(%1,%2,%3,%6); "
                              "border: 1px dashed palette(mid); }")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue())
                              .arg(c.alpha())
                              .arg(cornerRadius)
                              .arg(c.alpha() * 3 / 10);
    // Setting a style sheet restyles the swatch and its children even when
    // it is the same text.
    if (swatch->styleSheet() != style) swatch->setStyleSheet(style);
    swatch->setProperty(Shown, shown);
}

QToolButton* MakeIconButton(QWidget* parent, const char* objectName, const char* icon, int iconSize,
                            const char* tooltipKey) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setFixedSize(iconSize + 4, iconSize + 4);
    auto* glyph = new SvgIcon(button);
    glyph->setSource(QString::fromLatin1(icon));
    glyph->setFixedSize(iconSize, iconSize);
    glyph->move(2, 2);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    Binding::FollowLanguage(button, [button, tooltipKey] { button->setToolTip(Binding::Localised(tooltipKey)); });
    return button;
}

}  // namespace zamo
