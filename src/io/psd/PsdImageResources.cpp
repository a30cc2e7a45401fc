/*
 * Decodes the image resource section of a PSD and hands the results to the import result and its
 * layers. PsdExtraChannels::Blocks splits the section into blocks, and the readers pick theirs by
 * resource number. Attach runs most of the readers and gives the layers shared copies of what they
 * found, while AttachExtraChannels also needs the merged image data. WithPoints and WithBounds go
 * the other way and put edited path points and slices back into a copy of the section. The blocks
 * hold views into the section, so its bytes must stay alive and in place while blocks are in use.
 */
#include "io/psd/PsdImageResources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "composite/IccColorTransform.h"
#include "composite/IccProfile.h"
#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Unicode.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd {

namespace {

// Latin-1 bytes equal the first 256 Unicode code points, so widening each byte to a UTF-16 unit is
// the whole conversion: 0xE9 becomes U+00E9.
std::string Latin1(std::span<const uint8_t> bytes) {
    std::u16string units(bytes.begin(), bytes.end());
    return FromUtf16(units);
}

// The failures a resource decoder treats as "does not decode".
template <typename F>
auto Decoding(F&& decode) -> std::optional<std::decay_t<decltype(*decode())>> {
    // The decoder returns an optional itself, so it can refuse without throwing. Exceptions of
    // other types, such as std::bad_alloc, pass through to the caller.
    try {
        return decode();
    } catch (const ZamoException&) {
    } catch (const ArgumentOutOfRangeError&) {
    } catch (const OverflowError&) {}
    return std::nullopt;
}

// Makes no bounds test: the caller must have checked that at + 4 bytes lie within d.
int32_t I32At(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(LoadU32BE(d.data() + at)); }

}  // namespace

