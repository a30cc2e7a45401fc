#pragma once

#include <concepts>
#include <cstdint>
#include <span>

namespace zamo {

template <typename L>
concept SignedLayerContent = requires(const L& layer) {
    { layer.Width } -> std::convertible_to<uint32_t>;
    { layer.Height } -> std::convertible_to<uint32_t>;
    { layer.OffsetX } -> std::convertible_to<float>;
    { layer.OffsetY } -> std::convertible_to<float>;
    {std::span<const uint8_t>(layer.Pixels)};
};

// Fingerprints of a layer taken at PSD import, so that the exporter can tell
// whether the layer was edited (or only moved) since. 64-bit FNV-1a over the
// size as two little-endian 32-bit integers, for Compute the offsets as the
// bits of their floats, then the pixel bytes.
namespace PsdContentSignature {

uint64_t Compute(uint32_t width, uint32_t height, float offsetX, float offsetY, std::span<const uint8_t> pixels);
// As Compute without the offset: moving a layer does not change it.
uint64_t ComputePixelContent(uint32_t width, uint32_t height, std::span<const uint8_t> pixels);

template <SignedLayerContent L>
uint64_t Compute(const L& layer) {
    return Compute(layer.Width, layer.Height, layer.OffsetX, layer.OffsetY, layer.Pixels);
}

template <SignedLayerContent L>
uint64_t ComputePixelContent(const L& layer) {
    return ComputePixelContent(layer.Width, layer.Height, layer.Pixels);
}

}  // namespace PsdContentSignature
}  // namespace zamo
