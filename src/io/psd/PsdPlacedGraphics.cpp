/*
 * Reads placed-layer blocks and the link records that hold or name their sources, decodes those
 * sources, and edits the kept blocks when layers move or links change. Parsing goes from raw block
 * to descriptor to PsdPlacedGraphicInfo or PsdLinkedSource; damaged records are passed over so
 * that the others still load. Decoding may import a nested document, and thread-local counters
 * shared by the nested calls bound its depth, number and bytes. The geometry part finds every
 * stored coordinate and checks it against the parsed one before changing bytes in place. Link
 * groups and orphaned sources are handled by walking the same length-prefixed records, keeping the
 * untouched ones byte for byte.
 */
#include "io/psd/PsdPlacedGraphics.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "document/PlacedGraphicGeometry.h"
#include "document/PsdContentSignature.h"
#include "io/DocumentMemory.h"
#include "io/ImageCodecs.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdLinkedFiles.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd {

// The non-affine list is filled by the parser only with eight finite values; any other size means
// there is none, and Transform stands in.
std::array<double, 8> PsdPlacedGraphicInfo::AuthoritativeQuad() const {
    if (NonAffineTransform.size() != 8) return Transform;
    std::array<double, 8> quad{};
    std::copy(NonAffineTransform.begin(), NonAffineTransform.end(), quad.begin());
    return quad;
}

PlacedGraphicPlacement PsdPlacedGraphicInfo::ToPlacement() const {
    PlacedGraphicPlacement placement;
    placement.SourceId = Id;
    const auto& t = Transform;
    // The eight numbers are four corners as x, y pairs. They come from Transform even when a
    // non-affine list is present; AuthoritativeQuad is the one that prefers that list.
    placement.Quad = {{t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}, {t[6], t[7]}};
    placement.Warp = Warp;
    placement.Width = Width;
    placement.Height = Height;
    return placement;
}

