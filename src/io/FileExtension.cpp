/*
 * Cuts file names and extensions out of a path by searching for the last slash and the last dot.
 * The results are views into the caller's text, so that text must outlive them.
 */
#include "io/FileExtension.h"

namespace zamo {

std::string_view PathFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view PathExtension(std::string_view path) {
    const std::string_view name = PathFileName(path);
    const size_t dot = name.rfind('.');
    // "photo." has no extension, just like "photo".
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

std::string_view FileNameWithoutExtension(std::string_view path) {
    const std::string_view name = PathFileName(path);
    const size_t dot = name.rfind('.');
    // ".png" gives an empty name, and "a.tar.gz" gives "a.tar".
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view TrimLeadingDots(std::string_view text) {
    const size_t first = text.find_first_not_of('.');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace zamo
