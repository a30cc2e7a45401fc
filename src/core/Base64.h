#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding).
std::string Base64Encode(std::span<const uint8_t> bytes);
// Strict decode: length a multiple of four, padding only at the end, no
// white space, unused bits zero. Returns nothing for invalid text.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace zamo
