/*
 * Checks how ICC profile bytes are read: the header and tag table first, then the curves and
 * lookup tables held in tags. Each test assembles bytes with helpers, often damages one field, and
 * expects the reader to return false rather than throw. Results that parse are then evaluated at
 * points whose values can be worked out by hand. Exceptions are expected only where a caller
 * passes wrong arguments to a curve constructor or to Evaluate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "IccTestProfiles.h"
#include "composite/IccProfile.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using namespace icctest;

// A single tag is enough to give the malformed cases below a tag entry to damage. That entry
// starts at byte 132, with its offset four bytes in and its size eight bytes in.
std::vector<uint8_t> MinimalProfile() { return Profile("mntr", "RGB ", "XYZ ", 0, {{"wtpt", Xyz(0.9642, 1, 0.8249)}}); }

TEST(IccProfile, ParsesHeaderAndTags) {
    // The same signature appears twice with different values, so the test can tell which entry is
    // kept.
    auto bytes = Profile("prtr", "CMYK", "Lab ", 2, {{"wtpt", Xyz(0.9642, 1, 0.8249)}, {"wtpt", Xyz(0.5, 0.5, 0.5)}});
    bytes.resize(bytes.size() + 10);  // trailing bytes beyond the declared size are not kept
    IccProfile p;
    ASSERT_TRUE(IccProfile::TryParse(bytes, p));
    EXPECT_EQ(p.DeviceClass(), IccDeviceClass::Output);
    EXPECT_EQ(p.ColorSpace(), IccColorSpace::Cmyk);
    EXPECT_EQ(p.ConnectionSpace(), IccColorSpace::Lab);
    EXPECT_EQ(p.RenderingIntent(), IccRenderingIntent::Saturation);
    EXPECT_EQ(p.Version(), 0x02100000u);
    EXPECT_EQ(p.Data().size(), bytes.size() - 10);
    EXPECT_EQ(p.Size(), static_cast<int32_t>(bytes.size() - 10));
    std::array<float, 3> xyz{};
    ASSERT_TRUE(p.TryGetXyz("wtpt", xyz));  // the first of two entries wins
    EXPECT_NEAR(xyz[0], 0.9642f, 1e-4);
    EXPECT_EQ(p.Tags().size(), 1u);
    EXPECT_TRUE(p.GetTagBytes("none").empty());
}

TEST(IccProfile, UnknownSignaturesAndIntents) {
    // The connection space here lacks the trailing space that makes up the four-character
    // signature, so it is not recognised as XYZ. Unknown values, including the intent 7, fall back
    // to a default and do not fail the parse.
    auto bytes = Profile("xxxx", "rgb ", "XYZ", 7, {});
    IccProfile p;
    ASSERT_TRUE(IccProfile::TryParse(bytes, p));
    EXPECT_EQ(p.DeviceClass(), IccDeviceClass::Other);
    EXPECT_EQ(p.ColorSpace(), IccColorSpace::Other);  // case-sensitive
    EXPECT_EQ(p.ConnectionSpace(), IccColorSpace::Other);
    EXPECT_EQ(p.RenderingIntent(), IccRenderingIntent::Perceptual);
}

TEST(IccProfile, RefusesMalformedHeadersWithoutThrowing) {
    auto good = MinimalProfile();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // One byte less than the 128-byte header plus the four-byte tag count.
    cases.push_back({"131 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 131)});
    auto noAcsp = good;
    noAcsp[36] = 'b';
    cases.push_back({"no acsp", noAcsp});
    auto small = good;
    PutU32(small, 0, 131);
    cases.push_back({"size below 132", small});
    auto large = good;
    PutU32(large, 0, static_cast<uint32_t>(good.size() + 1));
    cases.push_back({"size beyond input", large});
    auto huge = good;
    // Read as a signed 32-bit number this size would be negative and could slip under an upper
    // limit.
    PutU32(huge, 0, 0x80000000u);
    cases.push_back({"size of 2^31", huge});
    auto manyTags = good;
    // A thousand entries of 12 bytes need 12000 bytes, far more than the profile has.
    PutU32(manyTags, 128, 1000);
    cases.push_back({"tag table past the size", manyTags});
    auto wrapTags = good;
    // Multiplied by 12 in 32 bits this count wraps to exactly 0, which would make the table seem
    // to fit, so the check needs wider arithmetic.
    PutU32(wrapTags, 128, 0x80000000u);
    cases.push_back({"tag count of 2^31", wrapTags});
    auto tagPast = good;
    // Added to the tag's offset in 32 bits, this size would wrap to 16 below the offset and look
    // as if it lay inside the profile.
    PutU32(tagPast, 132 + 8, 0xFFFFFFF0u);
    cases.push_back({"tag size of 2^32 - 16", tagPast});
    auto wrapOffset = good;
    PutU32(wrapOffset, 132 + 4, 0x7FFFFFFFu);
    PutU32(wrapOffset, 132 + 8, 0x7FFFFFFFu);
    cases.push_back({"offset + size past 2^32", wrapOffset});
    for (const auto& c : cases) {
        IccProfile p;
        EXPECT_FALSE(IccProfile::TryParse(c.bytes, p)) << c.name;
    }
}

TEST(IccProfile, Curves) {
    IccCurve curve;
    int64_t next = 0;

    // A curve without entries is the identity, and its 12 bytes are signature, reserved field and
    // count. Input is clamped to 0..1 before or after, so 1.5 gives 1.
    ASSERT_TRUE(IccProfile::TryReadCurveAt(Curv({}), 0, curve, next));
    EXPECT_TRUE(curve.IsIdentity());
    EXPECT_EQ(next, 12);
    EXPECT_EQ(curve.Evaluate(1.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(-0.2f), 0.0f);

    // A single entry is a gamma in 8.8 fixed point: 0x0233 is 563, and 563 / 256 = 2.19921875.
    ASSERT_TRUE(IccProfile::TryReadCurveAt(Curv({0x0233}), 0, curve, next));
    EXPECT_TRUE(curve.IsGamma());
    EXPECT_EQ(curve.Gamma(), 2.19921875f);
    EXPECT_EQ(next, 16);  // 14 rounded up to a multiple of 4

    ASSERT_TRUE(IccProfile::TryReadCurveAt(Curv({0, 65535}), 0, curve, next));
    EXPECT_EQ(curve.Table().size(), 2u);
    EXPECT_EQ(curve.Evaluate(0.25f), 0.25f);
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);

    auto cut = Curv({0, 100, 200});
    // Three entries need 12 + 6 = 18 bytes, and 17 are left.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(IccProfile::TryReadCurveAt(cut, 0, curve, next));
    EXPECT_FALSE(IccProfile::TryReadCurveAt(Curv({}), 4, curve, next));
    EXPECT_FALSE(IccProfile::TryReadCurveAt(Curv({}), -1, curve, next));

    // Type 3: C x below D, the power above.
    ASSERT_TRUE(IccProfile::TryReadCurveAt(Para(3, {2.0, 1.0, 0.0, 0.5, 0.25}), 0, curve, next));
    EXPECT_EQ(next, 32);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 0.1f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.25f);
    // Type 4 adds E above D and F below it.
    ASSERT_TRUE(IccProfile::TryReadCurveAt(Para(4, {2.0, 1.0, 0.0, 0.5, 0.25, 0.125, 0.0625}), 0, curve, next));
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 0.1f + 0.0625f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.25f + 0.125f);
    // The reader answers an unknown function type with false, whereas the constructor below throws
    // for the same type.
    EXPECT_FALSE(IccProfile::TryReadCurveAt(Para(5, {1, 1, 1, 1, 1, 1, 1}), 0, curve, next));

    try {
        IccParametricCurve(5, 1.0f);
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "ICC parametric function type must be in 0..4.");
        EXPECT_EQ(e.ParamName(), "functionType");
    }
}

TEST(IccProfile, LutLimits) {
    IccLut lut;
    EXPECT_TRUE(IccProfile::TryReadLut16(Mft2(1, 1, 2, {0, 65535}), lut));
    EXPECT_FALSE(IccProfile::TryReadLut16(Mft2(1, 1, 2, {0, 65535}, 1, 2), lut));            // input entries 1
    EXPECT_FALSE(IccProfile::TryReadLut16(Mft2(1, 1, 2, {0, 65535}, 40000, 2), lut));        // input entries 40,000
    EXPECT_FALSE(IccProfile::TryReadLut16(Mft2(1, 1, 2, {0, 65535}, 2, 32768), lut));        // output entries
    // The table is complete, 2 to the power of 9 = 512 nodes, so the refusal is due to the number
    // of inputs and not to missing data.
    EXPECT_FALSE(IccProfile::TryReadLut16(Mft2(9, 1, 2, std::vector<uint16_t>(512)), lut));  // 9 inputs
    EXPECT_FALSE(IccProfile::TryReadLut16(Mft2(1, 1, 1, {0}), lut));                         // grid size 1
    auto shortGrid = Mft2(2, 3, 3, std::vector<uint16_t>(27));
    // The grid needs 3 * 3 nodes of three outputs, 27 values, and the last one loses a byte.
    shortGrid.resize(shortGrid.size() - 1);
    EXPECT_FALSE(IccProfile::TryReadLut16(shortGrid, lut));

    // mft1 with 9 inputs or grid size 1.
    std::vector<uint8_t> mft1(48 + 256 + 2 + 256, 0);
    std::copy_n("mft1", 4, mft1.begin());
    mft1[8] = 1;
    mft1[9] = 1;
    mft1[10] = 2;
    // Writes 65536, which is 1.0 in 16.16 fixed point, to entries 0, 4 and 8 of the matrix, its
    // diagonal.
    for (int i = 0; i < 9; i += 4) PutU32(mft1, 12 + 4 * static_cast<size_t>(i), 65536);
    EXPECT_TRUE(IccProfile::TryReadLut8(mft1, lut));
    EXPECT_FALSE(lut.Matrix);  // identity matrices are not kept
    auto nine = mft1;
    nine[8] = 9;
    EXPECT_FALSE(IccProfile::TryReadLut8(nine, lut));
    auto grid1 = mft1;
    grid1[10] = 1;
    EXPECT_FALSE(IccProfile::TryReadLut8(grid1, lut));
    // 8 inputs at grid 255 overflow the node count long before the tag size matters.
    auto big = mft1;
    big[8] = 8;
    // 255 to the power of 8 is about 1.79e19, beyond the signed 64-bit range, so the product has
    // to be limited while it is being built up.
    big[10] = 255;
    EXPECT_FALSE(IccProfile::TryReadLut8(big, lut));
}

TEST(IccProfile, EmptyAToBCopiesInputs) {
    std::vector<uint8_t> tag;
    AppendSig(tag, "mAB ");
    AppendU32(tag, 0);
    tag.push_back(2);
    tag.push_back(3);
    tag.push_back(0);
    tag.push_back(0);
    // All five offsets are zero, meaning that no curves, matrix or grid are present. The tag is
    // then just 32 bytes long.
    for (int i = 0; i < 5; ++i) AppendU32(tag, 0);
    IccLut lut;
    ASSERT_TRUE(IccProfile::TryReadLutAToB(tag, lut));
    EXPECT_TRUE(lut.GridPoints.empty());
    EXPECT_TRUE(lut.Clut.empty());
    EXPECT_FALSE(lut.MCurves);
    // The outputs start at 9 so that an untouched channel would show. Inputs are clamped and
    // copied, and the third output, which has no input, becomes 0.
    float in[] = {1.5f, 0.25f}, out[3] = {9, 9, 9};
    lut.Evaluate(in, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 0.0f);

    auto outside = tag;
    // Sets the last of the five offsets to 32, the first byte past the end of the tag.
    PutU32(outside, 28, static_cast<uint32_t>(tag.size()));
    EXPECT_FALSE(IccProfile::TryReadLutAToB(outside, lut));
}

TEST(IccProfile, GridInterpolation) {
    // 2 inputs, 1 output, 2 x 2 grid: values 0, 1/3, 2/3, 1 (last input fastest).
    IccLut lut;
    ASSERT_TRUE(IccProfile::TryReadLut16(Mft2(2, 1, 2, {0, 21845, 43690, 65535}), lut));
    float out[1];
    // An input of exactly 1 falls on the last node, where there is no upper neighbour to
    // interpolate with.
    const float corner[] = {1.0f, 1.0f};
    lut.Evaluate(corner, out);
    EXPECT_EQ(out[0], 1.0f);
    // Only the second input is at 1, which selects node 1 and so confirms that the last input
    // varies fastest.
    const float second[] = {0.0f, 1.0f};
    lut.Evaluate(second, out);
    EXPECT_FLOAT_EQ(out[0], 21845.0f / 65535.0f);
    // Halfway on both axes gives the mean of the four nodes, (0 + 1/3 + 2/3 + 1) / 4 = 0.5.
    const float middle[] = {0.5f, 0.5f};
    lut.Evaluate(middle, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);

    float shortOut[1];
    try {
        lut.Evaluate(std::span<const float>(corner, 1), shortOut);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Input needs 2 channels.");
        EXPECT_EQ(e.ParamName(), "input");
    }
    try {
        // An output of length zero must be caught before the first write.
        lut.Evaluate(corner, std::span<float>(shortOut, 0));
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Output needs 1 channels.");
        EXPECT_EQ(e.ParamName(), "output");
    }
}

}  // namespace
}  // namespace zamo
