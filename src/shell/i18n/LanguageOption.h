#pragma once

#include <string>

namespace zamo {

// One language of the interface: its two-letter code (also the name of its
// table) and its own name, as the language picker shows it.
struct LanguageOption {
    std::string Code;
    std::string DisplayName;

    // "LanguageOption { Code = en, DisplayName = English }"
    std::string ToString() const;

    friend bool operator==(const LanguageOption&, const LanguageOption&) = default;
};

}  // namespace zamo
