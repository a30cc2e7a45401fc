#pragma once

#include <string>

#include <QFrame>

#include "app/widgets/ValueSlider.h"

namespace zamo {

class IBindingSource;

// A labelled slider bound two-way to a numeric view-model property, which
// clamps what it shows to its range. Hidden when the property is missing.
// The label is a localisation key, or an English text of the tables when
// `fixedLabel` is set.
class QuickSlider : public ValueSlider {
    Q_OBJECT
public:
    QuickSlider(IBindingSource& viewModel, const std::string& label, std::string property, int minimum, int maximum,
                QString unit, QWidget* parent = nullptr, bool fixedLabel = false, int width = 105);
    bool HasProperty() const { return hasProperty_; }

private:
    void Show();

    IBindingSource& viewModel_;
    std::string property_;
    double minimum_;
    double maximum_;
    bool hasProperty_ = false;
};

// The single row of controls under the title bar that reflects the current
// tool: file buttons, the SVG editor entry, undo and redo, fit, the quick
// sliders, the blend mode and stroke preview selectors, the mirror and quick
// mask toggles and the confirm and cancel pairs of a pending edit.
class QuickOptionsToolbar : public QFrame {
    Q_OBJECT
public:
    explicit QuickOptionsToolbar(IBindingSource& viewModel, QWidget* parent = nullptr);
};

}  // namespace zamo
