/*
 * Counts the pictures in a file by walking its container structure, with one counter per format.
 * The extension, not the content, chooses the counter. A counter answers 0 for bytes it cannot
 * open or parse, and Count raises that to 1. The path version tests the extension before it reads
 * the file.
 */
#include "io/FilePictures.h"

#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/FileExtension.h"
#include "io/library/GifMemoryInput.h"
#include "io/tiff/TiffMemoryFile.h"

namespace zamo::FilePictureCount {
namespace {

// No file of several pictures the system reads is larger.
constexpr uint64_t MaxFileBytes = uint64_t{4} << 30;

// A GIF's images, found by stepping over their data blocks undecoded.
class GifWalk {
public:
    explicit GifWalk(std::span<const uint8_t> bytes) : input_(bytes) {}

    // Each failure inside the loop breaks out instead of returning, so that the handle is closed
    // and the images found so far are kept.
    int32_t Images() {
        int error = 0;
        GifFileType* gif = input_.Open(error);
        if (!gif) return 0;
        int32_t images = 0;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
            GifByteType* block = nullptr;
            if (type == IMAGE_DESC_RECORD_TYPE) {
                int codeSize = 0;
                if (DGifGetImageDesc(gif) == GIF_ERROR || DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) break;
                // Counted once its first data block is read, so an image whose later data breaks
                // off still counts.
                ++images;
                // giflib sets the block to null at the terminator that ends the data.
                while (block && DGifGetCodeNext(gif, &block) == GIF_OK) {}
                // A block left over means that reading failed before the terminator; the position
                // in the stream is then unreliable, so the walk stops.
                if (block) break;
            } else if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
                // Extensions, such as comments or frame delays, hold the same kind of block chain
                // and must be read through to reach the next record.
                while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {}
                if (block) break;
            }
        }
        DGifCloseFile(gif, nullptr);
        return images;
    }

private:
    GifMemoryInput input_;
};

int32_t WebpFrames(std::span<const uint8_t> bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    // The partial demuxer also accepts a file that is cut short and then reports the frames seen
    // so far.
    WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
    if (!demux) return 0;
    const auto frames = static_cast<int32_t>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    WebPDemuxDelete(demux);
    return frames;
}

// The icon directory's entry count, of the entries that lie in the file.
int32_t IconEntries(std::span<const uint8_t> bytes) {
    constexpr size_t HeaderSize = 6, EntrySize = 16;
    if (bytes.size() < HeaderSize || LoadU16LE(bytes.data()) != 0 || LoadU16LE(bytes.data() + 2) != 1) return 0;
    const size_t declared = LoadU16LE(bytes.data() + 4);
    // With 5 entries declared in a file of 46 bytes, (46 - 6) / 16 = 2 entries fit, so the count
    // is 2. The size test above keeps the subtraction from wrapping.
    return static_cast<int32_t>(std::min(declared, (bytes.size() - HeaderSize) / EntrySize));
}

int32_t TiffPages(std::span<const uint8_t> bytes) {
    try {
        const TiffMemoryFile file(bytes, "TIFF");
        // The directory count is unsigned, so it is capped before the cast to keep the result from
        // turning negative.
        return static_cast<int32_t>(std::min<tdir_t>(TIFFNumberOfDirectories(file.Tiff()), INT32_MAX));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::optional<PictureKind> KindOf(std::string_view extension) {
    const std::string lower = ToLowerInvariant(extension);
    if (lower == "gif" || lower == "webp") return PictureKind::Frames;
    if (lower == "ico") return PictureKind::Sizes;
    if (lower == "tif" || lower == "tiff") return PictureKind::Pages;
    return std::nullopt;
}

// The branches must match KindOf: an extension added there without a branch here would be counted
// as a TIFF.
std::optional<FilePictures> Count(std::span<const uint8_t> bytes, std::string_view extension) {
    const std::optional<PictureKind> kind = KindOf(extension);
    if (!kind) return std::nullopt;
    const std::string lower = ToLowerInvariant(extension);
    int32_t count = 0;
    if (lower == "gif")
        count = GifWalk(bytes).Images();
    else if (lower == "webp")
        count = WebpFrames(bytes);
    else if (lower == "ico")
        count = IconEntries(bytes);
    else
        count = TiffPages(bytes);
    // Bytes that do not match their extension still report one picture.
    return FilePictures{*kind, std::max(count, 1)};
}

std::optional<FilePictures> CountInFile(const std::filesystem::path& path) {
    // The view points into the path's own string, which outlives this call.
    const std::string_view extension = TrimLeadingDots(PathExtension(path.native()));
    if (!KindOf(extension)) return std::nullopt;
    try {
        // The bytes live only until Count returns, which is enough, as the result holds just a
        // kind and a number.
        return Count(ReadFileBytes(path, MaxFileBytes), extension);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo::FilePictureCount
