/*
 * Checks that brush previews match what the engine paints and that the cache around them shares,
 * keeps and evicts renders. Tests about pixels call RenderRgba directly, while tests about
 * sharing, stopping and eviction go through GetAsync and the fixture's dispatcher. Finished
 * renders are delivered by pumping that dispatcher, so counters read before pumping show what was
 * started and counters read afterwards show what was kept. The last test puts a card view model on
 * top of the same cache.
 */
#include <gtest/gtest.h>

#include "brush/Brng.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "shell/brush/BrushCardViewModel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo::test {
namespace {

using Cache = BrushPreviewCache;

// Pumps the dispatcher on the calling thread until the task is done, then reads it. Result()
// rethrows what the task failed with, so tests that expect a failure pump with RunUntil
// themselves.
template <typename T>
T Await(ManualUiDispatcher& ui, const Task<T>& task) {
    EXPECT_TRUE(ui.RunUntil([&] { return task.IsCompleted(); }));
    return task.Result();
}

std::shared_ptr<const BrushCardParameters> Card(std::string_view name) {
    for (const auto& item : BrushCatalog::All())
        if (item->DisplayName() == name) return item->Parameters();
    ADD_FAILURE() << name;
    return nullptr;
}

// Rows are packed without padding, four bytes a pixel with alpha last: (0, 13) at width 46 is byte
// (13 * 46 + 0) * 4 + 3 = 2395. Coordinates are not checked against the buffer.
uint8_t AlphaAt(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
    return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
}

class BrushPreviewCacheTest : public ::testing::Test {
protected:
    // The cache is built with this dispatcher, so ui_ has to be declared first; it is then also
    // destroyed after the fixture's own reference to the cache. Each test gets a new pair, so
    // counters start from zero.
    ManualUiDispatcher ui_;
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>(ui_);
};

// The preview is a stroke of the brush engine: painting the same tip along
// the same curve with the same generator on a document of the preview's size
// gives the same pixels.
TEST_F(BrushPreviewCacheTest, APreviewIsTheStrokeTheEnginePaintsOnACanvasOfItsSize) {
    for (const char* name : {"Charcoal", "Oil", "Dry Brush", "Bristle"}) {
        const auto parameters = Card(name);
        const BrushStyle style = [&] {
            for (const auto& item : BrushCatalog::All())
                if (item->DisplayName() == name) return item->Style();
            return BrushStyle::Round;
        }();
        const uint32_t color = 0xFF2050A0u;
        const auto effective = Cache::EffectivePreview::From(style, 1, 1, parameters.get());
        const std::vector<uint8_t> preview = Cache::RenderRgba(style, color, 46, 24, effective);

        Engine engine("Preview", 46, 24, true);
        BrushTip tip;
        tip.Style = style;
        // A fifth of the height, scaled by the card, but at least 3: a scale of 1 gives 4.8, a
        // scale of 0.5 would give 2.4 and is raised to 3. Like the other tip values here, it has
        // to agree with what RenderRgba uses or the pixels differ.
        tip.Size = std::max(3.0f, 24 * 0.2f * effective.SizeScale);
        tip.Hardness = effective.Hardness;
        tip.Spacing = 0.08f;
        tip.Roundness = effective.Roundness;
        tip.Angle = effective.Angle * std::numbers::pi_v<float> / 180.0f;
        tip.SprayParticleSize = std::max(1.0f, tip.Size * 0.06f);
        tip.SprayDensity = 140;
        tip.ColorRate = 0.6f;
        tip.PaintThickness = 0.5f;
        tip.DepletionRate = 0.0f;
        if (parameters->TipMask) {
            tip.TipMask = *parameters->TipMask;
            tip.TipMaskWidth = parameters->TipMaskWidth;
            tip.TipMaskHeight = parameters->TipMaskHeight;
        }
        engine.Painting().SetBrushTip(tip);
        engine.BrushColor = {0x20, 0x50, 0xA0, 0xFF};
        std::vector<Point3> path;
        // The margin is a tenth of the width, leaving a span of 36.8. The curve is a cubic Bezier
        // from (4.6, 18.48) to (41.4, 8.976), sampled at 65 points, with pressure rising from 0.25
        // at the ends to 1 at i = 32.
        const float m = 4.6f, s = 46 - 2 * m, c = 0.55f * 24, h = 0.22f * 24;
        for (int i = 0; i <= 64; ++i) {
            const float t = i / 64.0f, u = 1 - t;
            path.push_back({u * u * u * m + 3 * u * u * t * (m + 0.34f * s) + 3 * u * t * t * (m + 0.66f * s) +
                                t * t * t * (46 - m),
                            u * u * u * (c + h) + 3 * u * u * t * (c - 1.5f * h) + 3 * u * t * t * (c + 1.4f * h) +
                                t * t * t * (c - 0.8f * h),
                            0.25f + 0.75f * std::sin(std::numbers::pi_v<float> * t)});
        }
        // Style and colour both enter the seed, so the random draws repeat for one request and
        // differ between requests. The generator is in force only inside Scoped, which is why the
        // stroke is painted in the callback.
        Xoshiro256StarStar generator((static_cast<uint64_t>(style) * 0x100000001B3ull) ^ 0x9E3779B97F4A7C15ull ^ color);
        Brng::Scoped(generator, [&](IRng&) { engine.Painting().DrawStroke(path); });
        const Document& document = engine.GetDocument();
        const std::vector<uint8_t>& painted = document.Layers[document.ActiveLayerIndex]->Pixels;
        EXPECT_EQ(painted, preview) << name;
        // Two blank pictures would also compare equal, so some of the 46 * 24 = 1104 pixels must
        // really carry paint.
        size_t covered = 0;
        for (size_t i = 3; i < preview.size(); i += 4) covered += preview[i] != 0;
        EXPECT_GT(covered, 40u) << name;
    }
}

TEST_F(BrushPreviewCacheTest, PixelsAreRepeatableAndSizesChecked) {
    const auto soft = Cache::EffectivePreview::From(BrushStyle::SoftRound, 1, 1, Card("Soft Round").get());
    const auto once = Cache::RenderRgba(BrushStyle::SoftRound, 0xFF112233u, 46, 24, soft);
    EXPECT_EQ(Cache::RenderRgba(BrushStyle::SoftRound, 0xFF112233u, 46, 24, soft), once);
    EXPECT_NE(Cache::RenderRgba(BrushStyle::SoftRound, 0xFF112234u, 46, 24, soft), once);
    // With a side of only 2 pixels nothing is drawn, yet the buffer still has its full size: 2 *
    // 50 * 4 = 400 zero bytes.
    for (auto [w, h] : {std::pair{2, 50}, std::pair{50, 2}}) {
        const auto blank = Cache::RenderRgba(BrushStyle::Round, 0xFF000000u, w, h, soft);
        EXPECT_EQ(blank, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0));
    }
    // The call and Result() are both inside the try, so the check holds whether the error is
    // thrown at once or carried by the task.
    try {
        cache_->GetAsync(BrushStyle::Round, 0xFF000000u, 0, 50, 1, 1, nullptr).Result();
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "width");
    }
    EXPECT_THROW(cache_->GetAsync(BrushStyle::Round, 0xFF000000u, 5, -1, 1, 1, nullptr).Result(),
                 ArgumentOutOfRangeError);
    try {
        cache_->SetByteBudget((1 << 20) - 1);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_STREQ(error.what(), "The brush preview budget must be at least one mebibyte.");
    }
    // The refused value, one byte short of a mebibyte, must leave the default budget in place.
    EXPECT_EQ(cache_->ByteBudget(), 32 << 20);

    // Paint movers lay a band down under the stroke; others start transparent.
    const auto band = Cache::RenderRgba(BrushStyle::Mixer, 0xFF808080u, 46, 24, Cache::EffectivePreview{});
    // Row 13 lies near the middle of the 24 rows, and column 0 is left of the stroke's start at
    // 4.6.
    EXPECT_EQ(AlphaAt(band, 46, 0, 13), 140);
    Cache::EffectivePreview hard;
    hard.Hardness = 1;
    const auto round = Cache::RenderRgba(BrushStyle::Round, 0xFF808080u, 46, 24, hard);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{45, 0}, std::pair{0, 23}, std::pair{45, 23}})
        EXPECT_EQ(AlphaAt(round, 46, x, y), 0);
}

