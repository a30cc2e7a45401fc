#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "document/PixelRect.h"
#include "document/SelfInverseEdit.h"

namespace zamo {

// The last fadeable pixel edit of a document: the pixels before and after it,
// of the whole layer or, with Rect, of that rectangle row by row. The buffers
// are shared with the edit's history entry. An entry that holds one side
// only leaves After null: the layer's own pixels in Rect are the after side
// while it keeps the content generation AfterGeneration. An entry that keeps
// a self-inverse edit (Inverse) holds neither side: Before is null too, and
// the edit applied to the after side gives it.
struct FadeOperation {
    int32_t LayerIndex = 0;
    uint64_t LayerId = 0;
    std::shared_ptr<const std::vector<uint8_t>> Before;
    std::shared_ptr<const std::vector<uint8_t>> After;
    std::optional<PixelRect> Rect;
    std::string Description;
    std::optional<uint64_t> AfterGeneration;
    std::shared_ptr<const ISelfInverseEdit> Inverse;

    // The edit's name as the Fade entry, its dialog and its history entry
    // show it: a leading "Filter: " (in any case) is dropped.
    std::string EditLabel() const {
        if (Description.size() >= 8 && StartsWithIgnoreCase(Description, "filter: ")) return Description.substr(8);
        return Description;
    }
};

}  // namespace zamo
