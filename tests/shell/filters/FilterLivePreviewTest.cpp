#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/Json.h"
#include "document/RasterGridOps.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/filters/FilterPreviewFrame.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// A 32 x 24 document whose layer has a hard vertical edge, so that a blur
// changes it, and a preview of the Gaussian blur with a radius the test sets.
class FilterLivePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = std::make_shared<EngineService>(ui_, 32, 24);
        Layer& layer = Target();
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x)
                layer.SetPixel(x, y, x < 16 ? Rgba{20, 40, 60, 255} : Rgba{240, 230, 220, 255});
        layer.MarkContentChanged();
        service_->RefreshComposite();
        saved_ = layer.Pixels.Bytes();
        entries_ = service_->HistoryLen();
    }
    Layer& Target() { return *MutableEngine(*service_).MutableDocument().ActiveLayerRef(); }
    // Without a debounce the preview renders on the caller; with one, on a
    // worker whose frames land through the dispatcher.
    std::unique_ptr<FilterLivePreview> Make(std::chrono::milliseconds debounce) {
        return std::make_unique<FilterLivePreview>(
            service_, debounce.count() > 0 ? &ui_ : nullptr, debounce, "gaussian_blur",
            [this] { return ParseJson("{\"radius\":" + std::to_string(radius_) + "}"); }, [this] { return enabled_; });
    }
    std::vector<uint8_t> Blurred(int radius) {
        auto copy = Layer::WithPixels("copy", 32, 24, saved_, LayerType::Raster);
        FilterOps::ApplyGaussianBlur(*copy, radius);
        return copy->Pixels.Bytes();
    }

    // The saved pixels with the preview frame of a blur of radius over the
    // part of the layer view shows.
    std::vector<uint8_t> FramedOverSaved(int radius, const PreviewView& view) {
        const std::shared_ptr<Layer> saved = Layer::WithPixels("saved", 32, 24, saved_, LayerType::Raster);
        const PreviewArea area = PreviewAreaFor("gaussian_blur", *saved, view);
        const JsonValue parameters = ParseJson("{\"radius\":" + std::to_string(radius) + "}");
        const FilterPreviewFrame frame = RenderPreviewFrame(*saved, {}, "gaussian_blur", parameters, area);
        EXPECT_EQ(saved->Pixels.Bytes(), saved_) << "the frame leaves the layer it reads as it was";
        std::vector<uint8_t> bytes = saved_;
        for (int32_t y = frame.Region.Y0; y < frame.Region.Y1; ++y)
            std::copy_n(frame.Pixels.begin() + (y - frame.Region.Y0) * frame.Region.Width() * 4,
                        frame.Region.Width() * 4, bytes.begin() + (y * 32 + frame.Region.X0) * 4);
        return bytes;
    }

    ManualUiDispatcher ui_;
    std::shared_ptr<EngineService> service_;
    std::vector<uint8_t> saved_;
    int entries_ = 0;
    int radius_ = 3;
    bool enabled_ = true;
};

TEST_F(FilterLivePreviewTest, TheLayerShowsTheSettingsAndGetsItsOwnBytesBackWithoutHistory) {
    auto preview = Make(0ms);
    ASSERT_TRUE(preview->HasTarget());
    preview->Render();
    EXPECT_EQ(Target().Pixels.Bytes(), Blurred(3));
    preview->Render();
    EXPECT_EQ(preview->RenderApplyCount(), 1) << "the same settings run the filter once";

    radius_ = 6;
    preview->SchedulePreview();  // no debounce: at once
    EXPECT_EQ(Target().Pixels.Bytes(), Blurred(6)) << "each render starts from the saved pixels";
    EXPECT_EQ(preview->RenderApplyCount(), 2);

    enabled_ = false;
    preview->RenderNow();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_) << "switched off, the layer shows its own pixels";
    enabled_ = true;
    preview->RenderNow();
    EXPECT_EQ(preview->RenderApplyCount(), 3) << "on again, the filter runs again";

    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    EXPECT_EQ(service_->HistoryLen(), entries_) << "a preview records nothing";
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels())
        << "the canvas shows the restored layer";
}

TEST_F(FilterLivePreviewTest, ABurstOfChangesRendersOnceADebounceAfterTheLast) {
    auto preview = Make(FilterLivePreview::SliderDebounce);
    for (int radius : {2, 4, 5}) {
        radius_ = radius;
        preview->SchedulePreview();
        ui_.AdvanceBy(50ms);
    }
    EXPECT_EQ(preview->RenderApplyCount(), 0);
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    ui_.AdvanceBy(40ms);
    EXPECT_EQ(preview->RenderApplyCount(), 1);
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    EXPECT_EQ(Target().Pixels.Bytes(), Blurred(5));

    // A pending render dies with Stop; Dispose (twice) leaves no timer behind.
    radius_ = 1;
    preview->SchedulePreview();
    preview->Stop();
    ui_.AdvanceBy(200ms);
    EXPECT_EQ(preview->RenderApplyCount(), 1);
    preview->Dispose();
    preview->Dispose();
    preview->SchedulePreview();
    ui_.AdvanceBy(200ms);
    EXPECT_EQ(preview->RenderApplyCount(), 1);
}