namespace {

// A missing field, a value that is not a number and a unit value without a unit all read as 0, so
// callers cannot tell absent from zero here.
double Number(const DescriptorField* f) {
    if (!f) return 0;
    if (const auto* d = f->As<double>()) return *d;
    if (const auto* u = f->As<UnitFloatStructure>()) return u->Unit == UnitKind::None ? 0 : u->Value;
    if (const auto* i = f->As<int32_t>()) return *i;
    return 0;
}

// Trailing NULs are dropped so that an id or path compares equal to one stored without them. A
// missing or non-text field gives an empty string.
std::string Text(const DescriptorField* f) {
    const auto* s = f ? f->As<std::string>() : nullptr;
    if (!s) return {};
    std::string text = *s;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Items that are not numbers become 0 rather than being left out, so the result's size is the
// list's size and the checks for eight values test the list itself.
std::vector<double> Numbers(const DescriptorField* f) {
    std::vector<double> values;
    if (const auto* list = f ? f->As<FieldList>() : nullptr)
        for (const DescriptorField& item : list->Items) values.push_back(Number(&item));
    return values;
}

// Converting a double outside the int range is undefined in C++, so it is clamped first: 3e9 gives
// 2147483647, NaN gives 0. Inside the range the fraction is cut, so -2.7 gives -2.
int32_t SaturatedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Gives one character for each byte, with '?' for bytes from 0x80 up, so the text's length equals
// the field's.
std::string Ascii(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t c : bytes) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return text;
}

// The records of a link block body, each without its 8-byte length: a
// length below 8 or past the body ends the walk; records pad to 4 bytes.
template <typename Visit>
void WalkLinkRecords(std::span<const uint8_t> body, Visit&& visit) {
    // A record of length 10 at offset 0 spans bytes 8 to 18, and 2 bytes of padding put the next
    // length at 20. Missing padding after the last record does no harm: the offset passes the end
    // and the loop stops.
    uint64_t at = 0;
    while (at + 8 <= body.size()) {
        const auto length = static_cast<int64_t>(LoadU64BE(body.data() + at));
        // Read as signed, a length with its top bit set is negative and fails the first test. The
        // range check comes before the record is cut out, so the visitor gets only bytes inside
        // the body.
        if (length < 8 || !RangeFits(at + 8, static_cast<uint64_t>(length), body.size())) break;
        visit(body.subspan(static_cast<size_t>(at + 8), static_cast<size_t>(length)));
        at += 8 + static_cast<uint64_t>(length);
        if (length % 4) at += 4 - static_cast<uint64_t>(length % 4);
    }
}

// The body with only the records `keep` accepts, each kept byte for byte
// with its length and padding; none when a record or its padding runs past
// the body, or, when `exact`, the records do not end at the body's end
// (fewer than 8 bytes after the last record are otherwise left out).
template <typename Keep>
std::optional<std::vector<uint8_t>> KeepLinkRecords(std::span<const uint8_t> body, bool exact, Keep&& keep) {
    std::vector<uint8_t> kept;
    uint64_t at = 0;
    while (at + 8 <= body.size()) {
        const auto length = static_cast<int64_t>(LoadU64BE(body.data() + at));
        // Stricter than WalkLinkRecords, which keeps what it read so far: the result here replaces
        // the block's data, so a partial walk would lose the rest of the block.
        if (length < 8) return std::nullopt;
        // The outer modulo turns 4 into 0 for lengths already aligned: 10 becomes 12, 12 stays 12.
        const uint64_t padded = static_cast<uint64_t>(length) + (4 - static_cast<uint64_t>(length) % 4) % 4;
        if (!RangeFits(at + 8, padded, body.size())) return std::nullopt;
        if (keep(body.subspan(static_cast<size_t>(at + 8), static_cast<size_t>(length))))
            kept.insert(kept.end(), body.begin() + static_cast<ptrdiff_t>(at),
                        body.begin() + static_cast<ptrdiff_t>(at + 8 + padded));
        at += 8 + padded;
    }
    if (exact && at != body.size()) return std::nullopt;
    return kept;
}

// Drops the records `drop` accepts from the link blocks `isLinkBlock`
// names; a block left without records goes, one that does not walk stays
// as it is.
template <typename IsLinkBlock, typename Drop>
void DropLinkRecords(std::vector<PsdRawTaggedBlock>& blocks, IsLinkBlock&& isLinkBlock, bool exact, Drop&& drop) {
    // Erasing gives the iterator of the next block, so the step forward is taken only when the
    // block stays.
    for (auto it = blocks.begin(); it != blocks.end();) {
        bool dropped = false;
        std::optional<std::vector<uint8_t>> kept;
        if (isLinkBlock(it->Key))
            kept = KeepLinkRecords(it->Data, exact, [&](std::span<const uint8_t> record) {
                // Noted apart from the kept bytes, because a block that loses no record must not
                // be rewritten: bytes after its last record would go, and a block that was empty
                // from the start would be erased.
                const bool gone = drop(record);
                dropped = dropped || gone;
                return !gone;
            });
        if (kept && dropped && kept->empty()) {
            it = blocks.erase(it);
            continue;
        }
        if (kept && dropped) it->Data = std::move(*kept);
        ++it;
    }
}

// The number is the position in the list plus 2, so the order of the list matters: warpArc is 2
// and warpCylinder 17. A name not listed, such as a custom warp, gives 1.
int32_t WarpStyle(std::string_view key) {
    static constexpr std::string_view Styles[] = {"warpArc",        "warpArcLower",   "warpArcUpper", "warpArch",
                                                  "warpShellLower", "warpShellUpper", "warpBulge",    "warpFish",
                                                  "warpFlag",       "warpWave",       "warpRise",     "warpFisheye",
                                                  "warpInflate",    "warpSqueeze",    "warpTwist",    "warpCylinder"};
    const auto it = std::find(std::begin(Styles), std::end(Styles), key);
    return it == std::end(Styles) ? 1 : static_cast<int32_t>(it - std::begin(Styles)) + 2;
}

// Leaves info as it was when the field is absent, has no style or says warpNone, so a placement
// without a Warp is one that is not warped.
void ReadWarp(const DescriptorField* field, PsdPlacedGraphicInfo& info) {
    const auto* d = field ? field->As<FieldDescriptor>() : nullptr;
    if (!d || !d->Value) return;
    const DescriptorStructure& w = *d->Value;
    const auto* style = w.Get<EnumeratedDescriptor>("warpStyle");
    if (!style) return;
    const std::string key = Ascii(style->Enum);
    if (key == "warpNone") return;
    PlacedGraphicWarp warp;
    warp.Style = WarpStyle(key);
    const auto* rotate = w.Get<EnumeratedDescriptor>("warpRotate");
    warp.Vertical = rotate && Ascii(rotate->Enum) == "Vrtc";
    if (const DescriptorStructure* bounds = w.Child("bounds")) {
        warp.Left = Number(bounds->Find("Left"));
        warp.Top = Number(bounds->Find("Top "));
        warp.Right = Number(bounds->Find("Rght"));
        warp.Bottom = Number(bounds->Find("Btom"));
    }
    // Must be read before the mesh below, which is built with UOrder.
    warp.UOrder = SaturatedInt(Number(w.Find("uOrder")));
    warp.VOrder = SaturatedInt(Number(w.Find("vOrder")));
    warp.Value = Number(w.Find("warpValue"));
    warp.Perspective = Number(w.Find("warpPerspective"));
    warp.PerspectiveOther = Number(w.Find("warpPerspectiveOther"));
    if (const DescriptorStructure* envelope = w.Child("customEnvelopeWarp"))
        if (const auto* mesh = envelope->Get<FieldObjectArray>("meshPoints"); mesh && mesh->Value) {
            const auto* xs = mesh->Value->Get<FieldUnitFloats>("Hrzn");
            const auto* ys = mesh->Value->Get<FieldUnitFloats>("Vrtc");
            const size_t n = xs ? xs->Values.size() : 0;
            // Mesh points are taken only when both coordinate lists have the same length and the
            // stated item count agrees; otherwise the pairs could not be trusted to match. The
            // warp itself still stands, with its mesh left at the default.
            if (n > 0 && ys && ys->Values.size() == n && mesh->ItemsCount == static_cast<int32_t>(n)) {
                std::vector<PointD> points;
                for (size_t i = 0; i < n; ++i) points.push_back({xs->Values[i], ys->Values[i]});
                // One NaN or infinite coordinate discards the whole mesh, not just its point.
                if (std::all_of(points.begin(), points.end(),
                                [](const PointD& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }))
                    warp.MeshPoints = PlacedGraphicWarp::MeshFromPoints(points, warp.UOrder);
            }
        }
    // Set together at the end, so a failure while reading leaves neither the warp nor its name
    // half filled.
    info.Warp = std::move(warp);
    info.WarpStyleName = key;
}

// Throws on a wrong count or a non-finite value, which TryParsePlacedBlock turns into no result.
// The copy follows both checks, so Transform is written whole or not at all.
void Validate(const std::vector<double>& values, PsdPlacedGraphicInfo& info) {
    if (values.size() != 8) throw ZamoException("Placed graphic transform must carry exactly eight floats.");
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        throw ZamoException("Placed graphic transform must carry finite floats.");
    std::copy(values.begin(), values.end(), info.Transform.begin());
}

PsdPlacedGraphicInfo ParseSoLd(std::span<const uint8_t> data) {
    if (data.size() < 12 || !MatchesAt(data, 0, "soLD"))
        throw ZamoException("Smart object block does not start with the soLD signature.");
    // The descriptor starts after the four bytes of the signature and eight more that are not
    // looked at.
    SliceCursor cursor(data, 12);
    const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
    PsdPlacedGraphicInfo info;
    info.Id = Text(d.Find("Idnt"));
    Validate(Numbers(d.Find("Trnf")), info);
    std::vector<double> nonAffine = Numbers(d.Find("nonAffineTransform"));
    // Unlike "Trnf", this list is optional: with a wrong count or a non-finite value it is left
    // out and the block still reads.
    if (nonAffine.size() == 8 &&
        std::all_of(nonAffine.begin(), nonAffine.end(), [](double v) { return std::isfinite(v); }))
        info.NonAffineTransform = std::move(nonAffine);
    if (const DescriptorField* flags = d.Find("Annt")) {
        if (const auto* i = flags->As<int32_t>()) {
            // The bits are kept rather than the value, so -1 becomes 4294967295. The double form
            // below is clamped instead: -5 gives 0 and 5e9 gives 4294967295.
            info.TransformFlags = static_cast<uint32_t>(*i);
        } else if (const auto* v = flags->As<double>()) {
            info.TransformFlags = std::isnan(*v) || *v <= 0 ? 0u
                                  : *v >= 4294967296.0      ? 4294967295u
                                                            : static_cast<uint32_t>(*v);
        }
    }
    if (const DescriptorStructure* size = d.Child("Sz  ")) {
        info.Width = Number(size->Find("Wdth"));
        info.Height = Number(size->Find("Hght"));
    }
    ReadWarp(d.Find("warp"), info);
    if (const DescriptorField* comp = d.Find("comp")) {
        // The id may be stored as an integer or as a double, which is truncated and clamped. Any
        // other type leaves CompId as it was.
        if (const auto* i = comp->As<int32_t>())
            info.CompId = *i;
        else if (const auto* v = comp->As<double>())
            info.CompId = SaturatedInt(std::trunc(*v));
    }
    return info;
}

PsdPlacedGraphicInfo ParsePlLd(std::span<const uint8_t> data) {
    PsdReader reader(data);
    if (data.size() < 4 || !MatchesAt(data, 0, "plcL"))
        throw ZamoException("Placed layer block does not start with the plcL signature.");
    // With an id of n bytes the fields add up to 8 + 1 + n + 8 + 4 + 4, so the doubles start at n
    // + 25. PlLdOffsets relies on the same sum and has to change with this order.
    reader.Skip(8);
    PsdPlacedGraphicInfo info;
    info.Id = Ascii(reader.ReadSpan(reader.ReadU8()));
    reader.Skip(8);
    info.TransformFlags = reader.ReadU32();
    reader.Skip(4);
    std::vector<double> values;
    // Each double is stored as its big-endian bits, so it is read as an integer and reinterpreted.
    for (int i = 0; i < 8; ++i) values.push_back(std::bit_cast<double>(reader.ReadU64()));
    Validate(values, info);
    try {
        // Inside the guard as well, so that a failure to get past these bytes costs only the warp
        // and not the placement already validated.
        reader.Skip(8);
        SliceCursor cursor(data, static_cast<uint32_t>(reader.Position()));
        const DescriptorStructure warp = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        // ReadWarp takes a field, as found in a soLD descriptor; here the warp is the whole
        // descriptor and is wrapped to go the same way.
        DescriptorField field{FieldDescriptor{std::make_shared<const DescriptorStructure>(warp)}};
        ReadWarp(&field, info);
    } catch (const Exception&) {
        // The warp is read under its own guard: the placement stands without it.
    }
    return info;
}

}  // namespace

