#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The number and word forms of the texts inside KRA files (attributes, tile
// headers, sidecar values): invariant, with surrounding white space allowed.
namespace zamo::kra::KraText {

std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// The pieces between runs of white space (and of `separator` when given).
std::vector<std::string_view> Words(std::string_view text, char separator = '\0');

}  // namespace zamo::kra::KraText
