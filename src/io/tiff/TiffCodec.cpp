#include "io/tiff/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Parallel.h"
#include "io/EncoderArguments.h"
#include "io/RgbaImageOps.h"
#include "io/tiff/TiffDirectoryProbe.h"
#include "io/tiff/TiffMemoryFile.h"

namespace zamo::TiffCodec {
namespace {

constexpr uint32_t RowsPerStrip = 64;
// The most RGBA bytes one band of the generic reader holds at a time.
constexpr uint64_t MaxBandBytes = uint64_t{64} << 20;

// The most bytes one stored byte of a strip or tile decodes to, or 0 for a
// compression that can describe a flat strip of any size in a few bytes.
uint64_t BestRatio(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;  // two bytes repeat one 128 times
        case COMPRESSION_LZW: return 2731;     // a 12-bit code stands for at most 4,096 bytes
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return 1032;  // one 258-byte match per two bits
        case COMPRESSION_JPEG: return 512;      // at least one bit per 8 x 8 block of a component
        default: return 0;
    }
}

// Refuses a file whose strips or tiles are too small for the pixels they
// declare, before libtiff decodes (and sizes buffers for) any of them.
void CheckStorageHoldsImage(TIFF* tiff, uint32_t height, size_t fileBytes) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t ratio = BestRatio(compression);
    if (ratio == 0) return;
    const bool tiled = TIFFIsTiled(tiff);
    const uint64_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const std::string kind = tiled ? "tile " : "strip ";
    // Every strip or tile has an offset and a byte count of at least two bytes each.
    if (count == 0 || count > fileBytes / 4 + 1)
        throw ZamoException("TIFF decode failed: the file cannot hold the " + std::to_string(count) + " " + kind +
                            "entries it declares");
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t needed = 0;
        if (tiled) {
            needed = TIFFTileSize64(tiff);
        } else {
            const uint32_t first = static_cast<uint32_t>(i % stripsPerPlane) * rowsPerStrip;
            needed = TIFFVStripSize64(tiff, std::min(rowsPerStrip, height - first));
        }
        const uint64_t stored = TIFFGetStrileByteCount(tiff, static_cast<uint32_t>(i));
        if (stored < (needed + ratio - 1) / ratio)
            throw ZamoException("TIFF decode failed: " + kind + std::to_string(i) + " holds " + std::to_string(stored) +
                                " bytes, too few for the " + std::to_string(needed) + " it declares");
    }
}

uint16_t CompressionOf(const ImageSaveOptions* options) {
    switch (options && options->TiffCompression ? *options->TiffCompression : 1) {
        case 0: return COMPRESSION_NONE;
        case 2: return COMPRESSION_ADOBE_DEFLATE;
        case 3: return COMPRESSION_PACKBITS;
        default: return COMPRESSION_LZW;
    }
}

// Straight colour from a premultiplied sample of a channel whose full scale is `max`.
uint32_t Unpremultiply(uint32_t color, uint32_t alpha, uint32_t max) {
    if (alpha == 0) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(max, (uint64_t{color} * max + alpha / 2) / alpha));
}

// Images libtiff's scanline interface delivers as they are: 8- or 16-bit
// unsigned RGB or grey, interleaved, in strips, top-left first. Everything
// else goes through libtiff's RGBA reader.
struct ScanlineLayout {
    uint16_t Bits = 8;
    uint16_t Samples = 1;
    uint16_t Colors = 1;
    bool HasAlpha = false;
    bool Premultiplied = false;
};

