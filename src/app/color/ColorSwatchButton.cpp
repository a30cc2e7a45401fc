#include "app/color/ColorSwatchButton.h"

#include <QColorDialog>

#include "app/color/ColorBindings.h"

namespace zamo {

ColorSwatchButton::ColorSwatchButton(std::function<uint32_t()> read, std::function<void(uint32_t)> write,
                                     QWidget* parent)
    : QToolButton(parent), read_(std::move(read)), write_(std::move(write)) {
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, &ColorSwatchButton::openDialog);
    refresh();
}

void ColorSwatchButton::refresh() { ApplySwatchStyle(this, read_(), 3); }

void ColorSwatchButton::openDialog() {
    if (dialog_) {
        dialog_->raise();
        return;
    }
    const uint32_t original = read_();
    // Not modal and no nested event loop: the dialog reports as it goes.
    auto* dialog = new QColorDialog(QColor::fromRgba(original), this);
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) { write_(color.rgba()); });
    connect(dialog, &QColorDialog::rejected, this, [this, original] { write_(original); });
    dialog_ = dialog;
    dialog->show();
}

}  // namespace zamo
