#include "io/CodecTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "io/IoTestSupport.h"

namespace zamo::test {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Solid(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), px.begin() + static_cast<std::ptrdiff_t>(i));
    return px;
}

CodecFixture LoadCodecFixture(const std::string& name) {
    const std::string stem = name.substr(0, name.rfind('.'));
    return {Fixture("codecs/" + name), Fixture("codecs/" + stem + ".rgba")};
}

bool ImageMagickAvailable() {
    static const bool available = std::system("convert -version >/dev/null 2>&1") == 0;
    return available;
}

std::optional<std::vector<uint8_t>> DecodeWithImageMagick(std::span<const uint8_t> file, const std::string& format) {
    if (!ImageMagickAvailable()) return std::nullopt;
    const TempDir dir;
    const std::filesystem::path input = dir.Path() / "input";
    const std::filesystem::path output = dir.Path() / "output.rgba";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    const std::string command = "convert '" + format + ":" + input.string() +
                                "' -auto-orient -depth 8 'rgba:" + output.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::vector<uint8_t>{};
    return ReadBytes(output);
}

}  // namespace zamo::test
