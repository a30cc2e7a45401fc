// The everyday filters on a 4096 x 4096 RGBA image beside OpenCV doing the
// same operation on the same pixels: Gaussian blur at sigma 5 and 20, unsharp
// mask, median at radius 1, 2, 3 and 5, each on all cores (/0) and on one (/1).
// Every iteration times Zamo and then OpenCV, so both see the same load; the
// counters give both medians and their ratio (below 1: Zamo is faster).
// BM_SelectionFilter runs the masked filter (Gaussian, median, box blur,
// invert) with a 64 x 64 selection on a 4000 x 3000 layer, alone with the
// selection's bounds and runs (/0) and as the filter menu applies it through the
// engine with its history entry (/1, `history_kb` per entry), beside OpenCV
// filtering only that selection's bounds grown by the filter's reach.
// BM_SelectionAdjustment does the same for the colour adjustments
// (brightness / contrast, levels, curves: OpenCV's table lookup), motion
// blur (a line kernel), the gamma-aware blurs (OpenCV's plain blurs, a
// lower bound), oil paint (OpenCV's xphoto oil painting of the same window
// and levels, with its conversion to three channels) and dehaze (a table
// lookup, a lower bound), with the selection's bounds (/0), through the
// engine (/1), and over the whole layer (/2), the least a selection cost
// while these filters had no region form. BM_SelectionRecordFloor times
// what such an edit costs through the engine besides its filter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/xphoto/oilpainting.hpp>
#include <random>

#include "PeerBench.h"
#include "core/Json.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "document/LayerOps.h"
#include "engine/Engine.h"
#include "engine/LayerPixelOps.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"

namespace zamo {

// The benchmark puts its pixels into the engine's layer directly.
struct EngineTestAccess {
    static Document& Doc(Engine& engine) { return *engine.document_; }
};

}  // namespace zamo

namespace {

std::vector<uint8_t> Noise(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    std::mt19937 random(3);
    for (auto& b : px) b = static_cast<uint8_t>(random() & 0xFF);
    return px;
}

constexpr int Side = 4096;

const std::vector<uint8_t>& Source() {
    static const std::vector<uint8_t> pixels = Noise(Side, Side);
    return pixels;
}

// A w x h selection mask with a side x side square in its middle selected,
// at ((w - side) / 2, (h - side) / 2) as the small-selection rows place it.
std::vector<uint8_t> MiddleSquare(int w, int h, int side) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    const int x0 = (w - side) / 2, y0 = (h - side) / 2;
    for (int y = y0; y < y0 + side; ++y) std::fill_n(mask.begin() + static_cast<ptrdiff_t>(y) * w + x0, side, 255);
    return mask;
}

// OpenCV's kernel for the same sigma: the same 2 ceil(3 sigma) + 1 taps.
int KernelSide(float sigma) { return 2 * static_cast<int>(std::ceil(3.0f * sigma)) + 1; }

// One side-by-side run: the layer is restored untimed before each call.
template <typename Ours, typename Theirs>
void SideBySide(benchmark::State& state, Ours ours, Theirs theirs) {
    const bool serial = state.range(0) == 1;
    const int threads = cv::getNumThreads();
    zamo::ScopedForceSerial force(serial);
    if (serial) cv::setNumThreads(1);
    auto layer = zamo::Layer::WithPixels("bench", Side, Side, Source(), zamo::LayerType::Raster);
    cv::Mat src(Side, Side, CV_8UC4, const_cast<uint8_t*>(Source().data()));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        layer->Pixels = Source();
        timings.Iterate(
            state, [&] { ours(*layer); }, [&] { theirs(src, dst); });
        benchmark::DoNotOptimize(layer->Pixels.data());
        benchmark::DoNotOptimize(dst.data);
    }
    cv::setNumThreads(threads);
    timings.Report(state, "opencv");
    state.SetLabel(serial ? "one core" : "all cores");
}

void BM_Gaussian(benchmark::State& state) {
    const auto sigma = static_cast<float>(state.range(1));
    SideBySide(
        state, [&](zamo::Layer& l) { zamo::FilterOps::ApplyGaussianBlur(l, sigma); },
        [&](const cv::Mat& src, cv::Mat& dst) {
            const int side = KernelSide(sigma);
            cv::GaussianBlur(src, dst, cv::Size(side, side), sigma, sigma, cv::BORDER_REPLICATE);
        });
}

