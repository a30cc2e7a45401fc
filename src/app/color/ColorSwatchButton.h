#pragma once

#include <cstdint>
#include <functional>

#include <QColorDialog>
#include <QPointer>
#include <QToolButton>

namespace zamo {

// A drop-down colour picker: a swatch of the colour (alpha included) that
// opens a colour dialog beside it; every colour picked there is written at
// once, and Cancel puts the colour back as it was.
class ColorSwatchButton : public QToolButton {
    Q_OBJECT
public:
    ColorSwatchButton(std::function<uint32_t()> read, std::function<void(uint32_t)> write, QWidget* parent = nullptr);

    // Shows the colour the view model holds now.
    void refresh();
    // The open dialog, or null.
    QColorDialog* dialog() const { return dialog_; }

private:
    void openDialog();

    std::function<uint32_t()> read_;
    std::function<void(uint32_t)> write_;
    QPointer<QColorDialog> dialog_;
};

}  // namespace zamo
