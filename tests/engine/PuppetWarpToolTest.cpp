/*
 * Exercises a pin-based mesh warp through its session: begin on a selected raster layer, add pins,
 * move their targets, preview, then commit, end or cancel. The mesh is built from the pins' rest
 * positions, and a preview warps the pixels saved as the base, so frames do not add up their
 * errors. The selection mask decides how much of the warp reaches a pixel. History grows on commit
 * or on ending a changed session, not on a preview. The tests compare whole pixel buffers to catch
 * stray writes.
 */
#include "engine/PuppetWarpTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/Parallel.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"
#include "vector/MeshDelaunay.h"
#include "vector/MeshWarpKernel.h"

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
        // Cleared after the setup, so that a set flag can be traced to the warp.
        Doc().Modified = false;
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    PuppetWarpTool& Tool() { return E.Transforms().PuppetWarp(); }
    int32_t Entries() { return Doc().History.EntryCount(); }
    // Needs at least one recorded entry, since the index would otherwise be -1.
    std::string Top() { return *Doc().History.EntryDescription(Entries() - 1); }
    void SelectAll(uint8_t value = 255) { E.Selection().SetSelectionMask(Bytes(static_cast<size_t>(W) * H, value)); }
    // Four pins round the middle and one in it.
    void PinFive() {
        // The middle pin is added last and so has index 4, the one most tests move. A failed
        // ASSERT here leaves this helper but not the test that called it.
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
    EXPECT_EQ(f.E.Transforms().CommitPuppetWarp(), S::NoSession);

    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::NoSelection);
    // From here on a selection exists, so the refusals below depend on the layer alone.
    f.SelectAll();
    EXPECT_EQ(f.Tool().BeginSession(9999), S::NoLayer);

    const uint64_t text = f.E.LayerList().AddTextLayer("Text");
    const uint64_t shapes = f.E.LayerList().AddVectorLayer("Shapes");
    EXPECT_EQ(f.Tool().BeginSession(text), S::NotRaster);
    EXPECT_EQ(f.Tool().BeginSession(shapes), S::NotRaster);

    // Two separate locks have to be honoured: the paint flag here and the lock on the whole layer
    // further down. Each is lifted again before the next step.
    f.E.Masks().SetLayerLockFlags(f.L().Id, LayerLockFlags::Paint);
    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::LockedLayer);
    f.E.Masks().SetLayerLockFlags(f.L().Id, LayerLockFlags::None);
    f.E.Masks().LockLayer(f.L().Id, true);
    EXPECT_EQ(f.Tool().BeginSession(f.L().Id), S::LockedLayer);
    f.E.Masks().LockLayer(f.L().Id, false);
    EXPECT_FALSE(f.Tool().IsActive());

    const int32_t entries = f.Entries();
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    EXPECT_TRUE(f.Tool().IsActive());
    EXPECT_EQ(f.Tool().AddPin(NAN, 1), S::InvalidPin);
    EXPECT_EQ(f.Tool().AddPin(1, INFINITY), S::InvalidPin);
    ASSERT_EQ(f.Tool().AddPin(5, 5), S::Ok);
    ASSERT_EQ(f.Tool().AddPin(30, 5), S::Ok);
    // With two pins the valid indices are 0 and 1. An index out of range is reported with the same
    // status as a lack of pins.
    EXPECT_EQ(f.Tool().MovePin(2, 1, 1), S::TooFewPins) << "index equal to the pin count";
    EXPECT_EQ(f.Tool().MovePin(-1, 1, 1), S::TooFewPins);
    EXPECT_EQ(f.Tool().MovePin(0, NAN, 1), S::InvalidPin);
    ASSERT_EQ(f.Tool().MovePin(1, 33, 9), S::Ok);
    EXPECT_EQ(f.Tool().Preview(), S::TooFewPins) << "two pins make no triangle";
    // The rest positions (5, 5), (30, 5) and (17.5, 5) share one line, although the target of pin
    // 1 has already moved to (33, 9). Triangles come from the rest positions, so moving a target
    // cannot make the mesh valid.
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
    // The list holds three pin indices per triangle. Four corners around one middle pin make four
    // triangles, hence 12.
    EXPECT_EQ(f.Tool().Triangles().size(), 12u);
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.Tool().Commit(), S::NoChanges);
    // Ending a session with nothing to record still succeeds; it just leaves no history entry.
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

    // Listening starts after the previews, so the one event expected below belongs to the commit.
    auto events = Listen(f.E);
    const uint64_t topology = f.E.Rendering().TopologyGeneration();
    ASSERT_EQ(f.E.Transforms().CommitPuppetWarp(), S::Ok);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Top(), "Puppet Warp");
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_GT(f.E.Rendering().TopologyGeneration(), topology);
    ASSERT_EQ(events->Seen.size(), 1u);
    EXPECT_EQ(events->Seen[0], (std::pair<std::string, std::string>{"puppet_warp_committed", "{}"}));
    EXPECT_TRUE(f.Tool().IsActive()) << "the session goes on";
    // The middle pin rested at 20 and was dragged to 24. After the commit 24 is its rest, and the
    // warped pixels are the new base; without both changes the next preview would apply the same
    // warp twice.
    EXPECT_EQ(f.Tool().RestXs()[4], 24) << "rest positions are the targets now";

    // A repeated commit finds nothing new, so it adds no history entry and sends no second event.
    EXPECT_EQ(f.E.Transforms().CommitPuppetWarp(), S::NoChanges);
    EXPECT_EQ(events->Seen.size(), 1u);
    // Pins go on from their new rest: moving nothing changes nothing.
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    EXPECT_EQ(f.L().Pixels, warped);

    // The session is dropped before undo and redo, so that they act on a layer with no warp open.
    f.Tool().ResetSession();
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, original);
    f.E.History().Redo();
    EXPECT_EQ(f.L().Pixels, warped);
}

