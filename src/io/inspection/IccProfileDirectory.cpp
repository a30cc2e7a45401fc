/*
 * Turns the bytes of an ICC profile into a list of named, readable rows. Describe writes the size
 * first, then opens the profile with lcms2 and adds header fields followed by text tags. The
 * helpers convert signatures, intents and wide text to strings, and a row with an empty
 * description is dropped, so absent tags leave no trace. The profile handle is closed on every way
 * out.
 */
#include "io/inspection/IccProfileDirectory.h"

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Unicode.h"

namespace zamo::IccProfileDirectory {
namespace {

// Lets unique_ptr own the lcms2 handle; unique_ptr does not call its deleter for a null handle, so
// a failed open closes nothing.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};

// A four-character signature without its trailing spaces ("RGB ", "mntr").
std::string SignatureText(uint32_t signature) {
    std::string text;
    // Takes the most significant byte first: 0x52474220 becomes "RGB " and is returned as "RGB".
    // Bytes outside printable ASCII turn into '?', so the text holds no control characters.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((signature >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return std::string(TrimEnd(text));
}

// A class without a name here falls back to its signature text, so the row still identifies it.
std::string ClassName(cmsProfileClassSignature signature) {
    switch (signature) {
        case cmsSigInputClass: return "Input Device";
        case cmsSigDisplayClass: return "Display Device";
        case cmsSigOutputClass: return "Output Device";
        case cmsSigLinkClass: return "DeviceLink";
        case cmsSigColorSpaceClass: return "ColorSpace Conversion";
        case cmsSigAbstractClass: return "Abstract";
        case cmsSigNamedColorClass: return "Named Color";
        default: return SignatureText(signature);
    }
}

std::string IntentName(cmsUInt32Number intent) {
    switch (intent) {
        case INTENT_PERCEPTUAL: return "Perceptual";
        case INTENT_RELATIVE_COLORIMETRIC: return "Media-Relative Colorimetric";
        case INTENT_SATURATION: return "Saturation";
        case INTENT_ABSOLUTE_COLORIMETRIC: return "ICC-Absolute Colorimetric";
        default: return "Unknown (" + std::to_string(intent) + ")";
    }
}

// The English (or first) text of an information tag; empty when absent.
std::string InfoText(cmsHPROFILE profile, cmsInfoType info) {
    // The first call has no buffer and only asks for the size, which lcms2 gives in bytes, not
    // characters.
    const cmsUInt32Number size = cmsGetProfileInfo(profile, info, "en", "US", nullptr, 0);
    if (size == 0) return {};
    // The extra zero element guarantees a terminator for the loop below, even if the library fills
    // all the bytes it was offered.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, 0);
    cmsGetProfileInfo(profile, info, "en", "US", text.data(), size);
    std::string utf8;
    for (const wchar_t* c = text.data(); *c != 0; ++c) AppendUtf8(utf8, static_cast<char32_t>(*c));
    return std::string(Trim(utf8));
}

}  // namespace

MetadataDirectory Describe(std::span<const uint8_t> bytes) {
    MetadataDirectory directory{"ICC Profile", {}};
    const auto add = [&](std::string name, std::string description) {
        if (!description.empty()) directory.Tags.push_back({std::move(name), std::move(description)});
    };
    add("Profile Size", std::to_string(bytes.size()) + " bytes");
    // lcms2 takes a 32-bit length; a larger size would be cut by the cast, so such data gets its
    // size row alone.
    if (bytes.size() > UINT32_MAX) return directory;
    const std::unique_ptr<void, ProfileCloser> profile(
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile) return directory;

    // The major version is in the top byte and the next two half-bytes are the minor and fix
    // numbers: 0x04300000 reads as "4.3.0".
    const cmsUInt32Number version = cmsGetEncodedICCversion(profile.get());
    add("Version", std::to_string(version >> 24) + "." + std::to_string((version >> 20) & 0xF) + "." +
                       std::to_string((version >> 16) & 0xF));
    add("Class", ClassName(cmsGetDeviceClass(profile.get())));
    add("Color Space", SignatureText(cmsGetColorSpace(profile.get())));
    add("Profile Connection Space", SignatureText(cmsGetPCS(profile.get())));
    add("Rendering Intent", IntentName(cmsGetHeaderRenderingIntent(profile.get())));
    add("Profile Description", InfoText(profile.get(), cmsInfoDescription));
    add("Device Manufacturer", InfoText(profile.get(), cmsInfoManufacturer));
    add("Device Model", InfoText(profile.get(), cmsInfoModel));
    add("Copyright", InfoText(profile.get(), cmsInfoCopyright));
    return directory;
}

}  // namespace zamo::IccProfileDirectory