TEST_F(FilterLivePreviewTest, APaintLockedLayerShowsItsPixelsAndTheActiveLayerComesBack) {
    auto preview = Make(0ms);
    preview->Render();
    ASSERT_NE(Target().Pixels.Bytes(), saved_);
    const uint64_t id = Target().Id;
    service_->SetLayerLockFlags(id, LayerLockFlags::Paint);
    EXPECT_TRUE(preview->IsBlockedByPaintLock());
    preview->Render();
    EXPECT_EQ(MutableEngine(*service_).MutableDocument().GetLayerById(id)->Pixels.Bytes(), saved_);
    EXPECT_EQ(preview->RenderApplyCount(), 1);
    service_->SetLayerLockFlags(id, LayerLockFlags::None);

    // Another layer made active meanwhile: the next restore makes the
    // previewed one active again.
    service_->AddLayer("other");
    ASSERT_NE(MutableEngine(*service_).GetDocument().ActiveLayerRef()->Id, id);
    preview->Restore();
    EXPECT_EQ(MutableEngine(*service_).GetDocument().ActiveLayerRef()->Id, id);
}

// With the layer's mask edited the filter applied goes to the mask: the
// preview leaves the pixels as they are, also when the editing starts with
// the dialog open. It blurred the pixels, which the filter then left alone.
TEST_F(FilterLivePreviewTest, WithTheLayersMaskEditedThePixelsShowTheirOwnBytes) {
    const uint64_t id = Target().Id;
    ASSERT_TRUE(service_->AddLayerMask(id) != AddedLayerMask::Refused);
    auto preview = Make(0ms);
    preview->Render();
    ASSERT_EQ(Target().Pixels.Bytes(), Blurred(3)) << "on the pixels while they are edited";
    service_->SetEditingMask(id);
    ASSERT_EQ(service_->EditingMask(), id);
    preview->Render();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    radius_ = 6;
    preview->RenderNow();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    EXPECT_EQ(preview->RenderApplyCount(), 1) << "the filter runs for the pixels only";
    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1) << "the mask's step alone";
}

// With a debounce the filter runs on a worker: one frame under way at a
// time, later settings make it stale, and a restore drops it.
TEST_F(FilterLivePreviewTest, FramesUnderWayGiveWayToTheLatestSettingsAndToARestore) {
    auto preview = Make(FilterLivePreview::SliderDebounce);
    radius_ = 2;
    preview->RenderNow();
    EXPECT_TRUE(preview->IsRendering());
    EXPECT_EQ(Target().Pixels.Bytes(), saved_) << "the layer waits for the frame";
    for (int radius : {4, 5}) {
        radius_ = radius;
        preview->RenderNow();
    }
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    EXPECT_EQ(Target().Pixels.Bytes(), Blurred(5));
    EXPECT_EQ(preview->RenderApplyCount(), 2) << "the stale frame is dropped, the middle one never starts";

    radius_ = 7;
    preview->RenderNow();
    ASSERT_TRUE(preview->IsRendering());
    preview->Stop();
    preview->Restore();
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    ui_.RunPending();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_) << "a frame landing after the restore shows nothing";
    EXPECT_EQ(service_->HistoryLen(), entries_);
}

// The part of the layer the canvas shows renders alone: at 100 % exactly the
// whole filter's pixels there (within the selection), at a zoom below 100 %
// one computed pixel per screen pixel, close to the whole filter; the rest
// of the layer keeps its own pixels, and Apply still filters all of it.
TEST_F(FilterLivePreviewTest, TheShownPartRendersAloneAndEqualsTheWholeFilterThere) {
    Layer& layer = Target();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            layer.SetPixel(x, y,
                           Rgba{static_cast<uint8_t>(x * 7 + (y % 3) * 40), static_cast<uint8_t>(y * 10),
                                static_cast<uint8_t>((x * y * 13) % 256), static_cast<uint8_t>(255 - x * 3)});
    layer.MarkContentChanged();
    saved_ = layer.Pixels.Bytes();
    std::vector<uint8_t> selection(32 * 24, 255);
    for (int32_t x = 0; x < 32; ++x) selection[10 * 32 + x] = 0;
    service_->SetSelectionMask(selection);
    const auto whole = [&](int radius) {
        auto copy = Layer::WithPixels("copy", 32, 24, saved_, LayerType::Raster);
        const JsonValue parameters = ParseJson("{\"radius\":" + std::to_string(radius) + "}");
        FilterOps::ApplyFilterMasked(*copy, "gaussian_blur", selection, &parameters);
        return copy->Pixels.Bytes();
    };
    const auto pixel = [](const std::vector<uint8_t>& bytes, int32_t x, int32_t y) {
        return std::vector<uint8_t>(bytes.begin() + (y * 32 + x) * 4, bytes.begin() + (y * 32 + x) * 4 + 4);
    };

    // The view shows (5.5, 4.2)-(19.5, 14.2): layer pixels 5..19 x 4..14.
    service_->SetShownView({5.5, 4.2, 14, 10, 1.0});
    auto preview = Make(FilterLivePreview::SliderDebounce);
    preview->Render();
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    const std::vector<uint8_t> shown = Target().Pixels.Bytes(), blurred = whole(3);
    ASSERT_NE(blurred, saved_);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 5 && x < 20 && y >= 4 && y < 15;
            EXPECT_EQ(pixel(shown, x, y), pixel(inside ? blurred : saved_, x, y)) << x << "," << y;
        }
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());

    // Zoomed out to 50 %, the whole layer shows: the blur of half the radius
    // on the layer halved, each result filling its 2 x 2 square.
    service_->SetShownView({0, 0, 32, 24, 0.5});
    radius_ = 6;
    preview->Render();
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    const std::vector<uint8_t> small = Target().Pixels.Bytes(), reference = whole(6);
    int64_t error = 0;
    for (size_t i = 0; i < small.size(); ++i) error += std::abs(int{small[i]} - int{reference[i]});
    EXPECT_LT(static_cast<double>(error) / small.size(), 6.0);
    for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(pixel(small, x, 10), pixel(saved_, x, 10)) << "outside the selection";
    for (int32_t y = 0; y < 24; y += 2)
        for (int32_t x = 0; x < 32; x += 2)
            if (y != 10 && y + 1 != 10) {
                EXPECT_EQ(pixel(small, x, y), pixel(small, x + 1, y + 1)) << x << "," << y;
            }

    // Back to the first view: what the zoomed-out frame wrote goes.
    service_->SetShownView({5.5, 4.2, 14, 10, 1.0});
    radius_ = 3;
    preview->Render();
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    EXPECT_EQ(Target().Pixels.Bytes(), shown);

    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    const JsonValue parameters = ParseJson("{\"radius\":3}");
    service_->ApplyFilter("gaussian_blur", &parameters);
    EXPECT_EQ(Target().Pixels.Bytes(), blurred);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

