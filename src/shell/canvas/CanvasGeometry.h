#pragma once

#include <algorithm>
#include <cmath>

#include "document/Point2.h"

namespace zamo {

// A rectangle of the canvas in control units or document pixels, by origin
// and size.
struct CanvasRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;

    double Right() const { return X + Width; }
    double Bottom() const { return Y + Height; }
    bool HasArea() const { return Width > 0 && Height > 0; }
    CanvasRect Inflated(double by) const { return {X - by, Y - by, Width + 2 * by, Height + 2 * by}; }
    // The overlap, empty (zero size at the far corner) when there is none.
    CanvasRect Intersect(const CanvasRect& o) const {
        double x0 = std::max(X, o.X), y0 = std::max(Y, o.Y);
        double x1 = std::min(Right(), o.Right()), y1 = std::min(Bottom(), o.Bottom());
        return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }

    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// A document's size in pixels.
struct CanvasDocumentSize {
    double Width = 0;
    double Height = 0;
};

}  // namespace zamo
