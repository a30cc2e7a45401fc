#include "engine/PuppetWarpTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using S = PuppetWarpStatus;
constexpr int32_t W = 40, H = 30;

struct Fixture {
    Engine E{"Untitled", W, H, true};

    Fixture() {
        // Every pixel different, so that any move of pixels shows.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                L().SetPixel(x, y,
                             {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                              static_cast<uint8_t>((x * y) % 256), static_cast<uint8_t>(100 + x + y)});
        Doc().Modified = false;
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    PuppetWarpTool& Tool() { return E.PuppetWarp(); }
    int32_t Entries() { return Doc().History.EntryCount(); }
    std::string Top() { return *Doc().History.EntryDescription(Entries() - 1); }
    void SelectAll(uint8_t value = 255) { E.SetSelectionMask(Bytes(static_cast<size_t>(W) * H, value)); }
    // Four pins round the middle and one in it.
    void PinFive() {
        for (auto [x, y] : std::vector<std::pair<float, float>>{{5, 5}, {34, 5}, {34, 24}, {5, 24}, {20, 15}})
            ASSERT_EQ(Tool().AddPin(x, y), S::Ok);
    }
};

TEST(PuppetWarpToolTest, RefusalsAreStatusesAndChangeNothing) {
    Fixture f;
    const Bytes pixels = f.L().Pixels;
    EXPECT_EQ(f.Tool().AddPin(1, 1), S::NoSession);
    EXPECT_EQ(f.Tool().MovePin(0, 1, 1), S::NoSession);
    EXPECT_EQ(f.Tool().Preview(), S::NoSession);
    EXPECT_EQ(f.Tool().Commit(), S::NoSession);
    EXPECT_EQ(f.Tool().EndSession(), S::NoSession);
    EXPECT_EQ(f.E.CommitPuppetWarp(), S::NoSession);

    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::NoSelection);
    f.SelectAll();
    EXPECT_EQ(f.Tool().BeginSession(9999), S::NoLayer);

    const uint64_t text = f.E.AddTextLayer("Text");
    const uint64_t shapes = f.E.AddVectorLayer("Shapes");
    EXPECT_EQ(f.Tool().BeginSession(text), S::NotRaster);
    EXPECT_EQ(f.Tool().BeginSession(shapes), S::NotRaster);

    f.E.SetLayerLockFlags(f.L().Id, LayerLockFlags::Paint);
    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::LockedLayer);
    f.E.SetLayerLockFlags(f.L().Id, LayerLockFlags::None);
    f.E.LockLayer(f.L().Id, true);
    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::LockedLayer);
    f.E.LockLayer(f.L().Id, false);
    EXPECT_FALSE(f.Tool().IsActive());

    const int32_t entries = f.Entries();
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    EXPECT_TRUE(f.Tool().IsActive());
    EXPECT_EQ(f.Tool().AddPin(NAN, 1), S::InvalidPin);
    EXPECT_EQ(f.Tool().AddPin(1, INFINITY), S::InvalidPin);
    ASSERT_EQ(f.Tool().AddPin(5, 5), S::Ok);
    ASSERT_EQ(f.Tool().AddPin(30, 5), S::Ok);
    EXPECT_EQ(f.Tool().MovePin(2, 1, 1), S::TooFewPins) << "index equal to the pin count";
    EXPECT_EQ(f.Tool().MovePin(-1, 1, 1), S::TooFewPins);
    EXPECT_EQ(f.Tool().MovePin(0, NAN, 1), S::InvalidPin);
    ASSERT_EQ(f.Tool().MovePin(1, 33, 9), S::Ok);
    EXPECT_EQ(f.Tool().Preview(), S::TooFewPins) << "two pins make no triangle";
    ASSERT_EQ(f.Tool().AddPin(17.5f, 5), S::Ok);
    EXPECT_EQ(f.Tool().Preview(), S::TooFewPins) << "three collinear pins neither";
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.Entries(), entries);
}

