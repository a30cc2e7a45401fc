#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/kra/KraArchive.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::test {

// The object under the key of the only style of a KRA's layer-style
// library ("ebbl" a bevel, "OrGl" and "IrGl" the glows); an empty one, and
// a failed expectation, where there is none.
inline psd::DescriptorStructure StyleObject(const std::vector<uint8_t>& kra, const char* key) {
    const std::vector<uint8_t> asl = kra::KraArchiveReader(kra).Read("d/annotations/layerstyles.asl", 1 << 24);
    psd::SliceCursor cursor(asl, 8);
    cursor.Skip(cursor.ReadU32());
    EXPECT_EQ(cursor.ReadU32(), 1u);
    cursor.ReadU32();
    cursor.ReadU32();
    psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    cursor.ReadU32();
    const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    const psd::DescriptorStructure* object = styl.Child("Lefx") ? styl.Child("Lefx")->Child(key) : nullptr;
    EXPECT_TRUE(object) << key;
    return object ? *object : psd::DescriptorStructure{};
}

}  // namespace zamo::test
