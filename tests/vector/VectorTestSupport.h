#pragma once

#include <cstdint>
#include <vector>

#include "document/Layer.h"
#include "document/VectorShape.h"

namespace zamo::vector::test {

// A shape of the kind with its box as given and every other member at its
// default.
template <typename S>
S Boxed(float x1, float y1, float x2, float y2) {
    S s;
    s.X1 = x1, s.Y1 = y1, s.X2 = x2, s.Y2 = y2;
    return s;
}

inline uint8_t AlphaAt(const Layer& layer, int x, int y) {
    return layer.Pixels[(static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x)) * 4 + 3];
}

// The alpha of every pixel, rows top to bottom.
inline std::vector<uint8_t> Alphas(const Layer& layer) {
    std::vector<uint8_t> alphas(static_cast<size_t>(layer.Width) * layer.Height);
    for (size_t i = 0; i < alphas.size(); ++i) alphas[i] = layer.Pixels[i * 4 + 3];
    return alphas;
}

// How many pixels are not fully transparent.
inline int Painted(const Layer& layer) {
    int count = 0;
    for (size_t i = 3; i < layer.Pixels.size(); i += 4) count += layer.Pixels[i] != 0;
    return count;
}

}  // namespace zamo::vector::test
