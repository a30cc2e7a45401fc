/*
 * Checks how the service turns the document into a published frame: which region a refresh
 * redraws, what the published state says, and when the frame's bytes are shared, copied or
 * rejected. A test usually changes the document through the engine or directly, calls
 * RefreshComposite, and compares what is shown with a composite made afresh from the document. The
 * fixture's third argument matters to the numbers: with false nothing is published yet, without it
 * the first frame is already generation 1. Preparing a full presentation and releasing the bitmap
 * also use up a generation, so expected values count those too.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "shell/engine/EngineServiceTestSupport.h"

namespace zamo::test {
namespace {

// Counts over the whole canvas from the bytes alone, as the reference for the count that the
// service keeps up by difference. The region's right and bottom edges are exclusive, so {0, 0, w,
// h} covers everything.
int64_t FullScan(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    return EngineService::CountTransparentPixels(rgba, w, h, {0, 0, w, h});
}

TEST(EngineServicePresentationTest, FirstRefreshCreatesTheBitmapAndPublishesOnce) {
    ServiceFixture f(64, 48, false);
    // Subscribed before the first refresh, so the frame that creates the bitmap is counted as
    // well.
    ChangedCounter changed(*f.Service);
    testing::internal::CaptureStdout();
    f.Service->RefreshComposite();
    // The presentation writes nothing to standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const PresentationBitmapPtr bitmap = f.Service->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width, 64u);
    EXPECT_EQ(bitmap->Height, 48u);
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 1);
    auto state = f.Service->PublishedPresentation();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Width, 64u);
    EXPECT_EQ(state->Height, 48u);
    EXPECT_EQ(state->PresentationGeneration, 1);
    EXPECT_EQ(state->TransparentPixelCount, 64 * 48);  // a transparent new document
    EXPECT_EQ(state->DocumentRevision, f.Doc().ChangeCounter);
    EXPECT_EQ(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{0, 0, 64, 48}));
    // Publishing clears the dirty flag, and the second refresh below relies on that to find
    // nothing to do.
    EXPECT_FALSE(f.Doc().Dirty);

    // Clean document, bitmap and composite in place: nothing at all.
    f.Service->RefreshComposite();
    EXPECT_EQ(changed.Count, 1);
    // The handle itself is compared: an equal but newly built state would fail here.
    EXPECT_EQ(f.Service->PublishedPresentation(), state);
}

// The first frame shares the layer's bytes only where the composite is
// exactly them: one visible, opaque raster layer over the whole canvas, drawn
// plainly. Every document a step away from that composites its first frame,
// and each shows what a fresh composite gives.
TEST(EngineServicePresentationTest, OnlyALayerThatCompositesAsItselfIsShownFromItsOwnBytes) {
    // These are constexpr so that the lambdas below can use w and h without capturing them; a
    // lambda with a capture does not convert to the plain function pointer in Case.
    constexpr uint32_t w = 20, h = 12;
    struct Case {
        const char* Name;
        void (*Change)(Engine&, Layer&);
        bool Shared;
    };
    // Each change departs from a plain opaque layer in one way. The smallest is a single alpha of
    // 254 at pixel (7, 5), byte (5 * 20 + 7) * 4 + 3 = 431, which already rules out sharing.
    const Case cases[] = {
        {"opaque", [](Engine&, Layer&) {}, true},
        {"one pixel not opaque", [](Engine&, Layer& l) { l.Pixels[(5 * w + 7) * 4 + 3] = 254; }, false},
        {"opacity", [](Engine&, Layer& l) { l.Opacity = 0.99f; }, false},
        {"fill opacity", [](Engine&, Layer& l) { l.FillOpacity = 0.5f; }, false},
        {"blend mode", [](Engine&, Layer& l) { l.BlendMode = BlendMode::Multiply; }, false},
        {"hidden", [](Engine&, Layer& l) { l.Visible = false; }, false},
        {"offset", [](Engine&, Layer& l) { l.OffsetX = 3; }, false},
        {"mask",
         [](Engine&, Layer& l) {
             l.Mask = std::vector<uint8_t>(size_t{w} * h, 90);
             // The bounds take the height before the width, unlike the x-first order of
             // PreviewDirtyRegion.
             l.MaskBounds = LayerMaskBounds{0, 0, int32_t{h}, int32_t{w}};
         },
         false},
        {"channels", [](Engine&, Layer& l) { l.BlendChannels = 1; }, false},
        {"second layer",
         [](Engine& e, Layer&) {
             const uint64_t id = e.LayerList().AddLayer("Above");
             for (const std::shared_ptr<Layer>& above : e.MutableDocument().Layers) {
                 if (above->Id != id) continue;
                 // Byte 3 is the alpha of pixel (0, 0). The bytes are written directly and not
                 // through Painting(), so the layer has to be marked as changed by hand.
                 above->Pixels[3] = 40;
                 above->MarkContentChanged();
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ServiceFixture f(w, h, false);
        Layer& layer = *f.Doc().Layers.at(0);
        std::vector<uint8_t> pixels(size_t{w} * h * 4);
        // Colours wrap modulo 256 and alpha stays 255. Neighbouring pixels differ by 4 * 29 = 116
        // in every colour channel, so a frame shifted by a pixel cannot pass for the right one.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 29);
        layer.Pixels = pixels;
        c.Change(f.E(), layer);
        layer.MarkContentChanged();
        f.Service->RefreshComposite();
        const std::vector<uint8_t> fresh = f.FreshComposite();
        EXPECT_EQ(f.Shown(), fresh);
        // Equal bytes are not enough here: the bitmap must use the layer's very storage in the
        // opaque case and its own storage in all the others.
        EXPECT_EQ(f.Service->Bitmap()->Pixels.SharesStorageWith(f.Doc().Layers.at(0)->Pixels), c.Shared);
        EXPECT_EQ(f.Service->PublishedPresentation()->TransparentPixelCount, FullScan(fresh, w, h));
    }
}

// A live preview's frame handed over for part of the canvas after a first
// frame that shares the layer's bytes: the rows go into a copy of the frame,
// never into the layer, and a reader of the first frame keeps what it saw
// once the layer is painted.
TEST(EngineServicePresentationTest, APartOfAFrameHandedOverAfterASharedFirstFrameLeavesTheLayerAlone) {
    constexpr uint32_t w = 20, h = 12;
    ServiceFixture f(w, h, false);
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 13);
    f.Doc().Layers.at(0)->Pixels = pixels;
    f.Doc().Layers.at(0)->MarkContentChanged();
    f.Service->RefreshComposite();
    // Held to the end of the test as the reader of the first frame; the last check looks through
    // it after the layer has been painted.
    const std::shared_ptr<const std::vector<uint8_t>> first = f.Service->CompositeBytes();
    // Without sharing at this point the test would prove nothing, since a write to the frame could
    // not reach the layer anyway.
    ASSERT_TRUE(f.Service->Bitmap()->Pixels.SharesStorageWith(f.Doc().Layers.at(0)->Pixels));

    auto frame = std::make_shared<PresentationBitmap>();
    frame->Width = w;
    frame->Height = h;
    // The whole frame holds 7, although just the region is handed over. A 7 showing up outside the
    // region would mean too much was taken from it.
    frame->Pixels = std::vector<uint8_t>(size_t{w} * h * 4, 7);
    const PreviewDirtyRegion region{2, 3, 9, 6};
    const auto excluded = std::make_shared<const std::unordered_set<uint64_t>>();
    // The count covers the region alone. Alpha is 7 throughout, so all 7 * 3 = 21 pixels count as
    // not opaque.
    ASSERT_TRUE(f.Service->PresentComposite(frame, region, (9 - 2) * (6 - 3), excluded));

    EXPECT_EQ(f.Doc().Layers.at(0)->Pixels, pixels);
    std::vector<uint8_t> expected = pixels;
    // The right and bottom edges are exclusive: columns 2 to 8 of rows 3 to 5 come from the frame,
    // the rest from the layer.
    for (uint32_t y = region.Y0; y < region.Y1; ++y)
        std::fill_n(expected.begin() + (size_t{y} * w + region.X0) * 4, (region.X1 - region.X0) * 4, uint8_t{7});
    EXPECT_EQ(f.Shown(), expected);
    // Painting changes the layer after its bytes were shared with the first frame, so the layer
    // must part from that storage for the reader to keep the old picture.
    f.E().Painting().DrawRect(0, 0, 5, 5, kOpaqueRed, true, 1);
    EXPECT_EQ(*first, pixels);
}

// Frames of one part of the canvas, each written into the bitmap the last
// one handed back: the canvas around the part shows the document whatever
// that bitmap held there (a new one, the one shown before, one from before
// a refresh that changed the document around the part), and the count of
// pixels that are not opaque stays that of the canvas shown.
TEST(EngineServicePresentationTest, FramesOfAPartShowTheDocumentAroundItWhateverTheirBitmapHeldThere) {
    constexpr uint32_t w = 20, h = 12;
    ServiceFixture f(w, h);
    // The red square reaches into the region and beyond it, so the document has something to show
    // on both sides of the region's edge.
    f.E().Painting().DrawRect(0, 0, 5, 5, kOpaqueRed, true, 1);
    f.Service->RefreshComposite();
    const PreviewDirtyRegion region{2, 3, 9, 6};
    const auto excluded = std::make_shared<const std::unordered_set<uint64_t>>();
    // Fills the region of the given bitmap, presents it, checks picture and count, and returns the
    // bitmap that came back for the next call. Pixels outside the region are left as they were,
    // which is what the scenarios below vary.
    auto present = [&](std::shared_ptr<PresentationBitmap> frame, uint8_t value, uint8_t alpha) {
        for (uint32_t y = region.Y0; y < region.Y1; ++y)
            for (uint32_t x = region.X0; x < region.X1; ++x)
                for (int c = 0; c < 4; ++c) frame->Pixels[(size_t{y} * w + x) * 4 + c] = c == 3 ? alpha : value;
        // Alpha is uniform over the region, so either none of its 21 pixels count or all of them
        // do.
        const int64_t count = alpha == 255 ? 0 : region.PixelCount();
        std::optional<std::shared_ptr<PresentationBitmap>> reusable =
            f.Service->PresentComposite(std::move(frame), region, count, excluded);
        // A fresh composite knows the document but not the presented frame, so the region is laid
        // over it by hand. It is made on every call and so includes whatever was painted in
        // between.
        std::vector<uint8_t> expected = f.FreshComposite();
        for (uint32_t y = region.Y0; y < region.Y1; ++y)
            for (uint32_t x = region.X0; x < region.X1; ++x)
                for (int c = 0; c < 4; ++c) expected[(size_t{y} * w + x) * 4 + c] = c == 3 ? alpha : value;
        EXPECT_EQ(f.Shown(), expected);
        EXPECT_EQ(f.Service->PublishedPresentation()->TransparentPixelCount, FullScan(expected, w, h));
        // Two kinds of empty are folded into one: no optional, and an optional holding a null
        // bitmap. The callers then need a single check before writing into the result.
        return reusable && *reusable ? *reusable : nullptr;
    };
    auto fresh = std::make_shared<PresentationBitmap>();
    fresh->Width = w;
    fresh->Height = h;
    // The 7s around the region match nothing in the document, so any that remain visible show up
    // in the comparison.
    fresh->Pixels = std::vector<uint8_t>(size_t{w} * h * 4, 7);
    {
        SCOPED_TRACE("a new bitmap");
        fresh = present(std::move(fresh), 9, 255);
        ASSERT_TRUE(fresh);
    }
    {
        SCOPED_TRACE("the one handed back");
        fresh = present(std::move(fresh), 40, 100);
        ASSERT_TRUE(fresh);
    }
    {
        SCOPED_TRACE("handed back before a refresh");
        // Lies wholly outside the region, so the bitmap handed back earlier lacks this rectangle
        // and would show the old canvas there if its surroundings were trusted.
        f.E().Painting().DrawRect(12, 7, 18, 11, kOpaqueRed, true, 1);
        f.Service->RefreshComposite();
        fresh = present(std::move(fresh), 60, 255);
        ASSERT_TRUE(fresh);
    }
    {
        SCOPED_TRACE("the one handed back after that");
        // Alpha 0 with colour 80: the bytes are compared as they are, so the colour of fully
        // transparent pixels must survive too.
        present(std::move(fresh), 80, 0);
    }
}

TEST(EngineServicePresentationTest, BoundedRefreshUploadsTheDirtyRegionAndCountsTransparencyByDifference) {
    ServiceFixture f(64, 48);
    f.E().Painting().DrawRect(10, 12, 19, 21, kOpaqueRed, true, 1);
    // These checks guard the test itself: with no dirty rectangle, or one as wide as the canvas,
    // the refresh below would not show that a bounded one works.
    ASSERT_TRUE(f.Doc().DirtyRect);
    const PixelRect dirty = *f.Doc().DirtyRect;
    ASSERT_LT(dirty.X1 - dirty.X0, 64);

    // Created after the fixture's own first frame, so the count covers the bounded refresh alone.
    ChangedCounter changed(*f.Service);
    f.Service->RefreshComposite();

    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(f.Service->LastPresentationUploadRegion,
              (PreviewDirtyRegion{uint32_t(dirty.X0), uint32_t(dirty.Y0), uint32_t(dirty.X1), uint32_t(dirty.Y1)}));
    const std::vector<uint8_t> fresh = f.FreshComposite();
    EXPECT_EQ(f.Shown(), fresh);
    EXPECT_EQ(f.Service->PublishedPresentation()->TransparentPixelCount, FullScan(fresh, 64, 48));
    // Before the painting all 3072 pixels counted as transparent. A count carried over unchanged
    // would still be 3072.
    EXPECT_LT(f.Service->PublishedPresentation()->TransparentPixelCount, 64 * 48);
    EXPECT_EQ(f.Service->Bitmap()->Pixels, fresh);
}

TEST(EngineServicePresentationTest, EmptyOrOffCanvasDirtyRectanglesRecompositeEverything) {
    // On a 64 x 48 canvas the first rectangle starts right of the edge, the second has no width,
    // and the third starts below the bottom row.
    const PixelRect cases[] = {{70, 0, 80, 5}, {5, 5, 5, 9}, {0, 60, 10, 70}};
    for (const PixelRect& rect : cases) {
        ServiceFixture f(64, 48);
        f.Doc().DirtyRect = rect;
        f.Doc().Dirty = true;
        ChangedCounter changed(*f.Service);
        f.Service->RefreshComposite();
        EXPECT_EQ(changed.Count, 1);
        // The dirty flag is set while the rectangle covers no canvas pixel, so it cannot say what
        // changed. Redrawing nothing would leave a stale frame on a document marked clean.
        EXPECT_EQ(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{0, 0, 64, 48}));
        EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 2);
    }
}

TEST(EngineServicePresentationTest, ZeroAreaDocumentsArePreparedNeverAndRefreshedSilently) {
    // A width of 0 with a height of 5: one missing dimension is enough to leave no pixels.
    ServiceFixture f(0, 5, false);
    ChangedCounter changed(*f.Service);
    f.Service->RefreshComposite();
    EXPECT_EQ(changed.Count, 0);
    EXPECT_FALSE(f.Service->PublishedPresentation());
    try {
        f.Service->PrepareFullPresentation();
        // Reached when nothing was thrown. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Cannot prepare a zero-area presentation.");
    }
}

TEST(EngineServicePresentationTest, StalePreparedPresentationsAreRejectedWithoutAnyChange) {
    struct Case {
        const char* name;
        void (*spoil)(PreparedPresentation&);
    };
    // Each entry spoils one field of an otherwise valid preparation. The wrong byte count is a
    // single pixel short: 64 * 48 * 4 - 4 = 12284 bytes.
    const Case cases[] = {
        {"generation 0 of a preparation that never settled", [](PreparedPresentation& p) { p.Generation = 0; }},
        {"another size", [](PreparedPresentation& p) { p.Width = 63; }},
        {"a wrong byte count",
         [](PreparedPresentation& p) { p.Pixels = std::make_shared<std::vector<uint8_t>>(p.Pixels->size() - 4); }},
        {"another revision", [](PreparedPresentation& p) { p.DocumentRevision += 1; }},
        {"no pixels", [](PreparedPresentation& p) { p.Pixels = std::make_shared<std::vector<uint8_t>>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f(64, 48, false);
        PreparedPresentation prepared = f.Service->PrepareFullPresentation();
        c.spoil(prepared);
        ChangedCounter changed(*f.Service);
        EXPECT_FALSE(f.Service->PublishPreparedPresentation(prepared));
        EXPECT_EQ(changed.Count, 0);
        // A rejection must come before anything is stored. As no frame was shown yet, a state or
        // bitmap present here could only come from the spoiled preparation.
        EXPECT_FALSE(f.Service->PublishedPresentation());
        EXPECT_FALSE(f.Service->Bitmap());
    }
}

TEST(EngineServicePresentationTest, APresentationPreparedBeforeALaterPublishIsRejected) {
    ServiceFixture f(64, 48, false);
    // The preparation takes generation 1 and the refresh then publishes 2, so the early one is out
    // of date although its size and bytes still fit.
    const PreparedPresentation early = f.Service->PrepareFullPresentation();
    f.Service->RefreshComposite();  // publishes a later generation
    EXPECT_FALSE(f.Service->PublishPreparedPresentation(early));
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 2);
}

TEST(EngineServicePresentationTest, BoundedFramesAfterAnAdoptionKeepTheWholeComposite) {
    ServiceFixture f(64, 48, false);
    f.E().Painting().DrawRect(0, 0, 63, 47, {0, 0, 255, 255}, true, 1);
    const PreparedPresentation prepared = f.Service->PrepareFullPresentation();
    ASSERT_TRUE(f.Service->PublishPreparedPresentation(prepared));
    // The generation was fixed when the frame was prepared; publishing adopts that number and does
    // not draw a new one.
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), prepared.Generation);
    EXPECT_EQ(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{0, 0, 64, 48}));
    EXPECT_FALSE(f.Doc().Dirty);

    f.E().Painting().DrawRect(30, 30, 34, 34, kOpaqueRed, true, 1);
    f.Service->RefreshComposite();
    // If the refresh had redrawn the whole canvas, the checks below would hold even when the
    // adopted composite had been lost.
    ASSERT_NE(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{0, 0, 64, 48}));
    const std::vector<uint8_t> fresh = f.FreshComposite();
    EXPECT_EQ(f.Shown(), fresh);
    EXPECT_EQ(f.Service->PublishedPresentation()->TransparentPixelCount, FullScan(fresh, 64, 48));
    // Pixel (2, 2) lies far outside the small red square, so its blue can only come from the
    // composite adopted earlier.
    EXPECT_EQ(f.Service->PickCompositePixel(2, 2, 1), (Rgba{0, 0, 255, 255}));
}

TEST(EngineServicePresentationTest, ARefreshFromAWorkerBlocksUntilTheUserInterfaceHasPublished) {
    ServiceFixture f(64, 48);
    f.E().Painting().DrawRect(5, 5, 9, 9, kOpaqueRed, true, 1);
    ChangedCounter changed(*f.Service);
    std::atomic<bool> done{false};
    // The test's own thread plays the user-interface thread. The worker cannot finish until that
    // thread runs the work posted to it.
    std::thread worker([&] {
        f.Service->RefreshComposite();
        // Set before the empty post: the post wakes RunUntil, which then tests the flag. In the
        // other order it could wake, find false and go on waiting.
        done = true;
        f.Ui.Post([] {});  // wakes the waiting user-interface thread
    });
    // Gives a refresh that wrongly does not wait the time to finish. A worker that starts late
    // leaves the flag false too, so a slow machine cannot fail the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());  // waiting for the user-interface thread
    // This has to run before the join. Joining first would block the thread that the worker is
    // waiting for, and neither would go on.
    EXPECT_TRUE(f.Ui.RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    EXPECT_FALSE(f.Doc().Dirty);
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 2);
}

TEST(EngineServicePresentationTest, ReadersOnOtherThreadsTakeEachPublishedStateWhole) {
    ServiceFixture f(64, 48);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto state = f.Service->PublishedPresentation();
            // A state never changes once published: its generation and size
            // belong together.
            if (state && state->Width == 64 && state->Height == 48 && state->Bitmap)
                seen = std::max(seen.load(), state->PresentationGeneration);
        }
    });
    for (int i = 0; i < 50; ++i) {
        // The rectangle moves one pixel right each time, up to 49..52, so every refresh has a
        // change to publish.
        f.E().Painting().DrawRect(float(i), 2, float(i) + 3, 5, kOpaqueRed, true, 1);
        f.Service->RefreshComposite();
    }
    stop = true;
    reader.join();
    // An upper bound and no exact value: the reader may miss frames, or not get to run at all
    // before the stop, which leaves 0.
    EXPECT_LE(seen.load(), f.Service->PublishedPresentationGeneration());
    // The fixture's first frame and the 50 refreshes of the loop.
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 51);
}

TEST(EngineServicePresentationTest, LayerThumbnailsAreReusedWhileUnchangedAndDroppedWithTheirLayer) {
    ServiceFixture f(64, 48);
    const uint64_t id = f.E().LayerList().ActiveLayerId();
    const PresentationBitmapPtr first = f.Service->GetLayerThumbnail(id, 16);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width, 16u);
    // The handles are compared, not the pictures: an unchanged layer must return the same cached
    // bitmap.
    EXPECT_EQ(f.Service->GetLayerThumbnail(id, 16), first);

    f.E().Painting().DrawRect(0, 0, 40, 40, kOpaqueRed, true, 1);
    const PresentationBitmapPtr repainted = f.Service->GetLayerThumbnail(id, 16);
    // The old thumbnail is still held by first, so a new one cannot land at the same address and
    // look like the old.
    EXPECT_NE(repainted, first);
    EXPECT_EQ(f.Service->GetLayerThumbnail(id, 16), repainted);

    // An id that belongs to no layer gives an empty handle and no exception.
    EXPECT_FALSE(f.Service->GetLayerThumbnail(9'999'999, 16));
    // An empty list names no layer to keep, so the thumbnail is dropped although its layer still
    // exists and has not changed.
    f.Service->PruneLayerThumbnails({});
    EXPECT_NE(f.Service->GetLayerThumbnail(id, 16), repainted);  // rebuilt after the prune
}

TEST(EngineServicePresentationTest, ReleasingLeavesOlderStatesReadableAndTheServiceDead) {
    ServiceFixture f(64, 48);
    // Taken before the release and kept, as a reader on another thread might do; it must keep the
    // bitmap alive after the service has let go of it.
    const auto before = f.Service->PublishedPresentation();
    ChangedCounter changed(*f.Service);
    f.Service->ReleaseBitmap();

    EXPECT_EQ(changed.Count, 0);
    EXPECT_FALSE(f.Service->Bitmap());
    EXPECT_FALSE(f.Service->CompositeBytes());
    // The release moves the generation from 1 to 2 without a change notice, so a frame from before
    // it can be told apart from what follows.
    EXPECT_EQ(f.Service->PublishedPresentationGeneration(), 2);
    ASSERT_TRUE(before->Bitmap);
    EXPECT_EQ(before->Bitmap->Pixels.size(), 64u * 48 * 4);  // still valid for its reader

    // The next refresh makes a full frame again.
    f.Service->RefreshComposite();
    EXPECT_TRUE(f.Service->Bitmap());
    EXPECT_EQ(changed.Count, 1);

    f.Service->ReleaseDocumentResources();
    EXPECT_EQ(f.Service->CanvasWidth(), 0u);
    // With the document gone a refresh does nothing: the counter stays at the 1 reached by the
    // refresh above.
    f.Service->RefreshComposite();
    EXPECT_EQ(changed.Count, 1);
    EXPECT_FALSE(f.Service->CompositeBytes());
}

TEST(EngineServicePresentationTest, DirtyBoundsUnionAndTransparencyCounts) {
    using B = std::optional<DirtyBounds>;
    EXPECT_EQ(EngineService::UnionDirtyBounds(std::nullopt, std::nullopt), B());
    EXPECT_EQ(EngineService::UnionDirtyBounds(DirtyBounds{1, 2, 3, 4}, std::nullopt), B(DirtyBounds{1, 2, 3, 4}));
    EXPECT_EQ(EngineService::UnionDirtyBounds(std::nullopt, DirtyBounds{1, 2, 3, 4}), B(DirtyBounds{1, 2, 3, 4}));
    // The smaller left and top and the larger right and bottom: min(5, 1), min(2, 3), max(9, 6),
    // max(4, 8). An absent side, as above, leaves the other unchanged.
    EXPECT_EQ(EngineService::UnionDirtyBounds(DirtyBounds{5, 2, 9, 4}, DirtyBounds{1, 3, 6, 8}),
              B(DirtyBounds{1, 2, 9, 8}));

    // 3 x 2 pixels: the alphas 255, 0, 128 / 255, 255, 254.
    const std::vector<uint8_t> rgba{0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 254};
    // Anything below 255 counts, partly transparent or not: here the alphas 0, 128 and 254.
    EXPECT_EQ(EngineService::CountTransparentPixels(rgba, 3, 2, {0, 0, 3, 2}), 3);
    EXPECT_EQ(EngineService::CountTransparentPixels(rgba, 3, 2, {1, 0, 99, 1}), 2);  // clamped to the canvas
    EXPECT_EQ(EngineService::CountTransparentPixels(rgba, 3, 2, {2, 1, 1, 2}), 0);   // empty range
    // A 3 x 3 picture needs 36 bytes and the buffer has 24. The answer is 0, not a count of the
    // part that is there.
    EXPECT_EQ(EngineService::CountTransparentPixels(rgba, 3, 3, {0, 0, 3, 3}), 0);   // buffer too short
    EXPECT_TRUE(EngineService::ScanTransparencyExact(rgba, 3, 2));

    // A canvas counted in bands of rows: every seventh pixel along a row and
    // the whole row 300 see-through; inside the region (3..1021 x 5..598)
    // that is 145 pixels in each of its 592 other rows, and 1018 in row 300.
    constexpr uint32_t kW = 1024, kH = 600;
    std::vector<uint8_t> canvas(static_cast<size_t>(kW) * kH * 4, 255);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            if (x % 7 == 0 || y == 300) canvas[(static_cast<size_t>(y) * kW + x) * 4 + 3] = 200;
    // The multiples of 7 from 7 to 1015 make the 145. The right edge 1021 and bottom edge 598 are
    // exclusive, which gives 1018 columns and 593 rows, row 300 among them.
    EXPECT_EQ(EngineService::CountTransparentPixels(canvas, kW, kH, {3, 5, 1021, 598}), 592 * 145 + 1018);
}

}  // namespace
}  // namespace zamo::test

namespace zamo::test {
namespace {

// A layer dragged by the move tool redraws where it was and where it is, not
// the whole canvas, and what shows is what a fresh composite gives: under a
// layer clipped to it and a multiplied one, at offsets between pixels, with
// a linked layer moving along. Where its move may reach further (a shadow),
// the whole canvas is drawn again.
TEST(EngineServicePresentationTest, ALayerDraggedRedrawsWhereItWasAndWhereItIs) {
    constexpr uint32_t W = 200, H = 150;
    ServiceFixture f(W, H);
    Engine& e = f.E();
    e.Painting().DrawRect(0, 0, W, H, {200, 210, 190, 255}, true, 1);
    const uint64_t mover = e.LayerList().AddLayer("Mover");
    e.Painting().DrawRect(30, 30, 49, 49, kOpaqueRed, true, 1);
    const uint64_t clipped = e.LayerList().AddLayer("Clipped");
    // Half-transparent blue over the full width down to row 40. Clipped to the mover it shows on
    // the mover's upper part alone, so it has to travel with the mover.
    e.Painting().DrawRect(0, 0, W, 40, {0, 0, 255, 128}, true, 1);
    f.Doc().GetLayerByIdMut(clipped)->ClippingMask = true;
    e.LayerList().AddLayer("Multiplied");
    // Covers columns 60 to 140, so the first step, which brings the mover to about x = 100, puts
    // it under the multiplied band.
    e.Painting().DrawRect(60, 0, 140, H, {250, 200, 40, 200}, true, 1);
    f.Doc().Layers.back()->BlendMode = BlendMode::Multiply;
    const uint64_t linked = e.LayerList().AddLayer("Linked");
    e.Painting().DrawRect(150, 100, 159, 109, {20, 20, 20, 255}, true, 1);
    e.LayerList().SetActiveLayer(mover);
    // Settles all the painting above in one frame, so the regions checked from here on come from
    // the moves.
    f.Service->RefreshComposite();
    ASSERT_EQ(f.Shown(), f.FreshComposite());

    // Bounded means less than half the canvas, 15000 pixels. For the first step a box around the
    // mover's old and new places is about 90 x 70 = 6300.
    const auto bounded = [&] {
        const std::optional<PreviewDirtyRegion> region = f.Service->LastPresentationUploadRegion;
        return region && (region->X1 - region->X0) * (region->Y1 - region->Y0) < W * H / 2;
    };
    struct Step {
        const char* Name;
        float X, Y;
    };
    const Step steps[] = {
        {"right and down", 70, 50}, {"between pixels", 71.5f, 50.25f}, {"past the edge", 190, -5}, {"back", 0, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        f.Service->ShowActiveLayerAt(step.X, step.Y);
        f.Service->RefreshComposite();
        EXPECT_TRUE(bounded());
        EXPECT_EQ(f.Shown(), f.FreshComposite());
    }
    // The release commits the move where the drag showed it, drawing only
    // there; undo and redo put it back and forth.
    const auto releaseAt = [&](float x, float y) {
        f.Service->ShowActiveLayerAt(x, y);
        f.Service->RefreshComposite();
        f.Service->CommitActiveLayerMove(0, 0, x, y);
        f.Service->RefreshComposite();
        EXPECT_TRUE(bounded());
        EXPECT_EQ(f.Shown(), f.FreshComposite());
        f.Service->Undo();
        f.Service->RefreshComposite();
        // One undo returns to where the drag began, so the positions shown on the way are not undo
        // steps of their own.
        EXPECT_EQ(f.Doc().GetLayerById(mover)->OffsetX, 0);
        EXPECT_EQ(f.Shown(), f.FreshComposite());
        f.Service->Redo();
        f.Service->RefreshComposite();
        EXPECT_EQ(f.Doc().GetLayerById(mover)->OffsetX, x);
        EXPECT_EQ(f.Shown(), f.FreshComposite());
        f.Service->Undo();
        f.Service->RefreshComposite();
    };
    releaseAt(25, 10);

    // A linked layer moves along, redrawn where it was and is too.
    const uint64_t pair[] = {mover, linked};
    ASSERT_TRUE(e.LayerList().LinkLayers(pair));
    f.Service->ShowActiveLayerAt(-20, 30);
    f.Service->RefreshComposite();
    EXPECT_EQ(f.Doc().GetLayerById(linked)->OffsetX, -20);
    // bounded() is not asked here: a box around both layers at their old and new places is about
    // 150 x 110 = 16500, over the limit. The commit in releaseAt redraws the new places alone,
    // about 130 x 80.
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    // Back to the start, because releaseAt commits from (0, 0).
    f.Service->ShowActiveLayerAt(0, 0);
    f.Service->RefreshComposite();
    releaseAt(-20, 30);
    EXPECT_EQ(f.Doc().GetLayerById(linked)->OffsetX, 0);
    f.Service->ShowActiveLayerAt(-20, 30);
    f.Service->RefreshComposite();

    // A shadow reaches past the layer: the whole canvas.
    DropShadowStyle shadow;
    shadow.Enabled = true;
    f.Doc().GetLayerByIdMut(mover)->Styles.push_back(shadow);
    // The style was added behind the engine's back, so the layer and document are marked by hand.
    // With no dirty rectangle the next refresh draws everything, and the move after it is then
    // judged by itself.
    f.Doc().GetLayerByIdMut(mover)->MarkContentChanged();
    f.Doc().Dirty = true;
    f.Doc().DirtyRect.reset();
    f.Service->RefreshComposite();
    f.Service->ShowActiveLayerAt(40, 60);
    f.Service->RefreshComposite();
    EXPECT_EQ(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{0, 0, W, H}));
    EXPECT_EQ(f.Shown(), f.FreshComposite());
}

// The canvas's averaged copies of the picture redraw where it changed since
// the frame they were made from: the bounded refreshes' regions joined, an
// empty region for the frame shown, and none once a frame redrew everything
// or the frame is older than the service remembers.
TEST(EngineServicePresentationTest, ChangedSinceJoinsTheBoundedFramesAfterAGeneration) {
    ServiceFixture f(64, 48);
    // The fixture has already published and nothing has changed since, so this leaves the
    // generation as it is.
    f.Service->RefreshComposite();
    const int64_t first = f.Service->PublishedPresentationGeneration();
    // An empty region means nothing changed, while no value means the whole picture must be
    // redone; a caller must not mix the two up.
    EXPECT_EQ(f.Service->PresentationChanges.Since(first), PreviewDirtyRegion{});
    EXPECT_EQ(f.Service->PresentationChanges.Since(first - 1), std::nullopt) << "the first frame drew everything";

    f.E().Painting().DrawRect(10, 12, 19, 21, kOpaqueRed, true, 1);
    f.Service->RefreshComposite();
    const PreviewDirtyRegion a = *f.Service->LastPresentationUploadRegion;
    const int64_t second = f.Service->PublishedPresentationGeneration();
    f.E().Painting().DrawRect(40, 5, 44, 9, kOpaqueRed, true, 1);
    f.Service->RefreshComposite();
    const PreviewDirtyRegion b = *f.Service->LastPresentationUploadRegion;
    // Both frames must be small, or the joined region could not be told from a full redraw.
    ASSERT_LT(a.PixelCount() + b.PixelCount(), 64 * 48);
    EXPECT_EQ(f.Service->PresentationChanges.Since(second), b);
    // Both frames came after the first generation, so the answer is the box around their two
    // regions. Since(second) leaves out the frame that made that generation.
    EXPECT_EQ(f.Service->PresentationChanges.Since(first), a.Joined(b));
    EXPECT_EQ(f.Service->PresentationChanges.Since(f.Service->PublishedPresentationGeneration()), PreviewDirtyRegion{});

    const int64_t beforeRelease = f.Service->PublishedPresentationGeneration();
    f.Service->ReleaseBitmap();
    f.Service->RefreshComposite();
    // The release drops the bitmap, so the refresh after it is a full frame, and no region can
    // bridge that.
    EXPECT_EQ(f.Service->PresentationChanges.Since(beforeRelease), std::nullopt);
    const int64_t last = f.Service->PublishedPresentationGeneration();
    for (int i = 0; i < 70; ++i) {
        // The colours alternate so that each paint changes the pixels again. The rectangle stays
        // small, so the missing answer below comes from the age of the frame and not from a full
        // redraw.
        f.E().Painting().DrawRect(1, 1, 3, 3, i % 2 ? kOpaqueRed : Rgba{0, 0, 255, 255}, true, 1);
        f.Service->RefreshComposite();
    }
    EXPECT_EQ(f.Service->PresentationChanges.Since(last), std::nullopt) << "older than the frames remembered";
}

}  // namespace
}  // namespace zamo::test
