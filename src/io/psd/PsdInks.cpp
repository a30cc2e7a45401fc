/*
 * Hashes pixels to decide whether ink planes kept from an opened CMYK document can still stand for
 * the current image, and converts new RGBA pixels to inks through lcms2. The Kept functions return
 * planes only when their shape fits and a fresh signature equals the stored one; otherwise they
 * return null. The merged signature starts out absent, so AwaitsOpeningComposite and then
 * RecordOpeningComposite have to run before KeptMergedInks can succeed. An InkTransform is
 * immutable once created, which lets threads share it.
 */
#include "io/psd/PsdInks.h"

#include <lcms2.h>

#include <algorithm>

#include "core/Numerics.h"
#include "core/Parallel.h"

namespace zamo::psd::PsdInks {

namespace {

// Rows hashed as one block: fixed, so a signature never depends on the
// machine.
constexpr uint64_t SignatureRows = 64;

uint64_t Signature(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, bool alpha) {
    const uint64_t rowBytes = uint64_t{width} * 4;
    // Rounds up so a partial last block counts: 65 rows give (65 + 63) / 64 = 2 blocks, and 0 rows
    // give none.
    const uint64_t blocks = (uint64_t{height} + SignatureRows - 1) / SignatureRows;
    std::vector<uint64_t> hashes(static_cast<size_t>(blocks));
    ParallelFor(0, static_cast<int64_t>(blocks), [&](int64_t from, int64_t to) {
        for (int64_t b = from; b < to; ++b) {
            // Both ends are clamped to the buffer, so one shorter than width * height * 4 hashes
            // fewer bytes instead of reading past its end.
            const uint64_t start = std::min<uint64_t>(rgba.size(), static_cast<uint64_t>(b) * SignatureRows * rowBytes);
            const uint64_t end = std::min<uint64_t>(rgba.size(), start + SignatureRows * rowBytes);
            Fnv1a64 hash;
            uint64_t i = start;
            for (; i + 4 <= end; i += 4) {
                const uint8_t* p = rgba.data() + i;
                hash.Add(p[0]);
                hash.Add(p[1]);
                hash.Add(p[2]);
                if (alpha) hash.Add(p[3]);
            }
            // One to three bytes remain only where the buffer ends inside a pixel; they are hashed
            // whether or not alpha counts.
            for (; i < end; ++i) hash.Add(rgba[static_cast<size_t>(i)]);
            // Each block writes its own slot, so the threads need no lock and finishing order
            // cannot alter the result.
            hashes[static_cast<size_t>(b)] = hash.Value();
        }
    });
    Fnv1a64 hash;
    // The dimensions go in because the same bytes can form different images, such as 2 x 8 and 4 x
    // 4 pixels.
    hash.AddLittleEndian(width);
    hash.AddLittleEndian(height);
    hash.AddLittleEndian(static_cast<uint64_t>(rgba.size()));
    for (uint64_t h : hashes) hash.AddLittleEndian(h);
    return hash.Value();
}

// Requires exactly four planes, each with the given size and sample width and a buffer of
// precisely that many bytes, so callers can index them without further checks.
bool PlanesHold(const std::vector<ExtraChannelPlane>& planes, uint64_t width, uint64_t height, int bytesPerSample) {
    if (planes.size() != 4) return false;
    return std::all_of(planes.begin(), planes.end(), [&](const ExtraChannelPlane& p) {
        return static_cast<uint64_t>(p.Width) == width && static_cast<uint64_t>(p.Height) == height &&
               p.BytesPerSample == bytesPerSample && p.Data.size() == width * height * bytesPerSample;
    });
}

// The bottom-most payload that keeps merged ink planes.
PsdRoundTripPayload* MergedInkHolder(const LayerList& layers) {
    for (const auto& layer : layers)
        if (layer && layer->PsdRoundTrip && layer->PsdRoundTrip->MergedInkPlanes) return &*layer->PsdRoundTrip;
    // The payload comes back mutable although the list is const; RecordOpeningComposite relies on
    // that to store its signature.
    return nullptr;
}

}  // namespace

uint64_t ColourSignature(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
    return Signature(width, height, rgba, false);
}

uint64_t CompositeSignature(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
    return Signature(width, height, rgba, true);
}

std::shared_ptr<const InkTransform> InkTransform::TryCreate(std::span<const uint8_t> iccProfile) {
    // lcms2 takes a 32-bit length, so a larger buffer would be cut short by the cast below.
    if (iccProfile.empty() || iccProfile.size() > UINT32_MAX) return nullptr;
    cmsHPROFILE inks = cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size()));
    if (!inks) return nullptr;
    // Stays null for a profile that is not CMYK, so that case and a failed creation both leave
    // after the profile is closed.
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(inks) == cmsSigCmykData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // No cache: the transform is shared by the threads that convert.
        transform = cmsCreateTransform(srgb, TYPE_RGBA_8, inks, TYPE_CMYK_8_REV, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
    }
    // A finished transform no longer needs the profiles it was built from.
    cmsCloseProfile(inks);
    if (!transform) return nullptr;
    // The constructor is private, which rules out make_shared. The new object owns the transform
    // and deletes it in its destructor.
    return std::shared_ptr<const InkTransform>(new InkTransform(transform));
}

