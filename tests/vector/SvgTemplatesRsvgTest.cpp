#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "svg/SvgVectorFlattener.h"
#include "vector/ShapeRasterizer.h"
#include "vector/SvgTemplates.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

constexpr int Size = 256;

bool RsvgAvailable() { return std::system("rsvg-convert --version > /dev/null 2>&1") == 0; }

// The markup drawn by librsvg at Size x Size: the alpha of every pixel, or
// empty when it could not be drawn.
std::vector<uint8_t> RsvgAlphas(const std::string& markup, const std::filesystem::path& folder) {
    const std::filesystem::path svg = folder / "shape.svg", png = folder / "shape.png";
    std::ofstream(svg) << markup;
    const std::string command = "rsvg-convert -w " + std::to_string(Size) + " -h " + std::to_string(Size) + " -o '" +
                                png.string() + "' '" + svg.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    std::vector<uint8_t> alphas;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(surface) == Size &&
        cairo_image_surface_get_height(surface) == Size) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        alphas.resize(static_cast<size_t>(Size) * Size);
        // ARGB32 in native byte order: alpha is the top byte of each word.
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                uint32_t word;
                std::memcpy(&word, data + y * stride + x * 4, 4);
                alphas[static_cast<size_t>(y) * Size + x] = static_cast<uint8_t>(word >> 24);
            }
    }
    cairo_surface_destroy(surface);
    return alphas;
}

TEST(SvgTemplatesRsvgTest, EveryTemplateFillsAsLibrsvgDrawsIt) {
    if (!RsvgAvailable()) GTEST_SKIP() << "rsvg-convert is not installed";
    svg::InstallVectorPathFlattener();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zamo-templates-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto templates = SvgTemplates::AllTemplates();
    ASSERT_EQ(templates.size(), 22u);
    for (const auto& [kind, markup] : templates) {
        SCOPED_TRACE(kind);
        // Without anti-aliasing librsvg fills the pixels whose centres lie
        // inside, as our fill does with the pixels it covers fully.
        std::string crisp = markup;
        crisp.insert(crisp.find("<svg ") + 5, R"(shape-rendering="crispEdges" )");
        const std::vector<uint8_t> theirs = RsvgAlphas(crisp, folder);
        ASSERT_EQ(theirs.size(), static_cast<size_t>(Size) * Size);

        SvgShape shape;
        shape.Svg = markup;
        // Our fills sample column x at x and librsvg at its centre x + 0.5:
        // the box moves by that half pixel so both sample the same points.
        shape.X1 = -0.5f;
        shape.X2 = Size - 0.5f;
        shape.Y2 = Size;
        shape.Fill = true;
        shape.FillColor = {0, 0, 0, 255};
        shape.Stroke = 0;
        auto layer = Layer::NewTransparent("v", Size, Size);
        VectorOps::RasterizeShape(*layer, shape, {});
        const std::vector<uint8_t> ours = test::Alphas(*layer);

        // The pixels our fill covers fully and those librsvg fills overlap
        // almost wholly. Curves become chords a fraction of a pixel inside
        // them, which costs the crescent, a sliver that is mostly edge, the
        // most.
        size_t both = 0, either = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // Our span ends ramp outward into the next pixel, so only full
            // coverage says a sample point lies inside.
            both += ours[i] == 255 && theirs[i] > 127;
            either += ours[i] == 255 || theirs[i] > 127;
        }
        ASSERT_GT(either, 0u);
        EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.975);
        if (kind == "ring") {
            // The even-odd rule leaves the centre of the ring open in both.
            const size_t centre = static_cast<size_t>(Size / 2) * Size + Size / 2;
            EXPECT_EQ(ours[centre], 0);
            EXPECT_EQ(theirs[centre], 0);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zamo::vector