std::optional<ScanlineLayout> ScanlineLayoutOf(TIFF* tiff) {
    uint16_t bits = 0, samples = 0, planar = 0, format = 0, orientation = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
    if ((bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT)
        return std::nullopt;
    ScanlineLayout layout;
    layout.Bits = bits;
    layout.Samples = samples;
    if (photometric == PHOTOMETRIC_RGB) {
        layout.Colors = 3;
    } else if (photometric != PHOTOMETRIC_MINISBLACK) {
        return std::nullopt;
    }
    if (samples < layout.Colors || (samples > 1 && planar != PLANARCONFIG_CONTIG)) return std::nullopt;
    uint16_t extraCount = 0;
    uint16_t* extras = nullptr;
    if (samples > layout.Colors && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) && extraCount > 0) {
        // As libtiff's RGBA reader reads them: an unspecified extra sample
        // after three or more counts as associated alpha.
        const uint16_t kind = extras[0];
        layout.HasAlpha = kind == EXTRASAMPLE_ASSOCALPHA || kind == EXTRASAMPLE_UNASSALPHA ||
                          (kind == EXTRASAMPLE_UNSPECIFIED && samples > 3);
        layout.Premultiplied = layout.HasAlpha && kind != EXTRASAMPLE_UNASSALPHA;
    }
    return layout;
}

template <typename Sample>
void ConvertScanline(const uint8_t* line, const ScanlineLayout& layout, uint32_t width, uint8_t* out) {
    constexpr uint32_t max = std::numeric_limits<Sample>::max();
    const auto toByte = [](uint32_t v) { return static_cast<uint8_t>(max == 255 ? v : (v * 255 + max / 2) / max); };
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        Sample s[4] = {};
        std::memcpy(s, line + size_t{x} * layout.Samples * sizeof(Sample),
                    sizeof(Sample) * std::min<size_t>(layout.Samples, 4));
        const uint32_t alpha = layout.HasAlpha ? s[layout.Colors] : max;
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t v = s[layout.Colors == 3 ? c : 0];
            out[c] = toByte(layout.Premultiplied ? Unpremultiply(v, alpha, max) : v);
        }
        out[3] = toByte(alpha);
    }
}

void ConvertLine(const uint8_t* line, const ScanlineLayout& layout, uint32_t width, uint8_t* out) {
    if (layout.Bits == 8) {
        ConvertScanline<uint8_t>(line, layout, width, out);
    } else {
        ConvertScanline<uint16_t>(line, layout, width, out);
    }
}

// The RGBA bytes one target run of rows on the thread pool holds, and the
// most runs an image is cut into (each opens a handle of its own).
constexpr uint64_t RunBytes = uint64_t{256} << 10;
constexpr int64_t RunsPerThread = 4;

// Whether libtiff decodes each strip or tile of the file from the directory
// and its own bytes alone, so that handles of their own over the same bytes
// decode them as one handle reading them in turn does: the compressions
// this editor writes and new-style JPEG.
bool DecodesApart(TIFF* tiff) {
    if (IsForceSerial()) return false;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
        case COMPRESSION_NONE:
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_PACKBITS:
        case COMPRESSION_JPEG: return true;
        default: return false;
    }
}

// How many of `units` (strips or bands of unitBytes RGBA bytes each) a run
// decoded on the thread pool takes: about RunBytes of them, in no more than
// RunsPerThread runs a thread.
uint64_t UnitsPerRun(uint64_t units, uint64_t unitBytes) {
    const uint64_t byBytes = (RunBytes + unitBytes - 1) / std::max<uint64_t>(unitBytes, 1);
    const uint64_t runs = uint64_t{RunsPerThread} * static_cast<uint64_t>(PoolThreads());
    return std::max<uint64_t>({1, byBytes, (units + runs - 1) / runs});
}

// A run of rows decoded on the thread pool: its RGBA bytes, the first error
// libtiff reported while it decoded them and whether they all decoded.
struct Run {
    std::vector<uint8_t> Rgba;
    std::string Error;
    bool Failed = false;
    std::exception_ptr Thrown;
};