TEST(PuppetWarpToolTest, EndSessionRecordsOneEntryAndCancelRestoresTheBase) {
    Fixture f;
    f.SelectAll();
    const Bytes original = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    // Three previews in a row must still end up as a single history entry, which EndSession
    // records without a separate commit.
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
    // Cancel returns to the pixels this session began with, which are those of the first warp and
    // not the original ones.
    f.Tool().Cancel();
    EXPECT_FALSE(f.Tool().IsActive());
    EXPECT_EQ(f.L().Pixels, committed);
    EXPECT_EQ(f.Entries(), 1);
    // Guards the test itself: had the first warp changed nothing, the checks above could not tell
    // the two states apart.
    EXPECT_NE(committed, original);
}

// Mask 128 blends warped and base half and half; unselected pixels keep
// their bytes.
TEST(PuppetWarpToolTest, TheSelectionMaskBlendsTheWarp) {
    Fixture f;
    Bytes mask(static_cast<size_t>(W) * H, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) mask[static_cast<size_t>(y) * W + x] = x < 20 ? 128 : (x < 30 ? 255 : 0);
    f.E.Selection().SetSelectionMask(mask);
    const Bytes original = f.L().Pixels;

    // The same warp without a soft edge, for comparison.
    Fixture full;
    // A mask of 255 everywhere lets the warp through undiluted, so this layer supplies the warped
    // value for the formula below.
    full.SelectAll();
    for (Fixture* g : {&f, &full}) {
        ASSERT_EQ(g->Tool().BeginSession(g->L().Id), S::Ok);
        g->PinFive();
        // The middle pin sits on the border between the half-selected and fully selected columns,
        // so its move affects both parts.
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
                // The mix is base + 128 / 255 * (warped - base), rounded. A base of 100 and a
                // warped value of 200 give 150.2, so 150.
                if (x < 20)
                    expected = static_cast<uint8_t>(std::round(base[c] + 128.0f / 255.0f * (warped[c] - base[c])));
                else if (x < 30)
                    expected = warped[c];
                ASSERT_EQ(got[c], expected) << x << "," << y << " channel " << c;
                blended += x < 20 && warped[c] != base[c];
            }
        }
    }
    // Without this check the test would also pass if the warp had left the half-selected columns
    // alone.
    EXPECT_GT(blended, 0);
}

