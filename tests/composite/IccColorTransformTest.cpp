/*
 * Checks the conversion of device colours to sRGB through ICC profiles, by either a matrix with
 * tone curves or a lookup table. Profiles are built in memory or read from the Ghostscript files,
 * parsed into an IccProfile and turned into a transform, which then converts whole pixel buffers
 * or single float colours. Small synthetic profiles give results that can be worked out by hand,
 * while the real ones are compared with lcms2. The last tests hold the batch path to the
 * single-colour path and feed damaged profiles through the same steps.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <random>

#include "IccTestProfiles.h"
#include "composite/IccColorTransform.h"
#include "core/Files.h"

namespace zamo {
namespace {

using namespace icctest;

const char* GhostscriptCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* GhostscriptRgb = "/usr/share/color/icc/ghostscript/default_rgb.icc";

// The colour space is a parameter so that the same tags can also be labelled as a space the matrix
// path does not take. The three Y values add up to 1 and the X and Z sums to about 0.964 and
// 0.825, the D50 white, which is why full red, green and blue give white. The curve value 0x0233
// is 563 / 256, a gamma of about 2.2.
std::vector<uint8_t> RgbMatrixProfile(const std::string& colorSpace) {
    return Profile("mntr", colorSpace, "XYZ ", 0,
                   {{"rXYZ", Xyz(0.4361, 0.2225, 0.0139)},
                    {"gXYZ", Xyz(0.3851, 0.7169, 0.0971)},
                    {"bXYZ", Xyz(0.1431, 0.0606, 0.7141)},
                    {"rTRC", Curv({0x0233})},
                    {"gTRC", Curv({0x0233})},
                    {"bTRC", Curv({0x0233})}});
}

// Uses EXPECT rather than ASSERT because the ASSERT macros return without a value and so compile
// only in void functions. After a failure the caller still gets a transform and carries on.
IccColorTransform MakeTransform(const std::vector<uint8_t>& bytes) {
    IccProfile profile;
    EXPECT_TRUE(IccProfile::TryParse(bytes, profile));
    IccColorTransform t;
    EXPECT_TRUE(IccColorTransform::TryCreate(profile, t));
    return t;
}

TEST(IccColorTransform, MatrixTrcProfile) {
    IccColorTransform t = MakeTransform(RgbMatrixProfile("RGB "));
    EXPECT_FALSE(t.Lut());
    EXPECT_EQ(t.InputChannels(), 3);
    // The primaries of this profile are sRGB's own (D50-adapted), so white and
    // black map to themselves and a primary stays a primary.
    uint8_t src[] = {255, 255, 255, 0, 0, 0, 255, 0, 0};
    uint8_t dst[9];
    t.TransformPixels(src, dst);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(dst[1], 255);
    EXPECT_EQ(dst[2], 255);
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[6], 255);
    // One step of tolerance leaves room for colorants rounded to four decimals; the exact checks
    // are kept for white, black and the full red channel.
    EXPECT_LE(dst[7], 1);
    EXPECT_LE(dst[8], 1);

    IccProfile gray;
    // Parsing succeeds, since the profile is well formed; it is only the transform that refuses
    // gray with these tags.
    ASSERT_TRUE(IccProfile::TryParse(RgbMatrixProfile("GRAY"), gray));
    IccColorTransform none;
    EXPECT_FALSE(IccColorTransform::TryCreate(gray, none));
}

TEST(IccColorTransform, CmykLutTransformAndPixelCounts) {
    // 4 inputs, 3 outputs on a 2-point grid: Lab = (1 - K) for L, neutral a, b.
    std::vector<uint16_t> clut;
    // Two grid points on four inputs make 16 nodes, with the last input, K, changing fastest, so
    // the lowest bit of the node number is K. In this encoding 0xFF00 is an L of 100 and 0x8000 is
    // a neutral a or b.
    for (int node = 0; node < 16; ++node) {
        bool k = node & 1;
        clut.push_back(static_cast<uint16_t>(k ? 0 : 0xFF00));
        clut.push_back(0x8000);
        clut.push_back(0x8000);
    }
    auto bytes = Profile("prtr", "CMYK", "Lab ", 0, {{"A2B0", Mft2(4, 3, 2, clut)}});
    IccColorTransform t = MakeTransform(bytes);
    EXPECT_EQ(t.InputChannels(), 4);
    ASSERT_TRUE(t.Lut());
    // White and black through the legacy 16-bit Lab encoding are exact.
    uint8_t src[8] = {0, 0, 0, 0, 0, 0, 0, 255};
    uint8_t dst[6] = {};
    t.TransformPixels(src, dst);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(dst[1], 255);
    EXPECT_EQ(dst[2], 255);
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[4], 0);
    EXPECT_EQ(dst[5], 0);
    // Eight source bytes into six destination bytes convert two pixels; a
    // short destination limits the count.
    uint8_t one[3] = {};
    t.TransformPixels(src, one);
    EXPECT_EQ(one[0], 255);

    uint8_t three[3] = {};
    try {
        // Three bytes are less than one CMYK pixel. That is an error and not a silent conversion
        // of zero pixels.
        t.TransformPixels(std::span<const uint8_t>(src, 3), dst);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Source and destination must hold at least one whole pixel.");
        EXPECT_EQ(e.ParamName(), "source");
    }
    (void)three;
    float device[2] = {}, xyz[3];
    try {
        // Lengths are checked one after the other: here the output is long enough and the device
        // input is short, and the next block reverses that.
        t.TransformToXyz(device, xyz);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Device input needs 4 channels.");
        EXPECT_EQ(e.ParamName(), "device");
    }
    float fourDevice[4] = {}, twoXyz[2];
    try {
        t.TransformToXyz(fourDevice, twoXyz);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "XYZ output needs three channels.");
        EXPECT_EQ(e.ParamName(), "xyz");
    }
    EXPECT_THROW(IccColorTransform::XyzToSrgb(std::span<const float>(xyz, 2), std::span<float>(xyz, 3)), ArgumentError);
}

TEST(IccColorTransform, IntentPicksTheTagAndNeedsThreeOutputs) {
    // Eight nodes are the 2 * 2 * 2 grid of three inputs. With one output this table is readable
    // but cannot hold a three-channel connection colour.
    auto one = Mft2(3, 1, 2, std::vector<uint16_t>(8, 0));
    std::vector<uint16_t> white(8 * 3);
    for (size_t i = 0; i < white.size(); i += 3) {
        white[i] = 0xFF00;
        white[i + 1] = white[i + 2] = 0x8000;
    }
    auto good = Mft2(3, 3, 2, white);
    IccProfile p;
    IccColorTransform t;
    // Relative colorimetric tries A2B1 first: its single output is refused, A2B0 is taken.
    ASSERT_TRUE(IccProfile::TryParse(Profile("scnr", "RGB ", "Lab ", 1, {{"A2B1", one}, {"A2B0", good}}), p));
    ASSERT_TRUE(IccColorTransform::TryCreate(p, t));
    // Three channels can only have come from A2B0, as A2B1 has one.
    EXPECT_EQ(t.Lut()->OutputChannels, 3);
    // Perceptual looks at A2B0 only.
    ASSERT_TRUE(IccProfile::TryParse(Profile("scnr", "GRAY", "Lab ", 0, {{"A2B1", good}}), p));
    EXPECT_FALSE(IccColorTransform::TryCreate(p, t));
    // The connection space must be XYZ or Lab.
    ASSERT_TRUE(IccProfile::TryParse(Profile("scnr", "RGB ", "RGB ", 0, {{"A2B0", good}}), p));
    EXPECT_FALSE(IccColorTransform::TryCreate(p, t));
}

// The oracle: lcms2 converting the same profile to its built-in sRGB. Relative
// colorimetric, because lcms2's perceptual intent adds a black-point scaling
// between version 2 and version 4 profiles that the profile's tables do not
// ask for; the Ghostscript profiles share one table between A2B0 and A2B1.
// Without optimisation, because lcms2 otherwise resamples the pipeline into a
// coarser device link of its own.
std::vector<uint8_t> LcmsTransform(const std::vector<uint8_t>& profileBytes, uint32_t inputFormat,
                                   const std::vector<uint8_t>& source, size_t pixels) {
    // The caller must pass a format that matches the source layout and a pixel count that the
    // source really holds, because lcms2 reads through a bare pointer. The result is three bytes a
    // pixel.
    cmsHPROFILE in = cmsOpenProfileFromMem(profileBytes.data(), static_cast<cmsUInt32Number>(profileBytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM x = cmsCreateTransform(in, inputFormat, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    std::vector<uint8_t> out(pixels * 3);
    cmsDoTransform(x, source.data(), out.data(), static_cast<cmsUInt32Number>(pixels));
    cmsDeleteTransform(x);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    return out;
}

TEST(IccColorTransform, CmykAgreesWithLcms2OnANineLevelGrid) {
    auto bytes = ReadFileBytes(GhostscriptCmyk, 1 << 24);
    IccColorTransform t = MakeTransform(bytes);
    ASSERT_EQ(t.InputChannels(), 4);
    std::vector<uint8_t> source;
    // Nine levels on four inks make 6561 pixels. The levels are multiples of 32, and the last, 8 *
    // 32 = 256, is capped at 255, since as a byte it would wrap to 0 and full ink would never be
    // tested.
    for (int c = 0; c < 9; ++c)
        for (int m = 0; m < 9; ++m)
            for (int y = 0; y < 9; ++y)
                for (int k = 0; k < 9; ++k)
                    for (int v : {c, m, y, k}) source.push_back(static_cast<uint8_t>(std::min(255, v * 32)));
    const size_t pixels = source.size() / 4;
    std::vector<uint8_t> ours(pixels * 3);
    t.TransformPixels(source, ours);
    auto theirs = LcmsTransform(bytes, TYPE_CMYK_8, source, pixels);
    // Only the largest difference over all channels is asserted, which gives one clear number
    // instead of thousands of failures. Two steps out of 255 are allowed for different
    // interpolation and rounding.
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(worst, 2);
}

TEST(IccColorTransform, RgbProfileAgreesWithLcms2) {
    auto bytes = ReadFileBytes(GhostscriptRgb, 1 << 24);
    IccColorTransform t = MakeTransform(bytes);
    std::vector<uint8_t> source;
    // Steps of 15 hit 255 exactly, 17 * 15, so both ends are covered: 18 levels a channel and 5832
    // pixels.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) source.insert(source.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const size_t pixels = source.size() / 3;
    std::vector<uint8_t> ours(pixels * 3);
    t.TransformPixels(source, ours);
    auto theirs = LcmsTransform(bytes, TYPE_RGB_8, source, pixels);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(worst, 2);
}

TEST(IccColorTransform, TablesAndRunsGiveThePerPixelResult) {
    IccColorTransform t = MakeTransform(ReadFileBytes(GhostscriptCmyk, 1 << 24));
    // The fixed seed repeats the same bytes on each run, so a failing pixel index can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<uint8_t> source(4 * 2000);
    for (auto& b : source) b = static_cast<uint8_t>(rng());
    // Bytes 400 to 799 are pixels 100 to 199. Random data would hardly ever repeat a pixel, so a
    // run of equal neighbours has to be made on purpose.
    std::fill(source.begin() + 400, source.begin() + 800, 0);  // a run of white
    std::vector<uint8_t> batch(2000 * 3);
    t.TransformPixels(source, batch);
    for (size_t i = 0; i < 2000; ++i) {
        float device[4], rgb[3];
        for (int c = 0; c < 4; ++c) device[c] = static_cast<float>(source[4 * i + static_cast<size_t>(c)]) / 255.0f;
        // The batch result must equal this one exactly once it is scaled, rounded and clamped; a
        // tolerance would hide a shortcut in the batch path that changes colours.
        t.Transform(device, rgb);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(batch[3 * i + static_cast<size_t>(c)],
                      static_cast<uint8_t>(std::clamp(std::round(rgb[c] * 255.0f), 0.0f, 255.0f)))
                << i;
    }
}

// Nothing is asserted about the colours: the test passes if no damaged profile makes the parser or
// the transform crash or throw.
TEST(IccColorTransform, MutatedProfilesNeverCrash) {
    std::vector<std::vector<uint8_t>> seeds = {ReadFileBytes(GhostscriptCmyk, 1 << 24),
                                               ReadFileBytes(GhostscriptRgb, 1 << 24), RgbMatrixProfile("RGB ")};
    std::mt19937 rng(12345);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        // A fresh copy each round keeps damage from piling up, and the three seeds take turns.
        std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // Bias the edits towards the header, the tag table and the LUT headers.
            size_t limit = (rng() % 2) ? std::min<size_t>(bytes.size(), 600) : bytes.size();
            size_t at = rng() % limit;
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
                case 1: bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                default: bytes[at] = (rng() % 2) ? 0xFF : 0x00; break;
            }
        }
        // About one round in ten also cuts the data short, possibly to nothing, after the edits
        // have been made.
        if (rng() % 10 == 0) bytes.resize(rng() % bytes.size());
        IccProfile p;
        if (!IccProfile::TryParse(bytes, p)) continue;
        ++parsed;
        IccColorTransform t;
        if (!IccColorTransform::TryCreate(p, t)) continue;
        // Room for four pixels, four times the input channels on one side and 4 * 3 = 12 bytes on
        // the other.
        std::vector<uint8_t> src(static_cast<size_t>(t.InputChannels()) * 4), dst(12);
        for (auto& b : src) b = static_cast<uint8_t>(rng());
        t.TransformPixels(src, dst);
    }
    // Guards the test itself: if nearly every damaged profile were refused at once, the transform
    // code would hardly be reached.
    EXPECT_GT(parsed, 100);
}

}  // namespace
}  // namespace zamo