// The same recipe: a 1.5 sigma blur and original + (original - blurred) x 1.
void BM_UnsharpMask(benchmark::State& state) {
    SideBySide(
        state, [](zamo::Layer& l) { zamo::FilterOps::ApplyUnsharpMask(l, 1.5f, 1.0f); },
        [](const cv::Mat& src, cv::Mat& dst) {
            cv::Mat blurred;
            const int side = KernelSide(1.5f);
            cv::GaussianBlur(src, blurred, cv::Size(side, side), 1.5, 1.5, cv::BORDER_REPLICATE);
            cv::addWeighted(src, 2.0, blurred, -1.0, 0, dst);
        });
}

void BM_Median(benchmark::State& state) {
    const auto radius = static_cast<uint32_t>(state.range(1));
    SideBySide(
        state, [&](zamo::Layer& l) { zamo::ColorModeOps::MedianFilter(l, radius); },
        [&](const cv::Mat& src, cv::Mat& dst) { cv::medianBlur(src, dst, static_cast<int>(2 * radius + 1)); });
}

// A filter of the small-selection rows, the OpenCV call beside it taking the
// selection's bounds grown by Reach.
struct SelectionFamily {
    const char* Id;
    const char* Label;
    const char* Parameters;
    int Reach;
};

// A 64 x 64 selection in the middle of a 4000 x 3000 layer, filtered by the
// family: path 0 the masked filter on the layer with the selection's bounds,
// 1 the engine's ApplyFilter with its copy and history, 2 the filter over
// the whole layer; peer(bounds, out) is OpenCV on the selection's bounds
// grown by the filter's reach.
template <typename Peer>
void RunOnSmallSelection(benchmark::State& state, const SelectionFamily& family, int64_t path, Peer&& peer) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    const bool throughEngine = path == 1;
    const int reach = family.Reach;
    static const std::vector<uint8_t> source = Noise(W, H);
    const std::vector<uint8_t> mask = MiddleSquare(W, H, Sel);
    // The selection's bounds and runs, which a selection keeps with its mask.
    const zamo::PixelRect selected{X0, Y0, X0 + Sel, Y0 + Sel};
    const auto runs = zamo::RegionFilters::MaskRuns::Of(mask, W, H, selected, Sel * Sel);
    const zamo::JsonValue params = zamo::ParseJson(family.Parameters);
    const std::string id = family.Id;
    auto layer = zamo::Layer::WithPixels("bench", W, H, source, zamo::LayerType::Raster);
    zamo::Engine engine("bench", W, H, false);
    if (throughEngine) {
        zamo::EngineTestAccess::Doc(engine).Layers[0]->Pixels = source;
        engine.Selection().SetSelectionMask(mask);
    }
    const std::span<const uint8_t> masked = path == 0 ? std::span<const uint8_t>(mask) : std::span<const uint8_t>();
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(source.data()));
    const cv::Mat grown = src(cv::Rect(X0 - reach, Y0 - reach, Sel + 2 * reach, Sel + 2 * reach));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        if (!throughEngine) layer->Pixels = source;
        timings.Iterate(
            state,
            [&] {
                if (throughEngine)
                    engine.Filters().ApplyFilter(id, &params);
                else
                    zamo::FilterOps::ApplyFilterMasked(*layer, id, masked, &params, selected, &*runs);
            },
            [&] { peer(grown, dst); });
        benchmark::DoNotOptimize(layer->Pixels.data());
    }
    timings.Report(state, "opencv");
    if (throughEngine) {
        const auto& history = engine.GetDocument().History;
        state.counters["history_kb"] =
            static_cast<double>(history.TotalBytes()) / std::max(history.EntryCount(), 1) / 1024.0;
    }
    state.SetLabel(std::string(family.Label) + (throughEngine ? ", engine" : path == 2 ? ", whole layer" : ""));
}

