/*
 * Decodes JPEG data in memory to RGBA rows and encodes RGBA pixels to JPEG through libjpeg's C
 * interface. Fatal library errors return by longjmp, so each method that can meet one arms its own
 * setjmp first. Decoding runs ReadHeader, then ReduceToFit if a smaller result will do, then
 * DecodeInto, all on one decompress object. The output buffer must be sized from DecodedWidth and
 * DecodedHeight, which a reduction changes. Truncation is not fatal: the message hook notes it in
 * the shared ErrorManager, and DecodeInto reports it after the last row.
 */
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "core/Errors.h"
#include "io/EncoderArguments.h"
#include "io/library/FormatDecoder.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/library/LibraryRasterCodecLimits.h"

namespace zamo::LibraryRasterCodec {
namespace {

struct ErrorManager {
    // Must stay the first member: the library hands back a pointer to this base, and the callbacks
    // cast it to the whole ErrorManager.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    bool Truncated = false;
    // The rows handed out when the data ran out: the decoder makes up the
    // rest from nothing.
    JDIMENSION RowsBeforeEnd = 0;
};

// The library requires that error_exit never return. The jump runs no destructors, so nothing that
// owns memory should be created between a setjmp and the calls it guards.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1); }

// Warnings are not printed. libjpeg's memory source reports the end of a
// truncated file as a warning and goes on with an inserted end marker.
void OnMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Negative levels are warnings, others are trace messages. Only the first end-of-data warning
    // counts, so the row number noted below is not overwritten by later ones.
    if (level >= 0 || errors->Base.msg_code != JWRN_JPEG_EOF || errors->Truncated) return;
    errors->Truncated = true;
    if (!info->is_decompressor) return;
    // A progressive file is read whole before the first row, so no row of
    // it is complete.
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    errors->RowsBeforeEnd = decompress->progressive_mode ? 0 : decompress->output_scanline;
}

// Must run before the jpeg_create call, which can itself raise an error. The library keeps the
// returned pointer, so the ErrorManager has to live as long as the codec object.
jpeg_error_mgr* InstallErrors(ErrorManager& errors) {
    jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnError;
    errors.Base.emit_message = OnMessage;
    return &errors.Base;
}

// The Orientation entry (tag 274, one SHORT of 1 to 8) of the first image
// directory of an APP1 segment's EXIF data; 0 when the segment holds no EXIF
// data or no such entry, or the entry lies outside the segment.
uint16_t ExifOrientation(std::span<const uint8_t> app1) {
    // The TIFF data follows the six-byte Exif signature, and offsets inside it count from its own
    // start. The size check also covers its 8-byte header, which the reads below need.
    constexpr size_t tiffAt = 6;
    if (app1.size() < tiffAt + 8 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0) return 0;
    const std::span<const uint8_t> tiff = app1.subspan(tiffAt);
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
    // Neither reader checks bounds; each caller must first make sure the bytes are there.
    const auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](size_t at) {
        return little ? uint32_t{u16(at)} | uint32_t{u16(at + 2)} << 16 : uint32_t{u16(at)} << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return 0;
    // Held in 64 bits so that adding 2 to an offset near the 32-bit limit cannot wrap and pass the
    // check.
    const uint64_t directory = u32(4);
    if (directory + 2 > tiff.size()) return 0;
    const uint16_t entries = u16(static_cast<size_t>(directory));
    // Entries are 12 bytes: tag, type, count, then a 4-byte value field. A directory cut short
    // still has its whole entries searched.
    for (uint64_t i = 0, at = directory + 2; i < entries && at + 12 <= tiff.size(); ++i, at += 12) {
        const auto entry = static_cast<size_t>(at);
        if (u16(entry) != 274) continue;
        // A single SHORT fills the first two bytes of the value field in either byte order, so it
        // is read as 16 bits, not 32.
        const uint16_t value = u16(entry + 8);
        return u16(entry + 2) == 3 && u32(entry + 4) == 1 && value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

class JpegDecoder final : public FormatDecoder {
public:
    explicit JpegDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ~JpegDecoder() override {
        if (created_) jpeg_destroy_decompress(&info_);
    }

    bool ReadHeader() override {
        info_.err = InstallErrors(errors_);
        if (setjmp(errors_.Jump)) return false;
        jpeg_create_decompress(&info_);
        // Set only once creation has returned, so the destructor does not destroy an object that
        // was never set up.
        created_ = true;
        jpeg_mem_src(&info_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
        // Markers are dropped unless saving is asked for before the header is read. The limit of
        // 0xFFFF keeps a segment whole.
        jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
        if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
        for (jpeg_saved_marker_ptr marker = info_.marker_list; marker; marker = marker->next)
            if (marker->marker == JPEG_APP0 + 1) {
                // A file can hold several APP1 segments, XMP among them, so the search goes on
                // until one gives an orientation; with none it stays 1.
                const uint16_t found = ExifOrientation({marker->data, marker->data_length});
                if (found != 0) {
                    orientation_ = found;
                    break;
                }
            }
        // The library converts YCCK to CMYK but not CMYK to RGB, so both come out as inks and
        // InksToRgba does the rest.
        cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
        info_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_RGBA;
        return true;
    }

    uint16_t Orientation() const override { return orientation_; }
    uint32_t Width() const override { return info_.image_width; }
    uint32_t Height() const override { return info_.image_height; }

    // libjpeg-turbo scales by n/8 inside the inverse transform; the powers of
    // two below one are the cheap ones.
    void ReduceToFit(uint32_t boxWidth, uint32_t boxHeight) override {
        if (boxWidth < 1 || boxHeight < 1) return;
        const double scale = std::min(double(boxWidth) / info_.image_width, double(boxHeight) / info_.image_height);
        if (!(scale < 1)) return;
        const double wantWidth = std::ceil(scale * info_.image_width),
                     wantHeight = std::ceil(scale * info_.image_height);
        // Takes the strongest reduction that is still no smaller than the fitted size. For 4000 x
        // 3000 in a 1000 x 1000 box the fitted size is 1000 x 750: 1/8 gives 500 x 375, too small,
        // and 1/4 gives exactly that. If none is large enough, the image stays at full size.
        for (const unsigned denominator : {8u, 4u, 2u}) {
            // The sides the library gives at 1/denominator, rounded up.
            const double width = std::ceil(double(info_.image_width) / denominator);
            const double height = std::ceil(double(info_.image_height) / denominator);
            if (width >= wantWidth && height >= wantHeight) {
                info_.scale_num = 1;
                info_.scale_denom = denominator;
                break;
            }
        }
        if (setjmp(errors_.Jump)) {
            // With reduced_ still false, the decoded size stays that of the full image.
            info_.scale_denom = 1;
            return;
        }
        jpeg_calc_output_dimensions(&info_);
        reduced_ = true;
    }
    uint32_t DecodedWidth() const override { return reduced_ ? info_.output_width : info_.image_width; }
    uint32_t DecodedHeight() const override { return reduced_ ? info_.output_height : info_.image_height; }

    // Huffman coding spends at least one bit on every 8 x 8 block of a
    // full-resolution component. Arithmetic coding has no such floor.
    bool DataCanHoldImage() const override {
        if (info_.arith_code) return true;
        const uint64_t blocks = (uint64_t{info_.image_width} + 7) / 8 * ((uint64_t{info_.image_height} + 7) / 8);
        // A 1000 x 1000 image has 125 x 125 = 15625 blocks, so it needs at least 1954 bytes.
        return blocks <= static_cast<uint64_t>(bytes_.size()) * 8;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        const size_t stride = static_cast<size_t>(DecodedWidth()) * 4;
        if (cmyk_) inkRow_.resize(stride);
        if (setjmp(errors_.Jump)) return CodecResult::ErrorInInput;
        jpeg_start_decompress(&info_);
        while (info_.output_scanline < info_.output_height) {
            uint8_t* row = rgba + static_cast<size_t>(info_.output_scanline) * stride;
            JSAMPROW target = cmyk_ ? inkRow_.data() : row;
            // A truncated file still yields all its rows here, the missing part made up by the
            // library, so only the Truncated flag tells it from a complete one.
            if (jpeg_read_scanlines(&info_, &target, 1) != 1) break;
            if (cmyk_) InksToRgba(inkRow_.data(), row, DecodedWidth(), info_.saw_Adobe_marker != 0);
        }
        return errors_.Truncated ? CodecResult::IncompleteInput : CodecResult::Success;
    }

    // Meaningful after an IncompleteInput result; it stays 0 when the data did not run out.
    uint32_t RowsDecoded() const override { return errors_.RowsBeforeEnd; }

private:
    // Adobe's writers store CMYK inverted (255 is no ink); other writers store
    // ink amounts. No colour profile is applied.
    static void InksToRgba(const uint8_t* inks, uint8_t* out, size_t width, bool inverted) {
        for (size_t x = 0; x < width; ++x, inks += 4, out += 4) {
            // Both conventions are turned into light left over, 255 meaning no ink. Colour 200
            // with black 128 gives (200 * 128 + 127) / 255 = 100, the 127 rounding to nearest.
            const unsigned k = inverted ? inks[3] : 255u - inks[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned ink = inverted ? inks[c] : 255u - inks[c];
                out[c] = static_cast<uint8_t>((ink * k + 127) / 255);
            }
            out[3] = 255;
        }
    }

    std::span<const uint8_t> bytes_;
    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
    bool created_ = false;
    bool cmyk_ = false;
    bool reduced_ = false;
    uint16_t orientation_ = 1;
    std::vector<uint8_t> inkRow_;
};

}  // namespace

std::unique_ptr<FormatDecoder> NewJpegDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<JpegDecoder>(bytes);
}

std::vector<uint8_t> EncodeJpeg(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t quality,
                                std::optional<double> ppi) {
    CheckEncoderArguments(rgba, width, height, MaxSide, DimensionMessage);
    const int clamped = ClampQuality(quality);

    // Zeroed so that jpeg_destroy_compress below also works when creation itself failed.
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = InstallErrors(errors);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool encoded = false;
    if (!setjmp(errors.Jump)) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 4;
        // The library skips the fourth byte, so alpha is lost and transparent pixels keep their
        // stored colour.
        info.in_color_space = JCS_EXT_RGBA;
        // Needs the input colour space set above, and resets quality and density, so those must be
        // set after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, clamped, TRUE);
        if (ppi && *ppi > 0) {
            // The field is 16 bits and 0 is no usable density: 0.4 is raised to 1 and 70000 cut to
            // 65535. Unit 1 below means dots per inch.
            const auto density = static_cast<UINT16>(std::clamp(std::round(*ppi), 1.0, 65535.0));
            info.density_unit = 1;
            info.X_density = density;
            info.Y_density = density;
        }
        jpeg_start_compress(&info, TRUE);
        const size_t stride = static_cast<size_t>(width) * 4;
        while (info.next_scanline < info.image_height) {
            // The library's row type is not const, but compression only reads the pixels.
            auto row = const_cast<JSAMPROW>(rgba.data() + static_cast<size_t>(info.next_scanline) * stride);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // Set last, after jpeg_finish_compress has stored the final buffer and size, so the copy
        // below sees a complete file.
        encoded = true;
    }
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> file;
    if (encoded) file.assign(buffer, buffer + size);
    std::free(buffer);
    if (!encoded) throw ZamoException("Skia refused to encode the image as JPEG.");
    return file;
}

}  // namespace zamo::LibraryRasterCodec
