/*
 * Exercises the GPU compositor's tile cache, blending and release rules with no real graphics
 * context. A snapshot is queued first and takes effect only in the next draw, which reconciles it,
 * uploads the tiles in view through a fake backend and draws them. The tests then compare what the
 * backend recorded with the compositor's own statistics and log lines. Later tests send frame
 * requests to the preview renderer and its host, where the returned status, not an exception, says
 * whether a frame was drawn, was stale or has to come from the CPU.
 */
#include "composite/GpuLeaseCompositor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "composite/GpuBlendSkSl.h"
#include "composite/GpuPreviewRenderer.h"
#include "composite/PreviewRendererHost.h"

namespace zamo {
namespace {

// A texture backend that records what the compositor asks of it.
class FakeBackend final : public ITextureBackend {
public:
    // Counts itself in and out through a reference to the backend's counter, so a texture that the
    // cache drops, or forgets to drop, shows in liveTextures. The backend must therefore outlive
    // its textures.
    struct Texture final : IBackendTexture {
        explicit Texture(int& live) : live(live) { ++live; }
        ~Texture() override { --live; }
        int& live;
    };
    struct DrawCall {
        TextureRect Destination;
        BlendMode Mode;
        uint8_t Alpha;
    };

    bool abandoned = false;
    int liveTextures = 0;
    int uploads = 0;
    int targetCreations = 0;
    int releases = 0;
    // Holds the calls since the last ClearFront, so after a successful draw the size of this list
    // is the number of tiles in that frame, not a running total.
    std::vector<DrawCall> draws;
    std::optional<uint8_t> presentedAlpha;
    // Runs inside DrawTexture, after the call is recorded, which lets a test act while the
    // compositor is in the middle of a draw.
    std::function<void()> duringDraw;

    bool IsAbandoned() const override { return abandoned; }
    std::vector<std::pair<BlendMode, std::string>> compiled;
    // While this is empty it compares unequal to any mode, so each program compiles; setting it
    // makes just that one mode fail.
    std::optional<BlendMode> refusedMode;
    bool CompileBlender(BlendMode mode, std::string_view program) override {
        compiled.emplace_back(mode, program);
        return mode != refusedMode;
    }
    bool ProbeSurface() override { return true; }
    std::unique_ptr<IBackendTexture> Upload(std::span<const uint8_t>, uint32_t, uint32_t) override {
        ++uploads;
        return std::make_unique<Texture>(liveTextures);
    }
    bool CreateTargets(int32_t, int32_t) override {
        ++targetCreations;
        return true;
    }
    void ReleaseTargets() override {}
    // Serves as the count of full releases: the tests read it to prove that a context is let go
    // exactly once.
    void ReleaseBlenders() override { ++releases; }
    void ClearFront() override { draws.clear(); }
    void DrawTexture(const IBackendTexture&, TextureRect, TextureRect destination, BlendMode mode,
                     uint8_t alpha) override {
        draws.push_back({destination, mode, alpha});
        if (duringDraw) duringDraw();
    }
    void PresentFront(int32_t, int32_t, TextureRect, uint8_t alpha) override { presentedAlpha = alpha; }
};

// The pixel buffer holds four bytes a pixel, 256 * 256 * 4 = 262144 for the default size. A
// positive shortBy makes the buffer smaller than the stated width and height need, for the failure
// test.
PreviewTileDescriptor Tile(uint64_t layer, uint32_t tx, uint32_t ty, uint64_t generation, uint32_t size = 256,
                           int shortBy = 0) {
    return {layer,
            tx,
            ty,
            generation,
            size,
            size,
            std::make_shared<const std::vector<uint8_t>>(size * size * 4 - shortBy, 0)};
}

PreviewLayerDescriptor Layer(uint64_t id, std::vector<PreviewTileDescriptor> tiles, float opacity = 1,
                             BlendMode mode = BlendMode::Normal) {
    PreviewLayerDescriptor layer;
    layer.LayerId = id;
    layer.Opacity = opacity;
    layer.BlendMode = mode;
    layer.TileDescriptors = std::move(tiles);
    return layer;
}

// Only the first byte of the document id varies, so two snapshots with the same id count as the
// same document and can share cached tiles. The canvas of 512 x 512 is covered by two by two
// default tiles.
PreviewRenderSnapshot Snapshot(std::vector<PreviewLayerDescriptor> layers, uint8_t id = 1) {
    PreviewRenderSnapshot s;
    s.DocumentId.Bytes[0] = id;
    s.CanvasWidth = s.CanvasHeight = 512;
    s.Layers = std::move(layers);
    return s;
}

// Member order matters here: the compositor is declared last, so it is destroyed first, while the
// log its callback writes to and the backend that its textures count in still exist.
class GpuLeaseCompositorTest : public ::testing::Test {
protected:
    GpuLeaseCompositorTest() : compositor([this](std::string_view line) { log.emplace_back(line); }) {}
    // Source and destination are the same rectangle, so tiles are drawn unscaled and a tile's
    // destination can be read straight from its grid position.
    bool DrawView(TextureRect view = {0, 0, 512, 512}) { return compositor.Draw(backend, view, view, 1, 1); }

