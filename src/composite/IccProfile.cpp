/*
 * Parses an ICC profile from raw bytes and decodes its tags into curves, XYZ values and lookup
 * pipelines. TryParse checks the header and tag table and keeps a copy of the declared bytes; the
 * getters then find a tag by signature and decode it on demand. TryGetLut picks a reader by the
 * type stored in the tag, and the readers share the helpers for matrices, tables and curves. Each
 * reader fills a local result and moves it to the caller's object only on success, so a failed
 * read leaves that object as it was.
 */
#include "composite/IccProfile.h"

#include <cmath>

#include "core/ByteOrder.h"

namespace zamo {
namespace {

constexpr uint64_t Int32Limit = uint64_t{1} << 31;

std::string Signature(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// The cast to signed must come before the division, or negative numbers would turn into large
// positive ones: 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.
float S15Fixed16(const uint8_t* p) { return static_cast<float>(static_cast<int32_t>(LoadU32BE(p))) / 65536.0f; }

IccDeviceClass MapDeviceClass(std::string_view s) {
    if (s == "scnr") return IccDeviceClass::Input;
    if (s == "mntr") return IccDeviceClass::Display;
    if (s == "prtr") return IccDeviceClass::Output;
    if (s == "link") return IccDeviceClass::DeviceLink;
    if (s == "spac") return IccDeviceClass::ColorSpace;
    if (s == "abst") return IccDeviceClass::Abstract;
    if (s == "nmcl") return IccDeviceClass::NamedColor;
    return IccDeviceClass::Other;
}

IccColorSpace MapColorSpace(std::string_view s) {
    if (s == "XYZ ") return IccColorSpace::Xyz;
    if (s == "Lab ") return IccColorSpace::Lab;
    if (s == "RGB ") return IccColorSpace::Rgb;
    if (s == "CMYK") return IccColorSpace::Cmyk;
    if (s == "GRAY") return IccColorSpace::Gray;
    return IccColorSpace::Other;
}

// g^channels x outputs, failing when a step passes the limit.
bool NodeCount(uint64_t grid, int channels, uint64_t outputs, uint64_t limit, uint64_t& nodes) {
    // Testing after each multiplication keeps n below 2^31 before the next one, so the 64-bit
    // product cannot wrap. A grid of 33 with 4 channels gives 1185921 nodes, or 3557763 values for
    // 3 outputs.
    uint64_t n = 1;
    for (int c = 0; c < channels; ++c) {
        n *= grid;
        if (n > limit) return false;
    }
    if (n * outputs > limit || n * outputs == 0) return false;
    nodes = n;
    return true;
}

// An identity matrix is dropped rather than stored. IccLut::MixesInputs then reports false, and
// the input stage remains a per-channel function.
void ReadMatrix(const uint8_t* p, std::optional<std::array<float, 9>>& matrix) {
    std::array<float, 9> m{};
    bool identity = true;
    for (int i = 0; i < 9; ++i) {
        m[static_cast<size_t>(i)] = S15Fixed16(p + 4 * i);
        // In row-major order the diagonal elements are 0, 4 and 8, the multiples of 4.
        const float expected = (i % 4 == 0) ? 1.0f : 0.0f;
        if (std::fabs(m[static_cast<size_t>(i)] - expected) > 0.0001f) identity = false;
    }
    if (identity)
        matrix.reset();
    else
        matrix = m;
}

// mft1 and mft2 share their header: channel counts, grid size and matrix.
bool ReadLutHeader(std::span<const uint8_t> tag, IccLut& lut, int& grid) {
    // Reads up to byte 47, where the matrix ends, so callers must have checked for at least 48
    // bytes.
    const int in = tag[8], out = tag[9];
    grid = tag[10];
    // Grid sizes below 2 are refused because interpolation needs two nodes along each axis. The
    // channel limits match the fixed arrays in IccLut.
    if (in < 1 || in > IccLut::MaxInputChannels || out < 1 || out > IccLut::MaxOutputChannels || grid < 2) return false;
    lut.InputChannels = in;
    lut.OutputChannels = out;
    lut.GridPoints.assign(static_cast<size_t>(in), grid);
    ReadMatrix(tag.data() + 12, lut.Matrix);
    return true;
}

// Reads count tables of 256 bytes stored back to back and scales them to 0..1. The caller must
// have checked that count * 256 bytes are there.
std::vector<IccCurve> ByteTables(const uint8_t* p, int count) {
    std::vector<IccCurve> curves;
    curves.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        std::vector<float> table(256);
        for (int k = 0; k < 256; ++k) table[static_cast<size_t>(k)] = static_cast<float>(p[c * 256 + k]) / 255.0f;
        curves.push_back(IccCurve::FromTable(std::move(table)));
    }
    return curves;
}

// The 16-bit counterpart of ByteTables, with a variable table length. It needs entries to be at
// least 2, as IccCurve::FromTable throws below that, and 2 * count * entries readable bytes.
std::vector<IccCurve> WordTables(const uint8_t* p, int count, int entries) {
    std::vector<IccCurve> curves;
    curves.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        std::vector<float> table(static_cast<size_t>(entries));
        for (int k = 0; k < entries; ++k)
            table[static_cast<size_t>(k)] = static_cast<float>(LoadU16BE(p + 2 * (c * entries + k))) / 65535.0f;
        curves.push_back(IccCurve::FromTable(std::move(table)));
    }
    return curves;
}

}  // namespace

