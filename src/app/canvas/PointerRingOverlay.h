#pragma once

#include <QPainter>

namespace zamo {

class PaintingController;

// The brush footprint ring about the pointer and the eyedropper's sampled
// square, each outlined black then white so it shows on any image.
void PaintPointerRings(QPainter& p, const PaintingController& painting);

}  // namespace zamo
