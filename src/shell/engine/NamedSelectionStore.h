#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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

    static std::string_view Trim(std::string_view name);

private:
    std::map<std::string, CanvasSelection, std::less<>> masks_;
};

}  // namespace zamo