bool IccProfile::TryParse(std::span<const uint8_t> bytes, IccProfile& profile) {
    // The fixed header takes 128 bytes and the tag count another 4, so the reads up to the tag
    // table need no further size check.
    if (bytes.size() < 132) return false;
    if (Signature(bytes.data() + 36) != "acsp") return false;
    const uint64_t declared = LoadU32BE(bytes.data());
    // Values of 2^31 and more do not fit the profile's 32-bit fields: such a
    // profile is malformed, not an error of the caller.
    if (declared >= Int32Limit || declared < 132 || declared > bytes.size()) return false;
    const uint64_t count = LoadU32BE(bytes.data() + 128);
    // A tag entry takes 12 bytes. With count below 2^31 the product cannot overflow 64 bits, so a
    // huge count fails here instead of wrapping to a small one.
    if (count >= Int32Limit || 132 + 12 * count > declared) return false;

    IccProfile p;
    p.size_ = static_cast<int32_t>(declared);
    p.version_ = LoadU32BE(bytes.data() + 8);
    p.deviceClass_ = MapDeviceClass(Signature(bytes.data() + 12));
    p.colorSpace_ = MapColorSpace(Signature(bytes.data() + 16));
    p.connectionSpace_ = MapColorSpace(Signature(bytes.data() + 20));
    // An intent outside 0..3 does not reject the profile; it falls back to perceptual.
    const uint32_t intent = LoadU32BE(bytes.data() + 64);
    p.renderingIntent_ =
        (intent >= 1 && intent <= 3) ? static_cast<IccRenderingIntent>(intent) : IccRenderingIntent::Perceptual;

    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + 132 + 12 * i;
        const uint64_t offset = LoadU32BE(entry + 4), size = LoadU32BE(entry + 8);
        if (offset >= Int32Limit || size >= Int32Limit) return false;
        if (!RangeFits(offset, size, bytes.size())) return false;
        std::string sig = Signature(entry);
        // try_emplace leaves an existing key alone, so when a signature occurs twice the first
        // entry wins.
        p.tags_.try_emplace(sig, IccTagEntry{sig, static_cast<int32_t>(offset), static_cast<int32_t>(size)});
    }
    // Bytes beyond the declared size are not kept. Tag offsets stay valid as indexes because the
    // copy starts at the profile's first byte.
    p.data_.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(declared));
    profile = std::move(p);
    return true;
}

// The span points into data_, so it must not be used after the profile is destroyed or assigned
// to.
std::span<const uint8_t> IccProfile::GetTagBytes(std::string_view signature) const {
    auto it = tags_.find(signature);
    if (it == tags_.end()) return {};
    return SubSpan(data_, static_cast<uint64_t>(it->second.Offset), static_cast<uint64_t>(it->second.Size));
}

bool IccProfile::TryGetXyz(std::string_view signature, std::array<float, 3>& xyz) const {
    auto tag = GetTagBytes(signature);
    // The 20 bytes are the type signature, 4 skipped bytes and one XYZ triple; further triples in
    // the tag are ignored.
    if (tag.size() < 20 || Signature(tag.data()) != "XYZ ") return false;
    xyz = {S15Fixed16(tag.data() + 8), S15Fixed16(tag.data() + 12), S15Fixed16(tag.data() + 16)};
    return true;
}

