// Rendering every file of the public SVG suite at its reference size: all
// cores against one, beside rsvg-convert rendering the same files one after
// another in the same run. Counters: one_core_ms and all_cores_ms for our
// whole folder, speedup = one / all, rsvg_ms for the peer (a process per
// file, so its start-up is part of its time) and ratio = one_core / rsvg.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "SvgFixtures.h"
#include "SvgSuiteRender.h"
#include "core/Parallel.h"

namespace {

namespace fs = std::filesystem;

struct SuiteFile {
    fs::path Path;
    std::string Markup;
    uint32_t Width, Height;
};

const std::vector<SuiteFile>& Suite() {
    static const std::vector<SuiteFile> files = [] {
        std::vector<SuiteFile> out;
        for (const auto& path : zamo::test::SvgFixtures()) {
            const auto reference = zamo::test::ReadPng(fs::path(path).replace_extension(".png"));
            if (reference) out.push_back({path, zamo::test::ReadText(path), reference->Width, reference->Height});
        }
        return out;
    }();
    return files;
}

void RenderRange(int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
        const auto& f = Suite()[static_cast<size_t>(i)];
        try {
            benchmark::DoNotOptimize(zamo::test::RenderSvg(f.Markup, f.Width, f.Height).Pixels.data());
        } catch (const std::exception&) {
            // A file we cannot draw costs what it cost until it failed.
        }
    }
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SvgSuiteAgainstRsvg(benchmark::State& state) {
    const auto& files = Suite();
    if (files.empty()) {
        state.SkipWithError("the SVG suite is not beside the checkout");
        return;
    }
    const auto n = static_cast<int64_t>(files.size());
    const bool peer = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
    const fs::path script = fs::temp_directory_path() / "zamo-bench-svg-suite.sh";
    {
        std::ofstream out(script);
        for (const auto& f : files)
            out << "rsvg-convert -w " << f.Width << " -h " << f.Height << " -f png -o /dev/null '" << f.Path.string()
                << "' 2>/dev/null\n";
    }
    const std::string command = "sh '" + script.string() + "'";
    std::vector<double> one, all, rsvg;
    for (auto _ : state) {
        one.push_back(Seconds([&] { RenderRange(0, n); }));
        all.push_back(Seconds([&] { zamo::ParallelFor(0, n, RenderRange); }));
        if (peer) rsvg.push_back(Seconds([&] { benchmark::DoNotOptimize(std::system(command.c_str())); }));
        state.SetIterationTime(all.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["files"] = static_cast<double>(n);
    state.counters["one_core_ms"] = median(one) * 1000;
    state.counters["all_cores_ms"] = median(all) * 1000;
    state.counters["speedup"] = median(one) / median(all);
    if (peer) {
        state.counters["rsvg_ms"] = median(rsvg) * 1000;
        state.counters["ratio"] = median(one) / median(rsvg);
    }
}

BENCHMARK(BM_SvgSuiteAgainstRsvg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
