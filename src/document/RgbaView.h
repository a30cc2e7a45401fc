#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Assert.h"
#include "document/PixelRect.h"

namespace zamo {

// Width x height RGBA pixels, four bytes each, in rows Stride bytes apart over
// a span that holds them all: a buffer's size checked once where it enters,
// instead of at every loop that walks it.
template <typename Byte>
struct BasicRgbaView {
    std::span<Byte> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    size_t Stride = 0;

    // The bytes of a tight width x height image in 64 bits; none for a
    // negative side.
    static std::optional<uint64_t> TightBytes(int64_t width, int64_t height) {
        if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
        return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    }
    // The span as a tight width x height image; none for a negative side or a
    // span too short for it (longer spans are fine: canvas buffers are often
    // pooled and larger).
    static std::optional<BasicRgbaView> Tight(std::span<Byte> pixels, int32_t width, int32_t height) {
        const std::optional<uint64_t> bytes = TightBytes(width, height);
        if (!bytes || pixels.size() < *bytes) return std::nullopt;
        return BasicRgbaView{pixels, width, height, static_cast<size_t>(width) * 4};
    }

    PixelRect Bounds() const { return {0, 0, Width, Height}; }
    // Row y from column x0 to x1 (exclusive); the caller keeps inside Bounds.
    std::span<Byte> Row(int32_t y, int32_t x0, int32_t x1) const {
        ZAMO_ASSERT(y >= 0 && y < Height && x0 >= 0 && x0 <= x1 && x1 <= Width);
        return Pixels.subspan(static_cast<size_t>(y) * Stride + static_cast<size_t>(x0) * 4,
                              static_cast<size_t>(x1 - x0) * 4);
    }
};

using RgbaView = BasicRgbaView<uint8_t>;
using ConstRgbaView = BasicRgbaView<const uint8_t>;

}  // namespace zamo
