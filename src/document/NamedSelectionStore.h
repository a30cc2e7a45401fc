#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// A selection mask with the canvas it was made on: one of another width and
// height fits no other canvas, even of the same area (the canvas turned by a
// quarter), where its rows would be read as rows of another length.
struct CanvasSelection {
    std::vector<uint8_t> Mask;
    uint32_t Width = 0;
    uint32_t Height = 0;

    bool Fits(uint32_t width, uint32_t height) const {
        return Width == width && Height == height && Mask.size() == static_cast<size_t>(width) * height;
    }
};

// Selections saved under a name for the life of one open document (they are
// not stored in its file). Names are trimmed of surrounding white space and
// compared ordinally, so "Sky" and "sky" are two selections; each mask is a
// private copy.
class NamedSelectionStore {
public:
    // False for a blank name; replaces an earlier mask of the name.
    bool Save(std::string_view name, CanvasSelection selection);
    // The selection saved under the trimmed name, or null.
    const CanvasSelection* Find(std::string_view name) const;
    // The names in ordinal order (upper-case letters before lower-case ones).
    std::vector<std::string> Names() const;
    bool Empty() const { return masks_.empty(); }
    // The bytes of all masks.
    size_t Bytes() const;

    // The store after a change of the canvas from one size to another: each
    // mask made on the old canvas carried onto the new one by map (moved,
    // resampled or turned with the content), the others as they are.
    NamedSelectionStore Carried(uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth, uint32_t toHeight,
                                const std::function<std::vector<uint8_t>(std::span<const uint8_t>)>& map) const;
    // Takes every selection of kept (an undo bringing back the store as it
    // was), replacing its own of the same name; one saved since stays.
    void Restore(const NamedSelectionStore& kept);

    static std::string_view Trim(std::string_view name);

private:
    std::map<std::string, CanvasSelection, std::less<>> masks_;
};

}  // namespace zamo
