#pragma once

#include <cstdint>
#include <string_view>

#include "io/psd/PsdWriter.h"

namespace zamo::psd {

// Writes the action-descriptor encoding item by item onto a PsdWriter; the
// caller gives each object's item count before its items.
class DescriptorWriter {
public:
    explicit DescriptorWriter(PsdWriter& w) : w_(w) {}

    // Four-character keys and class ids are written with the length 0;
    // longer ones with their length.
    void Key(std::string_view key) {
        w_.WriteU32(key.size() == 4 ? 0 : static_cast<uint32_t>(key.size()));
        w_.WriteAscii(key);
    }
    void ObjectBody(std::string_view classId, uint32_t count) {
        w_.WriteU32(0);  // the empty name
        Key(classId);
        w_.WriteU32(count);
    }
    void Object(std::string_view classId, uint32_t count) {
        w_.WriteAscii("Objc");
        ObjectBody(classId, count);
    }
    void Enum(std::string_view key, std::string_view type, std::string_view value) {
        Key(key);
        w_.WriteAscii("enum");
        w_.WriteU32(0);
        w_.WriteAscii(type);
        w_.WriteU32(value.size() == 4 ? 0 : static_cast<uint32_t>(value.size()));
        w_.WriteAscii(value);
    }
    void Bool(std::string_view key, bool v) {
        Key(key);
        w_.WriteAscii("bool");
        w_.WriteU8(v ? 1 : 0);
    }
    void UntF(std::string_view key, std::string_view unit, double v) {
        Key(key);
        w_.WriteAscii("UntF");
        w_.WriteAscii(unit);
        w_.WriteF64(v);
    }
    void Doub(std::string_view key, double v) {
        Key(key);
        w_.WriteAscii("doub");
        w_.WriteF64(v);
    }
    void Long(std::string_view key, int32_t v) {
        Key(key);
        w_.WriteAscii("long");
        w_.WriteI32(v);
    }
    // A long as a list item, which has no key.
    void LongItem(int32_t v) {
        w_.WriteAscii("long");
        w_.WriteI32(v);
    }
    void Text(std::string_view key, std::string_view utf8) {
        Key(key);
        w_.WriteAscii("TEXT");
        w_.WriteUnicodeString(utf8);
    }
    void List(std::string_view key, uint32_t count) {
        Key(key);
        w_.WriteAscii("VlLs");
        w_.WriteU32(count);
    }
    void ObjectItem(std::string_view key, std::string_view classId, uint32_t count) {
        Key(key);
        Object(classId, count);
    }

private:
    PsdWriter& w_;
};

}  // namespace zamo::psd
