/*
 * Decodes descriptor bytes into a tree of DescriptorStructure and DescriptorField values and
 * answers keyed lookups on it. ReadBody reads a header and leaves the items to ReadItems, which
 * reads each key and calls ReadField for its value; ReadField goes back to ReadBody for nested
 * objects and to itself for lists, passing on a depth that MaxDepth bounds. One SliceCursor is
 * shared throughout, so each value must consume exactly its own bytes or everything after it is
 * misread. Errors travel as exceptions until a lenient ReadItems catches them.
 */
#include "io/psd/PsdDescriptor.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::psd {

const DescriptorField* DescriptorStructure::Find(std::string_view key) const {
    auto it = Fields.find(key);
    return it == Fields.end() ? nullptr : &it->second;
}

// Null both when the key is absent and when its value is of another kind.
const DescriptorStructure* DescriptorStructure::Child(std::string_view key) const {
    const auto* d = Get<FieldDescriptor>(key);
    return d ? d->Value.get() : nullptr;
}

std::string DescriptorStructure::EnumValue(std::string_view key) const {
    const auto* e = Get<EnumeratedDescriptor>(key);
    return e ? std::string(e->Enum.begin(), e->Enum.end()) : std::string();
}

namespace {

void ReadPastTheEnd(uint64_t position, uint64_t count, uint64_t length) {
    throw ArgumentOutOfRangeError("count", "The descriptor needs " + std::to_string(count) + " bytes at " +
                                               std::to_string(position) + " of " + std::to_string(length) + ".");
}

}  // namespace

// Data is cut at UINT32_MAX bytes so that positions fit in 32 bits.
SliceCursor::SliceCursor(std::span<const uint8_t> data, uint32_t position)
    : ByteReader(data.first(std::min<size_t>(data.size(), UINT32_MAX)), ReadPastTheEnd) {
    Seek(position);
}