// Frames that fill the whole layer (the layer fitted into the canvas) take
// turns with the layer's buffer: each shows exactly its own settings, a
// frame of a part of the layer between them leaves nothing behind, and a
// restore brings back the saved bytes.
TEST_F(FilterLivePreviewTest, WholeLayerFramesInTurnShowTheirSettingsAndRestoreExactly) {
    const PreviewView fitted{0, 0, 32, 24, 0.5}, part{4, 4, 12, 10, 1.0};
    auto preview = Make(FilterLivePreview::SliderDebounce);
    struct Step {
        int Radius;
        PreviewView View;
    };
    for (const Step& step : {Step{2, fitted}, Step{4, fitted}, Step{6, fitted}, Step{3, part}, Step{5, fitted}}) {
        service_->SetShownView(step.View);
        radius_ = step.Radius;
        preview->Render();
        ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
        EXPECT_EQ(Target().Pixels.Bytes(), FramedOverSaved(step.Radius, step.View)) << "radius " << step.Radius;
        EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());
    }
    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());
    EXPECT_EQ(service_->HistoryLen(), entries_);
}

// With a layer above it and transparent pixels around, each frame's
// composite is made on the worker and handed over: the canvas shows exactly
// the document's composite and its transparency, only the canvas region the
// frame changed went into the presentation, and the tile mirror was not
// synced for it (the next composite catches up). A document changed while a
// frame was under way recomposites instead of showing the frame's composite.
TEST_F(FilterLivePreviewTest, FramesShowTheWorkersCompositeOfTheRegionTheyChange) {
    Layer& layer = Target();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            layer.SetPixel(x, y,
                           x < 8 || y < 3 ? Rgba{0, 0, 0, 0}
                                          : Rgba{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 10),
                                                 static_cast<uint8_t>((x * y * 13) % 256), 255});
    layer.MarkContentChanged();
    saved_ = layer.Pixels.Bytes();
    const uint64_t targetId = layer.Id;
    const uint64_t over = service_->AddLayer("over");
    Layer& above = *MutableEngine(*service_).MutableDocument().GetLayerByIdMut(over);
    for (int32_t y = 6; y < 20; ++y)
        for (int32_t x = 2; x < 30; ++x) above.SetPixel(x, y, Rgba{200, 60, 30, 140});
    above.MarkContentChanged();
    service_->SetLayerBlendMode(over, BlendMode::Multiply);
    service_->SetActiveLayer(targetId);
    service_->RefreshComposite();

    Engine& engine = MutableEngine(*service_);
    const auto mirrored = [&] {
        return EngineRendering::TileMatchesDense(*engine.Rendering().TileMirrorAt(0), Target());
    };
    const auto showsTheDocument = [&] {
        const std::vector<uint8_t> composite = engine.Rendering().GetCompositePixels();
        EXPECT_EQ(*service_->CompositeBytes(), composite);
        EXPECT_EQ(service_->PublishedPresentation()->TransparentPixelCount,
                  EngineService::CountTransparentPixels(composite, 32, 24, {0, 0, 32, 24}));
    };

    const PreviewView part{5.5, 4.2, 14, 10, 1.0}, moved{12, 8, 14, 10, 1.0}, fitted{0, 0, 32, 24, 0.5};
    const struct {
        int Radius;
        PreviewView View;
        PreviewDirtyRegion Presented;
    } frames[] = {
        {3, part, {5, 4, 20, 15}},
        {4, moved, {5, 4, 26, 18}},  // the first part goes back to the saved pixels
        {6, fitted, {0, 0, 32, 24}},
        {2, part, {0, 0, 32, 24}},
    };
    auto preview = Make(FilterLivePreview::SliderDebounce);
    for (const auto& f : frames) {
        service_->SetShownView(f.View);
        radius_ = f.Radius;
        preview->Render();
        ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
        EXPECT_EQ(Target().Pixels.Bytes(), FramedOverSaved(f.Radius, f.View)) << "radius " << f.Radius;
        EXPECT_FALSE(mirrored()) << "radius " << f.Radius << ": no tile synced for the frame";
        EXPECT_EQ(service_->LastPresentationUploadRegion, f.Presented) << "radius " << f.Radius;
        showsTheDocument();
    }

    // A change to the document while a frame is under way: the frame's
    // composite no longer shows it.
    service_->SetShownView(part);
    radius_ = 5;
    preview->Render();
    service_->SetLayerOpacity(over, 0.25f);
    const int entries = service_->HistoryLen();
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    EXPECT_EQ(Target().Pixels.Bytes(), FramedOverSaved(5, part));
    showsTheDocument();

    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    showsTheDocument();
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(service_->HistoryLen(), entries) << "a preview records nothing";
}