namespace PsdExtraChannels {

// Parses one block at position: signature, id, padded name, data size, padded data. It gives
// nullopt for anything that does not fit whole into the section, so the views in a returned block
// lie inside it.
std::optional<ResourceBlock> TryParseBlock(std::span<const uint8_t> resources, uint64_t position) {
    const uint64_t size = resources.size();
    // The smallest block is 12 bytes: 4 of signature, 2 of id, 2 of empty padded name and 4 of
    // size. Testing position first keeps the subtraction from wrapping.
    if (position >= size || size - position < 12) return std::nullopt;
    if (!MatchesAt(resources, position, "8BIM") && !MatchesAt(resources, position, "MeSa")) return std::nullopt;
    ResourceBlock block;
    block.Start = position;
    block.Id = LoadU16BE(resources.data() + position + 4);
    const uint8_t nameLength = resources[position + 6];
    // The length byte and the name together are padded to an even size. A name of 3 characters
    // takes 4 bytes and one of 4 takes 6; an empty name takes 2.
    const uint64_t sizeAt = position + 6 + (uint64_t{nameLength} + 2) / 2 * 2;
    uint32_t dataSize = 0;
    if (!TryLoadU32BE(resources, sizeAt, dataSize)) return std::nullopt;
    const uint64_t dataAt = sizeAt + 4;
    // Data is padded to an even size as well, but the pad byte is not part of Data: a size of 5
    // moves Next on by 6. The sum is 64-bit, so the largest 32-bit size cannot wrap.
    const uint64_t padded = uint64_t{dataSize} + (dataSize & 1);
    if (!RangeFits(dataAt, padded, size)) return std::nullopt;
    block.Name = resources.subspan(static_cast<size_t>(position + 7), nameLength);
    block.Data = resources.subspan(static_cast<size_t>(dataAt), dataSize);
    block.Next = dataAt + padded;
    return block;
}

std::vector<ResourceBlock> Blocks(std::span<const uint8_t> resources) {
    std::vector<ResourceBlock> blocks;
    uint64_t at = 0;
    // Next lies at least 12 bytes past the start of its block, so the walk always ends. It stops
    // at the first position that does not parse and returns the blocks before it; WithBounds
    // compares the last Next with the section size to notice such a tail.
    while (std::optional<ResourceBlock> block = TryParseBlock(resources, at)) {
        at = block->Next;
        blocks.push_back(*block);
    }
    return blocks;
}

// How many of a file's channels carry colour in this mode; the channels after them are the extra
// ones. A CMYK file with 6 channels therefore has 2 extra channels, at indices 4 and 5.
int ColorChannelCount(ColorMode mode) {
    switch (mode) {
        case ColorMode::Grayscale:
        case ColorMode::Indexed:
        case ColorMode::Bitmap:
        case ColorMode::Duotone: return 1;
        case ColorMode::Cmyk: return 4;
        default: return 3;
    }
}

int BytesPerSample(BitsPerChannel depth) {
    return depth == BitsPerChannel::Sixteen ? 2 : depth == BitsPerChannel::ThirtyTwo ? 4 : 1;
}

// Gathers names and kinds from three blocks that may come in any order, then joins them by index.
// The result has an entry for each of the count channels, even when the blocks list fewer or are
// absent.
std::vector<ExtraChannelInfo> BuildChannelInfo(std::span<const uint8_t> resources, int count) {
    std::vector<std::string> pascal, unicode;
    std::vector<ExtraChannelKind> kinds;
    for (const ResourceBlock& b : Blocks(resources)) {
        const auto d = b.Data;
        if (b.Id == 1006) {
            // Pascal strings one after another, without padding: a length byte, then that many
            // characters. A string that would run past the end stops the loop, and the names
            // before it are kept.
            for (size_t at = 0; at < d.size() && at + 1 + d[at] <= d.size(); at += 1 + d[at])
                pascal.push_back(Latin1(d.subspan(at + 1, d[at])));
        } else if (b.Id == 1045) {
            for (size_t at = 0; at + 4 <= d.size();) {
                const uint64_t units = LoadU32BE(d.data() + at);
                // Compared in 64 bits and against what is left after the length field, so a huge
                // unit count ends the loop before any memory is reserved for it.
                if (units * 2 > d.size() - at - 4) break;
                std::u16string text(static_cast<size_t>(units), u'\0');
                for (size_t i = 0; i < units; ++i)
                    text[i] = static_cast<char16_t>(LoadU16BE(d.data() + at + 4 + 2 * i));
                while (!text.empty() && text.back() == u'\0') text.pop_back();
                // Pushed even when empty after the trailing zeros are gone, because the position
                // in the list is the channel index; leaving one out would shift the names that
                // follow.
                unicode.push_back(FromUtf16(text));
                at += 4 + static_cast<size_t>(units) * 2;
            }
        } else if (b.Id == 1077 && d.size() >= 4) {
            // After 4 leading bytes come entries of 13 bytes whose last byte is the kind. A block
            // of 30 bytes holds (30 - 4) / 13 = 2 entries, with kinds at offsets 16 and 29.
            for (size_t at = 4; at + 13 <= d.size(); at += 13) {
                const uint8_t k = d[at + 12];
                kinds.push_back(k <= 2 ? static_cast<ExtraChannelKind>(k) : ExtraChannelKind::Unrecognized);
            }
        }
    }
    std::vector<ExtraChannelInfo> info;
    for (int i = 0; i < count; ++i) {
        ExtraChannelInfo c;
        const auto n = static_cast<size_t>(i);
        // The Unicode name wins; an empty or absent one falls back to the Pascal name of the same
        // index, and without either the name stays as ExtraChannelInfo sets it.
        if (n < unicode.size() && !unicode[n].empty())
            c.Name = unicode[n];
        else if (n < pascal.size())
            c.Name = pascal[n];
        c.Kind = n < kinds.size() ? kinds[n] : ExtraChannelKind::Alpha;
        info.push_back(std::move(c));
    }
    return info;
}

// Cuts count planes, starting at channel first, out of the merged image data, which begins with a
// 2-byte compression code. Codes 0 (raw) and 1 (RLE) are read. The result is all the planes asked
// for or nullopt, never a part of them. A row length that PsdLengthReader::Narrow rejects may
// throw, which AttachExtraChannels allows for.
std::optional<std::vector<ExtraChannelPlane>> ReadMergedPlanes(std::span<const uint8_t> merged, uint16_t version,
                                                               uint32_t width, uint32_t height, BitsPerChannel depth,
                                                               int fileChannels, int first, int count) {
    if (count <= 0) return std::vector<ExtraChannelPlane>{};
    if (first < 0 || first + count > fileChannels) return std::nullopt;
    if (width == 0 || height == 0 || merged.size() < 2) return std::nullopt;
    const uint64_t bytesPerSample = static_cast<uint64_t>(BytesPerSample(depth));
    const uint64_t planeBytes = uint64_t{width} * height * bytesPerSample;
    constexpr uint64_t Max = std::numeric_limits<int32_t>::max();
    if (planeBytes > Max) return std::nullopt;
    const uint16_t compression = LoadU16BE(merged.data());
    std::vector<ExtraChannelPlane> planes;
    auto newPlane = [&] {
        ExtraChannelPlane p;
        p.Width = static_cast<int32_t>(width);
        p.Height = static_cast<int32_t>(height);
        p.BytesPerSample = static_cast<int32_t>(bytesPerSample);
        return p;
    };
    if (compression == 0) {
        if (planeBytes * static_cast<uint64_t>(first) > Max) return std::nullopt;
        // Raw planes lie one after another behind the compression code: with 100 x 50 pixels of 8
        // bits and first = 3, the first plane wanted starts at 2 + 3 * 5000 = 15002.
        uint64_t at = 2 + planeBytes * static_cast<uint64_t>(first);
        for (int e = 0; e < count; ++e, at += planeBytes) {
            if (!RangeFits(at, planeBytes, merged.size())) return std::nullopt;
            ExtraChannelPlane p = newPlane();
            p.Data.assign(merged.begin() + static_cast<ptrdiff_t>(at),
                          merged.begin() + static_cast<ptrdiff_t>(at + planeBytes));
            planes.push_back(std::move(p));
        }
        return planes;
    }
    if (compression != 1) return std::nullopt;
    const uint64_t countWidth = version == 2 ? 4 : 2;
    const uint64_t channels = static_cast<uint64_t>(fileChannels);
    // RLE data starts with a table of packed row lengths for every channel of the file, also those
    // not asked for. The lengths are 4 bytes wide in version 2 and 2 bytes otherwise. Three
    // channels of 50 rows in version 1 take 300 bytes, so packed rows start at offset 302.
    const uint64_t table = channels * height * countWidth;
    if (!RangeFits(2, table, merged.size())) return std::nullopt;
    auto rowCount = [&](uint64_t channel, uint64_t row) -> uint64_t {
        const uint8_t* p = merged.data() + 2 + (channel * height + row) * countWidth;
        const uint64_t v = countWidth == 4 ? LoadU32BE(p) : LoadU16BE(p);
        return static_cast<uint64_t>(PsdLengthReader::Narrow(v, "RLE row"));
    };
    // Where each plane's rows start, so the planes decode on all cores.
    std::vector<uint64_t> starts(static_cast<size_t>(count));
    uint64_t at = 2 + table;
    // Packed rows have no fixed size, so the rows of the channels before first must be added up
    // too. A start is noted before the rows of its own channel are added.
    for (uint64_t c = 0; c < static_cast<uint64_t>(first + count); ++c) {
        if (c >= static_cast<uint64_t>(first)) starts[static_cast<size_t>(c) - static_cast<size_t>(first)] = at;
        for (uint64_t y = 0; y < height; ++y) at += rowCount(c, y);
    }
    const uint64_t rowBytes = uint64_t{width} * bytesPerSample;
    // All planes exist before the parallel part begins, so each range of it writes to its own
    // elements and the vector does not grow under another thread.
    planes.assign(static_cast<size_t>(count), newPlane());
    // Atomic because several ranges may set it at once. The return below leaves only its own
    // range, so the flag is looked at after ParallelFor and drops the whole result, including
    // planes that did decode.
    std::atomic<bool> truncated{false};
    ParallelFor(0, count, [&](int64_t from, int64_t to) {
        for (int64_t e = from; e < to; ++e) {
            ExtraChannelPlane& p = planes[static_cast<size_t>(e)];
            p.Data.assign(static_cast<size_t>(planeBytes), 0);
            const uint64_t channel = static_cast<uint64_t>(first + e);
            uint64_t row = starts[static_cast<size_t>(e)];
            for (uint64_t y = 0; y < height; ++y) {
                const uint64_t length = rowCount(channel, y);
                // The table lengths come from the file, and the subspan below needs a range that
                // lies inside merged.
                if (!RangeFits(row, length, merged.size())) {
                    truncated = true;
                    return;
                }
                PsdReader::PackBitsDecompress(merged.subspan(static_cast<size_t>(row), static_cast<size_t>(length)),
                                              std::span<uint8_t>(p.Data).subspan(static_cast<size_t>(y * rowBytes),
                                                                                 static_cast<size_t>(rowBytes)));
                row += length;
            }
        }
    });
    if (truncated) return std::nullopt;
    return planes;
}

// The extra channels are stored behind the colour channels, so reading starts at the colour count
// and takes the rest.
std::optional<std::vector<ExtraChannelPlane>> ReadMergedExtraPlanes(std::span<const uint8_t> merged, uint16_t version,
                                                                    uint32_t width, uint32_t height, ColorMode mode,
                                                                    BitsPerChannel depth, int fileChannels) {
    const int colour = ColorChannelCount(mode);
    return ReadMergedPlanes(merged, version, width, height, depth, fileChannels, colour, fileChannels - colour);
}

// Puts names and kinds into the result in any case, and the pixel planes on the first layer when
// they can be read. Unreadable planes do not fail the import; they leave a note instead.
void AttachExtraChannels(PsdImportResult& result, std::span<const uint8_t> resources, std::span<const uint8_t> merged,
                         uint16_t version, uint32_t width, uint32_t height, int fileChannels, ColorMode mode,
                         BitsPerChannel depth) {
    const int extra = fileChannels - ColorChannelCount(mode);
    if (extra <= 0) return;
    std::vector<ExtraChannelInfo> info = BuildChannelInfo(resources, extra);
    result.ExtraChannels = info;
    std::optional<std::vector<ExtraChannelPlane>> planes;
    try {
        planes = ReadMergedExtraPlanes(merged, version, width, height, mode, depth, fileChannels);
    } catch (const ArgumentOutOfRangeError&) {
    } catch (const OverflowError&) {}
    // The planes need a layer to travel on, so an import without layers gets the data-lost note
    // even when the planes were read.
    if (planes && planes->size() == static_cast<size_t>(extra) && !result.Layers.empty()) {
        Layer& first = *result.Layers.front();
        if (!first.PsdRoundTrip) first.PsdRoundTrip.emplace();
        first.PsdRoundTrip->ExtraChannelInfos = info;
        first.PsdRoundTrip->ExtraChannels = std::move(*planes);
    } else {
        result.ImportNotes.push_back("psd.channel.data-lost:");
    }
    // Indexed by the value of depth, so the names must stay in the order of the BitsPerChannel
    // enumerators.
    static const char* DepthNames[] = {"Eight", "Sixteen", "ThirtyTwo"};
    for (const ExtraChannelInfo& c : info) {
        if (c.Kind == ExtraChannelKind::Spot) result.ImportNotes.push_back("psd.channel.spot:" + c.Name);
        if (c.Kind == ExtraChannelKind::Unrecognized)
            result.ImportNotes.push_back("psd.channel.unknown-kind:" + c.Name);
        if (depth != BitsPerChannel::Eight)
            result.ImportNotes.push_back("psd.channel.depth-preserved:" + c.Name + " (" +
                                         DepthNames[static_cast<int>(depth)] + ")");
    }
}

}  // namespace PsdExtraChannels