// The mask follows the layer's placement on the canvas: at a negative
// fractional offset, the whole-pixel offset truncates toward zero.
TEST(PuppetWarpToolTest, TheMaskFollowsTheLayerOffset) {
    Fixture f;
    // Truncation turns -1.5 into -1, so canvas column 20 is layer column 20 + 1 = 21. Rounding
    // down to -2 would pick column 22 instead.
    f.L().OffsetX = -1.5f;
    Bytes mask(static_cast<size_t>(W) * H, 0);
    for (int32_t y = 0; y < H; ++y) mask[static_cast<size_t>(y) * W + 20] = 255;  // canvas column 20
    f.E.Selection().SetSelectionMask(mask);
    const Bytes original = f.L().Pixels;
    ASSERT_EQ(f.Tool().BeginSession(f.L().Id), S::Ok);
    f.PinFive();
    ASSERT_EQ(f.Tool().MovePin(4, 25, 15), S::Ok);
    ASSERT_EQ(f.Tool().Preview(), S::Ok);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const size_t at = (static_cast<size_t>(y) * W + x) * 4;
            // The one selected column may change, and the check after the loops requires that
            // something there did.
            if (x == 21) continue;
            ASSERT_TRUE(std::equal(original.begin() + at, original.begin() + at + 4, f.L().Pixels.begin() + at))
                << x << "," << y;
        }
    }
    EXPECT_NE(f.L().Pixels, original) << "layer column 21 lies on canvas column 20";
}