std::string SliceCursor::ReadUnicodeStringPadding(uint32_t padding) {
    const uint64_t start = Position();
    const uint32_t count = ReadU32();
    // Halving what remains, rather than doubling count, avoids overflow. The seek puts the cursor
    // back on the count field before failing.
    if (count > Remaining() / 2) {
        Seek(start);
        throw ArgumentOutOfRangeError(
            "count", "The descriptor's string of " + std::to_string(count) + " units runs past its data.");
    }
    auto bytes = ReadSpan(uint64_t{count} * 2);
    std::u16string units(count, u'\0');
    for (uint32_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // The skip itself is not checked: a position past the end fails the next read.
    const uint64_t used = 4 + uint64_t{count} * 2;
    // Padding is measured from the string's own count field, not from the start of the data. Three
    // units use 10 bytes, so a padding of 4 skips 2 more.
    if (padding > 1 && used % padding != 0) Seek(Position() + (padding - used % padding));
    return FromUtf16(units);
}

namespace PsdDescriptorParser {

namespace {

// The array parameter admits only four-character literals; the tag must hold at least four bytes.
bool Is(std::span<const uint8_t> tag, const char (&name)[5]) { return std::memcmp(tag.data(), name, 4) == 0; }

[[noreturn]] void InvalidType() { throw ZamoException("Invalid TypeOS field."); }

// Reserve no more entries than the bytes left could hold, so a damaged count
// cannot ask for a huge allocation before the data runs out.
template <typename Container>
void ReserveFor(Container& c, uint32_t count, const SliceCursor& cursor, uint32_t smallest) {
    // The value of smallest must not exceed the encoded size of the shortest item. A list item
    // takes at least 5 bytes, a tag and a bool, so a count of 1,000,000 with 50 bytes left
    // reserves 10.
    c.reserve(std::min<uint32_t>(count, cursor.Remaining() / smallest));
}

uint32_t ReadCount(SliceCursor& cursor) {
    const uint32_t count = cursor.ReadU32();
    if (count >= 0x80000000u)
        throw ArgumentOutOfRangeError("count", "The descriptor count " + std::to_string(count) + " is negative.");
    return count;
}

// Throws on an unknown code. For "#Nne" the number is discarded, although ReadField has already
// consumed its eight bytes.
UnitFloatStructure CreateUnitValue(std::span<const uint8_t> code, double value) {
    UnitFloatStructure u;
    u.Value = value;
    if (Is(code, "#Ang"))
        u.Unit = UnitKind::Angle;
    else if (Is(code, "#Rsl"))
        u.Unit = UnitKind::Density;
    else if (Is(code, "#Rlt"))
        u.Unit = UnitKind::Distance;
    else if (Is(code, "#Nne"))
        u.Unit = UnitKind::None, u.Value = 0;
    else if (Is(code, "#Prc"))
        u.Unit = UnitKind::Percent;
    else if (Is(code, "#Pxl"))
        u.Unit = UnitKind::Pixels;
    else
        throw ZamoException("Invalid unit name.");
    return u;
}

std::vector<uint8_t> Copy(std::span<const uint8_t> b) { return {b.begin(), b.end()}; }

DescriptorStructure ReadBody(SliceCursor& cursor, int depth, bool lenient = false);
DescriptorField ReadField(SliceCursor& cursor, int depth, bool lenient = false);

// The strings in reference items are padded to four bytes, unlike body names and "TEXT" values,
// which have no padding.
DescriptorField ReadReferenceItem(SliceCursor& cursor) {
    const auto type = cursor.ReadSpan(4);
    if (Is(type, "prop")) {
        PropertyStructure p;
        p.Name = cursor.ReadUnicodeStringPadding(4);
        p.ClassId = ReadKeyLength(cursor);
        p.KeyId = ReadKeyLength(cursor);
        return {std::move(p)};
    }
    if (Is(type, "Clss")) {
        ClassStructure c;
        c.Name = cursor.ReadUnicodeStringPadding(4);
        c.ClassId = ReadKeyLength(cursor);
        return {std::move(c)};
    }
    if (Is(type, "Enmr")) {
        EnumeratedReference e;
        e.Name = cursor.ReadUnicodeStringPadding(4);
        e.ClassId = ReadKeyLength(cursor);
        e.TypeId = ReadKeyLength(cursor);
        e.Enum = ReadKeyLength(cursor);
        return {std::move(e)};
    }
    if (Is(type, "rele")) {
        OffsetStructure o;
        o.Name = cursor.ReadUnicodeStringPadding(4);
        o.ClassId = ReadKeyLength(cursor);
        o.Offset = cursor.ReadU32();
        return {std::move(o)};
    }
    // Both tags yield a plain int32_t, so the result no longer tells which one was stored.
    if (Is(type, "Idnt") || Is(type, "indx")) return {cursor.ReadI32()};
    if (Is(type, "name")) {
        NameStructure n;
        n.Name = cursor.ReadUnicodeStringPadding(4);
        n.ClassId = ReadKeyLength(cursor);
        n.Value = cursor.ReadUnicodeStringPadding(4);
        return {std::move(n)};
    }
    InvalidType();
}

DescriptorField ReadField(SliceCursor& cursor, int depth, bool lenient) {
    // The outermost body has depth 0 and each nested object or list adds one, so depth 64 is still
    // read and 65 fails. In a lenient read the enclosing ReadItems catches this and marks its body
    // Truncated.
    if (depth > MaxDepth) throw ZamoException("The descriptor nests too deeply.");
    const auto tag = cursor.ReadSpan(4);
    if (Is(tag, "obj ")) {
        FieldReference r;
        const uint32_t count = ReadCount(cursor);
        ReserveFor(r.Items, count, cursor, 8);
        for (uint32_t i = 0; i < count; ++i) r.Items.push_back(ReadReferenceItem(cursor));
        return {std::move(r)};
    }
    if (Is(tag, "Objc") || Is(tag, "GlbO"))
        return {FieldDescriptor{std::make_shared<const DescriptorStructure>(ReadBody(cursor, depth + 1, lenient))}};
    if (Is(tag, "VlLs")) {
        FieldList l;
        const uint32_t count = ReadCount(cursor);
        ReserveFor(l.Items, count, cursor, 5);
        for (uint32_t i = 0; i < count; ++i) l.Items.push_back(ReadField(cursor, depth + 1, lenient));
        return {std::move(l)};
    }
    if (Is(tag, "doub")) return {cursor.ReadDouble()};
    if (Is(tag, "UntF")) {
        const auto code = cursor.ReadSpan(4);
        const double value = cursor.ReadDouble();
        // A lenient reader keeps a number in a unit it does not know rather
        // than losing the rest of the body.
        if (lenient) {
            // Code and number are both consumed by now, so after the fallback the cursor stands
            // correctly at the next item.
            try {
                return {CreateUnitValue(code, value)};
            } catch (const ZamoException&) {
                return {UnitFloatStructure{UnitKind::None, value}};
            }
        }
        return {CreateUnitValue(code, value)};
    }
    if (Is(tag, "TEXT")) return {cursor.ReadUnicodeStringPadding(1)};
    if (Is(tag, "enum")) {
        EnumeratedDescriptor e;
        e.TypeId = ReadKeyLength(cursor);
        e.Enum = ReadKeyLength(cursor);
        return {std::move(e)};
    }
    if (Is(tag, "comp")) return {FieldLargeInteger{cursor.ReadI64()}};
    if (Is(tag, "long")) return {cursor.ReadI32()};
    if (Is(tag, "bool")) return {cursor.ReadU8() != 0};
    if (Is(tag, "type") || Is(tag, "GlbC")) {
        ClassStructure c;
        c.Name = cursor.ReadUnicodeStringPadding(4);
        c.ClassId = ReadKeyLength(cursor);
        return {std::move(c)};
    }
    // The bytes are copied because the tree may outlive the data under the cursor.
    if (Is(tag, "alis")) return {AliasStructure{Copy(cursor.ReadSpan(cursor.ReadU32()))}};
    if (Is(tag, "tdta")) return {FieldRawData{Copy(cursor.ReadSpan(cursor.ReadU32()))}};
    if (Is(tag, "UnFl")) {
        const auto code = cursor.ReadSpan(4);
        const uint32_t count = cursor.ReadU32();
        if (count >= 0x80000000u) throw ZamoException("Invalid unit float array length.");
        FieldUnitFloats f;
        ReserveFor(f.Values, count, cursor, 8);
        for (uint32_t i = 0; i < count; ++i) f.Values.push_back(cursor.ReadDouble());
        // Only the unit matters here, hence the 0; the numbers are in Values. An unknown unit
        // fails even in a lenient read, as there is no fallback like the one for "UntF".
        f.Unit = CreateUnitValue(code, 0);
        return {std::move(f)};
    }
    if (Is(tag, "ObAr")) {
        FieldObjectArray a;
        // The count is stored as read and plays no part in parsing: a single body follows whatever
        // it says.
        a.ItemsCount = static_cast<int32_t>(cursor.ReadU32());
        a.Value = std::make_shared<const DescriptorStructure>(ReadBody(cursor, depth + 1, lenient));
        return {std::move(a)};
    }
    InvalidType();
}

// The items of a body whose header has been read. A lenient body stops at
// the first item it cannot read, and so does every body around it: after a
// bad item the position no longer marks the start of the next one.
void ReadItems(SliceCursor& cursor, DescriptorStructure& d, uint32_t count, int depth, bool lenient) {
    for (uint32_t i = 0; i < count; ++i) {
        DescriptorBytes key;
        DescriptorField value;
        if (lenient) {
            // Key and value are read under one try, so a key whose value fails is not stored.
            try {
                key = ReadKeyLength(cursor);
                value = ReadField(cursor, depth, true);
            } catch (const std::exception&) {
                d.Truncated = true;
                return;
            }
            // A nested body that stopped early returns normally, so its flag has to be passed up
            // here.
            if (const auto* child = value.As<FieldDescriptor>(); child && child->Value->Truncated) d.Truncated = true;
        } else {
            key = ReadKeyLength(cursor);
            value = ReadField(cursor, depth);
        }
        std::string name(key.begin(), key.end());
        // Only a new key is added to Keys, so a repeated one keeps its first place but takes the
        // last value: a, b, a gives Keys a, b with the third item's value under a.
        if (d.Fields.insert_or_assign(name, std::move(value)).second) d.Keys.push_back(std::move(name));
        // Checked after storing, so the partly read child is kept before this body stops.
        if (d.Truncated) return;
    }
}

// A bad name, class id or count throws here even when lenient; for a nested body the ReadItems
// around it catches that.
DescriptorStructure ReadBody(SliceCursor& cursor, int depth, bool lenient) {
    if (depth > MaxDepth) throw ZamoException("The descriptor nests too deeply.");
    DescriptorStructure d;
    d.Name = cursor.ReadUnicodeStringPadding(1);
    d.ClassId = ReadKeyLength(cursor);
    const uint32_t count = ReadCount(cursor);
    ReadItems(cursor, d, count, depth, lenient);
    return d;
}

}  // namespace

DescriptorStructure ReadDescriptorStructure(SliceCursor& cursor) { return ReadBody(cursor, 0); }

DescriptorField ReadDescriptorField(SliceCursor& cursor) { return ReadField(cursor, 0); }

DescriptorStructure ReadDescriptorBody(SliceCursor& cursor, const BodyOptions& options) {
    DescriptorStructure d;
    if (options.Named) d.Name = cursor.ReadUnicodeStringPadding(1);
    d.ClassId = ReadKeyLength(cursor);
    const uint32_t count = ReadCount(cursor);
    // The limit applies to this outermost body only; nested ones go through ReadBody, which does
    // not know it.
    if (count > options.MaxItems)
        throw ArgumentOutOfRangeError("count", "The descriptor holds " + std::to_string(count) + " items.");
    ReadItems(cursor, d, count, 0, options.Lenient);
    return d;
}

DescriptorBytes ReadKeyLength(SliceCursor& cursor) {
    const uint32_t start = cursor.Position();
    const uint32_t length = cursor.ReadU32();
    // A zero length followed by "Top " is the four-byte key "Top ", while a length of 12 is
    // followed by a key such as "artboardRect".
    const uint32_t n = length == 0 ? 4 : length;
    if (n > cursor.Remaining()) {
        // Returns to the length field, so a failed key leaves the cursor where it was.
        cursor.Seek(start);
        throw ArgumentOutOfRangeError("length",
                                      "The descriptor key of " + std::to_string(n) + " bytes runs past its data.");
    }
    return Copy(cursor.ReadSpan(n));
}

bool IsZeroClassId(std::span<const uint8_t> bytes) {
    // The size test matters because all_of is true for an empty range; an empty id is not a zero
    // id.
    return bytes.size() == 4 && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace PsdDescriptorParser
}  // namespace zamo::psd