TEST_F(BrushPreviewCacheTest, RequestsShareOneRenderAndHitTheCacheAfterwards) {
    const auto params = Card("Pencil");
    // Neither task is awaited before the counters are read, so the second request must find the
    // first still in flight. RenderCount goes up when a render starts, not when it finishes.
    const Task<BrushPreviewImagePtr> first = cache_->GetAsync(BrushStyle::Pencil, 0xFF000000u, 46, 24, 1, 1, params);
    const Task<BrushPreviewImagePtr> second = cache_->GetAsync(BrushStyle::Pencil, 0xFF000000u, 46, 24, 1, 1, params);
    EXPECT_EQ(cache_->InFlightCount(), 1u);
    EXPECT_EQ(cache_->RenderCount(), 1);
    const BrushPreviewImagePtr a = Await(ui_, first);
    const BrushPreviewImagePtr b = Await(ui_, second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Width, 46);
    EXPECT_EQ(cache_->InFlightCount(), 0u);
    EXPECT_EQ(cache_->ResidentBytes(), 46 * 24 * 4);

    // A hit is complete on return, without pumping, and hands out the same image object rather
    // than an equal one.
    const Task<BrushPreviewImagePtr> hit = cache_->GetAsync(BrushStyle::Pencil, 0xFF000000u, 46, 24, 1, 1, params);
    ASSERT_TRUE(hit.IsCompleted());
    EXPECT_EQ(hit.Result(), a);
    EXPECT_EQ(cache_->RenderCount(), 1);

    // A stopped wait fails; the render completes and is kept.
    std::stop_source stop;
    const Task<BrushPreviewImagePtr> cancelled =
        cache_->GetAsync(BrushStyle::Pen, 0xFF000000u, 46, 24, 1, 1, Card("Pen"), stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(ui_.RunUntil([&] { return cancelled.IsCompleted(); }));
    EXPECT_THROW(cancelled.Result(), OperationCanceledError);
    EXPECT_TRUE(cache_->GetAsync(BrushStyle::Pen, 0xFF000000u, 46, 24, 1, 1, Card("Pen")).IsCompleted());

    cache_->InvalidateAll();
    EXPECT_EQ(cache_->ResidentCount(), 0u);
    EXPECT_EQ(cache_->ResidentBytes(), 0);
    const BrushPreviewImagePtr again =
        Await(ui_, cache_->GetAsync(BrushStyle::Pencil, 0xFF000000u, 46, 24, 1, 1, params));
    // Comparing pointers is sound because a still holds the old image, so the new one cannot reuse
    // its address. The pixels must match all the same.
    EXPECT_NE(again, a);
    EXPECT_EQ(again->Rgba, a->Rgba);
}

TEST_F(BrushPreviewCacheTest, KeysFollowContentNotObjects) {
    const auto key = [](const BrushCardParameters& p) {
        return Cache::MakeKey(BrushStyle::Bitmap, 0xFF000000u, 46, 24, false,
                              Cache::EffectivePreview::From(BrushStyle::Bitmap, 1, 1, &p));
    };
    BrushCardParameters one;
    one.TipMask = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4});
    one.TipMaskWidth = one.TipMaskHeight = 2;
    BrushCardParameters same = one;
    same.TipMask = std::make_shared<std::vector<uint8_t>>(*one.TipMask);  // another buffer, same bytes
    BrushCardParameters other = one;
    other.TipMask = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 5});
    EXPECT_EQ(key(one), key(same));
    EXPECT_NE(key(one), key(other));

    // A switched-off section does not change the picture; a switched-on
    // texture does, down to its pattern.
    BrushCardParameters off = one;
    // Count is changed but Enabled is left alone, so the key must leave out the whole section and
    // not just compare its fields.
    BrushScattering scattering;
    scattering.Count = 9;
    off.Scattering = std::make_shared<BrushScattering>(scattering);
    EXPECT_EQ(key(off), key(one));
    BrushTexture texture;
    texture.Enabled = true;
    texture.Pattern.Pixels = {1, 2, 3};
    BrushCardParameters textured = one;
    textured.Texture = std::make_shared<BrushTexture>(texture);
    // The textured card already holds its own copy of the texture, so this edit reaches only the
    // card made next; the two differ in one pattern byte.
    texture.Pattern.Pixels = {1, 2, 4};
    BrushCardParameters otherPattern = one;
    otherPattern.Texture = std::make_shared<BrushTexture>(texture);
    EXPECT_NE(key(textured), key(one));
    EXPECT_NE(key(textured), key(otherPattern));
}

