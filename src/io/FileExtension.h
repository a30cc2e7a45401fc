#pragma once

#include <string_view>

namespace zamo {

// File-name helpers with the system's rules, which differ from
// std::filesystem for names that start with a dot (".png" has the extension
// ".png" here). Only '/' separates folders.

// The file name with its extension, without folders.
std::string_view PathFileName(std::string_view path);

// The extension of the path's file name from its last "." on, dot included;
// empty when the name has no dot or ends in one.
std::string_view PathExtension(std::string_view path);

// The file name without its extension.
std::string_view FileNameWithoutExtension(std::string_view path);

// The text without its leading "." characters.
std::string_view TrimLeadingDots(std::string_view text);

}  // namespace zamo
