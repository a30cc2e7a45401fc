/*
 * Pins the layer signatures to fixed hash values and checks how a round-trip payload is copied.
 * Compute covers size, offset and pixels, while ComputePixelContent leaves the offset out, so
 * comparing the two tells a moved layer from a repainted one. The payload tests establish which
 * members a copy shares with its source and which it owns. A change to the hashed bytes or their
 * order breaks the reference values here.
 */
#include <gtest/gtest.h>

#include "document/PsdContentSignature.h"
#include "document/PsdRoundTripPayload.h"

namespace zamo {
namespace {

// The members the signatures read, as a layer has them.
struct SignedLayer {
    uint32_t Width = 0;
    uint32_t Height = 0;
    float OffsetX = 0;
    float OffsetY = 0;
    std::vector<uint8_t> Pixels;
};

// Two pixels of four bytes each, which fits the 2 by 1 size passed along with them below.
const std::vector<uint8_t> kTwoPixels = {10, 20, 30, 255, 40, 50, 60, 128};

// Reference values from an independent FNV-1a implementation over the
// little-endian sizes, the float bits of the offsets and the pixels.
TEST(PsdContentSignatureTest, MatchesFnv1aReferenceVectors) {
    EXPECT_EQ(PsdContentSignature::ComputePixelContent(0, 0, {}), 0xa8c7f832281a39c5ull);  // eight zero bytes
    EXPECT_EQ(PsdContentSignature::ComputePixelContent(2, 1, kTwoPixels), 0x2a9640042d86f281ull);
    EXPECT_EQ(PsdContentSignature::Compute(2, 1, 3.5f, -7.25f, kTwoPixels), 0xefc2b27ffa78d6d9ull);
    // An empty layer still feeds sixteen zero bytes to the full signature, four for each size and
    // each offset, so the value differs from the eight-byte one above. The negative zero in the
    // next check sets one sign bit and so gives another value.
    EXPECT_EQ(PsdContentSignature::Compute(0, 0, 0.0f, 0.0f, {}), 0x88201fb960ff6465ull);
    EXPECT_EQ(PsdContentSignature::Compute(0, 0, -0.0f, 0.0f, {}), 0x30ae8a7ab94a32e5ull);
}

TEST(PsdContentSignatureTest, MovingChangesOnlyTheFullSignature) {
    SignedLayer layer{2, 1, 3.5f, -7.25f, kTwoPixels};
    const uint64_t full = PsdContentSignature::Compute(layer);
    const uint64_t pixels = PsdContentSignature::ComputePixelContent(layer);
    EXPECT_EQ(full, 0xefc2b27ffa78d6d9ull);
    EXPECT_EQ(pixels, 0x2a9640042d86f281ull);

    SignedLayer moved = layer;
    // Only the offset changes, from 3.5 to 4.5, which the pixel signature never reads.
    moved.OffsetX += 1;
    EXPECT_NE(PsdContentSignature::Compute(moved), full);
    EXPECT_EQ(PsdContentSignature::ComputePixelContent(moved), pixels);

    SignedLayer painted = layer;
    // Flips the lowest bit of one byte, 50 to 51; a single changed bit has to show in both
    // signatures.
    painted.Pixels[5] ^= 1;
    EXPECT_NE(PsdContentSignature::Compute(painted), full);
    EXPECT_NE(PsdContentSignature::ComputePixelContent(painted), pixels);

    SignedLayer twin = layer;
    EXPECT_EQ(PsdContentSignature::Compute(twin), full);
}

TEST(PsdContentSignatureTest, SignedZeroOffsetsDiffer) {
    SignedLayer positive;
    SignedLayer negative;
    // -0.0f compares equal to 0.0f as a number, but the signature reads the float's bits, where
    // the sign differs.
    negative.OffsetY = -0.0f;
    EXPECT_NE(PsdContentSignature::Compute(positive), PsdContentSignature::Compute(negative));
    EXPECT_EQ(PsdContentSignature::ComputePixelContent(positive), PsdContentSignature::ComputePixelContent(negative));
}

TEST(PsdRoundTripPayloadTest, NewPayloadHoldsNothing) {
    const PsdRoundTripPayload payload;
    EXPECT_TRUE(payload.PristineBlocks.empty());
    EXPECT_TRUE(payload.EffectBlocks.empty());
    EXPECT_TRUE(payload.UnknownBlocks.empty());
    EXPECT_FALSE(payload.ImageResources);
    EXPECT_FALSE(payload.Guides);
    EXPECT_FALSE(payload.ContentSignature.has_value());
    EXPECT_FALSE(payload.PixelSignature.has_value());
    EXPECT_FALSE(payload.ImportedOffset.has_value());
    EXPECT_FALSE(payload.RealUserMask.has_value());
    EXPECT_EQ(payload.MaskFlags, 0);
}

TEST(PsdRoundTripPayloadTest, CopySharesDocumentMaterialAndOwnsLayerMaterial) {
    PsdRoundTripPayload source;
    source.ImageResources = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    source.Guides =
        std::make_shared<const DocumentGuides>(DocumentGuides{1, 18, 18, {{32.5, GuideDirection::Vertical}}});
    source.PristineBlocks.push_back({"SoLd", {9, 9}});
    source.VectorMask = std::vector<uint8_t>{4, 5};
    source.RealUserMask = PsdRealUserMask{{255, 0}, 0, 0, 1, 2, 0, 255};
    source.ExtraChannels.push_back({{7, 7, 7, 7}, 2, 2, 1});

    PsdRoundTripPayload copy = source;
    // Comparing shared pointers compares addresses, so a payload copy that duplicated the bytes
    // would fail here even with equal contents.
    EXPECT_EQ(copy.ImageResources, source.ImageResources);  // the same immutable bytes
    EXPECT_EQ(copy.Guides, source.Guides);

    // From here each edit goes through the copy: an element, an added block, and bytes inside
    // optionals and nested lists. The source must keep its old values in all of them.
    copy.PristineBlocks[0].Data[0] = 0;
    copy.PristineBlocks.push_back({"lnsr", {}});
    (*copy.VectorMask)[1] = 0;
    copy.RealUserMask->Pixels[0] = 1;
    copy.ExtraChannels[0].Data[3] = 0;
    EXPECT_EQ(source.PristineBlocks.size(), 1u);
    EXPECT_EQ(source.PristineBlocks[0].Data[0], 9);
    EXPECT_EQ((*source.VectorMask)[1], 5);
    EXPECT_EQ(source.RealUserMask->Pixels[0], 255);
    EXPECT_EQ(source.ExtraChannels[0].Data[3], 7);
}

TEST(PsdRoundTripPayloadTest, LayerCompsCompareByContent) {
    // The byte arrays are values here, so equal bytes in separate arrays are equal.
    const PsdLayerComps comps{16, "null", {'n', 'u', 'l', 'l'}, {'l', 'i', 's', 't'}, 2};
    EXPECT_EQ(comps, (PsdLayerComps{16, "null", {'n', 'u', 'l', 'l'}, {'l', 'i', 's', 't'}, 2}));
    // One byte differs, 'L' against 'l', which is enough to make the records unequal.
    EXPECT_NE(comps, (PsdLayerComps{16, "null", {'n', 'u', 'l', 'l'}, {'L', 'i', 's', 't'}, 2}));
}

}  // namespace
}  // namespace zamo
