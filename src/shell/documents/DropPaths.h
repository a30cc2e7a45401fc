#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// Which dropped paths the window takes: documents and images the program
// opens (the extensions of the format table, encrypted images and SVG) and
// brush sets (".abr"); folders never.
namespace DropPaths {

bool IsOpenableDropPath(std::string_view path);
bool IsBrushSetDropPath(std::string_view path);

// The outcome of opening a drop: each openable path is handed to `open` in
// turn (a failure does not stop the rest), folders are skipped, and the
// status names what was not opened.
struct DropResult {
    std::vector<std::string> Opened;
    std::vector<std::string> Failed;
    std::string StatusMessage;
};
DropResult OpenDroppedFiles(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& open);

}  // namespace DropPaths

}  // namespace zamo