// A frame below 100 % reads the saved pixels shrunk by its step; the next
// frames reuse that shrink while it covers what they read and make a new
// one where it does not, and either way give the same pixels as a frame
// that shrinks afresh. A spare buffer of the frame's size takes the pixels.
TEST(FilterPreviewFrame, FramesAtALargerStepReuseTheShrinkAndEqualAFreshOne) {
    // Odd sides, so the squares of the far column and row are cut.
    constexpr int32_t kW = 97, kH = 63;
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
            p[0] = static_cast<uint8_t>(x * 5 + y * 3);
            p[1] = static_cast<uint8_t>((x / 7) % 2 ? 230 : 20);
            p[2] = static_cast<uint8_t>((x * y) % 251);
            p[3] = static_cast<uint8_t>(128 + (y % 5) * 30);
        }
    const std::shared_ptr<Layer> layer = Layer::WithPixels("layer", kW, kH, pixels, LayerType::Raster);
    std::vector<uint8_t> mask(static_cast<size_t>(kW) * kH, 255);
    for (int32_t x = 0; x < kW; ++x) mask[static_cast<size_t>(40) * kW + x] = 0;
    const auto parameters = [](int radius) { return ParseJson("{\"radius\":" + std::to_string(radius) + "}"); };
    const auto fresh = [&](int radius, PreviewArea area) {
        return RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(radius), area).Pixels.Bytes();
    };

    const PreviewArea corner{{0, 0, 18, 15}, 3}, far{{60, 36, 97, 63}, 3}, all{{0, 0, kW, kH}, 3};
    const FilterPreviewFrame first = RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(4), corner);
    ASSERT_TRUE(first.Shrunk);
    EXPECT_EQ(first.Shrunk->Step, 3);
    const FilterPreviewFrame nearby =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(5), PreviewArea{{3, 2, 20, 16}, 3}, first.Shrunk);
    EXPECT_EQ(nearby.Shrunk, first.Shrunk) << "the shrink covers it";
    EXPECT_EQ(nearby.Pixels.Bytes(), fresh(5, PreviewArea{{3, 2, 20, 16}, 3}));
    const FilterPreviewFrame away = RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), far, first.Shrunk);
    EXPECT_NE(away.Shrunk, first.Shrunk) << "the far corner is not in the first shrink";
    EXPECT_EQ(away.Pixels.Bytes(), fresh(6, far));
    const FilterPreviewFrame other =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), PreviewArea{{0, 0, kW, kH}, 2}, away.Shrunk);
    EXPECT_EQ(other.Shrunk->Step, 2) << "a shrink at another step is not used";
    EXPECT_EQ(other.Pixels.Bytes(), fresh(6, PreviewArea{{0, 0, kW, kH}, 2}));

    // The whole layer at step 3: close to the whole filter, the unselected
    // row its own, and written into the spare.
    PixelBuffer spare(static_cast<size_t>(kW) * kH * 4);
    const uint8_t* spareBytes = std::as_const(spare).data();
    const FilterPreviewFrame whole =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), all, away.Shrunk, std::move(spare));
    EXPECT_EQ(std::as_const(whole.Pixels).data(), spareBytes);
    EXPECT_EQ(whole.Pixels.Bytes(), fresh(6, all));
    const FilterPreviewFrame sized =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), corner, nullptr, PixelBuffer(16));
    EXPECT_EQ(sized.Pixels.Bytes(), fresh(6, corner)) << "a spare of another size is left";
    // The squares are filtered into an earlier frame's scratch when it is
    // large enough (what it held is not read), else into new memory.
    FilterPreviewFrame wide = RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), all);
    EXPECT_EQ(wide.Scratch.size(), size_t{33} * 21 * 4) << "97 / 3 and 63 / 3 squares, rounded up";
    const uint8_t* held = std::as_const(wide.Scratch).data();
    const FilterPreviewFrame within =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(5), corner, nullptr, {}, std::move(wide.Scratch));
    EXPECT_EQ(std::as_const(within.Scratch).data(), held);
    EXPECT_EQ(within.Pixels.Bytes(), fresh(5, corner));
    const FilterPreviewFrame grown =
        RenderPreviewFrame(*layer, mask, "gaussian_blur", parameters(6), all, nullptr, {}, PixelBuffer(16));
    EXPECT_EQ(grown.Scratch.size(), size_t{33} * 21 * 4);
    EXPECT_EQ(grown.Pixels.Bytes(), fresh(6, all));
    auto reference = Layer::WithPixels("reference", kW, kH, pixels, LayerType::Raster);
    const JsonValue six = parameters(6);
    FilterOps::ApplyFilterMasked(*reference, "gaussian_blur", mask, &six);
    const std::vector<uint8_t> shown = whole.Pixels.Bytes(), exact = reference->Pixels.Bytes();
    int64_t error = 0;
    for (size_t i = 0; i < shown.size(); ++i) error += std::abs(int{shown[i]} - int{exact[i]});
    EXPECT_LT(static_cast<double>(error) / static_cast<double>(shown.size()), 8.0);
    EXPECT_TRUE(std::equal(shown.begin() + 40 * kW * 4, shown.begin() + 41 * kW * 4, pixels.begin() + 40 * kW * 4));
}

