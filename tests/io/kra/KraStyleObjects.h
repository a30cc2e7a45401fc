#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/kra/KraArchive.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::test {

// The object under the key of the style at index of a KRA's layer-style
// library of count styles ("ebbl" a bevel, "OrGl" and "IrGl" the glows);
// an empty one, and a failed expectation, where there is none.
inline psd::DescriptorStructure StyleObject(const std::vector<uint8_t>& kra, const char* key, uint32_t index,
                                            uint32_t count) {
    const std::vector<uint8_t> asl = kra::KraArchiveReader(kra).Read("d/annotations/layerstyles.asl", 1 << 24);
    psd::SliceCursor cursor(asl, 8);
    cursor.Skip(cursor.ReadU32());
    EXPECT_EQ(cursor.ReadU32(), count);
    for (uint32_t k = 0; k < index; ++k) {
        const uint32_t length = cursor.ReadU32();
        cursor.Skip(length);
    }
    cursor.ReadU32();
    cursor.ReadU32();
    psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    cursor.ReadU32();
    const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    const psd::DescriptorStructure* object = styl.Child("Lefx") ? styl.Child("Lefx")->Child(key) : nullptr;
    EXPECT_TRUE(object) << key;
    return object ? *object : psd::DescriptorStructure{};
}

// The same of the only style.
inline psd::DescriptorStructure StyleObject(const std::vector<uint8_t>& kra, const char* key) {
    return StyleObject(kra, key, 0, 1);
}

}  // namespace zamo::test
