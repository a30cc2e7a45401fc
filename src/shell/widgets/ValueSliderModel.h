#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The behaviour of the value slider without its drawing: the track mapping
// (linear or logarithmic), snapping to the step grid, stepping, and typed
// entry. The widget feeds it pointer fractions, keys and typed characters.
class ValueSliderModel {
public:
    double Minimum = 0;
    double Maximum = 100;
    double Step = 1;
    // Unset chooses by the range: logarithmic when Minimum > 0 and
    // Maximum / Minimum >= 20 (with a valid floor).
    std::optional<bool> Logarithmic;
    std::optional<double> LogarithmicMinimum;

    double Value() const { return value_; }
    // The control's own writes: clamped into the range. A range given the
    // wrong way round (Minimum > Maximum) is read the right way round rather
    // than failing inside an input handler.
    void SetValue(double value);
    // A value from a binding, stored as it is.
    void SetBoundValue(double value) { value_ = value; }

    bool TryResolveLogFloor(double& floor) const;
    bool IsLogarithmicActive() const;
    double FractionFromValue(double value) const;
    double ValueFromFraction(double fraction) const;
    double Snap(double value) const;
    void StepValue(int direction);

    bool IsEditing() const { return editing_; }
    const std::string& EditBuffer() const { return buffer_; }
    // Appends a typed character, starting an edit.
    void Type(char c);
    // Whether the character may be typed: ASCII digits, ',', '-', '.'.
    static bool IsTypable(char32_t c);
    // Removes the last typed character; false when not editing.
    bool Backspace();
    // Ends the edit, taking the typed number (snapped) when it parses.
    void CommitEdit();
    void CancelEdit();

private:
    double Lo() const;
    double Hi() const;
    double Clamp(double value) const;

    double value_ = 0;
    bool editing_ = false;
    std::string buffer_;
};

// A number in one of the sliders' display patterns ("0", "0.0", "0.00",
// "0.#", "0.##", "0.###"): each "0" after the point is a digit always shown,
// each "#" a digit shown only when it is not a trailing zero; exact ties
// round away from zero.
std::string FormatNumberPattern(double value, std::string_view pattern);

}  // namespace zamo