// Decodes `runs` runs of rows on the thread pool, each by decode(i, handle,
// run) through a handle of its own over the file's bytes, and joins their
// RGBA into rgba once all have decoded. The first run that fails fails the
// decode as one handle decoding the rows in turn would: with the first error
// libtiff reported up to there. A run decoding needs about workBytes beside
// its RGBA (its strip or tile and libtiff's raster); the runs in flight need
// no more than the generic reader's one band.
void DecodeRuns(TiffMemoryFile& file, std::span<const uint8_t> bytes, int64_t runs, uint64_t workBytes,
                std::string_view fallback, const std::function<void(int64_t, TiffMemoryFile&, Run&)>& decode,
                std::vector<uint8_t>& rgba) {
    std::vector<Run> decoded(static_cast<size_t>(runs));
    const int64_t inFlight = std::clamp<int64_t>(static_cast<int64_t>(MaxBandBytes / std::max<uint64_t>(workBytes, 1)),
                                                 1, std::min<int64_t>(runs, 2 * int64_t{PoolThreads()}));
    ParallelOrdered(
        runs, inFlight,
        [&](int64_t index) {
            Run& run = decoded[static_cast<size_t>(index)];
            try {
                TiffMemoryFile piece(bytes, "TIFF decode failed");
                // What opening it reported, the first handle reported too.
                piece.ForgetErrors();
                decode(index, piece, run);
                run.Error = piece.FirstError();
            } catch (...) {
                run.Thrown = std::current_exception();
            }
        },
        [&](int64_t index) {
            const Run& run = decoded[static_cast<size_t>(index)];
            if (run.Thrown) std::rethrow_exception(run.Thrown);
            file.NoteError(run.Error);
            if (run.Failed) file.Fail(fallback);
        });
    // Each run's bytes grew only as its rows decoded; the image's are
    // allocated once they all have.
    std::vector<size_t> at(decoded.size() + 1, 0);
    for (size_t i = 0; i < decoded.size(); ++i) at[i + 1] = at[i] + decoded[i].Rgba.size();
    rgba = NewLargeBuffer(at.back());
    ParallelFor(0, runs, [&](int64_t begin, int64_t end) {
        for (auto i = static_cast<size_t>(begin); i < static_cast<size_t>(end); ++i) {
            std::copy(decoded[i].Rgba.begin(), decoded[i].Rgba.end(),
                      rgba.begin() + static_cast<std::ptrdiff_t>(at[i]));
            decoded[i].Rgba = {};
        }
    });
}

// The scanlines in runs of whole strips on the thread pool; false when the
// file's strips do not decode apart or make a single run.
bool DecodeScanlinesApart(TiffMemoryFile& file, std::span<const uint8_t> bytes, const ScanlineLayout& layout,
                          uint32_t width, uint32_t height, tmsize_t lineBytes, std::vector<uint8_t>& rgba) {
    TIFF* tiff = file.Tiff();
    if (!DecodesApart(tiff)) return false;
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const uint64_t strips = (uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
    const uint64_t rowsPerRun = UnitsPerRun(strips, uint64_t{rowsPerStrip} * width * 4) * rowsPerStrip;
    const int64_t runs = static_cast<int64_t>((height + rowsPerRun - 1) / rowsPerRun);
    if (runs <= 1) return false;
    const size_t rowBytes = size_t{width} * 4;
    DecodeRuns(
        file, bytes, runs, uint64_t{rowsPerStrip} * static_cast<uint64_t>(lineBytes) * 2,
        "a scanline could not be read",
        [&](int64_t index, TiffMemoryFile& piece, Run& run) {
            const auto first = static_cast<uint32_t>(static_cast<uint64_t>(index) * rowsPerRun);
            const auto rows = static_cast<uint32_t>(std::min<uint64_t>(rowsPerRun, height - first));
            if (TIFFScanlineSize(piece.Tiff()) != lineBytes) {
                run.Failed = true;
                return;
            }
            std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
            for (uint32_t y = 0; y < rows; ++y) {
                if (TIFFReadScanline(piece.Tiff(), line.data(), first + y, 0) < 0) {
                    run.Failed = true;
                    return;
                }
                // Grown row by row, as the whole image is read in turn.
                run.Rgba.resize(run.Rgba.size() + rowBytes);
                ConvertLine(line.data(), layout, width, run.Rgba.data() + size_t{y} * rowBytes);
            }
        },
        rgba);
    return true;
}

void DecodeScanlines(TiffMemoryFile& file, std::span<const uint8_t> bytes, const ScanlineLayout& layout, uint32_t width,
                     uint32_t height, std::vector<uint8_t>& rgba) {
    TIFF* tiff = file.Tiff();
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || static_cast<uint64_t>(lineBytes) < uint64_t{width} * layout.Samples * layout.Bits / 8)
        file.Fail("the scanline size does not match the image");
    if (DecodeScanlinesApart(file, bytes, layout, width, height, lineBytes, rgba)) return;
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    const size_t rowBytes = size_t{width} * 4;
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) file.Fail("a scanline could not be read");
        // The buffer grows with the rows that decode, so a file that
        // declares more than it holds fails before the whole image exists.
        rgba.resize(rgba.size() + rowBytes);
        ConvertLine(line.data(), layout, width, rgba.data() + size_t{y} * rowBytes);
    }
}

