#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The exact squared Euclidean distance transform of binary masks
// (Felzenszwalb and Huttenlocher), linear per row and column, in single
// precision. A pixel no seed reaches keeps Unreached.
namespace zamo::Edt {

inline constexpr float Unreached = 1e20f;

// Squared distance of every pixel to the nearest pixel whose mask value is 0.
std::vector<float> EdtInside(std::span<const uint8_t> mask, int32_t width, int32_t height);
// Squared distance of every pixel to the nearest pixel whose mask value is
// not 0.
std::vector<float> EdtOutside(std::span<const uint8_t> mask, int32_t width, int32_t height);
// Transforms a field of seeds (0) and Unreached in place, columns first.
void Edt2D(std::span<float> field, int32_t width, int32_t height);
// The lower envelope of parabolas over f[0..n), in place; d, v and z are
// scratch of at least n, n and n + 1 entries.
void Edt1D(std::span<float> f, int32_t n, std::span<float> d, std::span<int32_t> v, std::span<float> z);

}  // namespace zamo::Edt
