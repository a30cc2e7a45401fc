/*
 * Holds a slider's value and converts it to and from track fractions, on a linear or a logarithmic
 * scale. Pointer, step and typed input pass through Snap, which rounds to the grid, and then
 * Clamp. TryResolveLogFloor and IsLogarithmicActive decide the scale afresh on each call from the
 * public fields, so changing a range takes effect at once. Typed text gathers in a buffer and
 * leaves the value alone until CommitEdit.
 */
#include "shell/widgets/ValueSliderModel.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Unicode.h"

namespace zamo {

double ValueSliderModel::Lo() const { return std::min(Minimum, Maximum); }
double ValueSliderModel::Hi() const { return std::max(Minimum, Maximum); }
double ValueSliderModel::Clamp(double value) const { return std::clamp(value, Lo(), Hi()); }

// NaN keeps the old value, since clamping cannot bring it into range.
void ValueSliderModel::SetValue(double value) { value_ = std::isnan(value) ? value_ : Clamp(value); }

// `floor` is written even when the result is false, so it may be used only after true. An unusable
// LogarithmicMinimum falls back to Minimum.
bool ValueSliderModel::TryResolveLogFloor(double& floor) const {
    floor = Minimum;
    if (LogarithmicMinimum && std::isfinite(*LogarithmicMinimum) && *LogarithmicMinimum > 0 &&
        *LogarithmicMinimum < Maximum)
        floor = *LogarithmicMinimum;
    return std::isfinite(floor) && floor > 0 && floor < Maximum;
}

bool ValueSliderModel::IsLogarithmicActive() const {
    double floor = 0;
    if (!TryResolveLogFloor(floor)) return false;
    // An explicit setting comes after the floor check, so true still gives a linear track when no
    // valid floor exists.
    if (Logarithmic) return *Logarithmic;
    return Minimum > 0 && Maximum / Minimum >= 20;
}

double ValueSliderModel::FractionFromValue(double value) const {
    double floor = 0;
    if (IsLogarithmicActive() && TryResolveLogFloor(floor)) {
        // The floor lies below Maximum, so `ratio` exceeds 1 and its logarithm is not zero. With a
        // floor of 1 and a Maximum of 100, the value 10 maps to 0.5.
        const double ratio = Maximum / floor;
        const double t = std::clamp(value / floor, 1.0, ratio);
        return std::clamp(std::log(t) / std::log(ratio), 0.0, 1.0);
    }
    const double span = Maximum - Minimum;
    if (!(span > 0)) return 0;
    return std::clamp((value - Minimum) / span, 0.0, 1.0);
}

double ValueSliderModel::ValueFromFraction(double fraction) const {
    fraction = std::clamp(fraction, 0.0, 1.0);
    double floor = 0;
    if (IsLogarithmicActive() && TryResolveLogFloor(floor)) {
        // The floor may lie above Minimum, so the track's start is mapped to Minimum explicitly;
        // the power alone would stop at the floor.
        if (fraction <= 0) return Minimum;
        return Snap(floor * std::pow(Maximum / floor, fraction));
    }
    return Snap(Minimum + (Maximum - Minimum) * fraction);
}

double ValueSliderModel::Snap(double value) const {
    double floor = 0;
    if (IsLogarithmicActive() && TryResolveLogFloor(floor)) {
        if (value <= floor) return Minimum;
        // The logarithmic grid counts from zero, and a Step of 1 or more rounds to whole numbers.
        if (Step >= 1)
            value = std::nearbyint(value);
        else if (Step > 0)
            value = Step * std::nearbyint(value / Step);
        return Clamp(value);
    }
    // The linear grid counts from Minimum: with Minimum 1 and Step 5, the value 9 becomes 1 + 5 *
    // 2 = 11.
    if (Step > 0) value = Minimum + Step * std::nearbyint((value - Minimum) / Step);
    return Clamp(value);
}

void ValueSliderModel::StepValue(int direction) {
    if (IsLogarithmicActive()) {
        // Steps grow with the value to suit the scale: at 200 with Step 1 the increment is 10, at
        // 8 it is 1.
        const double increment = std::max(std::max(1.0, Step), std::nearbyint(value_ * 0.05));
        SetValue(Snap(value_ + direction * increment));
        return;
    }
    SetValue(Snap(value_ + direction * Step));
}

bool ValueSliderModel::IsTypable(char32_t c) { return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.'; }

void ValueSliderModel::Type(char c) {
    if (!editing_) {
        editing_ = true;
        buffer_.clear();
    }
    buffer_.push_back(c);
}

bool ValueSliderModel::Backspace() {
    if (!editing_) return false;
    // An emptied buffer leaves the edit open; committing it then keeps the value if the empty text
    // does not parse.
    if (!buffer_.empty()) buffer_.pop_back();
    return true;
}

void ValueSliderModel::CommitEdit() {
    if (!editing_) return;
    editing_ = false;
    std::string text(Trim(buffer_));
    std::replace(text.begin(), text.end(), ',', '.');
    buffer_.clear();
    if (const std::optional<double> parsed = ParseFloatInvariant(text); parsed && std::isfinite(*parsed))
        SetValue(Snap(*parsed));
}

void ValueSliderModel::CancelEdit() {
    editing_ = false;
    buffer_.clear();
}

std::string FormatNumberPattern(double value, std::string_view pattern) {
    const size_t point = pattern.find('.');
    if (point == std::string_view::npos) return FormatFixed(value, 0);
    int zeros = 0;
    int hashes = 0;
    for (char c : pattern.substr(point + 1)) {
        if (c == '0')
            ++zeros;
        else if (c == '#')
            ++hashes;
    }
    if (hashes == 0) return FormatFixed(value, zeros);
    // For "0.0#" this asks for up to two decimals, then pads to one: a text of "2" becomes "2."
    // and then "2.0".
    std::string text = FormatTrimmed(value, zeros + hashes);
    if (zeros == 0) return text;
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        text += '.';
        dot = text.size() - 1;
    }
    while (static_cast<int>(text.size() - dot - 1) < zeros) text += '0';
    return text;
}

}  // namespace zamo