namespace PsdEmbeddedProfile {

// Copies the first profile block that has data; empty ones are passed over, and nullopt means no
// profile is embedded.
std::optional<std::vector<uint8_t>> TryReadIccProfileBytes(std::span<const uint8_t> resources) {
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources))
        if (b.Id == 1039 && !b.Data.empty()) return std::vector<uint8_t>(b.Data.begin(), b.Data.end());
    return std::nullopt;
}

// Builds a transform from the embedded profile. Null stands for every failure alike: no profile,
// one that does not parse, one without a usable table, or one whose input is not 4 channels, such
// as an RGB profile.
std::shared_ptr<const IccColorTransform> TryCreateCmykTransform(std::span<const uint8_t> resources) {
    const auto bytes = TryReadIccProfileBytes(resources);
    if (!bytes) return nullptr;
    IccProfile profile;
    if (!IccProfile::TryParse(*bytes, profile)) return nullptr;
    auto transform = std::make_shared<IccColorTransform>();
    // The perceptual table, as the authoring application renders these
    // documents; the header's intent would lift the blacks of press profiles.
    if (!IccColorTransform::TryCreate(profile, *transform, IccRenderingIntent::Perceptual) ||
        transform->InputChannels() != 4)
        return nullptr;
    return transform;
}

}  // namespace PsdEmbeddedProfile

