/*
 * Builds layer comp descriptors byte by byte and checks how PsdLayerCompList reads them, merges
 * per-layer settings from separate "cmls" data and words its errors. The error cases start from a
 * well-formed list or block and spoil one thing, such as a count, a version byte or the length, so
 * each message has a single cause. The last test runs a real fixture through the whole import and
 * is skipped when that fixture is absent.
 */
#include "io/psd/PsdLayerComps.h"

#include <gtest/gtest.h>

#include <bit>

#include "core/Errors.h"
#include "io/ExchangeFormats.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImportResult.h"

namespace zamo::psd {
namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian descriptor building.
struct D {
    Bytes b;
    D& U8(uint8_t v) { return b.push_back(v), *this; }
    D& U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) U8(static_cast<uint8_t>(v >> s));
        return *this;
    }
    D& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(t[i]));
        return *this;
    }
    D& Key(const std::string& k) {
        // A key of four characters is stored with length 0, any other with its real length: "list"
        // becomes 0 and then "list", while "compID" becomes 6 and then "compID".
        U32(k.size() == 4 ? 0 : static_cast<uint32_t>(k.size()));
        for (char c : k) U8(static_cast<uint8_t>(c));
        return *this;
    }
    D& Text(const std::u16string& s) {
        U32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) U8(static_cast<uint8_t>(c >> 8)).U8(static_cast<uint8_t>(c));
        return *this;
    }
    // The empty text is the descriptor's name, stored as a bare zero count. The caller must append
    // exactly `items` entries afterwards, as nothing here counts them.
    D& Body(const char* classId, uint32_t items) { return Text(u"").Key(classId).U32(items); }
    D& Long(const char* key, int32_t v) { return Key(key).Tag("long").U32(static_cast<uint32_t>(v)); }
};

// A comp list of `comps` comps with ids 1..n, named "C<id>\0", capturedInfo `flags`.
Bytes CompList(int comps, int32_t flags, bool layers = false) {
    D d;
    d.U32(16).Body("CompList", 1).Key("list").Tag("VlLs").U32(static_cast<uint32_t>(comps));
    for (int i = 1; i <= comps; ++i) {
        d.Tag("Objc").Body("Comp", layers ? 4 : 3);
        // The digits repeat after ten comps (comp 10 is "C0" again), while the ids stay unique.
        // The NUL pushed next is part of the stored length, so the reader has to drop it.
        std::u16string name = u"C" + std::u16string(1, char16_t(u'0' + i % 10));
        name.push_back(u'\0');
        d.Key("Nm  ").Tag("TEXT").Text(name);
        d.Long("compID", i).Long("capturedInfo", flags);
        if (layers) {
            d.Key("layers").Tag("VlLs").U32(1).Tag("Objc").Body("Lyr", 2).Long("layerID", 7);
            d.Key("visible").Tag("bool").U8(0);
        }
    }
    return d.b;
}

TEST(PsdLayerCompsTest, CompsAndTheirLayerStatesReadAsStored) {
    // Flags 5 sets bits 0 and 2, which must read as visibility and appearance captured but not
    // position. Visibility is therefore filled, Positions stays empty, and appearance turns up in
    // the loss summary.
    const PsdLayerCompList two = PsdLayerCompList::Parse(CompList(2, 5, true), {});
    ASSERT_EQ(two.Comps.size(), 2u);
    EXPECT_EQ(two.Comps[0].Name, "C1") << "trailing NULs are dropped";
    EXPECT_TRUE(two.Comps[0].CapturesVisibility);
    EXPECT_FALSE(two.Comps[0].CapturesPosition);
    EXPECT_FALSE(two.Comps[1].LayerSettings.at(7).Visible);
    const auto captures = two.ToLayerCompCaptures();
    EXPECT_EQ(captures[0].Visibility.at(7), false);
    EXPECT_TRUE(captures[0].Positions.empty()) << "positions were not captured";
    EXPECT_EQ(two.LossSummary(), "Appearance captured on 2 comp(s) was not imported.");

    // A "cmls" entry naming comps 1 and 9: comp 1 takes it, 9 is no comp.
    D cmls;
    cmls.U32(16).Body("null", 2).Long("LyrI", 12).Key("layerSettings").Tag("VlLs").U32(1);
    cmls.Tag("Objc").Body("null", 2).Key("compList").Tag("VlLs").U32(2).Tag("long").U32(1).Tag("long").U32(9);
    cmls.Key("enab").Tag("bool").U8(1);
    const PsdLayerCompList merged = PsdLayerCompList::Parse(CompList(2, 1), {cmls.b});
    EXPECT_TRUE(merged.Comps[0].LayerSettings.count(12));
    EXPECT_FALSE(merged.Comps[1].LayerSettings.count(12));
    EXPECT_EQ(PsdLayerCompList::Parse(CompList(64, 1), {}).Comps.size(), 64u);
}

TEST(PsdLayerCompsTest, MalformedCompsFailWithTheirReason) {
    auto message = [](auto&& read) -> std::string {
        try {
            read();
        } catch (const ZamoException& e) {
            return e.what();
        }
        return "read";
    };
    EXPECT_EQ(message([] { PsdLayerCompList::Parse(CompList(65, 1), {}); }),
              "PSD layer comps block declares 65 comps; at most 64 are accepted.");
    Bytes wrongVersion = CompList(1, 1);
    // The version is the leading big-endian 32-bit number, so byte 3 is its lowest byte and 16
    // becomes 15.
    wrongVersion[3] = 15;
    EXPECT_EQ(message([&] { PsdLayerCompList::Parse(wrongVersion, {}); }),
              "PSD layer comps version 15 is not the measured version 16.");
    Bytes cut = CompList(2, 1);
    // The list ends with a "long" item, so six bytes fewer removes its four value bytes and half
    // of its type tag.
    cut.resize(cut.size() - 6);
    EXPECT_EQ(message([&] { PsdLayerCompList::Parse(cut, {}); }), "PSD layer comps descriptor is truncated.");
    // A shmd block whose second entry claims more bytes than there are.
    D shmd;
    // The first entry is whole, with four bytes of data, so the error has to come from the second
    // one, which the message numbers 1.
    shmd.U32(2).Tag("8BIM").Tag("cust").U32(0).U32(4).U32(0).Tag("8BIM").Tag("cmls").U32(0).U32(99);
    EXPECT_EQ(message([&] { PsdLayerCompList::ExtractCmls(shmd.b); }),
              "PSD shmd entry 1 ('cmls') declares 99 bytes but only 0 remain.");
}

TEST(PsdLayerCompsTest, TheFixturesCompsArriveWithTheImport) {
    const auto dir = test::PsdFixtureDir();
    if (!dir || !std::filesystem::exists(*dir / "layer_comps.psd")) GTEST_SKIP() << "no PSD fixtures";
    const PsdImportResult result = ExchangeFormats::Psd()->ImportPsdDocument(*dir / "layer_comps.psd");
    ASSERT_EQ(result.LayerCompDetails.Comps.size(), 2u);
    EXPECT_EQ(result.LayerCompDetails.Comps[0].Name, "Cheeky");
    EXPECT_EQ(result.LayerCompDetails.Comps[1].Comment, "Scary emoticon");
    EXPECT_TRUE(result.LayerCompDetails.Comps[0].CapturesVisibility);
    // Each comp names the layers it shows or hides.
    EXPECT_FALSE(result.LayerCompDetails.Comps[0].LayerSettings.empty());
}

}  // namespace
}  // namespace zamo::psd
