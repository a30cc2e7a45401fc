#pragma once

#include <cstdint>

namespace zamo {

// The record of "window_placement.json": the main window's last normal
// placement, its size in device-independent units and its position in
// screen pixels.
struct WindowPlacementData {
    int32_t Version = 1;
    double Width = 0;
    double Height = 0;
    int32_t X = 0;
    int32_t Y = 0;

    friend bool operator==(const WindowPlacementData&, const WindowPlacementData&) = default;
};

}  // namespace zamo