// Argument 1: 0 Gaussian sigma 5, 1 median radius 5, 2 box blur radius 5,
// 3 invert; argument 2: the path (0 or 1).
void BM_SelectionFilter(benchmark::State& state) {
    static const SelectionFamily families[] = {
        {"gaussian_blur", "gaussian 5", R"({"radius": 5})", static_cast<int>(std::ceil(3.0f * 5.0f))},
        {"median_filter", "median 5", R"({"radius": 5})", 5},
        {"box_blur", "box 5", R"({"radius": 5})", 5},
        {"invert", "invert", R"({"radius": 5})", 0}};
    zamo::ScopedForceSerial force(state.range(0) == 1);
    RunOnSmallSelection(state, families[state.range(1)], state.range(2), [&](const cv::Mat& in, cv::Mat& out) {
        switch (state.range(1)) {
            case 0: cv::GaussianBlur(in, out, cv::Size(31, 31), 5, 5, cv::BORDER_REPLICATE); break;
            case 1: cv::medianBlur(in, out, 11); break;
            case 2: cv::blur(in, out, cv::Size(11, 11), cv::Point(-1, -1), cv::BORDER_REPLICATE); break;
            default: cv::bitwise_not(in, out); break;
        }
    });
}

// Argument 0: the colour adjustments (a table lookup for OpenCV), motion
// blur (a line kernel), the gamma-aware blurs (OpenCV's plain blurs, a
// lower bound), oil paint at radius 4 with 20 levels (OpenCV's oil painting
// dividing by 13, about 256 / 20) and dehaze (a table lookup); argument 1:
// the path (0, 1 or 2).
void BM_SelectionAdjustment(benchmark::State& state) {
    static const SelectionFamily families[] = {
        {"brightness_contrast", "brightness / contrast", R"({"use_classic":true,"brightness":30,"contrast":20})", 0},
        {"levels", "levels", R"({"in_min":0.1,"in_max":0.9,"gamma":1.4})", 0},
        {"curves", "curves", R"({"points":[[0,0],[64,40],[192,220],[255,255]]})", 0},
        {"motion_blur", "motion blur 10", R"({"distance":10,"angle":30})", 10},
        {"gaussian_blur_gamma", "gaussian 5, gamma", R"({"radius":5})", static_cast<int>(std::ceil(3.0f * 5.0f))},
        {"box_blur_gamma", "box 5, gamma", R"({"radius":5})", 5},
        {"oil_paint", "oil paint 4", R"({"radius":4,"levels":20})", 4},
        {"dehaze", "dehaze", R"({"strength":0.5})", 0},
    };
    const SelectionFamily& family = families[state.range(0)];
    const int reach = family.Reach;
    cv::Mat table(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) table.at<uint8_t>(v) = static_cast<uint8_t>(255 - v / 2);
    cv::Mat line = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_32F);
    if (reach > 0) {
        cv::line(line, {0, 2 * reach}, {2 * reach, 0}, cv::Scalar(1));
        line /= cv::sum(line)[0];
    }
    RunOnSmallSelection(state, family, state.range(1), [&](const cv::Mat& in, cv::Mat& out) {
        switch (state.range(0)) {
            case 3: cv::filter2D(in, out, -1, line, {-1, -1}, 0, cv::BORDER_REPLICATE); break;
            case 4: cv::GaussianBlur(in, out, cv::Size(31, 31), 5, 5, cv::BORDER_REPLICATE); break;
            case 5: cv::blur(in, out, cv::Size(11, 11), cv::Point(-1, -1), cv::BORDER_REPLICATE); break;
            case 6: {
                cv::Mat three;
                cv::cvtColor(in, three, cv::COLOR_BGRA2BGR);
                cv::xphoto::oilPainting(three, out, 4, 13);
                break;
            }
            default: cv::LUT(in, table, out); break;
        }
    });
}

