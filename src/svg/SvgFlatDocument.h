#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgPath.h"

// SVG markup reduced to one flat path document and written back as one
// path element per subpath. Transforms are baked into the points; what the
// flat model cannot hold is dropped and reported in plain English.
namespace zamo::svg {

namespace SvgDocumentParser {
std::shared_ptr<const SvgPathDocument> Parse(std::string_view markup, std::vector<std::string>* diagnostics = nullptr);
// Numbers separated by space, comma, tab, line feed, form feed or carriage
// return; pieces that do not read are dropped whole.
std::vector<float> ReadNumbers(std::string_view value);
}  // namespace SvgDocumentParser

namespace SvgDocumentWriter {
std::string Write(const SvgPathDocument& document);
}  // namespace SvgDocumentWriter

}  // namespace zamo::svg
