/*
 * Reads a PSD or PSB file held in memory into a layer list, together with the data an export needs
 * to write the file back. The entry point at the end first has the header, image resources and
 * layer section walked in file order; the layer records found there are parsed one after another,
 * their channels decoded in parallel, and the results assembled into layers from bottom to top. A
 * file without layer records opens as its flattened image in one layer. Resources, extra channels
 * and merged inks are attached to the finished list, and the fingerprints of the layers are
 * computed last, when nothing changes them any more. A channel that fails to decode costs one
 * layer its pixels and leaves a note on it, while a broken section or record table throws and ends
 * the import.
 */
#include "io/psd/PsdImporter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <unordered_set>

#include "composite/CompositePlan.h"
#include "composite/IccColorTransform.h"
#include "composite/SmartObjectRenderer.h"
#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "document/PsdContentSignature.h"
#include "io/DocumentMemory.h"
#include "io/psd/PsdAdjustments.h"
#include "io/psd/PsdAnnotations.h"
#include "io/psd/PsdArtboards.h"
#include "io/psd/PsdEffectReader.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdFlatten.h"
#include "io/psd/PsdHeaderValues.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdImportNotes.h"
#include "io/psd/PsdInks.h"
#include "io/psd/PsdTextEdges.h"
#include "io/psd/PsdTypeReader.h"

namespace zamo::psd::PsdImporter {
namespace {

using Palette = std::vector<std::array<uint8_t, 4>>;

// Deeper group nesting than any editor writes (the KRA and SVG readers stop
// at the same depth) is refused rather than walked.
constexpr size_t MaxGroupNesting = 256;
constexpr const char* SignatureMessage = "Not a PSD/PSB document: expected the 8BPS file signature.";

// Signatures and four-character keys pass through here before they are compared. A byte of 0x80 or
// more becomes "?", which no known key contains, so such a key simply matches nothing. The text
// has as many characters as there were bytes.
std::string Ascii(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t c : bytes) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return text;
}

// Reads an unsigned length of `width` bytes and narrows it to a signed one. Callers cast the
// result back to uint64_t before they add it to an offset, so they rely on it not being negative.
int64_t ReadLength(PsdReader& reader, int width, std::string_view what) {
    return PsdLengthReader::Narrow(PsdLengthReader::ReadSized(reader, width), what);
}

// How many planes hold colour, which makes the result also the index of the first extra plane in
// the merged image. RGB, Lab and Multichannel share the default of three.
int ColourChannelCount(ColorMode mode) {
    switch (mode) {
        case ColorMode::Grayscale:
        case ColorMode::Indexed:
        case ColorMode::Bitmap:
        case ColorMode::Duotone: return 1;
        case ColorMode::Cmyk: return 4;
        default: return 3;
    }
}

// Pixels are held as bytes, so 1-bit and 8-bit files both map to Eight, as does any other stored
// value. The mapping loses the difference between 1 and 8, which is why the decoding code is given
// the stored depth as well.
BitsPerChannel MapDepth(uint16_t stored) {
    if (stored == 16) return BitsPerChannel::Sixteen;
    if (stored == 32) return BitsPerChannel::ThirtyTwo;
    return BitsPerChannel::Eight;
}

// Bytes that hold one row of `width` samples at the stored depth; a 1-bit
// bitmap packs eight pixels to a byte.
uint64_t RowBytes(uint64_t width, uint16_t storedDepth) {
    // Rows of a bitmap are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes. A depth
    // other than 1, 16 or 32 counts as one byte a sample.
    if (storedDepth == 1) return (width + 7) / 8;
    if (storedDepth == 16) return width * 2;
    if (storedDepth == 32) return width * 4;
    return width;
}

// The sRGB curve: a straight piece near black and a power of 1 / 2.4 above it. Infinite values and
// NaN are sorted out first and give 0, because lround has no defined result for them. The clamps
// then keep the cast within a byte. For v = 0.5 the curve gives about 0.7354, and times 255 that
// rounds to 188.
uint8_t LinearToSrgb8(float v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    if (v >= 1) return 255;
    const float encoded = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(encoded * 255));
}

// The same clamps as in LinearToSrgb8 without the curve: 0.5 becomes lround(127.5) = 128, anything
// from 1 up becomes 255, and NaN or an infinite value becomes 0.
uint8_t Float8(float v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255));
}

// Reduces one decoded plane of `width` x `height` samples to bytes. 32-bit
// samples are scaled as stored, as other readers of the format show them.
// A Lab document's a and b channels (`labChroma`) at 16 bits take 256 steps a
// unit around 32768 (128 x 256), so they reduce by 256, not by 257.
void ReducePlane(std::span<const uint8_t> stored, uint16_t storedDepth, uint64_t width, uint64_t height,
                 std::span<uint8_t> out, bool labChroma = false) {
    const uint64_t n = width * height;
    if (storedDepth == 1) {
        const uint64_t rowBytes = (width + 7) / 8;
        for (uint64_t y = 0; y < height; ++y)
            for (uint64_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: pixel 10 of a row lies in
                // byte 1 under the mask 0x80 >> 2 = 0x20. A set bit is black. Bits beyond the end
                // of the stored bytes count as unset and so read as white.
                const uint64_t at = y * rowBytes + x / 8;
                const bool black = at < stored.size() && (stored[at] & (0x80 >> (x % 8)));
                out[y * width + x] = black ? 0 : 255;
            }
        return;
    }
    // A sample that the stored bytes do not fully cover reads as zero. The decoders can return
    // less than a whole plane, and this is what lets their callers pass such a plane on and still
    // get a full output.
    for (uint64_t i = 0; i < n; ++i) {
        if (storedDepth == 16) {
            const uint32_t v = 2 * i + 2 <= stored.size() ? LoadU16BE(stored.data() + 2 * i) : 0;
            // Adding 128 rounds to the nearest step. Full scale 65535 gives (65535 + 128) / 257 =
            // 255 and the middle 32768 gives 128. For Lab chroma 32768 also gives 32896 >> 8 =
            // 128, the neutral value, but 65535 would give 256, so the minimum with 255 keeps it
            // from wrapping to 0 in the cast.
            out[i] = static_cast<uint8_t>(labChroma ? std::min<uint32_t>((v + 128) >> 8, 255) : (v + 128) / 257);
        } else if (storedDepth == 32) {
            const float v = 4 * i + 4 <= stored.size() ? std::bit_cast<float>(LoadU32BE(stored.data() + 4 * i)) : 0.f;
            out[i] = Float8(v);
        } else {
            out[i] = i < stored.size() ? stored[i] : 0;
        }
    }
}

// Inflates one zlib stream to at most `expected` bytes. A longer stream throws, a shorter one
// comes back short, and the caller decides what that means. The buffer is made at full size up
// front, so `expected` has to be bounded by the caller beforehand, as is done through
// MaxDecodedBytes. Input and output are handed over in pieces of at most 1 GiB, because zlib
// counts them in 32-bit fields.
std::vector<uint8_t> InflateZlib(std::span<const uint8_t> data, uint64_t expected) {
    std::vector<uint8_t> out(expected);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw ZamoException("ZIP channel decompression failed: zlib init");
    uint64_t consumed = 0;
    uint64_t produced = 0;
    int status = Z_OK;
    uint8_t probe = 0;
    bool overflow = false;
    while (true) {
        const uint64_t inChunk = std::min<uint64_t>(data.size() - consumed, 1u << 30);
        stream.next_in = const_cast<Bytef*>(data.data() + consumed);
        stream.avail_in = static_cast<uInt>(inChunk);
        // Once the output is full, inflate is offered one spare byte in place of the buffer. If it
        // fills that byte, the stream holds more than the dimensions allow. If it does not, it can
        // still read the end of the stream, and nothing is written past `out` either way.
        const bool full = produced == expected;
        const uint64_t outChunk = full ? 1 : std::min<uint64_t>(expected - produced, 1u << 30);
        stream.next_out = full ? &probe : out.data() + produced;
        stream.avail_out = static_cast<uInt>(outChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // inflate leaves in avail_in and avail_out what it did not use, so the differences are
        // what this round consumed and produced.
        consumed += inChunk - stream.avail_in;
        const uint64_t made = outChunk - stream.avail_out;
        if (full && made > 0) {
            overflow = true;
            break;
        }
        if (!full) produced += made;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) break;
        // A round that made nothing and used up its input cannot go further; without this test a
        // stream that is cut short would keep the loop running.
        if (made == 0 && stream.avail_in == 0) break;
        if (full && made == 0) break;
    }
    // Copied while the stream is still open, since inflateEnd releases its state.
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (overflow) throw ZamoException("ZIP channel inflates to more bytes than its dimensions require.");
    // Z_BUF_ERROR is let through: it says only that no progress was possible, as with a stream
    // that is cut short. The size of the result tells the caller about that.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        throw ZamoException("ZIP channel decompression failed: " + message);
    out.resize(static_cast<size_t>(produced));
    return out;
}

// Samples were stored as differences from their left neighbour, so a running sum restores them in
// place, starting afresh on each row. The sums are meant to wrap: the 16-bit values 1000, 65531,
// 10 become 1000, 995, 1005. The buffer has to hold all width x height samples, as nothing here
// checks its size.
void UndoPrediction(std::vector<uint8_t>& buffer, uint64_t width, uint64_t height, int bytesPerSample) {
    if (bytesPerSample == 1) {
        for (uint64_t y = 0; y < height; ++y)
            for (uint64_t x = 1; x < width; ++x) buffer[y * width + x] += buffer[y * width + x - 1];
    } else if (bytesPerSample == 2) {
        for (uint64_t y = 0; y < height; ++y) {
            uint16_t sum = 0;
            for (uint64_t x = 0; x < width; ++x) {
                uint8_t* p = buffer.data() + 2 * (y * width + x);
                sum = static_cast<uint16_t>(sum + LoadU16BE(p));
                StoreU16BE(p, sum);
            }
        }
    } else {
        // A 32-bit row was split into byte planes, first the highest byte of all samples, then the
        // second and so on, and the differences were taken across the whole row of bytes. The sum
        // therefore runs over all rowBytes first, and only then are the bytes woven back. With a
        // width of 3, sample 1 is put together from bytes 1, 4, 7 and 10.
        const uint64_t rowBytes = width * 4;
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (uint64_t y = 0; y < height; ++y) {
            uint8_t* r = buffer.data() + y * rowBytes;
            for (uint64_t x = 1; x < rowBytes; ++x) r[x] += r[x - 1];
            for (uint64_t j = 0; j < width; ++j)
                for (int b = 0; b < 4; ++b) row[4 * j + b] = r[b * width + j];
            // The spare row is needed because weaving in place would overwrite bytes that later
            // samples still have to read.
            std::memcpy(r, row.data(), row.size());
        }
    }
}

// Decodes the stored bytes of one channel (after its compression field) into
// rows × rowBytes bytes. RLE rows that run past the data stay zero; a row
// table larger than the data fails.
std::vector<uint8_t> DecodeChannel(uint16_t compression, std::span<const uint8_t> data, uint64_t rowBytes,
                                   uint64_t rows, int rowLengthWidth, uint64_t width, int bytesPerSample) {
    // The size the caller's dimensions call for. The caller bounds it against the stored bytes
    // before coming here, because the RLE and ZIP branches allocate this much at once.
    const uint64_t expected = rowBytes * rows;
    if (compression == 1) {
        if (!RangeFits(0, rows * rowLengthWidth, data.size()))
            throw ArgumentOutOfRangeError("data", "The RLE row-length table runs past the channel data.");
        std::vector<uint8_t> out(static_cast<size_t>(expected));
        // The packed rows start right after the table of their lengths: 3 rows with 2-byte entries
        // put the first one at offset 6. The rows have no other markers, so each start is the sum
        // of the lengths before it.
        uint64_t offset = rows * rowLengthWidth;
        for (uint64_t y = 0; y < rows; ++y) {
            const uint8_t* entry = data.data() + y * rowLengthWidth;
            const uint64_t length = rowLengthWidth == 4 ? LoadU32BE(entry) : LoadU16BE(entry);
            // A row that does not fit ends the loop, not the import: the offsets of the rows after
            // it depend on its length, so they could not be trusted. The rows decoded so far are
            // kept.
            if (!RangeFits(offset, length, data.size())) break;
            PsdReader::PackBitsDecompress(
                data.subspan(static_cast<size_t>(offset), static_cast<size_t>(length)),
                std::span<uint8_t>(out).subspan(static_cast<size_t>(y * rowBytes), static_cast<size_t>(rowBytes)));
            offset += length;
        }
        return out;
    }
    if (compression == 2 || compression == 3) {
        std::vector<uint8_t> inflated = InflateZlib(data, expected);
        // InflateZlib may return fewer bytes than asked for. That has to be refused before the
        // prediction is undone, since UndoPrediction indexes the full plane.
        if (inflated.size() < expected)
            throw ZamoException("ZIP channel decompressed to " + std::to_string(inflated.size()) + " bytes but " +
                                std::to_string(expected) + " bytes were required.");
        // 1-bit planes come with 0 bytes per sample and are left as they are, because there is no
        // whole sample to sum over.
        if (compression == 3 && bytesPerSample > 0) UndoPrediction(inflated, width, rows, bytesPerSample);
        return inflated;
    }
    // Raw data longer than the plane is cut off, and shorter data is returned short. The result is
    // therefore not sure to have `expected` bytes: callers compare the size or let ReducePlane
    // fill the gap.
    const std::span<const uint8_t> raw = data.first(static_cast<size_t>(std::min<uint64_t>(data.size(), expected)));
    return {raw.begin(), raw.end()};
}

// Multiplies the lightness left by one ink with that left by black, adding 127 to round. No ink at
// all gives (255 x 255 + 127) / 255 = 255, and full ink in either of the two, stored as 0, gives
// 0.
uint8_t InkToRgb(uint8_t stored, uint8_t storedBlack) {
    // PSD stores CMYK inverted: 255 is no ink.
    return static_cast<uint8_t>((uint32_t{stored} * storedBlack + 127) / 255);
}

// Lightness is stored as 0 to 255 for 0 to 100, and a and b are stored with 128 as their neutral
// value. Stored 255, 128, 128 gives fx = fy = fz = 1, so x, y and z are the white point itself and
// the matrix turns them into about 1, 1, 1, which is 255 in each channel.
std::array<uint8_t, 3> LabToRgb(uint8_t l8, uint8_t a8, uint8_t b8) {
    const double l = l8 * 100.0 / 255, a = a8 - 128.0, b = b8 - 128.0;
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    // The inverse of the Lab curve: a cube above 6/29 and a straight line below it, which meet at
    // that point.
    auto inv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    // D50, adapted to D65 with the Bradford matrix folded into the sRGB one.
    const double x = 0.9642 * inv(fx), y = inv(fy), z = 0.8251 * inv(fz);
    const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
    const double bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    auto encode = [](double v) { return LinearToSrgb8(static_cast<float>(v)); };
    return {encode(r), encode(g), encode(bl)};
}

