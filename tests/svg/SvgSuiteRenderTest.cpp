// Every file of the public SVG suite rendered at its reference's size and
// compared with the reference PNG. The share of files within tolerance is
// reported per area; an area below its recorded floor fails.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>

#include "SvgFixtures.h"
#include "SvgSuiteRender.h"
#include "core/Parallel.h"
#include "engine/SvgImageLoader.h"
#include "svg/SvgCapability.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;

// The share of passing files reached per area; raise as rendering improves.
const std::map<std::string, double> Floors = {
    {"shapes", 1.0},    {"painting", 0.988},  {"paint-servers", 0.991}, {"masking", 0.987},
    {"filters", 0.987}, {"structure", 0.958}, {"text", 0.99},
};

// Each file writes only to its own index in the result vectors, so the parallel loop needs no
// lock. Everything that sums or prints runs afterwards on one thread, in file order, which keeps
// the report the same however the work was split.
TEST(SvgSuiteRenderTest, SharesOfFilesWithinToleranceStayAboveTheirFloors) {
    const auto files = PreparedSuiteFiles();
    if (files.empty()) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    const auto dir = SvgFixtureDir();
    // Ints rather than bools: std::vector<bool> packs neighbours into one word, so threads setting
    // adjacent files would race. Zero is also the result for a file that never reaches the
    // comparison.
    std::vector<int> passed(files.size(), 0), bySecond(files.size(), 0);
    std::vector<std::string> notes(files.size());
    // The capability notes of each file: a note should stand exactly where
    // something is not drawn as written.
    std::vector<std::string> capability(files.size());
    // rsvg-convert is a second reference for the files where it and the
    // suite's reference disagree; the floors hold for the suite's alone.
    const bool rsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
    // The process id keeps test processes running at the same time out of each other's scratch
    // folder, which is removed whole at the end.
    const auto scratch = fs::temp_directory_path() / ("zamo-svg-suite-" + std::to_string(::getpid()));
    if (rsvg) fs::create_directories(scratch);
    // Set to a folder to keep our renders of the failing files there.
    const char* outDir = std::getenv("ZAMO_SVG_SUITE_OUT");
    ParallelFor(0, static_cast<int64_t>(files.size()), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const auto& file = files[static_cast<size_t>(i)];
            const auto reference = ReadPng(fs::path(file).replace_extension(".png"));
            // A file without a readable reference keeps its zero in passed but still counts in its
            // area's total, so it lowers the share.
            if (!reference) {
                notes[static_cast<size_t>(i)] = "no reference";
                continue;
            }
            // Caught per file, so that one failing parse or render does not stop the rest of the
            // range.
            try {
                const std::string markup = ReadText(file);
                const auto ours = RenderSvg(markup, reference->Width, reference->Height, fs::path(file).parent_path());
                // Parsed a second time because RenderSvg hands back only pixels, while the
                // capability report needs the scene and its diagnostics.
                const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
                const auto report = svg::SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
                for (const auto& loss : *report.Losses)
                    capability[static_cast<size_t>(i)] += (capability[static_cast<size_t>(i)].empty() ? "" : "; ") +
                                                          loss.ElementName + ": " + loss.Reason;
                const auto diff = Compare(ours, *reference);
                // At most 0.5% of all pixels may differ grossly, and the mean may be at most 4
                // levels. For a 200 x 200 image that is 200 of 40000 pixels; 201 fail. Edge pixels
                // that Compare skips still count in the 40000.
                passed[static_cast<size_t>(i)] = diff.Within(0.005, 4) ? 1 : 0;
                if (!passed[static_cast<size_t>(i)] && outDir) {
                    // The path below the suite folder is flattened so that equal file names from
                    // different folders do not collide: a/b/c.svg becomes a_b_c.png. The output
                    // folder must exist already.
                    const auto name = fs::relative(file, *dir).replace_extension(".png").string();
                    std::string flat = name;
                    std::replace(flat.begin(), flat.end(), '/', '_');
                    WritePng(fs::path(outDir) / flat, ours);
                }
                notes[static_cast<size_t>(i)] =
                    "gross " + std::to_string(diff.GrossFraction) + ", mean " + std::to_string(diff.MeanAbsolute);
                if (!passed[static_cast<size_t>(i)] && rsvg) {
                    // Named by file index, so threads sharing the scratch folder never write the
                    // same PNG.
                    const auto png = scratch / (std::to_string(i) + ".png");
                    // Drawn at the reference's exact size, since Compare reports the largest
                    // difference for images of unequal size.
                    const std::string command = "rsvg-convert -w " + std::to_string(reference->Width) + " -h " +
                                                std::to_string(reference->Height) + " -f png -o '" + png.string() +
                                                "' '" + file.string() + "' 2>/dev/null";
                    // Set only if the second renderer misses the suite's reference and our render
                    // is within tolerance of the second renderer's. If the command fails or its
                    // PNG cannot be read, the flag stays 0.
                    if (std::system(command.c_str()) == 0)
                        if (const auto second = ReadPng(png))
                            bySecond[static_cast<size_t>(i)] = !Compare(*second, *reference).Within(0.005, 4) &&
                                                               Compare(ours, *second).Within(0.005, 4);
                    fs::remove(png);
                    if (bySecond[static_cast<size_t>(i)]) notes[static_cast<size_t>(i)] += ", matches rsvg-convert";
                }
            } catch (const std::exception& e) {
                notes[static_cast<size_t>(i)] = std::string("threw: ") + e.what();
            }
        }
    });
    if (rsvg) fs::remove_all(scratch);
    std::map<std::string, std::pair<int, int>> areas;
    std::map<std::string, int> areasBySecond;
    std::ostringstream failing;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto relative = fs::relative(files[i], *dir);
        // The first folder below the suite root names the area, and a new area starts at 0 of 0.
        // bySecond is tallied apart and never raises the share.
        auto& [pass, total] = areas[relative.begin()->string()];
        ++total;
        pass += passed[i];
        areasBySecond[relative.begin()->string()] += bySecond[i];
        if (!passed[i]) failing << "  " << relative.string() << " (" << notes[i] << ")\n";
    }
    std::cout << "Failing files:\n" << failing.str();
    std::ostringstream noted, silent;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto relative = fs::relative(files[i], *dir).string();
        // These two lists show where the notes and the drawing disagree: a loss noted though the
        // file passed, or a failure that no note explains.
        if (passed[i] && !capability[i].empty()) noted << "  " << relative << ": " << capability[i] << "\n";
        if (!passed[i] && capability[i].empty()) silent << "  " << relative << "\n";
    }
    std::cout << "Files drawn within tolerance that carry a capability note:\n" << noted.str();
    std::cout << "Files not drawn within tolerance without one:\n" << silent.str();
    for (const auto& [area, counts] : areas) {
        // An area exists only once a file has been counted in it, so the divisor is at least 1.
        const double share = static_cast<double>(counts.first) / counts.second;
        std::cout << area << ": " << counts.first << " of " << counts.second << " within tolerance (" << share * 100
                  << "%)";
        if (rsvg) std::cout << ", " << areasBySecond[area] << " more matching rsvg-convert where the references differ";
        std::cout << "\n";
        // An area without a floor is only printed. With a floor of 0.99, 198 of 200 files pass and
        // 197 fail. EXPECT lets the remaining areas be checked after a failure.
        const auto floor = Floors.find(area);
        if (floor != Floors.end()) {
            EXPECT_GE(share, floor->second) << area;
        }
    }
}

