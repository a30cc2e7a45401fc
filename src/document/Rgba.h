#pragma once

#include <array>
#include <cstdint>

namespace zamo {

// A colour of the model records: red, green, blue, alpha (straight alpha,
// 255 opaque). A value of exactly four bytes: it compares by content and is
// copied with the record that holds it, so no record can carry a short or
// missing colour.
using Rgba = std::array<uint8_t, 4>;

}  // namespace zamo
