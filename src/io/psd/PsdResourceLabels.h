#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zamo::psd::PsdResourceLabels {

// The English display label of a Photoshop image resource id ("IPTC" for
// 1028); nothing for an id the table does not hold. The table is constant,
// so lookups from any thread are safe.
std::optional<std::string_view> Find(uint16_t id);

}  // namespace zamo::psd::PsdResourceLabels
