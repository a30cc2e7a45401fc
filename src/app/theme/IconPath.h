#pragma once

#include <string_view>

#include <QPainterPath>

namespace zamo {

// The outline of path data as a painter path (IconGeometries::Parse).
QPainterPath ToPainterPath(std::string_view pathData);
// A shared icon outline by its resource key; empty for an unknown key.
QPainterPath IconGeometry(std::string_view key);

}  // namespace zamo
