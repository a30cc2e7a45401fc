#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/Point2.h"
#include "document/TextData.h"

// Reading a type layer's "TySh" block: the transform, the text and warp
// descriptors, the text box, and inside the text descriptor the EngineData
// text where the styled text, its runs, fonts and colours live.
namespace zamo::psd {

// One value of the EngineData syntax.
struct EngineDataValue {
    enum class Kind { Dictionary, Array, String, Number, Boolean, Name };
    Kind Type = Kind::Dictionary;
    std::string Text;  // strings and names (UTF-8)
    double Number = 0;
    bool Boolean = false;
    // Keys in the order of their first appearance.
    std::vector<std::pair<std::string, std::shared_ptr<EngineDataValue>>> Entries;
    std::vector<std::shared_ptr<EngineDataValue>> Items;

    // This dictionary's own entry, or null.
    const EngineDataValue* Get(std::string_view key) const;
};

namespace EngineDataParser {
// Dictionaries and arrays nest at most this deep.
inline constexpr int MaxDepth = 256;
// The root dictionary; malformed data fails with a message of the reader's own.
EngineDataValue Parse(std::span<const uint8_t> bytes);
}  // namespace EngineDataParser

// The box of paragraph type, in the text's own axes (left, top, right,
// bottom), as the engine data's "EngineDict" renders it: its first shape's
// bounds when that shape is a box; none for point type.
std::optional<std::array<float, 4>> TypeBox(const EngineDataValue& engineDict);
// Whether the engine data renders its first shape as a box (paragraph type)
// or at a point; none when it says neither.
std::optional<bool> RendersInABox(const EngineDataValue& engineDict);

// How much larger a type block's transform draws its type than its engine
// data sets it, from the transform's vertical axis (yx, yy): 1 for an axis
// that places nothing. Type read from a file is set at its drawn size, its
// sizes, leading, shifts and box grown by this; a transform that also
// widens or narrows type keeps that to itself.
float TypeSizeScale(double yx, double yy);

struct TyShParseResult {
    std::optional<TextData> Text;
    std::vector<std::string> Diagnostics;
    bool IsEditable = false;
};

namespace TyShParser {
// Never fails on the block's content: what cannot be read becomes
// diagnostics and, where the text can no longer be edited faithfully, a text
// marked not editable. The fallback text stands in when the block holds none.
TyShParseResult Parse(std::span<const uint8_t> bytes, std::string_view fallbackText);
// Whether the text still reads as its kept block says (its text, styling,
// runs, place and box), so that the block can be written back as it was.
// The place is the text's X and Y, or the file's origin it has when given.
bool IsAsRead(const TextData& text, std::optional<PointF> origin = std::nullopt);
}  // namespace TyShParser

}  // namespace zamo::psd
