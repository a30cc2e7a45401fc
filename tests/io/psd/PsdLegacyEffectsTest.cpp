/*
 * Checks the readers of two binary effect formats, the legacy effects block of a PSD and the style
 * library used by KRA files, on blocks assembled from small byte builders. The builders nest: a
 * colour goes into a record body, a body into a signed record, and records into a block with a
 * declared count. Damaged counts and sizes are made by editing the finished bytes. The last test
 * goes further and composites a parsed shadow, to check both the picture and the memory it takes.
 */
#include <gtest/gtest.h>

#include "composite/CompositeOps.h"
#include "fx/LayerEffectRenderer.h"
#include "io/AllocationProbe.h"
#include "io/kra/KraLayerStyles.h"
#include "io/psd/EffectDescriptorBytes.h"
#include "io/psd/PsdEffectReader.h"

namespace zamo::psd {
namespace {

using namespace zamo::test;

// Ten bytes: a 16-bit colour space, then four 16-bit components. An 8-bit value goes in the high
// byte, so 10 is stored as 0x0A00 and must read back as 10.
Desc PsdColor(uint8_t r, uint8_t g, uint8_t b) { return Desc{}.U16(0).U16(r << 8).U16(g << 8).U16(b << 8).U16(0); }

// A signed standard record: "8BIM", key, then the body that starts with its size.
Desc Record(std::string_view key, const Desc& bodyAfterSize) {
    return Desc{}.Raw("8BIM").Raw(key).U32(static_cast<uint32_t>(bodyAfterSize.Bytes.size())).Append(bodyAfterSize);
}

// The body is 51 bytes long. The opacity byte 191 reads back as 191 / 255 = 0.749, and the first
// colour, not the black one at the end, is the shadow's colour.
Desc Shadow(int32_t blur, uint8_t enabled = 1, int32_t distance = 4) {
    return Desc{}
        .U32(2)
        .U32(static_cast<uint32_t>(blur))
        .U32(0)
        .U32(120)
        .U32(static_cast<uint32_t>(distance))
        .Append(PsdColor(10, 20, 30))
        .Raw("8BIM")
        .Raw("mul ")
        .U8(enabled)
        .U8(1)
        .U8(191)
        .Append(PsdColor(0, 0, 0));
}

// The inner glow has one more byte before the closing colour, 43 bytes against 42, so the two
// kinds can't share one fixed size.
Desc Glow(bool inner) {
    Desc d = Desc{}.U32(2).U32(9).U32(0).Append(PsdColor(255, 255, 0)).Raw("8BIM").Raw("scrn").U8(1).U8(255);
    if (inner) d.U8(0);
    return d.Append(PsdColor(0, 0, 0));
}

Desc Bevel() {
    return Desc{}
        .U32(2)
        .U32(90)
        .U32(3)
        .U32(6)
        .Raw("8BIMscrn")
        .Raw("8BIMmul ")
        .Append(PsdColor(255, 255, 255))
        .Append(PsdColor(0, 0, 0))
        .U8(5)
        .U8(191)
        .U8(191)
        .U8(1)
        .U8(1)
        .U8(1)
        .Append(PsdColor(0, 0, 0))
        .Append(PsdColor(0, 0, 0));
}

// The count is written as given and not taken from `records`, which lets a test declare more
// records than it supplies.
Desc Block(uint16_t count, const std::vector<Desc>& records) {
    Desc d = Desc{}.U16(0).U16(count);
    for (const Desc& r : records) d.Append(r);
    return d;
}

std::vector<std::string> Kinds(const EffectList& effects) {
    std::vector<std::string> kinds;
    for (const auto& e : effects) kinds.push_back(e->Kind());
    return kinds;
}

TEST(LegacyEffectsTest, ReadsEveryStandardRecordInOrder) {
    // Five bytes are refused with an exception. Six bytes, a header promising one record and two
    // zero bytes in its place, give an empty list instead.
    EXPECT_THROW(PsdEffectReader::ParseLrFx(std::vector<uint8_t>(5)), LayerEffectParseError);
    EXPECT_TRUE(PsdEffectReader::ParseLrFx(Block(1, {Desc{}.U16(0)}).Bytes).empty());

    const Desc common = Desc{}.U32(2).U8(1).U16(0);
    const Desc solid = Desc{}.U32(2).Raw("8BIMnorm").Append(PsdColor(1, 2, 3)).U8(128).U8(1).Append(PsdColor(0, 0, 0));
    // Seven records give six effects, because "cmnS" adds none.
    const Desc block = Block(
        7, {Record("cmnS", common), Record("dsdw", Shadow(5)), Record("isdw", Shadow(5)), Record("oglw", Glow(false)),
            Record("iglw", Glow(true)), Record("bevl", Bevel()), Record("sofi", solid)});
    const EffectList effects = PsdEffectReader::ParseLrFx(block.Bytes);
    EXPECT_EQ(Kinds(effects), (std::vector<std::string>{"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow",
                                                        "BevelEmboss", "ColorOverlay"}));
    ASSERT_EQ(effects.size(), 6u);
    EXPECT_EQ(effects[0]->Color(), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(effects[0]->BlendMode(), BlendMode::Multiply);
    EXPECT_EQ(effects[2]->BlendMode(), BlendMode::Screen);
    EXPECT_NEAR(effects[0]->Opacity(), 0.749f, 1e-3);
    EXPECT_EQ(effects[0]->Distance(), 4);
    EXPECT_EQ(effects[4]->Style(), BevelStyle::InnerBevel);
    EXPECT_EQ(effects[4]->Direction(), Direction::Down);
    EXPECT_EQ(effects[4]->Depth(), 3);
    EXPECT_EQ(effects[5]->Color(), (Rgba{1, 2, 3, 255}));
    EXPECT_TRUE(effects[5]->Enabled());
}

TEST(LegacyEffectsTest, BlurIsWholeOrFixedPointAndClamped) {
    struct Case {
        int32_t Stored;
        float Size;
    };
    // 5 * 65536 and 98304 are read as 16.16 fixed point, giving 5 and 98304 / 65536 = 1.5. 32768
    // is still taken as a whole number and clamped to 250; as fixed point it would have been 0.5.
    for (const Case& c : {Case{5, 5}, Case{5 * 65536, 5}, Case{98304, 1.5f}, Case{32768, 250}}) {
        const EffectList e = PsdEffectReader::ParseLrFx(Block(1, {Record("dsdw", Shadow(c.Stored))}).Bytes);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_FLOAT_EQ(e[0]->Size(), c.Size) << c.Stored;
    }
}

TEST(LegacyEffectsTest, SkipsUnknownRecordsAndStopsAtDamage) {
    const Desc unknown = Record("xxxx", Desc{}.Raw(std::string(20, 'z')));
    EXPECT_EQ(Kinds(PsdEffectReader::ParseLrFx(Block(2, {unknown, Record("dsdw", Shadow(5))}).Bytes)),
              (std::vector<std::string>{"DropShadow"}));

    // The third record runs past the end.
    Desc cut = Block(3, {Record("dsdw", Shadow(5)), Record("isdw", Shadow(5)), Record("oglw", Glow(false))});
    // The glow record takes 12 + 42 bytes, so 22 bytes of its body are left while its size field
    // still says 42. The two shadows before it must survive.
    cut.Bytes.resize(cut.Bytes.size() - 20);
    EXPECT_EQ(PsdEffectReader::ParseLrFx(cut.Bytes).size(), 2u);

    // A size near 2^32 must not wrap back to re-read earlier records.
    Desc wrap = Block(60, {Desc{}.Raw("8BIMxxxx").U32(0xFFFFFFF8u), Record("dsdw", Shadow(5))});
    EXPECT_TRUE(PsdEffectReader::ParseLrFx(wrap.Bytes).empty());
}

TEST(LegacyEffectsTest, CompactStroke) {
    // This record has neither the "8BIM" signature nor a 32-bit size: the key and two bytes are
    // followed directly by the payload. The fields fill 17 bytes, and the resize pads them with
    // zeros to 27.
    Desc payload = Desc{}.U8(1).Raw("Nrml").U16(255).U16(2).U16(3).U16(3 << 8).Raw("\x01\x02\x03\xFF");
    payload.Bytes.resize(27);
    const EffectList e = PsdEffectReader::ParseLrFx(Block(1, {Desc{}.Raw("FrFX").U16(0).Append(payload)}).Bytes);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->Kind(), "Stroke");
    EXPECT_EQ(e[0]->Position(), StrokePosition::Center);
    EXPECT_EQ(e[0]->FillType(), StrokeFillType::Color);
    EXPECT_FLOAT_EQ(e[0]->Opacity(), 1.0f);
    EXPECT_EQ(e[0]->Color(), (Rgba{1, 2, 3, 255}));
}

// A style library: header, no patterns, then the style records.
Desc Library(uint32_t count, const std::vector<Desc>& styles) {
    Desc d = Desc{}.U16(2).Raw("8BSL").U16(3).U32(0).U32(count);
    for (const Desc& s : styles) d.Append(s);
    return d;
}

Desc Style(std::optional<std::u16string> uuid, const std::vector<Item>& effects) {
    std::vector<Item> identity{{"Nm  ", Text(u"Style")}};
    if (uuid) identity.push_back({"Idnt", Text(*uuid)});
    const Desc body = Desc{}.U32(16).Append(Body(identity)).U32(16).Append(Body(effects));
    return Desc{}.U32(static_cast<uint32_t>(body.Bytes.size())).Append(body);
}

TEST(KraLayerStylesTest, HeaderErrors) {
    using kra::KraEffectReader::ParseAslStyles;
    struct Case {
        std::vector<uint8_t> Data;
        const char* Message;
    };
    // Fourteen bytes pass the length check that 13 fail, but hold just two of the four count
    // bytes. `huge` declares almost 4 GB of patterns, which must end in the same error rather than
    // wrap round to a valid position.
    Desc noCount = Desc{}.U16(2).Raw("8BSL").U16(3).U32(0).U16(0);
    Desc huge = Desc{}.U16(2).Raw("8BSL").U16(3).U32(0xFFFFFFF0u).U32(0);
    Desc badSignature = Library(0, {});
    badSignature.Bytes[2] = 'X';
    const Case cases[] = {{std::vector<uint8_t>(13), "ASL data too short"},
                          {badSignature.Bytes, "Invalid ASL signature"},
                          {noCount.Bytes, "ASL truncated before numStyles"},
                          {huge.Bytes, "ASL truncated before numStyles"}};
    for (const Case& c : cases) {
        try {
            ParseAslStyles(c.Data);
            ADD_FAILURE() << c.Message;
        } catch (const LayerEffectParseError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    EXPECT_TRUE(ParseAslStyles(Library(0, {}).Bytes).empty());
}

TEST(KraLayerStylesTest, ReadsStylesWithTheirUuids) {
    using kra::KraEffectReader::ParseAslStyles;
    const std::vector<Item> shadow{{"Lefx", Obj({{"DrSh", Obj({{"Dstn", UntF(6)}})}})}};
    // Five styles are declared and four stored, and the third has no effect in it, so three come
    // back. Spaces and a trailing NUL are trimmed from the uuid, and a style without one is kept
    // but is not usable.
    const Desc library =
        Library(5, {Style(u" abc ", shadow), Style(std::nullopt, shadow),
                    Style(u"empty", {{"masterFXSwitch", Bool(true)}, {"Scl ", UntF(100)}}),
                    Style(std::u16string(u"abc") + u'\0', {{"Lefx", Obj({{"patternFill", Obj({})}})}})});
    const auto styles = ParseAslStyles(library.Bytes);
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0].Uuid, "abc");
    EXPECT_TRUE(styles[0].IsUsable());
    EXPECT_EQ(styles[0].Effects[0]->Distance(), 6);
    EXPECT_EQ(styles[1].Uuid, "");
    EXPECT_FALSE(styles[1].IsUsable());
    EXPECT_EQ(styles[2].Uuid, "abc");
    EXPECT_EQ(styles[2].Effects[0]->Kind(), "PatternOverlay");

    // A record longer than the data is read as far as it goes and is the last.
    Desc overrun = Library(3, {Style(u"one", shadow), Style(u"two", shadow)});
    // The last record begins its own length before the end of the data. Its first byte is the top
    // byte of the size field, so 0x7F makes the record claim about 2 GB.
    const size_t second = overrun.Bytes.size() - Style(u"two", shadow).Bytes.size();
    overrun.Bytes[second] = 0x7F;
    const auto kept = ParseAslStyles(overrun.Bytes);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].Uuid, "two");
}