TEST(PuppetWarpToolTest, UnmovedPinsChangeNoPixelAndCommitNothing) {
    Fixture f;
    f.SelectAll();
    const Bytes pixels = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    EXPECT_EQ(f.Tool().Commit(), S::NoChanges) << "before any preview";
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    EXPECT_EQ(f.Tool().Triangles().size(), 12u);
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.Tool().Commit(), S::NoChanges);
    EXPECT_EQ(f.Tool().EndSession(), S::Ok);
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_FALSE(f.Doc().Modified);
}

TEST(PuppetWarpToolTest, ACommitRecordsOneEntryUndoneExactlyAndRebasesThePins) {
    Fixture f;
    f.SelectAll();
    const Bytes original = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    ASSERT_EQ(f.Tool().MovePin(4, 23, 15), S::Ok);
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    // Near the middle pin the pixels moved three columns right.
    EXPECT_EQ(f.L().GetPixel(23, 15), (Rgba{static_cast<uint8_t>(20 * 6), 15 * 8, (20 * 15) % 256, 135}));
    EXPECT_EQ(f.L().GetPixel(2, 2), (Rgba{12, 16, 4, 104})) << "outside the pins' hull";
    EXPECT_EQ(f.Entries(), 0) << "a preview records nothing";
    ASSERT_EQ(f.Tool().MovePin(4, 24, 15), S::Ok);
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    const Bytes warped = f.L().Pixels;
    ASSERT_NE(warped, original);

    auto events = Listen(f.E);
    const uint64_t topology = f.E.TopologyGeneration();
    ASSERT_EQ(f.E.CommitPuppetWarp(), S::Ok);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Top(), "Puppet Warp");
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_GT(f.E.TopologyGeneration(), topology);
    ASSERT_EQ(events->Seen.size(), 1u);
    EXPECT_EQ(events->Seen[0], (std::pair<std::string, std::string>{"puppet_warp_committed", "{}"}));
    EXPECT_TRUE(f.Tool().IsActive()) << "the session goes on";
    EXPECT_EQ(f.Tool().RestXs()[4], 24) << "rest positions are the targets now";

    EXPECT_EQ(f.E.CommitPuppetWarp(), S::NoChanges);
    EXPECT_EQ(events->Seen.size(), 1u);
    // Pins go on from their new rest: moving nothing changes nothing.
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    EXPECT_EQ(f.L().Pixels, warped);

    f.Tool().ResetSession();
    f.E.Undo();
    EXPECT_EQ(f.L().Pixels, original);
    f.E.Redo();
    EXPECT_EQ(f.L().Pixels, warped);
}

TEST(PuppetWarpToolTest, EndSessionRecordsOneEntryAndCancelRestoresTheBase) {
    Fixture f;
    f.SelectAll();
    const Bytes original = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    for (float x : {21.f, 22.f, 23.f}) {
        ASSERT_EQ(f.Tool().MovePin(4, x, 16), S::Ok);
        ASSERT_EQ(f.Tool().Preview(), S::Ok);
    }
    EXPECT_EQ(f.Tool().EndSession(), S::Ok);
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Top(), "Puppet Warp");

    const Bytes committed = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    ASSERT_EQ(f.Tool().MovePin(0, 1, 1), S::Ok);
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    ASSERT_NE(f.L().Pixels, committed);
    f.Tool().Cancel();
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.L().Pixels, committed);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_NE(committed, original);
}

