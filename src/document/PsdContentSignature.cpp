/*
 * Hashes a layer's size, optionally its offset, and its pixel bytes into one 64-bit value.
 */
#include "document/PsdContentSignature.h"

#include "core/Numerics.h"

namespace zamo::PsdContentSignature {

namespace {

// Without the size, 2 x 8 and 4 x 4 grids holding equal bytes would feed identical input.
Fnv1a64 SizeHash(uint32_t width, uint32_t height) {
    Fnv1a64 hash;
    hash.AddLittleEndian(width);
    hash.AddLittleEndian(height);
    return hash;
}

}  // namespace

uint64_t Compute(uint32_t width, uint32_t height, float offsetX, float offsetY, std::span<const uint8_t> pixels) {
    Fnv1a64 hash = SizeHash(width, height);
    // The raw bits count, so an offset of 0 differs from -0.
    hash.AddLittleEndian(FloatBits(offsetX));
    hash.AddLittleEndian(FloatBits(offsetY));
    hash.Add(pixels);
    return hash.Value();
}

uint64_t ComputePixelContent(uint32_t width, uint32_t height, std::span<const uint8_t> pixels) {
    Fnv1a64 hash = SizeHash(width, height);
    hash.Add(pixels);
    return hash.Value();
}

}  // namespace zamo::PsdContentSignature