// Stored CMYK samples (255 is no ink) through the file's own profile into
// the RGB of each RGBA pixel; alpha is left as it is.
void ConvertCmyk(const IccColorTransform& transform, std::span<const uint8_t> c, std::span<const uint8_t> m,
                 std::span<const uint8_t> y, std::span<const uint8_t> k, std::vector<uint8_t>& rgba) {
    // The pixel count comes from `rgba`, and the four planes are indexed without a check, so each
    // has to hold at least that many samples. Callers fill in an absent plane before the call.
    const size_t n = rgba.size() / 4;
    // Pixels are handled in runs of 4096, and the number of runs is rounded up: 10,000 pixels make
    // 3 runs, the last with 1808 pixels.
    constexpr size_t Run = 4096;
    // Runs of pixels on all cores; the transform is read-only.
    ParallelFor(0, static_cast<int64_t>((n + Run - 1) / Run), [&](int64_t first, int64_t last) {
        // Made inside the body, so parallel parts do not share them; each part writes only to its
        // own stretch of `rgba`.
        std::vector<uint8_t> ink(Run * 4), rgb(Run * 3);
        for (size_t start = static_cast<size_t>(first) * Run; start < std::min(n, static_cast<size_t>(last) * Run);
             start += Run) {
            const size_t count = std::min(Run, n - start);
            for (size_t i = 0; i < count; ++i) {
                const size_t at = start + i;
                // Stored samples count 255 as no ink, while the transform takes the amount of ink,
                // hence the subtraction for each of the four.
                ink[4 * i] = static_cast<uint8_t>(255 - c[at]);
                ink[4 * i + 1] = static_cast<uint8_t>(255 - m[at]);
                ink[4 * i + 2] = static_cast<uint8_t>(255 - y[at]);
                ink[4 * i + 3] = static_cast<uint8_t>(255 - k[at]);
            }
            transform.TransformPixels(std::span<const uint8_t>(ink).first(count * 4), std::span(rgb).first(count * 3));
            // Copies three of every four bytes, so the alpha already in `rgba` stays.
            for (size_t i = 0; i < count; ++i) std::memcpy(rgba.data() + 4 * (start + i), rgb.data() + 3 * i, 3);
        }
    });
}

// Converts one pixel of stored 8-bit channels by plain formulas, without a profile. The fourth
// channel matters for CMYK alone. An indexed value without a palette entry, as in a file whose
// palette was too short to be read, shows as grey of that value.
std::array<uint8_t, 3> ToRgb(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, ColorMode mode, const Palette& palette) {
    switch (mode) {
        case ColorMode::Grayscale:
        case ColorMode::Bitmap:
        case ColorMode::Duotone: return {c0, c0, c0};
        case ColorMode::Indexed:
            if (c0 < palette.size()) return {palette[c0][0], palette[c0][1], palette[c0][2]};
            return {c0, c0, c0};
        case ColorMode::Cmyk: return {InkToRgb(c0, c3), InkToRgb(c1, c3), InkToRgb(c2, c3)};
        case ColorMode::Lab: return LabToRgb(c0, c1, c2);
        // A multichannel document has no colour of its own: it shows as its
        // first channel in grey (as its own thumbnail does).
        case ColorMode::Multichannel: return {c0, c0, c0};
        default: return {c0, c1, c2};
    }
}

// Pixels of the document's own channels, four stored bytes each, into the
// RGB of the RGBA pixels as the document's layers convert.
void StoredChannelsToRgb(std::span<const uint8_t> stored, ColorMode mode, const Palette& palette,
                         const IccColorTransform* cmyk, std::span<uint8_t> rgba) {
    // The shorter of the two spans sets the number of pixels, so a mismatch leaves the rest of
    // `rgba` untouched.
    const size_t n = std::min(stored.size(), rgba.size()) / 4;
    if (mode == ColorMode::Cmyk && cmyk) {
        // ConvertCmyk wants one plane per ink and a whole RGBA vector, so the interleaved samples
        // are split first and the result goes through a buffer of its own. Only three bytes a
        // pixel are copied back, which leaves the caller's alpha alone.
        std::array<std::vector<uint8_t>, 4> planes;
        for (size_t c = 0; c < 4; ++c) {
            planes[c].resize(n);
            for (size_t i = 0; i < n; ++i) planes[c][i] = stored[4 * i + c];
        }
        std::vector<uint8_t> pixels(n * 4);
        ConvertCmyk(*cmyk, planes[0], planes[1], planes[2], planes[3], pixels);
        for (size_t i = 0; i < n; ++i) std::memcpy(rgba.data() + 4 * i, pixels.data() + 4 * i, 3);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = stored.data() + 4 * i;
        const auto rgb = ToRgb(s[0], s[1], s[2], s[3], mode, palette);
        std::memcpy(rgba.data() + 4 * i, rgb.data(), 3);
    }
}

// Allocation budget: a channel of `storedBytes` cannot honestly decode to
// more than this, so sizes a file declares beyond it are refused before any
// buffer is made.
constexpr uint64_t ZipMaxRatio = 1032;

bool SectionRecord(const LayerRecord& r) { return r.IsSectionEnd; }

// Adjustments kept as they are and reported, never applied.
bool IsRawAdjustment(std::string_view key) {
    // A layer with one of these keys gets an "unsupported" note in AssembleLayers, and the key and
    // data still travel on the layer as raw adjustment data.
    static constexpr std::string_view Keys[] = {"invr", "clrL", "glbl"};
    return std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys);
}

// A descriptor block's effects replace any read before; the legacy block
// counts only while there are none. A damaged block keeps what it yielded,
// with a note, and never costs the layer its other blocks.
void ReadLayerEffects(LayerRecord& record, const std::string& key, std::span<const uint8_t> data) {
    try {
        if (key == "lrFX") {
            // Together with the replacement below, this makes the outcome independent of the order
            // of the blocks: a descriptor block's effects win whether they come before or after
            // the legacy ones, and the legacy ones stand when the descriptor yields none.
            if (!record.Effects.empty()) return;
            record.Effects = PsdEffectReader::ParseLrFx(data);
            return;
        }
        // A block can be readable and damaged at once; what it did yield is then used and the note
        // tells of the rest. The name in the notes is the record's name at this moment, which is
        // the Pascal name until a "luni" block has been read.
        PsdEffectReader::Lfx2Result read = PsdEffectReader::ReadLfx2(data);
        if (!read.Readable)
            record.EffectNotes.push_back("psd.effects.unparsed:" + record.Name + "->" + key);
        else if (read.Damaged)
            record.EffectNotes.push_back("psd.effects.damaged:" + record.Name + "->" + key);
        if (!read.Effects.empty()) record.Effects = std::move(read.Effects);
    } catch (const std::exception& error) {
        record.EffectNotes.push_back("psd.effects.unparsed:" + record.Name + "->" + key + ": " + error.what());
    }
}

// Walks the tagged blocks that close a layer record and stores what they say in the record. A few
// keys are taken into fields of their own; the others end in the last branch, which reads what it
// can and also keeps the raw bytes in UnknownBlocks. KeepRoundTrip later sorts those for export.
// When a key comes twice, the later block mostly overwrites the fields of the earlier one.
void ReadTaggedBlocks(PsdReader& reader, const PsdLengthReader& lengths, uint64_t end, LayerRecord& record) {
    while (reader.Position() < end && reader.Remaining() >= 8) {
        const std::string signature = Ascii(reader.ReadSpan(4));
        // Anything that is not a block signature ends the walk without an error. ParseLayerRecord
        // then moves to the end of the extra data, so the next record is still found.
        if (signature != "8BIM" && signature != "8B64") break;
        const std::string key = Ascii(reader.ReadSpan(4));
        // In PSB a block marked "8B64" has an 8-byte length whatever its key. For the others the
        // key decides, with a view of the bytes that follow it, held within the record's extra
        // data. A wrong width would misplace this block's data and all blocks after it.
        const int width =
            lengths.IsPsb() && signature == "8B64"
                ? 8
                : lengths.TaggedBlockLengthWidth(
                      key, reader.Data().subspan(reader.Position(),
                                                 std::min<uint64_t>(reader.Remaining(), end - reader.Position())));
        if (reader.Remaining() < static_cast<uint64_t>(width)) break;
        const int64_t length = ReadLength(reader, width, "tagged block '" + key + "'");
        const uint64_t start = reader.Position();
        const std::span<const uint8_t> data = reader.ReadSpan(static_cast<uint64_t>(length));
        // The block's first four bytes as a number. A shorter block gives 0, which the branches
        // that do not test the size themselves treat as off or absent.
        auto u32 = [&](uint32_t fallback = 0) { return data.size() >= 4 ? LoadU32BE(data.data()) : fallback; };
        if (key == "luni") {
            // The Unicode name replaces the Pascal one read before the blocks, which holds single
            // bytes only.
            PsdReader name(data);
            if (data.size() >= 4) record.Name = name.ReadUnicodeString();
        } else if (key == "lsct" || key == "lsdk") {
            // Types 1 and 2 are the group's own record, open or closed in the layer list, and 3 is
            // the hidden marker below its lowest member. Files run from bottom to top, so the
            // marker comes before its opener. The group's blend key stands at byte 8, after the
            // type and a signature.
            const uint32_t type = u32();
            record.IsGroupOpener = type == 1 || type == 2;
            record.IsSectionEnd = type == 3;
            record.IsGroupClosed = type == 2;
            if (data.size() >= 12 && record.IsGroupOpener) record.SectionBlendKey = Ascii(data.subspan(8, 4));
        } else if (key == "iOpa") {
            if (!data.empty()) record.FillOpacity = OpacityFromByte(data[0]);
        } else if (key == "lyid") {
            // An id of 0 counts as none, so the layer gets a fresh one in AssembleLayers.
            if (u32() != 0) record.LayerId = u32();
        } else if (key == "lclr") {
            // A label is a 16-bit number from 0 to 7. Anything else is not cast to a label: the
            // key is recorded and becomes a "dropped" note.
            if (data.size() >= 2 && data[0] == 0 && data[1] <= 7)
                record.ColorLabel = data[1];
            else
                record.DroppedMetadataKeys = "lclr";
        } else if (key == "lspf") {
            if (data.size() >= 4) record.Protection = u32();
        } else if (key == "knko") {
            // The flag is the first of the four bytes, so "on" reads as 0x01000000 rather than 1.
            // The whole number is kept in this and the next two branches, so that an export can
            // write the same bytes.
            record.Knockout = static_cast<int32_t>(u32());
        } else if (key == "infx") {
            record.BlendInterior = static_cast<int32_t>(u32());
        } else if (key == "clbl") {
            record.BlendClipped = static_cast<int32_t>(u32());
        } else if (key == "lyvr") {
            if (data.size() >= 4) record.LayerVersion = static_cast<int32_t>(u32());
        } else if (key == "vmsk") {
            // Kept twice: the raw bytes go back into an export, and the parsed paths are what the
            // fill and mask code draws with.
            record.VectorMaskRaw = std::vector<uint8_t>(data.begin(), data.end());
            record.VectorMask = PsdFillLayers::ParseVectorMask(data);
        } else if (key == "SoCo") {
            // A colour that cannot be read is logged and leaves SolidColor unset. The raw block is
            // stored either way, so IsFillLayer still sees a fill layer.
            try {
                record.SolidColor = PsdFillLayers::ParseSolidColorDescriptor(data);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "[PsdImporter] SoCo parse failed: %s\n", error.what());
            }
            // Kept for export: an unedited fill layer stays a fill layer.
            record.UnknownBlocks.push_back({key, std::vector<uint8_t>(data.begin(), data.end())});
        } else if (key == "brst") {
            record.ChannelBlendingRestrictions = std::vector<uint8_t>(data.begin(), data.end());
        } else if (key == "lnsr") {
            record.NameSourceRaw = std::vector<uint8_t>(data.begin(), data.end());
        } else if (PsdAdjustments::IsInterpretedAdjustmentKey(key)) {
            // The first key that could not be read is remembered for a note, which AssembleLayers
            // drops if another block gave the layer an adjustment after all. The raw key and data
            // are kept in both cases: they are put on the layer, and ImportLayers parses them
            // again for grey documents.
            if (auto read = PsdAdjustments::ParseAdjustmentBlock(key, data)) {
                record.Adjustment = std::move(read->Value);
                if (key == "curv") record.CurvePoints = std::move(read->MasterPoints);
            } else if (!record.UnparsedAdjustmentKey) {
                record.UnparsedAdjustmentKey = key;
            }
            record.RawAdjustmentKey = key;
            record.RawAdjustmentData = std::vector<uint8_t>(data.begin(), data.end());
        } else if (IsRawAdjustment(key)) {
            record.UnsupportedAdjustmentKey = key;
            record.RawAdjustmentKey = key;
            record.RawAdjustmentData = std::vector<uint8_t>(data.begin(), data.end());
        } else {
            if (key == "SoLd" || key == "SoLE" || key == "PlLd") {
                // The smart-object descriptor says more than the older block.
                if (!record.PlacedInfo || key != "PlLd")
                    if (auto info = PsdPlacedGraphic::TryParsePlacedBlock(key, data))
                        record.PlacedInfo = std::move(info);
            }
            if (PsdPlacedGraphic::BlockCarriesSmartFilters(key, data)) record.HasSmartFilters = true;
            if (key == "TySh") {
                TyShParseResult text = TyShParser::Parse(data, record.Name);
                if (text.Text) {
                    // The text carries its own copy of the block beside the one that goes into
                    // UnknownBlocks below.
                    text.Text->TyShRaw = std::vector<uint8_t>(data.begin(), data.end());
                    record.Text = std::move(text.Text);
                }
            }
            // Two big-endian doubles, horizontal then vertical. A block of another size is not
            // read, but is still kept raw.
            if (key == "fxrp" && data.size() == 16)
                record.ReferencePoint = std::array{std::bit_cast<double>(LoadU64BE(data.data())),
                                                   std::bit_cast<double>(LoadU64BE(data.data() + 8))};
            if (key == "artb") record.Artboard = PsdArtboards::ParseArtboardBlock(data);
            if (key == "GdFl") record.GradientFill = PsdFillLayers::TryParseGradientFill(data);
            if (key == "PtFl") record.PatternFill = PsdFillLayers::TryParsePatternFill(data);
            if (key == "vstk" || key == "vscg" || key == "vsms") record.HasVectorStrokeBlocks = true;
            if (key == "vstk") record.VectorStroke = PsdFillLayers::TryParseVectorStroke(data);
            // The first four bytes name the kind of content. Only a solid colour is read here, and
            // its descriptor starts right after them, at byte 4.
            if (key == "vscg" && data.size() > 4 && Ascii(data.first(4)) == "SoCo") {
                try {
                    record.VectorFillColor = PsdFillLayers::ParseSolidColourOfAnyModel(data.subspan(4));
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "[PsdImporter] vscg parse failed: %s\n", error.what());
                }
            }
            if (key == "lfx2" || key == "lmfx" || key == "lfxs" || key == "lrFX") ReadLayerEffects(record, key, data);
            // Kept raw as well, so that saving back keeps what was not understood.
            record.UnknownBlocks.push_back({key, std::vector<uint8_t>(data.begin(), data.end())});
        }
        reader.SetPosition(start + static_cast<uint64_t>(length));
        // Data of odd length is followed by a pad byte, so 5 bytes take up 6. The pad is skipped
        // only inside the record's extra data, as the last block may end without one.
        if ((length & 1) && reader.Position() < end && reader.Remaining() > 0) reader.Skip(1);
    }
    // Newer files keep brightness and contrast in a descriptor beside "brit".
    if (record.Adjustment && record.RawAdjustmentKey == "brit")
        for (const PsdRawTaggedBlock& block : record.UnknownBlocks)
            if (block.Key == "CgEd") PsdAdjustments::ApplyBrightnessContrastDescriptor(*record.Adjustment, block.Data);
}

}  // namespace

// An upper bound used to refuse impossible sizes, not an estimate. PackBits makes at most 128
// bytes out of 2, a factor of 64, and the added constants leave room for tiny inputs. 100 stored
// RLE bytes give 100 x 64 + 128 = 6528. Raw data, and any unknown compression, decodes to no more
// than itself.
uint64_t MaxDecodedBytes(uint16_t compression, uint64_t storedBytes) {
    if (compression == 1) return storedBytes * 64 + 128;
    if (compression == 2 || compression == 3) return storedBytes * ZipMaxRatio + 1024;
    return storedBytes;
}

