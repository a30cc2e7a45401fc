#pragma once

#include <cstdint>
#include <string>

#include "core/Guid.h"

namespace zamo {

// A named region of the canvas. Layers refer to their artboard by Id; a
// default-constructed artboard has a fresh id, a copy keeps it.
struct Artboard {
    std::string Name = "Artboard";
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    Guid Id = Guid::NewGuid();

    // A new artboard at (0, 0) with a fresh id.
    static Artboard CreateDefault(std::string name, int32_t width, int32_t height);
};

}  // namespace zamo
