#pragma once

#include <cstdint>
#include <vector>

namespace zamo {

// The welcome picture of a session without a configuration folder, painted
// with the desktop's fonts: a dark gradient, a faint strip and circle, the
// product's name and three lines about it. Straight RGBA, 1280 x 720.
std::vector<uint8_t> PaintStarterSample();

}  // namespace zamo