// Keys are four characters long, padded with spaces, as in "mul ". An unknown key gives Normal,
// the same as "norm", so a caller that has to tell the two apart must look at the key itself, as
// ParseLayerRecord does.
BlendMode PsdKeyToBlendMode(std::string_view key) {
    static const std::map<std::string_view, BlendMode> Table = {
        {"norm", BlendMode::Normal},      {"diss", BlendMode::Dissolve},    {"dark", BlendMode::Darken},
        {"mul ", BlendMode::Multiply},    {"idiv", BlendMode::ColorBurn},   {"lbrn", BlendMode::LinearBurn},
        {"dkCl", BlendMode::DarkerColor}, {"lite", BlendMode::Lighten},     {"scrn", BlendMode::Screen},
        {"div ", BlendMode::ColorDodge},  {"lddg", BlendMode::LinearDodge}, {"lgCl", BlendMode::LighterColor},
        {"over", BlendMode::Overlay},     {"sLit", BlendMode::SoftLight},   {"hLit", BlendMode::HardLight},
        {"vLit", BlendMode::VividLight},  {"lLit", BlendMode::LinearLight}, {"pLit", BlendMode::PinLight},
        {"hMix", BlendMode::HardMix},     {"diff", BlendMode::Difference},  {"smud", BlendMode::Exclusion},
        {"fsub", BlendMode::Subtract},    {"fdiv", BlendMode::Divide},      {"hue ", BlendMode::Hue},
        {"sat ", BlendMode::Saturation},  {"colr", BlendMode::Color},       {"lum ", BlendMode::Luminosity},
        {"pass", BlendMode::PassThrough},
    };
    const auto it = Table.find(key);
    return it == Table.end() ? BlendMode::Normal : it->second;
}

// Reads one layer record in file order: rectangle, channel table, blend settings, then the extra
// data with mask, blending ranges, name and tagged blocks. Of the channels only ids and lengths
// are here, as their data follow after the last record. On return the reader stands at the end of
// the extra data, whatever the parts inside it consumed, which is where the next record begins.
LayerRecord ParseLayerRecord(PsdReader& reader, const PsdLengthReader& lengths) {
    LayerRecord record;
    record.Top = reader.ReadI32();
    record.Left = reader.ReadI32();
    record.Bottom = reader.ReadI32();
    record.Right = reader.ReadI32();
    const uint16_t channelCount = reader.ReadU16();
    // Each channel entry takes at least 6 bytes: refuse a count the file
    // cannot hold before reserving for it.
    if (uint64_t{channelCount} * (2 + lengths.SectionLengthWidth()) > reader.Remaining())
        throw ArgumentOutOfRangeError("channels", "The layer record's channel table runs past the end of the file.");
    record.Channels.reserve(channelCount);
    for (uint16_t i = 0; i < channelCount; ++i) {
        ChannelInfo channel;
        channel.Id = reader.ReadI16();
        channel.Length = ReadLength(reader, lengths.SectionLengthWidth(), "layer channel data");
        record.Channels.push_back(channel);
    }
    // The signature before the blend key is passed over without a test.
    reader.Skip(4);
    const std::string blendKey = Ascii(reader.ReadSpan(4));
    record.BlendMode = PsdKeyToBlendMode(blendKey);
    // PsdKeyToBlendMode does not report an unknown key, so it is recognised here by a Normal that
    // was not asked for. "abcd" would leave "abcd->Normal" for the layer's note.
    if (record.BlendMode == BlendMode::Normal && blendKey != "norm") record.BlendSubstitution = blendKey + "->Normal";
    record.Opacity = OpacityFromByte(reader.ReadU8());
    record.Clipping = reader.ReadU8() != 0;
    // The bit with the value 2 means hidden, so the layer is visible when it is clear.
    record.Visible = (reader.ReadU8() & 2) == 0;
    reader.Skip(1);
    const uint32_t extraLength = reader.ReadU32();
    const uint64_t extraStart = reader.Position();
    // Checked before anything in the extra data is read, because the end computed from it bounds
    // the tagged blocks and is where the reader is set at the close.
    if (!RangeFits(extraStart, extraLength, reader.Length()))
        throw ArgumentOutOfRangeError("extra", "The layer record's extra data runs past the end of the file.");
    const uint64_t extraEnd = extraStart + extraLength;

    const uint32_t maskLength = reader.ReadU32();
    if (maskLength & 0x80000000u) throw OverflowError("The layer mask data length is negative.");
    if (maskLength != 0) {
        // Channel -3 holds the real user mask. Whether there is one affects how the mask header is
        // parsed, so the channel table has to be read before this point.
        const bool hasReal = std::any_of(record.Channels.begin(), record.Channels.end(),
                                         [](const ChannelInfo& c) { return c.Id == -3; });
        record.Mask = PsdLayerMaskHeader::Parse(reader.ReadSpan(maskLength), hasReal, record.Left, record.Top);
    }
    const uint32_t rangesLength = reader.ReadU32();
    if (rangesLength != 0) {
        const std::span<const uint8_t> ranges = reader.ReadSpan(rangesLength);
        record.BlendingRangesRaw = std::vector<uint8_t>(ranges.begin(), ranges.end());
    }
    const uint8_t nameLength = reader.ReadU8();
    const std::span<const uint8_t> name = reader.ReadSpan(nameLength);
    // The name's bytes are taken as stored. A "luni" block further on replaces them.
    record.Name.assign(name.begin(), name.end());
    // The length byte and the name together are padded to a multiple of 4: a name of 5 bytes makes
    // 6 and needs 2 more, while a name of 3 makes 4 and needs none. The outer remainder turns a
    // padding of 4 into 0.
    const uint64_t padding = (4 - (uint64_t{nameLength} + 1) % 4) % 4;
    reader.Skip(std::min<uint64_t>(padding, reader.Remaining()));
    ReadTaggedBlocks(reader, lengths, extraEnd, record);
    // Bytes that the walk left unread, after a foreign signature for example, are passed over
    // here.
    reader.SetPosition(extraEnd);
    return record;
}

namespace {

// The planes a CMYK record stored, at its depth (an absent plane reads as
// zero), with the signature of the colour converted from them.
void KeepInkPlanes(ParsedLayerData& parsed, std::array<std::vector<uint8_t>, 4>& planes,
                   std::array<std::vector<uint8_t>, 4>& stored, int bytesPerSample) {
    // Moves samples out of `planes` or `stored`, so it has to come after the pixels were converted
    // from them. The signature is taken from those finished pixels and so belongs to the very
    // colour these inks gave.
    const uint64_t n = uint64_t{parsed.Width} * parsed.Height;
    auto inks = std::make_shared<std::vector<ExtraChannelPlane>>(4);
    for (size_t c = 0; c < 4; ++c) {
        ExtraChannelPlane& plane = (*inks)[c];
        plane.Width = static_cast<int32_t>(parsed.Width);
        plane.Height = static_cast<int32_t>(parsed.Height);
        plane.BytesPerSample = bytesPerSample;
        // 8-bit samples are used as stored, so the plane itself is the original. Deeper ones were
        // reduced for display, and the unreduced copy is taken instead.
        std::vector<uint8_t>& source = bytesPerSample == 1 ? planes[c] : stored[c];
        // A plane of any other size than the layer's is replaced by zeros, so that all four planes
        // have the same full size.
        if (source.size() == n * static_cast<uint64_t>(bytesPerSample))
            plane.Data = std::move(source);
        else
            plane.Data.assign(static_cast<size_t>(n * static_cast<uint64_t>(bytesPerSample)), 0);
    }
    parsed.InkPlanes = std::move(inks);
    parsed.InkSignature = PsdInks::ColourSignature(parsed.Width, parsed.Height, parsed.Pixels);
}

}  // namespace

// Decodes one layer's channels into RGBA pixels and its masks. The reader must stand at the first
// channel's data, and the record's lengths must fit in what it can read, which ImportLayers checks
// beforehand. A channel that fails to decode does not throw out of here: its message becomes the
// layer's damage, and the layer is returned with its record but without pixels.
ParsedLayerData ReadChannelData(PsdReader& reader, const PsdLengthReader& lengths, const LayerRecord& record,
                                BitsPerChannel, uint16_t storedDepth, ColorMode mode, const Palette& palette,
                                const IccColorTransform* cmykTransform) {
    ParsedLayerData parsed;
    parsed.Record = record;
    // Corners are signed 32-bit numbers, so they are widened before the subtraction to keep it
    // from overflowing. A rectangle that is turned round counts as empty.
    const int64_t width = std::max<int64_t>(0, int64_t{record.Right} - record.Left);
    const int64_t height = std::max<int64_t>(0, int64_t{record.Bottom} - record.Top);
    const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // 0 stands for the 1-bit case, where a byte holds several samples; the code that undoes
    // prediction and the code that keeps inks both skip it.
    const int bytesPerSample = storedDepth == 16 ? 2 : storedDepth == 32 ? 4 : storedDepth == 1 ? 0 : 1;
    const bool hasArea = width > 0 && height > 0;
    const int rowLengthWidth = lengths.RowLengthWidth();

    // Bound the layer's buffers by what its colour and alpha data can decode
    // to before making them.
    if (hasArea) {
        if (n > Layer::MaxPixelBytes / 4) {
            parsed.Damage =
                "layer of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        } else {
            // All colour and alpha planes of a layer have the same size, so the most generous
            // channel sets the limit. If the longest is RLE with 1000 bytes after its compression
            // field, it can give 64,128 bytes, and an 8-bit layer of 1000 x 1000 pixels, which
            // needs 1,000,000 a plane, is refused. The compression fields are looked up in place,
            // so the reader does not move.
            uint64_t budget = 0;
            const uint64_t rowBytes = RowBytes(static_cast<uint64_t>(width), storedDepth);
            uint64_t at = reader.Position();
            for (const ChannelInfo& c : record.Channels) {
                uint16_t compression = 0;
                if (c.Id >= -1 && c.Length >= 2 && TryLoadU16BE(reader.Data(), at, compression))
                    budget =
                        std::max<uint64_t>(budget, MaxDecodedBytes(compression, static_cast<uint64_t>(c.Length) - 2));
                at += static_cast<uint64_t>(c.Length);
            }
            // A budget of 0, as when the channels are raw and hold nothing after the compression
            // field, is let through. Fill layers that store no samples look like that and are not
            // damaged.
            if (budget != 0 && rowBytes * static_cast<uint64_t>(height) > budget)
                parsed.Damage = "its channel data cannot hold " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels";
        }
    }

    // 0 for a damaged or empty layer, which switches off the colour planes in decodeOne and the
    // pixel conversion further down. The masks have their own rectangles and do not depend on it.
    const uint64_t planeBytes = parsed.Damage ? 0 : (hasArea ? n : 0);
    const uint64_t rowBytes = RowBytes(static_cast<uint64_t>(width), storedDepth);

    // Every channel decodes on its own into its own slot, on all cores; the
    // results are then taken in file order, so the first damaged channel
    // stops the layer as a serial read would.
    struct Decoded {
        std::vector<uint8_t> Samples;
        // Deeper CMYK samples as stored, kept beside their 8-bit reduction.
        std::vector<uint8_t> Stored;
        // Stays false for a channel that was passed over, so that it can be told from one that
        // decoded to nothing.
        bool Present = false;
        std::optional<std::string> Error;
    };
    // The reader has one position, so the channels' bytes are cut out one after another here. The
    // parallel part then works on the spans alone.
    const size_t channelCount = record.Channels.size();
    std::vector<std::span<const uint8_t>> bodies(channelCount);
    for (size_t i = 0; i < channelCount; ++i)
        if (record.Channels[i].Length != 0)
            bodies[i] = reader.ReadSpan(static_cast<uint64_t>(record.Channels[i].Length));
    std::vector<Decoded> decoded(channelCount);
    // Runs on several threads at once. It writes only to slot i and merely reads the record and
    // parsed.Damage, which is not set again until all threads are done.
    auto decodeOne = [&](size_t i) {
        const ChannelInfo& c = record.Channels[i];
        const std::span<const uint8_t> body = bodies[i];
        if (body.size() < 2 || parsed.Damage) return;
        const uint16_t compression = LoadU16BE(body.data());
        const std::span<const uint8_t> data = body.subspan(2);
        Decoded& out = decoded[i];
        try {
            if (c.Id >= -1 && c.Id <= 3) {
                if (planeBytes == 0) return;
                // An unknown compression value is treated as raw for colour and alpha, while a
                // mask with one is left out by the test in the branch below.
                const uint16_t effective = compression <= 3 ? compression : 0;
                std::vector<uint8_t> samples =
                    DecodeChannel(effective, data, rowBytes, static_cast<uint64_t>(height), rowLengthWidth,
                                  static_cast<uint64_t>(width), bytesPerSample);
                // A complete 8-bit plane is moved as it is. Everything else, a short 8-bit plane
                // included, goes through ReducePlane to get exactly one byte per pixel.
                if (storedDepth == 8 && samples.size() == n) {
                    out.Samples = std::move(samples);
                } else {
                    out.Samples.assign(static_cast<size_t>(n), c.Id == -1 ? 255 : 0);
                    ReducePlane(samples, storedDepth, static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                                out.Samples, mode == ColorMode::Lab && (c.Id == 1 || c.Id == 2));
                    if (mode == ColorMode::Cmyk && c.Id >= 0) out.Stored = std::move(samples);
                }
                out.Present = true;
            } else if ((c.Id == -2 || c.Id == -3) && record.Mask && compression <= 3) {
                // Channel -2 is the user mask and -3 the real user mask. Each covers a rectangle
                // of its own from the mask header, which can be larger or smaller than the layer,
                // so sizes are worked out again here.
                const MaskInfo& m = *record.Mask;
                const int32_t top = c.Id == -3 ? m.RealTop : m.Top, left = c.Id == -3 ? m.RealLeft : m.Left;
                const int32_t bottom = c.Id == -3 ? m.RealBottom : m.Bottom, right = c.Id == -3 ? m.RealRight : m.Right;
                const int64_t mw = std::max<int64_t>(0, int64_t{right} - left);
                const int64_t mh = std::max<int64_t>(0, int64_t{bottom} - top);
                const uint64_t mn = static_cast<uint64_t>(mw) * static_cast<uint64_t>(mh);
                // Mask samples are stored at the document's depth.
                const uint16_t maskDepth = storedDepth == 1 ? 8 : storedDepth;
                const uint64_t maskRowBytes = RowBytes(static_cast<uint64_t>(mw), maskDepth);
                // An empty mask, or one larger than its data could fill, is passed over without
                // marking the layer as damaged: the layer opens without that mask's pixels.
                if (mn == 0 || mn > Layer::MaxPixelBytes / 4 ||
                    maskRowBytes * static_cast<uint64_t>(mh) > MaxDecodedBytes(compression, data.size()))
                    return;
                const std::vector<uint8_t> samples =
                    DecodeChannel(compression, data, maskRowBytes, static_cast<uint64_t>(mh), rowLengthWidth,
                                  static_cast<uint64_t>(mw), maskDepth / 8);
                out.Samples.resize(static_cast<size_t>(mn));
                ReducePlane(samples, maskDepth, static_cast<uint64_t>(mw), static_cast<uint64_t>(mh), out.Samples);
                out.Present = true;
            }
        } catch (const Exception& error) {
            // The error is parked in the slot instead of leaving the thread, and the loop below
            // picks it up in file order.
            out.Error = error.what();
        }
    };
    ParallelFor(0, static_cast<int64_t>(channelCount), [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) decodeOne(static_cast<size_t>(i));
    });

    std::array<std::vector<uint8_t>, 4> planes, stored;
    std::vector<uint8_t> alpha;
    for (size_t i = 0; i < channelCount && !parsed.Damage; ++i) {
        Decoded& d = decoded[i];
        if (d.Error) {
            parsed.Damage = std::move(d.Error);
            break;
        }
        if (!d.Present) continue;
        const int16_t id = record.Channels[i].Id;
        if (id == -1) {
            alpha = std::move(d.Samples);
        } else if (id >= 0 && id <= 3) {
            planes[static_cast<size_t>(id)] = std::move(d.Samples);
            stored[static_cast<size_t>(id)] = std::move(d.Stored);
        } else if (id == -2) {
            parsed.MaskPixels = std::move(d.Samples);
        } else if (id == -3 && record.Mask->HasReal) {
            // The record surely has a mask here, because decodeOne leaves a mask channel absent
            // without one.
            const MaskInfo& m = *record.Mask;
            parsed.RealUserMask = PsdRealUserMask{std::move(d.Samples), m.RealTop,   m.RealLeft,      m.RealBottom,
                                                  m.RealRight,          m.RealFlags, m.RealBackground};
        }
    }
    decoded.clear();
    // Group end markers and layers without area keep a width and height of 0 and no pixels.
    if (planeBytes != 0 && !parsed.Damage && !SectionRecord(record)) {
        parsed.Width = static_cast<uint32_t>(width);
        parsed.Height = static_cast<uint32_t>(height);
        // A colour channel the record does not store reads as zero.
        static const uint8_t Zero = 0;
        auto sample = [&](size_t plane, uint64_t i) -> uint8_t {
            return planes[plane].empty() ? Zero : planes[plane][static_cast<size_t>(i)];
        };
        parsed.Pixels.resize(static_cast<size_t>(n * 4));
        if (mode == ColorMode::Cmyk && cmykTransform) {
            // ConvertCmyk reads all four planes unchecked, so absent ones are filled with zeros
            // first. Zero is full ink, the same reading the path without a profile gives them.
            for (auto& plane : planes)
                if (plane.empty()) plane.assign(static_cast<size_t>(n), 0);
            ConvertCmyk(*cmykTransform, planes[0], planes[1], planes[2], planes[3], parsed.Pixels);
        } else {
            ParallelFor(
                0, static_cast<int64_t>(n),
                [&](int64_t from, int64_t to) {
                    for (uint64_t i = static_cast<uint64_t>(from); i < static_cast<uint64_t>(to); ++i) {
                        uint8_t* p = parsed.Pixels.data() + 4 * i;
                        if (mode == ColorMode::Rgb) {
                            p[0] = sample(0, i), p[1] = sample(1, i), p[2] = sample(2, i);
                            continue;
                        }
                        const auto rgb = ToRgb(sample(0, i), sample(1, i), sample(2, i), sample(3, i), mode, palette);
                        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
                    }
                },
                1 << 16);
        }
        // Without an alpha channel the layer is opaque.
        const bool hasAlpha = !alpha.empty();
        ParallelFor(
            0, static_cast<int64_t>(n),
            [&](int64_t from, int64_t to) {
                for (int64_t i = from; i < to; ++i)
                    parsed.Pixels[4 * static_cast<size_t>(i) + 3] = hasAlpha ? alpha[static_cast<size_t>(i)] : 255;
            },
            1 << 16);
        // Last, because it moves the planes away that the conversion above reads.
        if (mode == ColorMode::Cmyk && bytesPerSample > 0) KeepInkPlanes(parsed, planes, stored, bytesPerSample);
    }
    return parsed;
}

