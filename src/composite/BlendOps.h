#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "composite/RandomByteSource.h"
#include "document/BlendMode.h"

// Per-pixel blending of straight-alpha RGBA8 pixels under a blend mode and an
// opacity: the blended colour of the mode, composited source-over. Single
// precision throughout; blended bytes are written as trunc(v x 255 + 0.5).
namespace zamo::BlendOps {

// Where Dissolve's draws come from along a row: a pattern fixed by each
// pixel's canvas position and a seed (the layer's), so that every
// composite, tile and thread draws a pixel alike. X and Y are the canvas
// position of the row's first pixel.
struct DissolvePattern {
    uint64_t Seed = 0;
    int64_t X = 0;
    int64_t Y = 0;
};

// The pattern's draw at canvas (x, y): uniform over 0..255 across pixels.
uint8_t DissolveDraw(uint64_t seed, int64_t x, int64_t y);

// The one draw of a pattern's pixel, as the random source of a single
// BlendPixelsInto.
class DissolvePixelDraw final : public IRandomByteSource {
public:
    DissolvePixelDraw(uint64_t seed, int64_t x, int64_t y) : draw_(DissolveDraw(seed, x, y)) {}
    uint8_t NextByte() override { return draw_; }

private:
    uint8_t draw_;
};

// Blends the first pixel of source onto the first pixel of backdrop and
// writes the result to output, which may alias either input. random feeds
// Dissolve; null uses a shared thread-safe source. Hard Mix below full
// coverage (source alpha x opacity a < 1) mixes with the threshold itself
// faded: the backdrop is stretched to clamp((b - a (1 - s)) / (1 - a)),
// which is the backdrop at a = 0 and the hard threshold at a = 1.
// PassThrough and values outside the enumeration fail with an
// invalid-operation error; spans shorter than one pixel fail with an
// argument-out-of-range error.
void BlendPixelsInto(std::span<const uint8_t> backdrop, std::span<const uint8_t> source, BlendMode mode,
                     IRandomByteSource* random, float opacity, std::span<uint8_t> output);

// Blends source onto destination pixel by pixel, in place. The source must be
// at least as long as the destination (argument error "src" otherwise, before
// anything is written); trailing bytes of a partial pixel stay unchanged.
void BlendBuffers(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode,
                  IRandomByteSource* random, float opacity);

// Blends a row of source pixels onto a row of destination pixels in place:
// each pixel whose source alpha is not 0 as BlendPixelsInto(destination
// pixel, source pixel, mode, random, weight) would, the weight being
// weights[i] when weights are given and opacity otherwise; pixels whose source
// alpha is 0 stay as they are. Dissolve draws from the pattern when one is
// given, else from random. A source or weights shorter than the destination's
// pixels fail with an argument error; PassThrough and undefined modes as
// BlendPixelsInto.
void BlendRowSkippingTransparent(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode,
                                 IRandomByteSource* random, float opacity, std::span<const float> weights = {},
                                 const DissolvePattern* pattern = nullptr);

// Composites one colour in Normal over a run of pixels in place, each pixel
// as BlendPixelsInto(pixel, color, Normal, null, 1) would, pieces of the run
// at a time through the row kernel.
void BlendColorRun(std::span<uint8_t> destination, std::span<const uint8_t, 4> color);

// Composites one colour in Normal over `rows` rows of `width` pixels in
// place (destination rows destinationStride bytes apart), the pixel of
// coverage byte c (coverage rows coverageStride bytes apart) as
// BlendPixelsInto(pixel, color, Normal, null, c / 255) would, through the
// row kernel; pixels whose coverage is 0 stay as they are. Rows that the
// spans do not hold fail with an argument error before anything is written.
void BlendColorRows(std::span<uint8_t> destination, size_t destinationStride, std::span<const uint8_t> coverage,
                    size_t coverageStride, size_t width, size_t rows, std::span<const uint8_t, 4> color);

// Normal blending whose colours mix as their powers of gamma g: a source
// pixel that covers part of a pixel (as = its alpha x weight, below 1) gives
// the colour ((as x cs^g + (1 - as) x ab x cb^g) / ao)^(1/g) over the usual
// alpha ao = as + (1 - as) x ab, as the antialiased edges of type blend
// (gamma 1.45). At gamma 1 this is within a level of
// BlendRowSkippingTransparent in Normal; weights and errors as there.
void BlendNormalRowWithGamma(std::span<uint8_t> destination, std::span<const uint8_t> source, float gamma,
                             float opacity, std::span<const float> weights = {});

// The colour (channels 0..1) shifted as a whole to the luminosity
// 0.3 R + 0.59 G + 0.11 B, then pulled towards that grey until every channel
// lies in 0..1: the colour the Color and Luminosity modes give.
std::array<float, 3> WithLuminosity(const std::array<float, 3>& colour, float luminosity);

}  // namespace zamo::BlendOps
