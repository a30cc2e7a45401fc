#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "text/TextRenderer.h"

namespace zamo::test {

inline std::vector<uint8_t> ReadFontBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path BlocksFontPath() {
    return std::filesystem::path(ZAMO_TEST_DATA_DIR) / "text" / "ZamoBlocks.ttf";
}

// The fonts of the shared SVG suite, read in place beside the checkout.
inline std::optional<std::filesystem::path> FixtureFont(const std::string& file) {
    namespace fs = std::filesystem;
    for (fs::path dir = fs::path(ZAMO_TEST_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "shared" / "fixtures" / "svg-suite" / "fonts" / file;
        if (fs::is_regular_file(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

// A renderer that knows only the synthetic blocks font (see
// data/text/make-zamo-blocks.py): at 20 px "A" is a 10 x 14 box with an
// advance of 10, "B" an 8 x 14 box with advance 10 (A B kerns by -1), a
// space advances 5; the ascender is 16.
inline text::TextRenderer BlocksRenderer() {
    text::TextRenderer renderer(text::TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("Zamo Blocks", ReadFontBytes(BlocksFontPath()));
    return renderer;
}

inline TextData BlocksText(std::string text, float size = 20) {
    TextData data;
    data.Text = std::move(text);
    data.Font = "Zamo Blocks";
    data.Size = size;
    data.Color = {10, 20, 30, 255};
    return data;
}

}  // namespace zamo::test