// The least an edit of the same 64 x 64 selection through the engine costs
// besides its filter: a result (the bounds' pixels copied out into a buffer
// of the history's pool, as the engine copies them) exchanged with the
// layer's pixels there, the history entry holding the one buffer and the
// layer's changed region marked, on a fresh document as the engine rows run
// (so the entry's buffer comes from the pool's shelf when documents before
// it let go of buffers of its size, else from fresh pages), beside OpenCV's
// invert of the bounds.
void BM_SelectionRecordFloor(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    static const std::vector<uint8_t> source = Noise(W, H);
    const zamo::PixelRect bounds{X0, Y0, X0 + Sel, Y0 + Sel};
    zamo::Engine engine("bench", W, H, false);
    zamo::Document& doc = zamo::EngineTestAccess::Doc(engine);
    zamo::Layer& layer = *doc.Layers[0];
    layer.Pixels = source;
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(source.data()));
    const cv::Mat region = src(cv::Rect(X0, Y0, Sel, Sel));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                // The result's bytes are not the point: the pixels before, one
                // changed, stand in.
                std::vector<uint8_t> result =
                    zamo::LayerPixelOps::ExtractSubRect(layer.Pixels, W, bounds, *doc.HistoryBuffers);
                result[0] ^= 0xFF;
                zamo::LayerOps::SwapSubrect(layer.Pixels, result, bounds, W);
                doc.MarkLayerPixelsChanged(layer, bounds);
                doc.PushDrawSnapshotSubRect(0, std::move(result), {}, bounds, "Filter: invert");
            },
            [&] { cv::bitwise_not(region, dst); });
    }
    timings.Report(state, "opencv");
}

// OpenCV's box blur 5 or invert of the selection's grown bounds.
void BoxOrInvertPeer(bool box, const cv::Mat& grown, cv::Mat& dst) {
    if (box)
        cv::blur(grown, dst, cv::Size(11, 11), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    else
        cv::bitwise_not(grown, dst);
}

// The engine rows' invert (0) and box blur 5 (1) on the same 64 x 64
// selection once the history is full, so that every edit evicts the oldest
// entry and its buffers serve the next edit's (argument 1: 0), and with an
// undo before every other edit (untimed), so that the history keeps a branch
// for each (1): a long session's repeated edit, beside OpenCV's operation on
// the selection's grown bounds.
void BM_SelectionEditFullHistory(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    const bool box = state.range(0) == 1, branching = state.range(1) == 1;
    const int reach = box ? 5 : 0;
    static const std::vector<uint8_t> source = Noise(W, H);
    const std::vector<uint8_t> mask = MiddleSquare(W, H, Sel);
    const zamo::JsonValue params = zamo::ParseJson(R"({"radius": 5})");
    const std::string id = box ? "box_blur" : "invert";
    zamo::Engine engine("bench", W, H, false);
    zamo::EngineTestAccess::Doc(engine).Layers[0]->Pixels = source;
    engine.Selection().SetSelectionMask(mask);
    int edits = 0;
    const auto edit = [&] {
        if (branching && edits++ % 2 == 0) engine.History().Undo();
        engine.Filters().ApplyFilter(id, &params);
    };
    // Past the entry cap and, branching, past the cap of kept branches too.
    for (int i = 0; i < 3 * zamo::Document::HistoryMaxEntries; ++i) edit();
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(source.data()));
    const cv::Mat grown = src(cv::Rect(X0 - reach, Y0 - reach, Sel + 2 * reach, Sel + 2 * reach));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        if (branching && edits++ % 2 == 0) engine.History().Undo();
        timings.Iterate(
            state, [&] { engine.Filters().ApplyFilter(id, &params); }, [&] { BoxOrInvertPeer(box, grown, dst); });
    }
    timings.Report(state, "opencv");
    state.SetLabel(std::string(box ? "box 5" : "invert") + (branching ? ", branching history" : ", full history"));
}

// A ring of 64 points around the 64 x 64 box at (x0, y0), its radius
// swinging by an eighth as a hand draws one.
std::vector<std::pair<uint32_t, uint32_t>> HandRing(int x0, int y0, int side) {
    std::vector<std::pair<uint32_t, uint32_t>> ring;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * M_PI * i / 64, r = side / 2.0 * (i % 2 == 0 ? 1.0 : 0.875);
        ring.emplace_back(static_cast<uint32_t>(x0 + side / 2 + std::lround(r * std::cos(a) * 0.99)),
                          static_cast<uint32_t>(y0 + side / 2 + std::lround(r * std::sin(a) * 0.99)));
    }
    return ring;
}