    std::vector<std::string> log;
    FakeBackend backend;
    GpuLeaseCompositor compositor;
};

TEST_F(GpuLeaseCompositorTest, BudgetRefusesLessThanAMebibyte) {
    // The default is 256 MiB, or 256 * 1048576 bytes.
    EXPECT_EQ(compositor.ByteBudget(), 268435456);
    try {
        // One byte under the limit. The limit itself is accepted below, which pins the comparison
        // on both sides.
        compositor.SetByteBudget(1048575);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "The GPU texture budget must be at least one mebibyte.");
    }
    compositor.SetByteBudget(1048576);
    EXPECT_EQ(compositor.ByteBudget(), 1048576);
}

TEST_F(GpuLeaseCompositorTest, DrawsTheLatestSnapshotAndUploadsOnlyChangedTilesInView) {
    // With nothing queued yet a draw reports failure by its result and a log line; it does not
    // throw.
    EXPECT_FALSE(DrawView());
    EXPECT_EQ(log.back(), "[gpu] Draw: reconcile failed or no snapshot");

    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})}));
    // Tile (5, 5) starts at 5 * 256 = 1280, far outside the 512 x 512 view, while the other two
    // fill the top row.
    compositor.EnqueueSnapshot(Snapshot({Layer(2, {Tile(2, 0, 0, 1), Tile(2, 1, 0, 1), Tile(2, 5, 5, 1)})}));
    ASSERT_TRUE(DrawView());
    // Only the second snapshot was reconciled, and the tile out of view stays on the CPU.
    EXPECT_EQ(compositor.CachedTileCount(), 2);
    EXPECT_EQ(compositor.LastUploadStats(), (PreviewTileUploadStats{2, 2 * 256 * 256 * 4}));
    ASSERT_EQ(backend.draws.size(), 2u);
    EXPECT_EQ(backend.draws[1].Destination, (TextureRect{256, 0, 512, 256}));
    EXPECT_EQ(log.back(), "[gpu] Draw ok: src=(0,0,512,512) dst=(0,0,512,512) tiles=2");

    // A changed generation re-uploads that tile only.
    compositor.EnqueueSnapshot(Snapshot({Layer(2, {Tile(2, 0, 0, 2), Tile(2, 1, 0, 1)})}));
    ASSERT_TRUE(DrawView());
    EXPECT_EQ(compositor.LastUploadStats().Tiles, 1);
    EXPECT_EQ(compositor.CacheHits(), 1);
    EXPECT_EQ(backend.liveTextures, 2);

    // Another document empties the cache first.
    compositor.EnqueueSnapshot(Snapshot({Layer(2, {Tile(2, 0, 0, 2)})}, 9));
    ASSERT_TRUE(DrawView());
    EXPECT_EQ(compositor.CachedTileCount(), 1);
    EXPECT_EQ(backend.liveTextures, 1);
}

