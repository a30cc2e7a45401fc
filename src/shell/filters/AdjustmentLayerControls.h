#pragma once

// What an adjustment layer's dialog shows, as data: per kind, the title and
// the controls (sliders, switches, choices, colour swatches and the strip of
// a gradient map), each reading and writing the settings the dialog edits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/Adjustment.h"

namespace zamo {

// The settings being edited, those the layer had when the dialog opened,
// and the page that a choice without a setting of its own selects (the
// channel mixer's output channel, selective colour's colour range).
struct AdjustmentLayerState {
    Adjustment Settings;
    Adjustment Opened;
    int32_t Page = 0;
};

enum class AdjustmentControlKind { Slider, Switch, Choice, Color, Gradient };

// One control. Every value is a number: a slider's whole value, 0 or 1 for a
// switch, the option's index for a choice, 0xRRGGBB for a colour. Labels and
// options are English texts of the locale tables, shown translated.
struct AdjustmentControl {
    AdjustmentControlKind Kind = AdjustmentControlKind::Slider;
    std::string Key;
    std::string Label;
    std::vector<std::string> Options;
    // A slider's range, which may follow another control (hue's with Colorize).
    std::function<std::pair<double, double>(const AdjustmentLayerState&)> Range;
    std::function<double(const AdjustmentLayerState&)> Get;
    std::function<void(AdjustmentLayerState&, double)> Set;
    // None: always enabled.
    std::function<bool(const AdjustmentLayerState&)> Enabled;
};

struct AdjustmentLayerForm {
    std::string Title;
    std::vector<AdjustmentControl> Controls;
};

namespace AdjustmentLayerControls {

// The dialog of every kind but curves, which has its own.
std::optional<AdjustmentLayerForm> FormFor(AdjustmentKind kind);

// A gradient map's table with its ends moved to the two colours (0xRRGGBB):
// each entry moves by the ends' changes in proportion to its place, so a map
// of more colours keeps its middle colours and a map of the two colours
// stays their ramp. A channel the map lacks counts as a grey ramp.
Adjustment WithGradientEnds(const Adjustment& opened, uint32_t shadows, uint32_t highlights);
// The map's colour at each of the 256 inputs (0xRRGGBB).
std::vector<uint32_t> GradientColors(const Adjustment& map);

}  // namespace AdjustmentLayerControls

}  // namespace zamo
