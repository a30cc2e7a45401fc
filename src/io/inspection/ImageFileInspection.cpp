/*
 * Gathers facts, metadata rows and warnings about an image file, starting from its path. Inspect
 * records the file-system facts first, then InspectByExtension picks one reader by the extension.
 * The raster, Zamo and KRA readers each work on their own copy of those facts, add the detected
 * format and move the copy into their result. An exception from a reader becomes a warning beside
 * the facts Inspect still holds, except std::bad_alloc, which passes through to the caller.
 */
#include "io/inspection/ImageFileInspection.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/FileExtension.h"
#include "io/inspection/ImageContainer.h"
#include "io/inspection/ImageMetadataReader.h"
#include "io/inspection/MetadataFacts.h"
#include "io/inspection/ModelNames.h"
#include "io/inspection/PsdFileInspection.h"
#include "io/native/ZamoNativeCodec.h"

namespace zamo::ImageFileInspection {
namespace {

// No file inspected whole is larger.
constexpr uint64_t MaxFileBytes = uint64_t{4} << 30;

// Joins the whole seconds and the nanosecond part into one time since the epoch, cut to the
// clock's own precision: tv_sec 10 with tv_nsec 500000000 gives 10.5 seconds.
std::chrono::system_clock::time_point ToTimePoint(const struct statx_timestamp& t) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

FileFacts ReadFileFacts(std::string_view path) {
    FileFacts facts;
    facts.Path = std::string(path);
    facts.FileName = std::string(PathFileName(path));
    // Lower case and without leading dots, so ".PNG" becomes "png"; InspectByExtension compares
    // exactly and depends on this form.
    facts.Extension = ToLowerInvariant(TrimLeadingDots(PathExtension(path)));
    // The creation time is the file system's birth time, which not every
    // file system records; a file that cannot be examined keeps no sizes or times.
    struct statx info {};
    // A relative path starts from the current directory, and flags of 0 follow symbolic links, so
    // the facts are those of the target. A directory is handled like a failed call.
    if (::statx(AT_FDCWD, facts.Path.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) == 0 &&
        !S_ISDIR(info.stx_mode)) {
        // statx can succeed without filling every requested field. stx_mask tells which ones hold
        // values; the others keep their defaults.
        if (info.stx_mask & STATX_SIZE) facts.ByteSize = static_cast<int64_t>(info.stx_size);
        if (info.stx_mask & STATX_MTIME) facts.ModifiedUtc = ToTimePoint(info.stx_mtime);
        if (info.stx_mask & STATX_BTIME) facts.CreatedUtc = ToTimePoint(info.stx_btime);
    }
    return facts;
}

// A result with the file facts and one warning only; the image facts and metadata rows stay at
// their defaults.
FileInspection WithWarning(FileFacts file, std::string warning) {
    FileInspection result;
    result.File = std::move(file);
    result.Warnings.push_back(std::move(warning));
    return result;
}

std::vector<uint8_t> ReadWhole(const FileFacts& file) { return ReadFileBytes(file.Path, MaxFileBytes); }

// The containers given to exiv2 for their metadata (of the icons it reads
// none, and says so); the others it knows by no signature at all.
bool HoldsExiv2Metadata(EncodedImageFormat format) {
    switch (format) {
        case EncodedImageFormat::Bmp:
        case EncodedImageFormat::Gif:
        case EncodedImageFormat::Ico:
        case EncodedImageFormat::Jpeg:
        case EncodedImageFormat::Png:
        case EncodedImageFormat::Tiff:
        case EncodedImageFormat::Webp: return true;
        default: return false;
    }
}

// Needs the container to be recognised; what follows may fail in part and still give a result. A
// header fault or unreadable metadata adds a warning, and the facts found so far are kept.
FileInspection InspectRaster(FileFacts file) {
    const std::vector<uint8_t> bytes = ReadWhole(file);
    const std::optional<RecognisedContainer> container = ImageContainer::Recognise(bytes, file.Extension);
    if (!container) return WithWarning(std::move(file), "Container format could not be recognised.");

    FileInspection result;
    const std::string format = ImageContainer::FormatDisplayName(container->Format);
    result.Metadata.push_back({"File", "Container format", format, std::nullopt});
    result.Metadata.push_back({"File", "File extensions", file.Extension, std::nullopt});
    if (!container->HeaderFault.empty())
        result.Warnings.push_back("The " + format + " header could not be read: " + container->HeaderFault);

    std::vector<MetadataDirectory> directories;
    try {
        // A header its own decoder refuses has said what is wrong with the file.
        if (HoldsExiv2Metadata(container->Format) && container->HeaderFault.empty())
            directories = ImageMetadataReader::Read(bytes);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The assignment to directories did not happen, so the list is still empty and the
        // container's own facts are reported without metadata.
        result.Warnings.push_back("Metadata could not be read: " + DescribeException(std::current_exception()));
    }
    // Must run before the assignments below: it fills result.Image from the metadata, and the
    // container's values then replace what they overlap.
    MetadataFacts::Gather(directories, result.Metadata, result.Image);
    result.Image.Width = static_cast<int32_t>(container->Width);
    result.Image.Height = static_cast<int32_t>(container->Height);
    // The decoder's reading of the header stands above what metadata says.
    if (container->BitsPerChannel) result.Image.BitDepth = container->BitsPerChannel;
    // Without a channel count from the decoder, whatever the metadata gave stays in place; the bit
    // depth above works the same way.
    if (container->Channels) result.Image.ChannelCount = container->Channels;
    // Tests whether the decoder knows the answer, not what it is, so a known false also replaces
    // the metadata's value.
    if (container->HasAlpha) result.Image.HasAlpha = *container->HasAlpha;

    // Set on the local copy before it is moved into the result; a result returned earlier with a
    // warning has no detected format from here.
    file.DetectedFormat = format;
    result.File = std::move(file);
    return result;
}

// Loads the whole document through the native codec, so the values are the loaded ones. A load
// that throws is turned into a warning by Inspect.
FileInspection InspectZamo(FileFacts file) {
    const NativeDocumentResult document = ZamoNativeCodec::LoadNativeDocument(std::filesystem::path(file.Path));
    FileInspection result;
    const auto row = [&](std::string name, std::string value) {
        result.Metadata.push_back({"Zamo", std::move(name), std::move(value), std::nullopt});
    };
    row("Document name", document.Name);
    row("Color mode", ToString(document.ColorMode));
    row("Bits per channel", ToString(document.BitsPerChannel));
    // Tests for presence, so an id of 0 is shown as "0" and not as "(none)".
    row("Active layer id", document.ActiveLayerId ? std::to_string(*document.ActiveLayerId) : "(none)");
    row("Palette entries", std::to_string(document.Palette.size()));
    if (document.Preview)
        row("Embedded preview", std::to_string(document.Preview->Width) + "x" +
                                    std::to_string(document.Preview->Height) + " (" +
                                    std::to_string(document.Preview->Bytes.size()) + " bytes)");

    ImageFacts& image = result.Image;
    image.Width = static_cast<int32_t>(document.CanvasWidth);
    image.Height = static_cast<int32_t>(document.CanvasHeight);
    image.BitDepth = BitsToDepth(document.BitsPerChannel);
    image.ColorMode = document.ColorMode;
    // Zero or a negative resolution counts as not known and leaves the field at its default.
    if (document.ResolutionPpi > 0) image.ResolutionPpi = document.ResolutionPpi;
    image.LayerCount = static_cast<int32_t>(document.Layers.size());
    // Set for every native document without looking at its pixels.
    image.HasAlpha = true;

    file.DetectedFormat = "Zamo";
    result.File = std::move(file);
    return result;
}

// Takes its facts from the imported layers: the size is that of the first one, and stays at its
// default when the list is empty or the first entry is null.
FileInspection InspectKra(FileFacts file, const IKraLayerImporter* kra) {
    // Thrown rather than returned as a warning, because Inspect's handler adds the file name and
    // keeps the file facts.
    if (!kra) throw NotSupportedError("KRA files cannot be read by this build.");
    const LayerList layers = kra->ImportKra(file.Path);
    FileInspection result;
    result.Metadata.push_back({"KRA", "Imported layers", std::to_string(layers.size()), std::nullopt});
    if (!layers.empty() && layers.front()) {
        result.Image.Width = static_cast<int32_t>(layers.front()->Width);
        result.Image.Height = static_cast<int32_t>(layers.front()->Height);
    }
    result.Image.LayerCount = static_cast<int32_t>(layers.size());
    result.Image.HasAlpha = true;
    file.DetectedFormat = "KRA";
    result.File = std::move(file);
    return result;
}

// Takes the facts by const reference and lets the readers copy them, so the caller's object stays
// whole if a reader throws after moving its copy.
FileInspection InspectByExtension(const FileFacts& file, const IKraLayerImporter* kra) {
    const std::string& extension = file.Extension;
    if (extension == "zamo" || extension == "durv" || extension == "dq") return InspectZamo(file);
    if (extension == "kra") return InspectKra(file, kra);
    if (extension == "psd" || extension == "psb") return PsdFileInspection::Inspect(ReadWhole(file), file);
    return InspectRaster(file);
}

}  // namespace

FileInspection Inspect(std::string_view path, const IKraLayerImporter* kra) {
    if (IsNullOrWhiteSpace(path)) {
        FileInspection result;
        result.Warnings.push_back("Document has no backing file on disk.");
        return result;
    }
    FileFacts file = ReadFileFacts(path);
    // Decided before any content is read: a file without an extension is not tried as a raster,
    // even if its bytes would identify it.
    if (file.Extension.empty())
        return WithWarning(std::move(file), "File has no extension; container format is unknown.");
    try {
        return InspectByExtension(file, kra);
    } catch (const std::bad_alloc&) {
        // Must come before the catch-all handler, which would otherwise turn running out of memory
        // into a warning.
        throw;
    } catch (...) {
        return WithWarning(file,
                           "Reading '" + file.FileName + "' failed: " + DescribeException(std::current_exception()));
    }
}

}  // namespace zamo::ImageFileInspection
