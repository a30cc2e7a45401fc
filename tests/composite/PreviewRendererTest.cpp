/*
 * Pins down how preview frames are accepted, drawn and refused, first for the CPU renderer alone
 * and then for the host that chooses between it and a GPU renderer. Requests carry a document and
 * a frame generation, and the renderer compares them with the last ones it accepted to answer
 * Rendered, Clean, Stale or Unavailable. ComposeLog stands in for the real composition and shows
 * whether, and for which region, pixels were asked for. ScriptedGpu returns a status set by the
 * test, so the host's fallback can be driven step by step without graphics hardware.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "composite/CpuPreviewRenderer.h"
#include "composite/PreviewRendererHost.h"
#include "core/Errors.h"

namespace zamo {
namespace {

// Finite origin, positive size and positive zoom: the valid baseline that a test spoils in one
// field to get a refusal.
constexpr PreviewViewport GoodViewport{0, 0, 800, 600, 1};

PreviewFrameRequest Request(uint64_t document, uint64_t frame, uint32_t width, uint32_t height,
                            PreviewInvalidation invalidation) {
    return {{document}, {frame}, width, height, GoodViewport, invalidation};
}

// Records every call of the composition callback and paints the region.
struct ComposeLog {
    // One entry per callback call, in call order. A size that stays the same after a render proves
    // that nothing was composed.
    std::vector<PreviewDirtyRegion> regions;

    PreviewCompositionCallback Callback() {
        // The lambda captures this, so the log must outlive the callbacks made from it. It sets
        // only the alpha byte, which leaves the colour bytes as they were and makes a composed
        // pixel easy to recognise.
        return [this](std::span<uint8_t> rgba, uint32_t width, uint32_t, PreviewDirtyRegion region) {
            regions.push_back(region);
            for (uint32_t y = region.Y0; y < region.Y1; ++y) {
                for (uint32_t x = region.X0; x < region.X1; ++x)
                    rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
            }
        };
    }
};

TEST(PreviewFrame, RecordsAndTheirChecks) {
    EXPECT_EQ((PreviewDirtyRegion{2, 3, 5, 7}).PixelCount(), 12);
    EXPECT_EQ((PreviewDirtyRegion{5, 3, 5, 7}).PixelCount(), 0);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the count has to be formed in 64
    // bits.
    EXPECT_EQ((PreviewDirtyRegion{0, 0, 65536, 65536}).PixelCount(), 4'294'967'296);
    try {
        // X0 equals X1, so the region has height but no pixels and is refused when the
        // invalidation is built, before a renderer sees it.
        PreviewInvalidation::Bounded({4, 4, 4, 9});
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "A bounded invalidation must contain at least one pixel.");
        EXPECT_EQ(e.ParamName(), "region");
    }
    EXPECT_EQ(PreviewInvalidation::Bounded({1, 1, 2, 2}).Kind, PreviewInvalidationKind::Bounded);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(GoodViewport.IsValid());
    for (PreviewViewport bad :
         {PreviewViewport{nan, 0, 1, 1, 1}, PreviewViewport{0, inf, 1, 1, 1}, PreviewViewport{0, 0, 0, 1, 1},
          PreviewViewport{0, 0, 1, -1, 1}, PreviewViewport{0, 0, 1, 1, inf}}) {
        EXPECT_FALSE(bad.IsValid());
    }
    // With the built-in comparison NaN differs from itself. Equality here treats two NaN fields as
    // the same, so a viewport always equals its own copy.
    EXPECT_EQ((PreviewViewport{nan, 0, 1, 1, 1}), (PreviewViewport{nan, 0, 1, 1, 1}));
}

TEST(CpuPreviewRenderer, ResizeRefusesEmptyAndHugeFramesAndKeepsAnEqualSize) {
    CpuPreviewRenderer renderer;
    EXPECT_FALSE(renderer.IsAvailable());
    EXPECT_FALSE(renderer.Resize(0, 10));
    EXPECT_FALSE(renderer.Resize(10, 0));
    // 65536 * 8192 * 4 is one more than the largest signed 32-bit value.
    EXPECT_FALSE(renderer.Resize(65536, 8192));  // 2^31 bytes
    EXPECT_EQ(renderer.Width(), 0u);

    ComposeLog log;
    ASSERT_TRUE(renderer.Resize(4, 3));
    EXPECT_EQ(renderer.Frame().size(), 48u);
    renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback());
    // The address is kept to show that an equal size neither reallocates nor forgets the frame.
    const uint8_t* frame = renderer.Frame().data();
    EXPECT_TRUE(renderer.Resize(4, 3));
    EXPECT_TRUE(renderer.HasFrame());
    EXPECT_EQ(renderer.LastFrameGeneration(), 1u);
    EXPECT_EQ(renderer.Frame().data(), frame);

    EXPECT_TRUE(renderer.Resize(5, 3));
    EXPECT_FALSE(renderer.HasFrame());
    EXPECT_EQ(renderer.LastFrameGeneration(), 0u);
    // Byte 3 is the alpha of the first pixel, which the earlier render set to 255; a new size
    // starts from cleared pixels.
    EXPECT_EQ(renderer.Frame()[3], 0);
}

TEST(CpuPreviewRenderer, FullStaleAndCleanFrames) {
    CpuPreviewRenderer renderer;
    ASSERT_TRUE(renderer.Resize(4, 3));
    ComposeLog log;

    PreviewFrameResult first = renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback());
    EXPECT_EQ(first.Status, PreviewFrameStatus::Rendered);
    EXPECT_EQ(log.regions, std::vector<PreviewDirtyRegion>{(PreviewDirtyRegion{0, 0, 4, 3})});
    EXPECT_EQ(first.UpdatedRegion, (PreviewDirtyRegion{0, 0, 4, 3}));
    EXPECT_EQ(first.Rgba.data(), renderer.Frame().data());
    EXPECT_EQ(first.Rgba.size(), 48u);
    // Byte 47 is the alpha of the last pixel: (2 * 4 + 3) * 4 + 3.
    EXPECT_EQ(first.Rgba[47], 255);

    // Repeating an accepted pair of generations is stale, even with a full invalidation. The
    // answer names the last accepted pair and carries neither a region nor pixels.
    PreviewFrameResult same = renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback());
    EXPECT_EQ(same, (PreviewFrameResult{PreviewFrameStatus::Stale, {1}, {1}, {}, {}}));
    // Frame 5 is newer than frame 1, but document 0 is older than document 1, and a higher frame
    // number does not make up for an older document.
    PreviewFrameResult olderDocument =
        renderer.Render(Request(0, 5, 4, 3, PreviewInvalidation::Full()), log.Callback());
    EXPECT_EQ(olderDocument.Status, PreviewFrameStatus::Stale);

    // A clean request still moves the frame generation on to 2 and hands out the existing pixels,
    // but it does not call the composition.
    PreviewFrameResult clean = renderer.Render(Request(1, 2, 4, 3, PreviewInvalidation::Clean()), log.Callback());
    EXPECT_EQ(clean.Status, PreviewFrameStatus::Clean);
    EXPECT_EQ(clean.UpdatedRegion, PreviewDirtyRegion{});
    EXPECT_EQ(clean.Rgba.size(), 48u);
    EXPECT_EQ(clean.FrameGeneration.Value, 2u);
    EXPECT_EQ(log.regions.size(), 1u);
}

TEST(CpuPreviewRenderer, BoundedRegionsAreClampedToTheFrame) {
    CpuPreviewRenderer renderer;
    ASSERT_TRUE(renderer.Resize(10, 10));
    ComposeLog log;
    // The region is cut to the frame before the callback gets it, so a callback that writes the
    // whole region stays inside the 10 x 10 buffer.
    PreviewFrameResult clamped =
        renderer.Render(Request(1, 1, 10, 10, PreviewInvalidation::Bounded({2, 2, 50, 50})), log.Callback());
    EXPECT_EQ(clamped.Status, PreviewFrameStatus::Rendered);
    EXPECT_EQ(clamped.UpdatedRegion, (PreviewDirtyRegion{2, 2, 10, 10}));
    EXPECT_EQ(log.regions, std::vector<PreviewDirtyRegion>{(PreviewDirtyRegion{2, 2, 10, 10})});

    // Clamping leaves nothing of a region that starts at 20 in a frame 10 wide. That counts as a
    // clean frame, not as an error, and the callback is not called.
    PreviewFrameResult beyond =
        renderer.Render(Request(1, 2, 10, 10, PreviewInvalidation::Bounded({20, 20, 30, 30})), log.Callback());
    EXPECT_EQ(beyond.Status, PreviewFrameStatus::Clean);
    EXPECT_EQ(beyond.UpdatedRegion, PreviewDirtyRegion{});
    EXPECT_EQ(log.regions.size(), 1u);
}

TEST(CpuPreviewRenderer, UnavailableAnswersCarryTheLastGenerations) {
    CpuPreviewRenderer renderer;
    ComposeLog log;
    // The request's 0 x 0 matches the size of a renderer that was never resized, yet there is no
    // frame to draw into.
    EXPECT_EQ(renderer.Render(Request(1, 1, 0, 0, PreviewInvalidation::Full()), log.Callback()).Status,
              PreviewFrameStatus::Unavailable);
    ASSERT_TRUE(renderer.Resize(4, 3));
    renderer.Render(Request(7, 9, 4, 3, PreviewInvalidation::Full()), log.Callback());

    // The width of 5 does not match the renderer's 4. The answer names generations 7 and 9, the
    // last accepted, and not the 8 and 10 of the refused request.
    EXPECT_EQ(renderer.Render(Request(8, 10, 5, 3, PreviewInvalidation::Full()), log.Callback()),
              (PreviewFrameResult{PreviewFrameStatus::Unavailable, {7}, {9}, {}, {}}));
    PreviewFrameRequest badViewport = Request(8, 10, 4, 3, PreviewInvalidation::Full());
    badViewport.Viewport.Zoom = 0;
    EXPECT_EQ(renderer.Render(badViewport, log.Callback()).Status, PreviewFrameStatus::Unavailable);

    PreviewFrameRequest undefined = Request(8, 10, 4, 3, PreviewInvalidation::Full());
    // No enumerator has this value. A malformed request throws, whereas a size or viewport that
    // does not fit is answered with a status.
    undefined.Invalidation.Kind = static_cast<PreviewInvalidationKind>(7);
    try {
        renderer.Render(undefined, log.Callback());
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "The invalidation kind is undefined.");
        EXPECT_EQ(e.ParamName(), "request");
    }
    try {
        renderer.Render(Request(8, 10, 4, 3, PreviewInvalidation::Full()), nullptr);
        FAIL();
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "compose");
    }
    // The one entry is from the accepted frame 7/9; none of the refused requests reached the
    // callback.
    EXPECT_EQ(log.regions.size(), 1u);

    renderer.Dispose();
    EXPECT_TRUE(renderer.IsDisposed());
    EXPECT_FALSE(renderer.Resize(4, 3));
    // Dispose keeps the last generations readable, unlike Reset, which sets them back to 0.
    EXPECT_EQ(renderer.Render(Request(8, 10, 0, 0, PreviewInvalidation::Full()), log.Callback()),
              (PreviewFrameResult{PreviewFrameStatus::Unavailable, {7}, {9}, {}, {}}));
}

TEST(CpuPreviewRenderer, ALentBufferIsTheFrameUntilAnotherSizeResetOrDisposeDropsIt) {
    CpuPreviewRenderer renderer;
    ComposeLog log;
    // 48 bytes are 4 * 3 * 4, and the fill value 7 makes untouched bytes recognisable. The
    // renderer draws straight into this vector, so it must stay alive and must not reallocate
    // while it is lent.
    std::vector<uint8_t> shown(48, 7);
    // Refused: a size Resize refuses, a buffer of another byte count.
    EXPECT_FALSE(renderer.LendFrame(shown, 0, 12));
    // 4 x 4 would need 64 bytes, and the vector has 48.
    EXPECT_FALSE(renderer.LendFrame(shown, 4, 4));
    EXPECT_FALSE(renderer.IsAvailable());

    ASSERT_TRUE(renderer.LendFrame(shown, 4, 3));
    EXPECT_EQ(renderer.Width(), 4u);
    // Lending sets the size but not a frame: the bytes already in the buffer do not count as
    // rendered.
    EXPECT_FALSE(renderer.HasFrame());
    // The same size keeps the lent buffer: the owner's bytes stay as they are.
    ASSERT_TRUE(renderer.Resize(4, 3));
    EXPECT_EQ(renderer.Frame().data(), shown.data());
    EXPECT_EQ(shown[0], 7);
    // The region covers column 1 of rows 1 and 2. Pixel (1, 1) has its alpha at byte 23, which
    // becomes 255, while byte 3 of pixel (0, 0) lies outside and keeps its 7.
    PreviewFrameResult drawn =
        renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Bounded({1, 1, 2, 3})), log.Callback());
    EXPECT_EQ(drawn.Status, PreviewFrameStatus::Rendered);
    EXPECT_EQ(drawn.Rgba.data(), shown.data());
    EXPECT_EQ(shown[(1 * 4 + 1) * 4 + 3], 255);
    EXPECT_EQ(shown[3], 7);

    // Another buffer of the same size keeps the generations.
    std::vector<uint8_t> next(48);
    ASSERT_TRUE(renderer.LendFrame(next, 4, 3));
    EXPECT_TRUE(renderer.HasFrame());
    EXPECT_EQ(renderer.Frame().data(), next.data());
    EXPECT_EQ(renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback()).Status,
              PreviewFrameStatus::Stale);

    // Another size ends the loan, and the renderer goes on with a buffer of its own of 5 * 3 * 4 =
    // 60 bytes.
    ASSERT_TRUE(renderer.Resize(5, 3));
    EXPECT_NE(renderer.Frame().data(), next.data());
    EXPECT_EQ(renderer.Frame().size(), 60u);
    ASSERT_TRUE(renderer.LendFrame(next, 4, 3));
    renderer.Reset();
    EXPECT_TRUE(renderer.Frame().empty());
    ASSERT_TRUE(renderer.LendFrame(next, 4, 3));
    renderer.Dispose();
    EXPECT_TRUE(renderer.Frame().empty());
    EXPECT_FALSE(renderer.LendFrame(next, 4, 3));
}

TEST(CpuPreviewRenderer, ResetForgetsTheFrame) {
    CpuPreviewRenderer renderer;
    ComposeLog log;
    ASSERT_TRUE(renderer.Resize(4, 3));
    renderer.Render(Request(3, 3, 4, 3, PreviewInvalidation::Full()), log.Callback());
    renderer.Reset();
    EXPECT_FALSE(renderer.HasFrame());
    EXPECT_EQ(renderer.Width(), 0u);
    EXPECT_TRUE(renderer.Frame().empty());
    EXPECT_EQ(renderer.LastDocumentGeneration(), 0u);
    // A new frame after a reset may start from any generation.
    ASSERT_TRUE(renderer.Resize(4, 3));
    // Generation 1 would be stale after generation 3 if Reset had kept the old values.
    EXPECT_EQ(renderer.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback()).Status,
              PreviewFrameStatus::Rendered);
}

// A GPU renderer whose answers the test chooses.
class ScriptedGpu final : public IPreviewRenderer {
public:
    // Lives outside the renderer, because the host owns and may destroy the renderer while the
    // test still reads these fields. It must outlive the renderer, whose destructor writes to it.
    struct State {
        PreviewFrameStatus answer = PreviewFrameStatus::Rendered;
        int renders = 0;
        int resizes = 0;
        bool disposed = false;
    };
    explicit ScriptedGpu(State& state) : state_(state) {}
    ~ScriptedGpu() override { state_.disposed = true; }

    bool IsAvailable() const override { return !state_.disposed; }
    PreviewRendererCapabilities Capabilities() const override {
        return {PreviewBackendKind::SkiaGpu, true, true, true, false};
    }
    bool Resize(uint32_t, uint32_t) override {
        ++state_.resizes;
        return true;
    }
    PreviewFrameResult Render(const PreviewFrameRequest& request, const PreviewCompositionCallback&) override {
        ++state_.renders;
        // Echoes the request's generations, returns no pixels and ignores the callback. A region
        // in a ComposeLog therefore proves that the CPU renderer did the work.
        return {state_.answer, request.DocumentGeneration, request.FrameGeneration, {}, {}};
    }

private:
    State& state_;
};

TEST(PreviewRendererHost, WithoutAGpuEveryModeUsesTheCpu) {
    PreviewRendererHost forced(nullptr, PreviewBackendMode::Gpu);
    EXPECT_EQ(forced.ActiveBackend(), PreviewBackendKind::Cpu);
    EXPECT_EQ(forced.GpuCapability(), GpuCapability::NotReported);
    EXPECT_EQ(forced.SelectBackend(PreviewBackendMode::Gpu),
              (PreviewBackendSelection{"GPU unavailable; using CPU fallback.", PreviewBackendMode::Gpu,
                                       PreviewBackendKind::Cpu}));
    // Readiness cannot be reported for a renderer that does not exist, so the capability stays
    // NotReported and the CPU stays active.
    EXPECT_EQ(forced.ReportGpuReady(),
              (PreviewBackendSelection{"GPU renderer unavailable.", PreviewBackendMode::Gpu, PreviewBackendKind::Cpu}));
    EXPECT_EQ(forced.GpuCapability(), GpuCapability::NotReported);
    EXPECT_EQ(forced.SelectBackend(PreviewBackendMode::Cpu).Status, "Forced CPU backend.");
    EXPECT_EQ(forced.SelectBackend(PreviewBackendMode::Auto).Status, "Auto selected CPU backend.");
    // A value outside the enumerators is handled like Auto and does not throw.
    EXPECT_EQ(forced.SelectBackend(static_cast<PreviewBackendMode>(9)).Status, "Auto selected CPU backend.");

    PreviewRendererHost host(nullptr, PreviewBackendMode::Cpu);
    ComposeLog log;
    ASSERT_TRUE(host.Resize(4, 3));
    // A refused size does not spoil the host: the same 4 x 3 is accepted again and can be
    // rendered.
    EXPECT_FALSE(host.Resize(0, 3));
    ASSERT_TRUE(host.Resize(4, 3));
    EXPECT_EQ(host.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback()).Status,
              PreviewFrameStatus::Rendered);
    EXPECT_EQ(log.regions.size(), 1u);
}

TEST(PreviewRendererHost, GpuSelectionFailureAndFallback) {
    // Declared before the host so that it is destroyed after it.
    ScriptedGpu::State gpu;
    PreviewRendererHost host(std::make_unique<ScriptedGpu>(gpu), PreviewBackendMode::Auto);
    // Owning a GPU renderer is not enough; the CPU stays active until readiness is reported.
    EXPECT_EQ(host.ActiveBackend(), PreviewBackendKind::Cpu);
    EXPECT_EQ(host.ReportGpuReady(), (PreviewBackendSelection{"Auto selected GPU backend.", PreviewBackendMode::Auto,
                                                              PreviewBackendKind::SkiaGpu}));
    EXPECT_EQ(host.SelectBackend(PreviewBackendMode::Gpu).Status, "Forced GPU backend.");
    // Forcing the CPU does not forget that the GPU is ready, so Auto returns to it without a
    // second report.
    EXPECT_EQ(host.SelectBackend(PreviewBackendMode::Cpu).Backend, PreviewBackendKind::Cpu);
    EXPECT_EQ(host.SelectBackend(PreviewBackendMode::Auto).Backend, PreviewBackendKind::SkiaGpu);

    ASSERT_TRUE(host.Resize(4, 3));
    EXPECT_EQ(gpu.resizes, 1);
    EXPECT_EQ(host.ActiveBackend(), PreviewBackendKind::SkiaGpu);
    ComposeLog log;

    // A stale GPU frame is the host's answer; the CPU is not asked.
    gpu.answer = PreviewFrameStatus::Stale;
    EXPECT_EQ(host.Render(Request(1, 1, 4, 3, PreviewInvalidation::Full()), log.Callback()),
              (PreviewFrameResult{PreviewFrameStatus::Stale, {1}, {1}, {}, {}}));
    EXPECT_TRUE(log.regions.empty());

    // An unavailable GPU frame falls back to the CPU for this frame and on.
    gpu.answer = PreviewFrameStatus::Unavailable;
    // The fallback happens within the same call: the caller gets a rendered frame without resizing
    // or asking again.
    EXPECT_EQ(host.Render(Request(1, 2, 4, 3, PreviewInvalidation::Full()), log.Callback()).Status,
              PreviewFrameStatus::Rendered);
    EXPECT_EQ(log.regions.size(), 1u);
    EXPECT_EQ(host.GpuCapability(), GpuCapability::Failed);
    EXPECT_EQ(host.ActiveBackend(), PreviewBackendKind::Cpu);
    host.Render(Request(1, 3, 4, 3, PreviewInvalidation::Full()), log.Callback());
    // The two calls are the stale and the unavailable frame; frame 3 went straight to the CPU.
    EXPECT_EQ(gpu.renders, 2);

    // A failure is not final: a new readiness report makes the GPU active again.
    EXPECT_EQ(host.ReportGpuReady().Backend, PreviewBackendKind::SkiaGpu);
    EXPECT_EQ(host.ReportGpuFailure(true),
              (PreviewBackendSelection{"GPU context lost; using CPU fallback.", PreviewBackendMode::Auto,
                                       PreviewBackendKind::Cpu}));
    EXPECT_EQ(host.GpuCapability(), GpuCapability::ContextLost);
    // Choosing a mode does not clear the lost context; that takes another readiness report.
    EXPECT_EQ(host.SelectBackend(PreviewBackendMode::Auto).Status, "Auto selected CPU backend.");
    EXPECT_EQ(host.ReportGpuFailure(false).Status, "GPU initialization or draw failed; using CPU fallback.");
    EXPECT_EQ(host.GpuCapability(), GpuCapability::Failed);
}

TEST(PreviewRendererHost, DisposeIsFinal) {
    ScriptedGpu::State gpu;
    PreviewRendererHost host(std::make_unique<ScriptedGpu>(gpu), PreviewBackendMode::Gpu);
    host.ReportGpuReady();
    ASSERT_TRUE(host.Resize(4, 3));
    ComposeLog log;
    host.Dispose();
    // The host destroys the GPU renderer during Dispose and does not wait for its own destructor.
    EXPECT_TRUE(gpu.disposed);
    EXPECT_EQ(host.Gpu(), nullptr);
    EXPECT_TRUE(host.IsDisposed());
    EXPECT_TRUE(host.Cpu().IsDisposed());
    EXPECT_FALSE(host.Resize(4, 3));
    // Nothing was rendered before, so the answer carries generations 0 and 0, not the 5 and 5
    // requested.
    EXPECT_EQ(host.Render(Request(5, 5, 4, 3, PreviewInvalidation::Full()), log.Callback()),
              (PreviewFrameResult{PreviewFrameStatus::Unavailable, {0}, {0}, {}, {}}));
    EXPECT_EQ(host.ReportGpuReady().Status, "GPU renderer unavailable.");
    // The null callback is reported even on a disposed host, so that check comes before the
    // unavailable answer.
    EXPECT_THROW(host.Render(Request(5, 5, 4, 3, PreviewInvalidation::Full()), nullptr), ArgumentNullError);
    host.Dispose();
    EXPECT_EQ(gpu.renders, 0);
}

}  // namespace
}  // namespace zamo
