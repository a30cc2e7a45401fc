// Every suite file drawn the way the suite test draws it (many files at once,
// each on whatever threads are free) must come out byte for byte as drawn
// alone with every loop serial: a render that depends on how work is split
// or on what another file left in a cache flips files in and out of
// tolerance with the machine's load.

#include <gtest/gtest.h>

#include <sstream>

#include "SvgFixtures.h"
#include "SvgSuiteRender.h"
#include "core/Parallel.h"
#include "engine/SvgImageLoader.h"

namespace zamo::test {
namespace {

TEST(SvgSuiteDeterminismTest, FilesDrawnConcurrentlyMatchTheirSerialRenders) {
    const auto files = PreparedSuiteFiles();
    if (files.empty()) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    std::vector<std::optional<RgbaImage>> serial(files.size()), concurrent(files.size());
    auto render = [&](size_t i, std::vector<std::optional<RgbaImage>>& out) {
        const auto reference = ReadPng(std::filesystem::path(files[i]).replace_extension(".png"));
        if (!reference) return;
        try {
            out[i] = RenderSvg(ReadText(files[i]), reference->Width, reference->Height, files[i].parent_path());
        } catch (const std::exception&) {
            out[i] = RgbaImage{};  // a file that throws must throw both ways
        }
    };
    ParallelFor(0, static_cast<int64_t>(files.size()), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) render(static_cast<size_t>(i), concurrent);
    });
    {
        ScopedForceSerial alone(true);
        for (size_t i = 0; i < files.size(); ++i) render(i, serial);
    }
    std::ostringstream differing;
    for (size_t i = 0; i < files.size(); ++i) {
        const bool same =
            serial[i].has_value() == concurrent[i].has_value() &&
            (!serial[i] || (serial[i]->Width == concurrent[i]->Width && serial[i]->Height == concurrent[i]->Height &&
                            serial[i]->Pixels == concurrent[i]->Pixels));
        if (!same) differing << "  " << std::filesystem::relative(files[i], *SvgFixtureDir()).string() << "\n";
    }
    EXPECT_TRUE(differing.str().empty()) << "drawn differently concurrently and serially:\n" << differing.str();
}

}  // namespace
}  // namespace zamo::test
