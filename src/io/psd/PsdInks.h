#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/ExtraChannels.h"
#include "document/Layer.h"

// The inks of a CMYK document: what an import keeps of the planes it read,
// the check that a layer's colour is still what those planes gave, and the
// conversion of new colour into inks through the document's profile.
namespace zamo::psd::PsdInks {

// 64-bit FNV-1a signatures of a buffer's size and its pixels, over blocks of
// rows hashed on all cores and then hashed in order (the blocks do not
// depend on the core count): the colour signature skips alpha, the
// composite signature takes all four bytes of a pixel.
uint64_t ColourSignature(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
uint64_t CompositeSignature(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// sRGB to the inks of a CMYK profile, as PSD stores them (255 is no ink),
// through the profile's perceptual table: the inverse of how an import
// renders the profile's inks.
class InkTransform {
public:
    // None when the bytes are no CMYK profile lcms2 can convert into.
    static std::shared_ptr<const InkTransform> TryCreate(std::span<const uint8_t> iccProfile);
    ~InkTransform();
    InkTransform(const InkTransform&) = delete;
    InkTransform& operator=(const InkTransform&) = delete;

    // The first `count` pixels of straight RGBA into four planes of `count`
    // samples each; safe to call from several threads at once.
    void ToStoredInks(std::span<const uint8_t> rgba, uint64_t count, std::span<std::vector<uint8_t>> planes) const;

private:
    explicit InkTransform(void* transform) : transform_(transform) {}
    void* transform_;
};

// True when the bytes parse as an ICC profile of CMYK device colour.
bool IsCmykProfile(std::span<const uint8_t> iccProfile);

// The layer's kept ink planes, when they hold its size at `bytesPerSample`
// and its colour is still the one they were converted to; else none.
const std::vector<ExtraChannelPlane>* KeptLayerInks(const Layer& layer, int bytesPerSample);

// The merged image's kept ink planes, when they hold the canvas at
// `bytesPerSample` and the composite is the one recorded on opening; else
// none.
const std::vector<ExtraChannelPlane>* KeptMergedInks(const LayerList& layers, std::span<const uint8_t> composite,
                                                     uint32_t width, uint32_t height, int bytesPerSample);

// True when a layer keeps merged ink planes whose composite is not recorded
// yet.
bool AwaitsOpeningComposite(const LayerList& layers);
// Records the composite the document shows right after opening beside the
// kept merged planes.
void RecordOpeningComposite(const LayerList& layers, std::span<const uint8_t> composite, uint32_t width,
                            uint32_t height);

}  // namespace zamo::psd::PsdInks
