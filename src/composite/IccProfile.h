#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "composite/IccCurve.h"
#include "composite/IccLut.h"

namespace zamo {

enum class IccDeviceClass : int32_t {
    Other = 0,
    Input = 1,
    Display = 2,
    Output = 3,
    DeviceLink = 4,
    ColorSpace = 5,
    Abstract = 6,
    NamedColor = 7
};
enum class IccColorSpace : int32_t { Other = 0, Xyz = 1, Lab = 2, Rgb = 3, Cmyk = 4, Gray = 5 };
enum class IccRenderingIntent : int32_t {
    Perceptual = 0,
    RelativeColorimetric = 1,
    Saturation = 2,
    AbsoluteColorimetric = 3
};

struct IccTagEntry {
    std::string Signature;  // four characters
    int32_t Offset = 0;     // from the start of the profile
    int32_t Size = 0;
    friend bool operator==(const IccTagEntry&, const IccTagEntry&) = default;
};

// A parsed ICC profile: header, tag table and a copy of the profile bytes.
// Profiles come from untrusted files: every read is bounds-checked in 64-bit
// arithmetic, and malformed data makes the Try operations return false.
class IccProfile {
public:
    static bool TryParse(std::span<const uint8_t> bytes, IccProfile& profile);

    const std::vector<uint8_t>& Data() const { return data_; }
    const std::map<std::string, IccTagEntry, std::less<>>& Tags() const { return tags_; }
    int32_t Size() const { return size_; }
    uint32_t Version() const { return version_; }
    IccDeviceClass DeviceClass() const { return deviceClass_; }
    IccColorSpace ColorSpace() const { return colorSpace_; }
    IccColorSpace ConnectionSpace() const { return connectionSpace_; }
    IccRenderingIntent RenderingIntent() const { return renderingIntent_; }

    // The tag's bytes; empty when the tag is missing or does not fit the data.
    std::span<const uint8_t> GetTagBytes(std::string_view signature) const;
    bool TryGetXyz(std::string_view signature, std::array<float, 3>& xyz) const;
    bool TryGetLut(std::string_view signature, IccLut& lut) const;

    // Readers over one tag's bytes.
    static bool TryReadCurveAt(std::span<const uint8_t> tag, int64_t offset, IccCurve& curve, int64_t& nextOffset);
    static bool TryReadCurveSet(std::span<const uint8_t> tag, int64_t offset, int32_t count,
                                std::vector<IccCurve>& curves);
    static bool TryReadLut8(std::span<const uint8_t> tag, IccLut& lut);
    static bool TryReadLut16(std::span<const uint8_t> tag, IccLut& lut);
    static bool TryReadLutAToB(std::span<const uint8_t> tag, IccLut& lut);
    static bool TryReadClut(std::span<const uint8_t> tag, int64_t offset, int32_t inputChannels, int32_t outputChannels,
                            std::vector<int32_t>& gridPoints, std::vector<float>& values);

private:
    std::vector<uint8_t> data_;
    std::map<std::string, IccTagEntry, std::less<>> tags_;
    int32_t size_ = 0;
    uint32_t version_ = 0;
    IccDeviceClass deviceClass_ = IccDeviceClass::Other;
    IccColorSpace colorSpace_ = IccColorSpace::Other;
    IccColorSpace connectionSpace_ = IccColorSpace::Other;
    IccRenderingIntent renderingIntent_ = IccRenderingIntent::Perceptual;
};

}  // namespace zamo