namespace {

// Draws from 1 to 2^63 - 2, so 0 does not come up and the id also fits a signed 64-bit number.
uint64_t RandomId(std::mt19937_64& random) {
    return std::uniform_int_distribution<uint64_t>(1, (uint64_t{1} << 63) - 2)(random);
}

// A fill layer without a shape whose user mask hides everything outside its
// rectangle shows only that rectangle.
bool GradientSpansUserMask(const Layer& layer, const PsdFillLayers::VectorMask& vector) {
    // The mask must be present, enabled, hide what lies outside it and have an area. The last two
    // tests let the caller subtract the bounds as 32-bit numbers and pass the results as width and
    // height without overflow.
    return vector.Paths.empty() && !vector.FillAll && !vector.Inverted && layer.Mask && layer.MaskBounds &&
           !layer.MaskDisabled && layer.MaskDefaultColor == 0 && layer.MaskBounds->Right > layer.MaskBounds->Left &&
           layer.MaskBounds->Bottom > layer.MaskBounds->Top &&
           int64_t{layer.MaskBounds->Right} - layer.MaskBounds->Left <= INT32_MAX &&
           int64_t{layer.MaskBounds->Bottom} - layer.MaskBounds->Top <= INT32_MAX;
}

// Beside a vector mask, the stored user mask renders the vector mask and the
// real user mask together at full density (mask flag 3), while the pixels
// carry the vector mask, its density included, already. The mask becomes the
// real user mask, over its own rectangle (which can reach where the rendered
// one does not), or lets everything through when there is none or it is
// disabled.
void TakeRealUserMask(Layer& layer, const PsdRealUserMask* real) {
    // Replaces the layer's mask in place. Mask and MaskBounds must both be set, which the caller
    // tests.
    std::vector<uint8_t>& mask = *layer.Mask;
    const LayerMaskBounds& b = *layer.MaskBounds;
    // The flag with the value 2 means disabled, as it does in the mask's own flags. The mask is
    // then filled with 255, and the colour outside it as well, so nothing is hidden twice.
    if (!real || (real->Flags & 2) != 0) {
        std::fill(mask.begin(), mask.end(), uint8_t{255});
        layer.MaskDefaultColor = 255;
        return;
    }
    const int64_t width = int64_t{b.Right} - b.Left, realWidth = int64_t{real->Right} - real->Left;
    if (const int64_t realHeight = int64_t{real->Bottom} - real->Top;
        realWidth > 0 && realHeight > 0 &&
        real->Pixels.size() == static_cast<uint64_t>(realWidth) * static_cast<uint64_t>(realHeight)) {
        // The sample count was just compared with the real rectangle, so pixels and bounds can be
        // swapped together and stay in step.
        mask = real->Pixels;
        layer.MaskBounds = LayerMaskBounds{real->Top, real->Left, real->Bottom, real->Right};
        layer.MaskDefaultColor = real->DefaultColor;
        return;
    }
    // A real mask whose samples do not fill its rectangle is read inside the
    // rendered one.
    for (size_t i = 0; width > 0 && i < mask.size(); ++i) {
        // Turns the index into canvas coordinates and then into the real mask's own. With a mask
        // 10 wide, index 23 is column 3 of row 2 from the corner of the bounds. A pixel outside
        // the real rectangle, or past the end of its samples, takes the real mask's default
        // colour.
        const int64_t x = b.Left + static_cast<int64_t>(i) % width, y = b.Top + static_cast<int64_t>(i) / width;
        const int64_t rx = x - real->Left, ry = y - real->Top;
        const bool inside = rx >= 0 && ry >= 0 && rx < realWidth && y < real->Bottom;
        const uint64_t at = inside ? static_cast<uint64_t>(ry * realWidth + rx) : 0;
        mask[i] = inside && at < real->Pixels.size() ? real->Pixels[at] : real->DefaultColor;
    }
    layer.MaskDefaultColor = real->DefaultColor;
}

// The header's fields are set even when no mask pixels decoded, so the bounds and flags can be
// there without a mask; code that needs both has to test both. The pixels were decoded over this
// same rectangle, so their number matches the bounds.
void ApplyMask(Layer& layer, const ParsedLayerData& p) {
    if (!p.Record.Mask) return;
    const MaskInfo& m = *p.Record.Mask;
    layer.MaskBounds = LayerMaskBounds{m.Top, m.Left, m.Bottom, m.Right};
    layer.MaskDefaultColor = m.DefaultColor;
    layer.MaskPositionRelative = (m.Flags & 1) != 0;
    layer.MaskDisabled = (m.Flags & 2) != 0;
    layer.MaskInvertOnBlend = (m.Flags & 4) != 0;
    layer.MaskFromRenderedData = (m.Flags & 8) != 0;
    layer.UserMaskDensity = m.UserMaskDensity;
    layer.UserMaskFeather = m.UserMaskFeather;
    layer.VectorMaskDensity = m.VectorMaskDensity;
    layer.VectorMaskFeather = m.VectorMaskFeather;
    if (p.MaskPixels) layer.Mask = *p.MaskPixels;
}

// Moves what the layer model has no place for out of the parsed record into the layer's payload.
// It empties the record as it goes, so it has to run after everything that still reads it. A layer
// with nothing to carry gets no payload at all.
void KeepRoundTrip(Layer& layer, ParsedLayerData& p) {
    LayerRecord& r = p.Record;
    PsdRoundTripPayload payload;
    bool any = false;
    // Moves a value only when there is one, and remembers that the payload is worth keeping.
    auto take = [&any](auto& into, auto& from) {
        if (from) {
            into = std::move(from);
            any = true;
        }
    };
    take(payload.VectorMask, r.VectorMaskRaw);
    take(payload.BlendingRestrictions, r.ChannelBlendingRestrictions);
    take(payload.BlendingRanges, r.BlendingRangesRaw);
    take(payload.NameSource, r.NameSourceRaw);
    take(payload.RealUserMask, p.RealUserMask);
    take(payload.InkPlanes, p.InkPlanes);
    take(payload.InkSignature, p.InkSignature);
    take(payload.UnmaskedAlpha, p.UnmaskedAlpha);
    take(payload.BlendClippedElements, r.BlendClipped);
    take(payload.BlendInteriorElements, r.BlendInterior);
    take(payload.Knockout, r.Knockout);
    take(payload.LayerVersion, r.LayerVersion);
    if (r.Protection) {
        payload.ProtectionFlags = static_cast<int32_t>(*r.Protection);
        any = true;
    }
    if (r.Mask) {
        // ApplyMask reads the four lowest bits into fields of their own. The top three have no
        // field and travel in the payload.
        payload.MaskFlags = r.Mask->Flags & 0xE0;
        any = any || payload.MaskFlags != 0;
    }
    // Effects, placed-layer records and the effects reference point have
    // their own places in the payload: an export writes them by their own
    // rules.
    for (PsdRawTaggedBlock& block : r.UnknownBlocks) {
        any = true;
        if (block.Key == "lfx2" || block.Key == "lmfx" || block.Key == "lfxs" || block.Key == "lrFX") {
            payload.EffectBlocks.push_back(std::move(block));
        } else if (block.Key == "PlLd" || block.Key == "SoLd" || block.Key == "SoLE" || block.Key == "SoCo") {
            payload.PristineBlocks.push_back(std::move(block));
        } else if (block.Key == "fxrp" && block.Data.size() == 16) {
            // The test on the size matters: a "fxrp" block of another length goes to the unknown
            // blocks, so its bytes are kept too.
            payload.ReferencePoint = PointD{std::bit_cast<double>(LoadU64BE(block.Data.data())),
                                            std::bit_cast<double>(LoadU64BE(block.Data.data() + 8))};
        } else {
            payload.UnknownBlocks.push_back(std::move(block));
        }
    }
    if (any) layer.PsdRoundTrip = std::move(payload);
}

// A one-byte flag block read as four bytes: on when its first byte is, as
// the format's writers and other readers take it.
bool FlagByte(const std::optional<int32_t>& block) { return block && (static_cast<uint32_t>(*block) >> 24) != 0; }

// What the record's colour and alpha channels store beyond their compression fields.
uint64_t ChannelPayloadBytes(const LayerRecord& r) {
    // 0 tells AssembleLayers that the file stores no pixels for this layer and its look has to be
    // drawn from the fill or the placed source. The two bytes of the compression field do not
    // count: four channels of length 2 add up to 0.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return 0;
    uint64_t total = 0;
    for (const ChannelInfo& c : r.Channels)
        if (c.Id >= -1 && c.Length > 2) total += static_cast<uint64_t>(c.Length) - 2;
    return total;
}

// Looks at each pixel's alpha byte, the first at index 3. A layer without pixels has none visible.
bool HasVisiblePixel(const Layer& layer) {
    for (size_t i = 3; i < layer.Pixels.size(); i += 4)
        if (layer.Pixels[i]) return true;
    return false;
}

bool HasUnknownBlock(const LayerRecord& r, std::string_view key) {
    return std::any_of(r.UnknownBlocks.begin(), r.UnknownBlocks.end(),
                       [&](const PsdRawTaggedBlock& b) { return b.Key == key; });
}

// The program's own paint data ("ZAMO", or "DURV" from older files): the
// layer's exact pixels, height map, wetness map and paint parameters, taken
// when the block describes a layer of this record's size.
void ApplySidecar(Layer& layer, const LayerRecord& r) {
    const auto block = std::find_if(r.UnknownBlocks.begin(), r.UnknownBlocks.end(),
                                    [](const PsdRawTaggedBlock& b) { return b.Key == "ZAMO" || b.Key == "DURV"; });
    if (block == r.UnknownBlocks.end()) return;
    const std::vector<uint8_t>& d = block->Data;
    // The data begins with "DURV" under either block key. A header of 50 bytes comes before the
    // pixels, so a shorter block is ignored.
    if (d.size() < 50 || std::memcmp(d.data(), "DURV", 4) != 0) return;
    const uint64_t width = LoadU32BE(d.data() + 6), height = LoadU32BE(d.data() + 10);
    const uint64_t pixels = LoadU32BE(d.data() + 14), heights = LoadU32BE(d.data() + 18),
                   wetness = LoadU32BE(d.data() + 22);
    // Nothing is taken unless the block describes a layer of exactly this size and holds all the
    // bytes it declares. The three sizes were read as 32-bit numbers into 64-bit ones, so their
    // sum cannot wrap and hide a block that is too short.
    if (width != layer.Width || height != layer.Height || pixels != width * height * 4 ||
        layer.Pixels.size() != pixels || d.size() - 50 < pixels + heights + wetness)
        return;
    // The three parts follow one another without gaps: pixels, height map, wetness map. The
    // pointer moves on by each size even when that part is empty.
    const uint8_t* at = d.data() + 50;
    std::copy_n(at, pixels, layer.Pixels.begin());
    at += pixels;
    if (heights > 0) layer.Heightmap = std::vector<uint8_t>(at, at + heights);
    at += heights;
    if (wetness > 0) layer.WetnessMap = std::vector<uint8_t>(at, at + wetness);
    layer.WetnessUpdatedUnixMs = static_cast<int64_t>(LoadU64BE(d.data() + 26));
    layer.DryingHalfLifeSecs = std::bit_cast<float>(LoadU32BE(d.data() + 34));
    layer.ImpastoDepth = std::bit_cast<float>(LoadU32BE(d.data() + 38));
    layer.ImpastoAngle = std::bit_cast<float>(LoadU32BE(d.data() + 42));
    layer.ImpastoAltitude = std::bit_cast<float>(LoadU32BE(d.data() + 46));
    // The pixels were overwritten in place after the layer was made, so the change has to be
    // announced.
    layer.MarkContentChanged();
}

void ApplyProtection(Layer& layer, const LayerRecord& r) {
    if (!r.Protection) return;
    const ProtectionLocks locks = LocksFromProtection(*r.Protection);
    layer.LockFlags = locks.Flags;
    layer.Locked = locks.Locked;
}

// Solid-colour, gradient and pattern fills, parsed or kept raw, and shapes
// filled by their vector content.
bool IsFillLayer(const LayerRecord& r) {
    // Looks at the raw blocks as well as the parsed ones, so a fill that could not be read still
    // counts. That matters in AssembleLayers, where a true result keeps the vector mask from being
    // multiplied into stored pixels that already hold its coverage.
    return r.SolidColor || r.GradientFill || r.PatternFill || HasUnknownBlock(r, "SoCo") ||
           HasUnknownBlock(r, "GdFl") || HasUnknownBlock(r, "PtFl") || HasUnknownBlock(r, "vscg");
}

// A copy of the layer's alpha with its place on the canvas. It has to be taken before the vector
// mask or the spread of a shape rewrites the alpha, or there is nothing left to keep.
PsdStoredAlpha StoredAlpha(const Layer& layer) {
    PsdStoredAlpha alpha;
    alpha.Left = static_cast<int32_t>(Layer::WholePixels(layer.OffsetX));
    alpha.Top = static_cast<int32_t>(Layer::WholePixels(layer.OffsetY));
    ExtraChannelPlane& plane = alpha.Plane;
    plane.Width = static_cast<int32_t>(layer.Width);
    plane.Height = static_cast<int32_t>(layer.Height);
    plane.BytesPerSample = 1;
    plane.Data.resize(layer.Pixels.size() / 4);
    for (size_t i = 0; i < plane.Data.size(); ++i) plane.Data[i] = layer.Pixels[4 * i + 3];
    return alpha;
}

// A gradient fill with a stop below full opacity: the fill fades within the
// path of its shape, which stays what the layer's effects follow.
bool FillHasOwnTransparency(const LayerRecord& r) {
    // Needs a gradient that was parsed: a solid or pattern fill, or an unreadable gradient, gives
    // false. The opacity stops and the alpha of the colour stops both count.
    if (!r.GradientFill) return false;
    const GradientDef& g = r.GradientFill->Gradient;
    return std::any_of(g.TransparencyStops.begin(), g.TransparencyStops.end(),
                       [](const GradientTransparencyStop& t) { return t.Opacity != 255; }) ||
           std::any_of(g.ColorStops.begin(), g.ColorStops.end(),
                       [](const GradientColorStop& c) { return c.Color[3] != 255; });
}

// At most two decimals, trailing zeros dropped, a point whatever the locale.
std::string TwoDecimals(double v) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2).ptr;
    std::string out(text, end);
    // 1.50 loses its zero and becomes "1.5", while 2.00 loses both zeros and then the point. A
    // value such as -0.001 is written as "-0.00", shrinks to "-0" and is returned as "0".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

