#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/TextData.h"
#include "document/VectorShape.h"

namespace zamo::kra::KraShapeSvg {

// Both SVGs are sized in points at the document's resolution (ppi), as
// Krita reads a shape layer, over a view box in canvas pixels.

// The SVG of a vector layer: rectangles, ellipses, lines and free paths;
// other shape kinds are not written.
std::string ShapesToSvg(const std::vector<VectorShape>& shapes, int32_t canvasWidth, int32_t canvasHeight,
                        float ppi = 72);
// Whether ShapesToSvg writes the shape's kind.
bool WritesShape(const VectorShape& shape);
// The SVG of a text layer: one text element with font, size, colour,
// alignment and rotation, placed where this system draws it: SVG's x and y
// are the start (middle, end) of the first line's baseline, which lies the
// raster inset and the font's ascent below the layout anchor (type read
// from a PSD file keeps that format's origin instead).
std::string TextToSvg(const TextData& text, int32_t canvasWidth, int32_t canvasHeight, float ppi = 72);
// The family a font name names, which a text's SVG holds and Krita looks
// fonts up by: a PostScript name ("Arial-BoldMT", "TimesNewRomanPSMT",
// "ProximaNova-Regular") without a plain weight or slant (written apart)
// and without its foundry's suffix; a name with a style of another kind
// ("Arial-Black") or with spaces stays as it is.
std::string FontFamilyOf(std::string_view name);

// The shapes of a shape layer's SVG scaled onto the canvas by its viewBox
// (or width and height); nothing when it is no well-formed SVG.
std::vector<VectorShape> ParseShapes(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight);
// A shape layer's SVG drawn by the SVG renderer, its view box laid over the
// canvas: canvas width x height x 4 bytes of straight RGBA, transparent when
// the SVG cannot be read.
std::vector<uint8_t> RenderSvg(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight);
// A shape layer's fill opacity, which the format holds as the opacity of
// a group that alone holds every shape of the SVG: that opacity (1 when
// there is no such group), taken out of the SVG, which is left holding the
// shapes at their full strength.
float TakeFillOpacity(std::vector<uint8_t>& svg);
// The first text element of a shape layer's SVG, its entities decoded, its
// baseline position on the canvas (under its transforms and the view box)
// turned back into the layout anchor.
std::optional<TextData> ParseText(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight);

}  // namespace zamo::kra::KraShapeSvg
