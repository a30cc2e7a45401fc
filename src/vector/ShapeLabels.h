#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "document/Layer.h"
#include "document/Rgba.h"
#include "document/TextEnums.h"
#include "document/VectorShape.h"
#include "document/VectorShapeExtensions.h"

// The text labels every vector shape can carry, drawn over the shape,
// horizontal and centred on its box.
namespace zamo::vector {

// Label text as the text library draws it: straight RGBA rows, top to bottom.
struct LabelRaster {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// The text library's side of labels. It picks the face labels are set in (a
// plain sans family the system has, not merely the first family it lists)
// and draws the text anti-aliased, horizontally, in the regular style. Calls
// may come from several threads at once.
class ILabelTextRenderer {
public:
    virtual ~ILabelTextRenderer() = default;
    virtual LabelRaster RasterizeText(std::string_view text, const Rgba& color, TextAlignment alignment,
                                      float size) const = 0;
    // The width and height RasterizeText gives for the same text and size.
    virtual std::pair<uint32_t, uint32_t> MeasureText(std::string_view text, TextAlignment alignment,
                                                      float size) const = 0;
};

namespace VectorOps {

// The one renderer every label of the process is drawn with. The text library
// sits beside this one, so the program installs its renderer at start-up;
// until then labels draw nothing. Null removes it.
void SetSharedTextRenderer(std::shared_ptr<const ILabelTextRenderer> renderer);
std::shared_ptr<const ILabelTextRenderer> SharedTextRenderer();

// Draws the shape's label into the layer with a source-over blend, unclipped
// and unscaled by the shape's or the layer's opacity. A blank label, a box
// under 2 pixels both ways or not finite, or a text size under 4 pixels
// draws nothing; errors of the text renderer end the label quietly.
void RenderShapeLabel(Layer& layer, const VectorShape& shape);

// The rectangle the label paints, measured with the shared renderer; no value
// when it paints nothing.
std::optional<ShapeBox> LabelBounds(const VectorShape& shape);

// Label text above this size is set at it: a corrupt size must not ask the
// text library for a raster of gigabytes.
inline constexpr float MaxLabelSize = 10000.0f;

}  // namespace VectorOps
}  // namespace zamo::vector