// A placed graphic keeps the placement and its source's bytes; its stored
// pixels stand, or the source is drawn into the placement when it stored
// none. What is not reproduced becomes notes.
void PlacePlacedGraphic(Layer& layer, const LayerRecord& r, uint64_t payload,
                        std::span<const PsdSmartObjectSource> sources, std::vector<std::string>& notes) {
    // The caller has made sure that the record has placed-graphic info. `payload` is the number of
    // bytes stored for the layer's own pixels, and it decides between keeping those pixels and
    // drawing the source.
    const PsdPlacedGraphicInfo& info = *r.PlacedInfo;
    layer.PlacedGraphicPlacement = info.ToPlacement();
    layer.PlacedGraphicPlacement->QuadOrigin = {layer.OffsetX, layer.OffsetY};
    // A graphic without an id is bound to no source. It still gets its placement and the note that
    // it was imported as pixels.
    const PsdSmartObjectSource* source = info.Id.empty() ? nullptr : PsdSmartObjectSources::FindBound(sources, info.Id);
    if (source) {
        PlacedGraphicSourceBinding binding;
        binding.FileName = source->Name;
        // A file read for its link stays linked, by the path it was found at.
        if (source->Data && source->LinkedFile.empty()) binding.Data = *source->Data;
        // The path at which the file was found is preferred to the one stored in the record.
        binding.LinkPath = source->LinkedFile.empty() ? source->LinkPath : source->LinkedFile;
        layer.PlacedGraphicSource = std::move(binding);
    }
    // An external source is there when its record carries a copy of the
    // file or the file could be read.
    const bool missing =
        source && source->LinkKind != PsdLinkKind::Embedded && (!source->Data || source->Data->empty());
    // Draws only for a layer that stored nothing but has a size and a source at hand. Width and
    // height are tested against INT32_MAX because RenderQuad is given them as 32-bit numbers.
    if (payload == 0 && source && !missing && layer.Width > 0 && layer.Height > 0 && layer.Width <= INT32_MAX &&
        layer.Height <= INT32_MAX) {
        std::vector<uint8_t> pixels;
        int32_t w = 0, h = 0;
        if (source->Document) {
            // A PSD source is flattened to its own canvas first. The size is worked out in 64 bits
            // and held to the limit for pixel data before anything is made; past it, `pixels`
            // stays empty and nothing is drawn.
            w = source->Document->CanvasWidth, h = source->Document->CanvasHeight;
            if (w > 0 && h > 0 && uint64_t(w) * uint64_t(h) * 4 <= Layer::MaxPixelBytes)
                pixels = PsdFlatten::FlattenLayersRgba(uint32_t(w), uint32_t(h), source->Document->Layers);
        } else if (source->Image) {
            w = source->Image->Width, h = source->Image->Height;
            pixels = source->Image->Rgba;
        }
        if (!pixels.empty()) {
            const size_t bytes = size_t(layer.Width) * size_t(layer.Height) * 4;
            if (layer.Pixels.size() != bytes) layer.Pixels.assign(bytes, 0);
            // The quad's corners are canvas coordinates, while the layer's pixels start at its own
            // corner. A corner at 120, 80 on a layer at 100, 50 is drawn at 20, 30.
            const std::array<double, 8> q = info.AuthoritativeQuad();
            const double dx = r.Left, dy = r.Top;
            SmartObjectRenderer::RenderQuad(pixels, w, h, layer.Pixels, q[0] - dx, q[1] - dy, q[2] - dx, q[3] - dy,
                                            q[4] - dx, q[5] - dy, q[6] - dx, q[7] - dy, int32_t(layer.Width),
                                            int32_t(layer.Height));
            layer.MarkContentChanged();
        }
    }
    // Exactly one of three notes is added: a missing link goes first, then a source of which only
    // the bytes could be kept, and otherwise the graphic counts as imported as pixels. The notes
    // on warp, layer comp and filters further down come on top of it.
    if (missing) {
        PsdLinkedSource link;
        link.Name = source->Name, link.LinkPath = source->LinkPath, link.Kind = source->LinkKind;
        notes.push_back(PsdImportNotes::SmartObjectLinkMissingNote(r.Name, PsdPlacedGraphic::DescribeStoredLink(link)));
    } else if (payload == 0 && source && !source->Document && !source->Image) {
        notes.push_back("psd.smartobject.source-raw:" + r.Name);
    } else {
        notes.push_back("psd.smartobject.rasterized:" + r.Name);
    }
    if (info.Warp) {
        std::string note = "psd.smartobject.warp-unapplied:" + r.Name;
        if (info.WarpStyleName && !info.WarpStyleName->empty()) note += " (" + *info.WarpStyleName + ")";
        if (!info.Warp->MeshPoints.empty()) note += " mesh=" + std::to_string(info.Warp->MeshPoints.size());
        notes.push_back(std::move(note));
    }
    if (info.CompId) notes.push_back("psd.smartobject.source-comp:" + r.Name);
    if (r.HasSmartFilters) notes.push_back("psd.smartobject.smartfilters-unapplied:" + r.Name);
}

}  // namespace

// Builds the layer list out of the parsed records, which it uses up: pixels, masks and raw blocks
// are moved into the layers. The records come in file order, bottom first, and the list keeps that
// order with a group after its members. `document` and `colours` may be null when the document's
// mode needs no conversion of its own.
LayerList AssembleLayers(std::vector<ParsedLayerData> parsed, std::vector<std::string>&, int32_t canvasWidth,
                         int32_t canvasHeight, std::span<const PsdFillLayers::EmbeddedPattern> patterns,
                         std::span<const PsdSmartObjectSource> sources, const PsdFillLayers::DocumentChannels* document,
                         const PsdFillLayers::DocumentChannels* colours) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Bottom first, a section end (type 3) opens a group that the next
    // unmatched opener above it closes. Pair them first so unmatched markers
    // can be left out.
    std::vector<int64_t> partner(parsed.size(), -1);
    {
        // Works like matching brackets. With an end marker at 0, a layer at 1 and an opener at 2,
        // partner[0] becomes 2 and partner[2] becomes 0. Whatever finds no match keeps -1: such an
        // end marker is left out below, and such an opener becomes an ordinary layer.
        std::vector<size_t> open;
        for (size_t i = 0; i < parsed.size(); ++i) {
            if (parsed[i].Record.IsSectionEnd) {
                open.push_back(i);
            } else if (parsed[i].Record.IsGroupOpener && !open.empty()) {
                partner[i] = static_cast<int64_t>(open.back());
                partner[open.back()] = static_cast<int64_t>(i);
                open.pop_back();
            }
        }
    }
    LayerList layers;
    std::vector<uint64_t> groups;  // ids of the open groups, innermost last
    std::unordered_set<uint64_t> used;
    // Draws until the id is new and enters it in `used` at once, so it cannot be handed out twice.
    auto freshId = [&]() {
        uint64_t id = RandomId(random);
        while (!used.insert(id).second) id = RandomId(random);
        return id;
    };
    for (size_t i = 0; i < parsed.size(); ++i) {
        ParsedLayerData& p = parsed[i];
        const LayerRecord& r = p.Record;
        if (r.IsSectionEnd) {
            if (partner[i] < 0) continue;
            if (groups.size() == MaxGroupNesting)
                throw ZamoException("The PSD layer groups nest more than " + std::to_string(MaxGroupNesting) +
                                    " levels deep.");
            // The group keeps its opener's id, so two imports of a file agree.
            const std::optional<uint32_t>& kept = parsed[static_cast<size_t>(partner[i])].Record.LayerId;
            // The id is settled at the end marker, long before the group's own layer is made,
            // because the members in between need it as their parent. An id already taken by an
            // earlier layer is replaced by a fresh one.
            groups.push_back(kept && used.insert(*kept).second ? *kept : freshId());
            continue;
        }
        std::shared_ptr<Layer> layer;
        std::vector<std::string> shapeNotes;
        const bool group = r.IsGroupOpener && partner[i] >= 0;
        if (group) {
            layer = Layer::WithPixels(r.Name, 0, 0, {}, LayerType::Raster);
            layer->Type = LayerType::Group;
            // Pairs nest like brackets, so the innermost open group is the one this opener closes.
            // It is popped before ParentId is set further down, which makes the group a child of
            // the group around it and not of itself.
            layer->Id = groups.back();
            groups.pop_back();
            // The blend key from the section block comes first, and the record's own mode is used
            // where that block has none.
            layer->BlendMode = r.SectionBlendKey ? PsdKeyToBlendMode(*r.SectionBlendKey) : r.BlendMode;
            layer->ClippingMask = r.Clipping;
            layer->FillOpacity = r.FillOpacity;
            layer->ArtboardFrame = r.Artboard;
            layer->BlendChannels = r.BlendChannels;
            ApplyMask(*layer, p);
            PsdFillLayers::FeatherUserMask(*layer);
        } else {
            layer = Layer::WithPixels(r.Name, p.Width, p.Height, std::move(p.Pixels), LayerType::Raster);
            // The layer's corner on the canvas. Drawing a fill may give the layer another size, so
            // this is set before those calls.
            layer->OffsetX = static_cast<float>(r.Left);
            layer->OffsetY = static_cast<float>(r.Top);
            layer->BlendMode = r.BlendMode;
            layer->ClippingMask = r.Clipping;
            layer->FillOpacity = r.FillOpacity;
            layer->Knockout = r.Knockout.value_or(0) != 0;
            // The two blending options of a layer (a group's are not applied),
            // each a flag in the block's first byte.
            layer->BlendClippedAsGroup = FlagByte(r.BlendClipped);
            layer->BlendInteriorAsGroup = FlagByte(r.BlendInterior);
            layer->BlendChannels = r.BlendChannels;
            // Duplicate ids (merged or hand-edited files) get fresh ones.
            layer->Id = r.LayerId && used.insert(*r.LayerId).second ? *r.LayerId : freshId();
            ApplyMask(*layer, p);
            // Fill and shape layers often store no pixels: their look is the
            // fill inside the vector mask.
            const uint64_t payload = ChannelPayloadBytes(r);
            // Drawn only when the file stores no pixels and the vector mask is not disabled.
            const bool drawFill = payload == 0 && !r.VectorMask.Disabled;
            // Null when the file does not embed the pattern. The layer then stays as it is, and if
            // nothing shows, it is noted as not rendered.
            const PsdFillLayers::EmbeddedPattern* pattern =
                drawFill && r.PatternFill
                    ? PsdFillLayers::FindPattern(patterns, r.PatternFill->PatternId, r.PatternFill->PatternName)
                    : nullptr;
            if (drawFill && r.SolidColor)
                PsdFillLayers::RasterizeShapeLayer(*layer, &r.VectorMask, *r.SolidColor, canvasWidth, canvasHeight,
                                                   r.Left, r.Top);
            else if (drawFill && r.GradientFill && GradientSpansUserMask(*layer, r.VectorMask))
                // The gradient spans what shows: the user mask's rectangle.
                PsdFillLayers::RasterizeGradientFillLayer(*layer, &r.VectorMask, *r.GradientFill,
                                                          layer->MaskBounds->Right - layer->MaskBounds->Left,
                                                          layer->MaskBounds->Bottom - layer->MaskBounds->Top,
                                                          layer->MaskBounds->Left, layer->MaskBounds->Top, document);
            else if (drawFill && r.GradientFill)
                PsdFillLayers::RasterizeGradientFillLayer(*layer, &r.VectorMask, *r.GradientFill, canvasWidth,
                                                          canvasHeight, r.Left, r.Top, document);
            else if (pattern) {
                // The tiles start at the effects' reference point, which
                // moves with the layer (the stored pixels of pattern fills
                // show them there), shifted by the fill's own phase.
                PsdFillLayers::PatternFill fill = *r.PatternFill;
                // An infinite or NaN reference point is ignored, as it would spoil the phase.
                if (r.ReferencePoint && std::isfinite((*r.ReferencePoint)[0]) &&
                    std::isfinite((*r.ReferencePoint)[1])) {
                    fill.PhaseX += static_cast<float>((*r.ReferencePoint)[0]);
                    fill.PhaseY += static_cast<float>((*r.ReferencePoint)[1]);
                }
                PsdFillLayers::RasterizePatternFillLayer(*layer, &r.VectorMask, fill, *pattern, canvasWidth,
                                                         canvasHeight, r.Left, r.Top);
            } else if (payload > 0 && r.SolidColor && !r.VectorMask.Disabled && !r.VectorMask.Paths.empty()) {
                // Taken before the call, which may rewrite the alpha, and kept only when it says
                // that it did. KeepRoundTrip later moves it into the payload.
                PsdStoredAlpha stored = StoredAlpha(*layer);
                if (PsdFillLayers::SpreadStoredShapeLayer(*layer, *r.SolidColor, canvasWidth, canvasHeight))
                    p.UnmaskedAlpha = std::make_shared<const PsdStoredAlpha>(std::move(stored));
            }
            // A fill or shape layer's stored pixels already hold the mask's
            // antialiased coverage; applying it again would thin the rim.
            // The alpha as stored is kept: an export stores it again beside
            // the mask rather than the product, which a reader would mask twice.
            if (payload > 0 && !IsFillLayer(r) && !r.VectorMask.Disabled && !r.VectorMask.Paths.empty()) {
                PsdStoredAlpha stored = StoredAlpha(*layer);
                // Returns whether the mask was applied. Only then do the alpha from before and the
                // note mean anything.
                if (PsdFillLayers::ApplyVectorMaskAlpha(*layer, r.VectorMask, canvasWidth, canvasHeight)) {
                    p.UnmaskedAlpha = std::make_shared<const PsdStoredAlpha>(std::move(stored));
                    shapeNotes.push_back("psd.vectormask.approximated:" + r.Name);
                }
            }
            if (layer->MaskFromRenderedData && !r.VectorMask.Disabled && !r.VectorMask.Paths.empty() && layer->Mask &&
                layer->MaskBounds)
                TakeRealUserMask(*layer, p.RealUserMask ? &*p.RealUserMask : nullptr);
            // Comes after the real user mask has been put in place, so that the blur works on that
            // one. When the blur was done, the feather value on the layer is gone; one that is
            // still set is reported as not applied in the notes below.
            if (layer->UserMaskFeather.value_or(0) > 0) {
                PsdFillLayers::FeatherUserMask(*layer);
                // The blurred mask is the user mask now: written back as the
                // rendered one beside the real one, a second read would put
                // the unblurred real mask over it.
                if (!layer->UserMaskFeather && layer->MaskFromRenderedData) {
                    layer->MaskFromRenderedData = false;
                    p.RealUserMask.reset();
                }
            }
            if (r.PlacedInfo) PlacePlacedGraphic(*layer, r, payload, sources, shapeNotes);
            // Type keeps the pixels it was stored with; the text is there to edit.
            if (r.Text) {
                layer->Type = LayerType::Text;
                layer->Data = *r.Text;
                // Type that stored no pixels cannot be drawn here. The note is left out when
                // something visible got there another way.
                if (payload == 0 && !HasVisiblePixel(*layer)) shapeNotes.push_back("psd.text.unrendered:" + r.Name);
            }
            if (r.HasVectorStrokeBlocks && payload == 0) shapeNotes.push_back("psd.vectorstroke.dropped:" + r.Name);
            // By now whatever could draw the fill has run, so a layer that still shows nothing was
            // not rendered.
            if (payload == 0 && !HasVisiblePixel(*layer)) {
                const bool pattern = HasUnknownBlock(r, "PtFl");
                if (pattern || HasUnknownBlock(r, "GdFl"))
                    shapeNotes.push_back((pattern ? "psd.fill.pattern-unrendered:" : "psd.fill.gradient-unrendered:") +
                                         r.Name);
            }
        }
        if (!group) {
            layer->Adjustment = r.Adjustment;
            layer->CurvePoints = r.CurvePoints;
            // The key is copied into an array of four bytes, so its length is tested first.
            if (r.RawAdjustmentKey && r.RawAdjustmentKey->size() == 4) {
                std::array<uint8_t, 4> key{};
                std::copy(r.RawAdjustmentKey->begin(), r.RawAdjustmentKey->end(), key.begin());
                layer->AdjustmentRawKey = key;
                layer->AdjustmentRawData = r.RawAdjustmentData;
            }
        }
        layer->Visible = r.Visible;
        layer->Opacity = r.Opacity;
        layer->Collapsed = r.IsGroupClosed;
        layer->ColorLabel = static_cast<LayerColorLabel>(r.ColorLabel);
        // `groups` holds just the groups whose members are being read, so its last entry is the
        // parent. A layer at the top level gets none.
        if (!groups.empty()) layer->ParentId = groups.back();
        std::vector<std::string> notes;
        if (r.BlendSubstitution) notes.push_back("psd.blend.substituted:" + *r.BlendSubstitution);
        if (p.Damage) notes.push_back("psd.layer.damaged:" + r.Name + "->" + *p.Damage);
        if (r.UnparsedAdjustmentKey && !r.Adjustment)
            notes.push_back("psd.adjustment.unparsed:" + *r.UnparsedAdjustmentKey);
        if (r.UnsupportedAdjustmentKey) notes.push_back("psd.adjustment.unsupported:" + *r.UnsupportedAdjustmentKey);
        notes.insert(notes.end(), shapeNotes.begin(), shapeNotes.end());
        if (group && r.Knockout.value_or(0) != 0) notes.push_back("psd.knockout.dropped:");
        if (group && r.BlendInterior.value_or(0) != 0) notes.push_back("psd.clipping.interior-dropped:");
        if (r.DroppedMetadataKeys) notes.push_back("psd.metadata.dropped:" + *r.DroppedMetadataKeys);
        // A user mask's feather is blurred into the mask; a group's vector
        // mask is not drawn, nor its feather.
        if (r.Mask && r.Mask->UserMaskFeather.value_or(0) != 0)
            notes.push_back((layer->UserMaskFeather ? "psd.mask.feather-unapplied:" : "psd.mask.feather-baked:") +
                            r.Name);
        else if (group && r.Mask && r.Mask->VectorMaskFeather.value_or(0) != 0)
            notes.push_back("psd.mask.feather-unapplied:" + r.Name);
        // Pattern overlays and pattern strokes take the reference point
        // (below); other effects drawn from it do not.
        auto tiledFromTheReference = [](const std::shared_ptr<LayerEffect>& e) {
            return e && (e->Kind() == "PatternOverlay" ||
                         (e->Kind() == "Stroke" && e->FillType() == StrokeFillType::Pattern));
        };
        // Any effect that does not take the reference point is enough for the note, and a layer
        // without effects gets none. A point within half a pixel of 0 on both axes is not worth
        // reporting.
        const bool anchorsUnapplied =
            std::any_of(r.Effects.begin(), r.Effects.end(), [&](const auto& e) { return !tiledFromTheReference(e); });
        if (r.ReferencePoint && anchorsUnapplied &&
            (std::abs((*r.ReferencePoint)[0]) > 0.5 || std::abs((*r.ReferencePoint)[1]) > 0.5))
            notes.push_back("psd.effect.reference-point:" + TwoDecimals((*r.ReferencePoint)[0]) + "," +
                            TwoDecimals((*r.ReferencePoint)[1]));
        notes.insert(notes.end(), r.EffectNotes.begin(), r.EffectNotes.end());
        // Copies the list, not the effects: the layer and the record share the same objects, and
        // the offsets set below change them for both.
        layer->Effects = r.Effects;
        // A pattern overlay's or stroke's tiles start at the effects'
        // reference point, which moves with the layer; they are drawn from
        // the layer's origin, so the point's place on the layer joins the
        // phase.
        if (r.ReferencePoint && !group)
            for (const std::shared_ptr<LayerEffect>& e : layer->Effects)
                if (tiledFromTheReference(e) && std::isfinite((*r.ReferencePoint)[0]) &&
                    std::isfinite((*r.ReferencePoint)[1])) {
                    // The point is on the canvas and the offset counts from the layer's corner: a
                    // point at 130 on a layer whose left edge is at 100 adds 30.
                    e->SetOffsetHorizontal(e->OffsetHorizontal() + static_cast<float>((*r.ReferencePoint)[0] - r.Left));
                    e->SetOffsetVertical(e->OffsetVertical() + static_cast<float>((*r.ReferencePoint)[1] - r.Top));
                }
        // A group's locks are its own, as a layer's are.
        ApplyProtection(*layer, r);
        if (!group) {
            // Puts the exact pixels in place of the decoded ones, so it comes before the steps
            // below that work on the finished layer.
            ApplySidecar(*layer, r);
            if (!layer->Effects.empty() && FillHasOwnTransparency(r))
                PsdFillLayers::KeepPathShapeForEffects(*layer, r.VectorMask, canvasWidth, canvasHeight);
            // A shape's aligned gradient overlay spans its path, not the
            // pixel around it the layer keeps for the antialiased rim.
            if (IsFillLayer(r)) PsdFillLayers::KeepPathFrameForEffects(*layer, r.VectorMask, canvasWidth, canvasHeight);
            // A shape's stored pixels hold its vector stroke over its fill,
            // each colour converted as the document's pixels are.
            std::optional<std::array<uint8_t, 3>> fill = r.SolidColor;
            // The colour comes from the fill block if that was read, otherwise from the vector
            // content, converted by the document's own rules.
            if (!fill && r.VectorFillColor) fill = PsdFillLayers::DocumentRgb(*r.VectorFillColor, colours);
            const bool shape = r.VectorMaskRaw || HasUnknownBlock(r, "vsms");
            // The stroke is kept apart only where the stored pixels show it over a known fill: a
            // shape with stored pixels, no text and a vector mask that is in use. The stroke is
            // copied first because its colour is converted while the record stays as read.
            if (r.VectorStroke && fill && shape && !r.Text && ChannelPayloadBytes(r) > 0 && !r.VectorMask.Disabled) {
                PsdFillLayers::VectorStroke stroke = *r.VectorStroke;
                stroke.Color.Rgb = PsdFillLayers::DocumentRgb(stroke.Color, colours);
                PsdFillLayers::KeepShapeStroke(*layer, stroke, *fill);
            }
        }
        if (!notes.empty()) layer->ImportNotes = std::move(notes);
        // Last, because it moves fields out of the record that `r` refers to; the code above still
        // needs them.
        KeepRoundTrip(*layer, p);
        layers.push_back(std::move(layer));
    }
    return layers;
}

