/*
 * Checks layers through their public fields and calls: how factories fill them, how pixel reads
 * and writes map canvas coordinates to local ones, what a clone shares, and how thumbnails are
 * averaged. Many tests start from the small layer built by Numbered, whose pixels hold their own
 * coordinates, so a read from the wrong place shows up as a wrong colour. The effect cache tests
 * follow one protocol: read the generation, render, then store under that generation, which
 * succeeds only if no invalidation came between. The last tests cover the content generation, a
 * number that a write replaces and a clone keeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "core/Errors.h"
#include "document/Layer.h"
#include "document/LayerThumbnail.h"

namespace zamo {
namespace {

TEST(LayerTest, NewBlankHasTheDefaults) {
    auto layer = Layer::NewBlank("Background", 2, 1);
    // Two pixels of four bytes at 255 each make opaque white.
    EXPECT_EQ(layer->Pixels, std::vector<uint8_t>(8, 255));
    EXPECT_EQ(layer->Name, "Background");
    EXPECT_EQ(layer->Type, LayerType::Raster);
    EXPECT_TRUE(std::holds_alternative<RasterData>(layer->Data));
    EXPECT_EQ(layer->Id, 0u);
    EXPECT_EQ(layer->Opacity, 1.0f);
    EXPECT_EQ(layer->FillOpacity, 1.0f);
    EXPECT_EQ(layer->ImpastoAngle, 45.0f);
    EXPECT_EQ(layer->ImpastoAltitude, 45.0f);
    EXPECT_EQ(layer->GlobalLightAngle, 120.0f);
    // A new layer starts dirty and with no current effect record, so nothing can mistake it for
    // one already rendered.
    EXPECT_TRUE(layer->Dirty);
    EXPECT_TRUE(layer->EffectCache.Dirty());
    EXPECT_EQ(layer->BlendMode, BlendMode::Normal);
}

TEST(LayerTest, FactoriesGiveThePayloadOfTheirKind) {
    EXPECT_TRUE(std::holds_alternative<VectorData>(Layer::NewVector("v", 1, 1)->Data));
    // Connectable is off unless someone turns it on, so a new vector layer starts with it false.
    EXPECT_FALSE(std::get<VectorData>(Layer::NewVector("v", 1, 1)->Data).Connectable);
    EXPECT_TRUE(std::holds_alternative<TextData>(Layer::NewText("t", 1, 1)->Data));
    EXPECT_EQ(Layer::NewTransparent("t", 3, 2)->Pixels, std::vector<uint8_t>(24, 0));
    // The buffer is taken as given, whatever its length.
    auto odd = Layer::WithPixels("g", 5, 5, {1, 2, 3}, LayerType::Group);
    // Three bytes stay three, although 5 x 5 pixels would take 100. Code that reads such a layer
    // must therefore check the buffer's length and not only its width and height.
    EXPECT_EQ(odd->Pixels.size(), 3u);
    // WithPixels gives the raster payload even to a Group, so the payload's kind cannot be
    // inferred from Type here.
    EXPECT_TRUE(std::holds_alternative<RasterData>(odd->Data));
}

TEST(LayerTest, OversizedLayersAreRefusedBeforeAllocating) {
    // 70000 * 70000 is 4,900,000,000, which in 32 bits would wrap to 605,032,704 and look like a
    // size that could be allocated. The second case, times four bytes, does not fit even in 64
    // bits.
    EXPECT_THROW(Layer::NewBlank("huge", 70000, 70000), OverflowError);
    EXPECT_THROW(Layer::NewTransparent("huge", 0xFFFFFFFFu, 0xFFFFFFFFu), OverflowError);
}

TEST(LayerTest, WholePixelsTruncatesAndKeepsOffsetsInRange) {
    // The limit is 2^52, a power of two that a float holds exactly. Casting 1e30, an infinity or
    // NaN straight to int64_t is undefined in C++, so WholePixels must bound the value before it
    // converts. Fractions are cut towards zero: -2.9 gives -2 and -0.5 gives 0, where a floor
    // would give -3 and -1.
    const float huge = 1e30f, limit = 4503599627370496.0f;
    const struct {
        float Offset;
        int64_t Expected;
    } cases[] = {{0.0f, 0},
                 {2.9f, 2},
                 {-2.9f, -2},
                 {-0.5f, 0},
                 {limit / 2, int64_t{1} << 51},
                 {limit, int64_t{1} << 52},
                 {-limit, -(int64_t{1} << 52)},
                 {huge, int64_t{1} << 52},
                 {-huge, -(int64_t{1} << 52)},
                 {std::numeric_limits<float>::infinity(), int64_t{1} << 52},
                 {-std::numeric_limits<float>::infinity(), -(int64_t{1} << 52)},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(Layer::WholePixels(c.Offset), c.Expected) << c.Offset;
}

TEST(LayerTest, EffectiveLockFlags) {
    Layer layer;
    EXPECT_EQ(layer.EffectiveLockFlags(), LayerLockFlags::None);
    layer.Locked = true;
    // Locked with no flags set counts as every lock.
    EXPECT_EQ(layer.EffectiveLockFlags(), LayerLockFlags::All);
    layer.LockFlags = LayerLockFlags::Paint;
    // Flags that are set win over Locked: the layer is still Locked here, yet only Paint is in
    // effect.
    EXPECT_EQ(layer.EffectiveLockFlags(), LayerLockFlags::Paint);
}

// Density scales the mask's distance from 255: the result is 255 - (255 - value) * density / 255.
// For value 100 at density 200 that is 255 - 155 * 200 / 255 = 133.4, stored as 133. Density 0
// gives 255 whatever the mask says, while 255 or no density returns the value unchanged.
TEST(LayerTest, ApplyMaskDensity) {
    struct Case {
        uint8_t Value;
        std::optional<uint8_t> Density;
        uint8_t Expected;
    };
    for (const Case& c :
         {Case{0, 128, 127}, Case{100, 200, 133}, Case{200, 0, 255}, Case{37, std::nullopt, 37}, Case{37, 255, 37}}) {
        // In a failure message, -1 stands for a case without a density, as no uint8_t can be
        // negative.
        EXPECT_EQ(Layer::ApplyMaskDensity(c.Value, c.Density), c.Expected)
            << int(c.Value) << " at " << (c.Density ? int(*c.Density) : -1);
    }
}

// A 3 x 2 layer whose pixel (x, y) is (x, y, 7, 255).
std::shared_ptr<Layer> Numbered() {
    // The pixels are written through SetPixel, so the layer comes back dirty and a test that
    // watches Dirty has to clear it first.
    auto layer = Layer::NewTransparent("n", 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) layer->SetPixel(x, y, {uint8_t(x), uint8_t(y), 7, 255});
    return layer;
}

TEST(LayerTest, PixelReadsCheckColumnsAndRows) {
    auto layer = Numbered();
    std::array<uint8_t, 4> rgba{};
    ASSERT_TRUE(layer->TryGetLocalPixel(2, 1, rgba));
    EXPECT_EQ(rgba, (std::array<uint8_t, 4>{2, 1, 7, 255}));
    // Column 3 of row 0 would be pixel (0, 1) in a flat index: it is outside.
    for (auto [x, y] :
         {std::pair{3, 0}, std::pair{-1, 1}, std::pair{0, 2}, std::pair{0, -1},
          std::pair{std::numeric_limits<int32_t>::max(), 0}, std::pair{std::numeric_limits<int32_t>::min(), 1}}) {
        // Filled with nines beforehand, so the zeros expected below prove that a failed read
        // clears the destination and does not just leave it alone.
        rgba = {9, 9, 9, 9};
        EXPECT_FALSE(layer->TryGetLocalPixel(x, y, rgba)) << x << "," << y;
        EXPECT_EQ(rgba, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    }
    // Too short a destination is a caller's error and throws, unlike a coordinate outside the
    // layer, which returns false. The pixel asked for exists, so only the length can cause the
    // throw.
    std::array<uint8_t, 3> shortBuffer{};
    try {
        layer->TryGetLocalPixel(0, 0, shortBuffer);
        FAIL() << "no error for a short destination";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The destination must contain four bytes.");
        EXPECT_EQ(e.ParamName(), "rgba");
    }
    // A buffer shorter than the size claims is read only where it has bytes.
    auto shortLayer = Layer::WithPixels("s", 2, 2, std::vector<uint8_t>(8, 1), LayerType::Raster);
    // Eight bytes fill just row 0 of this 2 x 2 layer. Pixel (0, 1) would start at byte 8, one
    // past the end, so it reads as outside although the size includes it.
    EXPECT_TRUE(shortLayer->TryGetLocalPixel(1, 0, rgba));
    EXPECT_FALSE(shortLayer->TryGetLocalPixel(0, 1, rgba));
}

TEST(LayerTest, SetPixelNeverWrapsIntoAnotherRow) {
    auto layer = Numbered();
    const std::vector<uint8_t> before = layer->Pixels;
    // In a flat index, (3, 0) would land on pixel (0, 1) and (-1, 1) on pixel (2, 0), both inside
    // the buffer. A check of the index alone would let these writes through, so column and row are
    // checked separately.
    layer->SetPixel(3, 0, {1, 1, 1, 1});
    layer->SetPixel(-1, 1, {1, 1, 1, 1});
    layer->SetPixel(0, 2, {1, 1, 1, 1});
    layer->SetPixel(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), {1, 1, 1, 1});
    EXPECT_EQ(layer->Pixels, before);
    // Cleared so that the next check can only pass if SetPixel itself sets the flag.
    layer->Dirty = false;
    layer->SetPixel(1, 1, {200, 201, 202, 203});
    EXPECT_TRUE(layer->Dirty);
    EXPECT_EQ(layer->GetPixel(1, 1), (Rgba{200, 201, 202, 203}));
}

TEST(LayerTest, CanvasReadsApplyOffsetsAndTextDisplacement) {
    auto text = Layer::NewText("t", 4, 1);
    text->SetPixel(0, 0, {5, 6, 7, 8});
    text->OffsetX = 10.9f;
    // A text layer adds its payload's offset to the layer's own, each truncated before the sum: 10
    // + 5 = 15. Adding first would give 16.4 and shift the pixel to column 16.
    std::get<TextData>(text->Data).OffsetX = 5.5f;
    EXPECT_EQ(text->GetPixel(15, 0), (Rgba{5, 6, 7, 8}));
    // Column 14 is local column -1, and GetPixel answers transparent black for a place outside the
    // layer.
    EXPECT_EQ(text->GetPixel(14, 0), (Rgba{0, 0, 0, 0}));

    auto raster = Numbered();
    raster->OffsetX = -2.7f;  // truncates to -2
    raster->OffsetY = 1;
    // Canvas (0, 2) minus the offset (-2, 1) is local (2, 1).
    EXPECT_EQ(raster->GetPixel(0, 2), (Rgba{2, 1, 7, 255}));
    for (float offset : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3e38f, -3e38f}) {
        raster->OffsetX = offset;
        std::array<uint8_t, 4> rgba{};
        // The smallest column against the largest offsets: WholePixels bounds an offset to 2^52
        // either way, so the subtraction fits in 64 bits but would overflow in 32.
        const bool inside = raster->TryGetPixel(std::numeric_limits<int32_t>::min(), 1, rgba);
        EXPECT_EQ(inside, false) << offset;
    }
    raster->OffsetX = std::numeric_limits<float>::quiet_NaN();  // NaN counts as 0
    // With OffsetX counted as 0 and OffsetY still 1, canvas (1, 1) is local (1, 0).
    EXPECT_EQ(raster->GetPixel(1, 1), (Rgba{1, 0, 7, 255}));
}

TEST(LayerTest, OpaqueBounds) {
    auto layer = Layer::NewTransparent("b", 4, 3);
    layer->OffsetX = 2;
    layer->OffsetY = 5;
    // A layer with no visible pixel reports its whole rectangle, moved by its offset, and not an
    // empty one.
    EXPECT_EQ(layer->GetOpaqueBounds(), (RectF{2, 5, 4, 3}));
    layer->SetPixel(1, 2, {0, 0, 0, 1});
    // An alpha of 1 is enough to count. SetPixel takes local coordinates while the bounds are on
    // the canvas, so (1, 2) appears at (1 + 2, 2 + 5) = (3, 7).
    EXPECT_EQ(layer->GetOpaqueBounds(), (RectF{3, 7, 1, 1}));
    layer->SetPixel(3, 0, {0, 0, 0, 255});
    // The pixels now lie at canvas (3, 7) and (5, 5), so the box runs over columns 3 to 5 and rows
    // 5 to 7.
    EXPECT_EQ(layer->GetOpaqueBounds(), (RectF{3, 5, 3, 3}));
    // A buffer shorter than its size claims is scanned only as far as it goes.
    auto shortLayer = Layer::WithPixels("s", 4, 3, std::vector<uint8_t>(20, 255), LayerType::Raster);
    // Twenty bytes are five pixels: row 0 and one pixel of row 1. The incomplete row is left out,
    // so the height is 1.
    EXPECT_EQ(shortLayer->GetOpaqueBounds(), (RectF{0, 0, 4, 1}));
}

TEST(LayerTest, CloneSharesEffectsButNotPixels) {
    auto source = Numbered();
    auto effect = std::make_shared<LayerEffect>();
    source->Effects.push_back(effect);
    source->Id = 77;
    source->ParentId = 5;
    source->Mask = std::vector<uint8_t>{1, 2, 3};
    source->Styles.push_back(DropShadowStyle{});
    source->Data = TextData{};
    std::get<TextData>(source->Data).Text = "hello";

    // The id is copied too, so a caller that keeps both layers in one place has to give the clone
    // its own.
    auto clone = Layer::CloneLayer(*source);
    EXPECT_EQ(clone->Id, 77u);
    EXPECT_EQ(clone->ParentId, 5u);
    EXPECT_EQ(clone->Data, source->Data);
    clone->SetPixel(0, 0, {9, 9, 9, 9});
    (*clone->Mask)[0] = 42;
    std::get<TextData>(clone->Data).Text = "changed";
    EXPECT_EQ(source->GetPixel(0, 0), (Rgba{0, 0, 7, 255}));
    EXPECT_EQ((*source->Mask)[0], 1);
    EXPECT_EQ(std::get<TextData>(source->Data).Text, "hello");

    ASSERT_EQ(clone->Effects.size(), 1u);
    // The list of effects is copied but its pointers are not followed, so both layers hold the
    // same effect object. A new size set through one shows in the other, while removing an effect
    // from one list leaves the other list whole.
    EXPECT_EQ(clone->Effects[0].get(), effect.get());
    clone->Effects[0]->SetSize(12);
    EXPECT_EQ(source->Effects[0]->Size(), 12.0f);
    clone->Effects.clear();
    EXPECT_EQ(source->Effects.size(), 1u);
}

TEST(LayerTest, EffectCacheRefusesRecordsOfAnOlderGeneration) {
    auto layer = Numbered();
    LayerEffectCache image;
    image.Pixels.assign(16, 1);
    auto record = std::make_shared<const LayerEffectCache>(std::move(image));

    // A render reads the generation before it starts and hands it back with its result, which lets
    // Store tell whether the layer changed meanwhile.
    const uint64_t generation = layer->EffectCache.Generation();
    ASSERT_TRUE(layer->EffectCache.Store(record, generation));
    EXPECT_FALSE(layer->EffectCache.Dirty());
    EXPECT_EQ(layer->EffectCache.Load(), record);

    // A clone holds the same immutable record until either is changed.
    auto clone = Layer::CloneLayer(*layer);
    EXPECT_EQ(clone->EffectCache.Load(), record);

    // An edit during a render: the render's record must not be taken.
    const uint64_t renderStart = layer->EffectCache.Generation();
    layer->SetPixel(0, 0, {1, 2, 3, 4});
    layer->EffectCache.Invalidate();
    EXPECT_TRUE(layer->EffectCache.Dirty());
    EXPECT_FALSE(layer->EffectCache.Store(record, renderStart));
    EXPECT_TRUE(layer->EffectCache.Dirty());
    // The clone has a slot of its own, so invalidating the source does not take the clone's record
    // away.
    EXPECT_EQ(clone->EffectCache.Load(), record);
    EXPECT_TRUE(layer->EffectCache.Store(record, layer->EffectCache.Generation()));
}

TEST(LayerTest, EffectCacheKeepsAStaleRecordOnlyThroughRegionEdits) {
    auto layer = Numbered();
    auto record = std::make_shared<LayerEffectCache>();
    EffectCacheSlot& slot = layer->EffectCache;
    ASSERT_TRUE(slot.Store(record, slot.Generation()));

    // Region edits: the record is no longer current, but stays with the
    // union of what changed.
    slot.InvalidateRegion({2, 3, 4, 5});
    slot.InvalidateRegion({10, 1, 12, 2});
    EXPECT_TRUE(slot.Dirty());
    // A refused take must not use up the stale record, since the take just below still expects it.
    EXPECT_FALSE(slot.TakeStale(slot.Generation() - 1).has_value()) << "taken for a generation that is not current";
    std::optional<EffectCacheSlot::StaleRecord> stale = slot.TakeStale(slot.Generation());
    ASSERT_TRUE(stale.has_value());
    EXPECT_EQ(stale->Record, record);
    // Rectangles are left, top, right, bottom, so the union takes the smaller first two and the
    // larger last two: (2, 1) from either edit and (12, 5) likewise.
    EXPECT_EQ(stale->Changed, (PixelRect{2, 1, 12, 5}));
    EXPECT_FALSE(slot.TakeStale(slot.Generation()).has_value()) << "handed out once";

    // A full invalidation anywhere between the store and the take leaves
    // nothing to redraw from, whatever region edits follow it.
    ASSERT_TRUE(slot.Store(record, slot.Generation()));
    slot.InvalidateRegion({0, 0, 1, 1});
    slot.Invalidate();
    slot.InvalidateRegion({0, 0, 1, 1});
    // The full invalidation dropped the record, and a later region edit cannot bring it back.
    // Redrawing just that region would otherwise keep pixels from before the full change.
    EXPECT_FALSE(slot.TakeStale(slot.Generation()).has_value());

    // A current record is not stale, and a render stored after the edits
    // starts a fresh account.
    ASSERT_TRUE(slot.Store(record, slot.Generation()));
    EXPECT_FALSE(slot.TakeStale(slot.Generation()).has_value());
    // Asking for a stale record while the current one is valid returns nothing and does not remove
    // the current one.
    EXPECT_EQ(slot.Load(), record);
    slot.InvalidateRegion({5, 5, 6, 6});
    // The (0, 0, 1, 1) edits made before the last store are absent from the union, as the new
    // record already includes them.
    EXPECT_EQ(slot.TakeStale(slot.Generation())->Changed, (PixelRect{5, 5, 6, 6}));
}

TEST(LayerTest, EffectCacheStoresAndInvalidationsRaceSafely) {
    auto layer = Numbered();
    auto record = std::make_shared<const LayerEffectCache>();
    const uint64_t start = layer->EffectCache.Generation();
    std::thread renderer([&] {
        // The result of Store is ignored because an invalidation may fall between reading the
        // generation and storing, and a refusal is then correct.
        for (int i = 0; i < 20000; ++i) layer->EffectCache.Store(record, layer->EffectCache.Generation());
    });
    for (int i = 0; i < 20000; ++i) layer->EffectCache.Invalidate();
    renderer.join();
    // The renderer's last store may have come after the loop's last invalidation, so one more
    // after the join makes the dirty check certain.
    layer->EffectCache.Invalidate();
    EXPECT_TRUE(layer->EffectCache.Dirty());
    // Each invalidation adds exactly one, 20000 in the loop and one after it, and stores add none.
    // A lost update between the threads would leave the count short.
    EXPECT_EQ(layer->EffectCache.Generation(), start + 20001);
}

TEST(LayerThumbnailTest, AlphaWeightedSupersampling) {
    std::vector<uint8_t> image(16, 0);
    image[0] = 255;
    image[3] = 255;
    // One opaque red pixel among four: the alpha is 255 / 4 = 63.75, rounded to 64, while the red
    // stays 255 because transparent pixels carry no weight in the colour.
    EXPECT_EQ(Helpers::ThumbnailSampled(image, 2, 2, 1, 1), (std::vector<uint8_t>{255, 0, 0, 64}));

    // Two opaque pixels of different colours average by alpha; a sample past
    // a short buffer is skipped but still counts towards the alpha.
    std::vector<uint8_t> pair = {200, 0, 0, 255, 0, 100, 0, 85};
    // Red is 200 * 255 / 340 = 150, green is 100 * 85 / 340 = 25 and alpha is 340 / 2 = 170.
    EXPECT_EQ(Helpers::ThumbnailSampled(pair, 2, 1, 1, 1), (std::vector<uint8_t>{150, 25, 0, 170}));
    std::vector<uint8_t> truncated(pair.begin(), pair.begin() + 7);
    // The second pixel lacks its alpha byte, so it adds no colour, but the alpha is still divided
    // by two: 127.5 rounds to 128.
    EXPECT_EQ(Helpers::ThumbnailSampled(truncated, 2, 1, 1, 1), (std::vector<uint8_t>{200, 0, 0, 128}));

    // Enlarging repeats the source pixels.
    EXPECT_EQ(Helpers::ThumbnailSampled(pair, 2, 1, 4, 1),
              (std::vector<uint8_t>{200, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 85, 0, 100, 0, 85}));
}

TEST(LayerThumbnailTest, SizesAndLimits) {
    std::vector<uint8_t> image(16, 255);
    EXPECT_TRUE(Helpers::ThumbnailSampled(image, 0, 2, 1, 1).empty());
    EXPECT_TRUE(Helpers::ThumbnailSampled(image, 2, 2, 1, 0).empty());
    // 32768 * 32768 pixels of four bytes are 2^32 bytes, which is refused; a 32-bit size would
    // have wrapped to 0.
    EXPECT_THROW(Helpers::ThumbnailSampled(image, 2, 2, 32768, 32768), OverflowError);
    // Source sizes far beyond the buffer read nothing outside it.
    const auto far = Helpers::ThumbnailSampled(image, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 2);
    EXPECT_EQ(far.size(), 16u);
}

TEST(LayerContentGenerationTest, NewLayersAndChangesTakeFreshNumbersAndClonesKeepThem) {
    std::shared_ptr<Layer> a = Layer::NewTransparent("A", 2, 2);
    std::shared_ptr<Layer> b = Layer::NewTransparent("B", 2, 2);
    EXPECT_NE(a->ContentGeneration(), b->ContentGeneration());
    const std::shared_ptr<Layer> copy = Layer::CloneLayer(*a);
    EXPECT_EQ(copy->ContentGeneration(), a->ContentGeneration());
    EXPECT_TRUE(copy->Pixels.SharesStorageWith(a->Pixels));
    const uint64_t before = a->ContentGeneration();
    a->Dirty = false;
    a->SetPixel(0, 0, Rgba{255, 0, 0, 255});
    // The write to the older layer gets a number above that of the newer one, so numbers come from
    // one rising sequence shared by the layers and not from a count in each.
    EXPECT_GT(a->ContentGeneration(), b->ContentGeneration());
    EXPECT_NE(a->ContentGeneration(), before);
    EXPECT_TRUE(a->Dirty);
    // The clone held the same bytes until the write, and keeps them and
    // their number after it.
    EXPECT_EQ(copy->ContentGeneration(), before);
    EXPECT_EQ(copy->GetPixel(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(copy->Pixels.SharesStorageWith(a->Pixels));
    // Outside the layer nothing is written and nothing changes.
    const uint64_t after = a->ContentGeneration();
    a->SetPixel(5, 5, Rgba{255, 0, 0, 255});
    EXPECT_EQ(a->ContentGeneration(), after);
}

// Threads that make and change layers at once, each many thousands of
// times, never hand out a number twice.
TEST(LayerContentGenerationTest, NumbersStayUniqueAcrossThreads) {
    constexpr int Threads = 4, Changes = 10000;
    // Sized before the threads start, so the outer vector never moves, and each thread appends
    // only to its own inner one. That is why no lock is needed here.
    std::vector<std::vector<uint64_t>> seen(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&seen, t] {
            std::shared_ptr<Layer> layer = Layer::NewTransparent("T", 1, 1);
            seen[t].push_back(layer->ContentGeneration());
            for (int i = 0; i < Changes; ++i) {
                layer->SetPixel(0, 0, Rgba{static_cast<uint8_t>(i), 0, 0, 255});
                seen[t].push_back(layer->ContentGeneration());
            }
        });
    for (std::thread& worker : workers) worker.join();
    std::vector<uint64_t> all;
    for (const auto& numbers : seen) all.insert(all.end(), numbers.begin(), numbers.end());
    std::sort(all.begin(), all.end());
    // Sorting puts equal numbers side by side, so one pass over neighbours finds a duplicate from
    // whichever threads it came.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(Threads) * (Changes + 1));
}

}  // namespace
}  // namespace zamo