namespace PsdResolutionInfo {

std::optional<DocumentResolution> TryRead(std::span<const uint8_t> resources) {
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        // A block too short for its 16 bytes is passed over, so a later complete one can still be
        // used.
        if (b.Id != 1005 || b.Data.size() < 16) continue;
        const auto d = b.Data;
        DocumentResolution r;
        // Resolutions are 16.16 fixed point: 72 pixels per unit is stored as 4718592, and 4718592
        // / 65536 = 72.
        r.HorizontalPixelsPerUnit = I32At(d, 0) / 65536.0;
        r.HorizontalUnit = static_cast<ResolutionUnit>(LoadU16BE(d.data() + 4));
        r.WidthUnit = static_cast<CanvasUnit>(LoadU16BE(d.data() + 6));
        r.VerticalPixelsPerUnit = I32At(d, 8) / 65536.0;
        r.VerticalUnit = static_cast<ResolutionUnit>(LoadU16BE(d.data() + 12));
        r.HeightUnit = static_cast<CanvasUnit>(LoadU16BE(d.data() + 14));
        return r;
    }
    return std::nullopt;
}

}  // namespace PsdResolutionInfo

namespace PsdDocumentPaths {

namespace {

// Decodes a path block made of 26-byte records: a 2-byte selector and 24 bytes of content. One bad
// record rejects the whole path, so a caller never gets a path with contours left out.
std::optional<DocumentPath> DecodePath(std::span<const uint8_t> d, std::string name, bool working) {
    constexpr size_t Record = 26;
    // The first record must have selector 6, which is why the loop below starts at record 1. The
    // size test comes first so that reading the selector stays inside the block.
    if (d.size() < Record || d.size() % Record != 0 || LoadU16BE(d.data()) != 6) return std::nullopt;
    DocumentPath path;
    path.Name = std::move(name);
    path.IsWorkingPath = working;
    const size_t records = d.size() / Record;
    // Coordinates are 8.24 fixed point: 8388608 / 16777216 = 0.5.
    auto fixed = [&](size_t at) { return I32At(d, at) / 16777216.0; };
    for (size_t r = 1; r < records; ++r) {
        const size_t at = r * Record;
        const uint16_t selector = LoadU16BE(d.data() + at);
        if (selector == 0 || selector == 3) {
            const size_t n = LoadU16BE(d.data() + at + 2);
            // The knots of a contour must all follow it in the block. As r is below records, the
            // subtraction cannot wrap.
            if (records - r - 1 < n) return std::nullopt;
            PathContour contour;
            contour.Closed = selector == 0;
            contour.Operation = static_cast<int16_t>(LoadU16BE(d.data() + at + 4));
            contour.Index = I32At(d, at + 12);
            for (size_t k = 0; k < n; ++k) {
                const size_t kat = (r + 1 + k) * Record;
                const uint16_t ks = LoadU16BE(d.data() + kat);
                if (ks != 1 && ks != 2 && ks != 4 && ks != 5) return std::nullopt;
                PathKnot knot;
                // The six coordinates fill bytes 2 to 25 of the record, each Y before its X.
                // WriteKnots stores to the same places, so the two must change together.
                knot.PrecedingY = fixed(kat + 2);
                knot.PrecedingX = fixed(kat + 6);
                knot.AnchorY = fixed(kat + 10);
                knot.AnchorX = fixed(kat + 14);
                knot.LeavingY = fixed(kat + 18);
                knot.LeavingX = fixed(kat + 22);
                contour.Knots.push_back(knot);
            }
            path.Contours.push_back(std::move(contour));
            // Steps over the knots just read: a contour at record 2 with 4 knots uses records 3 to
            // 6, r becomes 6 and the loop goes on at 7.
            r += n;
        } else if (selector == 6 || selector == 7) {
            continue;
        } else if (selector == 8) {
            path.InitialFillAll = LoadU16BE(d.data() + at + 2) != 0;
        } else {
            return std::nullopt;  // a knot outside a contour, or an unknown record
        }
    }
    return path;
}

}  // namespace

// Returns the decoded paths and the ids of the saved-path and clipping blocks that did not decode,
// from which Attach builds its note. The paths are nullopt only when there is no saved path, no
// working path and no clipping name.
std::pair<std::optional<DocumentPaths>, std::vector<uint16_t>> Read(std::span<const uint8_t> resources) {
    std::vector<DocumentPath> saved;
    std::optional<DocumentPath> working;
    std::optional<std::string> clippingName;
    std::optional<double> flatness;
    std::vector<uint16_t> undecoded;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id == 1025) {
            working = DecodePath(b.Data, Latin1(b.Name), true);
        } else if (b.Id >= 2000 && b.Id <= 2998) {
            if (auto path = DecodePath(b.Data, Latin1(b.Name), false))
                saved.push_back(std::move(*path));
            else
                undecoded.push_back(b.Id);
        } else if (b.Id == 2999) {
            const auto d = b.Data;
            // The length byte d[0] gives the name length n. Demanding n + 7 bytes keeps the two
            // reads at n + 1 and n + 3 inside the block.
            if (d.empty() || d.size() < size_t{d[0]} + 7) {
                undecoded.push_back(b.Id);
                continue;
            }
            const size_t n = d[0];
            clippingName = Latin1(d.subspan(1, n));
            const int16_t whole = static_cast<int16_t>(LoadU16BE(d.data() + n + 1));
            const uint16_t fraction = LoadU16BE(d.data() + n + 3);
            flatness = whole + (fraction - 0.5) / 65536.0;
        }
    }
    if (saved.empty() && !working && !clippingName) return {std::nullopt, std::move(undecoded)};
    DocumentPaths paths;
    paths.Paths = std::move(saved);
    // The working path goes last, wherever its block stood in the section; the saved ones keep
    // block order. WithPoints depends on this to match saved paths to blocks by position.
    if (working) paths.Paths.push_back(std::move(*working));
    paths.ClippingPathName = clippingName.value_or(std::string());
    paths.ClippingFlatness = flatness;
    return {std::move(paths), std::move(undecoded)};
}

