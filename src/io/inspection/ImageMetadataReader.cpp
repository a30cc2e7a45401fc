/*
 * Collects an image's metadata as directories of named text tags. Read lets exiv2 parse the bytes,
 * then adds the EXIF, IPTC and XMP entries, each to the directory found or opened by
 * DirectoryNamed, and after them the ICC profile. The directories built from the PNG or JPEG
 * header come last. Failures inside the exiv2 part leave as the program's own exceptions, so
 * callers need not know exiv2's types.
 */
#include "io/inspection/ImageMetadataReader.h"

#include <cctype>
#include <climits>
#include <exiv2/exiv2.hpp>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "io/Exiv2Setup.h"
#include "io/inspection/IccProfileDirectory.h"
#include "io/inspection/ImageHeaderDirectories.h"
#include "io/inspection/InspectionText.h"

namespace zamo::ImageMetadataReader {
namespace {

// Longer descriptions (binary blobs printed as numbers) are cut.
constexpr size_t MaxDescription = 256;

// "XResolution" gives "X Resolution", "GPSLatitudeRef" "GPS Latitude Ref".
std::string SplitWords(std::string_view name) {
    std::string words;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (i > 0 && std::isupper(c)) {
            const auto before = static_cast<unsigned char>(name[i - 1]);
            const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
            // A capital opens a word after a lower-case letter or digit, or when it ends a run of
            // capitals and a lower-case letter follows. In "GPSLatitude" the P and S stay joined,
            // while the L is split off because "a" follows.
            if (std::islower(before) || std::isdigit(before) || (std::isupper(before) && nextLower)) words += ' ';
        }
        words += name[i];
    }
    return words;
}

// Appends to the directory of that name, opening it at the end when new.
MetadataDirectory& DirectoryNamed(std::vector<MetadataDirectory>& directories, const std::string& name) {
    // The returned reference points into the vector, so it holds only until another directory is
    // added; use it at once, as Read does. Directories keep the order in which their names first
    // appear.
    for (auto& directory : directories)
        if (directory.Name == name) return directory;
    return directories.emplace_back(MetadataDirectory{name, {}});
}

// Maker groups are recognised by exiv2's own list; other groups get the prefix, so "Photo" becomes
// "Exif Photo".
std::string ExifDirectoryName(const std::string& group) {
    if (group == "GPSInfo") return "GPS";
    if (Exiv2::ExifTags::isMakerGroup(group)) return group + " Makernote";
    return "Exif " + group;
}

std::string UnitName(long unit) {
    if (unit == 2) return "Inch";
    if (unit == 3) return "Centimeter";
    return "(No unit)";
}

// The resolution unit of an IFD; EXIF's default is inches.
long ResolutionUnitOf(const Exiv2::ExifData& exif, const std::string& group) {
    // Looks in the same group as the resolution tag, since each IFD can declare its own unit.
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif." + group + ".ResolutionUnit"));
    return unit == exif.end() || unit->count() == 0 ? 2 : unit->toLong();
}

// Gives resolution tags a fixed wording and leaves the rest to exiv2. A value of 300/1 with unit 2
// becomes "300 dots per inch".
std::string ExifDescription(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif) {
    const std::string tag = datum.tagName();
    if (datum.count() > 0 && tag == "ResolutionUnit") return UnitName(datum.toLong());
    if (datum.count() > 0 && (tag == "XResolution" || tag == "YResolution")) {
        const Exiv2::Rational value = datum.toRational();
        // A zero denominator cannot be divided, so such a value falls through to exiv2's own text
        // below.
        if (value.second != 0) {
            const long unit = ResolutionUnitOf(exif, datum.groupName());
            const std::string number = FormatTrimmed(static_cast<double>(value.first) / value.second, 4);
            if (unit == 2) return number + " dots per inch";
            if (unit == 3) return number + " dots per centimeter";
            return number + " dots";
        }
    }
    // The whole EXIF set is passed along because exiv2 needs other tags to interpret some values.
    return datum.print(&exif);
}

// The pointers between IFDs are structure, not metadata.
bool IsIfdPointer(const std::string& key) {
    return key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag";
}

// Every tag added by Read's exiv2 loops passes through here, so each description is a single line
// of limited length.
void Add(MetadataDirectory& directory, std::string name, const std::string& description) {
    directory.Tags.push_back({std::move(name), InspectionText::DisplayLine(description, MaxDescription)});
}

}  // namespace

std::vector<MetadataDirectory> Read(std::span<const uint8_t> bytes) {
    InitialiseExiv2();
    // exiv2 takes the size as a long, so a larger size would not survive the cast below.
    if (bytes.size() > LONG_MAX) throw IoError("The file is too large to read its metadata.");
    std::vector<MetadataDirectory> directories;
    try {
        const auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        image->readMetadata();

        const Exiv2::ExifData& exif = image->exifData();
        for (const Exiv2::Exifdatum& datum : exif) {
            if (IsIfdPointer(datum.key())) continue;
            Add(DirectoryNamed(directories, ExifDirectoryName(datum.groupName())), SplitWords(datum.tagName()),
                ExifDescription(datum, exif));
        }
        for (const Exiv2::Iptcdatum& datum : image->iptcData())
            Add(DirectoryNamed(directories, "IPTC"), SplitWords(datum.tagName()), datum.print());
        // XMP names keep their prefix and are not split into words, for example "dc:title".
        for (const Exiv2::Xmpdatum& datum : image->xmpData())
            Add(DirectoryNamed(directories, "XMP"), datum.groupName() + ":" + datum.tagName(), datum.print());
        if (image->iccProfileDefined()) {
            // The buffer belongs to image, so the profile must be described while image is still
            // alive.
            const Exiv2::DataBuf* icc = image->iccProfile();
            directories.push_back(
                IccProfileDirectory::Describe(std::span<const uint8_t>(icc->pData_, static_cast<size_t>(icc->size_))));
        }
    } catch (const Exiv2::AnyError& error) {
        throw IoError(error.what());
    } catch (const Exception&) {
        // Keeps the program's own errors, such as one thrown while describing the profile, from
        // being wrapped again by the next handler.
        throw;
    } catch (const std::exception& error) {
        // exiv2 also lets the standard library's errors out (overflow,
        // range, allocation) on damaged files.
        throw IoError(error.what());
    }
    // Reached only when the exiv2 part succeeded; if it throws, the header directories are not
    // returned either.
    for (MetadataDirectory& directory : ImageHeaderDirectories::Read(bytes))
        directories.push_back(std::move(directory));
    return directories;
}

}  // namespace zamo::ImageMetadataReader
