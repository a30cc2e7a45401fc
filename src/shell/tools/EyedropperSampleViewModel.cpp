/*
 * Keeps one odd side length for the eyedropper's averaging square and presents it as a number, an
 * option text and a hint. Input from the number box, the option list and the command all ends in
 * SetEyedropperSampleSize, which normalizes the value and announces the change.
 */
#include "shell/tools/EyedropperSampleViewModel.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER EyedropperSampleViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_EYEDROPPER_SAMPLE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void EyedropperSampleViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    registry.AddCommands(*this);
    registry.AddComputed(
        "SelectedEyedropperSampleSizeOption", [this] { return V(SelectedEyedropperSampleSizeOption()); }, {},
        [this](const V& option) { SetSelectedEyedropperSampleSizeOption(std::get<std::string>(option)); });
    // The quick options' fixed choices.
    registry.AddComputed("EyedropperSampleSizeOptions", [] { return V(EyedropperSampleSizeOptions()); });
}

void EyedropperSampleViewModel::SetEyedropperSampleSize(uint32_t size) {
    // An odd side gives the square a centre pixel. 0 becomes 1 and 4 becomes 5; 32 first becomes
    // 33 and is then cut to 31, which is itself odd.
    uint32_t normalized = size <= 1 ? 1 : (size % 2 == 0 ? size + 1 : size);
    normalized = std::min(normalized, 31u);
    if (normalized == eyedropperSampleSize_) return;
    eyedropperSampleSize_ = normalized;
    // All four values are derived from the one field, so they are announced together.
    for (std::string_view name : {"EyedropperSampleSize", "EyedropperSampleSizeDisplay",
                                  "SelectedEyedropperSampleSizeOption", "EyedropperSampleInfoText"})
        OnPropertyChanged(name);
}

void EyedropperSampleViewModel::SetEyedropperSampleSizeDisplay(double value) {
    // Saturating before the clamp keeps a huge value within the integer range. 4.9 is cut to 4,
    // which the setter raises to 5, and negative values end as 1.
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetEyedropperSampleSize(static_cast<uint32_t>(std::clamp(whole, 1, 31)));
}

const std::vector<std::string>& EyedropperSampleViewModel::EyedropperSampleSizeOptions() {
    static const std::vector<std::string> options = {"1\u00D71 (Point)", "3\u00D73 Average", "5\u00D75 Average",
                                                     "11\u00D711 Average", "31\u00D731 Average"};
    return options;
}

std::string EyedropperSampleViewModel::SelectedEyedropperSampleSizeOption() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n == 1) return EyedropperSampleSizeOptions()[0];
    const std::string side = std::to_string(n);
    // The text is built from the number, so a side of 7 gives "7×7 Average" although the option
    // list has no such entry.
    return side + "\u00D7" + side + " Average";
}

void EyedropperSampleViewModel::SetSelectedEyedropperSampleSizeOption(const std::optional<std::string>& option) {
    if (!option) return;
    for (uint32_t size : {1u, 3u, 5u, 11u, 31u}) {
        // The multiplication sign right after the number keeps the prefixes apart: "11×11 Average"
        // does not start with "1×1". Text that matches no size leaves the current one unchanged.
        const std::string prefix = std::to_string(size) + "\u00D7" + std::to_string(size);
        if (option->starts_with(prefix)) {
            SetEyedropperSampleSize(size);
            return;
        }
    }
}

std::string EyedropperSampleViewModel::EyedropperSampleInfoText() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n < 2) return "Point Sample: Picks the exact single pixel directly under the pipette tip.";
    const std::string side = std::to_string(n);
    // A side of 5 reports 25 pixels; the largest side, 31, reports 961.
    return "Average Sample: Computes the mean color across a " + side + "\u00D7" + side + " area (" +
           std::to_string(n * n) + " pixels).";
}

void EyedropperSampleViewModel::EyedropperSetSampleSize(const std::string& size) {
    const std::optional<int32_t> value = ParseInt32Invariant(size);
    // Text that is not an integer is ignored. Negatives are dropped before the cast, because -3
    // would wrap to a huge unsigned value and end up as 31.
    if (value && *value >= 0) SetEyedropperSampleSize(static_cast<uint32_t>(*value));
}

}  // namespace zamo