namespace {

// Same number of contours and the same number of knots in each, which is what allows new points to
// be stored over the old records without moving a byte.
bool SameShape(const DocumentPath& a, const DocumentPath& b) {
    if (a.Contours.size() != b.Contours.size()) return false;
    for (size_t i = 0; i < a.Contours.size(); ++i)
        if (a.Contours[i].Knots.size() != b.Contours[i].Knots.size()) return false;
    return true;
}

// Writes the knots of path over the knot records of the block at data, in
// their order; the block decoded to a path of the same shape.
void WriteKnots(uint8_t* data, size_t size, const DocumentPath& path) {
    constexpr size_t Record = 26;
    std::vector<const PathKnot*> knots;
    for (const PathContour& contour : path.Contours)
        for (const PathKnot& knot : contour.Knots) knots.push_back(&knot);
    size_t next = 0;
    // Starts at the second record, as the first is the header. Only the 24 content bytes of knot
    // records are written; selectors and contour records keep their bytes.
    for (size_t at = Record; at + Record <= size && next < knots.size(); at += Record) {
        const uint16_t selector = LoadU16BE(data + at);
        if (selector != 1 && selector != 2 && selector != 4 && selector != 5) continue;
        const std::array<int32_t, 6> values = KnotRecordValues(*knots[next++]);
        for (size_t i = 0; i < values.size(); ++i) StoreU32BE(data + at + 2 + 4 * i, static_cast<uint32_t>(values[i]));
    }
}

}  // namespace

// Stores moved path points into a copy of the section. Only knot coordinates change: paths that
// were added, removed or given another number of knots do not alter the blocks here, and the
// section keeps its length.
std::vector<uint8_t> WithPoints(std::vector<uint8_t> resources, const DocumentPaths& paths) {
    const std::optional<DocumentPaths> kept = Read(resources).first;
    // With nothing changed, the section goes back byte for byte, without sending coordinates
    // through the fixed-point conversion again.
    if (!kept || *kept == paths) return resources;
    // The model lists the saved paths that decoded in block order, then the
    // working path.
    std::vector<const DocumentPath*> saved;
    const DocumentPath* working = nullptr;
    for (const DocumentPath& path : paths.Paths) {
        if (path.IsWorkingPath)
            working = &path;
        else
            saved.push_back(&path);
    }
    size_t nextSaved = 0;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        const bool isWorking = b.Id == 1025;
        if (!isWorking && (b.Id < 2000 || b.Id > 2998)) continue;
        const std::optional<DocumentPath> decoded = DecodePath(b.Data, Latin1(b.Name), isWorking);
        if (!decoded) continue;
        const DocumentPath* now = isWorking ? working : nextSaved < saved.size() ? saved[nextSaved] : nullptr;
        // Counted for every saved block that decoded, even if its shape then differs and nothing
        // is written. Undecoded blocks were passed over above, as the model has no entry for them.
        // Otherwise later paths would land in the wrong blocks.
        if (!isWorking) ++nextSaved;
        if (!now || !SameShape(*now, *decoded)) continue;
        // Data is a view into resources, so the pointer difference is the offset of the block. The
        // vector is not resized in this loop, which keeps the remaining views valid.
        const size_t offset = static_cast<size_t>(b.Data.data() - resources.data());
        WriteKnots(resources.data() + offset, b.Data.size(), *now);
    }
    return resources;
}

}  // namespace PsdDocumentPaths

