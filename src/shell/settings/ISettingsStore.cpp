/*
 * Decides whether a key can serve as a plain file name inside a store.
 */
#include "shell/settings/ISettingsStore.h"

namespace zamo {

bool IsValidSettingsKey(std::string_view key) {
    // The explicit length 3 keeps the NUL in the set; without it the view would end before the
    // NUL.
    constexpr std::string_view forbidden("/\\\0", 3);
    return !key.empty() && key != "." && key != ".." && key.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace zamo
