/*
 * Builds small descriptor bodies as bytes and checks how they become layer effects, from the raw
 * field reads up to whole blocks. Parse turns bytes into a DescriptorStructure, Build hands one to
 * the builder of a named kind, and Walk lets the walker find the effects by itself, so a failure
 * can be placed at one of these stages. The cases run in the same order: fields, bodies, typed
 * lookups, colours, contours and gradients, builders, walker, then ReadLfx2 and ParseLfx2.
 * Expected values tell apart rounding and truncation, as well as a value that is absent and one
 * that is zero. The tests share no state except the trace environment variables, which the last
 * one clears again.
 */
#include "io/psd/PsdEffectReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fx/EffectGenerators.h"
#include "io/psd/EffectDescriptorBytes.h"

namespace zamo::psd {
namespace {

using namespace zamo::test;
using namespace DescriptorAccessors;

// The body is read with an item limit of 1000, which the tests of the limit rely on. Named must
// match how the bytes were written, since nothing in a body says whether it opens with a name.
DescriptorStructure Parse(const Desc& body, bool named = true) {
    SliceCursor cursor(body.Bytes);
    return PsdDescriptorParser::ReadDescriptorBody(cursor, {named, true, 1000});
}

// The items become entries of a root object, so the walker meets them as it would meet the top
// level of an effects block. It appends to the list it is given, in the order it finds the
// effects.
EffectList Walk(const std::vector<Item>& items, EffectFamily family = EffectFamily::Psd) {
    EffectList effects;
    EffectWalker::CollectEffects(family, Parse(Body(items)), effects);
    return effects;
}

// Skips the walker: the kind is given by name and the items are the effect's own entries. The
// result is null for a kind without a builder, so only known kinds may be dereferenced straight
// away.
std::shared_ptr<LayerEffect> Build(std::string_view kind, const std::vector<Item>& items,
                                   EffectFamily family = EffectFamily::Psd) {
    return EffectBuilders::BuildEffect(family, kind, Parse(Body(items)));
}

// A field that does not fit whole into the data gives its default and is never assembled from the
// bytes that are left.
TEST(EffectFieldReadersTest, ShortFieldsGiveTheirDefaults) {
    const std::vector<uint8_t> be{0x00, 0x00, 0x01, 0x02};
    const std::vector<uint8_t> neg{0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(ReadU32(be, 0), 258u);
    // Offset 1 leaves three bytes where four are needed, so the result is 0 and not a number made
    // of 0x00, 0x01, 0x02. Offset 5 lies past the end altogether and ends the same way.
    EXPECT_EQ(ReadU32(be, 1), 0u);
    EXPECT_EQ(ReadU32(be, 5), 0u);
    EXPECT_EQ(ReadI32(neg, 0), -2);
    EXPECT_EQ(ReadU32(neg, 0), 4294967294u);
    EXPECT_EQ(ReadU16(be, 2), 0x0102);
    EXPECT_EQ(ReadU16(be, 3), 0);
    // Two bytes are left for a four-byte colour. The default is opaque black, with alpha 255, not
    // four zeros.
    EXPECT_EQ(ReadColor(be, 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(ReadColor(neg, 0), (Rgba{0xFF, 0xFF, 0xFF, 0xFE}));
    const std::vector<uint8_t> psd{0x00, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00};
    // The first two bytes are the colour space, 0 for RGB, and each component is 16 bits wide:
    // 0xFF00 gives 255, 0x8000 gives 128. One byte fewer than ten and the whole record falls back
    // to opaque black.
    EXPECT_EQ(ReadPsdColor(psd), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(ReadPsdColor(std::span(psd).first(9)), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(ReadBlend(std::vector<uint8_t>{'m', 'u', 'l', ' '}, 0), "mul ");
    // Only three bytes remain from offset 1, so the code for normal blending is returned. Codes
    // are four characters long and keep their trailing space, as "mul " does.
    EXPECT_EQ(ReadBlend(std::vector<uint8_t>{'m', 'u', 'l', ' '}, 1), "Nrml");
    // Guards the bounds check against wrapping: UINT64_MAX - 1 plus 4 is 2 in 64 bits, which would
    // pass a test of the form offset + 4 <= size on these four bytes.
    EXPECT_EQ(ReadU32(be, UINT64_MAX - 1), 0u);
}

// A 10-byte colour record: its space, then four 16-bit components.
std::vector<uint8_t> PsdColorRecord(uint16_t space, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    std::vector<uint8_t> r;
    // High byte first, as the format stores its numbers: 0x8000 is pushed as 0x80, 0x00. Five
    // values of two bytes make the ten bytes that ReadPsdColor needs.
    for (uint16_t v : {space, a, b, c, d}) r.push_back(static_cast<uint8_t>(v >> 8)), r.push_back(uint8_t(v));
    return r;
}

TEST(EffectFieldReadersTest, AColourRecordIsReadInItsOwnSpace) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Record;
        Rgba Expected;
    };
    // The scale of a component depends on the space. Hue 43690 of 65535 is 240 degrees; Lab
    // lightness 10000 is 100 and 5429 is 54.29; grey 2500 of 10000 is 25 percent ink, so 255 *
    // 0.75 leaves 191. The colour book record has no conversion of its own and gives the high
    // bytes of its components as RGB.
    const Case cases[] = {
        {"rgb", PsdColorRecord(0, 0xFF00, 0x8000, 0x00FF, 0), {255, 128, 0, 255}},
        {"hsb blue, half bright", PsdColorRecord(1, 43690, 65535, 32768, 0), {0, 0, 128, 255}},
        // CMYK counts 65535 as no ink: pure cyan, then half black alone.
        {"cmyk cyan", PsdColorRecord(2, 0, 65535, 65535, 65535), {0, 255, 255, 255}},
        {"cmyk half black", PsdColorRecord(2, 65535, 65535, 65535, 32768), {128, 128, 128, 255}},
        {"lab white", PsdColorRecord(7, 10000, 0, 0, 0), {255, 255, 255, 255}},
        {"lab red", PsdColorRecord(7, 5429, 8081, 6989, 0), {255, 0, 0, 255}},
        {"grey a quarter", PsdColorRecord(8, 2500, 0, 0, 0), {191, 191, 191, 255}},
        {"colour book", PsdColorRecord(3, 0x1200, 0x3400, 0x5600, 0), {0x12, 0x34, 0x56, 255}},
    };
    for (const Case& c : cases) {
        const Rgba got = ReadPsdColor(c.Record);
        // One level of difference is allowed, because the conversions go through floating point
        // and may round either way. The message names the case and the channel.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.Expected[i], 1) << c.Name << " " << i;
    }
}

TEST(EffectDescriptorBodyTest, LenientBodiesKeepWhatWasReadInFileOrder) {
    // Five items announced, three there.
    Desc body = Body({{"b   ", Long(1)}, {"a   ", Long(2)}, {"c   ", Long(3)}});
    // The body opens with an empty name (4 bytes), a zero id length (4), "null" (4) and a
    // big-endian count (4), so byte 15 is the low byte of the count. A change to that opening in
    // Body moves the byte and breaks this edit.
    body.Bytes[15] = 5;
    const DescriptorStructure d = Parse(body);
    // Running out of data is reported by the flag and not by an exception, and Keys holds the
    // items in file order, not sorted.
    EXPECT_TRUE(d.Truncated);
    EXPECT_EQ(d.Keys, (std::vector<std::string>{"b   ", "a   ", "c   "}));

    // "Clr " and the counted "Clr" are different keys.
    const DescriptorStructure keys = Parse(Body({{"Clr ", Long(1)}, {"Clr", Long(2)}}));
    // The first key is four characters with a space, the second three characters with a stored
    // length. Trimming keys on reading would merge them and lose one of the two values.
    EXPECT_EQ(*keys.Get<int32_t>("Clr "), 1);
    EXPECT_EQ(*keys.Get<int32_t>("Clr"), 2);

    // 1000 items are accepted, 1001 refused.
    std::vector<Item> many;
    for (int i = 0; i < 1001; ++i) many.push_back({"k" + std::to_string(i), Long(0)});
    // Too many items is an error even where a short body is not: the reader throws and returns no
    // part of the object. Dropping one item then lands exactly on the limit.
    EXPECT_THROW(Parse(Body(many)), ArgumentOutOfRangeError);
    many.pop_back();
    EXPECT_EQ(Parse(Body(many)).Keys.size(), 1000u);
}

TEST(EffectDescriptorBodyTest, NamedAndUnnamedReadingsDiffer) {
    // Read as named, the class id's length field becomes the name and "null"
    // an impossible class-id length.
    const Desc unnamed = Body({{"Opct", UntF(50)}}, "null", false);
    // Taken as a big-endian number, "null" is a class-id length of 1853189228. The failure lies in
    // the opening of the body, before any item has been read, so there is nothing to keep and the
    // reader throws instead of setting Truncated.
    EXPECT_THROW(Parse(unnamed, true), Exception);
    EXPECT_EQ(Parse(unnamed, false).Keys, (std::vector<std::string>{"Opct"}));
}

TEST(EffectDescriptorBodyTest, HostileValuesEndTheBodyWithoutLosingEarlierItems) {
    struct Case {
        const char* Name;
        Desc Bad;
    };
    // Each value goes wrong after its type code. With the top bit ignored, the enum length would
    // be 4 and "abcd" would read as a proper id; as a signed number, the list count would be -1;
    // and the text length, doubled to bytes in 32 signed bits, would turn negative.
    const Case cases[] = {
        {"enum id length with the top bit set", Desc{}.Raw("enum").U32(0x80000004u).Raw("abcd")},
        {"list count with the top bit set", Desc{}.Raw("VlLs").U32(0xFFFFFFFFu)},
        {"unknown type", Desc{}.Raw("Zzzz").U32(7)},
        {"text longer than the data", Desc{}.Raw("TEXT").U32(0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        Desc body = Body({{"Opct", UntF(75)}});
        // Announces three items: the good one from Body and the two appended next. Without this
        // the reader would stop after "Opct" and never reach the bad value.
        body.Bytes[15] = 3;
        // "late" is well formed but must not turn up. Values carry no overall size, so after one
        // that cannot be read there is no way to tell where the next item starts.
        body.Id("bad ").Append(c.Bad).Id("late").Append(Long(1));
        const DescriptorStructure d = Parse(body);
        EXPECT_TRUE(d.Truncated) << c.Name;
        EXPECT_EQ(d.Keys, (std::vector<std::string>{"Opct"})) << c.Name;
    }
}

TEST(EffectDescriptorBodyTest, NumbersInUnknownUnitsAreKept) {
    const DescriptorStructure d = Parse(Body({{"blur", UntF(4, "#Mlm")}, {"Dstn", UntF(2, "#Pxl")}}));
    EXPECT_FALSE(d.Truncated);
    // The accessor gives the bare number and converts nothing: 4 in "#Mlm" stays 4.0. Rejecting
    // the unit instead would end the body there and lose "Dstn" as well.
    EXPECT_EQ(DescriptorAccessors::DescGetUnitF32(d, "blur"), 4.0f);
    EXPECT_EQ(DescriptorAccessors::DescGetUnitF32(d, "Dstn"), 2.0f);
}

TEST(EffectDescriptorBodyTest, DeepNestingIsRefusedQuickly) {
    // 10000 objects each holding the next: the reader stops at its depth bound.
    Desc level = Desc{}.Name(u"").Id("null").U32(1).Id("next").Raw("Objc");
    Desc body;
    for (int i = 0; i < 10000; ++i) body.Append(level);
    // An empty object closes the chain. The data is therefore complete, and Truncated can only
    // come from the depth bound, not from running out of bytes.
    body.Append(Body({}));
    const DescriptorStructure d = Parse(body);
    EXPECT_TRUE(d.Truncated);
}

TEST(EffectDescriptorAccessorsTest, TypedLookups) {
    const DescriptorStructure d = Parse(Body({{"Opct", Text(u"x")},
                                              {"Opct", UntF(75)},
                                              {"lng ", Long(0xFFFFFFFFu)},
                                              {"comp", Desc{}.Raw("comp").U64(static_cast<uint64_t>(-1))},
                                              {"enab", Enum("BlnM", "Nrml")},
                                              {"off ", Long(0)},
                                              {"Nm  ", Text(std::u16string(u"  Gold") + u'\0')}}));
    // Two entries share this key, a text and a number; the numeric lookup must give the number and
    // not fail on the text.
    EXPECT_EQ(DescGetUnitF32(d, "Opct"), 75.0f);
    // A long is taken as unsigned here, so 0xFFFFFFFF is about 4.29e9 and not -1, while the 64-bit
    // "comp" value below keeps its sign. Angles need the sign of a long too and are checked
    // separately with the builders.
    EXPECT_EQ(DescGetUnitF32(d, "lng "), 4294967295.0f);
    EXPECT_EQ(DescGetUnitF32(d, "comp"), -1.0f);
    // An enum counts as true and a long by whether it is zero, but a text is no boolean at all.
    // The empty optional lets a caller tell "not a boolean" from false.
    EXPECT_EQ(DescGetBool(d, "enab"), true);
    EXPECT_EQ(DescGetBool(d, "off "), false);
    EXPECT_EQ(DescGetBool(d, "Nm  "), std::nullopt);
    // Both the leading spaces and the stored terminating zero are stripped; otherwise comparing
    // the name with a plain string would fail.
    EXPECT_EQ(DescGetText(d, "Nm  "), "Gold");
    EXPECT_EQ(DescGetEnum(d, "enab"), "Nrml");
    EXPECT_EQ(DescGetEnum(d, "none"), std::nullopt);
}

TEST(EffectDescriptorAccessorsTest, ColoursInEveryCommonModel) {
    struct Case {
        const char* Name;
        Desc Color;
        Rgba Expected;
    };
    struct MaybeCase {
        const char* Name;
        Desc Color;
        // Optional, so that a case can expect no colour at all, which is a different result from
        // black.
        std::optional<Rgba> Expected;
    };
    // The values are compared exactly, which pins the rounding of each model. HSB rounds, so half
    // brightness, 127.5, is 128. CMYK truncates: with 50 percent black, no cyan gives 127.5 and so
    // 127, 50 percent magenta gives 255 * 0.5 * 0.5 = 63.75 and so 63, and full yellow leaves 0.
    const MaybeCase cases[] = {
        {"rgb clamped and truncated", Rgb(300.7, -5, 127.9), Rgba{255, 0, 127, 255}},
        {"grey", Obj({{"Gry ", Doub(25)}}, "Grsc"), Rgba{191, 191, 191, 255}},
        {"hsb", Obj({{"H   ", UntF(240, "#Ang")}, {"Strt", Doub(100)}, {"Brgh", Doub(50)}}, "HSBC"),
         Rgba{0, 0, 128, 255}},
        // Without a stand-in the colour is unknown, not black.
        {"book colour without channels", Obj({{"Bk  ", Text(u"x")}, {"bookID", Long(3060)}}, "BkCl"), std::nullopt},
        {"cmyk cyan", Obj({{"Cyn ", Doub(100)}, {"Mgnt", Doub(0)}, {"Ylw ", Doub(0)}, {"Blck", Doub(0)}}, "CMYC"),
         Rgba{0, 255, 255, 255}},
        {"cmyk under half black",
         Obj({{"Cyn ", Doub(0)}, {"Mgnt", Doub(50)}, {"Ylw ", Doub(100)}, {"Blck", Doub(50)}}, "CMYC"),
         Rgba{127, 63, 0, 255}},
        {"book colour with rgb stand-in",
         Obj({{"Bk  ", Text(u"PANTONE")}, {"Rd  ", Doub(10)}, {"Grn ", Doub(20)}, {"Bl  ", Doub(30)}}, "BkCl"),
         Rgba{10, 20, 30, 255}},
        {"book colour with cmyk stand-in",
         Obj({{"Bk  ", Text(u"PANTONE")}, {"Cyn ", Doub(100)}, {"Mgnt", Doub(0)}, {"Ylw ", Doub(0)}, {"Blck", Doub(0)}},
             "BkCl"),
         Rgba{0, 255, 255, 255}},
        {"book colour holding its colour object",
         Obj({{"Bk  ", Text(u"PANTONE")}, {"Nm  ", Text(u"186 C")}, {"Clr ", Obj({{"Gry ", Doub(25)}}, "Grsc")}},
             "BkCl"),
         Rgba{191, 191, 191, 255}},
    };
    for (const MaybeCase& c : cases)
        EXPECT_EQ(ParseColorFromKey(Parse(Body({{"Clr ", c.Color}})), "Clr "), c.Expected) << c.Name;
    // Lab (D50) of the sRGB primaries and greys, as ICC tools give them,
    // come back within a level; also from a book colour's Lab stand-in.
    const auto lab = [](double l, double a, double b, const char* classId = "LbCl") {
        return Obj({{"Bk  ", Text(u"PANTONE")}, {"Lmnc", Doub(l)}, {"A   ", Doub(a)}, {"B   ", Doub(b)}}, classId);
    };
    // Lab is relative to a D50 white and sRGB to D65, so the conversion has to adapt between them.
    // Without that step the white and mid grey cases would come out tinted instead of having three
    // equal channels.
    const Case labCases[] = {
        {"red", lab(54.29, 80.81, 69.89), {255, 0, 0, 255}},
        {"green", lab(87.82, -79.29, 80.99), {0, 255, 0, 255}},
        {"blue", lab(29.57, 68.30, -112.03), {0, 0, 255, 255}},
        {"mid grey", lab(50, 0, 0), {119, 119, 119, 255}},
        {"white", lab(100, 0, 0), {255, 255, 255, 255}},
        {"book colour", lab(54.29, 80.81, 69.89, "BkCl"), {255, 0, 0, 255}},
    };
    for (const Case& c : labCases) {
        const auto got = ParseColorFromKey(Parse(Body({{"Clr ", c.Color}})), "Clr ");
        ASSERT_TRUE(got) << c.Name;
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], c.Expected[i], 1) << c.Name << " " << i;
    }
    // The colour is found under "sdwC" although there is no "Clr " entry. Where no colour is
    // present the result is empty, which leaves the choice of a default to the caller.
    EXPECT_EQ(ParseColorFromEntries(Parse(Body({{"sdwC", Rgb(1, 2, 3)}}))), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(ParseColorFromEntries(Parse(Body({}))), std::nullopt);
}

// A curve point as contours store it, unscaled: the tests pass either 0 to 255 or 0 to 1 and leave
// it to the parser to tell which one it is.
Desc Point(double x, double y) { return Obj({{"Hrzn", Doub(x)}, {"Vrtc", Doub(y)}}, "CrPt"); }

TEST(EffectDescriptorAccessorsTest, ContoursScaleAndPresets) {
    const auto scaled = ParseContourFromKey(
        Parse(Body({{"TrnS", Obj({{"Nm  ", Text(u"Custom")},
                                  {"Crv ", List({Point(0, 0), Point(128, 255), Point(255, 255)})}})}})),
        "TrnS");
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->Points.size(), 3u);
    // The points reach 255, so both axes are divided by it: 128 / 255 is about 0.502 and 255 / 255
    // is 1.
    EXPECT_NEAR(scaled->Points[1].X, 0.502f, 1e-3);
    EXPECT_FLOAT_EQ(scaled->Points[1].Y, 1.0f);
    const auto kept =
        ParseContourFromKey(Parse(Body({{"TrnS", Obj({{"Crv ", List({Point(0, 0), Point(1.04, 1)})}})}})), "TrnS");
    // A curve that only reaches 1.04 counts as already scaled, and its slight overshoot is neither
    // clamped nor divided. Dividing by 255 would squeeze the whole curve to about 0.004.
    EXPECT_FLOAT_EQ(kept->Points[1].X, 1.04f);

    struct Preset {
        const char16_t* Name;
        size_t Points;
        float SecondY;
    };
    // These objects hold a name and no "Crv " list, so the points must come from the preset of
    // that name. The count and the height of the second point are enough to tell the three apart.
    for (const Preset& p : {Preset{u"Ring - Double", 5, 1.0f}, Preset{u"Cove - Shallow", 3, 0.35f},
                            Preset{u"Cone - Inverted", 3, 0.0f}}) {
        const auto c = ParseContourFromKey(Parse(Body({{"TrnS", Obj({{"Nm  ", Text(p.Name)}})}})), "TrnS");
        ASSERT_EQ(c->Points.size(), p.Points);
        EXPECT_FLOAT_EQ(c->Points[1].Y, p.SecondY);
    }
}

// Without a midpoint the "Mdpn" entry is left out altogether, not written as 50, so the parser's
// own default is tested. Location and midpoint are cast to unsigned and must not be negative;
// locations run from 0 to 4096.
Desc ColorStop(double location, Desc color, std::optional<double> midpoint = {}) {
    std::vector<Item> items{
        {"Clr ", std::move(color)}, {"Type", Enum("Clry", "UsrS")}, {"Lctn", Long(static_cast<uint32_t>(location))}};
    if (midpoint) items.push_back({"Mdpn", Long(static_cast<uint32_t>(*midpoint))});
    return Obj(items, "Clrt");
}

TEST(EffectDescriptorAccessorsTest, GradientStops) {
    const GradientDef g = ParseGradientFromEntries(Parse(
        Body({{"Grad", Obj({{"Clrs", List({ColorStop(0, Rgb(0, 0, 255)), ColorStop(4096, Rgb(255, 255, 255), 25)})},
                            {"Trns", List({Obj({{"Opct", UntF(150)}, {"Lctn", Long(0)}}, "TrnS"),
                                           Obj({{"Opct", UntF(50)}, {"Lctn", Long(4096)}}, "TrnS")})}})}})));
    ASSERT_EQ(g.ColorStops.size(), 2u);
    EXPECT_EQ(g.ColorStops[0].Color, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(g.ColorStops[1].Location, 4096u);
    // The file keeps a span's midpoint on the stop that ends it; the model on the one that starts it.
    EXPECT_EQ(g.ColorStopMidpoints, (std::vector<int32_t>{25, 50}));
    ASSERT_EQ(g.TransparencyStops.size(), 2u);
    // Over-range opacities are clamped, not wrapped.
    EXPECT_EQ(g.TransparencyStops[0].Opacity, 255);
    EXPECT_EQ(g.TransparencyStops[1].Opacity, 127);
    EXPECT_EQ(g.Scale, 100);
    EXPECT_TRUE(ParseGradientFromEntries(Parse(Body({}))).ColorStops.empty());
}

// A light, dark, light gradient whose dark stop's "Mdpn" 80 and last stop's
// 20 pull both spans' midpoints towards the dark stop: the colour of each
// span's midpoint lies at 0.4 and 0.6 (at 0.25 and 0.75 with the midpoints at
// 50), and the gradient writes back as it was read.
TEST(EffectDescriptorAccessorsTest, AStopsMidpointBelongsToTheSpanItCloses) {
    // Varies the "Mdpn" of the dark and the last stop only. The first stop closes no span, so its
    // value stays at 50.
    auto read = [](double darkMidpoint, double lastMidpoint) {
        const Desc gradient =
            Obj({{"Clrs", List({ColorStop(0, Rgb(240, 80, 80), 50), ColorStop(2048, Rgb(200, 20, 20), darkMidpoint),
                                ColorStop(4096, Rgb(240, 80, 80), lastMidpoint)})}});
        return ParseGradientFromEntries(Parse(Body({{"Grad", gradient}})));
    };
    const GradientDef g = read(80, 20), even = read(50, 50);
    // Stored as 50, 80, 20 on the three stops, the list moves one place to the left and ends with
    // the filler 50.
    EXPECT_EQ(g.ColorStopMidpoints, (std::vector<int32_t>{80, 20, 50}));
    // The first span runs from 0 to 0.5, so a midpoint of 80 percent lies at 0.4; the second
    // starts at 0.5 and 20 percent of it ends at 0.6. At a midpoint both colours mix in equal
    // parts, which is why these samples match the even gradient's at 0.25 and 0.75.
    EXPECT_EQ(EffectGenerators::SampleGradient(g, 0.4f), EffectGenerators::SampleGradient(even, 0.25f));
    EXPECT_EQ(EffectGenerators::SampleGradient(g, 0.6f), EffectGenerators::SampleGradient(even, 0.75f));
    EXPECT_NE(EffectGenerators::SampleGradient(g, 0.25f), EffectGenerators::SampleGradient(even, 0.25f));
    // The way back moves the list one place to the right: the 50 at the front is the first stop's,
    // and the trailing filler is dropped. With no midpoints at all, every stop gets 50.
    EXPECT_EQ(StopMidpointsFromSpans(g.ColorStopMidpoints, 3), (std::vector<int32_t>{50, 80, 20}));
    EXPECT_EQ(StopMidpointsFromSpans({}, 2), (std::vector<int32_t>{50, 50}));
}

// "GrdF" set to "ClNs" is what makes this a noise gradient. The seed goes through an unsigned cast
// because Long takes raw bits: -123456 is written as 4294843840 and must be read back as signed.
Desc NoiseGradientObject(std::string_view model, int32_t seed, std::vector<Item> more = {}) {
    std::vector<Item> items{{"Nm  ", Text(u"Custom")},
                            {"GrdF", Enum("GrdF", "ClNs")},
                            {"ShTr", Bool(true)},
                            {"VctC", Bool(false)},
                            {"ClrS", Enum("ClrS", model)},
                            {"RndS", Long(static_cast<uint32_t>(seed))},
                            {"Smth", Long(1024)},
                            {"Mnm ", List({Long(5), Long(10), Long(15), Long(20)})},
                            {"Mxm ", List({Long(95), Long(90), Long(85), Long(80)})}};
    items.insert(items.end(), more.begin(), more.end());
    return Obj(items, "Grdn");
}

// A noise gradient's settings are read as stored, its seed with its sign;
// the colour model by its code, RGB where the code is unknown. A gradient of
// stops has no noise settings.
TEST(EffectDescriptorAccessorsTest, NoiseGradientSettings) {
    const struct {
        std::string_view Code;
        GradientNoiseModel Model;
    } models[] = {{"RGBC", GradientNoiseModel::Rgb},
                  {"HSBl", GradientNoiseModel::Hsb},
                  {"LbCl", GradientNoiseModel::Lab},
                  {"CMYC", GradientNoiseModel::Rgb}};
    for (const auto& m : models) {
        SCOPED_TRACE(std::string(m.Code));
        const GradientDef g = ParseGradientFromEntries(Parse(Body({{"Grad", NoiseGradientObject(m.Code, -123456)}})));
        ASSERT_TRUE(g.Noise);
        // Starts from the defaults and is compared as a whole, so a setting not assigned here is
        // expected to keep its default.
        GradientNoise expected;
        expected.Seed = -123456, expected.Roughness = 1024, expected.Model = m.Model;
        expected.Minimum = {5, 10, 15, 20}, expected.Maximum = {95, 90, 85, 80};
        // "VctC" is false and "ShTr" is true in the object, so exchanging the two keys in the
        // parser would show up here.
        expected.RestrictColors = false, expected.AddTransparency = true;
        EXPECT_EQ(*g.Noise, expected);
        EXPECT_TRUE(g.ColorStops.empty());
        // A noise gradient has colours although its list of stops is empty. Code that asks whether
        // there is a gradient to paint must use HasColors and not count the stops.
        EXPECT_TRUE(g.HasColors());
    }
    // Entries that are missing keep the defaults.
    const auto bare = ParseNoiseGradient(Parse(Body({{"GrdF", Enum("GrdF", "ClNs")}}, "Grdn")));
    ASSERT_TRUE(bare);
    // The "GrdF" entry alone is enough to be recognised as noise; with "CstS" in its place, the
    // result below is empty.
    EXPECT_EQ(*bare, GradientNoise{});
    EXPECT_FALSE(ParseNoiseGradient(Parse(Body({{"GrdF", Enum("GrdF", "CstS")}}, "Grdn"))));
    EXPECT_FALSE(
        ParseGradientFromEntries(Parse(Body({{"Grad", Obj({{"Clrs", List({ColorStop(0, Rgb(0, 0, 0))})}})}}))).Noise);
}

// A stroke or glow whose gradient is noise keeps it (with no stops to take a
// colour from, the stroke keeps its own colour).
TEST(EffectBuildersTest, NoiseGradientsAreKept) {
    const Desc noise = NoiseGradientObject("RGBC", 7);
    const auto stroke =
        Build("Stroke", {{"PntT", Enum("FrFl", "GrFl")}, {"Clr ", Rgb(255, 255, 255)}, {"Grad", noise}});
    ASSERT_NE(stroke->Gradient(), nullptr);
    ASSERT_TRUE(stroke->Gradient()->Noise);
    EXPECT_EQ(stroke->Gradient()->Noise->Seed, 7);
    // A stroke with a gradient of stops takes the first stop's colour, as tested further down.
    // Here there is none, so "Clr " is used; white is chosen because it differs from the stroke's
    // default red.
    EXPECT_EQ(stroke->Color(), (Rgba{255, 255, 255, 255}));
    const auto glow = Build("InnerGlow", {{"Grad", noise}});
    ASSERT_NE(glow->Gradient(), nullptr);
    EXPECT_TRUE(glow->Gradient()->Noise);
    EXPECT_TRUE(Build("GradientOverlay", {{"Grad", noise}})->Gradient()->Noise);
}

TEST(EffectBuildersTest, EmptyObjectsGiveTheDefaultsOfTheirKind) {
    // An object without entries still builds an enabled effect. Each kind has its own defaults, so
    // a change to a shared one would show in the kinds that differ: normal blending for the
    // shadow, for instance, but multiply for satin.
    const auto shadow = Build("DropShadow", {});
    EXPECT_TRUE(shadow->Enabled());
    EXPECT_EQ(shadow->BlendMode(), BlendMode::Normal);
    EXPECT_EQ(shadow->Color(), (Rgba{0, 0, 0, 255}));
    // Opacity is held as a fraction from 0 to 1, though the file stores a percentage.
    EXPECT_FLOAT_EQ(shadow->Opacity(), 1.0f);
    EXPECT_EQ(shadow->Angle(), 120);
    EXPECT_EQ(shadow->Distance(), 5);
    EXPECT_EQ(shadow->Size(), 5);
    EXPECT_EQ(shadow->Contour(), nullptr);
    EXPECT_FALSE(shadow->AntiAlias());

    const auto satin = Build("Satin", {});
    EXPECT_EQ(satin->BlendMode(), BlendMode::Multiply);
    EXPECT_FLOAT_EQ(satin->Opacity(), 0.5f);
    EXPECT_EQ(satin->Angle(), 19);
    EXPECT_EQ(satin->Distance(), 11);
    EXPECT_EQ(satin->Size(), 14);

    const auto stroke = Build("Stroke", {});
    EXPECT_EQ(stroke->Position(), StrokePosition::Inside);
    EXPECT_EQ(stroke->FillType(), StrokeFillType::Color);
    EXPECT_EQ(stroke->Size(), 3);
    EXPECT_EQ(stroke->Color(), (Rgba{255, 0, 0, 255}));

    const auto bevel = Build("BevelEmboss", {});
    EXPECT_EQ(bevel->Style(), BevelStyle::InnerBevel);
    EXPECT_EQ(bevel->Technique(), Technique::Smooth);
    EXPECT_EQ(bevel->Direction(), Direction::Up);
    EXPECT_EQ(bevel->Depth(), 100);
    EXPECT_EQ(bevel->Altitude(), 30);
    EXPECT_EQ(bevel->HighlightBlend(), BlendMode::Screen);
    EXPECT_EQ(bevel->HighlightColor(), (Rgba{255, 255, 255, 255}));
    EXPECT_FLOAT_EQ(bevel->ShadowOpacity(), 0.75f);
    EXPECT_EQ(bevel->ShadowBlend(), BlendMode::Multiply);
    EXPECT_EQ(bevel->TextureScale(), 100);
    EXPECT_TRUE(bevel->TextureAlign());
    // The gloss contour defaults to a named linear curve, whereas the drop shadow's contour above
    // stays null. Users of the two must not assume the same.
    ASSERT_NE(bevel->GlossContour(), nullptr);
    EXPECT_EQ(bevel->GlossContour()->Name, "Linear");

    const auto glow = Build("OuterGlow", {});
    EXPECT_EQ(glow->Color(), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(glow->Gradient(), nullptr);
    // A kind without a builder gives null and does not throw, which is the case a caller of
    // BuildEffect has to check for.
    EXPECT_EQ(Build("Extrude3D", {}), nullptr);
}

TEST(EffectBuildersTest, CodesMapToTheSystemsChoices) {
    struct StyleCase {
        Desc Value;
        BevelStyle Expected;
    };
    // The style may be stored as a number or as an enum. A number need not be whole, as 3.9 still
    // selects Emboss, while 0, -1 and 6 all end at InnerBevel, the same style as for an absent
    // entry.
    for (const StyleCase& c : {StyleCase{Doub(3.9), BevelStyle::Emboss}, StyleCase{Doub(0), BevelStyle::InnerBevel},
                               StyleCase{Doub(-1), BevelStyle::InnerBevel}, StyleCase{Long(6), BevelStyle::InnerBevel},
                               StyleCase{Enum("BESl", "PlEb"), BevelStyle::PillowEmboss},
                               StyleCase{Enum("BESl", "OtrB"), BevelStyle::OuterBevel}})
        EXPECT_EQ(Build("BevelEmboss", {{"bvlS", c.Value}})->Style(), c.Expected);

    struct StrokeCase {
        std::vector<Item> Items;
        StrokePosition Expected;
    };
    // The position comes either from the enum "Styl" or from the number "Stl ". Note that number 0
    // is Outside, while a stroke with neither entry is Inside, so an absent entry must not be read
    // as 0.
    for (const StrokeCase& c : {StrokeCase{{{"Styl", Enum("FStl", "Cent")}}, StrokePosition::Center},
                                StrokeCase{{{"Styl", Enum("FStl", "OutF")}}, StrokePosition::Outside},
                                StrokeCase{{{"Stl ", Long(2)}}, StrokePosition::Center},
                                StrokeCase{{{"Stl ", Long(0)}}, StrokePosition::Outside}})
        EXPECT_EQ(Build("Stroke", c.Items)->Position(), c.Expected);

    // The family selects the vocabulary of blend codes: "LBrn" is linear burn in a PSD but unknown
    // in a KRA, which writes "linearBurn". An unknown code falls back to Normal and does not drop
    // the effect.
    EXPECT_EQ(Build("ColorOverlay", {{"Md  ", Enum("BlnM", "LBrn")}})->BlendMode(), BlendMode::LinearBurn);
    EXPECT_EQ(Build("ColorOverlay", {{"Md  ", Enum("BlnM", "LBrn")}}, EffectFamily::Kra)->BlendMode(),
              BlendMode::Normal);
    EXPECT_EQ(Build("ColorOverlay", {{"Md  ", Enum("BlnM", "linearBurn")}}, EffectFamily::Kra)->BlendMode(),
              BlendMode::LinearBurn);
    EXPECT_EQ(Build("ColorOverlay", {{"Md  ", Enum("BlnM", "mltp")}})->BlendMode(), BlendMode::Multiply);
    EXPECT_EQ(Build("ColorOverlay", {{"Md  ", Enum("BlnM", "Wxyz")}})->BlendMode(), BlendMode::Normal);

    const auto diamond = Build("GradientOverlay", {{"Type", Enum("GrdT", "Dmnd")}});
    // There is no "Grad" entry, yet the overlay has a gradient object, because the style is kept
    // on it. It can therefore be non-null without having any stops.
    EXPECT_EQ(diamond->Gradient()->GradientType, static_cast<uint32_t>(GradientStyle::Diamond));
    EXPECT_EQ(Build("GradientOverlay", {{"Type", Enum("GrdT", "Lnr ")}})->Gradient()->GradientType, 0u);

    const auto numbers = Build("DropShadow", {{"Opct", UntF(37)}, {"lagl", Long(45)}, {"enab", Bool(false)}});
    // The percentage 37 becomes 0.37, and the angle is accepted as a long as well as in a unit
    // float.
    EXPECT_FLOAT_EQ(numbers->Opacity(), 0.37f);
    EXPECT_EQ(numbers->Angle(), 45);
    EXPECT_FALSE(numbers->Enabled());

    // A PSD effect that follows the global light says so; a KRA style's flag belongs to Krita's own light.
    for (const char* kind : {"DropShadow", "InnerShadow", "BevelEmboss"}) {
        EXPECT_TRUE(Build(kind, {{"uglg", Bool(true)}})->UseGlobalLight()) << kind;
        EXPECT_FALSE(Build(kind, {{"uglg", Bool(false)}})->UseGlobalLight()) << kind;
        EXPECT_FALSE(Build(kind, {{"uglg", Bool(true)}}, EffectFamily::Kra)->UseGlobalLight()) << kind;
    }
}

TEST(EffectBuildersTest, FillsAndColoursComeFromTheGradient) {
    const auto gradient = Obj({{"Clrs", List({ColorStop(0, Rgb(0, 0, 255)), ColorStop(4096, Rgb(255, 255, 255))})}});
    const auto glow = Build("OuterGlow", {{"Grad", gradient}});
    // With no "Clr " entry the glow takes the colour of its first stop, blue, and not its default
    // yellow.
    EXPECT_EQ(glow->Color(), (Rgba{0, 0, 255, 255}));
    ASSERT_NE(glow->Gradient(), nullptr);

    // A gradient stroke keeps its gradient and is not painted red.
    const auto stroke = Build("Stroke", {{"PntT", Enum("FrFl", "GrFl")}, {"Grad", gradient}});
    EXPECT_EQ(stroke->FillType(), StrokeFillType::Gradient);
    ASSERT_NE(stroke->Gradient(), nullptr);
    EXPECT_EQ(stroke->Gradient()->ColorStops.size(), 2u);
    EXPECT_EQ(stroke->Color(), (Rgba{0, 0, 255, 255}));
    // Its style and placement come along, as for a gradient overlay.
    const auto placed = Build("Stroke", {{"PntT", Enum("FrFl", "GrFl")},
                                         {"Grad", gradient},
                                         {"Type", Enum("GrdT", "Rflc")},
                                         {"Angl", UntF(30, "#Ang")},
                                         {"Rvrs", Bool(true)}});
    // The style is kept on the gradient itself, while angle and reversal are kept on the effect.
    ASSERT_NE(placed->Gradient(), nullptr);
    EXPECT_EQ(placed->Gradient()->GradientType, static_cast<uint32_t>(GradientStyle::Reflected));
    EXPECT_EQ(placed->Angle(), 30);
    EXPECT_TRUE(placed->Invert());

    const auto pattern = Build(
        "Stroke", {{"PntT", Enum("FrFl", "Ptrn")}, {"Ptrn", Obj({{"Nm  ", Text(u"Dots")}, {"Idnt", Text(u"id-1")}})}});
    EXPECT_EQ(pattern->FillType(), StrokeFillType::Pattern);
    EXPECT_EQ(pattern->PatternName(), "Dots");
    EXPECT_EQ(pattern->PatternId(), "id-1");
    // The pattern object gives no scale, so the default of 100 percent applies.
    EXPECT_EQ(pattern->Scale(), 100);
    // A pattern stroke's placement, and a bevel texture's, as a pattern
    // overlay's is read.
    const auto phase = Obj({{"Hrzn", Doub(6)}, {"Vrtc", Doub(-2)}}, "Pnt ");
    // There is no "Ptrn" object here: the placement entries belong to the stroke itself and are
    // read without one.
    const auto placedPattern = Build(
        "Stroke", {{"PntT", Enum("FrFl", "Ptrn")}, {"Angl", UntF(25, "#Ang")}, {"Scl ", UntF(60)}, {"phase", phase}});
    EXPECT_EQ(placedPattern->Angle(), 25);
    EXPECT_EQ(placedPattern->Scale(), 60);
    EXPECT_EQ(placedPattern->OffsetHorizontal(), 6);
    EXPECT_EQ(placedPattern->OffsetVertical(), -2);
    const auto textured = Build("BevelEmboss", {{"useTexture", Bool(true)}, {"phase", phase}});
    EXPECT_EQ(textured->OffsetHorizontal(), 6);
    EXPECT_EQ(textured->OffsetVertical(), -2);
}

// An angle stored as a long keeps its sign (earlier exports wrote gradient
// angles so); unit floats keep their fraction.
TEST(EffectBuildersTest, AnglesStoredAsLongsKeepTheirSign) {
    const auto gradient = Obj({{"Clrs", List({ColorStop(0, Rgb(0, 0, 255)), ColorStop(4096, Rgb(255, 255, 255))})}});
    // The extra entries bring each kind to the point where it uses its own angle: the stroke needs
    // a gradient fill, and the shadow is told not to follow the global light.
    const struct {
        const char* Kind;
        const char* Key;
        std::vector<Item> Extra;
    } cases[] = {
        {"GradientOverlay", "Angl", {}},
        {"Stroke", "Angl", {{"PntT", Enum("FrFl", "GrFl")}, {"Grad", gradient}}},
        {"PatternOverlay", "Angl", {}},
        {"DropShadow", "lagl", {{"uglg", Bool(false)}}},
    };
    for (const auto& c : cases) {
        std::vector<Item> items = c.Extra;
        // The bits of -45 are 4294967251 as an unsigned number, which is what DescGetUnitF32 would
        // make of this long. The angle must be read as signed instead.
        items.push_back({c.Key, Long(static_cast<uint32_t>(-45))});
        EXPECT_EQ(Build(c.Kind, items)->Angle(), -45) << c.Kind;
        // Replaces the entry pushed last, so the angle has to stay at the end of the items. Both
        // forms then run with the same extra entries.
        items.back() = {c.Key, UntF(-45.5, "#Ang")};
        EXPECT_EQ(Build(c.Kind, items)->Angle(), -45.5f) << c.Kind;
    }
}

TEST(EffectBuildersTest, ABookColourWithoutComponentsTakesTheEffectsDefault) {
    const auto book = Obj({{"Bk  ", Text(u"PANTONE+ Solid Coated")}, {"Nm  ", Text(u"186 C")}}, "BkCl");
    // The object names a colour but holds no components, so its parse is empty and each effect
    // falls back to its own default: yellow, red and white. Treating unknown as black would
    // repaint all three.
    EXPECT_EQ(Build("OuterGlow", {{"Clr ", book}})->Color(), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(Build("Stroke", {{"Clr ", book}})->Color(), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Build("BevelEmboss", {{"hglC", book}})->HighlightColor(), (Rgba{255, 255, 255, 255}));
}

TEST(EffectBuildersTest, AmountsAreClampedToTheEditorsRanges) {
    const auto e = Build("DropShadow", {{"blur", UntF(1e9, "#Pxl")}, {"Dstn", UntF(-4, "#Pxl")}, {"Ckmt", UntF(400)}});
    // Each amount is held to its range at the near end: 1e9 becomes 250, -4 becomes 0 and a choke
    // of 400 becomes a spread of 100. The bevel's depth is the odd one, with a lower bound of 1
    // and not 0.
    EXPECT_EQ(e->Size(), 250);
    EXPECT_EQ(e->Distance(), 0);
    EXPECT_EQ(e->Spread(), 100);
    EXPECT_EQ(Build("BevelEmboss", {{"srgR", UntF(0)}, {"Sftn", UntF(90)}})->Depth(), 1);
}

TEST(EffectWalkerTest, FindsEffectsWhereverTheyAre) {
    const auto satinKeys =
        std::vector<Item>{{"lagl", UntF(19)}, {"Dstn", UntF(11)}, {"blur", UntF(14)}, {"Invr", Bool(false)}};
    // Takes the items by value, so adding an entry for one case leaves satinKeys unchanged for the
    // next.
    auto with = [](std::vector<Item> items, Item extra) {
        items.push_back(std::move(extra));
        return items;
    };
    struct Case {
        const char* Name;
        std::vector<Item> Items;
        std::vector<std::string> Kinds;
    };
    // "ChFX" does not tell the kind, so it is judged by the entries inside. The first case has all
    // the satin keys plus "hglC" and must be a bevel, so the bevel test has to win over the satin
    // test. Colour with opacity makes an overlay, but colour with only a choke makes nothing.
    // "lagl" is an effect only when it holds an object; as a number it is just an angle.
    const Case cases[] = {
        {"ChFX with bevel keys", {{"ChFX", Obj(with(satinKeys, {"hglC", Rgb(1, 1, 1)}))}}, {"BevelEmboss"}},
        {"ChFX with satin keys", {{"ChFX", Obj(satinKeys)}}, {"Satin"}},
        {"ChFX with colour and opacity",
         {{"ChFX", Obj({{"Clr ", Rgb(1, 1, 1)}, {"Opct", UntF(10)}})}},
         {"ColorOverlay"}},
        {"ChFX with colour and choke only", {{"ChFX", Obj({{"Clr ", Rgb(1, 1, 1)}, {"Ckmt", UntF(1)}})}}, {}},
        {"angle as a number", {{"lagl", UntF(30)}}, {}},
        {"angle key holding an object", {{"lagl", Obj({})}}, {"Satin"}},
        {"nested in an unknown object", {{"Lefx", Obj({{"DrSh", Obj({})}})}}, {"DropShadow"}},
        {"nested in a list item", {{"misc", List({Obj({{"IrGl", Obj({})}})})}}, {"InnerGlow"}},
        {"every item of a multi list",
         {{"frameFXMulti", List({Obj({}), Obj({})})}, {"OrGl", Obj({})}},
         {"Stroke", "Stroke", "OuterGlow"}},
        {"pattern overlay", {{"patternFill", Obj({})}}, {"PatternOverlay"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> kinds;
        // The kinds are compared as a list, so their order counts too: both strokes of the multi
        // list come before the glow that follows it.
        for (const auto& e : Walk(c.Items)) kinds.push_back(e->Kind());
        EXPECT_EQ(kinds, c.Kinds) << c.Name;
    }
    EXPECT_EQ(Walk({{"patternFill", Obj({})}}, EffectFamily::Kra).size(), 1u);
}

TEST(Lfx2ReaderTest, ReadsStandardBlocksAndReportsDamage) {
    // Twelve bytes are the least that is accepted. Eleven throw, while twelve zeros are a valid
    // block without effects and give an empty list.
    EXPECT_THROW(PsdEffectReader::ParseLfx2(std::vector<uint8_t>(11)), LayerEffectParseError);
    EXPECT_TRUE(PsdEffectReader::ParseLfx2(std::vector<uint8_t>(12)).empty());

    const std::vector<uint8_t> block =
        Lfx2Block({{"Scl ", UntF(100)},
                   {"masterFXSwitch", Bool(true)},
                   {"DrSh", Obj({{"enab", Bool(true)}, {"Dstn", UntF(7, "#Pxl")}}, "DrSh")},
                   {"SoFi", Obj({{"Clr ", Rgb(10, 20, 30)}}, "SoFi")},
                   {"FrFX", Obj({{"Sz  ", UntF(4, "#Pxl")}}, "FrFX")}});
    const auto read = PsdEffectReader::ReadLfx2(block);
    // Five entries give three effects: the scale and the master switch are settings of the block
    // and must not be taken for effects.
    ASSERT_EQ(read.Effects.size(), 3u);
    EXPECT_FALSE(read.Damaged);
    EXPECT_EQ(read.Effects[0]->Distance(), 7);
    EXPECT_EQ(read.Effects[1]->Color(), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(read.Effects[2]->Size(), 4);

    // Cut inside the stroke: the effects before it survive, marked damaged.
    const std::vector<uint8_t> cut(block.begin(), block.end() - 6);
    const auto damaged = PsdEffectReader::ReadLfx2(cut);
    EXPECT_TRUE(damaged.Damaged);
    // At least two, because the damaged stroke itself may or may not be kept; only the effects
    // complete before the cut are promised.
    ASSERT_GE(damaged.Effects.size(), 2u);
    EXPECT_EQ(damaged.Effects[1]->Kind(), "ColorOverlay");
}

TEST(Lfx2ReaderTest, TheMasterSwitchOffHidesEveryEffect) {
    // Every effect is stored with "enab" true, so its final state depends on the master switch
    // alone. The second one sits in a multi list, so the switch has to reach effects found there
    // as well.
    for (const bool master : {true, false}) {
        const auto read = PsdEffectReader::ReadLfx2(
            Lfx2Block({{"masterFXSwitch", Bool(master)},
                       {"SoFi", Obj({{"enab", Bool(true)}, {"Clr ", Rgb(255, 255, 0)}}, "SoFi")},
                       {"frameFXMulti", List({Obj({{"enab", Bool(true)}, {"Sz  ", UntF(4, "#Pxl")}}, "FrFX")})}}));
        ASSERT_EQ(read.Effects.size(), 2u);
        for (const auto& e : read.Effects) EXPECT_EQ(e->Enabled(), master) << e->Kind();
        // The effects themselves are kept for saving back.
        EXPECT_EQ(read.Effects[0]->Color(), (Rgba{255, 255, 0, 255}));
        EXPECT_EQ(read.Effects[1]->Size(), 4);
    }
}

TEST(Lfx2ReaderTest, TracesReadingsOnlyWhenAsked) {
    // The second key ends in an escape character. It is thus not the known shadow key, which is
    // why the trace reports effects=0, and the character must appear as \x1B in the trace so that
    // file data cannot send control codes to a terminal.
    const std::vector<uint8_t> block = Lfx2Block({{"masterFXSwitch", Bool(true)}, {"DrSh\x1b", Obj({})}});
    struct Case {
        const char* Zamo;
        const char* Legacy;
        bool Traced;
    };
    // The first variable decides whenever it is set: "0" silences the trace even if the second one
    // is "1". The second counts only when the first is absent.
    for (const Case& c :
         {Case{"1", nullptr, true}, Case{"0", "1", false}, Case{nullptr, "1", true}, Case{nullptr, nullptr, false}}) {
        // Both variables are set or removed in each round, so nothing is left from the round
        // before. The rounds switch the trace on and off within one process, so the reader must
        // look at the variables on each call and not remember the first answer.
        c.Zamo ? setenv("ZAMO_PSD_TRACE", c.Zamo, 1) : unsetenv("ZAMO_PSD_TRACE");
        c.Legacy ? setenv("DURV_PSD_TRACE", c.Legacy, 1) : unsetenv("DURV_PSD_TRACE");
        testing::internal::CaptureStderr();
        PsdEffectReader::ReadLfx2(block);
        const std::string trace = testing::internal::GetCapturedStderr();
        // Two entries are counted although none became an effect. The offset is 8 because the
        // descriptor body starts after the first eight bytes of the block.
        EXPECT_EQ(trace.find("[psd-lfx2] offset=8 named=true entries=2 keys=masterFXSwitch,DrSh\\x1B effects=0") !=
                      std::string::npos,
                  c.Traced)
            << trace;
        if (!c.Traced) {
            EXPECT_TRUE(trace.empty()) << trace;
        }
    }
    // The environment belongs to the whole process, so later tests would print traces if the
    // variables stayed set.
    unsetenv("ZAMO_PSD_TRACE");
    unsetenv("DURV_PSD_TRACE");
}

}  // namespace
}  // namespace zamo::psd