// The invert of the same 64 x 64 selection as the n-th edit of a fresh
// document (argument: n, from 1), beside OpenCV's invert of the bounds: the
// edits before it, the first of which finds the selection's runs within the
// bounds found as its mask was set, are made untimed, each followed by
// OpenCV's as in the rows above. A young history has no entries of its own
// to let go yet, so its entries come from the blocks that documents before
// it let go of, or fresh from the allocator.
void BM_SelectionEditYoungHistory(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    static const std::vector<uint8_t> source = Noise(W, H);
    const std::vector<uint8_t> mask = MiddleSquare(W, H, Sel);
    const zamo::JsonValue params = zamo::ParseJson(R"({"radius": 5})");
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(source.data()));
    const cv::Mat bounds = src(cv::Rect(X0, Y0, Sel, Sel));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        zamo::Engine engine("bench", W, H, false);
        zamo::EngineTestAccess::Doc(engine).Layers[0]->Pixels = source;
        engine.Selection().SetSelectionMask(mask);
        for (int64_t k = 1; k < state.range(0); ++k) {
            engine.Filters().ApplyFilter("invert", &params);
            cv::bitwise_not(bounds, dst);
        }
        timings.Iterate(
            state, [&] { engine.Filters().ApplyFilter("invert", &params); }, [&] { cv::bitwise_not(bounds, dst); });
    }
    timings.Report(state, "opencv");
    state.SetLabel("invert, edit " + std::to_string(state.range(0)) + " of a fresh document");
}

// A user's first filter after making a selection: every iteration makes a
// fresh selection on the 4000 x 3000 layer (untimed), then times box blur 5
// (argument 1: 0) or invert (1) through the engine, whose first use of the
// selection finds its bounds and runs, on all cores (argument 0: 0) or one
// (1), beside OpenCV's operation on the grown bounds. Argument 2 is the
// selection's shape: a 64 x 64 rectangle (0), the ellipse in it (1), or a
// hand-drawn lasso around it (2).
void BM_SelectionFirstFilter(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    zamo::ScopedForceSerial force(state.range(0) == 1);
    const bool box = state.range(1) == 0;
    const int64_t shape = state.range(2);
    const int reach = box ? 5 : 0;
    static const std::vector<uint8_t> source = Noise(W, H);
    const zamo::JsonValue params = zamo::ParseJson(R"({"radius": 5})");
    const std::string id = box ? "box_blur" : "invert";
    const auto ring = HandRing(X0, Y0, Sel);
    zamo::Engine engine("bench", W, H, false);
    zamo::EngineTestAccess::Doc(engine).Layers[0]->Pixels = source;
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(source.data()));
    const cv::Mat grown = src(cv::Rect(X0 - reach, Y0 - reach, Sel + 2 * reach, Sel + 2 * reach));
    cv::Mat dst;
    zamo::PeerTimings timings;
    for (auto _ : state) {
        auto& selection = engine.Selection();
        if (shape == 0)
            selection.CreateSelectionRect(X0, Y0, X0 + Sel - 1, Y0 + Sel - 1, zamo::SelectionMode::Replace);
        else if (shape == 1)
            selection.CreateSelectionEllipse(X0 + Sel / 2, Y0 + Sel / 2, Sel / 2, Sel / 2,
                                             zamo::SelectionMode::Replace);
        else
            selection.CreateSelectionLasso(ring, zamo::SelectionMode::Replace);
        timings.Iterate(
            state, [&] { engine.Filters().ApplyFilter(id, &params); }, [&] { BoxOrInvertPeer(box, grown, dst); });
    }
    timings.Report(state, "opencv");
    static const char* const shapes[] = {"rectangle", "ellipse", "lasso"};
    state.SetLabel(std::string(box ? "box 5, " : "invert, ") + shapes[shape] +
                   (state.range(0) == 1 ? ", one core" : ", all cores"));
}