TEST_F(BrushPreviewCacheTest, EvictionKeepsTheBudgetAndFailuresAreNotRemembered) {
    cache_->SetByteBudget(1 << 20);
    // The picture takes 600 * 600 * 4 = 1,440,000 bytes, more than the whole budget of 1,048,576.
    // It is evicted as soon as it is stored, but the caller still receives it.
    const BrushPreviewImagePtr big =
        Await(ui_, cache_->GetAsync(BrushStyle::Round, 0xFF000000u, 600, 600, 1, 1, nullptr));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Rgba.size(), 600u * 600 * 4);
    EXPECT_EQ(cache_->EvictionCount(), 1);
    EXPECT_EQ(cache_->ResidentCount(), 0u);

    // Least recently used first: the first picture is touched again, so the
    // second is the one that goes.
    const auto request = [&](BrushStyle style) {
        return Await(ui_, cache_->GetAsync(style, 0xFF000000u, 300, 300, 1, 1, nullptr));
    };
    // Each picture takes 360,000 bytes, so two fit at 720,000 and the third makes 1,080,000. One
    // eviction is enough, which brings the count from 1 to 2.
    request(BrushStyle::Round);
    request(BrushStyle::Square);
    request(BrushStyle::Round);
    request(BrushStyle::Star);  // 3 x 360,000 bytes exceed the budget
    EXPECT_EQ(cache_->EvictionCount(), 2);
    const int64_t renders = cache_->RenderCount();
    EXPECT_TRUE(cache_->GetAsync(BrushStyle::Round, 0xFF000000u, 300, 300, 1, 1, nullptr).IsCompleted());
    EXPECT_FALSE(cache_->GetAsync(BrushStyle::Square, 0xFF000000u, 300, 300, 1, 1, nullptr).IsCompleted());
    EXPECT_EQ(cache_->RenderCount(), renders + 1);
    // The Square render started above has to land first, or the later check for zero renders in
    // flight would count it.
    ui_.RunUntil([&] { return cache_->InFlightCount() == 0; });

    // A bitmap tip whose mask is shorter than its size fails to draw.
    auto broken = std::make_shared<BrushCardParameters>();
    // One byte is given where an 8 x 8 mask needs 64.
    broken->TipMask = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{255});
    broken->TipMaskWidth = broken->TipMaskHeight = 8;
    const Task<BrushPreviewImagePtr> failed = cache_->GetAsync(BrushStyle::Bitmap, 0xFF000000u, 46, 24, 1, 1, broken);
    ASSERT_TRUE(ui_.RunUntil([&] { return failed.IsCompleted(); }));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_EQ(cache_->InFlightCount(), 0u);
    const int64_t before = cache_->RenderCount();
    // The same request starts a new render, so neither the failure nor its key stayed behind.
    const Task<BrushPreviewImagePtr> retried = cache_->GetAsync(BrushStyle::Bitmap, 0xFF000000u, 46, 24, 1, 1, broken);
    EXPECT_EQ(cache_->RenderCount(), before + 1);
    ui_.RunUntil([&] { return retried.IsCompleted(); });
}

