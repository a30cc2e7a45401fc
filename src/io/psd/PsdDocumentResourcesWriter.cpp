// The document's paths and slices written as image resources, for an export
// whose layers bring no resources of the file they were read from (a PSD
// saved as .zamo, say, and exported again).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd {

namespace {

// Latin-1 bytes of a UTF-8 text, "?" for a character Latin-1 does not hold.
std::vector<uint8_t> Latin1Bytes(std::string_view utf8) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < utf8.size() && bytes.size() < 255;) {
        const char32_t c = DecodeUtf8(utf8, at);
        bytes.push_back(c < 0x100 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
    }
    return bytes;
}

// One block with its name as a Pascal string padded to an even length.
void WriteNamedBlock(PsdWriter& w, uint16_t id, std::string_view name, std::span<const uint8_t> data) {
    const std::vector<uint8_t> latin1 = Latin1Bytes(name);
    w.WriteAscii("8BIM");
    w.WriteU16(id);
    w.WriteU8(static_cast<uint8_t>(latin1.size()));
    w.WriteBytes(latin1);
    if ((latin1.size() + 1) % 2 != 0) w.WriteU8(0);
    w.WriteU32(static_cast<uint32_t>(data.size()));
    w.WriteBytes(data);
    if (data.size() % 2 != 0) w.WriteU8(0);
}

// A fraction of the canvas in fixed point with 24 fraction bits, saturated;
// 0 for a value that is no number.
int32_t Fixed24(double v) { return SaturateToInt32(RoundHalfEven(v * 16777216.0)); }

// Whether the knot's handles lie on one line through the anchor, on either
// side of it: a smooth knot, whose handles move together.
bool IsLinked(const PathKnot& k) {
    const double px = k.PrecedingX - k.AnchorX, py = k.PrecedingY - k.AnchorY;
    const double lx = k.LeavingX - k.AnchorX, ly = k.LeavingY - k.AnchorY;
    const double cross = px * ly - py * lx, dot = px * lx + py * ly;
    const double scale = std::hypot(px, py) * std::hypot(lx, ly);
    return scale > 0 && dot < 0 && std::abs(cross) <= 1e-6 * scale;
}

constexpr size_t RecordBytes = 26;

std::vector<uint8_t> EncodePath(const DocumentPath& path) {
    PsdWriter w;
    // The path fill rule record comes first; its content is not used.
    w.WriteU16(6);
    w.WriteZeros(RecordBytes - 2);
    if (path.InitialFillAll) {
        w.WriteU16(8);
        w.WriteU16(*path.InitialFillAll ? 1 : 0);
        w.WriteZeros(RecordBytes - 4);
    }
    for (const PathContour& contour : path.Contours) {
        // A contour of more knots than a record can count keeps the first ones.
        const size_t count = std::min<size_t>(contour.Knots.size(), 0xFFFF);
        w.WriteU16(contour.Closed ? 0 : 3);
        w.WriteU16(static_cast<uint32_t>(count));
        w.WriteI16(contour.Operation);
        w.WriteZeros(6);
        w.WriteI32(contour.Index);
        w.WriteZeros(10);
        for (size_t i = 0; i < count; ++i) {
            const PathKnot& k = contour.Knots[i];
            const bool linked = IsLinked(k);
            w.WriteU16(contour.Closed ? (linked ? 1 : 2) : (linked ? 4 : 5));
            for (int32_t v : PsdDocumentPaths::KnotRecordValues(k)) w.WriteI32(v);
        }
    }
    return w.Take();
}

// The clipping path's record: its name, the flatness in 16.16 fixed point
// as the reader takes it (whole part, then the fraction with half a step
// added) and a fill rule.
std::vector<uint8_t> EncodeClipping(std::string_view name, double flatness) {
    PsdWriter w;
    const std::vector<uint8_t> latin1 = Latin1Bytes(name);
    w.WriteU8(static_cast<uint8_t>(latin1.size()));
    w.WriteBytes(latin1);
    if (!std::isfinite(flatness)) flatness = 0;
    flatness = std::clamp(flatness, -32768.0, 32767.0);
    double whole = std::floor(flatness);
    double fraction = std::nearbyint((flatness - whole) * 65536.0 + 0.5);
    if (fraction > 65535) {
        fraction -= 65536;
        whole += 1;
    }
    w.WriteI16(static_cast<int32_t>(whole));
    w.WriteU16(static_cast<uint32_t>(fraction));
    w.WriteU16(0);
    return w.Take();
}

}  // namespace

namespace PsdDocumentPaths {

std::array<int32_t, 6> KnotRecordValues(const PathKnot& k) {
    return {Fixed24(k.PrecedingY), Fixed24(k.PrecedingX), Fixed24(k.AnchorY),
            Fixed24(k.AnchorX),    Fixed24(k.LeavingY),   Fixed24(k.LeavingX)};
}

std::vector<uint8_t> WriteBlocks(const DocumentPaths& paths) {
    PsdWriter w;
    uint16_t next = 2000;
    const DocumentPath* working = nullptr;
    for (const DocumentPath& path : paths.Paths) {
        if (path.IsWorkingPath) {
            if (!working) working = &path;
            continue;
        }
        // Ids stop at 2998: 2999 is the clipping path's.
        if (next > 2998) continue;
        WriteNamedBlock(w, next++, path.Name, EncodePath(path));
    }
    if (working) WriteNamedBlock(w, 1025, working->Name, EncodePath(*working));
    if (!paths.ClippingPathName.empty())
        WriteNamedBlock(w, 2999, "", EncodeClipping(paths.ClippingPathName, paths.ClippingFlatness.value_or(0.2)));
    return w.Take();
}

}  // namespace PsdDocumentPaths

namespace PsdDocumentSlices {

std::vector<uint8_t> WriteBlock(const DocumentSlices& slices) {
    PsdWriter d;
    d.WriteI32(6);
    d.WriteI32(slices.GroupTop.value_or(0));
    d.WriteI32(slices.GroupLeft.value_or(0));
    d.WriteI32(slices.GroupBottom.value_or(0));
    d.WriteI32(slices.GroupRight.value_or(0));
    d.WriteUnicodeString(slices.GroupName);
    d.WriteI32(static_cast<int32_t>(slices.Slices.size()));
    for (const DocumentSlice& s : slices.Slices) {
        d.WriteI32(s.SliceId);
        d.WriteI32(s.GroupId);
        d.WriteI32(s.Origin);
        if (s.Origin == 1) d.WriteI32(s.AssociatedId.value_or(0));
        d.WriteUnicodeString(s.Name);
        d.WriteI32(s.SliceType);
        d.WriteI32(s.Left);
        d.WriteI32(s.Top);
        d.WriteI32(s.Right);
        d.WriteI32(s.Bottom);
        d.WriteUnicodeString(s.Url);
        d.WriteUnicodeString(s.Target);
        d.WriteUnicodeString(s.Message);
        d.WriteUnicodeString(s.AltTag);
        d.WriteU8(s.CellIsHtml ? 1 : 0);
        d.WriteUnicodeString(s.CellText);
        d.WriteI32(s.HorizontalAlign);
        d.WriteI32(s.VerticalAlign);
        // The colour (alpha, red, green, blue), which the model does not keep.
        d.WriteZeros(4);
    }
    PsdWriter w;
    WriteNamedBlock(w, 1050, "", d.Take());
    return w.Take();
}

}  // namespace PsdDocumentSlices

}  // namespace zamo::psd
