#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgPath.h"

// SVG path data (the text of a d attribute), read into and written from
// the flat path model. Arcs are replaced by cubic pieces on reading.
namespace zamo::svg {

namespace PathGrammar {
// Reads the text into `subPaths` (cleared first). Surplus numbers and
// non-finite results are warnings; the first syntax error stops the read
// with `error` set and false returned, keeping what came before it (the
// subpath it interrupts up to the command before). Positions in messages
// count UTF-16 units.
bool TryParse(std::string_view text, std::vector<SvgSubPath>& subPaths, std::vector<std::string>& warnings,
              std::optional<std::string>& error);
}  // namespace PathGrammar

namespace PathWriter {
// Absolute, upper-case commands, numbers as "0.###".
std::string WritePathData(const SvgPathDocument& document);
void WritePathData(std::string& out, const std::vector<SvgSubPath>& subPaths);
void WriteSubPath(std::string& out, const SvgSubPath& subPath);
}  // namespace PathWriter

}  // namespace zamo::svg
