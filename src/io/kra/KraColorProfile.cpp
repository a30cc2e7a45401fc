/*
 * Answers how pixels tagged with a given profile name are to be converted, and supplies the bytes
 * of an sRGB profile generated by lcms2. Both name queries share one search of a fixed table, so
 * they agree on what counts as a match. The table and the generated bytes stay unchanged for the
 * life of the program.
 */
#include "io/kra/KraColorProfile.h"

#include <lcms2.h>

#include <array>
#include <utility>
#include <vector>

#include "core/Unicode.h"

namespace zamo::kra::KraColorProfile {
namespace {

using Row = std::pair<std::string_view, KraProfileTransfer>;

// The size is part of the type: a thirteenth row does not compile until it is raised.
constexpr std::array<Row, 12> Rows = {{
    {SrgbName, KraProfileTransfer::SrgbIdentity},
    {BuiltInSrgbName, KraProfileTransfer::SrgbIdentity},
    {"sRGB built-in - (lcms internal)", KraProfileTransfer::SrgbIdentity},
    {"sRGB IEC61966-2.1", KraProfileTransfer::SrgbIdentity},
    {"gray built-in", KraProfileTransfer::SrgbIdentity},
    // Linear light: a stored mid-grey of 139 displays as 195.
    {"sRGB-elle-V2-g10.icc", KraProfileTransfer::LinearToSrgb},
    // Seen only on masks, which never pass through the colour treatment.
    {GrayName, KraProfileTransfer::SrgbIdentity},
    // HDR and wide-gamut profiles need more than a transfer curve; CMYK has
    // no equivalent here.
    {"Krita Rec. 2100 Perceptual Quantizer 180nits", KraProfileTransfer::Unsupported},
    {"High Dynamic Range UHDTV Wide Color Gamut Display (Rec. 2020) - SMPTE ST 2084 PQ EOTF",
     KraProfileTransfer::Unsupported},
    {"Rec2020-elle-V4-g10.icc", KraProfileTransfer::Unsupported},
    {"Chemical proof", KraProfileTransfer::Unsupported},
    {"U.S. Web Coated (SWOP) v2", KraProfileTransfer::Unsupported},
}};

// The match is exact and case-sensitive once trimmed; null stands for a blank or unlisted name.
const Row* Find(std::string_view name) {
    if (IsNullOrWhiteSpace(name)) return nullptr;
    const std::string_view trimmed = Trim(name);
    for (const Row& row : Rows)
        if (row.first == trimmed) return &row;
    return nullptr;
}

}  // namespace

const std::vector<uint8_t>& BuiltInSrgbProfile() {
    // Built once, on the first call; a failure is kept too, as an empty vector, and not retried.
    static const std::vector<uint8_t> bytes = [] {
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        std::vector<uint8_t> data;
        // With a null buffer lcms2 only reports the size needed, which the second call then fills.
        if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
            data.resize(size);
            if (!cmsSaveProfileToMem(profile, data.data(), &size)) data.clear();
        }
        if (profile) cmsCloseProfile(profile);
        return data;
    }();
    return bytes;
}

// An unlisted name gives SrgbIdentity just as "gray built-in" does; only IsKnown tells the two
// apart.
KraProfileTransfer TransferFor(std::string_view name) {
    const Row* row = Find(name);
    return row ? row->second : KraProfileTransfer::SrgbIdentity;
}

bool IsKnown(std::string_view name) { return Find(name) != nullptr; }

}  // namespace zamo::kra::KraColorProfile