// Making a 64 x 64 selection on the 4000 x 3000 canvas, as the first
// filter above does before it: a rectangle replacing the one before (/0),
// and added to a rectangle elsewhere (/1), which it then replaces again; a
// lasso of 64 points around a 64 x 64 box the same two ways (/2, /3), and
// added as a document's first shape joined to its selection (/4: a fresh
// document each time, its rectangle made untimed).
void BM_SelectionMake(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64, X0 = (W - Sel) / 2, Y0 = (H - Sel) / 2;
    const bool fresh = state.range(0) == 4;
    const bool add = fresh || state.range(0) % 2 == 1, lasso = state.range(0) >= 2;
    const auto ring = HandRing(X0, Y0, Sel);
    auto engine = std::make_unique<zamo::Engine>("bench", W, H, false);
    const auto make = [&](zamo::SelectionMode mode) {
        if (lasso)
            engine->Selection().CreateSelectionLasso(ring, mode);
        else
            engine->Selection().CreateSelectionRect(X0, Y0, X0 + Sel - 1, Y0 + Sel - 1, mode);
    };
    const auto elsewhere = [&] {
        engine->Selection().CreateSelectionRect(10, 10, 10 + Sel - 1, 10 + Sel - 1, zamo::SelectionMode::Replace);
    };
    elsewhere();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            engine.reset();
            engine = std::make_unique<zamo::Engine>("bench", W, H, false);
            elsewhere();
            state.ResumeTiming();
            make(zamo::SelectionMode::Add);
        } else if (add) {
            make(zamo::SelectionMode::Add);
            state.PauseTiming();
            elsewhere();
            state.ResumeTiming();
        } else {
            make(zamo::SelectionMode::Replace);
        }
        benchmark::DoNotOptimize(engine->Selection().GetSelectionMask()->data());
    }
    state.SetLabel(std::string(lasso ? "lasso, " : "rectangle, ") + (add ? "add" : "replace") +
                   (fresh ? ", first" : ""));
}

// A whole mask handed to the selection (as a tool or a script hands one in)
// on the 4000 x 3000 canvas, a 64 x 64 square of it selected: set again on
// the same engine (/0), and set with its bounds then asked for, as the first
// filter or the status bar's selection size asks (/1); /2 as /1 with a disc
// of radius 1400 selected, its rows set from well inside the canvas' edges;
// /3 as /1 on a fresh engine (made untimed), whose copy takes fresh pages.
void BM_SelectionSetMask(benchmark::State& state) {
    constexpr int W = 4000, H = 3000, Sel = 64;
    const bool asked = state.range(0) >= 1, fresh = state.range(0) == 3;
    // The disc's mask starts as the square's does, with none selected.
    std::vector<uint8_t> mask = MiddleSquare(W, H, state.range(0) == 2 ? 0 : Sel);
    if (state.range(0) == 2) {
        constexpr int R = 1400;
        for (int y = H / 2 - R; y < H / 2 + R; ++y) {
            const int half = static_cast<int>(std::sqrt(double(R) * R - double(y - H / 2) * (y - H / 2)));
            std::fill_n(mask.begin() + static_cast<ptrdiff_t>(y) * W + W / 2 - half, 2 * half, 255);
        }
    }
    auto engine = std::make_unique<zamo::Engine>("bench", W, H, false);
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            engine.reset();
            engine = std::make_unique<zamo::Engine>("bench", W, H, false);
            state.ResumeTiming();
        }
        engine->Selection().SetSelectionMask(mask);
        if (asked) benchmark::DoNotOptimize(engine->Selection().TryGetSelectionBounds());
        benchmark::DoNotOptimize(engine->Selection().GetSelectionMask()->data());
    }
    static const char* const labels[] = {"again", "again, bounds asked", "again, disc, bounds asked",
                                         "fresh engine, bounds asked"};
    state.SetLabel(labels[state.range(0)]);
}

#define ZAMO_FILTER_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseManualTime()
ZAMO_FILTER_BENCH(BM_Gaussian)->ArgsProduct({{0, 1}, {5, 20}})->Iterations(3);
ZAMO_FILTER_BENCH(BM_UnsharpMask)->Args({0, 0})->Args({1, 0})->Iterations(3);
ZAMO_FILTER_BENCH(BM_Median)->ArgsProduct({{0, 1}, {1, 2, 3, 5}})->Iterations(3);
ZAMO_FILTER_BENCH(BM_SelectionFilter)->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {0, 1}})->Iterations(5);
ZAMO_FILTER_BENCH(BM_SelectionAdjustment)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2}})->Iterations(5);
ZAMO_FILTER_BENCH(BM_SelectionRecordFloor)->Iterations(5);
ZAMO_FILTER_BENCH(BM_SelectionFirstFilter)->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})->Iterations(20);
ZAMO_FILTER_BENCH(BM_SelectionEditYoungHistory)->Arg(3)->Arg(8)->Arg(40)->Iterations(20);
ZAMO_FILTER_BENCH(BM_SelectionEditFullHistory)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(200);
BENCHMARK(BM_SelectionMake)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionMake)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_SelectionSetMask)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
