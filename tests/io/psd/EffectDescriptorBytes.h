/*
 * Assembles big-endian descriptor bytes in memory. The Desc methods append to one growing buffer
 * and return the same object, so calls chain in output order. The free functions build tagged
 * values from it, which Body joins with their keys and Obj or List nest further. Lengths and
 * counts come from the arguments, and nothing validates the result.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo::test {

// Builds action-descriptor bytes for the effect reader tests: every value
// carries its type tag, objects and lists nest.
struct Desc {
    std::vector<uint8_t> Bytes;

    Desc& U8(uint8_t v) { return Bytes.push_back(v), *this; }
    Desc& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    Desc& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    Desc& U64(uint64_t v) { return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v)); }
    // Writes the bit pattern, not a rounded number: 1.0 becomes 3F F0 and six zero bytes.
    Desc& F64(double v) { return U64(std::bit_cast<uint64_t>(v)); }
    Desc& Raw(std::string_view s) {
        Bytes.insert(Bytes.end(), s.begin(), s.end());
        return *this;
    }
    Desc& Append(const Desc& d) {
        Bytes.insert(Bytes.end(), d.Bytes.begin(), d.Bytes.end());
        return *this;
    }
    // A four-character code is written with length 0, anything else counted.
    Desc& Id(std::string_view id) {
        return id.size() == 4 ? U32(0).Raw(id) : U32(static_cast<uint32_t>(id.size())).Raw(id);
    }
    // The count is in UTF-16 units and no terminator is added, so an empty name is just four zero
    // bytes.
    Desc& Name(std::u16string_view name) {
        U32(static_cast<uint32_t>(name.size()));
        for (char16_t c : name) U16(c);
        return *this;
    }
};

using Item = std::pair<std::string, Desc>;

// Items keep their order, and duplicate keys are written twice. With no items the result is 16
// bytes: 4 for the empty name, 8 for "null", 4 for the count.
inline Desc Body(const std::vector<Item>& items, std::string_view classId = "null", bool named = true) {
    Desc d;
    if (named) d.Name(u"");
    d.Id(classId).U32(static_cast<uint32_t>(items.size()));
    for (const auto& [key, value] : items) d.Id(key).Append(value);
    return d;
}
inline Desc Obj(const std::vector<Item>& items, std::string_view classId = "null") {
    return Desc{}.Raw("Objc").Append(Body(items, classId));
}
inline Desc List(const std::vector<Desc>& items) {
    Desc d;
    d.Raw("VlLs").U32(static_cast<uint32_t>(items.size()));
    for (const Desc& i : items) d.Append(i);
    return d;
}
inline Desc Long(uint32_t v) { return Desc{}.Raw("long").U32(v); }
inline Desc Doub(double v) { return Desc{}.Raw("doub").F64(v); }
// The unit goes out without a length, so it must be exactly four characters.
inline Desc UntF(double v, std::string_view unit = "#Prc") { return Desc{}.Raw("UntF").Raw(unit).F64(v); }
inline Desc Bool(bool v) { return Desc{}.Raw("bool").U8(v ? 1 : 0); }
inline Desc Enum(std::string_view type, std::string_view value) { return Desc{}.Raw("enum").Id(type).Id(value); }
inline Desc Text(std::u16string_view s) { return Desc{}.Raw("TEXT").Name(s); }
inline Desc Rgb(double r, double g, double b) {
    // The padding spaces make each key four characters; "Rd" alone would be written with length 2.
    return Obj({{"Rd  ", Doub(r)}, {"Grn ", Doub(g)}, {"Bl  ", Doub(b)}}, "RGBC");
}

// An "lfx2" block: effects version 0, descriptor version 16, the named descriptor.
inline std::vector<uint8_t> Lfx2Block(const std::vector<Item>& items) {
    return Desc{}.U32(0).U32(16).Append(Body(items)).Bytes;
}

}  // namespace zamo::test