TEST_F(GpuLeaseCompositorTest, LayersOutsideTheGpuPathAreSkippedOrFailTheDraw) {
    // ColorBurn has no blender: left out, the draw succeeds; opacity follows the alpha rule.
    compositor.EnqueueSnapshot(
        Snapshot({Layer(1, {Tile(1, 0, 0, 1)}, 0.5f), Layer(2, {Tile(2, 0, 0, 1)}, 1, BlendMode::ColorBurn)}));
    ASSERT_TRUE(DrawView());
    ASSERT_EQ(backend.draws.size(), 1u);
    // 0.5 * 255 is 127.5 and the fraction is cut off, not rounded up to 128.
    EXPECT_EQ(backend.draws[0].Alpha, 127);

    auto masked = Layer(7, {Tile(7, 0, 0, 1)});
    masked.UnsupportedFeatures = PreviewUnsupportedFeatures::Mask;
    // One layer that needs the CPU fails the whole draw, unlike the unsupported blend mode above,
    // which costs only its own layer. The log line names the layer, 7, so the cause can be found.
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {}), masked, Layer(3, {})}));
    EXPECT_FALSE(DrawView());
    EXPECT_EQ(log.back(), "[gpu] Draw: 3 layers, 1 CPU-only unsupported nodes (must stay CPU): [7:4]");

    // With CPU-fallback tiles it draws those, at full alpha, from the canvas origin.
    masked.Opacity = 0.2f;
    masked.OffsetX = 100;
    masked.CpuFallbackTiles = std::vector<PreviewTileDescriptor>{Tile(7, 0, 0, 1)};
    compositor.EnqueueSnapshot(Snapshot({masked}));
    ASSERT_TRUE(DrawView());
    EXPECT_EQ(compositor.FallbackNodeCount(), 1);
    ASSERT_EQ(backend.draws.size(), 1u);
    EXPECT_EQ(backend.draws[0].Alpha, 255);
    EXPECT_EQ(backend.draws[0].Destination, (TextureRect{0, 0, 256, 256}));

    // Out-of-range factors are clamped, and NaN must become 0 explicitly, because converting NaN
    // to an integer is undefined in C++.
    for (auto [factor, alpha] : std::vector<std::pair<double, int>>{
             {0.5, 127}, {1.5, 255}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_EQ(GpuLeaseCompositor::AlphaOf(factor), alpha) << factor;
}

TEST_F(GpuLeaseCompositorTest, AShortTileFailsTheReconcileAndKeepsThePreviousSnapshot) {
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})}));
    ASSERT_TRUE(DrawView());
    // The buffer is four bytes, one pixel, short of 256 x 256. The new generation forces the tile
    // to be looked at again instead of being served from the cache.
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 2, 256, 4)})}));
    EXPECT_FALSE(DrawView());
    // Still the count from the first draw.
    EXPECT_EQ(compositor.LastUploadStats().Tiles, 1);
    // The next draw works on the snapshot that was active.
    EXPECT_TRUE(DrawView());
}

TEST_F(GpuLeaseCompositorTest, EvictionKeepsEveryVisibleTextureEvenOverBudget) {
    compositor.SetByteBudget(1048576);  // four 256 x 256 tiles
    std::vector<PreviewTileDescriptor> tiles;
    // Six tiles take 6 * 262144 = 1572864 bytes against a budget of 1048576. They reach to x =
    // 1536 although the canvas is 512 wide, so it is the view passed to the draw that selects
    // them.
    for (uint32_t x = 0; x < 6; ++x) tiles.push_back(Tile(1, x, 0, 1));
    compositor.EnqueueSnapshot(Snapshot({Layer(1, tiles)}));
    ASSERT_TRUE(DrawView({0, 0, 1536, 256}));
    EXPECT_EQ(compositor.CachedTileCount(), 6);
    EXPECT_GT(compositor.ResidentBytes(), compositor.ByteBudget());
    EXPECT_EQ(compositor.CacheEvictions(), 0);
    // Panned to the last two tiles: the least recently used others go.
    ASSERT_TRUE(DrawView({1024, 0, 1536, 256}));
    EXPECT_EQ(compositor.ResidentBytes(), compositor.ByteBudget());
    EXPECT_EQ(compositor.CacheEvictions(), 2);
    // An empty snapshot is built just for its document id, which is part of the cache key.
    const Guid id = Snapshot({}).DocumentId;
    EXPECT_TRUE(compositor.HasCachedTexture({id, 1, 5, 0, false}));
    EXPECT_FALSE(compositor.HasCachedTexture({id, 1, 0, 0, false}));
}