namespace PsdPlacedGraphic {

// A key that is not a placed-layer key and a block that fails to parse both give none, so callers
// that must tell them apart check the key first.
std::optional<PsdPlacedGraphicInfo> TryParsePlacedBlock(std::string_view key, std::span<const uint8_t> data) {
    try {
        if (key == "SoLd" || key == "SoLE") return ParseSoLd(data);
        if (key == "PlLd") return ParsePlLd(data);
    } catch (const Exception&) {}
    return std::nullopt;
}

namespace {

bool LooksLocal(std::string_view text) {
    if (text.size() >= 7) {
        std::string scheme(text.substr(0, 7));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) { return char(std::tolower(c)); });
        if (scheme == "file://") return true;
    }
    return !text.empty() && text.front() == '/';
}

// A local form wins over an earlier field that is not local: with fullPath "C:/a.psd" and
// originalPath "/b/a.psd" the second is taken. Failing that, the first text that is not empty is
// used, the relative path last.
std::string ChooseLinkPath(const DescriptorStructure& d) {
    const std::string a = Text(d.Find("fullPath")), b = Text(d.Find("originalPath")), c = Text(d.Find("relPath"));
    if (LooksLocal(a)) return a;
    if (LooksLocal(b)) return b;
    if (!a.empty()) return a;
    if (!b.empty()) return b;
    return c;
}

// The fields have no offsets of their own, so they must be read in this order, and the version
// decides which are there. An unknown type or data that does not fit gives none; a read that
// throws is caught in ReadLinkRecords.
std::optional<PsdLinkedSource> ReadRecord(std::span<const uint8_t> record) {
    PsdReader reader(record);
    PsdLinkedSource link;
    const std::string type = Ascii(reader.ReadSpan(4));
    if (type == "liFD")
        link.Kind = PsdLinkKind::Embedded;
    else if (type == "liFE")
        link.Kind = PsdLinkKind::External;
    else if (type == "liFA")
        link.Kind = PsdLinkKind::Alias;
    else
        return std::nullopt;
    const auto version = static_cast<int32_t>(reader.ReadU32());
    link.Id = Ascii(reader.ReadSpan(reader.ReadU8()));
    link.Name = reader.ReadUnicodeString();
    if (!link.Name.empty() && link.Name.back() == '\0') link.Name.pop_back();
    link.FileType = Ascii(reader.ReadSpan(4));
    reader.Skip(4);  // the creator
    const auto dataLength = static_cast<int64_t>(reader.ReadU64());
    if (dataLength < 0) return std::nullopt;
    // The stated length is checked against the bytes left before anything is copied, so a damaged
    // length cannot cause a huge allocation.
    auto takeData = [&] {
        if (static_cast<uint64_t>(dataLength) > reader.Remaining()) return false;
        const std::span<const uint8_t> bytes = reader.ReadSpan(static_cast<uint64_t>(dataLength));
        link.Data.assign(bytes.begin(), bytes.end());
        return true;
    };
    // This descriptor is parsed only to find where it ends, as nothing before it gives its length.
    // The cursor moves independently of the reader, so its position is carried back afterwards.
    if (reader.ReadU8() != 0) {
        reader.Skip(4);
        SliceCursor cursor(record, static_cast<uint32_t>(reader.Position()));
        PsdDescriptorParser::ReadDescriptorStructure(cursor);
        reader.SetPosition(cursor.Position());
    }
    if (link.Kind == PsdLinkKind::Embedded) {
        if (!takeData()) return std::nullopt;
    } else if (link.Kind == PsdLinkKind::External) {
        reader.Skip(4);
        SliceCursor cursor(record, static_cast<uint32_t>(reader.Position()));
        const DescriptorStructure file = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        link.LinkPath = ChooseLinkPath(file);
        link.RelativePath = Text(file.Find("relPath"));
        // Both paths have to be taken from the descriptor, but the reader is still at its start;
        // without this step the date and size would be read from the descriptor's bytes.
        reader.SetPosition(cursor.Position());
        // The date: year (4), month, day, hour, minute (1 each), seconds (8).
        if (version > 3) reader.Skip(16);
        reader.Skip(8);  // the file size
        // Where an external link keeps its data depends on the version: from 3 on it stands here,
        // in version 2 it comes after everything else and is taken at the end.
        if (version >= 3 && !takeData()) return std::nullopt;
    } else {
        reader.Skip(8);
    }
    // The trailing fields are read only when enough bytes remain, so a record that stops early
    // still counts. They are passed in order, although nothing of them is kept.
    if (version >= 5 && reader.Remaining() >= 4) reader.ReadUnicodeString();
    if (version >= 6 && reader.Remaining() >= 8) reader.Skip(8);
    if (version >= 7 && reader.Remaining() >= 1) reader.Skip(1);
    if (link.Kind == PsdLinkKind::External && version == 2 && !takeData()) return std::nullopt;
    return link;
}

}  // namespace