namespace PsdDocumentSlices {

namespace {

// The slices of a flat (version 6) block. boundsAt, when given, receives
// where the group's bounds and then each slice's bounds begin in the block.
std::optional<DocumentSlices> DecodeFlat(std::span<const uint8_t> data, std::vector<size_t>* boundsAt = nullptr) {
    SliceCursor c(data);
    DocumentSlices s;
    s.Version = c.ReadI32();
    if (boundsAt) boundsAt->push_back(static_cast<size_t>(c.Position()));
    // The group rectangle is stored as top, left, bottom, right, but a slice rectangle further
    // down as left, top, right, bottom. WithBounds writes both in these same orders.
    s.GroupTop = c.ReadI32();
    s.GroupLeft = c.ReadI32();
    s.GroupBottom = c.ReadI32();
    s.GroupRight = c.ReadI32();
    s.GroupName = c.ReadUnicodeStringPadding(1);
    const int32_t count = c.ReadI32();
    if (count < 0) return std::nullopt;
    for (int32_t i = 0; i < count; ++i) {
        DocumentSlice slice;
        slice.SliceId = c.ReadI32();
        slice.GroupId = c.ReadI32();
        slice.Origin = c.ReadI32();
        // This field is in the block only when Origin is 1; reading it for other slices would
        // shift everything after it by 4 bytes.
        if (slice.Origin == 1) slice.AssociatedId = c.ReadI32();
        slice.Name = c.ReadUnicodeStringPadding(1);
        slice.SliceType = c.ReadI32();
        if (boundsAt) boundsAt->push_back(static_cast<size_t>(c.Position()));
        slice.Left = c.ReadI32();
        slice.Top = c.ReadI32();
        slice.Right = c.ReadI32();
        slice.Bottom = c.ReadI32();
        slice.Url = c.ReadUnicodeStringPadding(1);
        slice.Target = c.ReadUnicodeStringPadding(1);
        slice.Message = c.ReadUnicodeStringPadding(1);
        slice.AltTag = c.ReadUnicodeStringPadding(1);
        slice.CellIsHtml = c.ReadU8() != 0;
        slice.CellText = c.ReadUnicodeStringPadding(1);
        slice.HorizontalAlign = c.ReadI32();
        slice.VerticalAlign = c.ReadI32();
        // The colour is skipped without a bounds test: a resource may end inside it.
        c.Seek(c.Position() + 4);
        // A value of 16 may introduce a descriptor, which is read only to get past it. If it does
        // not decode, the cursor goes back to before, so that the 16 can be read as the id of the
        // next slice.
        if (c.Remaining() >= 4 && c.PeekU32() == 16) {
            const uint32_t before = c.Position();
            try {
                c.ReadU32();
                const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(c);
                if (PsdDescriptorParser::IsZeroClassId(d.ClassId)) c.Seek(before + 4);
            } catch (const ZamoException&) {
                c.Seek(before);
            } catch (const ArgumentOutOfRangeError&) {
                c.Seek(before);
            } catch (const OverflowError&) {
                c.Seek(before);
            }
        }
        s.Slices.push_back(std::move(slice));
    }
    return s;
}

std::optional<int32_t> IntegerOf(const DescriptorStructure* d, std::string_view key) {
    if (!d) return std::nullopt;
    const int32_t* v = d->Get<int32_t>(key);
    return v ? std::optional<int32_t>(*v) : std::nullopt;
}

std::string TextOf(const DescriptorStructure& d, std::string_view key) {
    const std::string* v = d.Get<std::string>(key);
    return v ? *v : std::string();
}

// Reads the newer layout, where a single descriptor holds everything. A missing slice list or an
// item that is no descriptor rejects the whole set, while missing single fields get defaults.
std::optional<DocumentSlices> DecodeDescriptor(std::span<const uint8_t> data) {
    SliceCursor c(data);
    DocumentSlices s;
    s.Version = c.ReadI32();
    // The exception does not reach the importer: both callers run this inside Decoding, which
    // turns it into nullopt.
    if (c.ReadU32() != 16)
        throw ZamoException("Only the version 16 (descriptors) resource format for slices is currently supported");
    const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(c);
    s.GroupName = TextOf(d, "baseName");
    const DescriptorStructure* bounds = d.Child("bounds");
    // Group bounds stay empty when absent, unlike those of a slice, which become 0. Keys are
    // compared with their trailing space, as in "Top ".
    s.GroupLeft = IntegerOf(bounds, "Left");
    s.GroupTop = IntegerOf(bounds, "Top ");
    s.GroupRight = IntegerOf(bounds, "Rght");
    s.GroupBottom = IntegerOf(bounds, "Btom");
    const FieldList* slices = d.Get<FieldList>("slices");
    if (!slices) return std::nullopt;
    for (const DescriptorField& item : slices->Items) {
        const FieldDescriptor* f = item.As<FieldDescriptor>();
        if (!f) return std::nullopt;
        const DescriptorStructure& e = *f->Value;
        DocumentSlice slice;
        slice.SliceId = IntegerOf(&e, "sliceID").value_or(0);
        slice.GroupId = IntegerOf(&e, "groupID").value_or(0);
        slice.Origin = e.EnumValue("origin") == "userGenerated" ? 1 : 0;
        slice.SliceType = e.EnumValue("Type") == "Img " ? 1 : 0;
        const DescriptorStructure* b = e.Child("bounds");
        slice.Left = IntegerOf(b, "Left").value_or(0);
        slice.Top = IntegerOf(b, "Top ").value_or(0);
        slice.Right = IntegerOf(b, "Rght").value_or(0);
        slice.Bottom = IntegerOf(b, "Btom").value_or(0);
        slice.Url = TextOf(e, "url");
        slice.Target = TextOf(e, "target");
        slice.Message = TextOf(e, "Msge");
        slice.AltTag = TextOf(e, "altTag");
        slice.CellText = TextOf(e, "cellText");
        const bool* html = e.Get<bool>("cellTextIsHTML");
        slice.CellIsHtml = html && *html;
        s.Slices.push_back(std::move(slice));
    }
    return s;
}

}  // namespace

// Only the first slices block counts. Present without Slices tells Attach that a block was there
// but could not be decoded, and Version then goes into its note.
Result Read(std::span<const uint8_t> resources) {
    Result result;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id != 1050) continue;
        result.Present = true;
        if (b.Data.size() < 4) {
            // Too short to hold a version; Attach reports a negative version as an unreadable
            // block.
            result.Version = -1;
            return result;
        }
        result.Version = I32At(b.Data, 0);
        if (result.Version == 6)
            result.Slices = Decoding([&] { return DecodeFlat(b.Data); });
        else if (result.Version == 7 || result.Version == 8)
            result.Slices = Decoding([&] { return DecodeDescriptor(b.Data); });
        return result;
    }
    return result;
}

