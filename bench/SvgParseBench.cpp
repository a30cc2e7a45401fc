// Parsing a generated 10 MB SVG of 100,000 paths into a scene, beside
// rsvg-convert reading the same file and rendering it to a 1 x 1 image in
// the same run. Counters: ours_ms and rsvg_ms per parse (median of the
// iterations), and ratio = ours / rsvg.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/svg/SvgMarkupReader.h"
#include "svg/SvgSceneParser.h"

namespace {

namespace fs = std::filesystem;

// 100,000 paths of a few curves each, with colours, about 10 MB.
const fs::path& GeneratedFile() {
    // The lambda runs on the first call only: the file is written once per process, replacing one
    // from an earlier run, and later calls just return the path.
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / "zamo-bench-100k-paths-v2.svg";
        // The fixed seed makes a given build write the same file on every run, so its timings can
        // be compared.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> coord(0, 4000), colour(0, 0xFFFFFF);
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4000 4000\">\n";
        // With fourteen coordinates of at most 4 digits a line has no more than 109 characters, so
        // it fits.
        char buf[256];
        for (int i = 0; i < 100000; ++i) {
            // The colour is padded to six digits: 255 becomes #0000ff.
            std::snprintf(
                buf, sizeof buf, "<path d=\"M%d.5 %d.25C%d %d %d %d %d.75 %d L%d %d Q%d %d %d %dZ\" fill=\"#%06x\"/>\n",
                coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng),
                coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), colour(rng));
            s += buf;
        }
        s += "</svg>\n";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anyone reads it.
        std::ofstream(p, std::ios::binary) << s;
        return p;
    }();
    return path;
}

// Sorts its own copy, so the caller's samples keep their order. Five values give the third
// smallest, an even count the upper of the middle two, none gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ParseAgainstRsvg(benchmark::State& state) {
    const fs::path& file = GeneratedFile();
    const fs::path png = fs::temp_directory_path() / "zamo-bench-100k-paths.png";
    const std::string command = "rsvg-convert -w 1 -h 1 -f png -o '" + png.string() + "' '" + file.string() + "'";
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
        state.SkipWithError("rsvg-convert is not installed (package librsvg2-bin)");
        return;
    }
    std::vector<double> ours, rsvg;
    size_t nodes = 0;
    for (auto _ : state) {
        // Our share includes reading the file from disk, as the converter's does. The converter's
        // share also holds starting a shell and a process and writing the PNG.
        auto t0 = std::chrono::steady_clock::now();
        const auto result =
            zamo::svg::SvgSceneParser::Parse(zamo::SvgMarkupReader::Read(file), zamo::svg::SvgMarkupOrigin::Foreign);
        auto t1 = std::chrono::steady_clock::now();
        nodes = result.Scene->Root->Children->size();
        benchmark::DoNotOptimize(nodes);
        if (std::system(command.c_str()) != 0) {
            // SkipWithError does not leave the loop by itself, hence the return, which also leaves
            // the counters unset.
            state.SkipWithError("rsvg-convert failed");
            return;
        }
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        rsvg.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.counters["ours_ms"] = Median(ours);
    state.counters["rsvg_ms"] = Median(rsvg);
    // The quotient of the two medians, not the median of the per-iteration quotients; 0.5 means
    // our parse took half the time.
    state.counters["ratio"] = Median(ours) / Median(rsvg);
    state.counters["paths"] = static_cast<double>(nodes);
    state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// The converter runs in a child process, whose work this process's CPU time would miss, so wall
// time is used. The time reported per iteration spans both programs.
BENCHMARK(BM_ParseAgainstRsvg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