// A layer's pixels as a screen of GridWidth x GridHeight pixels shows them
// (resampled bilinearly), the whole filter's blur of them shown so, and how
// far two such pictures lie apart.
struct Screen {
    uint32_t Width, Height, GridWidth, GridHeight;
    std::vector<uint8_t> Shows(const std::vector<uint8_t>& bytes) const {
        std::vector<uint8_t> out(static_cast<size_t>(GridWidth) * GridHeight * 4);
        RasterGridOps::Resample({bytes, Width, Height}, {out, GridWidth, GridHeight}, 4, true);
        return out;
    }
    std::vector<uint8_t> ShowsBlurred(const std::vector<uint8_t>& pixels, int radius) const {
        auto copy = Layer::WithPixels("copy", Width, Height, pixels, LayerType::Raster);
        const JsonValue parameters = ParseJson("{\"radius\":" + std::to_string(radius) + "}");
        FilterOps::ApplyFilterMasked(*copy, "gaussian_blur", {}, &parameters);
        return Shows(copy->Pixels.Bytes());
    }
};
struct Apart {
    double Mean = 0;
    int Worst = 0;
};
Apart ApartOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int64_t total = 0;
    Apart apart;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int{a[i]} - int{b[i]});
        total += d;
        apart.Worst = std::max(apart.Worst, d);
    }
    apart.Mean = static_cast<double>(total) / static_cast<double>(a.size());
    return apart;
}

// Below 100 % a frame filters one pixel per screen pixel, whole or not: the
// step is the screen's pixel in layer pixels, its squares have the whole
// sides between its multiples, and what the screen shows of the frame is
// close to what it would show of the whole filter.
TEST(FilterPreviewFrame, AStepThatIsNotWholeFiltersTheScreensGridCloseToTheWholeFilter) {
    constexpr int32_t kW = 97, kH = 63;
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
            p[0] = static_cast<uint8_t>(x < 48 ? 30 : 220);
            p[1] = static_cast<uint8_t>((x / 9 + y / 9) % 2 ? 200 : 40);
            p[2] = static_cast<uint8_t>(x * 2 + y);
            p[3] = 255;
        }
    const std::shared_ptr<Layer> layer = Layer::WithPixels("layer", kW, kH, pixels, LayerType::Raster);

    struct Zoom {
        double Scale;
        double Step;
    };
    for (const Zoom& zoom : {Zoom{2.0 / 3.0, 1.5}, Zoom{1.0 / 3.0, 3.0}, Zoom{0.4, 2.5}, Zoom{0.9, 1.0 / 0.9},
                             Zoom{1.0, 1.0}, Zoom{1.5, 1.0}, Zoom{0.001, 64.0}}) {
        const PreviewArea area = PreviewAreaFor("gaussian_blur", *layer, PreviewView{0, 0, kW, kH, zoom.Scale});
        EXPECT_EQ(area.Region, (PixelRect{0, 0, kW, kH}));
        EXPECT_DOUBLE_EQ(area.Step, zoom.Step) << "scale " << zoom.Scale;
    }

    const JsonValue six = ParseJson("{\"radius\":6}");
    const PreviewArea all{{0, 0, kW, kH}, 1.5};
    const FilterPreviewFrame frame = RenderPreviewFrame(*layer, {}, "gaussian_blur", six, all);
    ASSERT_EQ(frame.Region, all.Region);
    ASSERT_TRUE(frame.Shrunk);
    EXPECT_EQ(frame.Shrunk->Squares, (PixelRect{0, 0, 65, 42})) << "97 / 1.5 and 63 / 1.5 squares, rounded up";
    const std::vector<uint8_t> shown = frame.Pixels.Bytes();
    const auto at = [&](int32_t x, int32_t y) {
        return std::vector<uint8_t>(shown.begin() + (y * kW + x) * 4, shown.begin() + (y * kW + x) * 4 + 4);
    };
    // Columns and rows 0 | 1 2 | 3 | 4 5 ...: the squares alternate sides 1 and 2.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 1; x + 1 < kW; x += 3) EXPECT_EQ(at(x, y), at(x + 1, y)) << x << "," << y;
    for (int32_t x = 0; x < kW; ++x)
        for (int32_t y = 1; y + 1 < kH; y += 3) EXPECT_EQ(at(x, y), at(x, y + 1)) << x << "," << y;
    EXPECT_NE(at(47, 30), at(48, 30)) << "neighbouring squares differ across the edge";

    // The screen's view of the frame against its view of the whole filter:
    // the same picture within a few levels, where the whole filter at the next
    // radius is further off.
    const Screen screen{kW, kH, 65, 42};
    const std::vector<uint8_t> reference = screen.ShowsBlurred(pixels, 6);
    const Apart apart = ApartOf(screen.Shows(shown), reference);
    EXPECT_LT(apart.Mean, 0.6);
    EXPECT_GT(ApartOf(screen.ShowsBlurred(pixels, 5), reference).Mean, 1.0) << "the bound tells the next radius apart";
    EXPECT_LE(apart.Worst, 6);

    // A part of the layer on that grid reuses the shrink and equals a fresh frame.
    const PreviewArea part{{31, 20, 70, 50}, 1.5};
    const FilterPreviewFrame reused = RenderPreviewFrame(*layer, {}, "gaussian_blur", six, part, frame.Shrunk);
    EXPECT_EQ(reused.Shrunk, frame.Shrunk);
    EXPECT_EQ(reused.Pixels.Bytes(), RenderPreviewFrame(*layer, {}, "gaussian_blur", six, part).Pixels.Bytes());
    const std::vector<uint8_t> partBytes = reused.Pixels.Bytes();
    for (int32_t y = part.Region.Y0; y < part.Region.Y1; ++y)
        for (int32_t x = part.Region.X0; x < part.Region.X1; ++x) {
            const auto i =
                static_cast<ptrdiff_t>(((y - part.Region.Y0) * part.Region.Width() + (x - part.Region.X0)) * 4);
            ASSERT_EQ(std::vector<uint8_t>(partBytes.begin() + i, partBytes.begin() + i + 4), at(x, y))
                << "the part shows what the whole frame shows there, " << x << "," << y;
        }
}

