// Rendering every file of the public SVG suite at its reference size, beside
// librsvg, in the same run, iteration by iteration.
//
// In process (every file): one_core_ms and all_cores_ms for our whole
// folder, speedup = one / all; ours_ms_per_file (one core) against librsvg
// drawing the same files in this process, rsvg_ms_per_file, and their
// ratio_in_process.
// Per process (every eighth file, a process each): zamo_svg_render_one and
// rsvg-convert, each started by the same shell, ours_process_ms_per_file,
// rsvg_process_ms_per_file and ratio_per_process; ours_startup_ms and
// rsvg_startup_ms are a process drawing an empty document.
// Per file (every file, in process): each file drawn by us and by librsvg in
// turn, the faster of five draws each; median_file_ratio is the median of
// the per-file ratios, gradient_file_ratio the same over the files that
// paint with a gradient (gradient_files of them) and gradient_worst_ratio
// their largest. Every file's times and ratio go to
// zamo-bench-svg-per-file.tsv in the temporary folder.
// Below 1 a ratio means Zamo is faster.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "SvgFixtures.h"
#include "SvgSuiteRender.h"
#include "core/Parallel.h"
#include "engine/SvgImageLoader.h"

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
            benchmark::DoNotOptimize(
                zamo::test::RenderSvg(f.Markup, f.Width, f.Height, f.Path.parent_path()).Pixels.data());
        } catch (const std::exception&) {
            // A file we cannot draw costs what it cost until it failed.
        }
    }
}

// librsvg drawing the file into a cairo surface of the reference's size.
void RenderWithLibrsvg(const SuiteFile& f) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(f.Markup.data()),
                                                   static_cast<gsize>(f.Markup.size()), &error);
    if (!handle) {
        g_clear_error(&error);
        return;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(f.Width), static_cast<int>(f.Height));
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(f.Width), static_cast<double>(f.Height)};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) g_clear_error(&error);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A shell script of one command per file; running it times a process per file.
std::string Script(const fs::path& script, const std::vector<const SuiteFile*>& files,
                   const std::function<std::string(const SuiteFile&)>& command) {
    std::ofstream out(script);
    for (const SuiteFile* f : files) out << command(*f) << " >/dev/null 2>&1\n";
    return "sh " + Quoted(script);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string RsvgConvert(const SuiteFile& f) {
    return "rsvg-convert -w " + std::to_string(f.Width) + " -h " + std::to_string(f.Height) + " -f png " +
           Quoted(f.Path);
}

// The files librsvg draws without aborting the process, as rsvg-convert
// showed (a Rust panic in a few).
std::vector<bool> DrawableByLibrsvg(const std::vector<SuiteFile>& files) {
    const fs::path temp = fs::temp_directory_path();
    const fs::path failed = temp / "zamo-bench-svg-rsvg-failed.txt";
    {
        std::ofstream out(temp / "zamo-bench-svg-probe.sh");
        for (size_t i = 0; i < files.size(); ++i)
            out << RsvgConvert(files[i]) << " >/dev/null 2>&1 || echo " << i << "\n";
    }
    benchmark::DoNotOptimize(
        std::system(("sh " + Quoted(temp / "zamo-bench-svg-probe.sh") + " > " + Quoted(failed)).c_str()));
    std::vector<bool> drawable(files.size(), true);
    std::ifstream in(failed);
    for (size_t i; in >> i;)
        if (i < drawable.size()) drawable[i] = false;
    return drawable;
}

// The suite and rsvg-convert are there (else the case is skipped with why),
// and the suite's fonts and the image loader are installed.
bool ReadyForTheSuite(benchmark::State& state) {
    if (Suite().empty()) {
        state.SkipWithError("the SVG suite is not beside the checkout");
        return false;
    }
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
        return false;
    }
    if (const auto dir = zamo::test::SvgFixtureDir()) zamo::test::LoadSuiteFonts(*dir / "fonts");
    zamo::SvgImageLoader::Install();
    return true;
}

