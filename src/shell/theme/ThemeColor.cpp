/*
 * Formats a colour as hex text, alpha first.
 */
#include "shell/theme/ThemeColor.h"

#include <cstdio>

namespace zamo {

std::string ThemeColor::ToHex() const {
    // Room for '#', eight digits and the terminating null.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", A, R, G, B);
    return text;
}

}  // namespace zamo
