/*
 * Checks how AbrMap turns parsed brush data into engine presets, mostly with AbrFileData built in
 * memory so that no file bytes are involved. D assembles descriptors, Modern pairs them with blank
 * presets, and Map runs the mapping under the fixed set name "set". The tests follow names, ids,
 * tips, patterns and folders into the result, along with out-of-range values and the warnings for
 * what could not be carried over. Warning texts and their order are compared exactly, so a changed
 * wording in the mapper shows up here. The last test joins parser and mapper on a stored fixture.
 */
#include "io/abr/AbrMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "io/IoTestSupport.h"

namespace zamo::abr {
namespace {

using psd::DescriptorStructure;

// A descriptor built item by item, keys in the order given.
struct D {
    DescriptorStructure s;

    // Fields are looked up by key while Keys remembers the order of first use. Setting a key again
    // replaces its value but must not list it twice, hence the check before the push.
    D& Set(const std::string& key, psd::DescriptorField::Value value) {
        if (!s.Fields.contains(key)) s.Keys.push_back(key);
        s.Fields[key] = psd::DescriptorField{std::move(value)};
        return *this;
    }
    // The parameter type of each short setter decides which kind of value is stored, so Num and
    // Int with the same number build different fields.
    D& Num(const std::string& key, double v) { return Set(key, v); }
    // Percentages are stored on the 0 to 100 scale; 40 here is expected as 0.4 in the mapped tip.
    D& Pct(const std::string& key, double v) { return Set(key, psd::UnitFloatStructure{psd::UnitKind::Percent, v}); }
    D& Int(const std::string& key, int32_t v) { return Set(key, v); }
    D& Flag(const std::string& key, bool v) { return Set(key, v); }
    D& Text(const std::string& key, const std::string& v) { return Set(key, v); }
    D& Enum(const std::string& key, const std::string& v) {
        // Only the value of the enumeration is filled in; its type stays empty.
        return Set(key, psd::EnumeratedDescriptor{{}, psd::DescriptorBytes(v.begin(), v.end())});
    }
    D& Child(const std::string& key, const D& child) {
        // The child is copied at this point, so later changes to the D passed in do not reach the
        // parent.
        return Set(key, psd::FieldDescriptor{std::make_shared<const DescriptorStructure>(child.s)});
    }
    D& ClassId(const std::string& id) {
        s.ClassId.assign(id.begin(), id.end());
        return *this;
    }
};

AbrSample Sample(std::string id, int32_t width, int32_t height, uint8_t value = 200) {
    // Fills an 8-bit plane with one value. The tests tell samples apart by their width, so each
    // sample in a file gets a different one.
    return AbrSample{std::move(id), width, height, 8, std::vector<uint8_t>(static_cast<size_t>(width * height), value)};
}

// A modern file whose presets are the given descriptors (and their names).
AbrFileData Modern(std::vector<D> descriptors, std::vector<AbrSample> samples = {}) {
    AbrFileData file;
    file.Version = 10;
    file.Samples = std::move(samples);
    for (D& d : descriptors) {
        // Name and sample id stay blank, so whatever the mapped preset shows must come from the
        // descriptor. Presets and PresetDescriptors grow together because entries are matched by
        // position.
        file.Presets.push_back(AbrPreset{"", ""});
        file.PresetDescriptors.push_back(std::move(d.s));
    }
    return file;
}

AbrImport Map(const AbrFileData& file) { return AbrMap::MapFile(&file, "set"); }

TEST(AbrMapTest, LegacyBrushesGetTheirNamesTipsAndSpacing) {
    AbrFileData file;
    file.Version = 2;
    // Takes hardness before angle so that the angle can be left out, and puts the two back into
    // the order of the struct.
    const auto computed = [](int32_t d, int32_t r, int32_t h, int16_t a = 0) { return AbrComputedTip{d, r, a, h}; };
    // Each entry holds name, spacing percentage, antialias flag and tip. The values sit on or
    // beyond the limits: diameter 0 becomes 1, spacing 0 becomes 0.25, roundness 0 becomes 0.01
    // and hardness 150 becomes 1. The last sample has no pixels and must be dropped.
    file.LegacyBrushes = {
        {"", 0, true, computed(0, 100, 0)},         // 1 px Soft Round, spacing 0.25
        {"", 300, true, computed(30, 50, 80, 90)},  // 30 px Flat, spacing 3
        {"  Chalk  ", 25, true, computed(9, 0, 150)},
        {"", 25, false, AbrSampledTip{Sample("", 3, 2)}},
        {"Empty", 25, true, AbrSampledTip{AbrSample{}}},
    };
    const AbrImport result = Map(file);
    EXPECT_EQ(result.Version, 2);
    ASSERT_EQ(result.Presets.size(), 4u);
    const BrushPreset& soft = result.Presets[0];
    EXPECT_EQ(soft.Name, "1 px Soft Round");
    // An id is made of the set name, the zero-based position in the file and the final name.
    EXPECT_EQ(soft.Id, "abr:set:0:1 px Soft Round");
    EXPECT_EQ(soft.Source, "set");
    EXPECT_EQ(soft.Tip.Size, 1);
    EXPECT_FLOAT_EQ(soft.Tip.Spacing, 0.25f);
    EXPECT_EQ(soft.Tip.Style, BrushStyle::Round);
    const BrushPreset& flat = result.Presets[1];
    EXPECT_EQ(flat.Name, "30 px Flat");
    EXPECT_FLOAT_EQ(flat.Tip.Roundness, 0.5f);
    EXPECT_FLOAT_EQ(flat.Tip.Spacing, 3.0f);
    // The file gives degrees and the tip holds radians, so 90 becomes half of pi.
    EXPECT_FLOAT_EQ(flat.Tip.Angle, std::numbers::pi_v<float> / 2);
    const BrushPreset& chalk = result.Presets[2];
    EXPECT_EQ(chalk.Name, "Chalk");
    EXPECT_FLOAT_EQ(chalk.Tip.Roundness, 0.01f);
    EXPECT_FLOAT_EQ(chalk.Tip.Hardness, 1.0f);
    const BrushPreset& sampled = result.Presets[3];
    // The made-up name counts from one while the id counts from zero, so the fourth brush is
    // "Sampled Brush 4" with 3 in its id.
    EXPECT_EQ(sampled.Name, "Sampled Brush 4");
    EXPECT_EQ(sampled.Id, "abr:set:3:Sampled Brush 4");
    EXPECT_EQ(sampled.Style, BrushStyle::Bitmap);
    EXPECT_EQ(sampled.Tip.TipMaskWidth, 3);
    // The antialias flag is false for this brush and is stored inverted.
    EXPECT_TRUE(sampled.Tip.Aliased);
    EXPECT_EQ(sampled.Tip.Size, 3);
    // Skipping does not renumber: the brush keeps its one-based place in the file, #5, though only
    // four presets come out.
    EXPECT_EQ(result.Warnings,
              (std::vector<std::string>{"\"Empty\" (#5): sampled tip: file has no sample data; brush skipped"}));
    EXPECT_THROW(AbrMap::MapFile(nullptr, "set"), ArgumentNullError);
}

TEST(AbrMapTest, SampledTipsAreFoundByIdOrByBeingTheOnlyOne) {
    const auto sampled = [](const std::string& name, const std::string& id) {
        // The id gets a trailing NUL, which the mapper has to disregard for "$b" to match the
        // sample below.
        return D().Text("Nm  ", name).Child("Brsh", D().ClassId("sampledBrush").Text("sampledData", id + '\0'));
    };
    // One sample: every sampled preset maps to it, whatever its id says.
    AbrImport one = Map(Modern({sampled("A", "$other")}, {Sample("$s", 4, 4)}));
    ASSERT_EQ(one.Presets.size(), 1u);
    EXPECT_EQ(one.Presets[0].Tip.TipMaskWidth, 4);
    // Two samples: a matching id picks its sample, an unknown one leaves the preset out.
    AbrImport two = Map(Modern({sampled("A", "$b"), sampled("B", "$none")}, {Sample("$a", 2, 2), Sample("$b", 5, 3)}));
    ASSERT_EQ(two.Presets.size(), 1u);
    // Width 5 belongs to "$b" alone, which proves that the id chose the sample and not its
    // position.
    EXPECT_EQ(two.Presets[0].Tip.TipMaskWidth, 5);
    EXPECT_EQ(two.Warnings,
              (std::vector<std::string>{
                  "\"B\" (#2): sampled tip: referenced sample is missing from the file; preset skipped"}));
    // Samples without presets become bare tips; presets without descriptors fall back on their sample.
    AbrFileData bare;
    bare.Samples = {Sample("$a", 2, 2), Sample("$b", 3, 3)};
    AbrImport tips = Map(bare);
    ASSERT_EQ(tips.Presets.size(), 2u);
    EXPECT_EQ(tips.Presets[1].Name, "Sampled Brush 2");
    EXPECT_FLOAT_EQ(tips.Presets[1].Tip.Spacing, 0.25f);
    AbrFileData fallback;
    fallback.Samples = {Sample("$a", 2, 2), Sample("$b", 3, 3)};
    // With no descriptors, name and id are taken from the preset itself. "Old" is trimmed and
    // finds the 3-pixel sample; "$zz" finds nothing, so that preset is left out with one warning.
    fallback.Presets = {{"  Old  ", "$b"}, {"", "$zz"}};
    AbrImport old = Map(fallback);
    ASSERT_EQ(old.Presets.size(), 1u);
    EXPECT_EQ(old.Presets[0].Name, "Old");
    EXPECT_EQ(old.Presets[0].Tip.TipMaskWidth, 3);
    EXPECT_EQ(old.Warnings.size(), 1u);
}

TEST(AbrMapTest, PresetValuesAreClampedToWhatTheEngineTakes) {
    // Builds one dynamics block. Without steps the "fStp" key is absent altogether, which is how
    // the roundness block tests the default of 25.
    const auto dyn = [](double control, double jitter, std::optional<double> steps = std::nullopt) {
        D c;
        c.Int("bVTy", static_cast<int32_t>(control)).Pct("jitter", jitter);
        if (steps) c.Num("fStp", *steps);
        return c;
    };
    D big;
    // Mostly values above the upper limit, with a few below the lower one such as the negative
    // jitter and the zero fade steps.
    big.Text("Nm  ", "Big")
        .Child("Brsh", D().Num("Dmtr", 8000).Pct("Spcn", 2000).Flag("Intr", false))
        .Flag("useScatter", true)
        .Child("scatterDynamics", dyn(0, 350))
        .Num("Cnt ", 2.7)
        .Flag("useTipDynamics", true)
        .Child("szVr", dyn(7, -20, 0))
        .Child("angleDynamics", dyn(8, 0, 20000))
        .Child("roundnessDynamics", dyn(9, 0))
        .Pct("minimumDiameter", 150)
        .Flag("useTexture", true)
        .Num("textureContrast", -50)
        .Num("textureBrightness", 300)
        .Enum("textureBlendMode", "Hght")
        .Flag("useBrushPose", true)
        .Num("brushPoseAngle", -90)
        .Num("brushPoseTiltX", 100);
    D small;
    // The opposite ends for diameter, jitter and count, plus a pose angle of two full turns.
    small.Text("Nm  ", "Small")
        .Child("Brsh", D().Num("Dmtr", 0.5))
        .Flag("useScatter", true)
        .Child("scatterDynamics", dyn(0, -5))
        .Num("Cnt ", 40)
        .Flag("useTexture", true)
        .Num("textureContrast", 50)
        .Flag("useBrushPose", true)
        .Num("brushPoseAngle", 720);
    D plain;  // no "Brsh": the tip's defaults, spacing 0.25
    // Scatter is switched on without a "scatterDynamics" child, so the count has to be handled
    // even when the dynamics are missing.
    plain.Text("Nm  ", "Plain").Flag("useScatter", true).Num("Cnt ", 0);
    const AbrImport result = Map(Modern({big, small, plain}));
    ASSERT_EQ(result.Presets.size(), 3u);
    const BrushTip& b = result.Presets[0].Tip;
    EXPECT_EQ(b.Size, 5000);
    EXPECT_FLOAT_EQ(b.Spacing, 10.0f);
    EXPECT_FALSE(b.SpacingEnabled);
    // Scatter may exceed one: 350 percent stays 3.5, and the same number is expected in the tip
    // and in its scatter dynamic.
    EXPECT_FLOAT_EQ(b.Scatter, 3.5f);
    EXPECT_FLOAT_EQ(b.Scattering->ScatterDynamic.Jitter, 3.5f);
    // The count drops its fraction, 2.7 giving 2, and is held between 1 and 16; the other two
    // presets ask for 40 and 0.
    EXPECT_EQ(b.Scattering->Count, 2);
    // Controls 7 and 8 both become 5, while 9 falls back to 0. Fade steps are held between 1 and
    // 9999.
    EXPECT_EQ(b.ShapeDynamics->SizeDynamic.Control, 5);
    EXPECT_EQ(b.ShapeDynamics->SizeDynamic.FadeSteps, 1);
    EXPECT_FLOAT_EQ(b.ShapeDynamics->SizeDynamic.Jitter, 0.0f);
    EXPECT_FLOAT_EQ(b.ShapeDynamics->SizeDynamic.Minimum, 1.0f);
    EXPECT_EQ(b.ShapeDynamics->AngleDynamic.Control, 5);
    EXPECT_EQ(b.ShapeDynamics->AngleDynamic.FadeSteps, 9999);
    EXPECT_EQ(b.ShapeDynamics->RoundnessDynamic.Control, 0);
    EXPECT_EQ(b.ShapeDynamics->RoundnessDynamic.FadeSteps, 25);
    // The two signs of contrast scale differently: -50 already reaches -1, whereas +50 in the
    // second preset gives only 0.5.
    EXPECT_FLOAT_EQ(b.Texture->Contrast, -1.0f);
    EXPECT_FLOAT_EQ(b.Texture->Brightness, 1.0f);
    EXPECT_EQ(b.Texture->Mode, BrushMaskMode::Height);
    // Rotation wraps into one turn, so -90 becomes 270 and 720 becomes 0, but tilt is cut off at
    // 90.
    EXPECT_FLOAT_EQ(b.Pose->Rotation, 270.0f);
    EXPECT_FLOAT_EQ(b.Pose->TiltX, 90.0f);
    const BrushTip& s = result.Presets[1].Tip;
    EXPECT_EQ(s.Size, 1);
    EXPECT_TRUE(s.SpacingEnabled);
    EXPECT_FLOAT_EQ(s.Scatter, 0.0f);
    EXPECT_EQ(s.Scattering->Count, 16);
    EXPECT_FLOAT_EQ(s.Texture->Contrast, 0.5f);
    EXPECT_FLOAT_EQ(s.Pose->Rotation, 0.0f);
    const BrushTip& p = result.Presets[2].Tip;
    EXPECT_EQ(p.Style, BrushStyle::Round);
    // Size 10 and hardness 0.8 are what a preset without any tip data ends up with.
    EXPECT_EQ(p.Size, 10);
    EXPECT_FLOAT_EQ(p.Hardness, 0.8f);
    EXPECT_FLOAT_EQ(p.Spacing, 0.25f);
    EXPECT_EQ(p.Scattering->Count, 1);
    // The textures name patterns the file does not hold: both get the procedural stand-in.
    EXPECT_EQ(b.Texture->Pattern, BrushPattern{});
    // Clamping is silent. Of the replaced controls only the 7 on size leaves a warning; the 8 on
    // angle and the 9 on roundness do not.
    EXPECT_EQ(result.Warnings, (std::vector<std::string>{
                                   "\"Big\" (#1): szVr.bVTy: initial-rotation control mapped to Rotation",
                               }));
}

TEST(AbrMapTest, ToolOptionsPatternsFoldersAndWarnings) {
    AbrPattern paper;
    paper.Mode = 1;
    paper.Width = paper.Height = 2;
    paper.Name = "Paper";
    paper.Id = "p-1";
    // One channel of 2 x 2 bytes, expected unchanged as the pixels of the mapped texture.
    paper.Channels = {{0, 255, 255, 0}};
    const auto preset = [](const std::string& name) { return D().Text("Nm  ", name); };
    // Options that can be applied, apart from "mystery", whose only effect should be a warning.
    D inks = preset("Ink");
    inks.Child("toolOptions", D().Pct("Opct", 40)
                                  .Pct("flow", 150)
                                  .Flag("usePressureOverridesSize", true)
                                  .Pct("smoothingValue", 30)
                                  .Pct("wetness", 80)
                                  .Flag("useAllLayers", true)
                                  .Enum("Md  ", "Mltp"))
        .Flag("useTexture", true)
        .Child("Txtr", D().Text("Nm  ", "Paper\0").Text("Idnt", "nope"))
        .Num("mystery", 1);
    // Collects the fallbacks: a blend mode nobody knows for the tool and for the texture, and a
    // pattern reference with neither id nor name.
    D odd = preset("Brush 10");
    odd.Child("toolOptions", D().Enum("Md  ", "glow"))
        .Flag("useTexture", true)
        .Child("Txtr", D())
        .Enum("textureBlendMode", "xor")
        .Num("mystery", 1);
    // "Brush 2" comes after "Brush 10" in plain text order, so the warnings below would expose a
    // numeric sort.
    D ten = preset("Brush 2");
    ten.Num("mystery", 2);
    AbrFileData file = Modern({inks, odd, ten});
    file.Patterns = {paper};
    file.Warnings = {"Section xyzw ignored."};
    // Paths are split at slashes, and parts are trimmed and dropped when blank, so the first one
    // gives "Inks" and "Fine". The empty path leaves its preset without a folder.
    file.GroupPaths = {" Inks / /Fine ", "", "  "};
    const AbrImport result = Map(file);
    ASSERT_EQ(result.Presets.size(), 3u);
    const BrushPreset& ink = result.Presets[0];
    EXPECT_FLOAT_EQ(ink.Tip.Opacity, 0.4f);
    EXPECT_FLOAT_EQ(ink.Tip.Flow, 1.0f);
    EXPECT_TRUE(ink.PressureSizeOverride);
    EXPECT_FALSE(ink.PressureFlowOverride);
    EXPECT_FLOAT_EQ(ink.Tip.Smoothing->Amount, 0.3f);
    EXPECT_TRUE(ink.Tip.Smoothing->Enabled);
    EXPECT_FLOAT_EQ(ink.Tip.Mixer->Wet, 0.8f);
    // Load is not among the options, so 0.5 is the value used when only other mixer settings are
    // given.
    EXPECT_FLOAT_EQ(ink.Tip.Mixer->Load, 0.5f);
    EXPECT_FLOAT_EQ(ink.Tip.Mixer->Flow, 1.0f);
    EXPECT_TRUE(ink.Tip.Mixer->SampleAllLayers);
    EXPECT_EQ(ink.Tip.BlendMode, BlendMode::Multiply);
    // The id matches nothing, the name does: the pattern's grey tile.
    EXPECT_EQ(ink.Tip.Texture->Pattern.Kind, 1);
    EXPECT_EQ(ink.Tip.Texture->Pattern.Pixels, (std::vector<uint8_t>{0, 255, 255, 0}));
    EXPECT_EQ(ink.Folder, (std::vector<std::string>{"Inks", "Fine"}));
    EXPECT_TRUE(result.Presets[1].Folder.empty());
    // An unknown tool blend mode leaves Normal, while an unknown texture mode is replaced by
    // Multiply; the two warnings are worded accordingly.
    EXPECT_EQ(result.Presets[1].Tip.BlendMode, BlendMode::Normal);
    // The file's warnings first, then the mapping's sorted by their whole text.
    EXPECT_EQ(result.Warnings,
              (std::vector<std::string>{
                  "Section xyzw ignored.",
                  "\"Brush 10\" (#2): mystery: unknown descriptor key was ignored",
                  "\"Brush 10\" (#2): texture pattern: \"\" is not embedded in the file; a procedural paper texture "
                  "stands in",
                  "\"Brush 10\" (#2): textureBlendMode: blend mode \"xor\" is not applied; Multiply stands in",
                  "\"Brush 10\" (#2): toolOptions.Md  : blend mode \"glow\" is not applied",
                  "\"Brush 2\" (#3): mystery: unknown descriptor key was ignored",
                  "\"Ink\" (#1): mystery: unknown descriptor key was ignored",
              }));
}

TEST(AbrMapTest, BlendKeysAndNames) {
    EXPECT_EQ(AbrMap::BlendModeFor("linearDodge"), BlendMode::LinearDodge);
    EXPECT_EQ(AbrMap::BlendModeFor("Lum "), BlendMode::Luminosity);
    // Short keys must match exactly, including case and trailing spaces: "Lum " is found but "lum
    // " is not, and "Hght " fails where "Hght" maps to Height.
    EXPECT_FALSE(AbrMap::BlendModeFor("lum "));
    EXPECT_EQ(AbrMap::MaskMode("height"), BrushMaskMode::Height);
    EXPECT_FALSE(AbrMap::MaskMode("Hght "));
    // The arguments are size, roundness and hardness. A roundness of 0.95 still counts as round
    // and 0.5 as flat, and a negative size is named as 1 px.
    EXPECT_EQ(AbrMap::LegacyComputedName(12, 0.95f, 0.2f), "12 px Soft Round");
    EXPECT_EQ(AbrMap::LegacyComputedName(-3, 0.5f, 0.1f), "1 px Soft Flat");
}

TEST(AbrMapTest, ATexturedSeedMapsWithItsEmbeddedPattern) {
    const AbrFileData file = AbrFile::Parse(test::Fixture("abr/modern-v10-patterns.abr"));
    ASSERT_EQ(file.Patterns.size(), 1u);
    EXPECT_EQ(file.Patterns[0].Channels.size(), 3u);
    EXPECT_TRUE(file.Patterns[0].Alpha);
    const AbrImport result = AbrMap::MapFile(&file, "seeds");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.Warnings.empty()) << result.Warnings.front();
    ASSERT_EQ(result.Presets.size(), 1u);
    const BrushTip& tip = result.Presets[0].Tip;
    EXPECT_EQ(result.Presets[0].Name, "Textured");
    EXPECT_EQ(tip.Size, 40);
    EXPECT_FLOAT_EQ(tip.Spacing, 0.3f);
    // The optional parts are asserted before use, because reading through an absent one would be
    // undefined behaviour instead of a plain test failure.
    ASSERT_TRUE(tip.Texture);
    EXPECT_EQ(tip.Texture->Pattern.Kind, 1);
    // Width and height differ, so swapping them would be noticed.
    EXPECT_EQ(tip.Texture->Pattern.Width, 16);
    EXPECT_EQ(tip.Texture->Pattern.Height, 8);
    ASSERT_TRUE(tip.DualBrush);
    EXPECT_EQ(tip.DualBrush->Size, 12);
    ASSERT_TRUE(tip.ShapeDynamics);
    EXPECT_EQ(tip.ShapeDynamics->SizeDynamic.Control, 2);
    EXPECT_FLOAT_EQ(tip.ShapeDynamics->SizeDynamic.Jitter, 0.25f);
    EXPECT_FLOAT_EQ(tip.Opacity, 0.8f);
    EXPECT_EQ(tip.BlendMode, BlendMode::Multiply);
}

}  // namespace
}  // namespace zamo::abr
