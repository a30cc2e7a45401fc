#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/ByteReader.h"

namespace zamo::psd {

// The action-descriptor encoding that many PSD structures use (fills, placed
// graphics, comps, slices, text, effects): a big-endian tree of named objects
// whose items are keyed, typed values.

using DescriptorBytes = std::vector<uint8_t>;

struct DescriptorStructure;
struct DescriptorField;

enum class UnitKind : uint8_t { Angle, Density, Distance, None, Percent, Pixels };

// A number with its unit; "#Nne" carries no number (Value stays 0).
struct UnitFloatStructure {
    UnitKind Unit = UnitKind::None;
    double Value = 0;
    friend bool operator==(const UnitFloatStructure&, const UnitFloatStructure&) = default;
};

struct ClassStructure {
    std::string Name;
    DescriptorBytes ClassId;
};
struct EnumeratedDescriptor {
    DescriptorBytes TypeId;
    DescriptorBytes Enum;
};
struct EnumeratedReference {
    std::string Name;
    DescriptorBytes ClassId, TypeId, Enum;
};
struct OffsetStructure {
    std::string Name;
    DescriptorBytes ClassId;
    uint32_t Offset = 0;
};
struct AliasStructure {
    DescriptorBytes Data;
};
struct PropertyStructure {
    std::string Name;
    DescriptorBytes ClassId, KeyId;
};
struct NameStructure {
    std::string Name;
    DescriptorBytes ClassId;
    std::string Value;
};

// The kinds a value can be, one per type tag.
struct FieldDescriptor {
    std::shared_ptr<const DescriptorStructure> Value;
};
struct FieldReference {
    std::vector<DescriptorField> Items;
};
struct FieldList {
    std::vector<DescriptorField> Items;
};
struct FieldUnitFloats {
    UnitFloatStructure Unit;
    std::vector<double> Values;
};
struct FieldObjectArray {
    int32_t ItemsCount = 0;
    std::shared_ptr<const DescriptorStructure> Value;
};
struct FieldRawData {
    DescriptorBytes Data;
};
struct FieldLargeInteger {
    int64_t Value = 0;
};

struct DescriptorField {
    using Value = std::variant<FieldDescriptor, FieldReference, UnitFloatStructure, double, ClassStructure, std::string,
                               EnumeratedDescriptor, EnumeratedReference, OffsetStructure, bool, AliasStructure,
                               FieldList, FieldLargeInteger, int32_t, FieldRawData, FieldUnitFloats, FieldObjectArray,
                               PropertyStructure, NameStructure>;
    Value V;

    template <typename T>
    const T* As() const {
        return std::get_if<T>(&V);
    }
};

struct DescriptorStructure {
    std::string Name;
    DescriptorBytes ClassId;
    // One value per key (a repeated key keeps the last one).
    std::map<std::string, DescriptorField, std::less<>> Fields;
    // The keys of Fields in file order, each once.
    std::vector<std::string> Keys;
    // Read leniently and the data ended or went bad before every item was
    // read: Fields holds the items before that point.
    bool Truncated = false;

    const DescriptorField* Find(std::string_view key) const;
    template <typename T>
    const T* Get(std::string_view key) const {
        const DescriptorField* field = Find(key);
        return field ? field->As<T>() : nullptr;
    }
    // A nested descriptor ("Objc" or "GlbO") under `key`, or null.
    const DescriptorStructure* Child(std::string_view key) const;
    // The enumerator of an "enum" value as text, or empty.
    std::string EnumValue(std::string_view key) const;
};

// The reading state over a block's bytes (at most 4 GiB of them): the io
// reader, where a read that does not fit fails with an out-of-range error
// and leaves the position where it was.
class SliceCursor : public ByteReader {
public:
    explicit SliceCursor(std::span<const uint8_t> data, uint32_t position = 0);

    // A u32 count of UTF-16 units and the units (big-endian), as UTF-8 and
    // kept as stored; then padding to a multiple of `padding` bytes.
    std::string ReadUnicodeStringPadding(uint32_t padding);
};

namespace PsdDescriptorParser {

// Nesting deeper than this fails ("The descriptor nests too deeply.").
inline constexpr int MaxDepth = 64;

// A descriptor body: name, class id and keyed items. The caller has read the
// 4-byte descriptor version before it.
DescriptorStructure ReadDescriptorStructure(SliceCursor& cursor);
// One type tag and its value.
DescriptorField ReadDescriptorField(SliceCursor& cursor);
// A descriptor body that may start without its Unicode name (`named` false:
// directly with the class id). A lenient read fails only when the name, class
// id or item count cannot be read or the count exceeds `maxItems`; an item
// that cannot be read ends the body (and every body around it) with the items
// before it, marked Truncated. Nesting stays bounded by MaxDepth.
struct BodyOptions {
    bool Named = true;
    bool Lenient = false;
    uint32_t MaxItems = 0xFFFFFFFFu;
};
DescriptorStructure ReadDescriptorBody(SliceCursor& cursor, const BodyOptions& options);
// A key, class id, type id or enumerator: length 0 means exactly 4 bytes follow.
DescriptorBytes ReadKeyLength(SliceCursor& cursor);
bool IsZeroClassId(std::span<const uint8_t> bytes);

}  // namespace PsdDescriptorParser

}  // namespace zamo::psd