namespace {

// The file header as stored. Depth is the file's own number of bits, not the mapped
// BitsPerChannel, because row sizes depend on it.
struct Header {
    uint16_t Channels = 0;
    uint32_t Height = 0, Width = 0;
    uint16_t Depth = 8;
    ColorMode Mode = ColorMode::Rgb;
};

// The pixels the records' layers will hold: their own rectangles (a layer too
// large to load is reported damaged and holds none), and the canvas for each
// fill layer drawn from its vector mask.
uint64_t DeclaredLayerPixels(const std::vector<LayerRecord>& records, const Header& h) {
    // Works on the parsed records alone, so the memory can be checked before any channel is
    // decoded. A fill is counted with the whole canvas on top of its own rectangle, since drawing
    // it may need that much.
    const uint64_t canvas = uint64_t{h.Width} * h.Height;
    uint64_t total = 0;
    for (const LayerRecord& r : records) {
        const uint64_t width = static_cast<uint64_t>(std::max<int64_t>(0, int64_t{r.Right} - r.Left));
        const uint64_t height = static_cast<uint64_t>(std::max<int64_t>(0, int64_t{r.Bottom} - r.Top));
        if (width * height <= Layer::MaxPixelBytes / 4) total += width * height;
        if (r.SolidColor || r.GradientFill || r.PatternFill) total += canvas;
    }
    return total;
}

std::vector<std::string> DocumentNotes(const PsdImportResult& result, bool cmykThroughProfile = false) {
    std::vector<std::string> notes;
    // CMYK is reported only when it was converted without a profile. The four modes let through
    // here are exactly those in the table below, which is why its at() finds each of them.
    if ((result.ColorMode == ColorMode::Cmyk && !cmykThroughProfile) || result.ColorMode == ColorMode::Multichannel ||
        result.ColorMode == ColorMode::Duotone || result.ColorMode == ColorMode::Lab) {
        static const std::map<ColorMode, std::string> Names = {{ColorMode::Cmyk, "Cmyk"},
                                                               {ColorMode::Multichannel, "Multichannel"},
                                                               {ColorMode::Duotone, "Duotone"},
                                                               {ColorMode::Lab, "Lab"}};
        notes.push_back("psd.color.assumed-rgb:" + Names.at(result.ColorMode));
    }
    if (result.BitsPerChannel == BitsPerChannel::Sixteen) notes.push_back("psd.depth.reduced:16 bits per channel");
    if (result.BitsPerChannel == BitsPerChannel::ThirtyTwo) notes.push_back("psd.depth.reduced:32 bits per channel");
    return notes;
}

// Rows [First, End) of an image.
struct RowBand {
    uint64_t First = 0;
    // The default reaches past any image and is cut to its height by DecodeMergedImage, so an
    // untouched band means all rows.
    uint64_t End = UINT64_MAX;
};

// The flattened image at the end of the file (the reader stands at it) as
// straight RGBA, the band's rows of it only (all by default); empty when
// there is none. Compressed rows outside the band are skipped, not decoded.
std::vector<uint8_t> DecodeMergedImage(PsdReader& reader, const PsdLengthReader& lengths, const Header& h,
                                       const Palette& palette, bool firstExtraIsSpot, const IccColorTransform* cmyk,
                                       RowBand band = {}) {
    const uint64_t n = uint64_t{h.Width} * h.Height;
    if (n == 0 || reader.Remaining() < 2) return {};
    // The end is cut to the image first and the start to the end after that, so the number of rows
    // cannot become negative.
    band.End = std::min<uint64_t>(band.End, h.Height);
    band.First = std::min(band.First, band.End);
    const uint64_t rows = band.End - band.First, bandPixels = uint64_t{h.Width} * rows;
    DocumentMemory::Require("PSD document", h.Width, h.Height, n);
    const uint16_t compression = reader.ReadU16();
    const int colour = ColourChannelCount(h.Mode);
    // All planes in the file count here, also those that are not decoded, because the RLE table
    // and the ZIP stream cover them too.
    const uint64_t planes = std::max<uint64_t>(static_cast<uint64_t>(colour), h.Channels);
    const uint64_t rowBytes = RowBytes(h.Width, h.Depth);
    const std::span<const uint8_t> data = reader.ReadSpan(reader.Remaining());
    // The first extra plane is taken as the alpha unless the display info marked it as a spot
    // colour.
    const bool hasAlpha = h.Channels > colour && !firstExtraIsSpot;
    const uint64_t used = std::min<uint64_t>(planes, static_cast<uint64_t>(colour) + (hasAlpha ? 1 : 0));
    // The whole image is weighed against the stored bytes, not just the band, before any plane is
    // made.
    if (n > Layer::MaxPixelBytes / 4 || rowBytes * h.Height * used > MaxDecodedBytes(compression, data.size()))
        throw ZamoException("The PSD merged image of " + std::to_string(h.Width) + " x " + std::to_string(h.Height) +
                            " pixels is larger than the file's image data can hold.");
    const int bytesPerSample = h.Depth == 16 ? 2 : h.Depth == 32 ? 4 : h.Depth == 1 ? 0 : 1;
    std::vector<std::vector<uint8_t>> reduced;
    auto labChroma = [&](uint64_t plane) { return h.Mode == ColorMode::Lab && (plane == 1 || plane == 2); };
    const int rowWidth = lengths.RowLengthWidth();
    if (compression == 1) {
        // One table holds the row lengths of all planes, followed by the rows plane after plane.
        // With 3 planes, 100 rows and 2-byte entries the table takes 600 bytes, and row 5 of plane
        // 1 has its entry at (100 + 5) x 2 = 210.
        const uint64_t tableBytes = planes * h.Height * static_cast<uint64_t>(rowWidth);
        if (tableBytes > data.size())
            throw ArgumentOutOfRangeError("data", "The merged image's RLE row-length table runs past the file.");
        uint64_t offset = tableBytes;
        for (uint64_t c = 0; c < used; ++c) {
            std::vector<uint8_t> plane(static_cast<size_t>(rowBytes * rows));
            for (uint64_t y = 0; y < h.Height; ++y) {
                const uint8_t* entry = data.data() + (c * h.Height + y) * rowWidth;
                const uint64_t length = rowWidth == 4 ? LoadU32BE(entry) : LoadU16BE(entry);
                if (!RangeFits(offset, length, data.size())) break;
                if (y >= band.First && y < band.End)
                    PsdReader::PackBitsDecompress(
                        data.subspan(static_cast<size_t>(offset), static_cast<size_t>(length)),
                        std::span<uint8_t>(plane).subspan(static_cast<size_t>((y - band.First) * rowBytes),
                                                          static_cast<size_t>(rowBytes)));
                // Moves on for rows outside the band as well: the lengths are the only way to find
                // where the next row starts.
                offset += length;
            }
            std::vector<uint8_t> out(static_cast<size_t>(bandPixels));
            ReducePlane(plane, h.Depth, h.Width, rows, out, labChroma(c));
            reduced.push_back(std::move(out));
        }
    } else if (compression == 2 || compression == 3) {
        // Each plane is its own zlib stream only in layer channels; the
        // merged image holds one stream for all planes.
        std::vector<uint8_t> all = InflateZlib(data, rowBytes * h.Height * planes);
        for (uint64_t c = 0; c < used; ++c) {
            std::vector<uint8_t> plane(static_cast<size_t>(rowBytes * rows));
            // Where the band's first row of this plane lies in the inflated data. The whole stream
            // had to be inflated to get there, as it cannot be entered in the middle.
            const uint64_t from = (c * h.Height + band.First) * rowBytes;
            if (from < all.size())
                std::memcpy(plane.data(), all.data() + from, std::min<uint64_t>(plane.size(), all.size() - from));
            // Prediction starts afresh on each row, so it can be undone for the band alone.
            if (compression == 3 && bytesPerSample > 0) UndoPrediction(plane, h.Width, rows, bytesPerSample);
            std::vector<uint8_t> out(static_cast<size_t>(bandPixels));
            ReducePlane(plane, h.Depth, h.Width, rows, out, labChroma(c));
            reduced.push_back(std::move(out));
        }
    } else {
        for (uint64_t c = 0; c < used; ++c) {
            if (h.Depth <= 8 && !RangeFits(c * rowBytes * h.Height, rowBytes * h.Height, data.size()))
                throw ArgumentOutOfRangeError("data", "The merged image's raw planes run past the end of the file.");
            const uint64_t from = (c * h.Height + band.First) * rowBytes;
            std::vector<uint8_t> out(static_cast<size_t>(bandPixels));
            ReducePlane(
                SubSpan(data, from,
                        std::min<uint64_t>(rowBytes * rows, data.size() - std::min<uint64_t>(from, data.size()))),
                h.Depth, h.Width, rows, out, labChroma(c));
            reduced.push_back(std::move(out));
        }
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(bandPixels * 4));
    // At least one plane was decoded, so this does not wrap. Grey and indexed images may have just
    // one, and holding the index to the last plane keeps the reads below in range; ToRgb ignores
    // the surplus values for those modes.
    const size_t last = reduced.size() - 1;
    const bool profiled = cmyk && h.Mode == ColorMode::Cmyk && reduced.size() > 3;
    // Writes the colour of all pixels at once, and the loop below then adds only the alpha.
    if (profiled) ConvertCmyk(*cmyk, reduced[0], reduced[1], reduced[2], reduced[3], pixels);
    for (uint64_t i = 0; i < bandPixels; ++i) {
        const uint8_t c0 = reduced[0][i];
        const uint8_t c1 = reduced[std::min<size_t>(1, last)][i];
        const uint8_t c2 = reduced[std::min<size_t>(2, last)][i];
        // 255 is no black ink, so it changes nothing when there is no black plane.
        const uint8_t c3 = h.Mode == ColorMode::Cmyk && reduced.size() > 3 ? reduced[3][i] : 255;
        uint8_t* p = pixels.data() + 4 * i;
        if (!profiled) {
            const auto rgb = ToRgb(c0, c1, c2, c3, h.Mode, palette);
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        }
        // The plane after the colours is the alpha when one was read, and otherwise the image is
        // opaque.
        p[3] = reduced.size() > static_cast<size_t>(colour) ? reduced[static_cast<size_t>(colour)][i] : 255;
    }
    // Runs on the finished pixels, as it needs their colour and alpha together, and only where an
    // alpha plane was read and the mode's merged colour was blended with white.
    if (reduced.size() > static_cast<size_t>(colour) && MergedColourIsMatted(h.Mode)) UnmatteFromWhite(pixels);
    return pixels;
}

// The flattened image as one "Background" layer.
void MergedImageFallback(PsdReader& reader, const PsdLengthReader& lengths, const Header& h, const Palette& palette,
                         bool firstExtraIsSpot, PsdImportResult& result, const IccColorTransform* cmyk) {
    // The reader has to stand at the merged image. The notes are set first, so they are there even
    // when the file has no merged image and the result stays without layers. Errors from the
    // decoder are not caught here, as there is nothing else left to show.
    result.ImportNotes = DocumentNotes(result, cmyk != nullptr);
    result.ImportNotes.push_back("psd.layers.merged-fallback:");
    std::vector<uint8_t> pixels = DecodeMergedImage(reader, lengths, h, palette, firstExtraIsSpot, cmyk);
    if (pixels.empty()) return;
    result.Layers.push_back(Layer::WithPixels("Background", h.Width, h.Height, std::move(pixels), LayerType::Raster));
    // A fixed id, so that two imports of the same file agree.
    result.Layers.back()->Id = 1;
}

// Type layers take the gamma their edges show in the merged image, which
// only it records.
void ReadTextEdgeGamma(PsdReader& reader, uint64_t mergedOffset, const PsdLengthReader& lengths, const Header& h,
                       const Palette& palette, bool firstExtraIsSpot, const IccColorTransform* cmyk,
                       const LayerList& layers) {
    // Only the rows the type layers and their neighbours span are read.
    int64_t first = INT64_MAX, end = INT64_MIN;
    for (const auto& l : layers) {
        if (l->Type != LayerType::Text || !l->Visible || l->Height == 0) continue;
        const int64_t top = CompositeRows::LayerOrigin(*l).Y;
        // One row above and one below are added so that the edges have their surroundings. A type
        // layer at 40 with 20 rows asks for rows 39 up to, but not including, 61.
        first = std::min(first, top - 1), end = std::max(end, top + int64_t{l->Height} + 1);
    }
    // Layers may reach outside the canvas, so the range is cut to it. Without a visible type layer
    // the range stays turned round, and the function returns before it decodes anything.
    first = std::max<int64_t>(first, 0), end = std::min<int64_t>(end, h.Height);
    if (first >= end) return;
    std::vector<uint8_t> merged;
    try {
        reader.SetPosition(mergedOffset);
        merged = DecodeMergedImage(reader, lengths, h, palette, firstExtraIsSpot, cmyk,
                                   {static_cast<uint64_t>(first), static_cast<uint64_t>(end)});
    } catch (const std::exception&) {
        // A damaged merged image shows nothing; the layers still open.
        return;
    }
    if (merged.empty()) return;
    // The decoded rows start at `first`, not at the top of the canvas, so that row goes along to
    // line them up with the layers.
    const float gamma = PsdTextEdges::MeasureEdgeGamma(layers, merged, static_cast<int32_t>(h.Width),
                                                       static_cast<int32_t>(end - first), static_cast<int32_t>(first));
    // One value was measured for the document, and hidden type layers get it too.
    for (const auto& layer : layers)
        if (layer->Type == LayerType::Text) layer->TextEdgeGamma = gamma;
}

struct GlobalBlock {
    std::string Key;
    // All four are positions or sizes in the whole file. DataLength is the length as stored, while
    // End also takes in the padding and is where the next block starts.
    uint64_t DataOffset = 0, DataLength = 0, Start = 0, End = 0;
};

// The global tagged blocks between `start` and `end`. In PSB the long keys
// carry 8-byte lengths here too; the walk stops at anything that is not a
// well-formed block.
std::vector<GlobalBlock> EnumerateBlocks(std::span<const uint8_t> bytes, uint64_t start, uint64_t end,
                                         const PsdLengthReader& lengths) {
    std::vector<GlobalBlock> blocks;
    // 12 bytes are the least a block needs: signature, key and a 4-byte length.
    while (start + 12 <= end && (MatchesAt(bytes, start, "8BIM") || MatchesAt(bytes, start, "8B64"))) {
        const std::string key = Ascii(SubSpan(bytes, start + 4, 4));
        // PSB writers mark 8-byte lengths with "8B64", also for keys outside the long set.
        const int width = lengths.IsPsb() && MatchesAt(bytes, start, "8B64")
                              ? 8
                              : lengths.TaggedBlockLengthWidth(key, SubSpan(bytes, start + 8, end - (start + 8)));
        uint64_t length = 0;
        if (width == 8) {
            const std::span<const uint8_t> field = SubSpan(bytes, start + 8, 8);
            if (field.size() != 8) break;
            length = LoadU64BE(field.data());
        } else {
            uint32_t v = 0;
            if (!TryLoadU32BE(bytes, start + 8, v) || (v & 0x80000000u)) break;
            length = v;
        }
        const uint64_t dataOffset = start + 8 + static_cast<uint64_t>(width);
        if (!RangeFits(dataOffset, length, end)) break;
        // Blocks here are padded to a multiple of 4, where those inside a layer record are padded
        // to 2: data of 5 bytes takes up 8. The last block may lack its padding, so the end of the
        // region limits it.
        const uint64_t padded = std::min<uint64_t>((length + 3) / 4 * 4, end - dataOffset);
        blocks.push_back({key, dataOffset, length, start, dataOffset + padded});
        start = dataOffset + padded;
    }
    return blocks;
}

}  // namespace