namespace {

// Whether two slice sets differ in nothing but the rectangles.
bool SameButBounds(DocumentSlices a, const DocumentSlices& b) {
    // Works on its own copy of a: it takes over the rectangles of b, after which full equality
    // covers all other fields, including ones added to the type later if its comparison covers
    // them.
    if (a.Slices.size() != b.Slices.size()) return false;
    a.GroupLeft = b.GroupLeft;
    a.GroupTop = b.GroupTop;
    a.GroupRight = b.GroupRight;
    a.GroupBottom = b.GroupBottom;
    for (size_t i = 0; i < a.Slices.size(); ++i) {
        const DocumentSlice& from = b.Slices[i];
        DocumentSlice& slice = a.Slices[i];
        slice.Left = from.Left;
        slice.Top = from.Top;
        slice.Right = from.Right;
        slice.Bottom = from.Bottom;
    }
    return a == b;
}

void StoreI32(uint8_t* at, int32_t v) { StoreU32BE(at, static_cast<uint32_t>(v)); }

}  // namespace

// Puts the slices of the model into a copy of the section, in one of two ways: new rectangles are
// stored in place if nothing else changed in a version 6 block, otherwise the block is replaced.
// The section comes back unchanged if it has no readable slices block or its slices equal the
// model's.
std::vector<uint8_t> WithBounds(std::vector<uint8_t> resources, const DocumentSlices& slices) {
    uint64_t walked = 0;
    std::optional<ResourceBlock> kept;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        walked = b.Next;
        if (b.Id == 1050 && !kept) kept = b;
    }
    if (!kept || kept->Data.size() < 4) return resources;
    const int32_t version = I32At(kept->Data, 0);
    std::vector<size_t> boundsAt;
    const std::optional<DocumentSlices> read =
        version == 6                   ? Decoding([&] { return DecodeFlat(kept->Data, &boundsAt); })
        : version == 7 || version == 8 ? Decoding([&] { return DecodeDescriptor(kept->Data); })
                                       : std::nullopt;
    // A block this reader cannot read is none of the model's slices.
    if (!read || *read == slices) return resources;
    // Storing in place keeps the bytes that DecodeFlat skips and the model does not hold, such as
    // a slice's colour. The count test makes sure there is an offset for the group and one for
    // each slice before boundsAt is indexed.
    if (version == 6 && SameButBounds(*read, slices) && boundsAt.size() == slices.Slices.size() + 1) {
        uint8_t* data = resources.data() + (kept->Data.data() - resources.data());
        const int32_t group[] = {slices.GroupTop.value_or(0), slices.GroupLeft.value_or(0),
                                 slices.GroupBottom.value_or(0), slices.GroupRight.value_or(0)};
        for (size_t i = 0; i < 4; ++i) StoreI32(data + boundsAt[0] + 4 * i, group[i]);
        for (size_t i = 0; i < slices.Slices.size(); ++i) {
            const DocumentSlice& slice = slices.Slices[i];
            const int32_t edges[] = {slice.Left, slice.Top, slice.Right, slice.Bottom};
            // Entry 0 of boundsAt belongs to the group, so slice i has its offset at i + 1.
            for (size_t e = 0; e < 4; ++e) StoreI32(data + boundsAt[i + 1] + 4 * e, edges[e]);
        }
        return resources;
    }
    // Slices removed, or a layout whose rectangles are not written in place:
    // the block is written again from the model. A section this reader does
    // not walk to its end is kept as it is.
    if (walked != resources.size()) return resources;
    const std::span<const uint8_t> all(resources);
    std::vector<uint8_t> out;
    out.reserve(resources.size());
    // With a block from 100 to 180 in a section of 500 bytes, bytes 0 to 99 are copied, then the
    // new block, then bytes 180 to 499. The new block may differ in length, hence the second
    // buffer.
    out.insert(out.end(), all.begin(), all.begin() + static_cast<ptrdiff_t>(kept->Start));
    const std::vector<uint8_t> block = WriteBlock(slices);
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), all.begin() + static_cast<ptrdiff_t>(kept->Next), all.end());
    return out;
}

}  // namespace PsdDocumentSlices

namespace PsdDocumentResources {

// Reads the first guides block: a 16-byte head with the guide count at offset 12, then 5 bytes per
// guide, 4 of position and 1 of direction.
std::optional<DocumentGuides> TryReadGuides(std::span<const uint8_t> resources) {
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id != 1032) continue;
        const auto d = b.Data;
        if (d.size() < 16) return std::nullopt;
        const uint64_t count = LoadU32BE(d.data() + 12);
        // The count is 64-bit, so 5 * count cannot wrap for any 32-bit value and the loop below
        // stays inside the block.
        if (d.size() < 16 + 5 * count) return std::nullopt;
        DocumentGuides g;
        g.Version = LoadU32BE(d.data());
        g.HorizontalGridCycle = LoadU32BE(d.data() + 4);
        g.VerticalGridCycle = LoadU32BE(d.data() + 8);
        for (uint64_t i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(16 + 5 * i);
            // A direction that is neither vertical (0) nor horizontal (1)
            // names no guide: passed over, so that none of an unknown kind
            // reaches the canvas or the next save.
            if (d[at + 4] > 1) continue;
            // Positions count in 32nds: a stored 3200 is 100.0.
            g.Guides.push_back({I32At(d, at) / 32.0, static_cast<GuideDirection>(d[at + 4])});
        }
        return g;
    }
    return std::nullopt;
}

// Reads the descriptor by hand as far as its one entry, which must be a list, and keeps the keys
// and the number of items. Another entry count or another value type gives nullopt, as do the
// failures Decoding catches.
std::optional<PsdLayerComps> DecodeLayerComps(std::span<const uint8_t> data) {
    return Decoding([&]() -> std::optional<PsdLayerComps> {
        SliceCursor c(data);
        PsdLayerComps record;
        record.DescriptorVersion = c.ReadU32();
        record.DescriptorName = c.ReadUnicodeStringPadding(1);
        record.ClassId = PsdDescriptorParser::ReadKeyLength(c);
        if (c.ReadU32() != 1) return std::nullopt;
        record.ListKey = PsdDescriptorParser::ReadKeyLength(c);
        const DescriptorField value = PsdDescriptorParser::ReadDescriptorField(c);
        const FieldList* list = value.As<FieldList>();
        if (!list) return std::nullopt;
        record.CompCount = static_cast<int32_t>(list->Items.size());
        return record;
    });
}

