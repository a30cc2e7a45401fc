#include <gtest/gtest.h>

#include <set>

#include "core/Base64.h"
#include "core/Guid.h"

namespace zamo {
namespace {

TEST(Guid, TextFormRoundTrip) {
    auto g = Guid::Parse("0123ABCD-4567-89ab-CDEF-0123456789ab");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Bytes[0], 0x01);
    EXPECT_EQ(g->Bytes[15], 0xab);
    EXPECT_EQ(g->ToString(), "0123abcd-4567-89ab-cdef-0123456789ab");
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    EXPECT_EQ(Guid::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, ParseRefusesOtherShapes) {
    for (const char* bad : {"", "0123abcd45674567cdef0123456789ab", "{0123abcd-4567-89ab-cdef-0123456789ab}",
                            "0123abcd-4567-89ab-cdef-0123456789a", "0123abcd-4567-89ab-cdef_0123456789ab",
                            "0123abcg-4567-89ab-cdef-0123456789ab"})
        EXPECT_FALSE(Guid::Parse(bad)) << bad;
}

TEST(Guid, NewGuidIsVersion4AndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid g = Guid::NewGuid();
        EXPECT_EQ(g.Bytes[6] >> 4, 4);
        EXPECT_EQ(g.Bytes[8] & 0xC0, 0x80);
        std::string text = g.ToString();
        EXPECT_EQ(text[14], '4');
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::string_view p(c.plain);
        std::vector<uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(Base64Encode(bytes), c.encoded);
        auto back = Base64Decode(c.encoded);
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(*back, bytes);
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(*Base64Decode(Base64Encode(all)), all);
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{0, 1, 2}), "AAEC");
}

TEST(Base64, StrictDecodeRefusesMalformedText) {
    // "Zh==" and "Zm9=" end in a character whose spare low bits are not zero.
    for (const char* bad :
         {"Zg", "Zg=", "Z===", "Zm9v YmFy", "Zm9v\n", "Zm=v", "Zh==", "Zm9=", "Zm9vYm9=", "Zm9*", "=Zg="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace zamo
