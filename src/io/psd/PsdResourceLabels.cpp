/*
 * Maps a numeric image resource id to a display label by binary search over one constant table.
 * The search relies on the table's ascending ids, so a new entry has to go in at its sorted place,
 * or lookups of ids near it can miss. Labels are not unique: 1027 and 1035 both give "URL", so a
 * label cannot be turned back into an id.
 */
#include "io/psd/PsdResourceLabels.h"

#include <algorithm>
#include <utility>

namespace zamo::psd::PsdResourceLabels {
namespace {

// Sorted by id.
constexpr std::pair<uint16_t, std::string_view> Labels[] = {
    {1000, "Resolution info (obsolete)"},
    {1005, "Resolution info"},
    {1006, "Alpha channel names"},
    {1009, "Display info"},
    {1010, "Caption"},
    {1011, "Border information"},
    {1012, "Background color"},
    {1013, "Print flags"},
    {1014, "Grayscale/multichannel halftoning info"},
    {1015, "Color halftoning info"},
    {1016, "Duotone halftoning info"},
    {1017, "Grayscale/multichannel transfer function"},
    {1018, "Color transfer functions"},
    {1019, "Duotone transfer functions"},
    {1020, "Duotone image information"},
    {1021, "Effective black-and-white values"},
    {1022, "Obsolete Photoshop 2.0 image info"},
    {1024, "Grid and guides information"},
    {1025, "Thumbnail resource (obsolete)"},
    {1026, "Copyright flag (obsolete)"},
    {1027, "URL"},
    {1028, "IPTC"},
    {1029, "Image resolution (unknown)"},
    {1030, "JPEG thumbnail"},
    {1032, "Grid and guides information"},
    {1033, "Thumbnail resource"},
    {1034, "Copyright flag"},
    {1035, "URL"},
    {1036, "Thumbnail resource"},
    {1037, "Global angle"},
    {1038, "Color samplers resource"},
    {1039, "ICC profile"},
    {1040, "Watermark"},
    {1041, "ICC untagged flag"},
    {1042, "Effects visible"},
    {1043, "Spot halftone"},
    {1044, "Document-specific IDs seed number"},
    {1045, "Unicode alpha names"},
    {1046, "Indexed color table"},
    {1047, "Transparency index"},
    {1049, "Global altitude"},
    {1050, "Slices"},
    {1051, "Workflow URL"},
    {1052, "Jump to XPEP"},
    {1053, "Alpha identifiers"},
    {1054, "URL list"},
    {1057, "Version info"},
    {1060, "XMP"},
    {1061, "Caption digest"},
    {1062, "Print scale"},
    {1064, "Pixel aspect ratio"},
    {1065, "Layer COM info"},
    {1066, "Alternate duotone colors"},
    {1067, "Alternate spot colors"},
    {1069, "Layer selection IDs"},
    {1070, "HDR toning info"},
    {1073, "Print info"},
    {1076, "Layer groups enabled ID"},
    {1077, "Color samplers resource"},
    {1078, "Measurement scale"},
    {1079, "Timeline information"},
    {1080, "Sheet disclosure"},
    {1081, "Display info"},
    {1082, "Onion skins"},
    {1084, "Count information"},
    {1085, "Print information"},
    {1086, "Print style"},
    {1087, "Macintosh NSPrintInfo"},
    {1088, "Windows DEVMODE"},
    {1089, "Auto save file path"},
    {1090, "Auto save format"},
    {1091, "Path selection state"},
    {2999, "Name of clipping path"},
    {10000, "Print flags information"},
};

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run and needs no
// copy.
std::optional<std::string_view> Find(uint16_t id) {
    // Finds the first entry whose id is not below the wanted one, which is the match only if the
    // ids are equal.
    const auto* it = std::lower_bound(std::begin(Labels), std::end(Labels), id,
                                      [](const auto& entry, uint16_t key) { return entry.first < key; });
    // The end test has to come first, as the end has no entry to look at. For 1023 the search
    // stops at 1024 and the ids differ, so nothing is returned; for 10001 it stops at the end.
    if (it == std::end(Labels) || it->first != id) return std::nullopt;
    return it->second;
}

}  // namespace zamo::psd::PsdResourceLabels
