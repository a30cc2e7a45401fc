/*
 * Converts colours to and from preference text; blank text and text that does not parse both give
 * the caller's fallback.
 */
#include "shell/main/MainViewModel.h"
#include "core/Unicode.h"
#include "shell/settings/ColorText.h"

namespace zamo {

std::string MainViewModel::ColorToPreferenceHex(uint32_t argb) { return FormatArgbHex(argb); }

uint32_t MainViewModel::ParsePreferenceColor(std::string_view text, uint32_t fallback) {
    if (IsNullOrWhiteSpace(text)) return fallback;
    return ParseColorText(Trim(text)).value_or(fallback);
}

}  // namespace zamo