struct RgbaImageReader {
    TIFFRGBAImage Image{};
    bool Begun = false;
    ~RgbaImageReader() {
        if (Begun) TIFFRGBAImageEnd(&Image);
    }
};

// libtiff's RGBA reader, band by band, and the picture turned upright as
// the file's orientation says. It premultiplies every alpha it returns, so
// alpha is divided out again. Returns whether width and height changed places.
bool DecodeThroughRgbaReader(TiffMemoryFile& file, std::span<const uint8_t> bytes, uint32_t width, uint32_t height,
                             std::vector<uint8_t>& rgba) {
    TIFF* tiff = file.Tiff();
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) file.Fail(message);
    RgbaImageReader reader;
    if (!TIFFRGBAImageBegin(&reader.Image, tiff, 1, message)) file.Fail(message);
    reader.Begun = true;
    reader.Image.req_orientation = ORIENTATION_TOPLEFT;
    const bool hasAlpha = reader.Image.alpha != 0;

    // Bands follow the file's strips or tiles, so each is decoded once,
    // within a memory cap (a multiple of 16 rows keeps chroma subsampling whole).
    uint32_t band = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    }
    const uint64_t capRows = std::max<uint64_t>(16, (MaxBandBytes / (uint64_t{width} * 4)) / 16 * 16);
    // A band cut from a larger strip decodes the whole strip again.
    const bool wholeStrips = band <= capRows;
    band = static_cast<uint32_t>(std::clamp<uint64_t>(band, 1, std::min<uint64_t>(capRows, height)));

    // Files stored bottom first come out of each band flipped; their bands
    // are read last to first so the image still fills from the top.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    const bool bottomFirst = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
                             orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;

    const uint32_t bands = (height + band - 1) / band;
    // Reads the i-th band (in the order above) through a reader onto the end
    // of out; false when libtiff fails it.
    std::vector<uint32_t> raster;
    const auto readBand = [&](TIFFRGBAImage& image, uint32_t i, std::vector<uint32_t>& pixels,
                              std::vector<uint8_t>& out) {
        const uint32_t first = (bottomFirst ? bands - 1 - i : i) * band;
        const uint32_t rows = std::min(band, height - first);
        pixels.resize(size_t{width} * band);
        image.row_offset = static_cast<int>(first);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, pixels.data(), width, rows)) return false;
        const size_t start = out.size();
        out.resize(start + size_t{rows} * width * 4);
        uint8_t* to = out.data() + start;
        for (size_t p = 0; p < size_t{rows} * width; ++p, to += 4) {
            const uint32_t abgr = pixels[p];
            const uint32_t alpha = TIFFGetA(abgr);
            const uint32_t rgb[3] = {TIFFGetR(abgr), TIFFGetG(abgr), TIFFGetB(abgr)};
            for (size_t c = 0; c < 3; ++c)
                to[c] = static_cast<uint8_t>(hasAlpha ? Unpremultiply(rgb[c], alpha, 255) : rgb[c]);
            to[3] = static_cast<uint8_t>(alpha);
        }
        return true;
    };
    // Runs of whole bands decode on the thread pool, each through a reader
    // of its own begun as this one was, where each band holds whole strips
    // or tiles.
    const uint64_t bandsPerRun = UnitsPerRun(bands, uint64_t{band} * width * 4);
    const int64_t runs = static_cast<int64_t>((bands + bandsPerRun - 1) / bandsPerRun);
    if (runs > 1 && wholeStrips && DecodesApart(tiff)) {
        DecodeRuns(
            file, bytes, runs, uint64_t{band} * width * 4 * 2, "the pixels could not be read",
            [&](int64_t index, TiffMemoryFile& piece, Run& run) {
                RgbaImageReader own;
                char why[1024] = {};
                if (!TIFFRGBAImageBegin(&own.Image, piece.Tiff(), 1, why)) {
                    run.Failed = true;
                    return;
                }
                own.Begun = true;
                own.Image.req_orientation = ORIENTATION_TOPLEFT;
                piece.ForgetErrors();
                std::vector<uint32_t> pixels;
                const auto from = static_cast<uint32_t>(static_cast<uint64_t>(index) * bandsPerRun);
                const auto to = static_cast<uint32_t>(std::min<uint64_t>(bands, from + bandsPerRun));
                for (uint32_t i = from; i < to && !run.Failed; ++i)
                    run.Failed = !readBand(own.Image, i, pixels, run.Rgba);
            },
            rgba);
    } else {
        for (uint32_t i = 0; i < bands; ++i)
            if (!readBand(reader.Image, i, raster, rgba)) file.Fail("the pixels could not be read");
    }
    // A file whose rows are the picture's columns (orientations 5 to 8)
    // comes out of the reader only flipped as the orientation that starts on
    // the same side would be, so it is mirrored about a diagonal: left-top and
    // right-bottom still need the transpose, right-top and left-bottom the
    // transpose about the other diagonal (as orientations 5 and 7 give them).
    if (orientation < ORIENTATION_LEFTTOP || orientation > ORIENTATION_LEFTBOT) return false;
    const bool other = orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_LEFTBOT;
    rgba = RgbaImageOps::Orient(rgba, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                other ? ORIENTATION_RIGHTBOT : ORIENTATION_LEFTTOP)
               .Rgba;
    return true;
}

