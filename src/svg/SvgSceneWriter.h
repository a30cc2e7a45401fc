#pragma once

#include <string>
#include <string_view>

#include "svg/SvgScene.h"

// The scene as SVG markup: the form in which SVG shapes are stored,
// exported and compared. The same scene always gives the same text.
namespace zamo::svg::SvgSceneWriter {

std::string Write(const SvgSceneDocument& document, bool indented);
std::string WriteCore(const SvgSceneDocument& document);
// The white space between a '>' and the next '<' removed.
std::string Compact(std::string_view markup);

}  // namespace zamo::svg::SvgSceneWriter
