// The live preview on a 4000 x 3000 layer while a slider moves: a Gaussian
// blur at radius about 20 (a filter dialog, with its debounce) and the
// brightness of Brightness / Contrast about 20 (the adjustments dialog, no
// debounce).
//
// BM_PreviewFrame/<filter>/<view>: the value changes (19, 20, 21 in turn)
// and the preview brings the canvas to it: the filter on a worker, which
// also puts the frame into a layer buffer and composites the canvas region
// it changes, then the hand-over on the interface thread. The filter is
// 0: the blur, 1: brightness / contrast. The view is 0: the window's path, a
// canvas camera of 1600 x 1000 that has just opened the document (fitted)
// and reports what it shows as the canvas does when it paints, 1: the layer
// fitted exactly into such a canvas, 2: that canvas at 100 % over the
// layer's middle, 3: the window's path on a screen of two device pixels per
// point (a device scale of 2 / 3, so the screen's pixel is 1.5 layer
// pixels), 4: no view, so the whole layer at full size, as every frame was
// before the preview followed the canvas. Reports the frame time (median,
// p95), the frames per second that gives, and the slider-to-pixels latency,
// which adds the dialog's debounce to the frame (p95).
//
// BM_SliderRun/<view>: a run of 30 changes 16 ms apart (a dragged slider at
// 60 Hz, the blur, views as above) renders once, after the run stops: the
// preview drops the frames it could not keep up with instead of queueing
// them. Reports the renders per run, the slider-to-pixels latency from
// the last change to its frame shown (the debounce on the dispatcher's
// clock plus the render in real time; median, p95) and the interface
// thread's own time over that stretch (its CPU time: starting the frame and
// taking it in; median, p95).
//
// BM_SliderRunBehindBackground/<view>: the same run while the worker pool
// is kept busy with background work (jobs of 10 ms on one thread each, as
// thumbnails and recovery drafts are, kept 32 deep in the pool's queue), so
// the latency shows whether a frame waits behind that work.
//
// BM_ShownRegionBlur/<radius>: the blur alone, as the 100 % view runs it
// on the 1600 x 1000 region it shows of the layer (exact, every pixel),
// reading the layer around it as far as the blur reaches (median, p95).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "BenchLayeredDocument.h"
#include "BenchPercentile.h"
#include "core/Json.h"
#include "core/PoolWork.h"
#include "document/RgbaView.h"
#include "filter/RegionFilters.h"
#include "shell/canvas/CanvasCamera.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

// The calling thread's CPU time in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

constexpr double kCanvasWidth = 1600;
constexpr double kCanvasHeight = 1000;

// A filter of the bench and the dialog's debounce; `value` is its slider.
struct Slider {
    const char* Id;
    const char* Key;
    std::chrono::milliseconds Debounce;
};
constexpr Slider kSliders[] = {{"gaussian_blur", "radius", FilterLivePreview::SliderDebounce},
                               {"brightness_contrast", "brightness", std::chrono::milliseconds(0)}};

struct Preview {
    Preview(ManualUiDispatcher& ui, int64_t view, const Slider& slider = kSliders[0])
        : service(BenchLayeredDocument(ui, kWidth, kHeight, 2, 700)),
          preview(
              service, &ui, slider.Debounce, slider.Id,
              [this, key = std::string(slider.Key)] {
                  return ParseJson("{\"" + key + "\":" + std::to_string(value) + "}");
              },
              [] { return true; }) {
        if (view == 0 || view == 3) {
            const double deviceRatio = view == 3 ? 2.0 : 1.0;
            CanvasCamera camera;
            camera.SetDocument(CanvasDocumentSize{kWidth, kHeight}, std::nullopt);
            camera.SetViewport(kCanvasWidth, kCanvasHeight);
            const CanvasFrame frame = camera.PrepareFrame(deviceRatio, true);
            const CanvasRect& shown = camera.LastVisibleSourceRect();
            service->SetShownView({shown.X, shown.Y, shown.Width, shown.Height, frame.Scale * deviceRatio});
        } else if (view == 1) {
            const double fit = std::min(kCanvasWidth / kWidth, kCanvasHeight / kHeight);
            service->SetShownView({0, 0, kWidth, kHeight, fit});
        } else if (view == 2) {
            service->SetShownView(
                {(kWidth - kCanvasWidth) / 2, (kHeight - kCanvasHeight) / 2, kCanvasWidth, kCanvasHeight, 1.0});
        }
        service->RefreshComposite();
    }
    // Renders the pending change and waits for its frame to land.
    void Land(ManualUiDispatcher& ui) {
        preview.FlushPendingPreview();
        ui.RunUntil([this] { return !preview.IsRendering(); });
    }
    std::shared_ptr<EngineService> service;
    int value = 20;
    FilterLivePreview preview;
};