namespace {

// The layers (or the merged image), with the merged image data's offset and
// the image-resources section for the document-level readers.
PsdImportResult ImportLayers(std::span<const uint8_t> bytes, const PsdLinkedFileAccess& access,
                             std::span<const uint8_t>& resourcesOut, uint64_t& mergedOffset, uint16_t& versionOut,
                             uint16_t& channelsOut, bool& mergedTransparency, bool& mergedOnly) {
    // Reads the file up to the finished layers. The reference parameters hand the caller what it
    // needs afterwards: the resources, the place of the merged image and the few facts about it
    // that the result has no field for. They are set on each path that returns, also where the
    // merged image stands in for the layers.
    if (!MatchesAt(bytes, 0, "8BPS")) throw ZamoException(SignatureMessage);
    PsdReader reader(bytes);
    reader.Skip(4);
    // The version decides how wide the section, row and block lengths are, so it comes before
    // everything else that has a length.
    const PsdLengthReader lengths(reader.ReadU16());
    reader.Skip(6);
    Header h;
    h.Channels = reader.ReadU16();
    h.Height = reader.ReadU32();
    h.Width = reader.ReadU32();
    h.Depth = reader.ReadU16();
    h.Mode = ColorModeFromHeader(reader.ReadU16());
    // The limit also keeps both sizes well within int32_t for the casts below.
    if (h.Width > 300000 || h.Height > 300000)
        throw ZamoException("The PSD canvas of " + std::to_string(h.Width) + " x " + std::to_string(h.Height) +
                            " pixels exceeds the largest size a PSB file may declare.");
    // The canvas alone must fit before anything of its size is made.
    DocumentMemory::Require("PSD document", h.Width, h.Height, 0);

    PsdImportResult result;
    result.CanvasWidth = static_cast<int32_t>(h.Width);
    result.CanvasHeight = static_cast<int32_t>(h.Height);
    result.ColorMode = h.Mode;
    result.BitsPerChannel = MapDepth(h.Depth);

    Palette palette;
    const std::span<const uint8_t> modeData = reader.ReadSpan(reader.ReadU32());
    // The table holds 256 reds, then 256 greens, then 256 blues: entry 5 comes from bytes 5, 261
    // and 517. With less than 768 bytes the palette stays empty, and ToRgb shows the index as
    // grey.
    if (h.Mode == ColorMode::Indexed && modeData.size() >= 768)
        for (size_t i = 0; i < 256; ++i) palette.push_back({modeData[i], modeData[i + 256], modeData[i + 512], 255});

    const std::span<const uint8_t> resources = reader.ReadSpan(reader.ReadU32());
    resourcesOut = resources;
    // A CMYK file converts through its own profile when it carries a usable one.
    const std::shared_ptr<const IccColorTransform> cmyk =
        h.Mode == ColorMode::Cmyk ? PsdEmbeddedProfile::TryCreateCmykTransform(resources) : nullptr;
    versionOut = lengths.Version();
    channelsOut = h.Channels;
    bool firstExtraIsSpot = false;
    // Whether the merged image is real (the version info, resource 1057,
    // says so unless it says otherwise).
    bool mergedIsReal = true;
    // The embedded ICC profile (resource 1039).
    for (uint64_t at = 0; at + 12 <= resources.size();) {
        if (!MatchesAt(resources, at, "8BIM") && !MatchesAt(resources, at, "MeSa")) break;
        uint16_t id = 0;
        uint8_t nameLength = 0;
        TryLoadU16BE(resources, at + 4, id);
        TryLoadU8(resources, at + 6, nameLength);
        // The name's length byte and the name are padded together to an even size: an empty name
        // takes 2 bytes, 3 characters take 4, and 4 characters take 6.
        const uint64_t sizeAt = at + 6 + (uint64_t{nameLength} + 2) / 2 * 2;
        uint32_t size = 0;
        if (!TryLoadU32BE(resources, sizeAt, size) || !RangeFits(sizeAt + 4, size, resources.size())) break;
        // Resource 1077 has four bytes before its first entry and 1007 has none. In both, the kind
        // is byte 12 of the entry, which is why the sizes asked for differ.
        if ((id == 1077 && size >= 4 + 13) || (id == 1007 && size >= 14)) {
            // The display info of the extra channels: kind 2 marks a spot
            // colour, which is no transparency.
            const uint64_t kindAt = id == 1077 ? sizeAt + 4 + 4 + 12 : sizeAt + 4 + 12;
            uint8_t kind = 0;
            if (TryLoadU8(resources, kindAt, kind)) firstExtraIsSpot = kind == 2;
        }
        if (id == 1057 && size >= 5) {
            // The flag comes after the four bytes of the version.
            uint8_t real = 1;
            if (TryLoadU8(resources, sizeAt + 4 + 4, real)) mergedIsReal = real != 0;
        }
        if (id == 1039 && size > 0) {
            const std::span<const uint8_t> icc = resources.subspan(static_cast<size_t>(sizeAt + 4), size);
            result.IccProfileBytes = std::make_shared<const std::vector<uint8_t>>(icc.begin(), icc.end());
        }
        at = sizeAt + 4 + size + (size & 1);
    }

    const int64_t sectionLength =
        ReadLength(reader, lengths.SectionLengthWidth(), "layer and mask information section");
    // A file without this section is a flat one: its merged image follows at once.
    if (sectionLength == 0) {
        mergedOffset = reader.Position();
        mergedOnly = true;
        MergedImageFallback(reader, lengths, h, palette, firstExtraIsSpot, result, cmyk.get());
        return result;
    }
    const uint64_t sectionStart = reader.Position();
    if (!RangeFits(sectionStart, static_cast<uint64_t>(sectionLength), bytes.size()))
        throw ArgumentOutOfRangeError("length",
                                      "The layer and mask information section runs past the end of the file.");
    const uint64_t sectionEnd = sectionStart + static_cast<uint64_t>(sectionLength);
    // The merged image data start where this section ends, whatever becomes of the layers inside
    // it.
    mergedOffset = sectionEnd;
    const int64_t layerInfoLength = ReadLength(reader, lengths.SectionLengthWidth(), "layer info");
    const uint64_t layerInfoStart = reader.Position();
    if (!RangeFits(layerInfoStart, static_cast<uint64_t>(layerInfoLength), sectionEnd))
        throw ArgumentOutOfRangeError("length", "The layer info runs past its section.");
    const uint64_t layerInfoEnd = layerInfoStart + static_cast<uint64_t>(layerInfoLength);

    // Global blocks follow the global layer mask info.
    uint64_t globalStart = sectionEnd;
    // The blocks may follow the layer info directly. If they do not, the length of the mask info
    // is read and passed over. When that does not fit either, the start stays at the end of the
    // section, and no blocks are found.
    if (MatchesAt(bytes, layerInfoEnd, "8BIM") || MatchesAt(bytes, layerInfoEnd, "8B64")) {
        globalStart = layerInfoEnd;
    } else {
        uint32_t maskInfoLength = 0;
        if (TryLoadU32BE(bytes, layerInfoEnd, maskInfoLength) && !(maskInfoLength & 0x80000000u) &&
            RangeFits(layerInfoEnd + 4, maskInfoLength, sectionEnd))
            globalStart = layerInfoEnd + 4 + maskInfoLength;
    }
    const std::vector<GlobalBlock> blocks = EnumerateBlocks(bytes, globalStart, sectionEnd, lengths);
    // Deep documents keep their layers in one of these global blocks instead of the plain layer
    // info. The one that fits the depth ends the search, while the other is merely remembered in
    // case the fitting one does not turn up.
    const std::string preferred = h.Depth == 32 ? "Lr32" : "Lr16";
    const std::string fallback = h.Depth == 32 ? "Lr16" : "Lr32";
    const GlobalBlock* layerBlock = nullptr;
    for (const GlobalBlock& b : blocks) {
        if (b.Key == preferred) {
            layerBlock = &b;
            break;
        }
        if (b.Key == fallback) layerBlock = &b;
    }
    // The layer count at the start of a block, or 0 when the block is too short to hold one. Its
    // sign has a meaning, so callers test only whether it is 0.
    auto peekCount = [&](uint64_t offset, uint64_t length) -> int16_t {
        uint16_t v = 0;
        return length > 1 && TryLoadU16BE(bytes, offset, v) ? static_cast<int16_t>(v) : 0;
    };
    // -1 means that no layers were found. A global block with layers goes before the plain layer
    // info, which is used when that block is absent or empty.
    int64_t stackOffset = -1;
    uint64_t stackEnd = 0;
    if (layerBlock && peekCount(layerBlock->DataOffset, layerBlock->DataLength) != 0) {
        stackOffset = static_cast<int64_t>(layerBlock->DataOffset);
        stackEnd = layerBlock->DataOffset + layerBlock->DataLength;
    } else if (layerInfoLength > 1 && peekCount(layerInfoStart, static_cast<uint64_t>(layerInfoLength)) != 0) {
        stackOffset = static_cast<int64_t>(layerInfoStart);
        stackEnd = layerInfoEnd;
    }

    // The embedded patterns that pattern fills, overlays and textures use.
    std::vector<PsdFillLayers::EmbeddedPattern> patterns;
    for (const GlobalBlock& b : blocks)
        if (b.Key == "Patt" || b.Key == "Pat2" || b.Key == "Pat3") {
            std::vector<PsdFillLayers::EmbeddedPattern> more =
                PsdFillLayers::ParsePatternCollection(SubSpan(bytes, b.DataOffset, b.DataLength));
            std::move(more.begin(), more.end(), std::back_inserter(patterns));
        }

    // What the model does not read of the global region is kept for export.
    auto roundTrip = std::make_shared<PsdDocumentRoundTripList>();
    for (const GlobalBlock& b : blocks) {
        // The own link groups are written anew from the layers.
        if (&b == layerBlock || b.Key == PsdLinkGroups::BlockKey) continue;
        const std::span<const uint8_t> data = SubSpan(bytes, b.DataOffset, b.DataLength);
        // The first annotations block that can be read becomes the document's notes and leaves the
        // list. Any other, or one that cannot be read, is kept as raw bytes.
        if (b.Key == PsdAnnotations::BlockKey && !result.Notes)
            if (std::optional<PsdNotes> notes = PsdAnnotations::Read(data)) {
                result.Notes = std::make_shared<const PsdNotes>(std::move(*notes));
                continue;
            }
        roundTrip->push_back({b.Key, std::vector<uint8_t>(data.begin(), data.end())});
    }
    if (!roundTrip->empty()) result.DocumentRoundTrip = roundTrip;

    // The section held no layers, but its blocks have been read by now, so the result keeps the
    // notes and the round-trip list beside the merged image.
    if (stackOffset < 0) {
        reader.SetPosition(sectionEnd);
        mergedOnly = true;
        MergedImageFallback(reader, lengths, h, palette, firstExtraIsSpot, result, cmyk.get());
        return result;
    }

    // The layer records live in a bounded view so a record cannot read into
    // the sections after them.
    PsdReader stack(bytes.first(static_cast<size_t>(stackEnd)));
    stack.SetPosition(static_cast<uint64_t>(stackOffset));
    const int16_t storedCount = stack.ReadI16();
    if (storedCount == -32768) throw OverflowError("The PSD layer count -32768 has no absolute value.");
    // A negative count says that the merged image's first extra channel is its transparency. The
    // number of layers is the count without its sign.
    mergedTransparency = storedCount < 0;
    const int count = std::abs(int{storedCount});
    std::vector<LayerRecord> records;
    // The count comes from the file, so the space reserved is limited by what the data could hold:
    // each record takes at least 18 bytes, for its rectangle and its channel count.
    records.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), stack.Remaining() / 18)));
    for (int i = 0; i < count; ++i) records.push_back(ParseLayerRecord(stack, lengths));
    DocumentMemory::Require("PSD document", h.Width, h.Height, DeclaredLayerPixels(records, h));

    // The channel data follow the records in their order: every record's
    // start is known up front, so the records decode independently, on all
    // cores, each into its own slot.
    std::vector<uint64_t> channelStarts(records.size());
    std::vector<bool> fits(records.size());
    uint64_t channelOffset = stack.Position();
    for (size_t i = 0; i < records.size(); ++i) {
        uint64_t total = 0;
        for (const ChannelInfo& c : records[i].Channels) total += static_cast<uint64_t>(c.Length);
        channelStarts[i] = channelOffset;
        // Once a layer does not fit, the offset is moved to the end of the data, so that later
        // layers with channel data do not fit either and are not read from a wrong place.
        fits[i] = RangeFits(channelOffset, total, stack.Length());
        channelOffset = fits[i] ? channelOffset + total : stack.Length();
    }
    std::vector<ParsedLayerData> parsed(records.size());
    ParallelFor(0, static_cast<int64_t>(records.size()), [&](int64_t from, int64_t to) {
        for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i) {
            if (!fits[i]) {
                // A damaged layer is reported on it; the layers below still open.
                parsed[i].Record = std::move(records[i]);
                parsed[i].Damage = "its channel data runs past the end of the layer info";
                continue;
            }
            // A reader of its own for each layer, because the position is part of its state.
            PsdReader channels(stack.Data());
            channels.SetPosition(channelStarts[i]);
            parsed[i] = ReadChannelData(channels, lengths, records[i], result.BitsPerChannel, h.Depth, h.Mode, palette,
                                        cmyk.get());
        }
    });
    std::vector<std::string> documentNotes = DocumentNotes(result, cmyk != nullptr);
    const PsdAdjustments::DocumentTone tone = PsdAdjustments::DocumentToneOf(
        h.Mode,
        result.IccProfileBytes ? std::span<const uint8_t>(*result.IccProfileBytes) : std::span<const uint8_t>());
    for (ParsedLayerData& p : parsed) {
        // The textures could not be attached while the records were parsed, as the patterns come
        // from global blocks that a record does not see.
        PsdFillLayers::AttachEmbeddedTextures(p.Record.Effects, patterns);
        // A grey document's levels and curves read its one channel's, and
        // its exposure the power of its grey profile.
        LayerRecord& r = p.Record;
        if (tone.Grayscale && r.Adjustment && r.RawAdjustmentKey && PsdAdjustments::ReadsByTone(*r.RawAdjustmentKey) &&
            r.RawAdjustmentData)
            if (auto read = PsdAdjustments::ParseAdjustmentBlock(*r.RawAdjustmentKey, *r.RawAdjustmentData, tone)) {
                r.Adjustment = std::move(read->Value);
                if (*r.RawAdjustmentKey == "curv") r.CurvePoints = std::move(read->MasterPoints);
            }
        // What the restrictions mean depends on the colour mode, which the record parser does not
        // know.
        if (r.ChannelBlendingRestrictions)
            r.BlendChannels = BlendChannelsFromRestrictions(*r.ChannelBlendingRestrictions, h.Mode);
    }
    // The placed-graphic sources of the global region's link blocks.
    std::vector<PsdLinkedSource> links;
    // Several link blocks may occur, and their records are collected in one list in file order
    // before they are decoded.
    for (const GlobalBlock& b : blocks)
        if (b.Key == "lnk2" || b.Key == "lnk3" || b.Key == "lnkD" || b.Key == "lnkE")
            PsdPlacedGraphic::ReadLinkRecords(SubSpan(bytes, b.DataOffset, b.DataLength), links);
    result.SmartObjectSources = PsdSmartObjectSources::DecodeSmartObjectSources(links, access);
    // Gradient fills of Lab and CMYK documents mix in the document's channels
    // and convert as its pixels do.
    PsdFillLayers::DocumentChannels channels;
    if (h.Mode == ColorMode::Lab || h.Mode == ColorMode::Cmyk) {
        channels.Model = h.Mode == ColorMode::Lab ? PsdFillLayers::StopModel::Lab : PsdFillLayers::StopModel::Cmyk;
        // Holds the palette by reference and the transform as a plain pointer. Both belong to this
        // function, so the converter must not outlive it; it is used only through the call to
        // AssembleLayers below.
        channels.ToRgb = [mode = h.Mode, &palette, transform = cmyk.get()](std::span<const uint8_t> stored,
                                                                           std::span<uint8_t> rgba) {
            StoredChannelsToRgb(stored, mode, palette, transform, rgba);
        };
    }
    // A shape's stroke and fill colours convert as the pixels do; one of
    // another model goes into the document's channels first, as an export
    // writes its pixels.
    PsdFillLayers::DocumentChannels colours;
    if (h.Mode == ColorMode::Grayscale) {
        colours.Model = PsdFillLayers::StopModel::Grey;
        // Converts a single pixel: one stored sample into its three colour bytes. Alpha is left
        // alone.
        colours.ToRgb = [](std::span<const uint8_t> stored, std::span<uint8_t> rgba) {
            rgba[0] = rgba[1] = rgba[2] = stored[0];
        };
        colours.FromRgb = [](std::array<uint8_t, 3> rgb) {
            const uint8_t v = PsdExporter::RgbToGray(rgb[0], rgb[1], rgb[2]);
            return std::array<uint8_t, 4>{v, v, v, 0};
        };
    } else if (channels.ToRgb) {
        colours = channels;
        if (h.Mode == ColorMode::Lab) {
            colours.FromRgb = [](std::array<uint8_t, 3> rgb) {
                const uint32_t lab = PsdExporter::RgbToLab(rgb[0], rgb[1], rgb[2]);
                // The packed value has lightness in its lowest byte, then a, then b. The fourth
                // stored byte is unused in this mode and set to 0.
                return std::array<uint8_t, 4>{static_cast<uint8_t>(lab), static_cast<uint8_t>(lab >> 8),
                                              static_cast<uint8_t>(lab >> 16), 0};
            };
        } else {
            const std::shared_ptr<const PsdInks::InkTransform> inks =
                cmyk && result.IccProfileBytes ? PsdInks::InkTransform::TryCreate(*result.IccProfileBytes) : nullptr;
            // The ink transform is captured by value, so the shared pointer stays alive with the
            // function. Without a usable profile the plain conversion is used, which matches how
            // the pixels are read in that case.
            colours.FromRgb = [inks](std::array<uint8_t, 3> rgb) {
                if (!inks) return PsdExporter::RgbToStoredInks(rgb[0], rgb[1], rgb[2]);
                const std::array<uint8_t, 4> rgba{rgb[0], rgb[1], rgb[2], 255};
                // One plane of one byte for each ink, since a single pixel is converted at a time.
                std::array<std::vector<uint8_t>, 4> planes{std::vector<uint8_t>(1), std::vector<uint8_t>(1),
                                                           std::vector<uint8_t>(1), std::vector<uint8_t>(1)};
                inks->ToStoredInks(rgba, 1, planes);
                return std::array<uint8_t, 4>{planes[0][0], planes[1][0], planes[2][0], planes[3][0]};
            };
        }
    }
    // `parsed` is used up here, and the two converters go in only where the mode set one.
    result.Layers = AssembleLayers(std::move(parsed), documentNotes, result.CanvasWidth, result.CanvasHeight, patterns,
                                   result.SmartObjectSources, channels.ToRgb ? &channels : nullptr,
                                   colours.ToRgb ? &colours : nullptr);
    // Link groups are applied to finished layers, so they wait until the list exists. "lnk2"
    // blocks are read here a second time, after their use as placed-graphic links above.
    std::vector<PsdLinkGroup> linkGroups;
    for (const GlobalBlock& b : blocks)
        if (b.Key == "lnk2" || b.Key == PsdLinkGroups::BlockKey)
            PsdLinkGroups::ReadLinkGroupRecords(SubSpan(bytes, b.DataOffset, b.DataLength), linkGroups);
    PsdLinkGroups::ApplyToLayers(linkGroups, result.Layers);
    // A merged image that is not real shows nothing of how type was mixed.
    if (mergedIsReal)
        ReadTextEdgeGamma(reader, sectionEnd, lengths, h, palette, firstExtraIsSpot, cmyk.get(), result.Layers);
    result.ImportNotes = std::move(documentNotes);
    return result;
}

}  // namespace

