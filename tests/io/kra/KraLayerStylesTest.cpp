/*
 * Checks that layer styles survive the way into the ASL library of a .kra file and back, and that
 * what is written draws in Krita as it draws here. KraAslDescriptorWriter turns records into
 * bytes, EffectObject parses one written record for its keys and values, and
 * KraEffectReader::ParseAslStyles reads a whole library. Later tests carry whole documents through
 * KraExporter and KraImporter. Where Krita draws differently, converted values are written with
 * the originals under extra keys beside them; some tests spoil those keys in the bytes, so that
 * the file reads as one of Krita's own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <tuple>
#include <variant>

#include "composite/CompositeOps.h"
#include "core/Errors.h"
#include "document/BlendModes.h"
#include "document/Contours.h"
#include "document/GradientStopOrder.h"
#include "fx/EffectGenerators.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraAslDescriptorWriter.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraImporter.h"
#include "io/kra/KraLayerStyles.h"
#include "io/psd/PsdEffectFields.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;
// The canvas of the documents that Export builds, and the size of the layers that StyledLayer
// makes.
constexpr int32_t W = 8;
constexpr int32_t H = 6;

// The byte layout of an ASL file, spelled out for the expected bytes.
struct Layout {
    // The bytes appended so far. Each method adds at the end and returns the same object, so a
    // chain of calls reads in the order of the file.
    Bytes b;
    // High byte first, as in the whole format: U16(3) appends 00 03. Bits above the low sixteen
    // are dropped by the casts, which U32 avoids by splitting its value into two halves.
    Layout& U16(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Layout& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    Layout& Ascii(std::string_view text) {
        b.insert(b.end(), text.begin(), text.end());
        return *this;
    }
    // A key of four characters is written after a length of 0, a key of another size after its
    // real length: Lefx becomes 00 00 00 00 and its four letters, documentMode becomes 00 00 00 0C
    // and its twelve. Short keys must therefore be given with their padding spaces, since "Nm"
    // without them would be written with a length of 2.
    Layout& Key(std::string_view key) {
        return U32(key.size() == 4 ? 0 : static_cast<uint32_t>(key.size())).Ascii(key);
    }
    // The count includes the closing zero: "ab" gives 3, then 0061 0062 0000, and an empty text
    // gives 1 and 0000. The cast to uint8_t keeps a negative char from being sign-extended into
    // the high byte.
    Layout& Text(std::string_view ascii) {
        U32(static_cast<uint32_t>(ascii.size() + 1));
        for (const char c : ascii) U16(static_cast<uint8_t>(c));
        return U16(0);
    }
    // The bits of the double go out high half first: 100 is 40 59 followed by six zero bytes.
    Layout& Double(double v) {
        const auto bits = std::bit_cast<uint64_t>(v);
        return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
    }
    // An empty-named descriptor header.
    Layout& Object(std::string_view classId, uint32_t count) { return Text("").Key(classId).U32(count); }
};

TEST(KraLayerStylesTest, AColourOverlayIsWrittenByteForByteAndReadBack) {
    ColorOverlayStyle overlay;
    overlay.Enabled = true;
    overlay.Opacity = 0.5f;
    overlay.Color = {255, 0, 128, 255};
    overlay.BlendMode = "Multiply";
    const std::vector<KraAslStyleSource> sources = {{"ab", {overlay}}};
    const Bytes file = KraAslDescriptorWriter::WriteAslStyles(sources);

    // The block is built apart from the file header because its length has to stand in front of
    // it. The number given to each Object is the count of items that follow at that level, so
    // adding or removing a line below means changing the count of the object it belongs to.
    Layout block;
    block.U32(16).Object("null", 2);
    block.Key("Nm  ").Ascii("TEXT").Text("");
    block.Key("Idnt").Ascii("TEXT").Text("ab");
    block.U32(16).Object("Styl", 2);
    block.Key("documentMode").Ascii("Objc").Object("documentMode", 0);
    // Three items: the scale, the master switch and the single effect. EffectObject relies on this
    // order when it takes the third key as the effect.
    block.Key("Lefx").Ascii("Objc").Object("Lefx", 3);
    block.Key("Scl ").Ascii("UntF").Ascii("#Prc").Double(100);
    block.Key("masterFXSwitch").Ascii("bool").Ascii("\1");
    block.Key("SoFi").Ascii("Objc").Object("SoFi", 4);
    block.Key("enab").Ascii("bool").Ascii("\1");
    block.Key("Md  ").Ascii("enum").Key("BlnM").Key("Mltp");
    block.Key("Opct").Ascii("UntF").Ascii("#Prc").Double(50);
    // Three components and no alpha: the 255 expected for alpha after reading comes from the
    // reader, not from the file.
    block.Key("Clr ").Ascii("Objc").Object("RGBC", 3);
    block.Key("Rd  ").Ascii("doub").Double(255);
    block.Key("Grn ").Ascii("doub").Double(0);
    block.Key("Bl  ").Ascii("doub").Double(128);
    Layout expected;
    // The header takes 20 bytes: the signature at offsets 2 to 5, the number of styles at 12 to 15
    // and the length of the first block at 16 to 19. The tests of damaged libraries further down
    // patch these same offsets. The length is that of the block alone; the zero bytes that fill
    // the file up to a multiple of four are not counted in it.
    expected.U16(2).Ascii("8BSL").U16(3).U32(0).U32(1).U32(static_cast<uint32_t>(block.b.size()));
    expected.b.insert(expected.b.end(), block.b.begin(), block.b.end());
    while (expected.b.size() % 4) expected.b.push_back(0);
    EXPECT_EQ(file, expected.b);

    const std::vector<KraAslStyleEntry> read = KraEffectReader::ParseAslStyles(file);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Uuid, "ab");
    ASSERT_EQ(read[0].Effects.size(), 1u);
    const LayerEffect& effect = *read[0].Effects[0];
    EXPECT_EQ(effect.Kind(), "ColorOverlay");
    EXPECT_TRUE(effect.Enabled());
    EXPECT_EQ(effect.BlendMode(), BlendMode::Multiply);
    EXPECT_FLOAT_EQ(effect.Opacity(), 0.5f);
    EXPECT_EQ(effect.Color(), (Rgba{255, 0, 128, 255}));
}

TEST(KraLayerStylesTest, TheLibraryRefusesEntriesWithoutStylesOrIdentifier) {
    // The first entry is good and the second is empty, so a check of the first entry alone would
    // not pass here.
    const std::vector<KraAslStyleSource> noStyle = {{"a", {ColorOverlayStyle{}}}, {"b", {}}};
    // The identifier is a single space: a blank one is refused like a missing one.
    const std::vector<KraAslStyleSource> blank = {{" ", {ColorOverlayStyle{}}}};
    const struct {
        // The spans only point into the two vectors above, which therefore have to outlive the
        // table. The last row is an empty span, for a call without entries.
        std::span<const KraAslStyleSource> sources;
        std::string message;
    } cases[] = {
        {noStyle, "Every ASL style entry must carry at least one style"},
        {blank, "Every ASL style entry must carry a uuid"},
        {{}, "At least one ASL style entry is required"},
    };
    for (const auto& c : cases) {
        try {
            KraAslDescriptorWriter::WriteAslStyles(c.sources);
            // Reached just when the call returned without throwing, which would otherwise go
            // unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.ParamName(), "stylesPerLayer");
        }
    }
}

// The effect object one record becomes, read by the descriptor parser.
psd::DescriptorStructure EffectObject(const LayerStyle& style) {
    // The block has no file header. It holds a version word, the descriptor with the name and
    // identifier, a second version word and the style descriptor, so the cursor starts at 4 to
    // step over the first word, and ReadU32 steps over the second.
    const std::vector<LayerStyle> styles = {style};
    const Bytes block = KraAslDescriptorWriter::BuildStyleBlock("x", styles);
    psd::SliceCursor cursor(block, 4);
    // Read for its effect on the cursor: the length of this descriptor is not stored, so the style
    // descriptor is found by parsing through it.
    psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    cursor.ReadU32();
    const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
    // Ending exactly at the size shows that the counts in the block agree with the items written
    // and that nothing trails them.
    EXPECT_EQ(cursor.Position(), block.size());
    const psd::DescriptorStructure* lefx = styl.Child("Lefx");
    EXPECT_TRUE(lefx && lefx->Keys.size() == 3);
    // A failed EXPECT does not leave the function, and a fatal ASSERT cannot be used in one that
    // returns a value. The explicit return keeps the lines below from following a null pointer or
    // indexing a key that is not there.
    if (!lefx || lefx->Keys.size() != 3) return {};
    const psd::DescriptorStructure* effect = lefx->Child(lefx->Keys[2]);
    EXPECT_EQ(std::string(effect->ClassId.begin(), effect->ClassId.end()), lefx->Keys[2]);
    // Returned as a copy, since the parsed tree it lies in ends with this function. Callers that
    // follow Child into the result must copy what they need within the same statement, or keep the
    // result in a variable.
    return *effect;
}

// Joins the keys with commas in the order of the file. Padding spaces stay, so expected lists
// spell "Md  " and "Scl " in full.
std::string Keys(const psd::DescriptorStructure& d) {
    std::string keys;
    for (const std::string& key : d.Keys) keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

GradientPtr MakeGradient(uint32_t type) {
    auto g = std::make_shared<GradientDef>();
    // Locations run from 0 to 4096. Colours and midpoints differ from stop to stop, so that a
    // swapped or dropped one shows. The last midpoint has no following stop and so no span to
    // shape.
    g->ColorStops = {{0, {10, 20, 30, 255}}, {2048, {200, 100, 50, 255}}, {4096, {0, 0, 255, 255}}};
    g->ColorStopMidpoints = {40, 60, 50};
    // 21 is one of the bytes whose exact percentage reads back one lower.
    g->TransparencyStops = {{0, 255}, {2048, 21}, {4096, 0}};
    g->TransparencyStopMidpoints = {30, 50, 50};
    g->GradientType = type;
    return g;
}

TEST(KraLayerStylesTest, EachKindWritesItsItemsInOrder) {
    // A gradient without stops counts as no gradient: the outer glow given this one is expected to
    // write its colour, Clr, and neither Grad nor zamoGrad.
    const GradientPtr noStops = std::make_shared<GradientDef>();
    OuterGlowStyle outer;
    outer.Gradient = noStops;
    InnerGlowStyle inner;
    inner.Gradient = MakeGradient(0);
    BevelEmbossStyle plain;
    BevelEmbossStyle full;
    full.UseShape = full.UseTexture = true;
    StrokeStyle colour;
    StrokeStyle gradient;
    gradient.FillType = "gradient";
    StrokeStyle pattern;
    pattern.FillType = "Pattern";
    // The lists pin the order as well as the presence of the items. The outer glow has Nose before
    // ShdN and the inner glow the reverse, and a bevel without a texture still writes useTexture
    // while it leaves useShape out.
    const struct {
        const char* what;
        LayerStyle style;
        std::string keys;
    } cases[] = {
        {"drop shadow", DropShadowStyle{}, "enab,Md  ,Clr ,Opct,uglg,lagl,Dstn,Ckmt,blur,Nose,AntA,TrnS,layerConceals"},
        {"inner shadow", InnerShadowStyle{}, "enab,Md  ,Clr ,Opct,uglg,lagl,Dstn,Ckmt,blur,Nose,AntA,TrnS"},
        {"outer glow without stops", outer,
         "enab,Md  ,Clr ,Opct,GlwT,Ckmt,blur,Nose,ShdN,AntA,TrnS,Inpr,zamoRnge,Rvrs"},
        // The stops it was made of follow those given to Krita.
        {"inner glow with a gradient", inner,
         "enab,Md  ,Grad,zamoGrad,Opct,GlwT,Ckmt,blur,ShdN,Nose,AntA,glwS,TrnS,Inpr,zamoRnge,Rvrs"},
        {"plain bevel", plain,
         "enab,hglM,hglC,hglO,sdwM,sdwC,sdwO,bvlT,bvlS,uglg,lagl,Lald,srgR,blur,bvlD,TrnS,antialiasGloss,Sftn,zamoBevl,"
         "useTexture"},
        {"bevel with contour and texture", full,
         "enab,hglM,hglC,hglO,sdwM,sdwC,sdwO,bvlT,bvlS,uglg,lagl,Lald,srgR,blur,bvlD,TrnS,antialiasGloss,Sftn,zamoBevl,"
         "useShape,MpgS,AntA,Inpr,useTexture,InvT,Algn,Scl ,textureDepth,Ptrn,phase"},
        {"satin", SatinStyle{}, "enab,Md  ,Clr ,AntA,Invr,Opct,lagl,Dstn,blur,MpgS"},
        {"colour overlay", ColorOverlayStyle{}, "enab,Md  ,Opct,Clr "},
        {"gradient overlay", GradientOverlayStyle{}, "enab,Md  ,Opct,Grad,zamoGrad,Angl,Type,Rvrs,Algn,Scl ,Ofst,Dthr"},
        {"pattern overlay", PatternOverlayStyle{}, "enab,Md  ,Opct,Ptrn,Scl ,Angl,Algn,phase"},
        {"colour stroke", colour, "enab,Styl,PntT,Md  ,Opct,Sz  ,Clr "},
        {"gradient stroke", gradient, "enab,Styl,PntT,Md  ,Opct,Sz  ,Grad,zamoGrad,Angl,Type,Rvrs,Scl ,Algn,Ofst,Dthr"},
        {"pattern stroke", pattern, "enab,Styl,PntT,Md  ,Opct,Sz  ,Ptrn,Scl ,Angl,Lnkd,phase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Keys(EffectObject(c.style)), c.keys);
    }
}

TEST(KraLayerStylesTest, ValuesAreClampedAndChoicesBecomeTheirKeys) {
    using namespace psd::DescriptorAccessors;
    // Opacities outside 0 to 1 are held to the ends of the percentage: 1.5 is written as 100 and
    // -0.2 as 0.
    ColorOverlayStyle over;
    over.Opacity = 1.5f;
    ColorOverlayStyle under;
    under.Opacity = -0.2f;
    under.BlendMode = "Pass Through";
    DropShadowStyle noisy;
    noisy.Noise = 150;
    OuterGlowStyle narrow;
    narrow.Range = 0;
    BevelEmbossStyle hard;
    // Spaces and case in these names do not matter: "Chisel Hard", "Pillow Emboss" and "DOWN"
    // still find their keys, and RoundTrips uses "PillowEmboss" without the space.
    hard.Technique = "Chisel Hard";
    hard.Style = "Pillow Emboss";
    hard.Direction = "DOWN";
    BevelEmbossStyle stroked;
    stroked.Style = "Stroke Emboss";
    stroked.Technique = "Chisel Soft";
    StrokeStyle lower;
    lower.FillType = "gradient";
    lower.Position = "outside";
    InnerGlowStyle centre;
    centre.Technique = "SOFTER";
    centre.Source = "center";
    GradientOverlayStyle radial;
    // The type of the gradient is taken when there is one, and the type in the record when there
    // is none, as with the diamond below.
    radial.Gradient = MakeGradient(1);
    GradientOverlayStyle diamond;
    diamond.GradientType = 4;
    // Krita blurs a shadow and a glow less and draws a stroke a pixel
    // narrower: it is given the size it draws alike, a gradient glow's as a
    // glow of a colour's.
    StrokeStyle thin;
    thin.Size = 3;
    DropShadowStyle small, mid;
    // The shadow sizes do not follow a single factor: 2 stays 2 and 4 becomes 5, while 6 and 20
    // grow by half to 9 and 30. The tests therefore need a small, a middle and a large size. The
    // inner glow grows by a quarter, 6 to 7.5, and the stroke by one pixel, 3 to 4.
    small.Size = 2, mid.Size = 4;
    DropShadowStyle drop;
    drop.Size = 6;
    InnerShadowStyle broad;
    broad.Size = 20;
    InnerGlowStyle glowing;
    glowing.Size = 6;
    OuterGlowStyle outside;
    outside.Size = 10;
    OuterGlowStyle graded;
    graded.Size = 20;
    graded.Gradient = MakeGradient(0);
    const struct {
        const char* what;
        LayerStyle style;
        std::string key;
        // A double stands for a number with a unit, a string for the key of an enumerated value.
        std::variant<double, std::string> value;
    } cases[] = {
        {"opacity above 1", over, "Opct", 100.0},
        {"opacity below 0", under, "Opct", 0.0},
        {"blend outside the vocabulary", under, "Md  ", "Nrml"},
        {"drop shadow noise", noisy, "Nose", 100.0},
        {"outer glow range", narrow, "Inpr", 1.0},
        {"bevel technique with a space", hard, "bvlT", "PrBL"},
        {"bevel style with a space", hard, "bvlS", "PlEb"},
        {"bevel direction in capitals", hard, "bvlD", "Out "},
        {"stroke emboss", stroked, "bvlS", "strokeEmboss"},
        {"chisel soft", stroked, "bvlT", "Slmt"},
        {"lower-case gradient stroke", lower, "PntT", "SClr"},
        {"lower-case position", lower, "Styl", "CtrF"},
        {"glow technique", centre, "GlwT", "SfBL"},
        {"glow source", centre, "glwS", "SrcC"},
        {"gradient's own type", radial, "Type", "Rdl "},
        {"record's type without a gradient", diamond, "Type", "Dmnd"},
        {"small shadow", small, "blur", 2.0},
        {"shadow between", mid, "blur", 5.0},
        {"drop shadow size", drop, "blur", 9.0},
        {"inner shadow size", broad, "blur", 30.0},
        {"inner glow size", glowing, "blur", 7.5},
        {"outer glow size", outside, "blur", 15.0},
        {"gradient outer glow size", graded, "blur", 30.0},
        {"stroke size", thin, "Sz  ", 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const psd::DescriptorStructure d = EffectObject(c.style);
        // The type held picks the accessor. The expected numbers are exact in a float, so they can
        // be compared with EXPECT_EQ; a value that is absent compares unequal and fails.
        if (const auto* number = std::get_if<double>(&c.value))
            EXPECT_EQ(DescGetUnitF32(d, c.key), *number);
        else
            EXPECT_EQ(DescGetEnum(d, c.key), std::get<std::string>(c.value));
    }

    // A pattern overlay without a pattern refers to the default one.
    const psd::DescriptorStructure pattern = EffectObject(PatternOverlayStyle{});
    EXPECT_EQ(DescGetPatternText(pattern, "Ptrn", "Nm  "), "Default/orangeslices");
    EXPECT_EQ(DescGetPatternText(pattern, "Ptrn", "Idnt"), "b4a43394-d71c-11e5-b1ae-a548a96ef5f9");

    // Stops: locations capped at 4096, midpoints at 0..100, transparency as
    // a percentage of the opacity byte; a gradient overlay without a
    // gradient draws black to white.
    // (A midpoint belongs to the span from its stop to the next one.)
    auto wide = std::make_shared<GradientDef>();
    // The second location lies past the end and must come back as 4096. The opacity of 51 below is
    // 20 percent of 255 and so returns exactly.
    wide->ColorStops = {{0, {9, 9, 9, 255}}, {5000, {1, 2, 3, 255}}};
    wide->ColorStopMidpoints = {150, 50};
    wide->TransparencyStops = {{0, 255}, {9999, 51}};
    wide->TransparencyStopMidpoints = {-4, 50};
    GradientOverlayStyle clamped;
    clamped.Gradient = wide;
    // Read from the extra key, which holds the stops as they were given; the entry for Krita may
    // hold many sampled stops in place of these two. The object returned by EffectObject lives
    // until the end of the statement, long enough for the parser to build a gradient of its own.
    const GradientDef read =
        ParseGradientFromEntries(*EffectObject(clamped).Child(KraGradientSmoothing::OwnGradientKey));
    EXPECT_EQ(read.ColorStops, (std::vector<GradientColorStop>{{0, {9, 9, 9, 255}}, {4096, {1, 2, 3, 255}}}));
    EXPECT_EQ(read.ColorStopMidpoints, (std::vector<int32_t>{100, 50}));
    EXPECT_EQ(read.TransparencyStops, (std::vector<GradientTransparencyStop>{{0, 255}, {4096, 51}}));
    EXPECT_EQ(read.TransparencyStopMidpoints, (std::vector<int32_t>{0, 50}));
    // Copied out of the temporary, because the opacity stop looked up next is reached through it.
    const psd::DescriptorStructure grad = *EffectObject(GradientOverlayStyle{}).Child("Grad");
    const auto* opacity = (*DescGetList(grad, "Trns"))[0].As<psd::FieldDescriptor>();
    EXPECT_EQ(DescGetUnitF32(*opacity->Value, "Opct"), 100.0f);
    const GradientDef standard =
        ParseGradientFromEntries(*EffectObject(GradientOverlayStyle{}).Child(KraGradientSmoothing::OwnGradientKey));
    EXPECT_EQ(standard.ColorStops, GradientDef::BlackToWhite().ColorStops);
    // A single opacity stop is enough for a gradient that is opaque throughout, and the next test
    // but a few relies on that when it draws such a gradient as Krita does.
    EXPECT_EQ(standard.TransparencyStops, (std::vector<GradientTransparencyStop>{{0, 255}}));
}

// Krita takes the gradients of a file by name (overlays of unnamed
// gradients all drew with one of them): a gradient is named after its
// stops, alike wherever they are alike.
TEST(KraLayerStylesTest, GradientsAreNamedAfterTheirStops) {
    // A missing name becomes an empty string, which then fails the check of the prefix below.
    const auto nameOf = [](const LayerStyle& style) {
        return psd::DescriptorAccessors::DescGetText(*EffectObject(style).Child("Grad"), "Nm  ").value_or("");
    };
    GradientOverlayStyle overlay;
    overlay.Gradient = MakeGradient(0);
    StrokeStyle stroke;
    stroke.FillType = "gradient";
    stroke.Gradient = MakeGradient(1);
    InnerGlowStyle glow;
    glow.Gradient = MakeGradient(0);
    // A copy with one midpoint changed from 40 to 41: even so small a difference has to lead to
    // another name, or Krita would draw both overlays with one gradient.
    auto turned = std::make_shared<GradientDef>(*overlay.Gradient);
    turned->ColorStopMidpoints[0] = 41;
    GradientOverlayStyle other;
    other.Gradient = turned;
    auto faded = std::make_shared<GradientDef>(*overlay.Gradient);
    // The same for opacity: one stop goes from 21 to 120 while the colours stay.
    faded->TransparencyStops[1].Opacity = 120;
    GradientOverlayStyle fading;
    fading.Gradient = faded;
    const std::string name = nameOf(overlay);
    EXPECT_TRUE(name.starts_with("Gradient ")) << name;
    // The stroke's gradient is of type 1 and the glow's of type 0, yet the names agree: the type
    // is not part of the name.
    EXPECT_EQ(nameOf(stroke), nameOf(glow));
    EXPECT_NE(nameOf(other), name);
    EXPECT_NE(nameOf(fading), name);
    EXPECT_NE(nameOf(fading), nameOf(other));
}

// Krita moves a shadow by the offset of its whole distance rounded half away
// from zero, this system by its offset rounded half to even: where the two
// differ, Krita is given the direction of the pixels moved here at the
// nearest whole distance, with the shadow's own angle and distance beside
// them, which read back as they were.
TEST(KraLayerStylesTest, ShadowsAreWrittenWhereKritaMovesThemAsTheyMoveHere) {
    using namespace psd::DescriptorAccessors;
    // The third row in numbers: 5 pixels at 60 degrees is an offset of (-2.5, 4.33), which rounds
    // to (-2, 4) here and (-3, 4) in Krita. The direction of (-2, 4) is 63.435 degrees and its
    // length 4.47, so a distance of 4 is written. Krita then works out (-1.79, 3.58) and rounds it
    // to the wanted (-2, 4).
    const struct {
        float Angle, Distance, KritaAngle, KritaDistance;
    } cases[] = {
        {30, 2, 30, 2},         // moved (-2, 1) by both
        {0, 2.6f, 0, 3},        // (-3, 0) here, (-2, 0) there
        {60, 5, 63.435f, 4},    // (-2, 4) here, (-3, 4) there
        {120, 5, 126.870f, 5},  // (3, 4) here, (2, 4) there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Angle << " " << c.Distance);
        DropShadowStyle drop;
        drop.Angle = c.Angle, drop.Distance = c.Distance;
        InnerShadowStyle inner;
        inner.Angle = c.Angle, inner.Distance = c.Distance;
        // The shadow's own angle and distance are expected beside the written ones just when these
        // had to change; a shadow that Krita already moves alike is written without them.
        const bool moved = c.Angle != c.KritaAngle || c.Distance != c.KritaDistance;
        for (const LayerStyle& style : {LayerStyle(drop), LayerStyle(inner)}) {
            const psd::DescriptorStructure d = EffectObject(style);
            // An absent angle turns into NAN, which is near no number and so fails.
            EXPECT_NEAR(DescGetUnitF32(d, "lagl").value_or(NAN), c.KritaAngle, 1e-3);
            EXPECT_EQ(DescGetUnitF32(d, "Dstn"), c.KritaDistance);
            EXPECT_EQ(d.Find(KraShadowOffset::OwnAngleKey) != nullptr, moved);
        }
        const std::vector<KraAslStyleSource> sources = {{"s", {drop, inner}}};
        const auto read = KraEffectReader::ParseAslStyles(KraAslDescriptorWriter::WriteAslStyles(sources));
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].Effects.size(), 2u);
        for (const auto& effect : read[0].Effects) {
            // Compared exactly, for what comes back is the stored original and not a value turned
            // back by calculation.
            EXPECT_EQ(effect->Angle(), c.Angle) << effect->Kind();
            EXPECT_EQ(effect->Distance(), c.Distance) << effect->Kind();
        }
    }
    // Read from Krita, a shadow moves as Krita moves it.
    const struct {
        // The way back starts from the pixels Krita moves by: 5 at 60 degrees is (-3, 4) there,
        // whose direction is 53.130 degrees and whose length is 5. A distance of 2.6 at 0 degrees
        // is cut to 2 there. Where both move alike, as with 2 at 30 degrees, the angle and
        // distance are kept.
        float Angle, Distance, Angle2, Distance2;
    } fromKrita[] = {{0, 2.6f, 0, 2}, {60, 5, 53.130f, 5}, {30, 2, 30, 2}};
    for (const auto& c : fromKrita) {
        const KraShadowOffset::Placement here = KraShadowOffset::AsDrawnHere(c.Angle, c.Distance);
        EXPECT_NEAR(here.Angle, c.Angle2, 1e-3) << c.Angle << " " << c.Distance;
        EXPECT_NEAR(here.Distance, c.Distance2, 1e-4) << c.Angle << " " << c.Distance;
    }
}

// Krita draws a reflected overlay or stroke from its last stop at the
// centre: the flag it is given is turned, and a flag read turned back, so
// that one whose bytes say "not reversed" opens reversed.
TEST(KraLayerStylesTest, ReflectedGradientsAreWrittenAsKritaDrawsThem) {
    // Type 3 is the reflected one. A gradient of type 0 leaves the choice to the record, so 3 with
    // 0 is still reflected and its flag is turned; any other type of the gradient decides by
    // itself, so 3 with 1 is radial and its flag stays.
    const struct {
        uint32_t RecordType, GradientType;
        bool Reverse, Written;
    } cases[] = {
        {3, 3, false, true},  {3, 3, true, false},  {3, 0, false, true},  // reflected, by the record alone too
        {0, 0, true, true},   {1, 1, false, false}, {4, 4, true, true},   // the other styles as they are
        {3, 1, false, false},                                             // the gradient's radial wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.RecordType << " " << c.GradientType << " " << c.Reverse);
        GradientOverlayStyle overlay;
        overlay.GradientType = c.RecordType, overlay.Gradient = MakeGradient(c.GradientType);
        overlay.Reverse = c.Reverse;
        // A stroke's style is its gradient's.
        StrokeStyle stroke;
        stroke.FillType = "Gradient", stroke.Gradient = MakeGradient(c.GradientType);
        stroke.Reverse = c.Reverse;
        // A stroke has no type of its own to fall back on, so the expectation looks at the
        // gradient alone. In the third row the overlay is reflected and its flag turned, while the
        // stroke with the same gradient is linear and keeps its flag.
        const bool strokeWritten = c.GradientType == 3 ? !c.Reverse : c.Reverse;
        EXPECT_EQ(psd::DescriptorAccessors::DescGetBool(EffectObject(overlay), "Rvrs"), c.Written);
        EXPECT_EQ(psd::DescriptorAccessors::DescGetBool(EffectObject(stroke), "Rvrs"), strokeWritten);
        const std::vector<KraAslStyleSource> sources = {{"s", {overlay, stroke}}};
        const auto read = KraEffectReader::ParseAslStyles(KraAslDescriptorWriter::WriteAslStyles(sources));
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].Effects.size(), 2u);
        // Whatever was written, both effects have to open with the flag they started from, so the
        // reader must turn back exactly the flags the writer turned.
        for (const auto& effect : read[0].Effects) EXPECT_EQ(effect->Invert(), c.Reverse) << effect->Kind();
    }
}

// What Krita draws at t of a gradient it was given: straight runs between
// the places of its stops, where it takes the colour and the opacity (a
// single opacity stands for the whole), nothing before the first stop.
std::array<float, 4> KritaDraws(const GradientDef& written, float t) {
    // Needs at least two colour stops, sorted by location, because the stop after the chosen one
    // is read below without a check.
    const auto& colors = written.ColorStops;
    const auto& opacities = written.TransparencyStops;
    const float p = t * 4096;
    if (p < static_cast<float>(colors.front().Location)) return {0, 0, 0, 0};
    // Finds the run that p lies in and stops at the last run at the latest. With stops at 0, 2048
    // and 4096 and t = 0.75, p is 3072, i becomes 1 and f is 0.5, halfway between the second and
    // the third stop.
    size_t i = 0;
    while (i + 2 < colors.size() && static_cast<float>(colors[i + 1].Location) < p) ++i;
    const float a = static_cast<float>(colors[i].Location), b = static_cast<float>(colors[i + 1].Location);
    // Past the last stop the clamp gives 1, so the last value holds to the end. Two stops at one
    // place also give 1, which takes the later one and avoids a division by zero.
    const float f = b > a ? std::clamp((p - a) / (b - a), 0.0f, 1.0f) : 1.0f;
    std::array<float, 4> out{};
    for (size_t c = 0; c < 3; ++c)
        out[c] = colors[i].Color[c] + f * (static_cast<float>(colors[i + 1].Color[c]) - colors[i].Color[c]);
    if (opacities.size() <= 1) {
        out[3] = opacities.empty() ? 255 : opacities[0].Opacity;
    } else {
        // The index and the fraction of the colours serve the opacities too, and the locations of
        // the opacities are not read. That is right just when both lists have the same stops,
        // hence this check.
        EXPECT_EQ(opacities.size(), colors.size());
        out[3] = opacities[i].Opacity + f * (static_cast<float>(opacities[i + 1].Opacity) - opacities[i].Opacity);
    }
    return out;
}

// The furthest two samplings of [0, 1] lie apart, colour and opacity (the
// opacity alone where both are clear).
template <typename Here, typename There>
float Furthest(const Here& here, const There& there) {
    float worst = 0;
    // 513 samples with both ends included, 8 units of the 4096 apart. The result is in levels of 0
    // to 255, the largest difference in a single channel.
    for (int32_t i = 0; i <= 512; ++i) {
        const float t = static_cast<float>(i) / 512;
        const std::array<float, 4> a = here(t), b = there(t);
        // Where both are fully clear the colour cannot be seen, so the loop starts at channel 3
        // and a difference in hidden colour does not count.
        const bool clear = a[3] == 0 && b[3] == 0;
        for (size_t ch = clear ? 3 : 0; ch < 4; ++ch) worst = std::max(worst, std::abs(a[ch] - b[ch]));
    }
    return worst;
}

std::array<float, 4> DrawnHere(const GradientDef& gradient, float t) {
    const Rgba c = EffectGenerators::SampleGradient(gradient, t);
    const float opacity = EffectGenerators::SampleGradientTransparency(gradient, t);
    // The opacity goes in the fourth place, as in KritaDraws, so that Furthest can compare the two
    // by index. It comes from the transparency stops; the alpha of the sampled colour is left
    // aside.
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), opacity};
}

// Krita runs straight between stops, takes a colour and an opacity at each
// place a stop lies and draws nothing before the first: the gradient of an
// overlay, a gradient stroke or a glow is written with stops sampled from
// the eased curve drawn here, colour and opacity at the same places from 0
// to 4096, close enough that Krita lands within a level, and its own stops
// beside them come back exactly; a gradient of one value over the whole
// is written as it is. A gradient of a file Krita wrote (without those
// stops) reads as Krita draws it.
TEST(KraLayerStylesTest, GradientsAreWrittenInStopsKritaRunsStraightBetween) {
    auto two = std::make_shared<GradientDef>();
    two->ColorStops = {{0, {230, 40, 30, 255}}, {4096, {20, 60, 220, 255}}};
    auto wide = std::make_shared<GradientDef>(*two);
    // Given out of order and past the end on purpose. Midpoints belong to the stops beside them in
    // the list, so sorting must move them together.
    wide->ColorStops = {{5000, {0, 0, 0, 255}}, {0, {255, 255, 255, 255}}, {1000, {40, 200, 90, 255}}};
    wide->ColorStopMidpoints = {20, 80, 50};
    auto flat = std::make_shared<GradientDef>();
    flat->ColorStops = {{0, {7, 8, 9, 255}}, {4096, {7, 8, 9, 255}}};
    // Stops inside the ends, opacities elsewhere than the colours, fading
    // where the colour is one.
    auto inside = std::make_shared<GradientDef>(*two);
    inside->ColorStops = {{1024, {230, 40, 30, 255}}, {3072, {20, 60, 220, 255}}};
    auto apart = std::make_shared<GradientDef>(*two);
    apart->TransparencyStops = {{0, 255}, {1500, 40}, {4096, 200}};
    // The colour is the same throughout and the opacity falls from 255 to 0: the opacity alone is
    // enough to make a gradient one that has to be sampled.
    auto fading = std::make_shared<GradientDef>(*flat);
    fading->TransparencyStops = {{0, 255}, {4096, 0}};
    // Its own stops come back as the gradient is written, capped at 4096.
    std::vector<GradientColorStop> capped = wide->ColorStops;
    // The first entry of the list is the one at 5000. The expected list keeps the unsorted order,
    // since the stops come back as they were given apart from the cap.
    capped[0].Location = 4096;
    const struct {
        const char* Name;
        GradientPtr Gradient;
        bool Sampled;
        std::vector<GradientColorStop> Back;
    } cases[] = {{"two stops", two, true, two->ColorStops},
                 {"three stops with midpoints", MakeGradient(0), true, MakeGradient(0)->ColorStops},
                 {"unsorted, past the end", wide, true, capped},
                 {"inside the ends", inside, true, inside->ColorStops},
                 {"opacities apart", apart, true, apart->ColorStops},
                 {"one colour fading", fading, true, fading->ColorStops},
                 {"one value", flat, false, flat->ColorStops}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GradientOverlayStyle overlay;
        overlay.Gradient = c.Gradient;
        StrokeStyle stroke;
        stroke.FillType = "Gradient", stroke.Gradient = c.Gradient;
        InnerGlowStyle glow;
        glow.Gradient = c.Gradient;
        // The reference is drawn from sorted stops, because the samplers are compared along t from
        // one end to the other and one of the gradients above is not in order.
        const GradientPtr sorted = GradientStopOrder::SortedForSampling(c.Gradient);
        for (const LayerStyle& style : {LayerStyle(overlay), LayerStyle(stroke), LayerStyle(glow)}) {
            const psd::DescriptorStructure d = EffectObject(style);
            // Reads the gradient Krita is given, with its sampled stops, and not the original ones
            // under the extra key.
            const GradientDef written = psd::DescriptorAccessors::ParseGradientFromEntries(d);
            EXPECT_EQ(d.Child(KraGradientSmoothing::OwnGradientKey) != nullptr, c.Sampled);
            EXPECT_LE(Furthest([&](float t) { return DrawnHere(*sorted, t); },
                               [&](float t) { return KritaDraws(written, t); }),
                      1.0f);
            const std::vector<KraAslStyleSource> sources = {{"s", {style}}};
            Bytes bytes = KraAslDescriptorWriter::WriteAslStyles(sources);
            const auto read = KraEffectReader::ParseAslStyles(bytes);
            ASSERT_EQ(read.size(), 1u);
            ASSERT_EQ(read[0].Effects.size(), 1u);
            EXPECT_EQ(read[0].Effects[0]->Gradient()->ColorStops, c.Back);
            const std::string_view key = KraGradientSmoothing::OwnGradientKey;
            // A descriptor key lies in the file as plain characters, so it can be found by a
            // search of the bytes.
            const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
            ASSERT_EQ(at != bytes.end(), c.Sampled);
            // A gradient written as it is has no extra key. The search then ended at the end of
            // the bytes, and the write below would fall outside them.
            if (!c.Sampled) continue;
            *(at + 4) = 'X';
            // The overwritten character turns zamoGrad into a key of the same length that the
            // reader does not know. Lengths and counts still hold, so the library parses as before
            // and the gradient has to be worked out from the stops meant for Krita.
            const auto krita = KraEffectReader::ParseAslStyles(bytes);
            ASSERT_EQ(krita.size(), 1u);
            // Within half a level more: the stops that hold the runs
            // straight here are whole levels too.
            const GradientDef& back = *krita[0].Effects[0]->Gradient();
            EXPECT_LE(
                Furthest([&](float t) { return DrawnHere(back, t); }, [&](float t) { return KritaDraws(written, t); }),
                1.5f);
        }
    }
}

// Glows, diamond gradients and bevels of this system's files come back as
// they were written; without the keys beside them (the file is Krita's)
// glows start over past their range, inner glows draw softly, diamonds draw
// linear and bevels draw Krita's relief, as Krita draws them.
TEST(KraLayerStylesTest, GlowsDiamondsAndBevelsOfKritaFilesDrawAsKritaDrawsThem) {
    OuterGlowStyle outer;
    InnerGlowStyle inner;
    // Read back, "Precise" is the technique ChiselHard, which is what the check below expects
    // while the extra keys are intact; a glow taken for one of Krita's becomes Smooth instead.
    inner.Technique = "Precise";
    GradientOverlayStyle overlay;
    overlay.Gradient = MakeGradient(static_cast<uint32_t>(GradientStyle::Diamond));
    StrokeStyle stroke;
    stroke.FillType = "Gradient", stroke.Gradient = overlay.Gradient;
    const BevelEmbossStyle bevel;
    const std::vector<KraAslStyleSource> sources = {{"s", {outer, inner, overlay, stroke, bevel}}};
    Bytes bytes = KraAslDescriptorWriter::WriteAslStyles(sources);
    // Runs twice over the same library, first untouched and then with its keys spoiled. The kind
    // of each effect decides which checks apply; the bevel flag is checked on all five, so that it
    // cannot appear on an effect that is no bevel.
    const auto check = [](const std::vector<KraAslStyleEntry>& read, bool krita) {
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].Effects.size(), 5u);
        for (const auto& effect : read[0].Effects) {
            SCOPED_TRACE(effect->Kind());
            if (effect->Kind() == "OuterGlow" || effect->Kind() == "InnerGlow") {
                EXPECT_EQ(effect->KritaGlow(), krita);
            }
            EXPECT_EQ(effect->KritaBevel(), krita && effect->Kind() == "BevelEmboss");
            if (effect->Kind() == "InnerGlow") {
                EXPECT_EQ(effect->Technique(), krita ? Technique::Smooth : Technique::ChiselHard);
            }
            if (effect->Kind() == "GradientOverlay" || effect->Kind() == "Stroke") {
                EXPECT_EQ(effect->Gradient()->GradientType,
                          static_cast<uint32_t>(krita ? GradientStyle::Linear : GradientStyle::Diamond));
            }
        }
    };
    check(KraEffectReader::ParseAslStyles(bytes), false);
    // Five keys are expected: one range in each of the two glows, one diamond in the overlay and
    // one in the stroke, and one relief in the bevel. The count guards the second check, which
    // would prove little if a key had been missed.
    int taken = 0;
    // Each key is spoiled wherever it occurs. A search may start again from the same place,
    // because the changed fifth character no longer lets that place match.
    for (const std::string_view key :
         {std::string_view(KraGlowRange::OwnRangeKey), std::string_view(KraGradientDirection::OwnDiamondKey),
          std::string_view(KraBevelRelief::OwnBevelKey)})
        for (auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end()); at != bytes.end();
             at = std::search(at, bytes.end(), key.begin(), key.end()))
            *(at + 4) = 'X', ++taken;
    EXPECT_EQ(taken, 5);
    check(KraEffectReader::ParseAslStyles(bytes), true);
}

// Krita spans a gradient stroke over its layer's box, this system over the
// box widened by the part of the stroke outside it: the scale Krita is given
// spans it as far (for a 48 x 48 box and a stroke of 8 outside, 64 pixels
// against 48 across; at an angle, by the side the gradient's line meets
// first), and turns back exactly; other strokes keep their scale.
TEST(KraLayerStylesTest, GradientStrokesAreScaledToSpanAsTheySpanHere) {
    // The second row runs upwards, so the height counts: 30 pixels and 8 on either side are 46,
    // and the scale is 80 * 46 / 30. A centred stroke has half its size outside, so 48 becomes 56.
    // In the fourth row, at 30 degrees on a box of 100 x 20, the line meets the long sides first,
    // so the height is taken again: 36 against 20. The last three rows keep their scale.
    const struct {
        StrokePosition Position;
        StrokeFillType Fill;
        bool Aligned;
        float Angle, Scale;
        int64_t Width, Height;
        double Krita;
    } cases[] = {
        {StrokePosition::Outside, StrokeFillType::Gradient, true, 0, 100, 48, 48, 100.0 * 64 / 48},
        {StrokePosition::Outside, StrokeFillType::Gradient, true, 90, 80, 48, 30, 80.0 * 46 / 30},
        {StrokePosition::Center, StrokeFillType::Gradient, true, 45, 100, 48, 48, 100.0 * 56 / 48},
        {StrokePosition::Outside, StrokeFillType::Gradient, true, 30, 150, 100, 20, 150.0 * 36 / 20},
        {StrokePosition::Inside, StrokeFillType::Gradient, true, 0, 100, 48, 48, 100},
        {StrokePosition::Outside, StrokeFillType::Color, true, 0, 100, 48, 48, 100},
        {StrokePosition::Outside, StrokeFillType::Gradient, false, 0, 100, 48, 48, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Position) << " " << c.Angle << " " << c.Width);
        LayerEffect stroke;
        stroke.SetKind("Stroke");
        stroke.SetPosition(c.Position), stroke.SetFillType(c.Fill), stroke.SetAlignWithLayer(c.Aligned);
        stroke.SetSize(8), stroke.SetAngle(c.Angle), stroke.SetScale(c.Scale);
        const float krita = KraStrokeGradient::AsKritaDraws(stroke, c.Width, c.Height);
        EXPECT_NEAR(krita, c.Krita, 1e-3);
        // The converted scale is put into the same effect and turned back with the same box. The
        // result is compared exactly, so converting back and forth must not let the scale drift.
        stroke.SetScale(krita);
        EXPECT_EQ(KraStrokeGradient::AsDrawnHere(stroke, c.Width, c.Height), c.Scale);
    }
}

// Krita draws nothing before the first stop of a gradient it wrote and
// straight runs between its stops; this system draws the first value there
// and eases the runs, so such a gradient opens as one that draws as Krita's.
TEST(KraLayerStylesTest, KritaGradientsDrawClearBeforeTheirFirstStop) {
    GradientDef krita;
    // The first stop lies at 205 of 4096, about a twentieth of the way, so everything before it
    // has to stay clear. The opacities below use the same three places, as KritaDraws requires.
    krita.ColorStops = {{205, {249, 229, 0, 255}}, {1434, {111, 21, 108, 255}}, {3891, {0, 40, 116, 255}}};
    krita.ColorStopMidpoints = {50, 50};
    krita.TransparencyStops = {{205, 255}, {1434, 255}, {3891, 128}};
    const GradientDef here = KraGradientSmoothing::AsDrawnHere(krita);
    EXPECT_LE(Furthest([&](float t) { return DrawnHere(here, t); }, [&](float t) { return KritaDraws(krita, t); }),
              1.5f);
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(here, 0.0f), 0);
    // The last stop lies at 3891, yet its opacity of 128 has to hold on to the end: just the part
    // before the first stop is cleared.
    EXPECT_EQ(EffectGenerators::SampleGradientTransparency(here, 1.0f), 128);
    // A gradient from 0 to 4096 keeps its ends.
    GradientDef whole;
    whole.ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    EXPECT_LE(Furthest([&](float t) { return DrawnHere(KraGradientSmoothing::AsDrawnHere(whole), t); },
                       [&](float t) { return KritaDraws(whole, t); }),
              1.5f);
}

TEST(KraLayerStylesTest, EveryBlendLabelOfTheVocabularyComesBack) {
    // Goes by number over the enumeration. A mode added after 27 is not covered until this bound
    // is raised.
    for (int32_t m = 0; m <= 27; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        // Left out because the writer puts it down as Nrml, as tested above, and so its label
        // cannot come back.
        if (mode == BlendMode::PassThrough) continue;
        SCOPED_TRACE(BlendModes::Label(mode));
        ColorOverlayStyle overlay;
        overlay.BlendMode = BlendModes::Label(mode);
        const std::vector<KraAslStyleSource> sources = {{"s", {overlay}}};
        const auto read = KraEffectReader::ParseAslStyles(KraAslDescriptorWriter::WriteAslStyles(sources));
        ASSERT_EQ(read.size(), 1u);
        const std::optional<LayerStyle> style = KraImporter::EffectToLayerStyle(*read[0].Effects[0]);
        ASSERT_TRUE(style && std::holds_alternative<ColorOverlayStyle>(*style));
        EXPECT_EQ(std::get<ColorOverlayStyle>(*style).BlendMode, overlay.BlendMode);
    }
}

// Field-by-field equality of two records: floats within rounding, contours
// and gradients by content (they are shared objects, compared by identity
// otherwise).
bool Same(float a, float b) { return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(a)); }
// Both coordinates go through the comparison of floats, which allows 1e-4 up to a magnitude of 1
// and grows in proportion beyond it: a value of 300 may be off by 0.03.
bool Same(const PointF& a, const PointF& b) { return Same(a.X, b.X) && Same(a.Y, b.Y); }
// Two null pointers are equal, a null and a contour are not. The name is compared along with the
// points, so a contour that loses its name is reported.
bool Same(const ContourPtr& a, const ContourPtr& b) {
    if (!a || !b) return !a && !b;
    if (a->Name != b->Name || a->Points.size() != b->Points.size()) return false;
    for (size_t i = 0; i < a->Points.size(); ++i)
        if (!Same(a->Points[i], b->Points[i])) return false;
    return true;
}
// Stops, midpoints, type and noise settings are compared exactly, without the tolerance for
// floats, so a stop off by one level or one unit of location counts as a difference.
bool Same(const GradientPtr& a, const GradientPtr& b) {
    if (!a || !b) return !a && !b;
    return a->ColorStops == b->ColorStops && a->ColorStopMidpoints == b->ColorStopMidpoints &&
           a->TransparencyStops == b->TransparencyStops &&
           a->TransparencyStopMidpoints == b->TransparencyStopMidpoints && a->GradientType == b->GradientType &&
           a->Noise == b->Noise;
}
// Takes the fields that have no overload of their own, such as strings, colours and flags. For a
// float, a point, a contour or a gradient the plain functions above are the better match. They
// must stay declared before Differences: for a built-in type such as float, a template finds just
// the functions declared ahead of it.
template <typename T>
bool Same(const T& a, const T& b) {
    return a == b;
}

// Runs through the fields from left to right and names those that differ by their index, for
// instance " field 0 field 3". An empty string means equal, which lets a failed test print what
// was lost.
template <typename Tuple, size_t... I>
std::string Differences(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
    std::string out;
    ((out += Same(std::get<I>(a), std::get<I>(b)) ? "" : " field " + std::to_string(I)), ...);
    return out;
}

// The kinds are compared first, because std::get on the other record would throw if it held
// another kind. The index in the result is the position of the field in Tie of that kind.
std::string Differences(const LayerStyle& a, const LayerStyle& b) {
    if (a.index() != b.index()) return "another kind";
    return std::visit(
        [&](const auto& x) {
            const auto& y = std::get<std::decay_t<decltype(x)>>(b);
            using Tie = decltype(x.Tie());
            return Differences(x.Tie(), y.Tie(), std::make_index_sequence<std::tuple_size_v<Tie>>());
        },
        a);
}

// One record to send through a file, with the change that turns it into what is expected back. The
// label is more than a message: the test also picks the records of its combined layer by it.
struct RoundTrip {
    const char* what;
    LayerStyle in;
    // What the file does not carry, or the reader does not take back.
    std::function<void(LayerStyle&)> lost;
};

// A case whose record must return whole gets the function none. The others edit a copy of the
// input, and each such edit states a loss that is accepted; any other difference fails the test.
std::vector<RoundTrip> RoundTrips() {
    const auto cone = std::make_shared<const ContourCurve>(ContourCurve{"Cone", {{0, 0}, {0.5f, 1}, {1, 0}}});
    const GradientPtr gradient = MakeGradient(0);
    std::vector<RoundTrip> cases;
    auto none = [](LayerStyle&) {};

    DropShadowStyle drop;
    drop.Enabled = true, drop.Opacity = 0.75f, drop.Angle = 120, drop.Distance = 5, drop.Spread = 10, drop.Size = 7;
    drop.Color = {1, 2, 3, 255}, drop.BlendMode = "Multiply", drop.Noise = 12, drop.AntiAlias = true;
    drop.KnockOut = true, drop.Contour = cone;
    cases.push_back({"drop shadow", drop, none});

    // Enabled is not set here. A switched-off record must still be written and read with its
    // settings, and must then not be drawn.
    InnerShadowStyle innerShadow;
    innerShadow.Opacity = 0.4f, innerShadow.Angle = -30, innerShadow.Distance = 3, innerShadow.Spread = 20;
    innerShadow.Size = 9, innerShadow.Color = {200, 10, 10, 255}, innerShadow.BlendMode = "Linear Burn";
    innerShadow.Noise = 5, innerShadow.AntiAlias = true, innerShadow.Contour = cone;
    cases.push_back({"inner shadow, disabled", innerShadow, none});

    OuterGlowStyle outer;
    outer.Enabled = true, outer.Opacity = 0.6f, outer.Spread = 15, outer.Size = 20, outer.Color = {255, 255, 190, 255};
    outer.BlendMode = "Screen", outer.Technique = "Precise", outer.Range = 40, outer.Jitter = 8, outer.Noise = 3;
    outer.AntiAlias = true, outer.Reverse = true, outer.Contour = cone;
    cases.push_back({"outer glow", outer, none});

    // A noise gradient keeps its settings; a glow filled with one holds no
    // colour of its own in the file.
    auto noisy = std::make_shared<GradientDef>();
    noisy->Noise = GradientNoise{-913, 3500, GradientNoiseModel::Lab, {5, 10, 0, 20}, {95, 60, 100, 80}, true, true};
    // Copied from the plain outer glow, so every setting that returned there has to return here
    // too, apart from the colour.
    OuterGlowStyle noiseGlow = outer;
    noiseGlow.Gradient = noisy;
    noiseGlow.Contour = std::make_shared<const ContourCurve>(ContourCurve{"", {{0, 0.2f}, {0.35f, 0.9f}, {1, 1}}});
    cases.push_back({"outer glow with a noise gradient and an unnamed contour", noiseGlow, [](LayerStyle& s) {
                         std::get<OuterGlowStyle>(s).Color = {255, 255, 0, 255};
                     }});

    InnerGlowStyle innerGlow;
    innerGlow.Enabled = true, innerGlow.Opacity = 0.5f, innerGlow.Spread = 5, innerGlow.Size = 12;
    innerGlow.Color = {9, 9, 9, 255}, innerGlow.BlendMode = "Color Dodge", innerGlow.Technique = "Softer";
    innerGlow.Source = "Center", innerGlow.Range = 70, innerGlow.Jitter = 2, innerGlow.Noise = 4;
    innerGlow.Gradient = gradient, innerGlow.Reverse = true, innerGlow.AntiAlias = true;
    cases.push_back({"inner glow with a gradient", innerGlow, [](LayerStyle& s) {
                         // The colour comes back as that of the first stop, {10, 20, 30, 255}, and
                         // the contour that was not given comes back as the linear one.
                         auto& g = std::get<InnerGlowStyle>(s);
                         g.Color = g.Gradient->ColorStops[0].Color;
                         g.Contour = Contours::LinearContour("Linear");
                     }});

    BevelEmbossStyle bevel;
    bevel.Enabled = true, bevel.Depth = 250, bevel.Size = 10, bevel.Angle = 135, bevel.Altitude = 40;
    bevel.HighlightOpacity = 0.8f, bevel.ShadowOpacity = 0.6f, bevel.Direction = "Down";
    bevel.Style = "PillowEmboss", bevel.Technique = "ChiselSoft", bevel.Soften = 3;
    bevel.HighlightBlendMode = "Overlay", bevel.HighlightColor = {250, 240, 230, 255};
    // The name in Contour and the points in ContourCurve describe the same contour and are kept
    // alike here; the file has one name for both.
    bevel.ShadowBlendMode = "Color Burn", bevel.ShadowColor = {5, 6, 7, 255}, bevel.Contour = "Cone";
    bevel.ContourCurve = cone, bevel.AntiAliasGloss = true, bevel.ContourRange = 60, bevel.UseShape = true;
    bevel.ShapeContour = std::make_shared<const ContourCurve>(ContourCurve{"", {{0, 0.3f}, {0.6f, 0.8f}, {1, 0.4f}}});
    bevel.UseTexture = true, bevel.TextureInvert = true, bevel.TextureAlign = false, bevel.TextureScale = 150;
    bevel.TextureDepth = 300, bevel.TexturePatternId = "pid", bevel.TexturePatternName = "Bricks";
    bevel.TexturePhase = {4, 5};
    cases.push_back({"bevel with contour and texture", bevel,
                     [](LayerStyle& s) { std::get<BevelEmbossStyle>(s).ContourRange = 0; }});

    // The names are given with spaces and come back without them, and the contour left out comes
    // back as the linear one, both by name and by points.
    BevelEmbossStyle plainBevel;
    plainBevel.Enabled = true, plainBevel.Depth = 100, plainBevel.Size = 5, plainBevel.Angle = 90;
    plainBevel.Altitude = 30, plainBevel.HighlightOpacity = plainBevel.ShadowOpacity = 0.75f;
    plainBevel.Style = "Outer Bevel", plainBevel.Technique = "Chisel Hard";
    plainBevel.HighlightColor = {255, 255, 255, 255}, plainBevel.ShadowColor = {0, 0, 0, 255};
    cases.push_back({"bevel without contour", plainBevel, [](LayerStyle& s) {
                         auto& b = std::get<BevelEmbossStyle>(s);
                         b.Style = "OuterBevel";
                         b.Technique = "ChiselHard";
                         b.Contour = "Linear";
                         b.ContourCurve = Contours::LinearContour("Linear");
                     }});

    SatinStyle satin;
    satin.Enabled = true, satin.Opacity = 0.5f, satin.Angle = 19, satin.Distance = 11, satin.Size = 14;
    satin.Color = {0, 0, 0, 255}, satin.Invert = true, satin.BlendMode = "Difference", satin.AntiAlias = true;
    satin.Contour = cone;
    cases.push_back({"satin", satin, none});

    ColorOverlayStyle overlay;
    overlay.Enabled = true, overlay.Opacity = 0.9f, overlay.Color = {12, 34, 56, 255}, overlay.BlendMode = "Hue";
    cases.push_back({"colour overlay", overlay, none});

    GradientOverlayStyle gradientOverlay;
    gradientOverlay.Enabled = true, gradientOverlay.Opacity = 0.7f, gradientOverlay.BlendMode = "Soft Light";
    // Reflected by the record and by its gradient, and reversed as well: the flag is written
    // turned and must be turned back on the way in.
    gradientOverlay.Angle = 45, gradientOverlay.Scale = 80, gradientOverlay.GradientType = 3;
    gradientOverlay.OffsetHorizontal = 10, gradientOverlay.OffsetVertical = -20, gradientOverlay.Reverse = true;
    gradientOverlay.AlignWithLayer = false, gradientOverlay.Dither = true, gradientOverlay.Gradient = MakeGradient(3);
    cases.push_back({"gradient overlay", gradientOverlay, none});

    // The record is left at its default type and the gradient is radial. Since the gradient
    // decides, the record comes back with type 1.
    GradientOverlayStyle typed;
    typed.Enabled = true, typed.Opacity = 1, typed.Scale = 100, typed.Gradient = MakeGradient(1);
    cases.push_back({"gradient overlay typed by its gradient", typed,
                     [](LayerStyle& s) { std::get<GradientOverlayStyle>(s).GradientType = 1; }});

    // Without a gradient one from black to white is written, of the type in the record. It comes
    // back as a real gradient with a single opaque stop, where the record had none.
    GradientOverlayStyle bare;
    bare.Enabled = true, bare.Opacity = 1, bare.GradientType = 4;
    cases.push_back({"gradient overlay without a gradient", bare, [](LayerStyle& s) {
                         auto drawn = std::make_shared<GradientDef>(GradientDef::BlackToWhite(4));
                         drawn->ColorStopMidpoints = {50, 50};
                         drawn->TransparencyStops = {{0, 255}};
                         drawn->TransparencyStopMidpoints = {50};
                         std::get<GradientOverlayStyle>(s).Gradient = drawn;
                     }});

    PatternOverlayStyle patternOverlay;
    patternOverlay.Enabled = true, patternOverlay.Opacity = 1, patternOverlay.Scale = 50;
    patternOverlay.PatternName = "Dots", patternOverlay.PatternId = "id-1", patternOverlay.Angle = 30;
    patternOverlay.Phase = {3, 7};
    cases.push_back({"pattern overlay", patternOverlay, none});

    // A colour stroke keeps no scale or angle in the file.
    auto strokeLoses = [](LayerStyle& s) {
        auto& stroke = std::get<StrokeStyle>(s);
        stroke.Scale = stroke.Angle = 0;
    };
    StrokeStyle colourStroke;
    colourStroke.Enabled = true, colourStroke.Size = 3, colourStroke.Position = "Outside", colourStroke.Opacity = 1;
    colourStroke.Color = {255, 0, 0, 255}, colourStroke.BlendMode = "Normal", colourStroke.FillType = "Color";
    cases.push_back({"colour stroke", colourStroke, strokeLoses});

    // Starts from the colour stroke and overrides it. The angle and the scale return here, unlike
    // those of a colour stroke, because they are written for a fill that uses them.
    StrokeStyle gradientStroke = colourStroke;
    gradientStroke.Position = "Inside", gradientStroke.FillType = "Gradient", gradientStroke.Gradient = gradient;
    gradientStroke.Color = {1, 1, 1, 255}, gradientStroke.Angle = 30, gradientStroke.Scale = 70;
    gradientStroke.Reverse = true, gradientStroke.OffsetHorizontal = 12, gradientStroke.OffsetVertical = -8;
    gradientStroke.Unaligned = true;
    // A gradient stroke keeps where its gradient lies; its colour is the first stop.
    cases.push_back({"gradient stroke", gradientStroke,
                     [gradient](LayerStyle& s) { std::get<StrokeStyle>(s).Color = gradient->ColorStops[0].Color; }});

    StrokeStyle noiseStroke = gradientStroke;
    // A copy, because the noise glow above still shares the original and would otherwise change
    // its model and type along with this one.
    auto radialNoise = std::make_shared<GradientDef>(*noisy);
    radialNoise->Noise->Model = GradientNoiseModel::Hsb;
    radialNoise->GradientType = 1;
    noiseStroke.Gradient = radialNoise, noiseStroke.Scale = 250;
    cases.push_back({"noise gradient stroke", noiseStroke, [](LayerStyle& s) {
                         // The file holds no colour for a gradient stroke: without
                         // stops to take it from, it is the reader's red.
                         std::get<StrokeStyle>(s).Color = {255, 0, 0, 255};
                     }});

    StrokeStyle patternStroke = colourStroke;
    patternStroke.Position = "Center", patternStroke.FillType = "Pattern", patternStroke.PatternName = "Dots";
    patternStroke.Scale = 60, patternStroke.Angle = 25, patternStroke.OffsetHorizontal = 5;
    patternStroke.OffsetVertical = 9;
    cases.push_back({"pattern stroke", patternStroke, none});
    return cases;
}

// The flattened image is clear, 8 * 6 * 4 = 192 bytes, and there is no selection. The name "d"
// becomes the folder of the archive, which is why the style library is later looked up under
// d/annotations.
Bytes Export(const LayerList& layers) {
    return KraExporter::BuildKra(layers, W, H, Bytes(W * H * 4, 0), "d", std::nullopt);
}

std::shared_ptr<Layer> StyledLayer(const std::string& name, uint64_t id, std::vector<LayerStyle> styles) {
    auto layer = Layer::NewTransparent(name, W, H);
    layer->Id = id;
    layer->Styles = std::move(styles);
    return layer;
}

TEST(KraLayerStylesTest, EveryKindRoundTripsThroughExportAndImportWithItsFields) {
    const std::vector<RoundTrip> cases = RoundTrips();
    LayerList layers;
    // Numbers from 100 upwards, clear of 97 to 99, which the three extra layers below use.
    for (size_t i = 0; i < cases.size(); ++i) layers.push_back(StyledLayer(cases[i].what, 100 + i, {cases[i].in}));
    // One layer holding one record of every kind, in an order of its own.
    std::vector<size_t> mixed;
    // Finds the records by their label. The labels have to match those in RoundTrips to the
    // letter, since one that fits no case adds nothing to the list.
    for (const char* what :
         {"pattern overlay", "satin", "drop shadow", "gradient stroke", "bevel with contour and texture",
          "inner glow with a gradient", "colour overlay", "outer glow", "inner shadow, disabled", "gradient overlay"})
        for (size_t i = 0; i < cases.size(); ++i)
            if (std::string_view(cases[i].what) == what) mixed.push_back(i);
    // Its first records as the effects the style editor makes, the rest as
    // stored records: the file keeps them in the order they are drawn.
    auto combinedSource = StyledLayer("All", 99, {});
    // The pattern overlay, the satin, the drop shadow and the gradient stroke go in as effects,
    // the other six as records. The check at the end expects all ten as effects in this same
    // order.
    for (size_t k = 0; k < mixed.size(); ++k) {
        if (k < 4)
            combinedSource->Effects.push_back(CompositeOps::StyleToEffect(cases[mixed[k]].in));
        else
            combinedSource->Styles.push_back(cases[mixed[k]].in);
    }
    layers.push_back(combinedSource);
    // The patterns the records name, drawn by this layer's effects: records
    // keep their references to patterns the file holds.
    auto patterns = StyledLayer("Patterns", 97, {});
    // The pattern has four bytes for each pixel, 16 in all, and the texture one, 4 in all.
    const auto pixels = std::make_shared<const EffectPixelSource>(EffectPixelSource{Bytes(2 * 2 * 4, 200), 2, 2});
    const auto texture = std::make_shared<const EffectPixelSource>(EffectPixelSource{Bytes(2 * 2, 90), 2, 2});
    for (const auto& [kind, id, name] :
         {std::tuple{"PatternOverlay", "id-1", "Dots"}, {"BevelEmboss", "pid", "Bricks"}}) {
        auto effect = std::make_shared<LayerEffect>();
        effect->SetKind(kind);
        effect->SetEnabled(false);
        // Identifier and name are those used by the pattern overlay and the bevel in RoundTrips. A
        // record referring to a pattern by other values would not find it in the file.
        effect->SetPatternId(id), effect->SetPatternName(name), effect->SetPatternSource(pixels);
        effect->SetUseTexture(true);
        effect->SetTexturePatternId(id), effect->SetTexturePatternName(name), effect->SetTextureSource(texture);
        patterns->Effects.push_back(effect);
    }
    // The order of the layers matters to the checks: the cases come first, the combined layer
    // follows at index cases.size(), and the plain one has to stay last because it is reached
    // through back().
    layers.push_back(patterns);
    layers.push_back(StyledLayer("Plain", 98, {}));

    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(Export(layers));
    EXPECT_TRUE(result.ImportNotes.empty());
    ASSERT_EQ(result.Layers.size(), layers.size());
    // Works on a copy, so the same case can be compared once on its own layer and once in the
    // combined one.
    auto expected = [&](size_t i) {
        LayerStyle style = cases[i].in;
        cases[i].lost(style);
        return style;
    };
    // An effect that is missing or has no record throws here, and the test fails without reading
    // past the end.
    auto record = [](const Layer& layer, size_t k) {
        return KraImporter::EffectToLayerStyle(*layer.Effects.at(k)).value();
    };
    auto enabled = [](const LayerStyle& style) { return std::visit([](const auto& s) { return s.Enabled; }, style); };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Layer& layer = *result.Layers[i];
        EXPECT_FALSE(layer.ImportNotes);
        // The effects are the layer's one copy of its style, drawn once.
        EXPECT_TRUE(layer.Styles.empty());
        ASSERT_EQ(layer.Effects.size(), 1u);
        EXPECT_EQ(Differences(record(layer, 0), expected(i)), "");
        // One effect for a record that is switched on and none for one that is off. A style kept
        // both as a record and as an effect would be counted twice here.
        EXPECT_EQ(CompositeOps::CollectLayerEffects(layer, 120).size(), enabled(cases[i].in) ? 1u : 0u);
    }
    const Layer& combined = *result.Layers[cases.size()];
    ASSERT_EQ(combined.Effects.size(), mixed.size());
    for (size_t k = 0; k < mixed.size(); ++k) {
        SCOPED_TRACE(std::string("all: ") + cases[mixed[k]].what);
        EXPECT_EQ(Differences(record(combined, k), expected(mixed[k])), "");
    }
    EXPECT_TRUE(result.Layers.back()->Styles.empty());
    EXPECT_TRUE(result.Layers.back()->Effects.empty());
}

// An opaque raster layer of the given size whose pixels fill their own
// bounds, placed at (3, 4).
std::shared_ptr<Layer> OpaqueAt3And4(const std::string& name, uint64_t id, uint32_t width, uint32_t height) {
    auto layer =
        Layer::WithPixels(name, width, height, Bytes(static_cast<size_t>(width) * height * 4, 255), LayerType::Raster);
    layer->Id = id, layer->OffsetX = 3, layer->OffsetY = 4;
    return layer;
}

// A gradient stroke of a layer with pixels, as an effect or as a stored
// record, is written at the scale Krita spans it at over those pixels' box
// (20 x 10, a stroke of 4 outside: 28 pixels against 20 across) and opens at
// its own.
TEST(KraLayerStylesTest, GradientStrokesOfLayersWithPixelsComeBackAtTheirScale) {
    StrokeStyle stroke;
    stroke.Enabled = true, stroke.Position = "Outside", stroke.FillType = "Gradient", stroke.Size = 4;
    stroke.Scale = 100, stroke.Gradient = MakeGradient(0);
    auto asEffect = OpaqueAt3And4("Effect", 1, 20, 10), asRecord = OpaqueAt3And4("Record", 2, 20, 10);
    asEffect->Effects = {CompositeOps::StyleToEffect(stroke)};
    asRecord->Styles = {stroke};
    const Bytes file = KraExporter::BuildKra({asEffect, asRecord}, 32, 24, Bytes(32 * 24 * 4, 0), "d", std::nullopt);
    const auto styles =
        KraEffectReader::ParseAslStyles(KraArchiveReader(file).Read("d/annotations/layerstyles.asl", 1 << 24));
    ASSERT_EQ(styles.size(), 2u);
    // ParseAslStyles knows nothing of the layer's pixels, so it shows the scale as it lies in the
    // file: 100 * 28 / 20 = 140.
    for (const auto& style : styles) EXPECT_NEAR(style.Effects.at(0)->Scale(), 140, 1e-3);
    // The importer has the pixels as well and can take the widening back, for both ways of storing
    // the stroke.
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 2u);
    for (const auto& layer : result.Layers) EXPECT_EQ(layer->Effects.at(0)->Scale(), 100) << layer->Name;
}

// Krita lays an aligned linear overlay from the centre pixel of its layer's
// box out to ends it rounds to whole pixels: read from a file of its own, an
// overlay is placed to run between those ends here (at 87 degrees on a
// 200 x 30 layer, ends 2 pixels across and 30 down: 86.19 degrees).
TEST(KraLayerStylesTest, KritaOverlaysAreLaidBetweenTheirRoundedEnds) {
    using KraGradientPlacement::Placement;
    // On a 200 x 30 box the line at 87 degrees ends 2 pixels across and 30 down, an angle of
    // atan(30 / 2) = 86.186 degrees. The scale is 30 against 29, the height less one, or 103.448
    // percent. On the 48 x 48 box it is 48 against 47, or 102.128. The second row has the first
    // one's size at another place and gives the same result: the position of the box does not
    // count.
    const struct {
        Placement Krita;
        PixelRect Box;
        Placement Here;
    } cases[] = {
        {{87, 100, 0, 0}, {0, 0, 200, 30}, {86.1859f, 103.448f, -0.25126f, -1.72414f}},
        {{87, 100, 0, 0}, {10, 5, 210, 35}, {86.1859f, 103.448f, -0.25126f, -1.72414f}},
        {{0, 100, 0, 0}, {0, 0, 48, 48}, {0, 102.128f, -1.06383f, -1.06383f}},
        {{-93, 100, 0, 0}, {0, 0, 201, 31}, {-93.5763f, 106.667f, 0, 0}},
        // Moved by a fifth of the box's width and a tenth of its height.
        {{87, 100, 20, -10}, {0, 0, 200, 30}, {86.1859f, 103.448f, 19.8492f, -12.0690f}},
    };
    // The offsets come from the centre pixel. With an even side it lies half a pixel before the
    // middle: -0.5 / 199 is -0.251 percent and -0.5 / 29 is -1.724. The 201 x 31 box has a true
    // middle pixel and so no offset. In the last row 20 percent of 200 is 40 pixels, less the half
    // 39.5, and 39.5 / 199 is 19.849 percent.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Krita.Angle << " " << c.Box.Width() << "x" << c.Box.Height());
        const Placement here = KraGradientPlacement::AsDrawnHere(c.Krita, c.Box, c.Box);
        EXPECT_NEAR(here.Angle, c.Here.Angle, 1e-3);
        EXPECT_NEAR(here.Scale, c.Here.Scale, 1e-3);
        EXPECT_NEAR(here.OffsetHorizontal, c.Here.OffsetHorizontal, 1e-3);
        EXPECT_NEAR(here.OffsetVertical, c.Here.OffsetVertical, 1e-3);
    }
    // Nothing to round on an empty box, or with a placement past numbers.
    const Placement odd{NAN, 100, 0, 0};
    EXPECT_TRUE(std::isnan(KraGradientPlacement::AsDrawnHere(odd, {0, 0, 20, 10}, {0, 0, 20, 10}).Angle));
    EXPECT_EQ(KraGradientPlacement::AsDrawnHere({87, 100, 0, 0}, {0, 0, 20, 10}, {}), (Placement{87, 100, 0, 0}));
}

// The classes of the objects a descriptor holds, at any depth.
void NestedClasses(const psd::DescriptorStructure& d, std::vector<std::string>& classes) {
    // Lists a child before the objects inside it and leaves out the class of the descriptor it is
    // called with. That matters below: the descriptor with the name and identifier is itself of
    // class "null", and just the objects within it are meant to be checked.
    for (const std::string& key : d.Keys)
        if (const psd::DescriptorStructure* child = d.Child(key)) {
            classes.emplace_back(child->ClassId.begin(), child->ClassId.end());
            NestedClasses(*child, classes);
        }
}

// An aligned linear or reflected overlay of ours, as an effect or a stored
// record, keeps its own placement beside the one written and opens at it
// exactly; one that is radial or not aligned is read as written. Krita reads no
// effect of a style past an object of class "null" inside one (a pattern
// overlay after a switched-off gradient overlay was not drawn): none is
// written there.
TEST(KraLayerStylesTest, OverlaysOfThinLayersComeBackAtTheirOwnPlacement) {
    const struct {
        float Angle, Scale, OffsetX, OffsetY;
        uint32_t Type;
        bool Aligned;
        bool Kept;
    } cases[] = {
        {87, 100, 0, 0, 0, true, true}, {80, 80, 0, 0, 0, true, true},   {3, 100, 20, -10, 0, true, true},
        {87, 100, 0, 0, 3, true, true}, {87, 100, 0, 0, 1, true, false}, {87, 100, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Angle << " " << c.Type << " " << c.Aligned);
        GradientOverlayStyle overlay;
        overlay.Enabled = true, overlay.Opacity = 1, overlay.Angle = c.Angle, overlay.Scale = c.Scale;
        overlay.OffsetHorizontal = c.OffsetX, overlay.OffsetVertical = c.OffsetY;
        overlay.AlignWithLayer = c.Aligned, overlay.Gradient = MakeGradient(c.Type);
        StrokeStyle stroke;
        stroke.Enabled = true, stroke.Size = 3;
        // The stroke follows the overlay so that there is an effect behind it that Krita would
        // lose if a "null" object came before.
        const std::vector<LayerStyle> records = {overlay, stroke};
        const Bytes block = KraAslDescriptorWriter::BuildStyleBlock("x", records, {},
                                                                    KraGradientBoxes{{0, 0, 200, 30}, {0, 0, 200, 30}});
        // The same walk as in EffectObject, which cannot be used here because it expects a single
        // effect and gives no boxes to the writer.
        psd::SliceCursor cursor(block, 4);
        std::vector<std::string> classes;
        NestedClasses(psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {}), classes);
        cursor.ReadU32();
        const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
        NestedClasses(styl, classes);
        EXPECT_EQ(std::count(classes.begin(), classes.end(), "null"), 0);
        EXPECT_EQ(Keys(*styl.Child("Lefx")), "Scl ,masterFXSwitch,GrFl,FrFX");
        EXPECT_EQ(styl.Child("Lefx")->Child("GrFl")->Child(KraGradientPlacement::OwnPlacementKey) != nullptr, c.Kept);
        auto asEffect = OpaqueAt3And4("Effect", 1, 200, 30), asRecord = OpaqueAt3And4("Record", 2, 200, 30);
        asEffect->Effects = {CompositeOps::StyleToEffect(overlay)};
        asRecord->Styles = {overlay};
        const Bytes file =
            KraExporter::BuildKra({asEffect, asRecord}, 220, 40, Bytes(220 * 40 * 4, 0), "d", std::nullopt);
        const auto styles =
            KraEffectReader::ParseAslStyles(KraArchiveReader(file).Read("d/annotations/layerstyles.asl", 1 << 24));
        ASSERT_EQ(styles.size(), 2u);
        // Written at the whole-pixel ends Krita lays nearest to it.
        const KraGradientPlacement::Placement own{c.Angle, c.Scale, c.OffsetX, c.OffsetY};
        const PixelRect whole{0, 0, 200, 30};
        // An overlay that is not aligned is written at its own angle. For an aligned one the
        // expected angle comes from the conversion itself, with a box at the origin although the
        // layers lie at (3, 4), since just the size of the box matters.
        const float written = c.Aligned ? KraGradientPlacement::ForKrita(own, c.Type, whole, whole).Angle : c.Angle;
        for (const auto& style : styles) {
            // The parser hands over the written placement and the kept one side by side; choosing
            // between them is left to the importer, which is checked below.
            EXPECT_EQ(style.OwnPlacements.size(), c.Kept ? 1u : 0u);
            EXPECT_EQ(style.Effects.at(0)->Angle(), written);
        }
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
        ASSERT_EQ(result.Layers.size(), 2u);
        for (const auto& layer : result.Layers) {
            const LayerEffect& back = *layer->Effects.at(0);
            // Exact for all rows: a kept placement is taken over as stored, and the radial and the
            // unaligned overlay are written unchanged in the first place.
            EXPECT_EQ(back.Angle(), c.Angle) << layer->Name;
            EXPECT_EQ(back.Scale(), c.Scale) << layer->Name;
            EXPECT_EQ(back.OffsetHorizontal(), c.OffsetX) << layer->Name;
            EXPECT_EQ(back.OffsetVertical(), c.OffsetY) << layer->Name;
        }
    }
}

TEST(KraLayerStylesTest, EffectsWithoutARecordKindAddNone) {
    LayerEffect extrude;
    extrude.SetKind("Extrude3D");
    // A kind that the records do not cover gives an empty result and not an error, so an exporter
    // can pass over such an effect.
    EXPECT_FALSE(KraImporter::EffectToLayerStyle(extrude));
    LayerEffect glow;
    glow.SetKind("OuterGlow");
    // Glows and bevels share this enumeration. On a glow the value ChiselHard goes by the name
    // "Precise", the reverse of what the reader did with the inner glow above.
    glow.SetTechnique(Technique::ChiselHard);
    EXPECT_EQ(std::get<OuterGlowStyle>(*KraImporter::EffectToLayerStyle(glow)).Technique, "Precise");
    LayerEffect bevel;
    bevel.SetKind("BevelEmboss");
    const auto unnamed = std::make_shared<const ContourCurve>(ContourCurve{"", {{0, 1}, {1, 0}}});
    bevel.SetGlossContour(unnamed);
    const auto record = std::get<BevelEmbossStyle>(*KraImporter::EffectToLayerStyle(bevel));
    // The record needs a name, so an unnamed contour is called "Linear", while the curve stays the
    // very same object. The points count, not the name: this one runs downwards.
    EXPECT_EQ(record.Contour, "Linear");
    EXPECT_EQ(record.ContourCurve, unnamed);
}

// The members of an archive with two styled layers, One (a colour overlay)
// and Two (a drop shadow), and the uuids of their styles.
struct StyledArchive {
    // Kept in the order of the archive, so that Build writes an unchanged set back as it was read.
    std::vector<std::pair<std::string, Bytes>> members;
    std::string one, two;

    StyledArchive() {
        ColorOverlayStyle overlay;
        overlay.Enabled = true;
        DropShadowStyle shadow;
        shadow.Enabled = true;
        const Bytes file = Export({StyledLayer("One", 1, {overlay}), StyledLayer("Two", 2, {shadow})});
        const KraArchiveReader reader(file);
        for (const std::string& name : reader.Names()) members.emplace_back(name, reader.Read(name, 1 << 24));
        // The members must be filled by now, since Member searches them. The library lists the
        // styles in the order of the layers, so the first identifier is that of One and the second
        // that of Two.
        const auto styles = KraEffectReader::ParseAslStyles(Member(Asl));
        one = styles.at(0).Uuid;
        two = styles.at(1).Uuid;
    }

    static constexpr const char* Asl = "d/annotations/layerstyles.asl";

    // Gives a reference for changing the bytes in place; it holds until a member is added or
    // removed. An unknown name throws, so that a test cannot go on with a member that was never
    // changed.
    Bytes& Member(std::string_view name) {
        for (auto& [n, bytes] : members)
            if (n == name) return bytes;
        throw std::out_of_range(std::string(name));
    }

    Bytes Build() const {
        KraArchiveWriter zip;
        for (const auto& [name, bytes] : members) zip.Add(name, bytes);
        return zip.Finish();
    }
};

TEST(KraLayerStylesTest, ADamagedOrMissingLibraryCostsOnlyTheStylesWithNotes) {
    const std::string damaged = std::string("kra.styles.damaged:") + StyledArchive::Asl;
    const struct {
        const char* what;
        // Changes a fresh archive for each case. It may also change the identifiers kept in the
        // struct, which the expected notes are made from after the call.
        std::function<void(StyledArchive&)> change;
        bool documentNote;
        bool oneKeeps, twoKeeps;
    } cases[] = {
        {"not a library",
         [](StyledArchive& a) {
             a.Member(StyledArchive::Asl) = Bytes{'x', 'y', 'z'};
         },
         true, false, false},
        {"a wrong signature", [](StyledArchive& a) { a.Member(StyledArchive::Asl)[2] = 'X'; }, true, false, false},
        {"cut inside the second style",
         [](StyledArchive& a) {
             Bytes& asl = a.Member(StyledArchive::Asl);
             // Puts the length of the first block together from its four bytes, high byte first,
             // at the offset worked out in the test of the byte layout.
             const uint32_t first = uint32_t{asl[16]} << 24 | uint32_t{asl[17]} << 16 | asl[18] << 8 | asl[19];
             // Keeps the 16 bytes before the length, the 4 of the length, the whole first block
             // and 60 bytes more. The cut thus falls inside the second style, and the first must
             // still be read.
             asl.resize(16 + 4 + first + 60);
         },
         true, true, false},
        {"a first length past the end",
         [](StyledArchive& a) {
             Bytes& asl = a.Member(StyledArchive::Asl);
             // The length now begins at 0x7F000000 or more, over two thousand million bytes. The
             // first style still opens, but the place of the second can no longer be found from
             // it.
             asl[16] = 0x7F;
         },
         true, true, false},
        {"more styles counted than held", [](StyledArchive& a) { a.Member(StyledArchive::Asl)[15] = 3; }, true, true,
         true},
        {"no library",
         [](StyledArchive& a) {
             // Without the library there is nothing damaged to report for the document; each layer
             // still notes the style it refers to.
             std::erase_if(a.members, [](const auto& m) { return m.first == StyledArchive::Asl; });
         },
         false, false, false},
        {"a reference to a style the library lacks",
         [](StyledArchive& a) {
             Bytes& maindoc = a.Member("maindoc.xml");
             std::string text(maindoc.begin(), maindoc.end());
             // Replaces the first place where the identifier of One stands in the document. Were
             // it not found, replace would throw and the case could not pass by accident.
             text.replace(text.find(a.one), a.one.size(), "nope");
             maindoc.assign(text.begin(), text.end());
             a.one = "nope";
         },
         false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StyledArchive archive;
        c.change(archive);
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(archive.Build());
        // The note on the document tells of a library that could not be read to its end, even
        // where both styles were recovered, as with a count of three for two styles.
        EXPECT_EQ(result.ImportNotes, c.documentNote ? std::vector<std::string>{damaged} : std::vector<std::string>{});
        ASSERT_EQ(result.Layers.size(), 2u);
        // The identifiers are read after the change, so the last case expects the note to name
        // "nope", the reference the layer really holds.
        for (const auto& [layer, keeps, uuid] : {std::tuple{result.Layers[0], c.oneKeeps, archive.one},
                                                 std::tuple{result.Layers[1], c.twoKeeps, archive.two}}) {
            SCOPED_TRACE(layer->Name);
            EXPECT_TRUE(layer->Styles.empty());
            EXPECT_EQ(layer->Effects.size(), keeps ? 1u : 0u);
            if (keeps)
                EXPECT_FALSE(layer->ImportNotes);
            else
                EXPECT_EQ(layer->ImportNotes, (std::vector<std::string>{"kra.styles.missing:" + uuid}));
        }
    }
}

TEST(KraLayerStylesTest, LayersNamingOneStyleGetEffectsOfTheirOwn) {
    StyledArchive archive;
    Bytes& maindoc = archive.Member("maindoc.xml");
    std::string text(maindoc.begin(), maindoc.end());
    // Layer Two now refers to the style of One, and its own shadow stays in the library without a
    // layer that uses it.
    text.replace(text.find(archive.two), archive.two.size(), archive.one);
    maindoc.assign(text.begin(), text.end());
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(archive.Build());
    ASSERT_EQ(result.Layers.size(), 2u);
    const Layer& one = *result.Layers[0];
    const Layer& two = *result.Layers[1];
    ASSERT_EQ(one.Effects.size(), 1u);
    ASSERT_EQ(two.Effects.size(), 1u);
    // Different objects with equal content, as the comparison of the records below confirms. With
    // one shared object, an edit of one layer's style would change the other layer too.
    EXPECT_NE(one.Effects[0], two.Effects[0]);
    EXPECT_EQ(two.Effects[0]->Kind(), "ColorOverlay");
    EXPECT_EQ(KraImporter::EffectToLayerStyle(*one.Effects[0]), KraImporter::EffectToLayerStyle(*two.Effects[0]));
    const float opacity = two.Effects[0]->Opacity();
    // A change to One must leave Two as it was; the opacity of Two was taken before the change for
    // this comparison.
    one.Effects[0]->SetOpacity(opacity + 0.25f);
    EXPECT_EQ(two.Effects[0]->Opacity(), opacity);
}

}  // namespace
}  // namespace zamo::kra