// Mask 128 blends warped and base half and half; unselected pixels keep
// their bytes.
TEST(PuppetWarpToolTest, TheSelectionMaskBlendsTheWarp) {
    Fixture f;
    Bytes mask(static_cast<size_t>(W) * H, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) mask[static_cast<size_t>(y) * W + x] = x < 20 ? 128 : (x < 30 ? 255 : 0);
    f.E.SetSelectionMask(mask);
    const Bytes original = f.L().Pixels;

    // The same warp without a soft edge, for comparison.
    Fixture full;
    full.SelectAll();
    for (Fixture* g : {&f, &full}) {
        ASSERT_EQ(g->Tool().BeginSession(g->L().Id), S::Ok);
        g->PinFive();
        ASSERT_EQ(g->Tool().MovePin(4, 26, 18), S::Ok);
        ASSERT_EQ(g->Tool().Preview(), S::Ok);
    }
    int blended = 0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const Rgba got = f.L().GetPixel(x, y), warped = full.L().GetPixel(x, y);
            const uint8_t* base = original.data() + (static_cast<size_t>(y) * W + x) * 4;
            for (int c = 0; c < 4; ++c) {
                uint8_t expected = base[c];
                if (x < 20)
                    expected = static_cast<uint8_t>(std::round(base[c] + 128.0f / 255.0f * (warped[c] - base[c])));
                else if (x < 30)
                    expected = warped[c];
                ASSERT_EQ(got[c], expected) << x << "," << y << " channel " << c;
                blended += x < 20 && warped[c] != base[c];
            }
        }
    }
    EXPECT_GT(blended, 0);
}

// The mask follows the layer's placement on the canvas: at a negative
// fractional offset, the whole-pixel offset truncates toward zero.
TEST(PuppetWarpToolTest, TheMaskFollowsTheLayerOffset) {
    Fixture f;
    f.L().OffsetX = -1.5f;
    Bytes mask(static_cast<size_t>(W) * H, 0);
    for (int32_t y = 0; y < H; ++y) mask[static_cast<size_t>(y) * W + 20] = 255;  // canvas column 20
    f.E.SetSelectionMask(mask);
    const Bytes original = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    ASSERT_EQ(f.Tool().MovePin(4, 25, 15), S::Ok);
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const size_t at = (static_cast<size_t>(y) * W + x) * 4;
            if (x == 21) continue;
            ASSERT_TRUE(std::equal(original.begin() + at, original.begin() + at + 4, f.L().Pixels.begin() + at))
                << x << "," << y;
        }
    }
    EXPECT_NE(f.L().Pixels, original) << "layer column 21 lies on canvas column 20";
}

// A layer resized during a session ends it: no preview writes rows of the
// old width, nothing is recorded.
TEST(PuppetWarpToolTest, ALayerResizedMidSessionEndsIt) {
    struct Case {
        const char* name;
        std::function<S(PuppetWarpTool&)> step;
    };
    const Case cases[] = {
        {"preview", [](PuppetWarpTool& t) { return t.Preview(); }},
        {"commit", [](PuppetWarpTool& t) { return t.Commit(); }},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.SelectAll();
        ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
        f.PinFive();
        ASSERT_EQ(f.Tool().MovePin(4, 25, 15), S::Ok);
        ASSERT_EQ(f.Tool().Preview(), S::Ok);
        Layer& layer = f.L();
        layer.Width = W + 3;
        layer.Pixels.assign(static_cast<size_t>(W + 3) * H * 4, 7);
        EXPECT_EQ(c.step(f.Tool()), S::NoLayer) << c.name;
        EXPECT_FALSE(f.Tool().IsActive()) << c.name;
        EXPECT_EQ(layer.Pixels, Bytes(static_cast<size_t>(W + 3) * H * 4, 7)) << c.name;
        EXPECT_EQ(f.Entries(), 0) << c.name;
    }

    // A deleted layer: the commit cancels the session.
    Fixture f;
    f.SelectAll();
    const uint64_t extra = f.E.AddLayer("Extra");
    ASSERT_EQ(f.Tool().BeginSession(extra), S::Ok);
    f.PinFive();
    f.E.DeleteLayer(extra);
    const int32_t entries = f.Entries();
    EXPECT_EQ(f.E.CommitPuppetWarp(), S::NoLayer);
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.Entries(), entries);
}

TEST(PuppetWarpToolTest, ANewDocumentEndsTheSession) {
    Fixture f;
    f.SelectAll();
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    f.E.NewDocument(W, H);
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.Tool().Preview(), S::NoSession);
}

}  // namespace
}  // namespace zamo
