#pragma once

namespace zamo {

// How a whole stroke's points are drawn: as one path through them, or each
// as a mark of its own (a scatter), which the styles that paint a path's
// segments (bristle, oil, charcoal...) would otherwise join.
enum class StrokePoints { Path, Apart };

}  // namespace zamo
