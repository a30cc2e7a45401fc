#pragma once

#include <string_view>

#include "svg/SvgScene.h"

// SVG markup to the structured scene. Never throws on its input: what the
// scene does not carry is reported as diagnostics, in the order it arose.
namespace zamo::svg {

// Where markup comes from. Stored scene markup is written with a default
// stroke width of 0 (a width equal to it is left out), while SVG files
// from elsewhere mean SVG's initial width of 1 when they give none.
enum class SvgMarkupOrigin { Stored, Foreign };

struct SvgSceneParseResult {
    SvgScenePtr Scene;
    SvgLosses Diagnostics;
};

namespace SvgSceneParser {
SvgSceneParseResult Parse(std::string_view markup, SvgMarkupOrigin origin = SvgMarkupOrigin::Stored);
}  // namespace SvgSceneParser

}  // namespace zamo::svg