void ReadLinkRecords(std::span<const uint8_t> body, std::vector<PsdLinkedSource>& into) {
    // Appends to what the list already has, in record order, so several blocks can be read into
    // one list.
    WalkLinkRecords(body, [&](std::span<const uint8_t> record) {
        try {
            if (auto link = ReadRecord(record)) into.push_back(std::move(*link));
        } catch (const Exception&) {
            // A damaged record is skipped; the next one may still read.
        }
    });
}

std::vector<PsdLinkedSource> ReadLinkedSources(std::span<const uint8_t> region, uint16_t version) {
    std::vector<PsdLinkedSource> links;
    const PsdLengthReader lengths(version);
    // Searches byte by byte for a block header, so bytes between blocks, padding included, need no
    // rule of their own. Twelve bytes are the least a header takes: signature, key and a four-byte
    // length.
    for (uint64_t i = 0; i + 12 <= region.size();) {
        const bool header = MatchesAt(region, i, "8BIM") || MatchesAt(region, i, "8B64");
        const std::string key = header ? Ascii(region.subspan(static_cast<size_t>(i + 4), 4)) : "";
        if (key != "lnkD" && key != "lnk2" && key != "lnk3" && key != "lnkE") {
            ++i;
            continue;
        }
        // The length is eight bytes wide for an "8B64" block in a PSB; otherwise the key and the
        // following bytes decide.
        const int width = lengths.IsPsb() && MatchesAt(region, i, "8B64")
                              ? 8
                              : lengths.TaggedBlockLengthWidth(key, region.subspan(static_cast<size_t>(i + 8)));
        if (i + 8 + static_cast<uint64_t>(width) > region.size()) {
            ++i;
            continue;
        }
        PsdReader reader(region);
        reader.SetPosition(i + 8);
        const int64_t length =
            PsdLengthReader::Narrow(PsdLengthReader::ReadSized(reader, width), "tagged block '" + key + "'");
        const uint64_t body = i + 8 + static_cast<uint64_t>(width);
        // A length that runs past the region is treated as a chance match of the signature, and
        // the search goes on one byte further.
        if (!RangeFits(body, static_cast<uint64_t>(length), region.size())) {
            ++i;
            continue;
        }
        ReadLinkRecords(region.subspan(static_cast<size_t>(body), static_cast<size_t>(length)), links);
        // The body is jumped over whole. A document embedded in it may have link blocks of its
        // own, and searching inside would add its sources to this document's.
        i = body + static_cast<uint64_t>(length);
    }
    return links;
}

PlacedGraphicSourceKind Classify(std::span<const uint8_t> b) {
    if (b.empty()) return PlacedGraphicSourceKind::Unknown;
    if (b.size() > 6 && MatchesAt(b, 0, "8BPS")) {
        // The version is a big-endian 16-bit number, so its high byte must be 0 for 1 (PSD) or 2
        // (PSB) to count.
        if (b[4] != 0) return PlacedGraphicSourceKind::Unknown;
        return b[5] == 1   ? PlacedGraphicSourceKind::Psd
               : b[5] == 2 ? PlacedGraphicSourceKind::Psb
                           : PlacedGraphicSourceKind::Unknown;
    }
    static constexpr uint8_t Png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() > 7 && std::equal(std::begin(Png), std::end(Png), b.begin())) return PlacedGraphicSourceKind::Png;
    if (b.size() > 2 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PlacedGraphicSourceKind::Jpeg;
    if (b.size() > 3 && MatchesAt(b, 0, "%PDF")) return PlacedGraphicSourceKind::Pdf;
    if (b.size() > 3 && MatchesAt(b, 0, "%!PS")) return PlacedGraphicSourceKind::PostScript;
    return PlacedGraphicSourceKind::Unknown;
}

// Decodes only PNG and JPEG; other kinds and images that fail or come out empty give none, and the
// caller still has the bytes.
std::optional<PsdSmartObjectSourceImage> TryDecodeImage(std::span<const uint8_t> bytes, PlacedGraphicSourceKind kind) {
    if (kind != PlacedGraphicSourceKind::Png && kind != PlacedGraphicSourceKind::Jpeg) return std::nullopt;
    try {
        RgbaImage image = ImageCodecs::LoadRgba(bytes, kind == PlacedGraphicSourceKind::Png ? "png" : "jpg");
        if (image.Width <= 0 || image.Height <= 0 || image.Rgba.empty()) return std::nullopt;
        return PsdSmartObjectSourceImage{std::move(image.Rgba), image.Width, image.Height, image.RowsDecoded};
    } catch (const Exception&) {
        return std::nullopt;
    }
}