InkTransform::~InkTransform() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_)); }

void InkTransform::ToStoredInks(std::span<const uint8_t> rgba, uint64_t count,
                                std::span<std::vector<uint8_t>> planes) const {
    // Limits the work to whole pixels present in the input. The planes are written by index and
    // not resized, so each must already hold that many samples.
    count = std::min<uint64_t>(count, rgba.size() / 4);
    constexpr int64_t Run = 4096;
    ParallelFor(
        0, static_cast<int64_t>(count),
        [&](int64_t from, int64_t to) {
            // The scratch buffer belongs to one call of the lambda, so threads never share it; it
            // holds one run of four-byte ink pixels.
            std::vector<uint8_t> ink(static_cast<size_t>(Run) * 4);
            for (int64_t start = from; start < to; start += Run) {
                const int64_t n = std::min(Run, to - start);
                cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), rgba.data() + 4 * start, ink.data(),
                               static_cast<cmsUInt32Number>(n));
                for (int64_t i = 0; i < n; ++i)
                    for (size_t c = 0; c < 4 && c < planes.size(); ++c)
                        planes[c][static_cast<size_t>(start + i)] = ink[static_cast<size_t>(4 * i) + c];
            }
        },
        Run);
}

bool IsCmykProfile(std::span<const uint8_t> iccProfile) {
    if (iccProfile.empty() || iccProfile.size() > UINT32_MAX) return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size()));
    if (!profile) return false;
    const bool cmyk = cmsGetColorSpace(profile) == cmsSigCmykData;
    cmsCloseProfile(profile);
    return cmyk;
}

const std::vector<ExtraChannelPlane>* KeptLayerInks(const Layer& layer, int bytesPerSample) {
    if (!layer.PsdRoundTrip || !layer.PsdRoundTrip->InkPlanes || !layer.PsdRoundTrip->InkSignature) return nullptr;
    const std::vector<ExtraChannelPlane>& planes = *layer.PsdRoundTrip->InkPlanes;
    if (!PlanesHold(planes, layer.Width, layer.Height, bytesPerSample)) return nullptr;
    // Hashing reads the whole layer, so it comes after the cheap shape checks. Alpha is left out,
    // so changing only transparency keeps the inks.
    if (ColourSignature(layer.Width, layer.Height, layer.Pixels) != *layer.PsdRoundTrip->InkSignature) return nullptr;
    // Points into the layer's own payload, so it must not be used after the layer drops or
    // replaces its planes.
    return &planes;
}

const std::vector<ExtraChannelPlane>* KeptMergedInks(const LayerList& layers, std::span<const uint8_t> composite,
                                                     uint32_t width, uint32_t height, int bytesPerSample) {
    const PsdRoundTripPayload* holder = MergedInkHolder(layers);
    if (!holder || !holder->MergedCompositeSignature ||
        !PlanesHold(*holder->MergedInkPlanes, width, height, bytesPerSample))
        return nullptr;
    if (CompositeSignature(width, height, composite) != *holder->MergedCompositeSignature) return nullptr;
    return &*holder->MergedInkPlanes;
}

bool AwaitsOpeningComposite(const LayerList& layers) {
    const PsdRoundTripPayload* holder = MergedInkHolder(layers);
    return holder && !holder->MergedCompositeSignature;
}

void RecordOpeningComposite(const LayerList& layers, std::span<const uint8_t> composite, uint32_t width,
                            uint32_t height) {
    // Replaces any signature already there, and does nothing when no layer keeps merged planes.
    // Calling it after an edit would make the old planes match the edited image.
    if (PsdRoundTripPayload* holder = MergedInkHolder(layers))
        holder->MergedCompositeSignature = CompositeSignature(width, height, composite);
}

}  // namespace zamo::psd::PsdInks
