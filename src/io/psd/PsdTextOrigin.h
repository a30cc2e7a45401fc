#pragma once

#include <cstdint>
#include <span>

#include "document/Point2.h"
#include "document/TextData.h"

namespace zamo::text {
class TextRenderer;
}

// Where a PSD file places a text layer against where the renderer places it.
// The file's transform puts point type's origin on its first baseline, at the
// start of the line (the middle for centred type, the end for type set right),
// and paragraph type's origin at its box's corner, its first baseline a set
// share of the size below the box's top. The renderer lays a text
// out from its anchor (X, Y), the corner of the raster it draws. Both turn
// with the text.
namespace zamo::psd::PsdTextOrigin {

// How far below its box's top Photoshop sets a paragraph's first baseline,
// in font sizes, as the files' own pixels show it.
inline constexpr float FirstBaselineInBox = 0.72f;

// The file's origin of a text laid out from its anchor. Vertical type keeps
// its anchor. Fails as the renderer does without fonts.
PointF FileOrigin(const TextData& text, const text::TextRenderer& renderer);

// The anchor of a text read from a file, whose X and Y hold the file's origin.
PointF AnchorOf(const TextData& text, const text::TextRenderer& renderer);

// Whether a type block was written by this program before it wrote the
// file's origin: its transform holds the text's anchor, as its bounds' corner
// does. Such text keeps the place it was read at.
bool HoldsAnchor(std::span<const uint8_t> block);

}  // namespace zamo::psd::PsdTextOrigin