// An 8 x 8 red square at (10, 10) of a 64 x 64 canvas with the legacy drop
// shadow of this distance (blur 5, angle 120), composited with the effects.
std::vector<uint8_t> SquareWithShadow(int32_t distance) {
    auto layer = std::make_shared<Layer>();
    layer->Width = layer->Height = 8;
    layer->OffsetX = layer->OffsetY = 10;
    std::vector<uint8_t> red(8 * 8 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    layer->Pixels = PixelBuffer(red.begin(), red.end());
    // A negative distance leaves the layer without effects, which gives the plain picture the
    // others are compared with.
    if (distance >= 0)
        layer->Effects = PsdEffectReader::ParseLrFx(Block(1, {Record("dsdw", Shadow(5, 1, distance))}).Bytes);
    CompositeServices services;
    services.EffectRenderer = LayerEffectRenderer::Shared();
    return CompositeOps::CompositeTiled({layer}, {}, 64, 64, nullptr, services);
}

TEST(LegacyEffectsTest, AShadowCastFarOffTheLayerCostsNoBufferOfItsDistance) {
    const std::vector<uint8_t> plain = SquareWithShadow(-1);
    // 30000 pixels away the shadow cannot show: the layer is drawn alone,
    // without a buffer padded by 4096 pixels towards it.
    {
        const test::AllocationProbe probe;
        EXPECT_EQ(SquareWithShadow(30000), plain);
        EXPECT_TRUE(probe.Within(0)) << probe.Largest();
    }
    // One that falls on the canvas is drawn.
    const std::vector<uint8_t> near = SquareWithShadow(12);
    EXPECT_NE(near, plain);
    // This is the alpha of pixel (21, 25). The square covers 10 to 17 on both axes, and 12 pixels
    // at 120 degrees moves its shadow by about (6, 10), so the pixel lies in the shadow and
    // outside the square.
    EXPECT_GT(near[4 * (21 + 64 * 25) + 3], 0) << "the shadow below and right of the square";
}

}  // namespace
}  // namespace zamo::psd
