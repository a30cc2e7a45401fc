/*
 * Turns the directories a metadata reader reports into display rows and picture facts in a single
 * walk. GroupFor decides whether a directory's tags become rows, while the facts are looked for in
 * grouped and ungrouped directories alike. Gather keeps its candidates in locals and writes the
 * ImageFacts and the derived "File" rows after the last tag, because a unit or colour type tag may
 * follow the number it affects.
 */
#include "io/inspection/MetadataFacts.h"

#include <cstdint>

#include "core/Unicode.h"
#include "io/inspection/InspectionText.h"

namespace zamo::MetadataFacts {
namespace {

// Only the text is lowered, so the word must be passed in lower case.
bool Contains(std::string_view text, std::string_view word) {
    return ToLowerInvariant(text).find(word) != std::string::npos;
}

void AddFileRow(std::vector<MetadataEntry>& rows, std::string name, std::string value) {
    rows.push_back({"File", std::move(name), std::move(value), std::nullopt});
}

}  // namespace

std::optional<std::string> GroupFor(std::string_view directoryName) {
    if (StartsWithIgnoreCase(directoryName, "exif") || StartsWithIgnoreCase(directoryName, "gps")) return "EXIF";
    if (StartsWithIgnoreCase(directoryName, "iptc")) return "IPTC";
    if (StartsWithIgnoreCase(directoryName, "xmp")) return "XMP";
    if (StartsWithIgnoreCase(directoryName, "icc")) return "ICC";
    return std::nullopt;
}

void Gather(const std::vector<MetadataDirectory>& directories, std::vector<MetadataEntry>& rows, ImageFacts& image) {
    std::optional<int32_t> bitDepth, channels;
    std::optional<double> resolution;
    bool alpha = false, centimetres = false;

    for (const MetadataDirectory& directory : directories) {
        const std::optional<std::string> group = GroupFor(directory.Name);
        for (const MetadataTag& tag : directory.Tags) {
            if (!tag.Description || tag.Description->empty()) continue;
            const std::string& description = *tag.Description;
            if (group)
                rows.push_back({*group, tag.Name, InspectionText::DisplayLine(description, SIZE_MAX), std::nullopt});

            if (tag.Name == "Bits Per Sample" || tag.Name == "Bit Depth") {
                // A description without a number leaves the value unset, so a later matching tag
                // can still supply it.
                if (!bitDepth) bitDepth = InspectionText::FirstInteger(description);
            } else if (tag.Name == "Samples Per Pixel") {
                if (!channels) channels = InspectionText::FirstInteger(description);
            } else if (tag.Name == "Color Type") {
                if (Contains(description, "alpha")) alpha = true;
            } else if (tag.Name == "X Resolution") {
                if (!resolution) resolution = InspectionText::FirstDouble(description);
            } else if (tag.Name == "Resolution Unit") {
                centimetres = Contains(description, "centimeter");
            }
        }
    }

    // Products in 64 bits: the numbers come from the file.
    if (channels) {
        // Three channels without a declared depth give 24 bits per pixel; four channels at 16 bits
        // give 64 and also set alpha.
        if (!bitDepth) bitDepth = 8;
        if (*channels > 3) alpha = true;
        AddFileRow(rows, "Bits per pixel", std::to_string(int64_t{*bitDepth} * *channels));
        image.ChannelCount = channels;
    } else if (bitDepth && *bitDepth > 0) {
        // Depth alone still gives a total: 8 bits make 24, or 32 when a colour type mentioned
        // alpha.
        image.ChannelCount = alpha ? 4 : 3;
        AddFileRow(rows, "Bits per pixel", std::to_string(int64_t{*bitDepth} * *image.ChannelCount));
    }
    // An inch is 2.54 centimetres, so 100 pixels per centimetre become 254 per inch.
    if (resolution && centimetres) {
        *resolution *= 2.54;
        AddFileRow(rows, "Resolution unit", "pixels per centimeter");
    }
    // A zero or negative resolution is reported as absent.
    image.ResolutionPpi = resolution && *resolution > 0 ? resolution : std::nullopt;
    image.BitDepth = bitDepth;
    image.LayerCount = 1;
    image.HasAlpha = alpha;
    image.ColorMode.reset();
}

}  // namespace zamo::MetadataFacts