namespace {

// The merged image's inks, kept with the bottom layer for an export to write
// back while nothing changed; a file of its merged image alone has them as
// its one layer's inks too.
void KeepMergedInks(PsdImportResult& result, std::span<const uint8_t> merged, uint16_t version, uint16_t channels,
                    bool mergedOnly) {
    std::optional<std::vector<ExtraChannelPlane>> planes;
    // Merged data that cannot be read as four planes must not undo an import whose layers are
    // fine. These two errors therefore end in no inks being kept, while others still pass through.
    try {
        planes = PsdExtraChannels::ReadMergedPlanes(merged, version, static_cast<uint32_t>(result.CanvasWidth),
                                                    static_cast<uint32_t>(result.CanvasHeight), result.BitsPerChannel,
                                                    channels, 0, 4);
    } catch (const ArgumentOutOfRangeError&) {
    } catch (const OverflowError&) {}
    if (!planes || planes->size() != 4) return;
    auto inks = std::make_shared<const std::vector<ExtraChannelPlane>>(std::move(*planes));
    // The caller has made sure that there is a layer. The first one is the bottom of the stack.
    Layer& bottom = *result.Layers.front();
    if (!bottom.PsdRoundTrip) bottom.PsdRoundTrip.emplace();
    bottom.PsdRoundTrip->MergedInkPlanes = inks;
    // Only a file opened from its merged image, with its one layer covering the whole canvas, has
    // the same pixels in both places. The two fields then share one set of planes instead of
    // copying it.
    if (mergedOnly && result.Layers.size() == 1 && bottom.Width == static_cast<uint32_t>(result.CanvasWidth) &&
        bottom.Height == static_cast<uint32_t>(result.CanvasHeight)) {
        bottom.PsdRoundTrip->InkPlanes = inks;
        bottom.PsdRoundTrip->InkSignature = PsdInks::ColourSignature(bottom.Width, bottom.Height, bottom.Pixels);
    }
}

}  // namespace

// Reads the layers first and then attaches what belongs to the document. The order matters: each
// step after ImportLayers works on the finished layer list, and several store their data in the
// first layer's payload.
PsdImportResult ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes, const PsdLinkedFileAccess& access) {
    std::span<const uint8_t> resources;
    uint64_t mergedOffset = bytes.size();
    uint16_t version = 1, channels = 0;
    bool mergedTransparency = false, mergedOnly = false;
    PsdImportResult result =
        ImportLayers(bytes, access, resources, mergedOffset, version, channels, mergedTransparency, mergedOnly);
    PsdDocumentResources::Attach(result, resources);
    // Whatever follows the layer section is handed over as the merged image data, compression
    // field included.
    PsdExtraChannels::AttachExtraChannels(result, resources, SubSpan(bytes, mergedOffset, bytes.size() - mergedOffset),
                                          version, static_cast<uint32_t>(result.CanvasWidth),
                                          static_cast<uint32_t>(result.CanvasHeight), channels, result.ColorMode,
                                          result.BitsPerChannel);
    // Has to follow AttachExtraChannels, which puts the extra channels into this payload. The mark
    // is set only when there is such a channel for it to speak of.
    if (mergedTransparency && !result.Layers.empty() && result.Layers.front()->PsdRoundTrip &&
        !result.Layers.front()->PsdRoundTrip->ExtraChannels.empty())
        result.Layers.front()->PsdRoundTrip->FirstExtraIsMergedTransparency = true;
    if (result.ColorMode == ColorMode::Cmyk && !result.Layers.empty())
        KeepMergedInks(result, SubSpan(bytes, mergedOffset, bytes.size() - mergedOffset), version, channels,
                       mergedOnly);
    // The fingerprints an export compares with to tell an edited layer from
    // an unedited or only moved one.
    for (const auto& layer : result.Layers)
        if (layer->PsdRoundTrip) {
            // Taken after all steps that change a layer, such as the global light and the
            // sidecar's pixels. A fingerprint taken earlier would make an untouched layer look
            // edited.
            layer->PsdRoundTrip->ContentSignature = PsdContentSignature::Compute(*layer);
            layer->PsdRoundTrip->PixelSignature = PsdContentSignature::ComputePixelContent(*layer);
            layer->PsdRoundTrip->ImportedOffset = PointF{layer->OffsetX, layer->OffsetY};
        }
    return result;
}

}  // namespace zamo::psd::PsdImporter