TEST_F(BrushPreviewCacheTest, CardsRenderOnceAtATimeAndCatchUpWithChanges) {
    auto item = std::make_shared<BrushCardItem>(BrushStyle::Round, "Card", "Card", "");
    uint32_t color = 0xFF000000u;
    // The card asks for the colour through this callback at each render, so changing the local
    // variable is enough to change the next picture.
    BrushCardViewModel card(item, {}, cache_, [&] { return color; });
    std::vector<std::string> changes;
    card.PropertyChanged.Subscribe([&](std::string_view name) { changes.emplace_back(name); });

    const Task<> first = card.RefreshAsync();
    const Task<> second = card.RefreshAsync();  // joins: the card renders again after the first
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_TRUE(card.IsRendering());
    // Changed while the first render is under way. That one was started in black, so the red
    // picture below can only come from the second render, which the first task also waits for.
    color = 0xFFFF0000u;
    Await(ui_, first);
    EXPECT_FALSE(card.IsRendering());
    EXPECT_EQ(cache_->RenderCount(), 2);
    ASSERT_TRUE(card.Preview());
    EXPECT_EQ(card.Preview()->Rgba,
              Cache::RenderRgba(BrushStyle::Round, 0xFFFF0000u, 46, 24,
                                Cache::EffectivePreview::From(BrushStyle::Round, 1, 1, item->Parameters().get())));

    // A stopped refresh leaves the picture as it was.
    const BrushPreviewImagePtr shown = card.Preview();
    color = 0xFF00FF00u;
    std::stop_source stop;
    const Task<> cancelled = card.RefreshColorAsync(stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(ui_.RunUntil([&] { return cancelled.IsCompleted(); }));
    // The same pointer, so the picture was not even replaced by an equal one.
    EXPECT_EQ(card.Preview(), shown);
    EXPECT_FALSE(card.IsRendering());

    const Task<> thumb = card.RefreshTipThumbnailAsync();
    Await(ui_, thumb);
    ASSERT_TRUE(card.TipThumbnail());
    EXPECT_EQ(card.TipThumbnail()->Width, 18);
    EXPECT_NE(std::find(changes.begin(), changes.end(), "TipThumbnail"), changes.end());
}

}  // namespace
}  // namespace zamo::test
