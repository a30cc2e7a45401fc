#pragma once

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace zamo {
class ObservableObject;
}

namespace zamo::dialog {

// A check box labelled from a "Ui." key that shows a boolean property and
// writes it back.
QCheckBox* BoundCheck(QWidget* parent, ObservableObject& model, const char* property, const char* objectName,
                      const char* key, std::function<bool()> get, std::function<void(bool)> set);

// A caption, a slider and a number box on one row of a grid, both showing a
// numeric property and writing it back. The box may take a wider range than
// the slider; a value beyond the slider's range pins it at its end.
struct ValueRowSpec {
    const char* Name;  // the box's object name; the slider's adds "Slider"
    const char* LabelKey;
    double SliderMin, SliderMax;
    double BoxMin, BoxMax;
    double Step;
    int Decimals;
};
void AddValueRow(QGridLayout* grid, int row, ObservableObject& model, const char* property, const ValueRowSpec& spec,
                 std::function<double()> get, std::function<void(double)> set);

// The line that says why a dialog cannot apply: the message in the current
// language, hidden while there is none.
QLabel* BlockedBanner(QWidget* parent, ObservableObject& model, const char* property,
                      std::function<std::optional<std::string>()> get);

}  // namespace zamo::dialog
