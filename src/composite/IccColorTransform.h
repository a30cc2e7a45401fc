#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "composite/IccProfile.h"

namespace zamo {

// Converts device colours of a profile to 8-bit sRGB, through a LUT (A2Bx
// tags) or, for RGB profiles, the colorant matrix and tone curves.
class IccColorTransform {
public:
    // Chooses the pipeline by the profile's rendering intent, or by the
    // intent given (its table first, then the others' as for that intent).
    // False when the profile has no usable one.
    static bool TryCreate(const IccProfile& profile, IccColorTransform& transform,
                          std::optional<IccRenderingIntent> intent = std::nullopt);

    const IccProfile& Profile() const { return profile_; }
    int32_t InputChannels() const { return inputChannels_; }
    const std::optional<IccLut>& Lut() const { return lut_; }
    const std::array<IccCurve, 3>& Curves() const { return curves_; }
    // The red, green and blue colorant XYZ triples one after another.
    const std::array<float, 9>& Matrix() const { return matrix_; }

    // Device values in 0..1 to PCS XYZ (D50, white Y = 1).
    void TransformToXyz(std::span<const float> device, std::span<float> xyz) const;
    // Device values in 0..1 to sRGB-encoded values in 0..1.
    void Transform(std::span<const float> device, std::span<float> rgb) const;
    // InputChannels bytes per source pixel to three sRGB bytes per destination
    // pixel; converts as many whole pixels as both buffers hold.
    void TransformPixels(std::span<const uint8_t> source, std::span<uint8_t> destination) const;

    static void LabToXyz(const float* lab, float* xyz);
    static void XyzToSrgb(std::span<const float> xyz, std::span<float> rgb);

private:
    void DeviceToXyz(const float* device, float* xyz) const;
    void PcsToXyz(const float* pcs, float* xyz) const;

    IccProfile profile_;
    int32_t inputChannels_ = 0;
    std::optional<IccLut> lut_;
    std::array<IccCurve, 3> curves_;
    std::array<float, 9> matrix_{};
};

}  // namespace zamo