bool BlockCarriesSmartFilters(std::string_view key, std::span<const uint8_t> data) {
    if (data.empty()) return false;
    // A mask block counts by being there with data, without being parsed. A smart object block
    // counts only when its filter list has at least one item, so an empty "filterFX" or an
    // unreadable descriptor gives false.
    if (key == "FMsk") return true;
    if ((key != "SoLd" && key != "SoLE") || data.size() < 12 || !MatchesAt(data, 0, "soLD")) return false;
    try {
        SliceCursor cursor(data, 12);
        const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        const DescriptorStructure* filters = d.Child("filterFX");
        const auto* list = filters ? filters->Get<FieldList>("filterFXList") : nullptr;
        return list && !list->Items.empty();
    } catch (const Exception&) {
        return false;
    }
}

// Gives a text in every case: the path, else the name, else a generic word, with an alias marked
// as such.
std::string DescribeStoredLink(const PsdLinkedSource& link) {
    const std::string text = link.LinkPath.empty() ? link.Name : link.LinkPath;
    const bool alias = link.Kind == PsdLinkKind::Alias;
    if (!text.empty()) return alias ? "alias " + text : text;
    return alias ? "alias" : "external link";
}

}  // namespace PsdPlacedGraphic

namespace PsdSmartObjectSources {

namespace {
// One set per thread, because a nested import comes back into DecodeSmartObjectSources on the same
// thread while imports on other threads must not share its limits. This one rises and falls with
// the nesting.
thread_local int nestingDepth = 0;
// Counts across the whole outermost import and does not fall when a nested one ends, so many small
// nested documents are bounded as well as deep ones.
thread_local int nestedImports = 0;
// Bytes charged so far against sourceLimit by nested copies and linked files, summed over all
// levels.
thread_local uint64_t sourceBytes = 0;
thread_local uint64_t sourceLimit = 0;

// Counts one nested import for as long as it runs, whatever way it ends.
struct NestingGuard {
    NestingGuard() { ++nestingDepth, ++nestedImports; }
    ~NestingGuard() { --nestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};
}  // namespace

std::vector<PsdSmartObjectSource> DecodeSmartObjectSources(const std::vector<PsdLinkedSource>& links,
                                                           const PsdLinkedFileAccess& access) {
    // Only the outermost call resets the counters. Resetting them in a nested call would give
    // every nested document a fresh allowance.
    if (nestingDepth == 0) {
        nestedImports = 0, sourceBytes = 0;
        sourceLimit = std::min(PsdLinkedFiles::MaxSourceBytes, DocumentMemory::BudgetBytes());
    }
    std::vector<PsdSmartObjectSource> sources;
    for (const PsdLinkedSource& link : links) {
        PsdSmartObjectSource source;
        source.Id = link.Id;
        source.Name = link.Name;
        source.LinkKind = link.Kind;
        source.LinkPath = link.LinkPath;
        source.FileType = link.FileType;
        // The document's own sources are in its file already; the copies
        // nested documents keep of theirs and the linked files read add to
        // what the file costs, so together they are bounded.
        const uint64_t room = sourceLimit - std::min(sourceBytes, sourceLimit);
        // Stays empty when the source cannot be read or does not fit. The room worked out above is
        // clamped to 0 once the limit is reached, as the unsigned difference would otherwise wrap
        // to a huge number.
        std::vector<uint8_t> bytes;
        // Linked files are read only for the outermost document. An external link inside a nested
        // one falls through to the last branch, where its empty data gives an empty source.
        if (link.Data.empty() && link.Kind == PsdLinkKind::External && nestingDepth == 0) {
            if (std::optional<PsdLinkedFiles::LinkedFile> file = PsdLinkedFiles::TryRead(link, access, room)) {
                source.LinkedFile = file->Path.string();
                bytes = std::move(file->Bytes);
                sourceBytes += bytes.size();
            }
        } else if (nestingDepth == 0) {
            bytes = link.Data;
        } else if (link.Data.size() <= room) {
            // Data larger than the room left is not taken and not charged, so a smaller source
            // after it may still fit.
            bytes = link.Data;
            sourceBytes += bytes.size();
        }
        source.Kind = PsdPlacedGraphic::Classify(bytes);
        // Only PSD sources are opened as documents, and only while both limits allow it. A PSB, or
        // a PSD past the limits, goes to the image branch, which gives none for either, so just
        // its bytes are kept.
        if (source.Kind == PlacedGraphicSourceKind::Psd && nestingDepth < MaxNestingDepth &&
            nestedImports < MaxNestedImports) {
            // Must exist before the import starts, so that the calls made from within see the
            // raised depth; its destructor lowers the depth even when the import throws.
            const NestingGuard guard;
            try {
                source.Document =
                    std::make_shared<const PsdImportResult>(PsdImporter::ImportPsdDocumentFromBytes(bytes));
            } catch (const Exception&) {
                // A source that does not open stays as its bytes.
            }
        } else {
            source.Image = PsdPlacedGraphic::TryDecodeImage(bytes, source.Kind);
        }
        // Comes last because it empties the buffer, which the kind, the nested import and the
        // image decoder all read.
        source.Data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        // Each link yields one source, even an empty one, so the result has the size and order of
        // the links.
        sources.push_back(std::move(source));
    }
    return sources;
}

// The first source of an id wins when several share it. The pointer leads into the caller's span
// and is good only as long as those elements stay in place.
const PsdSmartObjectSource* FindBound(std::span<const PsdSmartObjectSource> sources, std::string_view id) {
    for (const PsdSmartObjectSource& s : sources)
        if (s.Id == id) return &s;
    return nullptr;
}

}  // namespace PsdSmartObjectSources

namespace PsdPlacedGraphicGeometry {

namespace {

// Compares bits, not values, so 0.0 and -0.0 differ and the bytes found are exactly those the
// parser read.
bool DoubleAt(std::span<const uint8_t> data, uint64_t at, double expected) {
    return at + 8 <= data.size() && LoadU64BE(data.data() + at) == std::bit_cast<uint64_t>(expected);
}

// The offsets of the eight doubles of a transform list whose type tag
// stands at `at`: the value must be a list of exactly eight doubles, laid
// out as "VlLs", the count, then "doub" and the bits of each item.
std::optional<std::vector<uint64_t>> ListValueOffsets(std::span<const uint8_t> data, uint64_t at,
                                                      const DescriptorField& field) {
    const auto* list = field.As<FieldList>();
    // The list takes 104 bytes: tag (4), count (4) and eight items of 12 bytes, each a tag and a
    // double. The first double is at at + 12, and the last ends at at + 104.
    if (!list || list->Items.size() != 8 || at + 104 > data.size() || !MatchesAt(data, at, "VlLs") ||
        LoadU32BE(data.data() + at + 4) != 8)
        return std::nullopt;
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < 8; ++i) {
        const auto* value = list->Items[i].As<double>();
        const uint64_t b = at + 8 + 12 * i;
        if (!value || !MatchesAt(data, b, "doub") || !DoubleAt(data, b + 4, *value)) return std::nullopt;
        offsets.push_back(b + 4);
    }
    return offsets;
}

// The "Trnf" offsets, then the "nonAffineTransform" ones when present, of a
// soLD block whose transform reads back bit for bit.
std::optional<std::vector<uint64_t>> SoLdOffsets(std::span<const uint8_t> data) {
    const std::optional<PsdPlacedGraphicInfo> info = PsdPlacedGraphic::TryParsePlacedBlock("SoLd", data);
    // Cursor positions are 32-bit, so a larger block cannot be walked.
    if (!info || data.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    std::optional<std::vector<uint64_t>> transform, nonAffine;
    try {
        SliceCursor cursor(data, 12);
        // Walks the top level of the descriptor by hand, because the parser gives values but not
        // where they stand: the name in two-byte units, the class id, then the items.
        const uint32_t nameUnits = cursor.ReadU32();
        // Divides the remaining bytes rather than doubling the count, which could overflow 32 bits
        // on a damaged block.
        if (nameUnits > cursor.Remaining() / 2) return std::nullopt;
        cursor.ReadSpan(nameUnits * 2);
        const uint32_t classLength = cursor.ReadU32();
        cursor.ReadSpan(classLength == 0 ? 4 : classLength);
        const uint32_t count = cursor.ReadU32();
        for (uint32_t i = 0; i < count; ++i) {
            // A length of 0 stands for a four-character key, as with the class id above: "Trnf" is
            // normally stored that way, the long "nonAffineTransform" with its length.
            const uint32_t keyLength = cursor.ReadU32();
            const std::string key = Ascii(cursor.ReadSpan(keyLength == 0 ? 4 : keyLength));
            // Taken before the field is read, so it points at the type tag. Reading the field then
            // moves the cursor to the next key, also for the fields that are skipped.
            const uint32_t at = cursor.Position();
            const DescriptorField field = PsdDescriptorParser::ReadDescriptorField(cursor);
            if (key != "Trnf" && key != "nonAffineTransform") continue;
            auto& slot = key == "Trnf" ? transform : nonAffine;
            if (slot) return std::nullopt;  // a second one: which one counts is unclear
            slot = ListValueOffsets(data, at, field);
            // A list that is present but cannot be located fails the whole block; moving one
            // transform and leaving the other would make them disagree.
            if (!slot) return std::nullopt;
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (!transform) return std::nullopt;
    // Checks that the bytes found by hand are the values the full parser gave, so a walk that went
    // astray cannot lead to writing elsewhere.
    for (size_t i = 0; i < 8; ++i)
        if (!DoubleAt(data, (*transform)[i], info->Transform[i])) return std::nullopt;
    // The first eight offsets are the affine corners. Eight is even, so in the joined list even
    // places are still x and odd ones y, which the move depends on.
    if (nonAffine) transform->insert(transform->end(), nonAffine->begin(), nonAffine->end());
    return transform;
}

// The offsets of the eight doubles of a plcL block.
std::optional<std::vector<uint64_t>> PlLdOffsets(std::span<const uint8_t> data) {
    if (data.size() <= 8 || !MatchesAt(data, 0, "plcL")) return std::nullopt;
    const std::optional<PsdPlacedGraphicInfo> info = PsdPlacedGraphic::TryParsePlacedBlock("PlLd", data);
    if (!info) return std::nullopt;
    // The byte at 8 is the id's length. With 36 characters the doubles start at 36 + 25 = 61 and
    // end at 36 + 89 = 125, the least size the block may have.
    const uint64_t n = data[8];
    if (data.size() < n + 89) return std::nullopt;
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < 8; ++i) {
        const uint64_t at = n + 25 + 8 * i;
        if (!DoubleAt(data, at, info->Transform[i])) return std::nullopt;
        offsets.push_back(at);
    }
    return offsets;
}

}  // namespace

// Works out the edit without touching the layer. None means the kept blocks cannot simply be
// shifted: there is no complete import record, nothing moved, the pixels differ or a block does
// not read back.
std::optional<GeometryEdit> PlanGeometryOnlyEdit(const Layer& layer) {
    const std::optional<PsdRoundTripPayload>& p = layer.PsdRoundTrip;
    if (!p || p->PristineBlocks.empty() || !p->ContentSignature || !p->PixelSignature || !p->ImportedOffset)
        return std::nullopt;
    const uint64_t content = PsdContentSignature::Compute(layer);
    // The content must differ from the import while the pixels do not; changed pixels need more
    // than new coordinates.
    if (content == *p->ContentSignature || PsdContentSignature::ComputePixelContent(layer) != *p->PixelSignature)
        return std::nullopt;
    GeometryEdit edit;
    // Both sides are widened before subtracting, so the difference is not rounded to float.
    edit.Dx = static_cast<double>(layer.OffsetX) - static_cast<double>(p->ImportedOffset->X);
    edit.Dy = static_cast<double>(layer.OffsetY) - static_cast<double>(p->ImportedOffset->Y);
    // The content changed but the layer did not move, so the change lies elsewhere and shifting
    // would not express it.
    if (edit.Dx == 0 && edit.Dy == 0) return std::nullopt;
    edit.ContentSignature = content;
    // Every offset is found before any byte is written: no block is ever half moved.
    std::vector<std::vector<uint64_t>> offsets;
    for (const PsdRawTaggedBlock& block : p->PristineBlocks) {
        std::optional<std::vector<uint64_t>> found;
        if (block.Key == "SoLd" || block.Key == "SoLE")
            found = SoLdOffsets(block.Data);
        else if (block.Key == "PlLd")
            found = PlLdOffsets(block.Data);
        // A block of any other key has no offsets and also ends the plan, because it could hold a
        // position this code does not know how to move.
        if (!found) return std::nullopt;
        offsets.push_back(std::move(*found));
    }
    // A copy is edited; the layer keeps its own blocks until TryApplyGeometryOnlyEdit puts these
    // in.
    edit.Blocks = p->PristineBlocks;
    for (size_t b = 0; b < edit.Blocks.size(); ++b)
        for (size_t i = 0; i < offsets[b].size(); ++i) {
            uint8_t* at = edit.Blocks[b].Data.data() + offsets[b][i];
            // Offsets alternate x and y, so even places get Dx and odd ones Dy: with a move of 20
            // to the right, an x of 100.5 becomes 120.5. The double is replaced in place, high
            // half first, and the block keeps its size.
            const double moved = std::bit_cast<double>(LoadU64BE(at)) + (i % 2 == 0 ? edit.Dx : edit.Dy);
            const uint64_t bits = std::bit_cast<uint64_t>(moved);
            StoreU32BE(at, static_cast<uint32_t>(bits >> 32));
            StoreU32BE(at + 4, static_cast<uint32_t>(bits));
        }
    return edit;
}

bool TryApplyGeometryOnlyEdit(Layer& layer) {
    std::optional<GeometryEdit> edit = PlanGeometryOnlyEdit(layer);
    if (!edit) return false;
    PsdRoundTripPayload& p = *layer.PsdRoundTrip;
    p.PristineBlocks = std::move(edit->Blocks);
    // The placement followed the layer's move already: it is recorded where
    // the moved blocks now put it.
    if (const std::optional<PlacedGraphicQuad> quad = PlacedGraphicGeometry::QuadOnCanvas(layer))
        PlacedGraphicGeometry::SetQuadOnCanvas(layer, *quad);
    // Records the moved state as the new starting point. The imported offset now equals the
    // layer's, so calling this again before another move plans nothing and the shift is not added
    // twice.
    p.ContentSignature = edit->ContentSignature;
    p.ImportedOffset = PointF{layer.OffsetX, layer.OffsetY};
    return true;
}

}  // namespace PsdPlacedGraphicGeometry

namespace PsdLinkGroups {

namespace {

std::optional<PsdLinkGroup> ReadGroup(std::span<const uint8_t> record) {
    // Other record types in the same block are no error: they give none and are left to the other
    // readers.
    if (record.size() <= 8 || !MatchesAt(record, 0, "liFG") || LoadU32BE(record.data() + 4) != 2) return std::nullopt;
    const uint8_t idLength = record[8];
    if (idLength == 0 || !RangeFits(9, idLength, record.size())) return std::nullopt;
    const std::optional<Guid> id = Guid::Parse(Ascii(record.subspan(9, idLength)));
    uint32_t units = 0;
    // The text follows the id and its four-byte unit count: with an id of 36 characters the count
    // stands at 45 and the text at 49.
    const uint64_t textAt = 9 + uint64_t{idLength} + 4;
    if (!id || !TryLoadU32BE(record, 9 + uint64_t{idLength}, units) || units == 0 ||
        !RangeFits(textAt, uint64_t{units} * 2, record.size()))
        return std::nullopt;
    std::string text;
    for (uint32_t i = 0; i < units; ++i) {
        const uint16_t unit = LoadU16BE(record.data() + textAt + 2 * i);
        // The unit count may include a terminating zero, so the text ends at the first one.
        if (unit == 0) break;
        if (unit >= 0x80) return std::nullopt;  // decimal ids and commas only
        text.push_back(static_cast<char>(unit));
    }
    PsdLinkGroup group{*id, {}};
    size_t from = 0;
    // Splits at the commas and trims blanks, so "3, 7" gives 3 and 7. One bad piece rejects the
    // whole group; an empty one, as in "3,,7" or after a trailing comma, counts as bad.
    while (true) {
        const size_t comma = text.find(',', from);
        std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const size_t first = piece.find_first_not_of(" \t"), last = piece.find_last_not_of(" \t");
        piece = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
        int32_t value = 0;
        // from_chars takes a minus sign but not a plus, so a leading plus is stepped over by hand.
        const char* begin = piece.data() + (!piece.empty() && piece[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, piece.data() + piece.size(), value);
        // The number must use up the whole piece: "12x" stops early and a value beyond 32 bits
        // reports an error, and both are refused.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        group.MemberLayerIds.push_back(value);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return group;
}

}  // namespace

void ReadLinkGroupRecords(std::span<const uint8_t> body, std::vector<PsdLinkGroup>& into) {
    WalkLinkRecords(body, [&](std::span<const uint8_t> record) {
        std::optional<PsdLinkGroup> group = ReadGroup(record);
        if (!group) return;
        // The first record of a group id wins, also over one read from an earlier block into the
        // same list.
        for (const PsdLinkGroup& known : into)
            if (known.GroupId == group->GroupId) return;
        into.push_back(std::move(*group));
    });
}

void ApplyToLayers(std::span<const PsdLinkGroup> groups, const LayerList& layers) {
    if (groups.empty() || layers.empty()) return;
    // Holds the layers by plain pointer for this call only. If two layers share an id, the first
    // keeps it.
    std::map<uint64_t, Layer*> byId;
    for (const auto& layer : layers)
        if (layer) byId.emplace(layer->Id, layer.get());
    // Members without a layer are ignored, and a layer named by several groups ends up in the
    // last. An id above 2147483647 reads as negative, so it goes through unsigned: -1 looks up
    // 4294967295, not a sign-extended 64-bit number.
    for (const PsdLinkGroup& group : groups)
        for (int32_t member : group.MemberLayerIds) {
            // Ids are written as 32-bit values.
            const auto it = byId.find(static_cast<uint64_t>(static_cast<uint32_t>(member)));
            if (it != byId.end()) it->second->LinkGroupId = group.GroupId;
        }
}

// Groups and their members come out in the order the layers first name them, so the same layers
// give the same records.
std::vector<PsdLinkGroup> FromLayers(const LayerList& layers) {
    std::vector<PsdLinkGroup> groups;
    for (const auto& layer : layers) {
        if (!layer || !layer->LinkGroupId) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const PsdLinkGroup& g) { return g.GroupId == *layer->LinkGroupId; });
        // Inserting may move the elements, so the iterator is replaced by the one the insertion
        // returns.
        if (group == groups.end()) group = groups.insert(groups.end(), PsdLinkGroup{*layer->LinkGroupId, {}});
        // As "lyid" writes it.
        const auto id = static_cast<int32_t>(layer->Id == 0 ? 1u : static_cast<uint32_t>(layer->Id));
        // Two layers can end up with the same written id, since 0 is written as 1; it is listed
        // once.
        if (std::find(group->MemberLayerIds.begin(), group->MemberLayerIds.end(), id) == group->MemberLayerIds.end())
            group->MemberLayerIds.push_back(id);
    }
    return groups;
}

// Writes what ReadGroup reads, field for field, so a change to one layout needs the other to
// follow.
std::vector<uint8_t> BuildRecords(std::span<const PsdLinkGroup> groups) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    };
    auto ascii = [&](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    for (const PsdLinkGroup& group : groups) {
        std::string members;
        for (int32_t id : group.MemberLayerIds) members += (members.empty() ? "" : ",") + std::to_string(id);
        const std::string guid = group.GroupId.ToString();
        const size_t at = out.size();
        u32(0), u32(0);  // the record's length, set below
        ascii("liFG");
        u32(2);
        out.push_back(static_cast<uint8_t>(guid.size()));
        ascii(guid);
        // Counts the terminating zero: members 3 and 7 give the text "3,7", which is 4 units or 8
        // bytes.
        u32(static_cast<uint32_t>(members.size() + 1));
        // The text holds only digits, commas and minus signs, so each two-byte unit is a zero byte
        // and the character.
        for (char c : members) out.push_back(0), out.push_back(static_cast<uint8_t>(c));
        out.push_back(0), out.push_back(0);
        ascii("8BPS"), ascii("ZAMO");
        u32(0), u32(0);    // no data
        out.push_back(0);  // no open descriptor
        // Taken before the padding is added, and without the 8 bytes of the length itself, as
        // WalkLinkRecords expects. A length of 70 is followed by 2 zero bytes.
        const uint64_t length = out.size() - at - 8;
        for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (56 - 8 * i));
        out.resize(out.size() + (4 - length % 4) % 4, 0);
    }
    return out;
}

std::vector<PsdRawTaggedBlock> MergeIntoBlocks(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers) {
    // Old groups are removed from both places they can stand, their own block and "lnk2", before
    // the current ones are added. Otherwise a group dissolved since the import would come back on
    // the next read.
    std::erase_if(blocks, [](const PsdRawTaggedBlock& b) { return b.Key == BlockKey; });
    DropLinkRecords(
        blocks, [](std::string_view key) { return key == "lnk2"; }, false,
        [](std::span<const uint8_t> record) { return MatchesAt(record, 0, "liFG"); });
    const std::vector<PsdLinkGroup> groups = FromLayers(layers);
    // No layer in a group means no block at all, rather than an empty one.
    if (!groups.empty()) blocks.push_back({std::string(BlockKey), BuildRecords(groups)});
    return blocks;
}

}  // namespace PsdLinkGroups

