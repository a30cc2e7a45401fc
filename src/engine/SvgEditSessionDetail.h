#pragma once

#include <memory>
#include <string>

#include "engine/SvgShapeStyle.h"
#include "svg/SvgPath.h"

namespace zamo::detail {

// The scene markup a flattened path is stored with: the one path in the
// style, its stroke carried back from layer pixels into user units. The
// layer draws it through the scene renderer, the same renderer that drew
// the scene it replaces, so what the pixel gate compared is what shows.
std::string FlattenedSceneMarkup(const std::shared_ptr<const svg::SvgPathDocument>& path, const SvgShapeStyle& style,
                                 float strokeScale);

}  // namespace zamo::detail