// The limits the first directory must keep before libtiff reads the file.
void CheckProbe(const TiffDirectoryProbe& probe) {
    if (!probe.HasEntries) throw ZamoException("TIFF contains no image directory.");
    if (probe.Width == 0 || probe.Height == 0)
        throw ZamoException("TIFF image directory declares an invalid dimension.");
    if (probe.Width > MaxSide || probe.Height > MaxSide ||
        probe.Width * probe.Height * 4 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw ZamoException("TIFF image dimension exceeds the supported range.");
}

}  // namespace

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    const std::optional<TiffDirectoryProbe> probe = TiffDirectoryProbe::Read(bytes);
    if (!probe) throw ZamoException("TIFF image directory could not be read.");
    CheckProbe(*probe);
    const auto narrow = [](uint64_t value) {
        return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
    };
    return {static_cast<uint32_t>(probe->Width), static_cast<uint32_t>(probe->Height), narrow(probe->BitsPerSample),
            narrow(probe->SamplesPerPixel), probe->HasAlpha};
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    const std::optional<TiffDirectoryProbe> probe = TiffDirectoryProbe::Read(bytes);
    if (probe) CheckProbe(*probe);
    TiffMemoryFile file(bytes, "TIFF decode failed");
    TIFF* tiff = file.Tiff();
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // The probe has read these entries unless libtiff had to repair the file.
    if (!probe || probe->Width != width || probe->Height != height)
        file.Fail("the image directory could not be read consistently");
    CheckStorageHoldsImage(tiff, height, bytes.size());

    RgbaImage image;
    if (const std::optional<ScanlineLayout> layout = ScanlineLayoutOf(tiff)) {
        DecodeScanlines(file, bytes, *layout, width, height, image.Rgba);
    } else if (DecodeThroughRgbaReader(file, bytes, width, height, image.Rgba)) {
        std::swap(width, height);
    }
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    return image;
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options) {
    CheckEncoderArguments(rgba, width, height, MaxSide,
                          "TIFF dimensions must be positive and within the supported range.");
    const bool withAlpha = !(options && options->TiffBitsPerPixel == 24);
    const uint16_t samples = withAlpha ? 4 : 3;
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const uint16_t compression = CompressionOf(options);
    const auto describe = [&](TIFF* tiff, uint32_t rows) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, RowsPerStrip);
        if (withAlpha) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
    };
    TiffMemoryFile file("TIFF encode failed");
    describe(file.Tiff(), h);
    if (const std::optional<double> ppi = ImageSaveOptions::RecordedPpi(options)) {
        TIFFSetField(file.Tiff(), TIFFTAG_XRESOLUTION, static_cast<float>(*ppi));
        TIFFSetField(file.Tiff(), TIFFTAG_YRESOLUTION, static_cast<float>(*ppi));
        TIFFSetField(file.Tiff(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }

    // Each strip is compressed on the thread pool by a file of its own that
    // holds only that strip (libtiff's codecs start every strip afresh, so its
    // bytes are those the file would compress), and the compressed strips are
    // written to the file in order.
    const uint32_t strips = (h + RowsPerStrip - 1) / RowsPerStrip;
    const int64_t inFlight = std::min<int64_t>(strips, 2 * static_cast<int64_t>(PoolThreads()));
    std::vector<std::vector<uint8_t>> ring(static_cast<size_t>(std::max<int64_t>(1, inFlight)));
    ParallelOrdered(
        strips, inFlight,
        [&](int64_t index) {
            const auto first = static_cast<uint32_t>(index) * RowsPerStrip;
            const uint32_t rows = std::min(RowsPerStrip, h - first);
            const size_t pixels = size_t{w} * rows;
            const uint8_t* in = rgba.data() + size_t{first} * w * 4;
            // libtiff may encode a strip in place, so it goes through a copy.
            std::vector<uint8_t> strip(pixels * samples);
            if (withAlpha) {
                std::memcpy(strip.data(), in, pixels * 4);
            } else {
                for (size_t p = 0; p < pixels; ++p) std::memcpy(strip.data() + p * 3, in + p * 4, 3);
            }
            TiffMemoryFile piece("TIFF encode failed");
            describe(piece.Tiff(), rows);
            if (TIFFWriteEncodedStrip(piece.Tiff(), 0, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
                piece.Fail();
            const uint64_t at = TIFFGetStrileOffset(piece.Tiff(), 0);
            const uint64_t count = TIFFGetStrileByteCount(piece.Tiff(), 0);
            const std::vector<uint8_t> bytes = piece.Finish();
            if (at > bytes.size() || count > bytes.size() - at) throw InvalidOperationError("TIFF encode failed");
            ring[static_cast<size_t>(index % inFlight)].assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                               bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        },
        [&](int64_t index) {
            std::vector<uint8_t>& strip = ring[static_cast<size_t>(index % inFlight)];
            if (TIFFWriteRawStrip(file.Tiff(), static_cast<uint32_t>(index), strip.data(),
                                  static_cast<tmsize_t>(strip.size())) < 0)
                file.Fail();
            strip = {};
        });
    return file.Finish();
}

}  // namespace zamo::TiffCodec