TEST_F(GpuLeaseCompositorTest, InitialisingCompilesEverySupportedModesProgramOrFails) {
    ASSERT_TRUE(compositor.EnsureInitialized(backend));
    const std::vector<BlendMode> modes = GpuBlendSkSl::SupportedModes();
    ASSERT_EQ(backend.compiled.size(), modes.size());
    // Order counts as well as content: programs must reach the backend in the order SupportedModes
    // lists them.
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(backend.compiled[i].first, modes[i]);
        EXPECT_EQ(backend.compiled[i].second, GpuBlendSkSl::Source(modes[i]));
    }
    // One blender that does not compile leaves the context unused.
    FakeBackend failing;
    failing.refusedMode = BlendMode::Overlay;
    // The compositor was ready on the first backend, so this also shows that a failed switch does
    // not leave it reporting the old readiness.
    EXPECT_FALSE(compositor.EnsureInitialized(failing));
    EXPECT_FALSE(compositor.IsReady());
}

TEST_F(GpuLeaseCompositorTest, ContextChangesLossAndDisposalReleaseOnce) {
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})}));
    ASSERT_TRUE(DrawView());
    // A device scale below 1 sizes the targets as 1; the same size keeps them.
    ASSERT_TRUE(compositor.Draw(backend, {0, 0, 512, 512}, {0, 0, 100, 50}, 1, 0.5));
    // Eight bytes are counted for each pixel, 40000 in all. Applying the scale of 0.5 would have
    // given 50 x 25 pixels and 10000 bytes.
    EXPECT_EQ(compositor.SurfaceBytes(), 100 * 50 * 8);
    // Another context releases everything and needs a new snapshot.
    FakeBackend other;
    // The draw fails because the snapshot went with the old context, not because the new backend
    // refused anything.
    EXPECT_FALSE(compositor.Draw(other, {0, 0, 512, 512}, {0, 0, 512, 512}, 1, 1));
    EXPECT_EQ(backend.liveTextures, 0);
    EXPECT_EQ(backend.releases, 1);
    other.abandoned = true;
    EXPECT_FALSE(compositor.EnsureInitialized(other));
    EXPECT_EQ(compositor.ContextLosses(), 1);

    // After a loss the first backend can be taken up again, provided a snapshot is queued anew.
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})}));
    ASSERT_TRUE(DrawView());
    // No draw is running, so the release happens before the call returns, in contrast to the next
    // test.
    compositor.ReleaseNow();
    EXPECT_EQ(backend.liveTextures, 0);
    EXPECT_FALSE(compositor.IsReady());
    EXPECT_FALSE(DrawView());
}

TEST_F(GpuLeaseCompositorTest, ReleaseNowDuringADrawDefersTheReleaseToTheNextDraw) {
    compositor.EnqueueSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})}));
    // The user-interface thread disposes while the render thread is drawing.
    backend.duringDraw = [this] {
        backend.duringDraw = nullptr;
        std::thread ui([this] { compositor.ReleaseNow(); });
        // Joining inside the draw means ReleaseNow has to return without waiting for that draw to
        // end; if it waited, the two threads would block each other for good.
        ui.join();
        EXPECT_EQ(backend.liveTextures, 1);
    };
    EXPECT_TRUE(DrawView());
    EXPECT_EQ(backend.liveTextures, 1);
    EXPECT_EQ(backend.releases, 0);
    // This draw carries out the postponed release and draws nothing. The one after it must find
    // nothing left to release, so the count stays at 1.
    EXPECT_FALSE(DrawView());
    EXPECT_EQ(backend.liveTextures, 0);
    EXPECT_EQ(backend.releases, 1);
    EXPECT_FALSE(DrawView());
    EXPECT_EQ(backend.releases, 1);
}

