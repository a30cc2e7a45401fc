#pragma once

namespace zamo {

// What the canvas shows of the document: a rectangle in document pixels and
// the device pixels per document pixel.
struct PreviewView {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    double Scale = 1;
};

}  // namespace zamo