// A drag over a layer large enough to be drawn in bands on several threads,
// under a selection with hard and soft runs: after every frame the layer
// holds the plain warp of the base (one thread, pixel by pixel, over the
// whole layer) mixed in by the mask, also where an earlier, wider frame
// reached and after a pin is added mid-drag; the commit records exactly that.
TEST(PuppetWarpToolTest, DragFramesEqualThePlainWarpMixedByTheMask) {
    constexpr int32_t w = 320, h = 240;
    Engine engine("Untitled", w, h, true);
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& layer = *doc.Layers[0];
    // A fixed seed makes each run use the same bytes. Noise gives neighbouring pixels different
    // values, so a shift by one pixel or a badly joined band shows up.
    std::mt19937 rng(5);
    for (uint8_t& b : layer.Pixels) b = static_cast<uint8_t>(rng());
    const Bytes original = layer.Pixels;
    Bytes mask(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Blocks of 37 x 53 pixels cycle through four kinds: 0 is unselected, 1 is fully
            // selected, and 2 and 3 carry varying soft values. At (40, 0) the sum is 1 + 0, so the
            // mask there is 255.
            const int32_t band = (x / 37 + y / 53) % 4;
            mask[static_cast<size_t>(y) * w + x] =
                band == 0 ? 0 : (band == 1 ? 255 : static_cast<uint8_t>((x * 7 + y * 3) % 256));
        }
    engine.Selection().SetSelectionMask(mask);
    PuppetWarpTool& tool = engine.Transforms().PuppetWarp();
    ASSERT_EQ(tool.BeginSession(layer.Id), S::Ok);
    // Nine pins in three rows of three, at x 20, 160, 300 and y 15, 120, 225. The index is row * 3
    // + col, so 0 and 8 are opposite corners and 4 is the middle.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col) ASSERT_EQ(tool.AddPin(20.0f + col * 140, 15.0f + row * 105), S::Ok);

    // Computes the reference from the original pixels and the pins as they stand now, without
    // regard to earlier frames. It holds until the commit, which changes both the base and the
    // rest positions.
    const auto expected = [&] {
        const std::vector<float> rx(tool.RestXs().begin(), tool.RestXs().end());
        const std::vector<float> ry(tool.RestYs().begin(), tool.RestYs().end());
        std::vector<int32_t> triangles;
        for (const vector::MeshTriangle& t : vector::MeshDelaunay::Triangulate(rx, ry))
            triangles.insert(triangles.end(), {t.A, t.B, t.C});
        Bytes warped(original.size());
        {
            // The scope ends right after the warp, so that later previews of the tool can use
            // several threads again.
            ScopedForceSerial serial;
            vector::MeshWarpKernel::WarpCore(warped, original, w, h, rx, ry, tool.TargetXs(), tool.TargetYs(),
                                             triangles, false);
        }
        Bytes mixed = original;
        // The mix starts from the original bytes. Mask 255 copies the warped byte, mask 0 leaves
        // the original, and values between are blended and rounded.
        for (size_t p = 0; p < mask.size(); ++p)
            for (size_t c = p * 4; c < p * 4 + 4; ++c)
                if (mask[p] == 255)
                    mixed[c] = warped[c];
                else if (mask[p] != 0)
                    mixed[c] = static_cast<uint8_t>(
                        std::round(original[c] + mask[p] / 255.0f * (static_cast<float>(warped[c]) - original[c])));
        return mixed;
    };

    // Corner pins pulled out and pushed back in: the narrower frame must also
    // put back what the wider one moved beyond its own reach.
    const struct {
        // Pin 8 goes out to (316, 238) and back to (290.5, 212.25). Pin 0 goes to (-40, -30),
        // outside the layer, and then inside its starting corner, which also tests clipping at the
        // edges.
        int32_t pin;
        float x, y;
    } drags[] = {{4, 230, 150}, {8, 316, 238}, {8, 290.5f, 212.25f}, {0, -40, -30}, {0, 31, 24}, {4, 162, 121}};
    int frame = 0;
    for (const auto& d : drags) {
        ASSERT_EQ(tool.MovePin(d.pin, d.x, d.y), S::Ok);
        ASSERT_EQ(tool.Preview(), S::Ok);
        ASSERT_EQ(layer.Pixels, expected()) << "frame " << frame;
        if (++frame == 2) {
            // The new pin gets index 9 and rests at (90, 200) while other pins are already
            // displaced, so the mesh has to be rebuilt in the middle of the drag.
            ASSERT_EQ(tool.AddPin(90, 200), S::Ok);
            ASSERT_EQ(tool.MovePin(9, 70, 230), S::Ok);
            ASSERT_EQ(tool.Preview(), S::Ok);
            ASSERT_EQ(layer.Pixels, expected()) << "with the added pin";
            // The 3 x 3 grid has four cells of two triangles, 8 in total with three indices each.
            // A larger list proves that the added pin joined the mesh.
            EXPECT_GT(tool.Triangles().size(), 8u * 3);
        }
    }
    const Bytes last = layer.Pixels;
    ASSERT_NE(last, original);
    ASSERT_EQ(tool.Commit(), S::Ok);
    tool.ResetSession();
    engine.History().Undo();
    EXPECT_EQ(layer.Pixels, original);
    // Redo must reproduce the last frame byte for byte, so the recorded entry has to cover the
    // whole area that differs from the original.
    engine.History().Redo();
    EXPECT_EQ(layer.Pixels, last);
}

// A layer resized during a session ends it: no preview writes rows of the
// old width, nothing is recorded.
TEST(PuppetWarpToolTest, ALayerResizedMidSessionEndsIt) {
    struct Case {
        const char* name;
        std::function<S(PuppetWarpTool&)> step;
    };
    // Both calls that use the saved base are tried, since either may be the first to meet the
    // changed layer.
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
        // Width and buffer change together, so the layer is consistent in itself and simply no
        // longer fits the session's base. The fill value 7 makes a stray write visible.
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
    const uint64_t extra = f.E.LayerList().AddLayer("Extra");
    ASSERT_EQ(f.Tool().BeginSession(extra), S::Ok);
    f.PinFive();
    f.E.LayerList().DeleteLayer(extra);
    // Counted after the deletion, so that whatever it records is left out of the comparison.
    const int32_t entries = f.Entries();
    // Deleting the layer does not need to close the session; the commit finds the layer gone,
    // reports it and leaves the tool inactive.
    EXPECT_EQ(f.E.Transforms().CommitPuppetWarp(), S::NoLayer);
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
    // The status is NoSession and not NoLayer: the session is already closed when the preview is
    // asked for.
    EXPECT_EQ(f.Tool().Preview(), S::NoSession);
}

}  // namespace
}  // namespace zamo