// A blur wide on the screen's grid runs on blocks of its squares: what the
// screen shows stays close to the whole filter, as the blur on the squares
// does, the next frames in the same band reuse the blocks' means, and a part
// of the layer shows exactly what the whole frame shows there.
TEST(FilterPreviewFrame, AWideBlurPreviewsOnBlocksOfTheScreensGridCloseToTheWholeFilter) {
    constexpr int32_t kW = 363, kH = 243;
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
            p[0] = static_cast<uint8_t>(x < 180 ? 20 : 235);
            p[1] = static_cast<uint8_t>((x / 30 + y / 30) % 2 ? 210 : 30);
            p[2] = static_cast<uint8_t>((x + y) / 3);
            p[3] = static_cast<uint8_t>(y < 120 ? 255 : 160);
        }
    const std::shared_ptr<Layer> layer = Layer::WithPixels("layer", kW, kH, pixels, LayerType::Raster);
    constexpr int32_t kGridW = 242, kGridH = 162;  // 363 / 1.5 and 243 / 1.5, rounded up
    const Screen screen{kW, kH, kGridW, kGridH};
    const PreviewArea all{{0, 0, kW, kH}, 1.5};
    // 9, 12 and 30 layer pixels are 6, 8 and 20 squares: blocks of 2, 2 and 5.
    struct Wide {
        int Radius;
        int Next;
        double Factor;
    };
    for (const Wide& wide : {Wide{9, 11, 2}, Wide{12, 15, 2}, Wide{30, 36, 5}}) {
        const JsonValue parameters = ParseJson("{\"radius\":" + std::to_string(wide.Radius) + "}");
        const FilterPreviewFrame frame = RenderPreviewFrame(*layer, {}, "gaussian_blur", parameters, all);
        ASSERT_TRUE(frame.Shrunk && frame.Shrunk->Of) << "radius " << wide.Radius;
        EXPECT_EQ(frame.Shrunk->Step, wide.Factor);
        EXPECT_EQ(frame.Shrunk->Of->Squares, (PixelRect{0, 0, kGridW, kGridH}));
        const std::vector<uint8_t> reference = screen.ShowsBlurred(pixels, wide.Radius);
        const Apart apart = ApartOf(screen.Shows(frame.Pixels.Bytes()), reference);
        EXPECT_LT(apart.Mean, 0.5) << "radius " << wide.Radius;
        EXPECT_LE(apart.Worst, 4) << "radius " << wide.Radius;
        EXPECT_GT(ApartOf(screen.ShowsBlurred(pixels, wide.Next), reference).Mean, 0.5)
            << "the bound tells a wider blur apart";

        const JsonValue near = ParseJson("{\"radius\":" + std::to_string(wide.Radius + 1) + "}");
        const FilterPreviewFrame next = RenderPreviewFrame(*layer, {}, "gaussian_blur", near, all, frame.Shrunk);
        EXPECT_EQ(next.Shrunk, frame.Shrunk) << "the blocks' means are kept";
        EXPECT_EQ(next.Pixels.Bytes(), RenderPreviewFrame(*layer, {}, "gaussian_blur", near, all).Pixels.Bytes());

        // A part at the far corner: cut blocks, and squares beyond the last centres.
        const PreviewArea part{{100, 50, kW, kH}, 1.5};
        const std::vector<uint8_t> partBytes =
            RenderPreviewFrame(*layer, {}, "gaussian_blur", parameters, part).Pixels.Bytes();
        const std::vector<uint8_t> shown = frame.Pixels.Bytes();
        for (int32_t y = part.Region.Y0; y < part.Region.Y1; ++y) {
            const auto from = shown.begin() + (static_cast<ptrdiff_t>(y) * kW + part.Region.X0) * 4;
            const auto at = partBytes.begin() + static_cast<ptrdiff_t>(y - part.Region.Y0) * part.Region.Width() * 4;
            ASSERT_TRUE(std::equal(at, at + part.Region.Width() * 4, from)) << "row " << y;
        }
    }
}