void BM_PreviewFrame(benchmark::State& state) {
    ManualUiDispatcher ui;
    const Slider& slider = kSliders[state.range(0)];
    Preview p(ui, state.range(1), slider);
    p.preview.SchedulePreview();
    p.Land(ui);
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        p.value = 19 + step++ % 3;
        const auto start = std::chrono::steady_clock::now();
        p.preview.SchedulePreview();
        p.Land(ui);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count() * 1000.0);
    }
    const double median = Percentile(frames, 0.5);
    const double p95 = Percentile(frames, 0.95);
    state.counters["frame_median_ms"] = median;
    state.counters["frame_p95_ms"] = p95;
    state.counters["frames_per_second"] = 1000.0 / median;
    state.counters["latency_p95_ms"] = p95 + static_cast<double>(slider.Debounce.count());
    state.counters["renders"] = p.preview.RenderApplyCount();
    state.SetLabel(slider.Id);
    p.preview.Restore();
}
BENCHMARK(BM_PreviewFrame)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Jobs of 10 ms of work on one thread each, queued on the pool and queued
// again as each ends, until the object goes.
class BackgroundWork {
public:
    explicit BackgroundWork(bool on) {
        if (on)
            for (int i = 0; i < kDepth; ++i) Queue();
    }
    ~BackgroundWork() {
        stop_ = true;
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queued_ == 0; });
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

private:
    static constexpr int kDepth = 32;
    void Queue() {
        {
            std::lock_guard lock(mutex_);
            ++queued_;
        }
        RunOnPool([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            uint64_t spin = 0;
            while (std::chrono::steady_clock::now() < end) benchmark::DoNotOptimize(++spin);
            if (!stop_) Queue();
            std::lock_guard lock(mutex_);
            if (--queued_ == 0) idle_.notify_all();
        });
    }
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable idle_;
    int queued_ = 0;
};

void SliderRun(benchmark::State& state, bool background) {
    ManualUiDispatcher ui;
    Preview p(ui, state.range(0));
    p.preview.SchedulePreview();
    p.Land(ui);
    const BackgroundWork work(background);
    double renders = 0;
    int runs = 0;
    std::vector<double> latencies;
    std::vector<double> uiThread;
    for (auto _ : state) {
        const int before = p.preview.RenderApplyCount();
        for (int i = 0; i < 30; ++i) {
            p.value = 10 + (runs + i) % 21;
            p.preview.SchedulePreview();
            ui.AdvanceBy(std::chrono::milliseconds(16));
        }
        // The debounce passes on the dispatcher's clock; the render after
        // it, until its frame is shown, in real time.
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        ui.AdvanceBy(FilterLivePreview::SliderDebounce);
        ui.RunUntil([&] { return !p.preview.IsRendering(); });
        uiThread.push_back(ThreadCpuMs() - cpuStart);
        const std::chrono::duration<double, std::milli> render = std::chrono::steady_clock::now() - start;
        latencies.push_back(static_cast<double>(FilterLivePreview::SliderDebounce.count()) + render.count());
        renders += p.preview.RenderApplyCount() - before;
        ++runs;
    }
    state.counters["renders_per_run"] = renders / runs;
    state.counters["latency_median_ms"] = Percentile(latencies, 0.5);
    state.counters["latency_p95_ms"] = Percentile(latencies, 0.95);
    state.counters["ui_thread_median_ms"] = Percentile(uiThread, 0.5);
    state.counters["ui_thread_p95_ms"] = Percentile(uiThread, 0.95);
    p.preview.Restore();
}

void BM_SliderRun(benchmark::State& state) { SliderRun(state, false); }
BENCHMARK(BM_SliderRun)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SliderRunBehindBackground(benchmark::State& state) { SliderRun(state, true); }
BENCHMARK(BM_SliderRunBehindBackground)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20);

// The blur alone on the region the 100 % view shows, at the radius given.
void BM_ShownRegionBlur(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    const ConstRgbaView source{pixels, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight), kWidth * 4};
    const auto w = static_cast<int32_t>(kCanvasWidth), h = static_cast<int32_t>(kCanvasHeight);
    const auto x0 = static_cast<int32_t>(kWidth) / 2 - w / 2, y0 = static_cast<int32_t>(kHeight) / 2 - h / 2;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RegionFilters::GaussianBlur(source, {x0, y0, x0 + w, y0 + h}, RgbaView{out, w, h, static_cast<size_t>(w) * 4},
                                    static_cast<float>(state.range(0)));
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
}
BENCHMARK(BM_ShownRegionBlur)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace zamo
