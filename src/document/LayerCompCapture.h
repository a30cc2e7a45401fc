#pragma once

#include <string>

#include "document/LayerComp.h"

namespace zamo {

// A layer comp as an importer reads it from a file, before it becomes a
// LayerComp. A value: equality compares the names, comments and maps.
struct LayerCompCapture {
    std::string Name;
    LayerCompVisibility Visibility{};
    LayerCompPositions Positions{};
    std::string Comment{};

    friend bool operator==(const LayerCompCapture&, const LayerCompCapture&) = default;
};

}  // namespace zamo
