#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zamo::kra {

enum class KraProfileTransfer : int32_t {
    // Taken as sRGB, unchanged.
    SrgbIdentity = 0,
    // 8-bit linear light, encoded with the sRGB curve on import.
    LinearToSrgb = 1,
    // Unchanged, and the layer is flagged.
    Unsupported = 2,
};

namespace KraColorProfile {

// The profile names KRA files use for the standard profiles this system
// writes and recognises.
inline constexpr std::string_view SrgbName = "sRGB-elle-V2-srgbtrc.icc";
inline constexpr std::string_view GrayName = "Gray-D50-elle-V2-g10.icc";
// The profile the exporter gives the document and every paint layer, with
// its bytes: Krita reads a paint layer's profile from the layer's own ICC
// file and warns on opening a file where one is missing.
inline constexpr std::string_view BuiltInSrgbName = "sRGB built-in";
const std::vector<uint8_t>& BuiltInSrgbProfile();

// SrgbIdentity for a blank or unknown name; names are trimmed and compared
// exactly.
KraProfileTransfer TransferFor(std::string_view name);
bool IsKnown(std::string_view name);

}  // namespace KraColorProfile
}  // namespace zamo::kra
