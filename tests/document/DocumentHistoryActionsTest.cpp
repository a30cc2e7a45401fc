/*
 * Drives a small document through its history and checks what each kind of entry records, what
 * undo and redo put back, and how many bytes the entry is charged. A typical test edits the layer,
 * pushes an entry holding the state before, then moves through the history and compares pixels,
 * maps, dirty marks and the fade record. Pixel entries hold either both sides of an edit or a
 * single buffer that trades places with the layer's own bytes on every move. Content generations
 * tie derived data, such as effect shapes, to the pixels it was made from. The last tests pin the
 * size estimates that the history's byte total is built from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "core/Simd.h"
#include "core/Unicode.h"
#include "document/Document.h"

namespace zamo {
namespace {

// Byte i holds start + i, wrapping past 255 to 0, so a misplaced copy shows up as a wrong value.
// Ramp(3, 254) gives 254, 255, 0.
std::vector<uint8_t> Ramp(size_t n, uint8_t start = 0) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

// A 4 x 3 transparent document; its one layer is 4 x 3 as well.
struct Fixture {
    // Pixels take four bytes, so the layer's buffer is 48 bytes with 16 per row, and pixel (x, y)
    // starts at y * 16 + x * 4. The transparent layer starts as all zeros, which several tests
    // rely on as the state before an edit.
    Document Doc{"d", 4, 3, true};
    Layer& L() { return *Doc.Layers[0]; }
    // Stores an empty cache under its current generation so that the cache counts as up to date. A
    // later check that it is dirty then proves that the history move in between invalidated it.
    void GiveCache() {
        ASSERT_TRUE(L().EffectCache.Store(std::make_shared<const LayerEffectCache>(), L().EffectCache.Generation()));
    }
};

TEST(DocumentHistoryActionsTest, ByteEqualPixelSnapshotsRecordNothing) {
    Fixture f;
    // Rectangles exclude their right and bottom edges: {0, 0, 1, 1} is one pixel and needs four
    // bytes on each side. The call takes both sides as arguments, so the layer itself need not
    // have been painted.
    f.Doc.PushDrawSnapshotSubRect(0, {1, 2, 3, 4}, {9, 9, 9, 9}, {0, 0, 1, 1}, "Brush");
    ASSERT_EQ(f.Doc.History.EntryCount(), 1);
    ASSERT_TRUE(f.Doc.LastFadeOperation.has_value());

    f.Doc.PushDrawSnapshotSubRect(0, {5, 5, 5, 5}, {5, 5, 5, 5}, {0, 0, 1, 1}, "Same");
    // Without an after argument, this overload takes the layer's present pixels as the after side.
    // Here both sides are the same bytes.
    f.Doc.PushDrawSnapshotFull(0, f.L().Pixels, "Same");
    EXPECT_EQ(f.Doc.History.EntryCount(), 1);
    EXPECT_EQ(f.Doc.LastFadeOperation->Description, "Brush");

    // A changed aux map alone is a change.
    f.Doc.PushDrawSnapshotSubRect(0, {5, 5, 5, 5}, {5, 5, 5, 5}, {0, 0, 1, 1}, "Wet",
                                  AuxMapSnapshot{std::vector<uint8_t>{0}, std::vector<uint8_t>{7}});
    EXPECT_EQ(f.Doc.History.EntryCount(), 2);
    // Out-of-range layers record nothing.
    f.Doc.PushDrawSnapshotSubRect(1, {1}, {2}, {0, 0, 1, 1}, "x");
    // The document has a single layer, so 1 is just past the end and -1 is below the start.
    f.Doc.PushDrawSnapshotFull(-1, {}, "x");
    EXPECT_EQ(f.Doc.History.EntryCount(), 2);
}

TEST(DocumentHistoryActionsTest, FadeLabels) {
    struct Case {
        const char* Description;
        bool Kept;
    };
    // What drops the fade record is the prefix "fade" followed by a space, in either case. "fade"
    // alone and "faded" lack the space, so they count as ordinary edits that can be faded.
    for (const Case& c : {Case{"FADE Brush", false}, Case{"fade x", false}, Case{"Fade ", false}, Case{"fade", true},
                          Case{"faded", true}, Case{"Brush", true}}) {
        Fixture f;
        // This entry puts a fade record in place first. A fade label therefore has to clear an
        // existing record, and not merely refrain from making one.
        f.Doc.PushDrawSnapshotSubRect(0, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 1, 2, 2}, "Earlier");
        f.Doc.PushDrawSnapshotSubRect(0, {1, 2, 3, 4}, {8, 8, 8, 8}, {1, 1, 2, 2}, c.Description);
        if (!c.Kept) {
            EXPECT_FALSE(f.Doc.LastFadeOperation.has_value()) << c.Description;
            continue;
        }
        ASSERT_TRUE(f.Doc.LastFadeOperation.has_value()) << c.Description;
        const FadeOperation& fade = *f.Doc.LastFadeOperation;
        EXPECT_EQ(fade.Description, c.Description);
        EXPECT_EQ(fade.LayerIndex, 0);
        EXPECT_EQ(fade.LayerId, f.L().Id);
        EXPECT_EQ(*fade.Before, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(*fade.After, (std::vector<uint8_t>{8, 8, 8, 8}));
        EXPECT_EQ(fade.Rect, (PixelRect{1, 1, 2, 2}));
    }
    Fixture f;
    const std::vector<uint8_t> before(48, 3);
    f.Doc.PushDrawSnapshotFull(0, before, "Invert");
    ASSERT_TRUE(f.Doc.LastFadeOperation.has_value());
    // All 48 bytes differ between the two sides, 3 against 0, so the changed area is the whole
    // layer and the record carries no rectangle.
    EXPECT_FALSE(f.Doc.LastFadeOperation->Rect.has_value());
    f.Doc.PushDrawSnapshotFull(0, before, "Fade Invert");
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
}

TEST(DocumentHistoryActionsTest, SubRectUndoRestoresPixelsAndMarksTheLayer) {
    Fixture f;
    const std::vector<uint8_t> original = f.L().Pixels;
    // Paint rows 1..2 of columns 1..2.
    std::vector<uint8_t> after(16, 200);
    std::vector<uint8_t> before(16, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) f.L().SetPixel(x, y, {200, 200, 200, 200});
    // The two absent arguments are the wetness and height map snapshots. Then come the paint
    // parameters before and after the stroke; the checks below read the first as the wetness time,
    // the second as the impasto depth, the fourth as the altitude and the fifth as the drying
    // half-life.
    f.Doc.PushDrawSnapshotSubRect(0, before, after, {1, 1, 3, 3}, "Brush", std::nullopt, std::nullopt,
                                  PhysicalParamsSnapshot{1, 2, 3, 4, 5}, PhysicalParamsSnapshot{6, 7, 8, 9, 10});
    const std::vector<uint8_t> painted = f.L().Pixels;
    // Two by two pixels at four bytes make 16 for each side, and 256 is the flat charge for the
    // entry. The parameters add nothing.
    EXPECT_EQ(f.Doc.History.TotalBytes(), 16 + 16 + 256);

    // Both marks are reset before the move, so the dirty state seen afterwards can come only from
    // the undo. The same is done again before the redo.
    f.GiveCache();
    f.Doc.ClearDirty();
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, original);
    EXPECT_TRUE(f.L().Dirty);
    EXPECT_TRUE(f.L().EffectCache.Dirty());
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{1, 1, 3, 3}));
    EXPECT_EQ(f.L().WetnessUpdatedUnixMs, 1);
    EXPECT_EQ(f.L().ImpastoDepth, 2.0f);
    EXPECT_EQ(f.L().DryingHalfLifeSecs, 5.0f);
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
    EXPECT_TRUE(f.Doc.Dirty);

    f.GiveCache();
    f.Doc.ClearDirty();
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, painted);
    EXPECT_TRUE(f.L().EffectCache.Dirty());
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{1, 1, 3, 3}));
    EXPECT_EQ(f.L().ImpastoAltitude, 9.0f);
}

TEST(DocumentHistoryActionsTest, RestoreSubrectSkipsWhatDoesNotFit) {
    // A 4 x 3 buffer; the rectangle reaches two rows past its end.
    std::vector<uint8_t> pixels(48, 0);
    // The saved rows are 8 bytes each, for two columns, and there are four of them. Rows 1 and 2
    // exist in the buffer and are written; rows 3 and 4 are dropped.
    LayerOps::RestoreSubrectInto(pixels, std::vector<uint8_t>(32, 7), {0, 1, 2, 5}, 4);
    for (size_t i = 0; i < 48; ++i) {
        const size_t row = i / 16, column = (i % 16) / 4;
        EXPECT_EQ(pixels[i], row >= 1 && column < 2 ? 7 : 0) << i;
    }
    // A rectangle wider than the layer keeps to the layer's columns: nothing
    // spills into the next row.
    std::fill(pixels.begin(), pixels.end(), 0);
    // Only column 3 of the rectangle's columns 3 to 5 lies in the layer. Saved rows are still
    // stepped over at their full 12 bytes, so the second row's first pixel is 13 to 16, and not 5
    // to 8.
    LayerOps::RestoreSubrectInto(pixels, Ramp(24, 1), {3, 0, 6, 2}, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.begin() + 16), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 28), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 28, pixels.begin() + 32), (std::vector<uint8_t>{13, 14, 15, 16}));
    // Negative or inverted rectangles and short saved rows change nothing.
    const std::vector<uint8_t> snapshot = pixels;
    // The first rectangle ends left of where it begins. The second needs 8 bytes but has 4 saved.
    LayerOps::RestoreSubrectInto(pixels, Ramp(64), {2, 2, 1, 3}, 4);
    LayerOps::RestoreSubrectInto(pixels, Ramp(4), {0, 0, 2, 1}, 4);
    LayerOps::RestoreSubrectInto(pixels, Ramp(64), {-8, -4, -1, -1}, 4);
    // The row's byte offset, about 2^31 * 2^31 * 4, lies just under 2^64 and beyond a signed
    // 64-bit integer. The bounds check has to reject it without being fooled by overflow.
    LayerOps::RestoreSubrectInto(pixels, Ramp(64), {0, INT32_MAX - 1, 1, INT32_MAX}, 0x7FFFFFFF);
    EXPECT_EQ(pixels, snapshot);

    // An exchange keeps to the same rows and columns, and done again gives
    // both buffers back.
    std::vector<uint8_t> layer = Ramp(48), held = Ramp(32, 100);
    LayerOps::SwapSubrect(layer, held, {0, 1, 2, 5}, 4);
    for (size_t i = 0; i < 48; ++i) {
        const size_t row = i / 16, column = (i % 16) / 4;
        const bool inside = row >= 1 && column < 2;
        // Traced for i = 33: row 2, column 0, so the byte comes from held[9], which was 109. In
        // turn held[9] now has the layer's old 33.
        EXPECT_EQ(layer[i], inside ? 100 + (row - 1) * 8 + i % 8 : i) << i;
        if (inside) {
            EXPECT_EQ(held[(row - 1) * 8 + i % 8], i) << i;
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(held.begin() + 16, held.end()), Ramp(16, 116)) << "rows past the layer stay";
    // Swapping is its own inverse, which is what lets one buffer serve for both undo and redo.
    LayerOps::SwapSubrect(layer, held, {0, 1, 2, 5}, 4);
    EXPECT_EQ(layer, Ramp(48));
    EXPECT_EQ(held, Ramp(32, 100));
}

// Rows of whole lanes, of lanes and a tail, and of less than a lane, in a
// layer wider than the rectangle: both builds of the exchange trade every
// byte of each row and nothing beside it.
TEST(DocumentHistoryActionsTest, ExchangesOfWideRowsTradeEveryByteAtEachLevel) {
    constexpr uint32_t Width = 50;
    for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2}) {
        const ScopedSimdLevel pin(level);
        // In bytes the rows are 64, 68, 124, 160 and 28 long. Measured in 32-byte lanes that is
        // two whole, two and 4 bytes, three and 28 bytes, five whole, and less than one.
        for (const int32_t columns : {16, 17, 31, 40, 7}) {
            // Columns start at 3 and reach at most 43 of 50, and rows 1 to 3 of five are used.
            // There are bytes on all four sides of the rectangle that a swap running too far would
            // disturb.
            const PixelRect rect{3, 1, 3 + columns, 4};
            const std::vector<uint8_t> layerBefore = Ramp(size_t{Width} * 5 * 4, 1);
            const std::vector<uint8_t> heldBefore = Ramp(static_cast<size_t>(columns) * 3 * 4, 200);
            std::vector<uint8_t> layer = layerBefore, held = heldBefore;
            LayerOps::SwapSubrect(layer, held, rect, Width);
            std::vector<uint8_t> expectedLayer = layerBefore, expectedHeld(heldBefore.size());
            const size_t rowBytes = static_cast<size_t>(columns) * 4;
            for (size_t y = 0; y < 3; ++y) {
                // The offset of the rectangle's row y in the layer. For y = 0 this is (1 * 50 + 3)
                // * 4 = 212, while the same row in the held buffer starts at y * rowBytes, since
                // that buffer is packed without gaps.
                const size_t at = ((y + 1) * Width + 3) * 4;
                std::copy_n(heldBefore.begin() + y * rowBytes, rowBytes, expectedLayer.begin() + at);
                std::copy_n(layerBefore.begin() + at, rowBytes, expectedHeld.begin() + y * rowBytes);
            }
            EXPECT_EQ(layer, expectedLayer) << columns << " columns";
            EXPECT_EQ(held, expectedHeld) << columns << " columns";
        }
    }
}

TEST(DocumentHistoryActionsTest, AuxMapsAreRestoredIntoTheRectangle) {
    auto layer = Layer::NewTransparent("l", 3, 2);
    // Maps hold one byte per pixel, so the rectangle's two pixels are bytes 1 * 3 + 1 = 4 and 5.
    // The layer had no height map, so a zeroed one is made first. The last argument picks the map:
    // true for height, false for wetness.
    LayerOps::RestoreAuxMapInto(*layer, std::vector<uint8_t>{5, 6}, PixelRect{1, 1, 3, 2}, 3, 2, true);
    EXPECT_EQ(layer->Heightmap, (std::vector<uint8_t>{0, 0, 0, 0, 5, 6}));
    EXPECT_FALSE(layer->WetnessMap.has_value());
    // With no rectangle, the saved bytes become the whole map.
    LayerOps::RestoreAuxMapInto(*layer, std::vector<uint8_t>{1, 2, 3}, std::nullopt, 3, 2, false);
    EXPECT_EQ(layer->WetnessMap, (std::vector<uint8_t>{1, 2, 3}));
    // A map of the wrong size is replaced before the rectangle is written.
    LayerOps::RestoreAuxMapInto(*layer, std::vector<uint8_t>{9}, PixelRect{0, 0, 1, 1}, 3, 2, false);
    EXPECT_EQ(layer->WetnessMap, (std::vector<uint8_t>{9, 0, 0, 0, 0, 0}));
    // An absent saved map means that the layer had none, so the map is removed altogether, even
    // though a rectangle is given.
    LayerOps::RestoreAuxMapInto(*layer, std::nullopt, PixelRect{0, 0, 1, 1}, 3, 2, false);
    EXPECT_FALSE(layer->WetnessMap.has_value());
    // Sizes no layer can have are left alone.
    LayerOps::RestoreAuxMapInto(*layer, std::vector<uint8_t>{9}, PixelRect{0, 0, 1, 1}, 0xFFFFFFFF, 0xFFFFFFFF, true);
    EXPECT_EQ(layer->Heightmap, (std::vector<uint8_t>{0, 0, 0, 0, 5, 6}));
}

TEST(DocumentHistoryActionsTest, SubRectUndoRestoresAuxMapsFromTheirSnapshots) {
    Fixture f;
    // The map has one byte for each of the 12 pixels, and index 5 is pixel (1, 1), the one the
    // entry's rectangle covers.
    f.L().WetnessMap = std::vector<uint8_t>(12, 0);
    (*f.L().WetnessMap)[5] = 80;
    // A map snapshot pairs the bytes before with the bytes after, here 0 and 80. It covers the
    // rectangle alone, so one byte per side is enough.
    f.Doc.PushDrawSnapshotSubRect(0, std::vector<uint8_t>(4, 0), std::vector<uint8_t>(4, 1), {1, 1, 2, 2}, "Wet",
                                  AuxMapSnapshot{std::vector<uint8_t>{0}, std::vector<uint8_t>{80}});
    f.Doc.Undo();
    EXPECT_EQ((*f.L().WetnessMap)[5], 0);
    // No height snapshot was recorded, so undo must not create that map either.
    EXPECT_FALSE(f.L().Heightmap.has_value());
    f.Doc.Redo();
    EXPECT_EQ((*f.L().WetnessMap)[5], 80);
}

TEST(DocumentHistoryActionsTest, SubRectUndoKeepsWhatTheEntryDidNotRecord) {
    // A stroke that changed neither map nor the parameters: its undo leaves
    // the layer's maps and paint physics as they are.
    Fixture f;
    f.L().WetnessMap = std::vector<uint8_t>(12, 40);
    f.L().Heightmap = std::vector<uint8_t>(12, 90);
    f.L().ImpastoDepth = 3;
    f.L().WetnessUpdatedUnixMs = 1234;
    // Leaving out the map and parameter arguments says that nothing was recorded about them. That
    // differs from a recorded snapshot whose before side is absent, which stands for a layer
    // without the map.
    f.Doc.PushDrawSnapshotSubRect(0, std::vector<uint8_t>(4, 0), std::vector<uint8_t>(4, 1), {1, 1, 2, 2}, "Brush");
    f.Doc.Undo();
    f.Doc.Redo();
    f.Doc.Undo();
    EXPECT_EQ(f.L().WetnessMap, std::vector<uint8_t>(12, 40));
    EXPECT_EQ(f.L().Heightmap, std::vector<uint8_t>(12, 90));
    EXPECT_EQ(f.L().ImpastoDepth, 3.0f);
    EXPECT_EQ(f.L().WetnessUpdatedUnixMs, 1234);
}

// An entry that keeps one buffer, exchanged with the layer's rectangle on
// undo and redo: each move gives back exactly the pixels of the state it
// reaches, through branches and checkouts of other nodes, and a fade of the
// edit blends its two sides while it is the layer's last edit.
TEST(DocumentHistoryActionsTest, ExchangedRectangleEntriesGiveBackEitherSide) {
    Fixture f;
    const PixelRect rect{1, 1, 3, 3};
    // Each edit fills the rectangle with one value, as a filter of it would.
    const auto edit = [&](uint8_t value) {
        // Before the swap the buffer holds the new pixels; after it, the layer has them and the
        // buffer holds the old ones. That is why it can be pushed as the before side.
        std::vector<uint8_t> held(16, value);
        LayerOps::SwapSubrect(f.L().Pixels, held, rect, f.L().Width);
        f.Doc.MarkLayerPixelsChanged(f.L(), rect);
        // The empty after buffer marks an entry of the exchanging kind: its after side is whatever
        // the layer holds now. The swap must have happened by this point, and the pixels must
        // already be marked as changed so that their generation is the new one.
        f.Doc.PushDrawSnapshotSubRect(0, std::move(held), {}, rect, "Filter: fill");
        return f.L().Pixels.Bytes();
    };
    f.L().Pixels = Ramp(48, 1);
    const std::vector<uint8_t> original = f.L().Pixels.Bytes();
    const std::vector<uint8_t> first = edit(50);
    EXPECT_EQ(f.Doc.History.TotalBytes(), 16 + 256) << "one buffer for both sides";
    for (size_t i = 0; i < 48; ++i) {
        const size_t x = i / 4 % 4, y = i / 16;
        // Rows need no upper bound here, because the rectangle ends at row 3, the layer's last
        // edge.
        EXPECT_EQ(first[i], x >= 1 && x < 3 && y >= 1 ? 50 : original[i]) << i;
    }
    ASSERT_TRUE(f.Doc.LastFadeOperation.has_value());
    // This refers into the document's record, which the next edit replaces, so the checks on it
    // come before that edit.
    const FadeOperation& fade = *f.Doc.LastFadeOperation;
    // The ramp gave byte i the value i + 1. Pixel (1, 1) starts at byte 20 and pixel (1, 2) at
    // byte 36, so the two saved rows begin with 21 and 37.
    std::vector<uint8_t> rows = Ramp(8, 21), below = Ramp(8, 37);
    rows.insert(rows.end(), below.begin(), below.end());
    EXPECT_EQ(*fade.Before, rows) << "the rectangle's pixels before the edit";
    EXPECT_EQ(fade.After, nullptr) << "the layer shows the after side";
    // Since the record holds no after bytes, the generation is what ties it to the layer: the
    // layer's pixels stand for the after side while their generation is still this one.
    EXPECT_EQ(fade.AfterGeneration, f.L().ContentGeneration());
    EXPECT_EQ(fade.Rect, rect);

    const std::vector<uint8_t> second = edit(90);
    f.Doc.Undo();
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, original);
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, first);
    // A branch from the first edit, then back to the second along the graph.
    const int32_t secondNode = f.Doc.History.EntryNodeIds().back();
    const std::vector<uint8_t> third = edit(130);
    const int32_t thirdNode = f.Doc.History.EntryNodeIds().back();
    // The route goes back from the third edit to the first and then forward to the second. With a
    // single buffer per entry, each step must be taken once and in order, or a buffer would be
    // swapped into the wrong state.
    ASSERT_TRUE(f.Doc.History.CheckoutNode(secondNode, f.Doc.Layers));
    EXPECT_EQ(f.L().Pixels, second);
    // Position -1 stands for the state before the first entry.
    f.Doc.JumpToHistory(-1);
    EXPECT_EQ(f.L().Pixels, original);
    ASSERT_TRUE(f.Doc.History.CheckoutNode(thirdNode, f.Doc.Layers));
    EXPECT_EQ(f.L().Pixels, third);

    // A move of the history ends the fade of the entry it undoes, even one
    // that keeps fades of other moves.
    edit(170);
    ASSERT_TRUE(f.Doc.LastFadeOperation.has_value());
    f.Doc.JumpToHistory(f.Doc.History.Current() - 1);
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
    EXPECT_EQ(f.L().Pixels, third);
}

TEST(DocumentHistoryActionsTest, FullSnapshotUndoAndRedo) {
    Fixture f;
    const std::vector<uint8_t> before = f.L().Pixels;
    f.L().Pixels = Ramp(48);
    f.Doc.PushDrawSnapshotFull(0, before, "Invert");
    // Byte 0 is 0 on both sides, but the first pixel differs in its other bytes. Every pixel
    // counts as changed, so both sides are kept whole at 48 bytes.
    EXPECT_EQ(f.Doc.History.TotalBytes(), 48 + 48 + 256);
    f.GiveCache();
    f.Doc.ClearDirty();
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, before);
    EXPECT_TRUE(f.L().EffectCache.Dirty());
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{0, 0, 4, 3}));
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, Ramp(48));
    // The entry keeps its own copies: later edits of the layer do not leak in.
    f.L().Pixels[0] = 99;
    f.Doc.Undo();
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels[0], 0);
}

// A whole-layer snapshot keeps only the rectangle the edit changed; a
// buffer that is not the layer's size stays whole.
TEST(DocumentHistoryActionsTest, FullSnapshotKeepsTheChangedRectangle) {
    Fixture f;
    const std::vector<uint8_t> before = Ramp(48, 1);
    f.L().Pixels = before;
    std::vector<uint8_t> after = before;
    after[(1 * 4 + 1) * 4] = 0;      // pixel (1, 1)
    after[(2 * 4 + 2) * 4 + 3] = 0;  // pixel (2, 2)
    // The smallest rectangle around the two changed pixels spans columns 1 to 2 and rows 1 to 2,
    // which is 16 bytes per side. The layer still shows the before pixels: the after side comes
    // from the argument, and redo is what first brings it into the layer.
    f.Doc.PushDrawSnapshotFull(0, before, after, "Brush");
    EXPECT_EQ(f.Doc.History.TotalBytes(), 16 + 16 + 256);
    ASSERT_TRUE(f.Doc.LastFadeOperation.has_value());
    EXPECT_EQ(f.Doc.LastFadeOperation->Rect, (PixelRect{1, 1, 3, 3}));
    f.Doc.ClearDirty();
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, before);
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{1, 1, 3, 3}));
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, after);

    Fixture g;
    // A 4 x 3 layer needs 48 bytes, so a 24-byte buffer has no rectangle in it to be cut out. Undo
    // then puts the buffer in place of the layer's pixels as it stands, and their size changes
    // with it.
    g.Doc.PushDrawSnapshotFull(0, Ramp(24), Ramp(24, 1), "Other size");
    EXPECT_EQ(g.Doc.History.TotalBytes(), 24 + 24 + 256);
    g.Doc.Undo();
    EXPECT_EQ(g.L().Pixels, Ramp(24));
}

TEST(DocumentHistoryActionsTest, FullSnapshotWithItsOwnAfterBytes) {
    Fixture f;
    const std::vector<uint8_t> before = f.L().Pixels;
    // The layer already holds a later edit; the entry keeps the state it was given.
    f.L().Pixels = Ramp(48, 100);
    f.Doc.PushDrawSnapshotFull(0, before, Ramp(48), "Stroke");
    ASSERT_EQ(f.Doc.History.EntryCount(), 1);
    // The record too holds the bytes that were passed in, and not the later pixels, which start at
    // 100.
    EXPECT_EQ(*f.Doc.LastFadeOperation->After, Ramp(48));
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, before);
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, Ramp(48));
    f.Doc.PushDrawSnapshotFull(0, Ramp(48), Ramp(48), "Same");
    EXPECT_EQ(f.Doc.History.EntryCount(), 1);
}

// Layer moves the history does not record must not redirect older entries.
TEST(DocumentHistoryActionsTest, PixelEntriesFollowTheirLayerById) {
    Fixture f;
    f.Doc.Layers.push_back(Layer::NewTransparent("Top", 4, 3));
    // Assigning an id is the caller's task. Without one of its own the layer could not be found
    // again once the list is reordered.
    f.Doc.Layers[1]->Id = f.Doc.AllocateLayerId();
    Layer& top = *f.Doc.Layers[1];
    const std::vector<uint8_t> before = top.Pixels;
    top.Pixels = Ramp(48);
    f.Doc.PushDrawSnapshotFull(1, before, "Full");
    f.Doc.PushDrawSnapshotSubRect(1, {0, 0, 0, 0}, {1, 2, 3, 4}, {0, 0, 1, 1}, "Rect");
    // Both entries recorded position 1, which now belongs to the background. Going by position
    // would overwrite that layer, whose pixels are checked below to be still zero.
    std::swap(f.Doc.Layers[0], f.Doc.Layers[1]);

    f.Doc.Undo();
    f.Doc.Undo();
    EXPECT_EQ(top.Pixels, before);
    EXPECT_EQ(f.L().Id, top.Id);
    EXPECT_EQ(f.Doc.Layers[1]->Pixels, std::vector<uint8_t>(48, 0));
    f.Doc.Redo();
    EXPECT_EQ(top.Pixels, Ramp(48));

    // Once the id is gone, the recorded position decides.
    f.Doc.Layers.erase(f.Doc.Layers.begin());
    f.Doc.Layers.push_back(Layer::NewTransparent("Other", 4, 3));
    f.Doc.Layers[1]->Id = f.Doc.AllocateLayerId();
    f.Doc.Redo();
    EXPECT_EQ((std::vector<uint8_t>(f.Doc.Layers[1]->Pixels.begin(), f.Doc.Layers[1]->Pixels.begin() + 4)),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(DocumentHistoryActionsTest, GeometrySnapshotRestoresSizeAndMaps) {
    Fixture f;
    // The first braces are width, height and the two offsets. Then come the pixels, the wetness
    // map and the height map, followed by the content generation and the planes derived from the
    // pixels, all absent here.
    LayerGeometryState before{{4, 3, 0, 0}, f.L().Pixels, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    LayerGeometryState after{{2, 1, 5.5f, -1},
                             Ramp(8),
                             std::vector<uint8_t>{1, 2},
                             std::vector<uint8_t>{3, 4},
                             std::nullopt,
                             std::nullopt,
                             std::nullopt,
                             std::nullopt};
    // The layer is brought to the after state before the push, since the entry describes an edit
    // that has already been made.
    LayerOps::ApplyGeometryState(f.L(), after);
    f.Doc.PushLayerGeometrySnapshot(0, before, after, "Crop layer");
    // Each state is charged 256 plus its pixels and maps: 304 for the first and 268 for the
    // second.
    EXPECT_EQ(f.Doc.History.TotalBytes(), (256 + 48) + (256 + 8 + 2 + 2));
    f.GiveCache();
    f.Doc.Undo();
    EXPECT_EQ(f.L().Width, 4u);
    EXPECT_EQ(f.L().Pixels.size(), 48u);
    EXPECT_FALSE(f.L().WetnessMap.has_value());
    EXPECT_TRUE(f.L().EffectCache.Dirty());
    f.Doc.Redo();
    EXPECT_EQ(f.L().Width, 2u);
    EXPECT_EQ(f.L().OffsetX, 5.5f);
    EXPECT_EQ(f.L().Heightmap, (std::vector<uint8_t>{3, 4}));
    // The layer is 2 x 1 again, but the dirty rectangle spans the full 4 x 3, so the area that the
    // larger state covered is included.
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{0, 0, 4, 3}));
}

// The entry that takes the layer as it is for the after state trades its one
// held state with the layer's: every undo and redo gives the exact state, the
// bytes move rather than copy, and a snapshot sharing the layer's bytes keeps
// them.
TEST(DocumentHistoryActionsTest, GeometryTradeRestoresBothStatesWithoutCopying) {
    Fixture f;
    const std::vector<uint8_t> original = f.L().Pixels;
    LayerGeometryState before{{4, 3, 0, 0}, original,     std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    f.L().Width = 2;
    f.L().Height = 1;
    f.L().OffsetX = 5.5f;
    f.L().OffsetY = -1;
    f.L().Pixels = Ramp(8, 1);
    f.L().WetnessMap = std::vector<uint8_t>{1, 2};
    f.L().Heightmap = std::vector<uint8_t>{3, 4};
    // The const overload of data() takes the address as a plain read. The address serves as the
    // identity of the bytes: finding it again after an undo and a redo shows that the same storage
    // came back.
    const uint8_t* transformed = std::as_const(f.L().Pixels).data();
    f.Doc.PushLayerGeometrySnapshot(0, std::move(before), "Transform Layer");
    // The entry holds one state at a time, yet it is charged for both, the same total as for an
    // entry given two states.
    EXPECT_EQ(f.Doc.History.TotalBytes(), (256 + 48) + (256 + 8 + 2 + 2));
    f.Doc.Undo();
    f.Doc.Redo();
    EXPECT_EQ(std::as_const(f.L().Pixels).data(), transformed) << "the bytes moved, not copied";

    // From here a second owner shares the bytes. Moves of the history may trade them away from the
    // layer but must not write into them.
    const PixelBuffer shared = f.L().Pixels;
    // The second round starts from states that have both been traded already, so a state lost or
    // altered by the first round would show here.
    for (int round = 0; round < 2; ++round) {
        f.GiveCache();
        f.Doc.Undo();
        EXPECT_EQ(f.L().Width, 4u);
        EXPECT_EQ(f.L().Height, 3u);
        EXPECT_EQ(f.L().OffsetX, 0.0f);
        EXPECT_EQ(f.L().Pixels, original);
        EXPECT_FALSE(f.L().WetnessMap.has_value());
        EXPECT_FALSE(f.L().Heightmap.has_value());
        EXPECT_TRUE(f.L().EffectCache.Dirty());
        EXPECT_EQ(f.Doc.LayerDirtyRects.at(f.L().Id), (PixelRect{0, 0, 4, 3}));
        EXPECT_EQ(shared, Ramp(8, 1)) << "a snapshot of the transformed bytes stays as it was";

        f.Doc.Redo();
        EXPECT_EQ(f.L().Width, 2u);
        EXPECT_EQ(f.L().OffsetX, 5.5f);
        EXPECT_EQ(f.L().OffsetY, -1.0f);
        EXPECT_EQ(f.L().Pixels, Ramp(8, 1));
        EXPECT_EQ(f.L().WetnessMap, (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(f.L().Heightmap, (std::vector<uint8_t>{3, 4}));
    }
}

// Gives the layer an effect shape and a shape stroke of its pixels as they
// are; the planes are returned.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> GivePlanes(Layer& layer) {
    // The planes have one byte per pixel, 12 for the fixture's layer. Their different starts, 40
    // and 120, keep a mix-up of the two from passing.
    const size_t n = size_t{layer.Width} * layer.Height;
    std::vector<uint8_t> shape = Ramp(n, 40), share = Ramp(n, 120);
    // Each plane is stamped with the layer's present generation. It counts as current for as long
    // as the layer's pixels are of that generation, so this must run after the pixels are in
    // place.
    layer.EffectShape =
        Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(shape), layer.ContentGeneration()};
    layer.ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(share), Rgba{1, 2, 3, 255},
                                               layer.ContentGeneration()};
    return {shape, share};
}

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> CurrentPlanes(const Layer& layer) {
    // An empty span means that the layer has no plane for its present pixels. The bytes are copied
    // out, so the result can be compared after the layer has moved on.
    const std::span<const uint8_t> shape = layer.CurrentEffectShape(), share = layer.CurrentShapeStrokeShare();
    return {{shape.begin(), shape.end()}, {share.begin(), share.end()}};
}

// Undoing a pixel edit gives the layer back the effect shape and shape stroke
// of the pixels it puts back, for each kind of pixel entry, through repeated
// undo and redo: only the edit that left the planes behind gives them back,
// and redo gives back planes made for its own pixels. An entry that does not
// know the generation its before pixels had gives nothing back.
TEST(DocumentHistoryActionsTest, UndoingAnEditGivesBackThePlanesOfThePixelsItPutsBack) {
    using Edit = std::function<void(Document&, uint8_t value, bool knowsGeneration)>;
    // Has to be called before painting, as the edit moves the layer on to a new generation and the
    // old number is then gone.
    const auto generationIf = [](const Layer& layer, bool knows) {
        return knows ? std::optional<uint64_t>(layer.ContentGeneration()) : std::nullopt;
    };
    const auto stateOf = [](const Layer& layer, std::optional<uint64_t> generation) {
        return LayerGeometryState{{layer.Width, layer.Height, layer.OffsetX, layer.OffsetY},
                                  layer.Pixels,
                                  layer.WetnessMap,
                                  layer.Heightmap,
                                  generation,
                                  layer.EffectShape,
                                  layer.ShapeStroke,
                                  std::nullopt};
    };
    // The layer grows by a column and a row to the top-left, painted value.
    const auto grow = [](Layer& layer, uint8_t value) {
        // A 4 x 3 layer becomes 5 x 4 with 80 bytes of pixels. The offset moves back by one each
        // way, so the added column and row lie at the left and top. The pixels are replaced
        // directly, so the change has to be marked by hand.
        layer.Width += 1;
        layer.Height += 1;
        layer.OffsetX -= 1;
        layer.OffsetY -= 1;
        layer.Pixels = std::vector<uint8_t>(size_t{layer.Width} * layer.Height * 4, value);
        layer.MarkContentChanged();
    };
    const struct {
        const char* Name;
        Edit Paint;
        // The entry keeps the after state as it was pushed.
        bool HoldsItsAfterState = false;
    } kinds[] = {
        {"a stroke's rectangle",
         [&](Document& doc, uint8_t value, bool knows) {
             Layer& layer = *doc.Layers[0];
             const std::optional<uint64_t> generation = generationIf(layer, knows);
             const PixelRect rect{1, 0, 3, 2};
             std::vector<uint8_t> before;
             for (int y = rect.Y0; y < rect.Y1; ++y)
                 for (int x = rect.X0; x < rect.X1; ++x) {
                     // Each old pixel is read before it is overwritten. The loops run row by row,
                     // which is the packed order that the entry's before buffer needs: four
                     // pixels, 16 bytes.
                     const Rgba was = layer.GetPixel(x, y);
                     before.insert(before.end(), was.begin(), was.end());
                     layer.SetPixel(x, y, {value, value, value, 255});
                 }
             doc.MarkLayerPixelsChanged(layer, rect);
             doc.PushDrawSnapshotSubRect(0, std::move(before), std::vector<uint8_t>(16, value), rect, "Brush",
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, generation);
         }},
        {"a rectangle exchanged with its entry's buffer",
         [&](Document& doc, uint8_t value, bool knows) {
             Layer& layer = *doc.Layers[0];
             const std::optional<uint64_t> generation = generationIf(layer, knows);
             const PixelRect rect{1, 0, 3, 2};
             std::vector<uint8_t> held(16, value);
             // After this the buffer holds the old pixels, and the empty after argument below
             // makes the entry trade it with the layer on each move.
             LayerOps::SwapSubrect(layer.Pixels, held, rect, layer.Width);
             doc.MarkLayerPixelsChanged(layer, rect);
             doc.PushDrawSnapshotSubRect(0, std::move(held), {}, rect, "Filter: invert", std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, generation);
         }},
        {"the whole layer",
         [&](Document& doc, uint8_t value, bool knows) {
             Layer& layer = *doc.Layers[0];
             const std::optional<uint64_t> generation = generationIf(layer, knows);
             // A copy taken before the fill, since the push that follows reads the after side from
             // the layer itself.
             std::vector<uint8_t> before = layer.Pixels;
             std::fill(layer.Pixels.begin(), layer.Pixels.end(), value);
             doc.MarkLayerPixelsChanged(layer);
             doc.PushDrawSnapshotFull(0, std::move(before), "Fill", generation);
         }},
        {"a grown layer",
         [&](Document& doc, uint8_t value, bool knows) {
             Layer& layer = *doc.Layers[0];
             LayerGeometryState before = stateOf(layer, generationIf(layer, knows));
             grow(layer, value);
             // Both states are passed in, so the after state is fixed at this moment. Planes given
             // to the layer later are not part of it, which is why this kind skips the check on
             // redo.
             doc.PushLayerGeometrySnapshot(0, std::move(before), stateOf(layer, generationIf(layer, knows)), "Brush");
         },
         true},
        {"a traded layer",
         [&](Document& doc, uint8_t value, bool knows) {
             Layer& layer = *doc.Layers[0];
             LayerGeometryState before = stateOf(layer, generationIf(layer, knows));
             grow(layer, value);
             // No after state is passed: the entry takes the layer's own on undo, along with
             // planes that were made since the push.
             doc.PushLayerGeometrySnapshot(0, std::move(before), "Transform Layer");
         }},
    };
    using Planes = std::pair<std::vector<uint8_t>, std::vector<uint8_t>>;
    // A pair of empty vectors, which is what CurrentPlanes returns when neither plane fits the
    // pixels.
    const Planes none;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        {
            Fixture f;
            const Planes original = GivePlanes(f.L());
            kind.Paint(f.Doc, 50, true);
            EXPECT_EQ(CurrentPlanes(f.L()), none) << "after the first edit";
            // Two edits are needed to tell the entries apart. Undoing this one leads to pixels of
            // value 50, for which no planes were made; undoing the one before it leads to the
            // pixels that had them.
            kind.Paint(f.Doc, 90, true);
            f.Doc.Undo();
            EXPECT_EQ(CurrentPlanes(f.L()), none) << "the second edit's pixels are not the planes'";
            for (int round = 0; round < 2; ++round) {
                f.Doc.Undo();
                EXPECT_EQ(CurrentPlanes(f.L()), original) << "round " << round;
                EXPECT_EQ(f.L().ShapeStroke->Color, (Rgba{1, 2, 3, 255}));
                f.Doc.Redo();
                EXPECT_EQ(CurrentPlanes(f.L()), none) << "round " << round;
            }
            // The loop ends with the first edit redone. From there this goes to the far end and
            // walks all the way back, so the planes must also survive a longer trip.
            f.Doc.Redo();
            f.Doc.Undo();
            f.Doc.Undo();
            EXPECT_EQ(CurrentPlanes(f.L()), original) << "after both edits were redone";
        }
        if (!kind.HoldsItsAfterState) {
            // Planes made for the edit's own pixels come back with its redo.
            Fixture f;
            kind.Paint(f.Doc, 50, true);
            // Here the planes are made after the edit, for the painted pixels, so undo must hide
            // them and redo must bring them back.
            const Planes made = GivePlanes(f.L());
            f.Doc.Undo();
            EXPECT_EQ(CurrentPlanes(f.L()), none);
            f.Doc.Redo();
            EXPECT_EQ(CurrentPlanes(f.L()), made);
        }
        {
            Fixture f;
            GivePlanes(f.L());
            // The planes were valid before the edit, but the entry has no number to prove that the
            // pixels it restores are the ones they were made from. They stay away rather than
            // being matched by guess.
            kind.Paint(f.Doc, 50, false);
            f.Doc.Undo();
            EXPECT_EQ(CurrentPlanes(f.L()), none) << "without the before pixels' generation";
        }
    }
}

TEST(DocumentHistoryActionsTest, VectorSnapshotKeepsConnectableAndMarksTheLayer) {
    Fixture f;
    auto vector = Layer::NewVector("v", 4, 3);
    vector->Id = f.Doc.AllocateLayerId();
    f.Doc.Layers.push_back(vector);
    // A reference into the live layer's payload. It can be read after undo and redo because these
    // exchange the shapes inside the payload and leave the payload itself in place.
    auto& data = std::get<VectorData>(vector->Data);
    data.Connectable = true;
    RectShape rect;
    rect.X2 = 10;
    CircleShape circle;
    circle.Name = "Oval";
    data.Shapes = {rect, circle};
    f.Doc.PushVectorSnapshot(1, {rect}, data.Shapes, "Add shape");
    // A list costs 8 per shape plus the shapes themselves, at 136 each and 4 for each character of
    // a name. The before list is 144, and the after list, with "Oval" adding 16, is 304; with 256
    // for the entry that makes 704.
    EXPECT_EQ(f.Doc.History.TotalBytes(), (8 + 136) + (16 + 136 + 136 + 16) + 256);

    f.Doc.ClearDirty();
    f.Doc.Undo();
    ASSERT_EQ(data.Shapes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RectShape>(data.Shapes[0]));
    // The entry carries shapes alone, so the flag has to come through from the live payload.
    EXPECT_TRUE(data.Connectable);
    EXPECT_TRUE(vector->Dirty);
    EXPECT_TRUE(vector->EffectCache.Dirty());
    EXPECT_EQ(f.Doc.LayerDirtyRects.at(vector->Id), (PixelRect{0, 0, 4, 3}));
    f.Doc.Redo();
    EXPECT_EQ(data.Shapes.size(), 2u);

    // A layer whose payload is not vector data is left alone.
    vector->Data = RasterData{};
    f.Doc.Undo();
    EXPECT_TRUE(std::holds_alternative<RasterData>(vector->Data));
}

TEST(DocumentHistoryActionsTest, TextSnapshotsReplaceTheWholeLayer) {
    Fixture f;
    auto text = Layer::NewText("t", 4, 3);
    text->Id = f.Doc.AllocateLayerId();
    std::get<TextData>(text->Data).Text = "old";
    // Cloned before the text changes, because the before side has to be independent of the live
    // layer.
    auto before = Layer::CloneLayer(*text);
    std::get<TextData>(text->Data).Text = "new";
    f.Doc.Layers.push_back(text);
    f.Doc.PushTextSnapshot(text->Id, *before, *text, "Edit Text");
    // One estimate can stand for both sides because "old" and "new" are equally long.
    EXPECT_EQ(f.Doc.History.TotalBytes(), 2 * LayerOps::EstimateLayerSnapshotBytes(*text));

    f.Doc.Undo();
    const Layer& restored = *f.Doc.Layers[1];
    // Undo puts a different object into the list. Pointers to the layer taken before a move no
    // longer lead to the live one, so the test fetches it from the list each time.
    EXPECT_NE(&restored, text.get());
    EXPECT_EQ(std::get<TextData>(restored.Data).Text, "old");
    EXPECT_TRUE(restored.Dirty);
    f.Doc.Redo();
    EXPECT_EQ(std::get<TextData>(f.Doc.Layers[1]->Data).Text, "new");
    // Later edits of the live layer do not reach the stored copy.
    std::get<TextData>(f.Doc.Layers[1]->Data).Text = "edited";
    f.Doc.Undo();
    f.Doc.Redo();
    EXPECT_EQ(std::get<TextData>(f.Doc.Layers[1]->Data).Text, "new");
}

TEST(DocumentHistoryActionsTest, TextCreationSnapshotRemovesAndReinsertsTheLayer) {
    Fixture f;
    const uint64_t backgroundId = f.L().Id;
    auto text = Layer::NewText("t", 4, 3);
    text->Id = f.Doc.AllocateLayerId();
    f.Doc.Layers.push_back(text);
    // No layer has this id, so there is nothing that an undo could remove, and the call records
    // nothing.
    f.Doc.PushTextCreationSnapshot(UINT64_MAX, *text, "none");
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);
    f.Doc.PushTextCreationSnapshot(text->Id, *text, "Add Text");
    EXPECT_EQ(f.Doc.SavedActiveLayerId, text->Id);

    f.Doc.Undo();
    ASSERT_EQ(f.Doc.Layers.size(), 1u);
    // The active layer was the one that undo removed, so the choice falls to the layer that
    // remains. The saved id and the index have to change together.
    EXPECT_EQ(f.Doc.SavedActiveLayerId, backgroundId);
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 0);
    f.Doc.Redo();
    ASSERT_EQ(f.Doc.Layers.size(), 2u);
    EXPECT_EQ(f.Doc.Layers[1]->Id, text->Id);
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 1);
}

TEST(DocumentHistoryActionsTest, StructureSnapshotSwapsWholeLists) {
    Fixture f;
    // A deep copy: it must not share layer objects with the list that is about to be changed.
    const LayerList before = LayerOps::CloneLayers(f.Doc.Layers);
    auto added = Layer::NewTransparent("Layer 2", 4, 3);
    added->Id = f.Doc.AllocateLayerId();
    f.Doc.Layers.push_back(added);
    f.Doc.CommitStructureSnapshot(before, true, added->Id, "Add Layer: Layer 2");
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 1);
    EXPECT_TRUE(f.Doc.Modified);
    EXPECT_EQ(f.Doc.SavedActiveLayerId, added->Id);
    EXPECT_EQ(f.Doc.History.EntryDescription(0), "Add Layer: Layer 2");
    // Structure entries are charged for their two layer lists, with no flat amount for the entry
    // on top.
    EXPECT_EQ(f.Doc.History.TotalBytes(), LayerOps::EstimateLayerListSnapshotBytes(before) +
                                              LayerOps::EstimateLayerListSnapshotBytes(f.Doc.Layers));

    f.Doc.Undo();
    EXPECT_EQ(f.Doc.Layers.size(), 1u);
    // The saved active id names a layer that is gone: index 0.
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 0);
    f.Doc.Redo();
    ASSERT_EQ(f.Doc.Layers.size(), 2u);
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 1);
    // Redo fills the list from the stored copies, so the layer has the same content and id as the
    // one added, but is a separate object.
    EXPECT_NE(f.Doc.Layers[1].get(), added.get());
}

TEST(DocumentHistoryActionsTest, DeclaredMetadataJoinsTheNewestEntry) {
    Fixture f;
    // This entry has neither an undo nor a redo action and is charged 0 bytes, so a change seen
    // after a move can come only from the metadata attached to it.
    f.Doc.PushAction(nullptr, nullptr, "E", 0);
    f.Doc.ColorMode = ColorMode::Cmyk;
    f.Doc.BitsPerChannel = BitsPerChannel::Sixteen;
    // Takes the modes set just above into the entry pushed before them. It must run while that
    // entry is still the newest.
    f.Doc.AmendTopDeclaredMetadata();
    f.Doc.Undo();
    EXPECT_EQ(f.Doc.ColorMode, ColorMode::Rgb);
    EXPECT_EQ(f.Doc.BitsPerChannel, BitsPerChannel::Eight);
    EXPECT_EQ(f.Doc.TopDeclaredMetadata, nullptr);
    f.Doc.Redo();
    EXPECT_EQ(f.Doc.ColorMode, ColorMode::Cmyk);
    EXPECT_EQ(f.Doc.BitsPerChannel, BitsPerChannel::Sixteen);

    // A later entry's undo goes back to the mode the earlier entry holds.
    f.Doc.PushAction(nullptr, nullptr, "F", 0);
    f.Doc.ColorMode = ColorMode::Lab;
    f.Doc.Undo();
    EXPECT_EQ(f.Doc.ColorMode, ColorMode::Cmyk);
    f.Doc.Redo();
    // Lab was set after "F" was pushed and was never amended into it, so redo has no record of it
    // and keeps Cmyk, the mode held by the earlier entry.
    EXPECT_EQ(f.Doc.ColorMode, ColorMode::Cmyk);
}

TEST(DocumentHistoryActionsTest, HistoryMovesDeriveTheActiveLayer) {
    Fixture f;
    auto second = Layer::NewTransparent("2", 4, 3);
    second->Id = f.Doc.AllocateLayerId();
    f.Doc.Layers.push_back(second);
    f.Doc.SetActiveLayer(1);
    f.Doc.PushDrawSnapshotSubRect(1, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 1}, "One");
    f.Doc.PushDrawSnapshotSubRect(1, {1, 1, 1, 1}, {2, 2, 2, 2}, {0, 0, 1, 1}, "Two");
    const HistorySnapshot snapshot = f.Doc.History.CreateSnapshot("two");

    // A jump to the entry the history stands on keeps the fade record; one
    // that moves drops it, as undo and redo do.
    f.Doc.JumpToHistory(f.Doc.History.Current());
    EXPECT_TRUE(f.Doc.LastFadeOperation.has_value());
    // Written directly and not through SetActiveLayer, so the saved id still names the second
    // layer. The jump has to work the index out from that id and give 1 again.
    f.Doc.ActiveLayerIndex = 0;
    const uint64_t counter = f.Doc.ChangeCounter;
    f.Doc.JumpToHistory(-1);
    EXPECT_EQ(f.Doc.ActiveLayerIndex, 1);
    // The jump passes over two entries but counts as a single change.
    EXPECT_EQ(f.Doc.ChangeCounter, counter + 1);
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
    ASSERT_TRUE(f.Doc.RestoreHistorySnapshot(snapshot.Id));
    // The snapshot was taken at "Two" and leads back there from the very start of the history, so
    // the pixel shows that entry's after side.
    EXPECT_EQ(f.Doc.Layers[1]->GetPixel(0, 0), (Rgba{2, 2, 2, 2}));
    EXPECT_FALSE(f.Doc.RestoreHistorySnapshot(snapshot.Id + 10));
    f.Doc.Undo();
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
    // Undoing "Two" writes its before side, which is also the after side of "One".
    EXPECT_EQ(f.Doc.Layers[1]->GetPixel(0, 0), (Rgba{1, 1, 1, 1}));

    f.Doc.PushDrawSnapshotSubRect(1, {1, 1, 1, 1}, {3, 3, 3, 3}, {0, 0, 1, 1}, "Three");
    f.Doc.ClearHistory();
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);
    EXPECT_FALSE(f.Doc.LastFadeOperation.has_value());
    EXPECT_EQ(f.Doc.TopDeclaredMetadata, nullptr);
}

TEST(DocumentEstimatesTest, LayerEstimates) {
    auto layer = Layer::NewTransparent("Ab", 10, 10);
    // A flat 256, then 10 * 10 pixels at 4 bytes, then 4 for each of the two characters of the
    // name.
    EXPECT_EQ(LayerOps::EstimateLayerSnapshotBytes(*layer), 664);

    // Names are counted in UTF-16 units and not in UTF-8 bytes. These six bytes are one unit plus
    // a surrogate pair, so three units at 4 bytes, or 12.
    layer->Name = "\xC3\xA9\xF0\x9F\x98\x80";  // one BMP character and one surrogate pair
    layer->Mask = std::vector<uint8_t>(50);
    layer->Heightmap = std::vector<uint8_t>(100);
    layer->AdjustmentRawKey = std::array<uint8_t, 4>{'c', 'u', 'r', 'v'};
    layer->AdjustmentRawData = std::vector<uint8_t>(30);
    layer->Effects.push_back(std::make_shared<LayerEffect>());
    // After the pixels come the mask with 50, the height map with 100, the adjustment's key with 4
    // and its data with 30, the name with 12, and 256 for the one effect.
    EXPECT_EQ(LayerOps::EstimateLayerSnapshotBytes(*layer), 256 + 400 + 50 + 100 + 4 + 30 + 4 * 3 + 256);
}

TEST(DocumentEstimatesTest, RoundTripPayloadCountsAndSharedResourcesCountOnce) {
    auto a = Layer::NewTransparent("Ab", 10, 10);
    const int64_t plain = LayerOps::EstimateLayerSnapshotBytes(*a);
    PsdRoundTripPayload payload;
    payload.ImageResources = std::make_shared<const std::vector<uint8_t>>(5000);
    payload.UnknownBlocks.push_back({"lfx2", std::vector<uint8_t>(300)});
    payload.ExtraChannels.push_back({std::vector<uint8_t>(700), 10, 70, 1});
    a->PsdRoundTrip = payload;
    // The block counts its four-character key as 4 and its data as 300. The resources are charged
    // in full when the layer is measured alone.
    EXPECT_EQ(LayerOps::EstimateLayerSnapshotBytes(*a), plain + 5000 + 4 + 300 + 700);

    // Two layers that share the document's resources hold them once.
    auto b = Layer::CloneLayer(*a);
    const LayerList list = {a, b};
    // The clone shares the resources by pointer but has its own blocks and channels. Those are
    // counted twice and the 5000 once.
    EXPECT_EQ(LayerOps::EstimateLayerListSnapshotBytes(list), 2 * (plain + 4 + 300 + 700) + 5000);

    // So does an effect cache record that copies share.
    LayerEffectCache image;
    image.Pixels.resize(1000);
    image.BehindSurfaces.push_back({std::vector<uint8_t>(200)});
    a->EffectCache.Store(std::make_shared<const LayerEffectCache>(std::move(image)), a->EffectCache.Generation());
    auto c = Layer::CloneLayer(*a);
    // The cached image adds 1000 for its pixels and 200 for the surface behind, counted once for
    // the pair. The clone is made after the image is stored, so both layers point to the same
    // record.
    EXPECT_EQ(LayerOps::EstimateLayerListSnapshotBytes({a, c}), 2 * (plain + 4 + 300 + 700) + 5000 + 1200);
}

TEST(DocumentEstimatesTest, PayloadEstimates) {
    auto text = Layer::NewText("T", 0, 0);
    auto& data = std::get<TextData>(text->Data);
    data.Text = "hello";
    data.TyShRaw = std::vector<uint8_t>(40);
    // A layer of 0 x 0 has no pixel bytes. That leaves the flat 256, 4 for the name, 20 for the
    // five characters of text and 40 for the raw block.
    EXPECT_EQ(LayerOps::EstimateLayerSnapshotBytes(*text), 256 + 4 + 20 + 40);

    FreePathShape path;
    path.Pts.resize(3);
    SvgShape svg;
    svg.Svg = "<svg/>";
    svg.Scene = "s";
    FlowchartNodeShape node;
    node.Label.Text = "Go";
    node.Name = "n";
    // Three points at 16 bytes each. For the SVG shape the markup has six characters and the scene
    // one, seven at 4 bytes; the node has one for its name and two for its label.
    EXPECT_EQ(LayerOps::EstimateShapeBytes(path), 136 + 48);
    EXPECT_EQ(LayerOps::EstimateShapeBytes(svg), 136 + 4 * 7);
    EXPECT_EQ(LayerOps::EstimateShapeBytes(node), 136 + 4 + 8);
    const std::vector<VectorShape> shapes = {path, node};
    // Two shapes at 8 each give the 16, then 184 for the path and 148 for the node. An empty list
    // costs nothing at all.
    EXPECT_EQ(LayerOps::EstimateShapesBytes(shapes), 16 + 184 + 148);
    EXPECT_EQ(LayerOps::EstimateShapesBytes({}), 0);

    EXPECT_EQ(LayerOps::EstimateAuxSnapshotBytes({std::vector<uint8_t>(3), std::nullopt}), 3);
    EXPECT_EQ(LayerOps::EstimateGeometryStateBytes(
                  {{}, std::vector<uint8_t>(8), std::vector<uint8_t>(2), {}, {}, {}, {}, {}}),
              266);
}

TEST(DocumentHistoryActionsTest, SeqEqual) {
    using Bytes = std::optional<std::vector<uint8_t>>;
    EXPECT_TRUE(LayerOps::SeqEqual(Bytes{}, Bytes{}));
    EXPECT_TRUE(LayerOps::SeqEqual(Bytes{{1, 2}}, Bytes{{1, 2}}));
    EXPECT_FALSE(LayerOps::SeqEqual(Bytes{{1, 2}}, Bytes{{1, 3}}));
    EXPECT_FALSE(LayerOps::SeqEqual(Bytes{{1}}, Bytes{}));
    // A map that is present but empty differs from no map at all, so a change from one to the
    // other is not taken for equal.
    EXPECT_FALSE(LayerOps::SeqEqual(Bytes{std::vector<uint8_t>{}}, Bytes{}));
}

}  // namespace
}  // namespace zamo
