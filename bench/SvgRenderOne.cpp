// One suite file drawn by a process of its own, as rsvg-convert draws one:
// zamo_svg_render_one <file.svg> <width> <height> <out.png>. The suite
// render benchmark starts it once per file to time our start-up with the
// render.

#include <cstdlib>
#include <exception>
#include <iostream>

#include "SvgFixtureDir.h"
#include "SvgFixtures.h"
#include "SvgSuiteRender.h"
#include "engine/SvgImageLoader.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: zamo_svg_render_one <file.svg> <width> <height> <out.png>\n";
        return 2;
    }
    try {
        const std::filesystem::path file = argv[1];
        if (const auto dir = zamo::test::SvgFixtureDir()) zamo::test::LoadSuiteFonts(*dir / "fonts");
        zamo::SvgImageLoader::Install();
        const auto width = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
        const auto height = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        const auto image = zamo::test::RenderSvg(zamo::test::ReadText(file), width, height, file.parent_path());
        return zamo::test::WritePng(argv[4], image) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
