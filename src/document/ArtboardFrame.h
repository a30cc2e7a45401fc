#pragma once

#include <array>
#include <cstdint>

#include "document/Rgba.h"

namespace zamo {

// What an artboard draws under its content. Values are stored in files and
// never change.
enum class ArtboardBackground : int32_t {
    White = 1,
    Black = 2,
    Transparent = 3,
    Color = 4,
};

// A group that is an artboard: its content is drawn over the background and
// cut to the rectangle (canvas pixels, exclusive ends).
struct ArtboardFrame {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    ArtboardBackground Background = ArtboardBackground::White;
    // The background colour when Background is Color.
    std::array<uint8_t, 3> Color = {255, 255, 255};

    // The straight RGBA the background draws; alpha 0 when transparent.
    Rgba BackgroundRgba() const {
        switch (Background) {
            case ArtboardBackground::Black: return {0, 0, 0, 255};
            case ArtboardBackground::Transparent: return {0, 0, 0, 0};
            case ArtboardBackground::Color: return {Color[0], Color[1], Color[2], 255};
            case ArtboardBackground::White: break;
        }
        return {255, 255, 255, 255};
    }

    friend bool operator==(const ArtboardFrame&, const ArtboardFrame&) = default;
};

}  // namespace zamo
