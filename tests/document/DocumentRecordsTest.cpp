/*
 * Checks the small value records that belong to a document: when blend ranges or a transform count
 * as doing nothing, when a pixel source holds enough samples, whether copies share storage, and
 * what equality looks at. Every test builds its own records, so nothing passes between tests. The
 * comparison tests start from equal values, change one member and expect inequality, so a
 * comparison that skips that member fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/Adjustment.h"
#include "document/Artboard.h"
#include "document/BlendIfRanges.h"
#include "document/DocumentGuides.h"
#include "document/DocumentPaths.h"
#include "document/DocumentResolution.h"
#include "document/DocumentSlices.h"
#include "document/EffectPixelSource.h"
#include "document/FreeTransformParams.h"
#include "document/Point3.h"

namespace zamo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every byte of every range of a BlendIfRanges, for changing one at a time.
std::vector<uint8_t*> AllRangeBytes(BlendIfRanges& ranges) {
    // The pointers reach into the caller's object, which must outlive them. Ten ranges of four
    // bytes give 40 entries; entry 5, for example, is Underlying.BlackEnd.
    std::vector<BlendIfRange*> all = {&ranges.ThisLayer, &ranges.Underlying};
    for (auto& r : ranges.ThisLayerChannels) all.push_back(&r);
    for (auto& r : ranges.UnderlyingChannels) all.push_back(&r);
    std::vector<uint8_t*> bytes;
    for (BlendIfRange* r : all) {
        bytes.push_back(&r->BlackStart);
        bytes.push_back(&r->BlackEnd);
        bytes.push_back(&r->WhiteStart);
        bytes.push_back(&r->WhiteEnd);
    }
    return bytes;
}

TEST(BlendIfRangesTest, FreshRangesArePassiveAndAnyChangedByteIsNot) {
    EXPECT_TRUE(BlendIfRanges().IsPassive());
    EXPECT_TRUE(BlendIfRange::FullRange().IsFullRange());
    BlendIfRanges probe;
    const size_t count = AllRangeBytes(probe).size();
    ASSERT_EQ(count, 40u);  // the 40-byte PSD blending-ranges record
    for (size_t i = 0; i < count; ++i) {
        BlendIfRanges ranges;
        // A new object for each pass keeps the other 39 bytes at their fresh values. The line
        // below turns 0 into 1 and other values into 254, so even the smallest step away from 0 or
        // 255 must end passivity.
        uint8_t* byte = AllRangeBytes(ranges)[i];
        *byte = *byte == 0 ? 1 : 254;
        EXPECT_FALSE(ranges.IsPassive()) << "byte " << i;
    }
}

TEST(BlendIfRangesTest, AreAllFullOverArrays) {
    // An empty list counts as full, since no range in it is narrowed.
    EXPECT_TRUE(BlendIfRanges::AreAllFull({}));
    auto channels = BlendIfRanges::CreateFullChannels();
    EXPECT_TRUE(BlendIfRanges::AreAllFull(channels));
    channels[3].WhiteEnd = 200;
    EXPECT_FALSE(BlendIfRanges::AreAllFull(channels));
}

TEST(BlendIfRangesTest, CopiesAreIndependent) {
    BlendIfRanges source;
    BlendIfRanges copy = source;
    // Writes to a channel and to a single range, because a copy that shared its channel storage
    // would narrow the source as well.
    copy.ThisLayerChannels[1].BlackEnd = 30;
    copy.Underlying.WhiteStart = 100;
    EXPECT_TRUE(source.IsPassive());
    EXPECT_FALSE(copy.IsPassive());
}

TEST(AdjustmentTest, CopyKeepsAbsentTablesAbsentAndOwnsPresentOnes) {
    Adjustment curves;
    curves.LutR = std::vector<uint8_t>(256, 7);
    Adjustment copy = curves;
    EXPECT_FALSE(copy.LutG.has_value());
    EXPECT_FALSE(copy.FilterColor.has_value());
    (*copy.LutR)[0] = 99;
    // The write of 99 went to the copy's own table, so the original still reads 7.
    EXPECT_EQ((*curves.LutR)[0], 7);
}

TEST(ArtboardTest, CreateDefaultGivesFreshIdsAndCopiesKeepThem) {
    const Artboard a = Artboard::CreateDefault("Artboard", 800, 600);
    const Artboard b = Artboard::CreateDefault("Artboard", 800, 600);
    // Equal name and size still give different ids, so an id cannot be derived from them.
    EXPECT_NE(a.Id, b.Id);
    EXPECT_FALSE(a.Id.IsEmpty());
    EXPECT_EQ(a.X, 0);
    EXPECT_EQ(a.Width, 800);
    EXPECT_EQ(a.Height, 600);
    const Artboard copy = a;
    EXPECT_EQ(copy.Id, a.Id);
}

TEST(FreeTransformParamsTest, HasEffectIgnoresThePivotAndTinyChanges) {
    struct Case {
        const char* name;
        FreeTransformParams params;
        bool expected;
    };
    // The limit itself counts as no effect: a translation of 0.0001 is still nothing, while a
    // rotation of 0.0002 is something. The negative translation shows that size and not sign
    // decides.
    const Case cases[] = {
        {"identity", {}, false},
        {"pivot only", {.PivotX = 300, .PivotY = -40}, false},
        {"translate at the threshold", {.TranslateX = 0.0001f}, false},
        {"translate", {.TranslateY = -0.5f}, true},
        {"scale", {.ScaleX = 1.01f}, true},
        {"rotation of 0.0002", {.AngleRad = 0.0002f}, true},
        {"selection scope only", {.SelectionScope = true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.params.HasEffect(), c.expected) << c.name;
}

TEST(EffectPixelSourceTest, IsUsable) {
    struct Case {
        uint32_t width, height;
        size_t samples;
        bool expected;
    };
    // Both sides must be non-zero and the samples must number at least width times height. The
    // zero-sided cases bring 16 samples, so a shortage cannot be what refuses them.
    const Case cases[] = {
        {2, 2, 4, true},  // one element per pixel is enough; 4-byte readers check themselves
        {2, 2, 3, false},
        {0, 2, 16, false},
        {2, 0, 16, false},
        // 65536 x 65536 wraps to 0 in 32 bits; the check must not.
        {65536, 65536, 0, false},
    };
    for (const Case& c : cases) {
        EffectPixelSource source{std::vector<uint8_t>(c.samples), c.width, c.height};
        EXPECT_EQ(source.IsUsable(), c.expected) << c.width << "x" << c.height << " with " << c.samples;
    }
}

TEST(EffectPixelSourceTest, EqualityComparesSamplesByContent) {
    // Samples are a value here: separate arrays with the same bytes are equal.
    const EffectPixelSource a{{1, 2, 3, 4}, 1, 1};
    EXPECT_EQ(a, (EffectPixelSource{{1, 2, 3, 4}, 1, 1}));
    EXPECT_NE(a, (EffectPixelSource{{1, 2, 3, 5}, 1, 1}));
    EXPECT_NE(a, (EffectPixelSource{{1, 2, 3, 4}, 2, 1}));
}

// Each call builds new lists, so two results can be equal by content alone.
DocumentPath SamplePath() {
    PathKnot knot{0.25, 0.5, 0.2, 0.45, 0.3, 0.55};
    PathContour contour{true, 1, 0, {knot, knot}};
    return DocumentPath{"Path 1", false, true, {contour}};
}

TEST(DocumentRecordsTest, PathEqualityComparesContent) {
    // Lists are values here: equal contours in separate lists are equal.
    EXPECT_EQ(SamplePath(), SamplePath());

    DocumentPath otherKnot = SamplePath();
    // The difference sits in the second knot, so a comparison that stops at the first one or at
    // the list sizes misses it.
    otherKnot.Contours[0].Knots[1].LeavingY = 0.56;
    EXPECT_NE(otherKnot, SamplePath());

    // An absent fill record, false and true are three different values; the absent one must not
    // read as false.
    DocumentPath noFillRecord = SamplePath();
    noFillRecord.InitialFillAll.reset();
    EXPECT_NE(noFillRecord, SamplePath());
    DocumentPath fillFalse = SamplePath();
    fillFalse.InitialFillAll = false;
    EXPECT_NE(noFillRecord, fillFalse);

    // A plain comparison of doubles would make this record unequal to itself, as NaN differs from
    // NaN.
    DocumentPaths paths{{SamplePath()}, "", std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(paths, paths);
    DocumentPaths copy = paths;
    EXPECT_EQ(copy, paths);
    copy.ClippingFlatness.reset();
    EXPECT_NE(copy, paths);
}

TEST(DocumentRecordsTest, FloatsCompareEqualWhenBothNaNAndZeroEqualsNegativeZero) {
    const Point3 nan{kNaN, 1, 0.5f};
    EXPECT_EQ(nan, nan);
    // Equal values must hash alike, so the hash has to fold NaNs of either sign together, and both
    // zeros as well.
    EXPECT_EQ(nan.Hash(), (Point3{-kNaN, 1, 0.5f}).Hash());
    const Point3 zero{0.0f, 2, 1};
    const Point3 negativeZero{-0.0f, 2, 1};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(zero.Hash(), negativeZero.Hash());
    EXPECT_NE(zero, (Point3{0.0f, 2, 0.9f}));

    const DocumentGuide guide{std::nan(""), GuideDirection::Horizontal};
    EXPECT_EQ(guide, guide);
    EXPECT_NE(guide, (DocumentGuide{std::nan(""), GuideDirection::Vertical}));
}

TEST(DocumentRecordsTest, SlicesAndResolutionCompareEveryMember) {
    DocumentSlice slice{1, 0, 0, 7, "Slice", 0, 0, 0, 100, 50, "u", "t", "m", "a", false, "", 0, 1};
    DocumentSlices slices{6, "Group", 0, 0, 100, 50, {slice}};
    EXPECT_EQ(slices, slices);
    DocumentSlices noAssociation = slices;
    // Emptying one optional inside the nested list has to reach the outer comparison.
    noAssociation.Slices[0].AssociatedId.reset();
    EXPECT_NE(noAssociation, slices);

    const DocumentResolution resolution{72, ResolutionUnit::PixelsPerInch, CanvasUnit::Inches,
                                        72, ResolutionUnit::PixelsPerInch, CanvasUnit::Centimeters};
    DocumentResolution other = resolution;
    other.HeightUnit = CanvasUnit::Inches;
    EXPECT_NE(other, resolution);
}

}  // namespace
}  // namespace zamo