bool IccProfile::TryGetLut(std::string_view signature, IccLut& lut) const {
    auto tag = GetTagBytes(signature);
    if (tag.size() < 8) return false;
    // The layout follows from the type in the tag's own first four bytes, not from the signature
    // it was looked up by.
    const std::string type = Signature(tag.data());
    if (type == "mft1") return TryReadLut8(tag, lut);
    if (type == "mft2") return TryReadLut16(tag, lut);
    if (type == "mAB ") return TryReadLutAToB(tag, lut);
    return false;
}

bool IccProfile::TryReadCurveAt(std::span<const uint8_t> tag, int64_t offset, IccCurve& curve, int64_t& nextOffset) {
    // Both curve types have a 12-byte head, so this one check covers the type and the count or
    // function number.
    if (offset < 0 || !RangeFits(static_cast<uint64_t>(offset), 12, tag.size())) return false;
    const uint8_t* p = tag.data() + offset;
    const std::string type = Signature(p);
    int64_t next;
    if (type == "curv") {
        // The entry count selects the meaning: 0 is the identity, 1 is a single gamma in 1/256
        // steps (563 gives about 2.2), and more are table samples. The data length is checked
        // separately in each case because it depends on the count.
        const uint64_t count = LoadU32BE(p + 8);
        if (count == 0) {
            curve = IccCurve::Identity();
            next = offset + 12;
        } else if (count == 1) {
            if (!RangeFits(static_cast<uint64_t>(offset) + 12, 2, tag.size())) return false;
            curve = IccCurve::FromGamma(static_cast<float>(LoadU16BE(p + 12)) / 256.0f);
            next = offset + 14;
        } else if (count <= 32767) {
            if (!RangeFits(static_cast<uint64_t>(offset) + 12, 2 * count, tag.size())) return false;
            curve = WordTables(p + 12, 1, static_cast<int>(count))[0];
            next = offset + 12 + 2 * static_cast<int64_t>(count);
        } else {
            return false;
        }
    } else if (type == "para") {
        static constexpr int ParameterCounts[] = {1, 3, 4, 5, 7};
        const int function = LoadU16BE(p + 8);
        // The IccParametricCurve constructor throws on such a type, and ParameterCounts has no
        // element for it, so it has to be refused here.
        if (function > 4) return false;
        const int count = ParameterCounts[function];
        if (!RangeFits(static_cast<uint64_t>(offset) + 12, 4 * static_cast<uint64_t>(count), tag.size())) return false;
        // Zero-filled, so the parameters a function type does not store reach the constructor as
        // 0.
        float v[7] = {};
        for (int i = 0; i < count; ++i) v[i] = S15Fixed16(p + 12 + 4 * i);
        curve = IccCurve::FromParametric(IccParametricCurve(function, v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        next = offset + 12 + 4 * count;
    } else {
        return false;
    }
    // Curves in a set start on 4-byte boundaries counted from the start of the tag. A gamma curve
    // at offset 0 ends at 14, so the next one begins at 16.
    nextOffset = (next + 3) & ~int64_t{3};
    return true;
}

// Curves in a set have no offsets of their own: each start is known only after the one before it
// has been read, so they must be read in order and one bad curve fails the set.
bool IccProfile::TryReadCurveSet(std::span<const uint8_t> tag, int64_t offset, int32_t count,
                                 std::vector<IccCurve>& curves) {
    std::vector<IccCurve> read;
    read.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        IccCurve curve;
        int64_t next = 0;
        // Requiring the offset to grow guarantees that the loop moves forward through the tag.
        if (!TryReadCurveAt(tag, offset, curve, next) || next <= offset) return false;
        read.push_back(std::move(curve));
        offset = next;
    }
    curves = std::move(read);
    return true;
}

bool IccProfile::TryReadLut8(std::span<const uint8_t> tag, IccLut& lut) {
    if (tag.size() < 48) return false;
    IccLut l;
    l.Kind = IccLut::KindLut8;
    int grid = 0;
    if (!ReadLutHeader(tag, l, grid)) return false;
    uint64_t nodes = 0;
    const uint64_t out = static_cast<uint64_t>(l.OutputChannels);
    if (!NodeCount(static_cast<uint64_t>(grid), l.InputChannels, out, Int32Limit - 1, nodes)) return false;
    const uint64_t in = static_cast<uint64_t>(l.InputChannels);
    // The input tables, grid and output tables follow the header without gaps. With 3 inputs, 3
    // outputs and a grid of 17, the grid starts at 816, the output tables at 15555, and the tag
    // must hold 16323 bytes.
    const uint64_t gridStart = 48 + 256 * in, outputStart = gridStart + nodes * out;
    // This single check of the end position covers the table and grid reads below, which do no
    // checks of their own.
    if (!RangeFits(0, outputStart + 256 * out, tag.size())) return false;
    l.InputCurves = ByteTables(tag.data() + 48, l.InputChannels);
    l.Clut.resize(static_cast<size_t>(nodes * out));
    for (size_t k = 0; k < l.Clut.size(); ++k) l.Clut[k] = static_cast<float>(tag[gridStart + k]) / 255.0f;
    l.OutputCurves = ByteTables(tag.data() + outputStart, l.OutputChannels);
    lut = std::move(l);
    return true;
}

bool IccProfile::TryReadLut16(std::span<const uint8_t> tag, IccLut& lut) {
    if (tag.size() < 52) return false;
    IccLut l;
    l.Kind = IccLut::KindLut16;
    int grid = 0;
    if (!ReadLutHeader(tag, l, grid)) return false;
    // Unlike mft1, this type stores its table lengths, in the 4 bytes after the shared header.
    // Fewer than 2 entries would make IccCurve::FromTable throw.
    const int inEntries = LoadU16BE(tag.data() + 48), outEntries = LoadU16BE(tag.data() + 50);
    if (inEntries < 2 || inEntries > 32767 || outEntries < 2 || outEntries > 32767) return false;
    uint64_t nodes = 0;
    const uint64_t out = static_cast<uint64_t>(l.OutputChannels);
    // The limit is half that of mft1 because a grid value takes 2 bytes, which keeps the grid's
    // byte size below 2^31 as well.
    if (!NodeCount(static_cast<uint64_t>(grid), l.InputChannels, out, (uint64_t{1} << 30) - 1, nodes)) return false;
    const uint64_t in = static_cast<uint64_t>(l.InputChannels);
    const uint64_t gridStart = 52 + 2 * in * static_cast<uint64_t>(inEntries);
    const uint64_t outputStart = gridStart + 2 * nodes * out;
    if (!RangeFits(0, outputStart + 2 * out * static_cast<uint64_t>(outEntries), tag.size())) return false;
    l.InputCurves = WordTables(tag.data() + 52, l.InputChannels, inEntries);
    l.Clut.resize(static_cast<size_t>(nodes * out));
    for (size_t k = 0; k < l.Clut.size(); ++k)
        l.Clut[k] = static_cast<float>(LoadU16BE(tag.data() + gridStart + 2 * k)) / 65535.0f;
    l.OutputCurves = WordTables(tag.data() + outputStart, l.OutputChannels, outEntries);
    lut = std::move(l);
    return true;
}

// An mAB tag locates its five parts by offsets from the tag's start, and an offset of 0 means the
// part is absent. Absent input and output curves become identities, while an absent grid, M curve
// set or matrix stays empty and is passed over during evaluation.
bool IccProfile::TryReadLutAToB(std::span<const uint8_t> tag, IccLut& lut) {
    if (tag.size() < 32) return false;
    IccLut l;
    l.Kind = IccLut::KindAToB;
    l.InputChannels = tag[8];
    l.OutputChannels = tag[9];
    if (l.InputChannels < 1 || l.InputChannels > IccLut::MaxInputChannels || l.OutputChannels < 1 ||
        l.OutputChannels > IccLut::MaxOutputChannels)
        return false;
    const uint64_t bOffset = LoadU32BE(tag.data() + 12), matrixOffset = LoadU32BE(tag.data() + 16),
                   mOffset = LoadU32BE(tag.data() + 20), gridOffset = LoadU32BE(tag.data() + 24),
                   aOffset = LoadU32BE(tag.data() + 28);
    for (uint64_t o : {bOffset, matrixOffset, mOffset, gridOffset, aOffset})
        if (o >= tag.size()) return false;
    auto at = [](uint64_t o) { return static_cast<int64_t>(o); };

    if (aOffset != 0) {
        if (!TryReadCurveSet(tag, at(aOffset), l.InputChannels, l.InputCurves)) return false;
    } else {
        // Evaluation indexes one curve per channel without testing for absence, so the list must
        // be full length even with no A curves.
        l.InputCurves.assign(static_cast<size_t>(l.InputChannels), IccCurve::Identity());
    }
    if (gridOffset != 0 && !TryReadClut(tag, at(gridOffset), l.InputChannels, l.OutputChannels, l.GridPoints, l.Clut))
        return false;
    if (mOffset != 0) {
        std::vector<IccCurve> m;
        // M curves run after the grid, so there is one per output channel, not per input channel.
        if (!TryReadCurveSet(tag, at(mOffset), l.OutputChannels, m)) return false;
        l.MCurves = std::move(m);
    }
    if (matrixOffset != 0) {
        // Nine matrix elements and three offsets of 4 bytes each make 48 bytes.
        if (!RangeFits(matrixOffset, 48, tag.size())) return false;
        const uint8_t* p = tag.data() + matrixOffset;
        std::array<float, 9> m{};
        std::array<float, 3> offset{};
        for (int i = 0; i < 9; ++i) m[static_cast<size_t>(i)] = S15Fixed16(p + 4 * i);
        for (int i = 0; i < 3; ++i) offset[static_cast<size_t>(i)] = S15Fixed16(p + 36 + 4 * i);
        // Stored even if it is the identity, unlike in ReadMatrix; for this kind the matrix never
        // affects MixesInputs.
        l.Matrix = m;
        l.MatrixOffset = offset;
    }
    if (bOffset != 0) {
        if (!TryReadCurveSet(tag, at(bOffset), l.OutputChannels, l.OutputCurves)) return false;
    } else {
        l.OutputCurves.assign(static_cast<size_t>(l.OutputChannels), IccCurve::Identity());
    }
    lut = std::move(l);
    return true;
}

bool IccProfile::TryReadClut(std::span<const uint8_t> tag, int64_t offset, int32_t inputChannels,
                             int32_t outputChannels, std::vector<int32_t>& gridPoints, std::vector<float>& values) {
    if (offset < 0 || !RangeFits(static_cast<uint64_t>(offset), 20, tag.size())) return false;
    // The grid sizes sit in a 16-byte field, one byte per input, so more than 16 inputs would read
    // into the precision byte.
    if (inputChannels < 1 || inputChannels > 16 || outputChannels < 1) return false;
    const uint8_t* p = tag.data() + offset;
    // Dividing first bounds nodes so that nodes * outputChannels * 2 stays below 2^31, enough for
    // either precision. Three outputs allow 357913941 nodes.
    const uint64_t limit = (Int32Limit - 1) / (2 * static_cast<uint64_t>(outputChannels));
    std::vector<int32_t> grid(static_cast<size_t>(inputChannels));
    uint64_t nodes = 1;
    for (int j = 0; j < inputChannels; ++j) {
        grid[static_cast<size_t>(j)] = p[j];
        if (p[j] < 2) return false;
        nodes *= p[j];
        if (nodes > limit) return false;
    }
    // The precision is the number of bytes per value. It follows the 16 grid sizes, and the values
    // begin at byte 20 after 3 skipped bytes.
    const int precision = p[16];
    if (precision != 1 && precision != 2) return false;
    const uint64_t count = nodes * static_cast<uint64_t>(outputChannels);
    if (!RangeFits(static_cast<uint64_t>(offset) + 20, count * static_cast<uint64_t>(precision), tag.size()))
        return false;
    std::vector<float> v(static_cast<size_t>(count));
    const uint8_t* data = p + 20;
    if (precision == 1) {
        for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(data[k]) / 255.0f;
    } else {
        for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(LoadU16BE(data + 2 * k)) / 65535.0f;
    }
    gridPoints = std::move(grid);
    values = std::move(v);
    return true;
}

}  // namespace zamo