// A screen of two device pixels per point with the layer fitted: the preview
// filters the screen's grid, the canvas shows the frame, and closing without
// applying gives back the saved bytes; Apply filters every pixel.
TEST_F(FilterLivePreviewTest, AFittedLayerOnADenseScreenPreviewsItsGridAndRestoresExactly) {
    const std::shared_ptr<Layer> saved = Layer::WithPixels("saved", 32, 24, saved_, LayerType::Raster);
    const PreviewView dense{0, 0, 32, 24, 2.0 / 3.0};
    service_->SetShownView(dense);
    auto preview = Make(FilterLivePreview::SliderDebounce);
    for (int radius : {2, 4}) {
        radius_ = radius;
        preview->RenderNow();
    }
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview->IsRendering(); }));
    const PreviewArea area = PreviewAreaFor("gaussian_blur", *saved, dense);
    ASSERT_DOUBLE_EQ(area.Step, 1.5);
    const FilterPreviewFrame expected =
        RenderPreviewFrame(*saved, {}, "gaussian_blur", ParseJson("{\"radius\":4}"), area);
    EXPECT_EQ(Target().Pixels.Bytes(), expected.Pixels.Bytes());
    EXPECT_NE(Target().Pixels.Bytes(), Blurred(4)) << "not every pixel was filtered";
    EXPECT_EQ(preview->RenderApplyCount(), 2) << "the frame under way went stale and the latest settings followed";
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());

    preview->Stop();
    preview->Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());
    EXPECT_EQ(service_->HistoryLen(), entries_);
    const JsonValue parameters = ParseJson("{\"radius\":4}");
    service_->ApplyFilter("gaussian_blur", &parameters);
    EXPECT_EQ(Target().Pixels.Bytes(), Blurred(4));
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

// Below 100 % a filter previews one computed pixel per screen pixel when
// its reach is a length that shrinks with the step, or when with the given
// parameters it reads no neighbour; a fixed reach of a pixel or more, or a
// reach its parameters set without a length key, keeps every layer pixel.
// A region frame goes into an earlier frame's layer buffer, which differs
// from the saved pixels only in its changed part: that part is put back
// where the frame does not cover it, and the result is the saved pixels with
// the frame's rows, whatever the earlier frame left. A frame made straight
// in such a buffer (or in a spare one, which may differ anywhere) gives the
// same bytes as its rows put in afterwards, at every pixel and at a larger
// step, inside a selection and out.
TEST(FilterPreviewFrame, ARegionFrameInAnEarlierBufferLeavesNothingOfIt) {
    constexpr int32_t kW = 12, kH = 10;
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::shared_ptr<Layer> layer = Layer::WithPixels("layer", kW, kH, pixels, LayerType::Raster);
    const PixelRect region{2, 3, 9, 8};
    struct Earlier {
        const char* Name;
        PixelRect Changed;
    };
    for (const Earlier& earlier : {Earlier{"the same part", region}, Earlier{"inside it", {4, 4, 6, 7}},
                                   Earlier{"partly beyond it", {0, 5, 5, 10}}, Earlier{"apart from it", {10, 0, 12, 2}},
                                   Earlier{"nothing", {}}}) {
        PixelBuffer buffer(pixels);
        for (int32_t y = earlier.Changed.Y0; y < earlier.Changed.Y1; ++y)
            for (int32_t x = earlier.Changed.X0; x < earlier.Changed.X1; ++x)
                std::fill_n(buffer.data() + (static_cast<size_t>(y) * kW + x) * 4, 4, uint8_t{0xEE});
        FilterPreviewFrame frame{region, PixelBuffer(static_cast<size_t>(region.Width() * region.Height() * 4), 0x55)};
        const ComposedPreview composed =
            ComposePreviewFrame(*layer, frame, nullptr, PreviewBuffers{std::move(buffer), earlier.Changed, nullptr});
        std::vector<uint8_t> expected = pixels;
        for (int32_t y = region.Y0; y < region.Y1; ++y)
            std::fill_n(expected.begin() + (static_cast<ptrdiff_t>(y) * kW + region.X0) * 4, region.Width() * 4,
                        uint8_t{0x55});
        EXPECT_EQ(composed.LayerPixels.Bytes(), expected) << earlier.Name;
    }
    std::vector<uint8_t> mask(static_cast<size_t>(kW) * kH, 255);
    for (size_t i = 0; i < mask.size(); i += 3) mask[i] = 0;
    const JsonValue parameters = ParseJson("{\"radius\":2}");
    for (const Earlier& earlier : {Earlier{"the same part", region}, Earlier{"partly beyond it", {0, 5, 5, 10}},
                                   Earlier{"apart from it", {10, 0, 12, 2}}, Earlier{"nothing", {}}})
        for (const double step : {1.0, 2.0})
            for (const bool masked : {false, true})
                for (const bool spare : {false, true}) {
                    const std::vector<uint8_t>& selection = masked ? mask : std::vector<uint8_t>();
                    const PreviewArea area{region, step};
                    PixelBuffer buffer(pixels);
                    for (int32_t y = 0; y < kH; ++y)
                        for (int32_t x = 0; x < kW; ++x)
                            if (spare || (x >= earlier.Changed.X0 && x < earlier.Changed.X1 &&
                                          y >= earlier.Changed.Y0 && y < earlier.Changed.Y1))
                                std::fill_n(buffer.data() + (static_cast<size_t>(y) * kW + x) * 4, 4, uint8_t{0xEE});
                    PreviewBuffers layerBuffer{spare ? PixelBuffer() : std::move(buffer), earlier.Changed, nullptr};
                    FilterPreviewFrame made =
                        RenderPreviewFrame(*layer, selection, "gaussian_blur", parameters, area, nullptr,
                                           spare ? std::move(buffer) : PixelBuffer(), {}, &layerBuffer);
                    EXPECT_TRUE(made.Pixels.empty());
                    EXPECT_TRUE(layerBuffer.Layer.empty()) << "the buffer is taken";
                    FilterPreviewFrame rows = RenderPreviewFrame(*layer, selection, "gaussian_blur", parameters, area);
                    EXPECT_EQ(ComposePreviewFrame(*layer, made, nullptr).LayerPixels.Bytes(),
                              ComposePreviewFrame(*layer, rows, nullptr).LayerPixels.Bytes())
                        << earlier.Name << " step " << step << (masked ? " masked" : "") << (spare ? " spare" : "");
                }
}

