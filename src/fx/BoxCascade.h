#pragma once

#include <cstdint>

#include "document/PixelRect.h"

// The blur behind shadows: passes box means of radius r in a row, across
// then down, of a mask moved on an unbounded zero plane, in fixed point.
// Each pass sums whole windows of 2r + 1 integers exactly and rounds the
// mean once, so a value depends only on the mask within passes x r of it,
// never on where the work starts or how it is cut: any block of the result
// has the same bytes whichever larger or smaller block it was drawn with.
// The result is within a hundredth of a level of the exact mean, truncated
// to bytes as the float passes truncate.
namespace zamo::BoxCascade {

// The mask seen on the plane: alpha (width columns) where its content
// bounds lie, moved by (Dx, Dy); 0 elsewhere.
struct MovedMask {
    const uint8_t* Alpha = nullptr;
    int32_t Width = 0;
    PixelRect Content;
    int64_t Dx = 0;
    int64_t Dy = 0;
};

// The truncated blurred bytes of the plane's block (X0..X1, Y0..Y1), row by
// row into out, stride bytes apart. Works in this thread's own scratch
// buffers and starts no other thread: callers cut large areas into blocks.
void BlurBlock(const MovedMask& mask, int32_t radius, int32_t passes, int64_t x0, int64_t y0, int32_t width,
               int32_t height, uint8_t* out, size_t stride);

}  // namespace zamo::BoxCascade
