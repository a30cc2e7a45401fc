#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/Files.h"
#include "document/Layer.h"
#include "engine/SvgImageLoader.h"
#include "svg/SvgFixtures.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgTextLayout.h"
#include "text/TextRenderer.h"

// Rendering a suite file the way the editor draws an SVG shape: parse it as
// a foreign file, place its view box on the whole image, plan and rasterise.
namespace zamo::test {

struct RgbaImage {
    uint32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // straight alpha
};

inline std::optional<RgbaImage> ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

inline bool WritePng(const std::filesystem::path& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.Width;
    png.height = image.Height;
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.Pixels.data(), 0, nullptr) != 0;
}

// The suite's references were drawn with the fonts beside it, the generic
// families standing for some of them; the shared SVG text renderer gets
// them before anything is drawn.
inline void LoadSuiteFonts(const std::filesystem::path& fonts) {
    static const std::pair<const char*, std::vector<const char*>> table[] = {
        {"NotoSans-Regular.ttf", {"Noto Sans", "sans-serif"}},
        {"NotoSerif-Regular.ttf", {"Noto Serif", "serif"}},
        {"NotoMono-Regular.ttf", {"Noto Mono", "monospace"}},
        {"Yellowtail-Regular.ttf", {"Yellowtail", "cursive"}},
        {"SedgwickAveDisplay-Regular.ttf", {"Sedgwick Ave Display", "fantasy"}},
        {"Amiri-Regular.ttf", {"Amiri"}},
        {"MPLUS1p-Regular.ttf", {"Mplus 1p"}},
        {"RobotoFlex.subset.ttf", {"Roboto Flex"}},
        {"SourceSansPro-Regular.ttf", {"Source Sans Pro"}},
        {"NotoSansDevanagari-Regular.ttf", {"Noto Sans Devanagari"}},
        {"NotoSansMalayalam-Regular.ttf", {"Noto Sans Malayalam"}},
        {"TwitterColorEmoji.subset.ttf", {"Twitter Color Emoji"}},
        {"NotoColorEmojiCBDT.subset.ttf", {"Noto Color Emoji"}},
        {"NotoColorEmojiCOLR.subset.ttf", {"Noto Color Emoji COLR"}},
        {"CFF-and-SBIX.otf", {"CFF Outlines and SBIX"}},
        {"NotoZnamennyMusicalNotation-Regular.ttf", {"Noto Znamenny Musical Notation"}},
    };
    // Faces of other styles join their family.
    static const std::pair<const char*, std::vector<TextFontStyle>> styles[] = {
        {"NotoSans-Bold.ttf", {TextFontStyle::Bold, TextFontStyle::BoldItalic}},
        {"NotoSans-Italic.ttf", {TextFontStyle::Italic}},
    };
    auto& renderer = svg::SvgTextLayout::SharedRenderer();
    // Opened when text first uses them: a process drawing one file pays
    // for the fonts it draws with only.
    const auto present = [&](const char* file) {
        std::error_code error;
        return std::filesystem::is_regular_file(fonts / file, error);
    };
    for (const auto& [file, names] : table) {
        if (!present(file)) continue;
        for (const char* name : names) renderer.Fonts().LoadFontFile(name, (fonts / file).string());
    }
    for (const auto& [file, slots] : styles) {
        if (!present(file)) continue;
        for (const char* name : {"Noto Sans", "sans-serif"})
            for (const TextFontStyle style : slots) renderer.Fonts().LoadFontFile(name, (fonts / file).string(), style);
    }
}

// The suite's files, ready to draw as its references were (its fonts and
// the image loader installed); none when the suite is not beside the
// checkout.
inline std::vector<std::filesystem::path> PreparedSuiteFiles() {
    const auto dir = SvgFixtureDir();
    if (!dir) return {};
    auto files = SvgFixtures();
    LoadSuiteFonts(*dir / "fonts");
    SvgImageLoader::Install();
    return files;
}

// Relative image references resolve in the folder given.
inline RgbaImage RenderSvg(const std::string& markup, uint32_t width, uint32_t height,
                           const std::optional<std::filesystem::path>& folder = std::nullopt) {
    const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
    const auto& scene = *parsed.Scene;
    const auto placement = svg::SvgSceneRenderer::BuildPlacementTransform(&scene, 0, 0, static_cast<float>(width),
                                                                          static_cast<float>(height), 0);
    const auto plan = svg::SvgSceneRenderer::BuildPlan(&scene, placement, {folder, {}});
    auto layer = Layer::NewVector("svg", width, height);
    svg::SvgSceneRasterizer::Rasterize(*layer, *plan);
    return {width, height, std::move(layer->Pixels)};
}

// How far a render is from its reference: both are composited over white,
// and a pixel differs grossly when a channel is off by more than 48 away
// from any alpha edge (our edges are anti-aliased along rows only, so a
// one-pixel band at edges is excused, from the mean difference too).
struct ImageDifference {
    double GrossFraction = 1;
    double MeanAbsolute = 255;
    bool Within(double grossLimit, double meanLimit) const {
        return GrossFraction <= grossLimit && MeanAbsolute <= meanLimit;
    }
};

inline ImageDifference Compare(const RgbaImage& a, const RgbaImage& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.Pixels.size() != b.Pixels.size()) return {};
    const int64_t w = a.Width, h = a.Height;
    const auto over = [](const std::vector<uint8_t>& p, size_t i, int c) {
        return p[i * 4 + c] * p[i * 4 + 3] / 255.0 + 255.0 * (1 - p[i * 4 + 3] / 255.0);
    };
    const auto edge = [&](const std::vector<uint8_t>& p, int64_t x, int64_t y) {
        int lo = 255, hi = 0;
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const int64_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int v = p[static_cast<size_t>(ny * w + nx) * 4 + 3];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return hi - lo > 16;
    };
    int64_t gross = 0, counted = 0;
    double sum = 0;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const auto i = static_cast<size_t>(y * w + x);
            if (edge(a.Pixels, x, y) || edge(b.Pixels, x, y)) continue;
            double worst = 0;
            for (int c = 0; c < 3; ++c) {
                const double d = std::abs(over(a.Pixels, i, c) - over(b.Pixels, i, c));
                worst = std::max(worst, d);
                sum += d;
            }
            ++counted;
            if (worst > 48) ++gross;
        }
    const double n = static_cast<double>(w * h);
    return {static_cast<double>(gross) / n, counted ? sum / (3.0 * static_cast<double>(counted)) : 0.0};
}

}  // namespace zamo::test
