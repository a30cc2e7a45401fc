/*
 * Follows the buffers a brush stroke keeps while it runs: the baseline copied from a layer, the
 * scratch it may paint to and the composite of the layers below. The tests check when each is
 * handed out, cleared, reused or refused, and that Release ends a stroke while Reset also drops
 * what is kept between strokes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/LiveStrokeSession.h"

namespace zamo {
namespace {

// An empty span passes too, so callers make sure that there are bytes to check.
bool AllZero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

TEST(LiveStrokeSessionTest, TheBaselineBelongsToTheLayerItWasTakenFrom) {
    LiveStrokeSession session;
    EXPECT_FALSE(session.Running());
    std::shared_ptr<Layer> layer = Layer::NewBlank("L", 2, 1);
    layer->Id = 7;
    session.CaptureBaseline(*layer);
    // Changing the layer after the capture shows that the baseline is a copy: it still holds the
    // eight 255 bytes of a blank 2 x 1 layer.
    layer->Pixels[0] = 9;

    ASSERT_TRUE(session.Running());
    const std::optional<std::span<const uint8_t>> baseline = session.BaselineOf(7);
    ASSERT_TRUE(baseline.has_value());
    EXPECT_EQ(std::vector<uint8_t>(baseline->begin(), baseline->end()), std::vector<uint8_t>(8, 255));
    EXPECT_FALSE(session.BaselineOf(8).has_value());
}

TEST(LiveStrokeSessionTest, TheScratchIsClearedReusedAndRefusedBeyondItsLimits) {
    LiveStrokeSession session;
    ASSERT_TRUE(session.PrepareScratch(4, 4));
    EXPECT_TRUE(session.PaintsToScratch());
    std::span<uint8_t> bytes = session.Scratch->Bytes();
    // 4 x 4 pixels of 4 bytes need 64; the buffer may be larger.
    ASSERT_GE(bytes.size(), 64u);
    std::fill(bytes.begin(), bytes.end(), uint8_t{5});
    const uint8_t* first = bytes.data();

    // A smaller stroke reuses the buffer, cleared over what it covers.
    ASSERT_TRUE(session.PrepareScratch(2, 2));
    EXPECT_EQ(session.Scratch->Bytes().data(), first);
    EXPECT_TRUE(AllZero(session.Scratch->Bytes().first(16)));

    // No width, and 65536 x 8193 x 4 bytes, which is over 2^31. A good scratch is prepared before
    // each, so a refusal must also drop the scratch already there.
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{0, 5}, {65536, 8193}}) {
        ASSERT_TRUE(session.PrepareScratch(1, 1));
        EXPECT_FALSE(session.PrepareScratch(w, h)) << w << "x" << h;
        EXPECT_FALSE(session.Scratch.has_value());
        EXPECT_FALSE(session.PaintsToScratch());
    }
}

TEST(LiveStrokeSessionTest, TheBelowCompositeIsReusedOnlyWhereItFits) {
    LiveStrokeSession session;
    std::span<uint8_t> below = session.ClearedBelowPixels(16);
    std::fill(below.begin(), below.end(), uint8_t{3});
    // Asking for the same size gives the same memory, with the 3s cleared.
    EXPECT_EQ(session.ClearedBelowPixels(16).data(), below.data());
    EXPECT_TRUE(AllZero(session.Below.Pixels));

    struct Case {
        int32_t Index, Layers;
        size_t CanvasBytes;
        bool Usable;
    };
    // With two layers only index 1 is usable: 0 and -1 are refused, and 2 is past the end. The
    // last case has a good index, but 20 canvas bytes do not match the 16 held.
    for (const Case& c : {Case{1, 2, 16, true}, Case{0, 2, 16, false}, Case{-1, 2, 16, false}, Case{2, 2, 16, false},
                          Case{1, 2, 20, false}}) {
        session.Below.LayerIndex = c.Index;
        EXPECT_EQ(session.BelowUsable(c.Layers, c.CanvasBytes), c.Usable) << c.Index << " " << c.CanvasBytes;
    }
}

TEST(LiveStrokeSessionTest, ReleaseEndsTheStrokeAndResetForgetsEverything) {
    LiveStrokeSession session;
    std::shared_ptr<Layer> layer = Layer::NewTransparent("L", 2, 2);
    session.CaptureBaseline(*layer);
    session.PrepareScratch(2, 2);
    session.Wet.emplace(Rgba{1, 2, 3, 255}, 1, 0.5f);
    session.SketchTrail = {PointF{1, 2}};
    session.BuildUp.resize(2);
    session.ClearedBelowPixels(16);
    session.Below.LayerIndex = 1;

    session.Release();
    EXPECT_FALSE(session.Running());
    EXPECT_FALSE(session.Scratch.has_value());
    EXPECT_FALSE(session.Wet.has_value());
    // Index 0 marks the composite as unusable, so its buffer can stay allocated without old pixels
    // being taken for current ones.
    EXPECT_EQ(session.Below.LayerIndex, 0);
    // The next Sketch stroke continues the trail; the buffer is reused.
    EXPECT_EQ(session.SketchTrail.size(), 1u);
    EXPECT_EQ(session.Below.Pixels.size(), 16u);

    session.Reset();
    EXPECT_TRUE(session.SketchTrail.empty());
    EXPECT_TRUE(session.BuildUp.empty());
    EXPECT_TRUE(session.Below.Pixels.empty());
    EXPECT_EQ(session.Below.LayerIndex, 0);
}

}  // namespace
}  // namespace zamo