// The flag tells a block that does not decode, which Attach notes, from no block or an empty one,
// which passes without a note.
std::pair<std::optional<PsdLayerComps>, bool> ReadLayerComps(std::span<const uint8_t> resources) {
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id != 1065) continue;
        if (b.Data.empty()) return {std::nullopt, false};
        return {DecodeLayerComps(b.Data), true};
    }
    return {std::nullopt, false};
}

// Gives the document's light to effects that follow the global light; the others keep their own
// angle. Blocks are read before any effect is touched, as the angle and altitude blocks may stand
// in either order.
void ApplyGlobalLight(PsdImportResult& result, std::span<const uint8_t> resources) {
    // These values hold when the section lacks the block or it is shorter than 4 bytes.
    float angle = 120, altitude = 30;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        uint32_t value = 0;
        // The value is a signed whole number of degrees: 0xFFFFFFA6 becomes -90. The cast through
        // int32_t keeps it from turning into a large positive angle.
        if ((b.Id != 1037 && b.Id != 1049) || !TryLoadU32BE(b.Data, 0, value)) continue;
        (b.Id == 1037 ? angle : altitude) = static_cast<float>(static_cast<int32_t>(value));
    }
    bool followed = false;
    for (const auto& layer : result.Layers)
        for (const auto& effect : layer->Effects) {
            if (!effect || !effect->UseGlobalLight()) continue;
            followed = true;
            effect->SetAngle(angle);
            if (effect->Kind() == "BevelEmboss") effect->SetAltitude(altitude);
        }
    // The angle is recorded on the first layer, and only if some effect used it; otherwise the
    // layers stay without a global light.
    if (!followed || result.Layers.empty()) return;
    Layer& carrier = *result.Layers.front();
    carrier.GlobalLightAngle = angle;
    carrier.HasGlobalLightAngle = true;
}

// Runs the readers, fills the result, shares the decoded parts with the layers and then adds notes
// for what could not be taken over.
void Attach(PsdImportResult& result, std::span<const uint8_t> resources) {
    ApplyGlobalLight(result, resources);
    if (auto resolution = PsdResolutionInfo::TryRead(resources)) result.Resolution = resolution;
    std::optional<DocumentGuides> guides = TryReadGuides(resources);
    auto [comps, compsFound] = ReadLayerComps(resources);
    auto [paths, undecodedPaths] = PsdDocumentPaths::Read(resources);
    PsdDocumentSlices::Result slices = PsdDocumentSlices::Read(resources);

    result.Guides = guides;
    result.LayerComps = comps;
    // Layer comp details are an addition: a failure here empties them and lets the rest of the
    // import go on.
    try {
        result.LayerCompDetails = PsdLayerCompList::ReadFromDocument(resources, result.Layers);
    } catch (const ZamoException&) {
        result.LayerCompDetails = {};
    }
    result.Paths = paths;
    result.Slices = slices.Slices;

    // Every layer carries the section for the export, and what was decoded.
    auto shared = std::make_shared<const std::vector<uint8_t>>(resources.begin(), resources.end());
    // One immutable copy serves all layers through shared pointers, and null marks a part that is
    // absent or did not decode. The section bytes are shared the same way, so their memory does
    // not grow with the number of layers.
    auto sharedGuides = guides ? std::make_shared<const DocumentGuides>(*guides) : nullptr;
    auto sharedComps = comps ? std::make_shared<const PsdLayerComps>(*comps) : nullptr;
    auto sharedPaths = paths ? std::make_shared<const DocumentPaths>(*paths) : nullptr;
    auto sharedSlices = slices.Slices ? std::make_shared<const DocumentSlices>(*slices.Slices) : nullptr;
    for (const auto& layer : result.Layers) {
        // Created only when missing: emplace on an existing payload would discard its contents,
        // such as the extra channels AttachExtraChannels stores on the first layer.
        if (!layer->PsdRoundTrip) layer->PsdRoundTrip.emplace();
        PsdRoundTripPayload& p = *layer->PsdRoundTrip;
        p.ImageResources = shared;
        p.Guides = sharedGuides;
        p.LayerComps = sharedComps;
        p.Paths = sharedPaths;
        p.Slices = sharedSlices;
    }

    // A block that did not decode gives a note without a number, one with comps gives their count,
    // and an empty list gives no note.
    if (compsFound) {
        if (!comps)
            result.ImportNotes.push_back("psd.layercomps.unsupported:");
        else if (comps->CompCount > 0)
            result.ImportNotes.push_back("psd.layercomps.unsupported:" + std::to_string(comps->CompCount));
    }
    if (slices.Present && !slices.Slices)
        result.ImportNotes.push_back("psd.slices.unsupported:" + (slices.Version < 0
                                                                      ? std::string("an unreadable block")
                                                                      : "version " + std::to_string(slices.Version)));
    if (!undecodedPaths.empty()) {
        std::string ids;
        // Joins the ids with commas and no spaces: 2000 and 2003 become "2000,2003".
        for (uint16_t id : undecodedPaths) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        result.ImportNotes.push_back("psd.paths.unsupported:" + ids);
    }
}

}  // namespace PsdDocumentResources

}  // namespace zamo::psd