TEST(FilterPreviewArea, PointwiseFiltersAndLengthReachesShrinkOthersKeepEveryPixel) {
    const std::shared_ptr<Layer> layer =
        Layer::WithPixels("l", 32, 24, std::vector<uint8_t>(32 * 24 * 4, 100), LayerType::Raster);
    const PreviewView half{0, 0, 32, 24, 0.5};
    const struct {
        const char* Id;
        const char* Parameters;
        double Step;
    } cases[] = {
        {"gaussian_blur", R"({"radius":4})", 2},
        {"threshold", R"({"threshold":90})", 2},
        {"brightness_contrast", R"({"brightness":20})", 2},
        {"sharpen", "{}", 1},
        {"motion_blur", R"({"distance":0})", 2},
        {"motion_blur", R"({"distance":6})", 1},
        {"threshold", R"({"threshold":"high"})", 1},
    };
    for (const auto& c : cases) {
        const JsonValue parameters = ParseJson(c.Parameters);
        const PreviewArea area = PreviewAreaFor(c.Id, *layer, half, &parameters);
        EXPECT_EQ(area.Region, (PixelRect{0, 0, 32, 24})) << c.Id << " " << c.Parameters;
        EXPECT_EQ(area.Step, c.Step) << c.Id << " " << c.Parameters;
    }
    EXPECT_EQ(PreviewAreaFor("threshold", *layer, PreviewView{0, 0, 32, 24, 1.0}).Step, 1) << "at 100 %";
}

// A pointwise adjustment at 50 % previews the layer's 2 x 2 squares on a
// worker; Apply still filters every pixel.
TEST_F(FilterLivePreviewTest, APointwiseFilterZoomedOutPreviewsItsSquaresAndAppliesEveryPixel) {
    Layer& layer = Target();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const auto v = static_cast<uint8_t>((x * 37 + y * 91) % 256);
            layer.SetPixel(x, y, Rgba{v, v, v, 255});
        }
    layer.MarkContentChanged();
    saved_ = layer.Pixels.Bytes();
    const std::shared_ptr<Layer> saved = Layer::WithPixels("saved", 32, 24, saved_, LayerType::Raster);
    const JsonValue parameters = ParseJson(R"({"threshold":120})");
    auto full = Layer::WithPixels("full", 32, 24, saved_, LayerType::Raster);
    FilterOps::ApplyThreshold(*full, 120);

    const PreviewView half{0, 0, 32, 24, 0.5};
    service_->SetShownView(half);
    FilterLivePreview preview(
        service_, &ui_, 0ms, "threshold", [&] { return parameters; }, [] { return true; });
    preview.Render();
    EXPECT_TRUE(preview.IsRendering());
    EXPECT_EQ(Target().Pixels.Bytes(), saved_) << "the frame is made on a worker";
    ASSERT_TRUE(ui_.RunUntil([&] { return !preview.IsRendering(); }));
    const PreviewArea area = PreviewAreaFor("threshold", *saved, half, &parameters);
    ASSERT_EQ(area.Step, 2);
    EXPECT_EQ(Target().Pixels.Bytes(), RenderPreviewFrame(*saved, {}, "threshold", parameters, area).Pixels.Bytes());
    EXPECT_NE(Target().Pixels.Bytes(), full->Pixels.Bytes()) << "the squares, not every pixel";
    EXPECT_EQ(*service_->CompositeBytes(), MutableEngine(*service_).Rendering().GetCompositePixels());

    preview.Stop();
    preview.Restore();
    EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    service_->ApplyFilter("threshold", &parameters);
    EXPECT_EQ(Target().Pixels.Bytes(), full->Pixels.Bytes());
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

TEST(FilterLivePreviewArguments, MissingPartsAreNamedAndNoDocumentMeansNoTarget) {
    const auto params = [] { return ParseJson("{}"); };
    const auto on = [] { return true; };
    struct Case {
        std::string Id;
        std::function<JsonValue()> Params;
        std::function<bool()> Enabled;
        const char* Named;
    };
    for (const Case& c : {Case{"", params, on, "filterId"}, Case{"invert", nullptr, on, "buildParams"},
                          Case{"invert", params, nullptr, "previewEnabled"}}) {
        try {
            FilterLivePreview preview(nullptr, nullptr, 0ms, c.Id, c.Params, c.Enabled);
            ADD_FAILURE() << c.Named << " was not checked";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.ParamName(), c.Named);
        }
    }
    FilterLivePreview preview(nullptr, nullptr, 0ms, "invert", params, on);
    EXPECT_FALSE(preview.HasTarget());
    EXPECT_FALSE(preview.IsBlockedByPaintLock());
    preview.Render();
    preview.Restore();
    EXPECT_EQ(preview.RenderApplyCount(), 0);
}

}  // namespace
}  // namespace zamo
