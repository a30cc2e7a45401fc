/*
 * Assembles ICC profiles and tag bodies as plain byte vectors, so that a test can state the exact
 * content it feeds to a parser. The body builders produce the signature, a reserved zero word and
 * the payload of one tag. A caller wraps such a body in a Tag, and Profile places the tags behind
 * a 128-byte header and a tag table. Numbers go through the append helpers, which store the high
 * byte first, as ICC requires.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zamo::icctest {

// Builds small ICC profiles and tag bodies for tests.
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Overwrites four bytes in place and does not grow the vector, so at + 3 must already lie
    // inside b.
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}
inline void AppendU32(std::vector<uint8_t>& b, uint32_t v) {
    b.resize(b.size() + 4);
    PutU32(b, b.size() - 4, v);
}
inline void AppendU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
// Reads exactly four characters, so s must have at least four; the blank in "XYZ " counts as one.
inline void AppendSig(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.begin() + 4); }
inline void AppendS15(std::vector<uint8_t>& b, double v) {
    // Signed 16.16 fixed point: 1.0 becomes 0x00010000 and -0.5 becomes 0xFFFF8000. The step
    // through int32_t matters, since converting a negative double straight to an unsigned type is
    // undefined.
    AppendU32(b, static_cast<uint32_t>(static_cast<int32_t>(v * 65536.0)));
}
inline void Pad4(std::vector<uint8_t>& b) {
    while (b.size() % 4) b.push_back(0);
}

struct Tag {
    std::string Signature;
    std::vector<uint8_t> Body;
};

inline std::vector<uint8_t> Profile(const std::string& deviceClass, const std::string& colorSpace,
                                    const std::string& pcs, uint32_t intent, const std::vector<Tag>& tags) {
    std::vector<uint8_t> b(128, 0);
    for (int i = 0; i < 4; ++i) {
        b[12 + i] = static_cast<uint8_t>(deviceClass[static_cast<size_t>(i)]);
        b[16 + i] = static_cast<uint8_t>(colorSpace[static_cast<size_t>(i)]);
        b[20 + i] = static_cast<uint8_t>(pcs[static_cast<size_t>(i)]);
        b[36 + i] = static_cast<uint8_t>("acsp"[i]);
    }
    PutU32(b, 8, 0x02100000);
    PutU32(b, 64, intent);
    AppendU32(b, static_cast<uint32_t>(tags.size()));
    size_t tableAt = b.size();
    // The table is reserved at full size before a body is appended, so the offsets stay final.
    // With one tag the first body starts at 128 + 4 + 12 = 144.
    b.resize(b.size() + 12 * tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        // Padding comes before the offset is taken, so bodies start on a multiple of four and the
        // padding is not counted in the tag's size.
        Pad4(b);
        size_t offset = b.size();
        b.insert(b.end(), tags[i].Body.begin(), tags[i].Body.end());
        for (int k = 0; k < 4; ++k)
            b[tableAt + 12 * i + static_cast<size_t>(k)] =
                static_cast<uint8_t>(tags[i].Signature[static_cast<size_t>(k)]);
        PutU32(b, tableAt + 12 * i + 4, static_cast<uint32_t>(offset));
        PutU32(b, tableAt + 12 * i + 8, static_cast<uint32_t>(tags[i].Body.size()));
    }
    // The total size is known only after the last body, so header bytes 0 to 3 are filled in here.
    PutU32(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

inline std::vector<uint8_t> Xyz(double x, double y, double z) {
    std::vector<uint8_t> b;
    AppendSig(b, "XYZ ");
    AppendU32(b, 0);
    AppendS15(b, x);
    AppendS15(b, y);
    AppendS15(b, z);
    return b;
}

inline std::vector<uint8_t> Curv(const std::vector<uint16_t>& entries) {
    std::vector<uint8_t> b;
    AppendSig(b, "curv");
    AppendU32(b, 0);
    AppendU32(b, static_cast<uint32_t>(entries.size()));
    for (uint16_t e : entries) AppendU16(b, e);
    return b;
}

inline std::vector<uint8_t> Para(uint16_t type, const std::vector<double>& params) {
    std::vector<uint8_t> b;
    AppendSig(b, "para");
    AppendU32(b, 0);
    AppendU16(b, type);
    AppendU16(b, 0);
    for (double p : params) AppendS15(b, p);
    return b;
}

// An mft2 tag with identity curves of two entries and the given grid
// (outputs x grid^inputs 16-bit values, last input fastest).
inline std::vector<uint8_t> Mft2(int inputs, int outputs, int grid, const std::vector<uint16_t>& clut,
                                 int inEntries = 2, int outEntries = 2) {
    std::vector<uint8_t> b;
    AppendSig(b, "mft2");
    AppendU32(b, 0);
    b.push_back(static_cast<uint8_t>(inputs));
    b.push_back(static_cast<uint8_t>(outputs));
    b.push_back(static_cast<uint8_t>(grid));
    b.push_back(0);
    // Indexes 0, 4 and 8 are the diagonal, which makes the 3 x 3 matrix the identity.
    for (int i = 0; i < 9; ++i) AppendS15(b, i % 4 == 0 ? 1.0 : 0.0);
    AppendU16(b, static_cast<uint16_t>(inEntries));
    AppendU16(b, static_cast<uint16_t>(outEntries));
    // Spreads the entries evenly over 0 to 65535: three entries give 0, 32767, 65535. A single
    // entry gives 0, which avoids dividing by zero, and the 64-bit product keeps long tables from
    // overflowing.
    auto ramp = [&](int entries) {
        for (int e = 0; e < entries; ++e)
            AppendU16(b, static_cast<uint16_t>(entries > 1 ? int64_t{e} * 65535 / (entries - 1) : 0));
    };
    for (int c = 0; c < inputs; ++c) ramp(inEntries);
    for (uint16_t v : clut) AppendU16(b, v);
    for (int c = 0; c < outputs; ++c) ramp(outEntries);
    return b;
}

}  // namespace zamo::icctest