TEST(GpuPreviewRendererTest, ValidatesFramesWithoutCompositing) {
    GpuPreviewRenderer renderer;
    FakeBackend backend;
    // A callback is required by Render, so this one turns any use of it into a test failure.
    const PreviewCompositionCallback compose = [](std::span<uint8_t>, uint32_t, uint32_t, PreviewDirtyRegion) {
        FAIL() << "the GPU renderer never composites on the CPU";
    };
    EXPECT_FALSE(renderer.Resize(0, 10));
    // One more than the largest signed 32-bit value, so it cannot be held as a signed width.
    EXPECT_FALSE(renderer.Resize(0x80000000u, 10));
    ASSERT_TRUE(renderer.Resize(1920, 1080));
    EXPECT_EQ(renderer.NotifyContextLost(), PreviewContextLossResult::Unavailable);
    PreviewFrameRequest request{{1}, {1}, 1920, 1080, {0, 0, 1920, 1080, 1}, PreviewInvalidation::Full()};
    // Not initialised on a context: the host falls back to its CPU renderer.
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Unavailable);
    ASSERT_TRUE(renderer.EnsureLeaseReady(backend));
    EXPECT_TRUE(renderer.IsAvailable());

    const PreviewFrameResult full = renderer.Render(request, compose);
    EXPECT_EQ(full.Status, PreviewFrameStatus::Rendered);
    EXPECT_EQ(full.UpdatedRegion, (PreviewDirtyRegion{0, 0, 1920, 1080}));
    // The result carries the updated region but no pixels, since nothing is composited into CPU
    // memory here.
    EXPECT_TRUE(full.Rgba.empty());
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Stale);
    // A higher frame generation does not rescue an older document generation.
    request.DocumentGeneration = {0};
    request.FrameGeneration = {5};
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Stale);
    // Off the canvas: clamped to nothing, answered Clean, generations accepted.
    request.DocumentGeneration = {2};
    request.Invalidation = PreviewInvalidation::Bounded({3000, 3000, 3100, 3100});
    const PreviewFrameResult off = renderer.Render(request, compose);
    EXPECT_EQ(off.Status, PreviewFrameStatus::Clean);
    EXPECT_EQ(off.FrameGeneration.Value, 5u);
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Stale);
    // A resize to the same size keeps them; another size forgets them.
    EXPECT_TRUE(renderer.Resize(1920, 1080));
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Stale);
    request.CanvasWidth = 800;
    // The generations are stale as well, yet the answer is Unavailable: the size is compared
    // before the generations.
    EXPECT_EQ(renderer.Render(request, compose).Status, PreviewFrameStatus::Unavailable);
    // The null callback is rejected even though the canvas width still does not match, so this
    // check comes before the size check.
    EXPECT_THROW(renderer.Render(request, nullptr), std::invalid_argument);

    EXPECT_EQ(renderer.NotifyContextLost(), PreviewContextLossResult::RecoveryRequired);
    // After disposal the calls below answer with false or empty statistics and do not throw, so
    // late callers need no guard.
    renderer.Dispose();
    EXPECT_FALSE(renderer.IsAvailable());
    EXPECT_EQ(renderer.UpdateSnapshot(Snapshot({Layer(1, {Tile(1, 0, 0, 1)})})), PreviewTileUploadStats{});
    EXPECT_FALSE(renderer.Resize(10, 10));
    EXPECT_FALSE(renderer.DrawToCanvas(backend, {0, 0, 1, 1}, {0, 0, 1, 1}, 1, 1));
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST(GpuPreviewRendererTest, TheHostFallsBackToTheCpuWhenTheGpuRendererCannotDraw) {
    PreviewRendererHost host(std::make_unique<GpuPreviewRenderer>(), PreviewBackendMode::Gpu);
    EXPECT_EQ(host.SelectBackend(PreviewBackendMode::Gpu).Status, "GPU unavailable; using CPU fallback.");
    ASSERT_TRUE(host.Resize(4, 4));
    // Reporting readiness switches the host to the GPU although the renderer was never given a
    // context, which sets up the failure in the render below.
    EXPECT_EQ(host.ReportGpuReady().Backend, PreviewBackendKind::SkiaGpu);
    // Never initialised on a context (no accelerator): the frame comes from the CPU renderer.
    int composed = 0;
    const PreviewFrameRequest request{{1}, {1}, 4, 4, {0, 0, 4, 4, 1}, PreviewInvalidation::Full()};
    const PreviewFrameResult result =
        host.Render(request, [&](std::span<uint8_t>, uint32_t, uint32_t, PreviewDirtyRegion) { ++composed; });
    EXPECT_EQ(result.Status, PreviewFrameStatus::Rendered);
    // The callback ran once, so the failed GPU attempt did not composite before the CPU renderer
    // did. The host then stays on the CPU and marks the GPU as failed.
    EXPECT_EQ(composed, 1);
    EXPECT_EQ(host.ActiveBackend(), PreviewBackendKind::Cpu);
    EXPECT_EQ(host.GpuCapability(), GpuCapability::Failed);
}

}  // namespace
}  // namespace zamo
