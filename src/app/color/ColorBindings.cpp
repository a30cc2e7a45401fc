#include "app/color/ColorBindings.h"

#include <QToolButton>

#include "app/ViewModelBinding.h"
#include "app/widgets/ColorWheelControl.h"
#include "app/widgets/SvgIcon.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

void BindWheelToColors(ColorWheelControl* wheel, MainViewModel& viewModel) {
    // The wheel announces every change of its colours; equal values stop
    // the echo of a write in either direction.
    QObject::connect(wheel, &ColorWheelControl::primaryColorChanged, wheel, [&viewModel](const QColor& c) {
        Binding::Guarded(viewModel, [&] { viewModel.SetBrushColor(static_cast<uint32_t>(c.rgba())); });
    });
    QObject::connect(wheel, &ColorWheelControl::secondaryColorChanged, wheel, [&viewModel](const QColor& c) {
        Binding::Guarded(viewModel, [&] { viewModel.SetSecondaryColor(static_cast<uint32_t>(c.rgba())); });
    });
    Binding::Follow(wheel, viewModel, "BrushColor", [wheel, &viewModel] {
        const QColor color = QColor::fromRgba(viewModel.BrushColor());
        if (wheel->primaryColor() != color) wheel->setPrimaryColor(color);
    });
    Binding::Follow(wheel, viewModel, "SecondaryColor", [wheel, &viewModel] {
        const QColor color = QColor::fromRgba(viewModel.SecondaryColor());
        if (wheel->secondaryColor() != color) wheel->setSecondaryColor(color);
    });
}

QString SwatchStyle(uint32_t argb, int cornerRadius) {
    const QColor c = QColor::fromRgba(argb);
    return QStringLiteral(
               "background-color: rgba(%1,%2,%3,%4); border: 1px solid palette(mid); border-radius: %5px; "
               "padding: 0;")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .arg(cornerRadius);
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