void BM_SvgSuiteAgainstRsvg(benchmark::State& state) {
    if (!ReadyForTheSuite(state)) return;
    const auto& files = Suite();
    const auto n = static_cast<int64_t>(files.size());
    std::vector<const SuiteFile*> sample;
    for (size_t i = 0; i < files.size(); i += 8) sample.push_back(&files[i]);
    const fs::path temp = fs::temp_directory_path();
    const fs::path empty = temp / "zamo-bench-svg-empty.svg";
    std::ofstream(empty) << "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
    const SuiteFile emptyFile{empty, {}, 1, 1};
    const auto ours = [](const SuiteFile& f) {
        return std::string(ZAMO_SVG_RENDER_ONE) + " " + Quoted(f.Path) + " " + std::to_string(f.Width) + " " +
               std::to_string(f.Height) + " /dev/null";
    };
    const auto theirs = RsvgConvert;
    const std::vector<bool> drawable = DrawableByLibrsvg(files);
    const std::string oursPerProcess = Script(temp / "zamo-bench-svg-ours.sh", sample, ours);
    const std::string rsvgPerProcess = Script(temp / "zamo-bench-svg-rsvg.sh", sample, theirs);
    const std::vector<const SuiteFile*> tenEmpty(10, &emptyFile);
    const std::string oursStartup = Script(temp / "zamo-bench-svg-ours-empty.sh", tenEmpty, ours);
    const std::string rsvgStartup = Script(temp / "zamo-bench-svg-rsvg-empty.sh", tenEmpty, theirs);

    std::vector<double> one, all, rsvg, oursProcess, rsvgProcess, oursEmpty, rsvgEmpty;
    const auto run = [](const std::string& command) { benchmark::DoNotOptimize(std::system(command.c_str())); };
    for (auto _ : state) {
        one.push_back(Seconds([&] { RenderRange(0, n); }));
        all.push_back(Seconds([&] { zamo::ParallelFor(0, n, RenderRange); }));
        rsvg.push_back(Seconds([&] {
            for (size_t i = 0; i < files.size(); ++i)
                if (drawable[i]) RenderWithLibrsvg(files[i]);
        }));
        oursProcess.push_back(Seconds([&] { run(oursPerProcess); }));
        rsvgProcess.push_back(Seconds([&] { run(rsvgPerProcess); }));
        oursEmpty.push_back(Seconds([&] { run(oursStartup); }));
        rsvgEmpty.push_back(Seconds([&] { run(rsvgStartup); }));
        state.SetIterationTime(all.back());
    }
    const double perFile = 1000.0 / static_cast<double>(n), perSample = 1000.0 / static_cast<double>(sample.size());
    state.counters["files"] = static_cast<double>(n);
    state.counters["one_core_ms"] = Median(one) * 1000;
    state.counters["all_cores_ms"] = Median(all) * 1000;
    state.counters["speedup"] = Median(one) / Median(all);
    state.counters["ours_ms_per_file"] = Median(one) * perFile;
    const auto rsvgFiles = static_cast<double>(std::count(drawable.begin(), drawable.end(), true));
    state.counters["rsvg_failed_files"] = static_cast<double>(n) - rsvgFiles;
    state.counters["rsvg_ms_per_file"] = Median(rsvg) * 1000.0 / rsvgFiles;
    state.counters["ratio_in_process"] = Median(one) * perFile / (Median(rsvg) * 1000.0 / rsvgFiles);
    state.counters["process_files"] = static_cast<double>(sample.size());
    state.counters["ours_process_ms_per_file"] = Median(oursProcess) * perSample;
    state.counters["rsvg_process_ms_per_file"] = Median(rsvgProcess) * perSample;
    state.counters["ratio_per_process"] = Median(oursProcess) / Median(rsvgProcess);
    state.counters["ours_startup_ms"] = Median(oursEmpty) * 100;
    state.counters["rsvg_startup_ms"] = Median(rsvgEmpty) * 100;
}

void BM_SvgSuitePerFileAgainstLibrsvg(benchmark::State& state) {
    if (!ReadyForTheSuite(state)) return;
    const auto& files = Suite();
    const std::vector<bool> drawable = DrawableByLibrsvg(files);
    const auto ours = [](const SuiteFile& f) {
        try {
            benchmark::DoNotOptimize(
                zamo::test::RenderSvg(f.Markup, f.Width, f.Height, f.Path.parent_path()).Pixels.data());
        } catch (const std::exception&) {}
    };
    std::vector<double> ratios, gradientRatios;
    for (auto _ : state) {
        ratios.clear();
        gradientRatios.clear();
        std::ofstream table(fs::temp_directory_path() / "zamo-bench-svg-per-file.tsv");
        double total = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            if (!drawable[i]) continue;
            const SuiteFile& f = files[i];
            double oursBest = 1e9, theirsBest = 1e9;
            for (int k = 0; k < 5; ++k) {
                oursBest = std::min(oursBest, Seconds([&] { ours(f); }));
                theirsBest = std::min(theirsBest, Seconds([&] { RenderWithLibrsvg(f); }));
            }
            total += oursBest;
            const double ratio = oursBest / std::max(theirsBest, 1e-9);
            ratios.push_back(ratio);
            table << f.Path.string() << '\t' << oursBest * 1000 << '\t' << theirsBest * 1000 << '\t' << ratio << '\n';
            if (f.Markup.find("Gradient") != std::string::npos) gradientRatios.push_back(ratio);
        }
        state.SetIterationTime(total);
    }
    state.counters["files"] = static_cast<double>(ratios.size());
    state.counters["median_file_ratio"] = Median(ratios);
    state.counters["gradient_files"] = static_cast<double>(gradientRatios.size());
    state.counters["gradient_file_ratio"] = Median(gradientRatios);
    state.counters["gradient_worst_ratio"] =
        gradientRatios.empty() ? 0.0 : *std::max_element(gradientRatios.begin(), gradientRatios.end());
}

BENCHMARK(BM_SvgSuiteAgainstRsvg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SvgSuitePerFileAgainstLibrsvg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