// A file saved and drawn again draws as it did: what the writer leaves out
// or puts another way must mean the same when read back. A file whose copy
// differs is named with how far.
TEST(SvgSuiteRenderTest, EverySavedFileDrawsAsItsSource) {
    const auto files = PreparedSuiteFiles();
    if (files.empty()) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    const auto dir = SvgFixtureDir();
    std::vector<std::string> differing(files.size());
    ParallelFor(0, static_cast<int64_t>(files.size()), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const auto& file = files[static_cast<size_t>(i)];
            const std::string markup = ReadText(file);
            const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
            const std::string saved = svg::SvgSceneWriter::WriteCore(*parsed.Scene);
            // Both renders come from our own code, so no reference PNG is needed and one fixed
            // size serves all files. The same folder is passed twice so that relative image links
            // resolve alike.
            const auto before = RenderSvg(markup, 120, 120, file.parent_path());
            const auto after = RenderSvg(saved, 120, 120, file.parent_path());
            const auto diff = Compare(after, before);
            // Tighter than the limits against the references, as the same renderer drew both: of
            // 14400 pixels, 28 may differ grossly and 29 fail.
            if (!diff.Within(0.002, 0.5))
                differing[static_cast<size_t>(i)] = fs::relative(file, *dir).string() + " (gross " +
                                                    std::to_string(diff.GrossFraction) + ", mean " +
                                                    std::to_string(diff.MeanAbsolute) + ")";
        }
    });
    // Checked after the loop so that failures appear in file order; an empty entry means the copy
    // matched.
    for (const auto& d : differing) EXPECT_TRUE(d.empty()) << d;
}

}  // namespace
}  // namespace zamo::test
