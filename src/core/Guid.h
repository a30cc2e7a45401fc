#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// A 128-bit identifier. The bytes are kept in the order of the text form
// (the first hex pair of the text is Bytes[0]).
struct Guid {
    std::array<uint8_t, 16> Bytes{};

    static Guid Empty() { return {}; }
    // A random version-4 identifier.
    static Guid NewGuid();
    // Accepts exactly 36 characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx",
    // hex digits of either case.
    static std::optional<Guid> Parse(std::string_view text);

    bool IsEmpty() const;
    // Hyphenated lower-case text form.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

}  // namespace zamo