namespace PsdOrphanLinkRecords {

std::vector<PsdRawTaggedBlock> Prune(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers) {
    // Collects ids from the placement and from the kept blocks alike: either may be what the layer
    // is written from, and a source needed by one of them must stay.
    std::set<std::string, std::less<>> referenced;
    for (const auto& layer : layers) {
        if (!layer) continue;
        if (layer->PlacedGraphicPlacement && !layer->PlacedGraphicPlacement->SourceId.empty())
            referenced.insert(layer->PlacedGraphicPlacement->SourceId);
        if (!layer->PsdRoundTrip) continue;
        for (const PsdRawTaggedBlock& b : layer->PsdRoundTrip->PristineBlocks) {
            if ((b.Key != "PlLd" && b.Key != "SoLd" && b.Key != "SoLE") || b.Data.empty()) continue;
            const std::optional<PsdPlacedGraphicInfo> info = PsdPlacedGraphic::TryParsePlacedBlock(b.Key, b.Data);
            // What a block that does not read refers to is unknown: keep every source.
            if (!info || info->Id.empty()) return blocks;
            referenced.insert(info->Id);
        }
    }
    // Asks for an exact walk: a block with bytes left over after its last record is kept whole,
    // since its layout is not fully understood.
    DropLinkRecords(
        blocks, [](std::string_view key) { return key == "lnkD" || key == "lnk2" || key == "lnk3" || key == "lnkE"; },
        true,
        [&](std::span<const uint8_t> record) {
            // Only embedded sources are dropped; external links and aliases stay. The id's length
            // is at 8, after type and version, and its text at 9. A record whose id is empty or
            // does not fit is kept, because it cannot be shown to be unused.
            return record.size() > 9 && MatchesAt(record, 0, "liFD") && record[8] != 0 &&
                   RangeFits(9, record[8], record.size()) && !referenced.contains(Ascii(record.subspan(9, record[8])));
        });
    return blocks;
}

}  // namespace PsdOrphanLinkRecords

}  // namespace zamo::psd
