/*
 * Supplies the codec tests with images, fixtures, a second opinion from ImageMagick and damaged
 * files. DecodeWithImageMagick goes through temporary files and a shell command, after asking
 * ImageMagickAvailable whether the tool exists. Mutate draws its choices from the caller's
 * generator alone, so the same generator state and input give the same result.
 */
#include "io/CodecTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/ByteOrder.h"
#include "io/IoTestSupport.h"

namespace zamo::test {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Solid(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), px.begin() + static_cast<std::ptrdiff_t>(i));
    return px;
}

// The expected pixels share the name up to the last dot: "bmp3-24.bmp" is paired with
// "codecs/bmp3-24.rgba". Two fixtures that differ only in extension would share one pixel file.
CodecFixture LoadCodecFixture(const std::string& name) {
    const std::string stem = name.substr(0, name.rfind('.'));
    return {Fixture("codecs/" + name), Fixture("codecs/" + stem + ".rgba")};
}

bool ImageMagickAvailable() {
    // Static, so the shell command runs once per process and later calls reuse its answer.
    static const bool available = std::system("convert -version >/dev/null 2>&1") == 0;
    return available;
}

// Three outcomes: no value when the tool is absent, an empty vector when it refuses the file,
// otherwise the RGBA bytes. Callers have to tell the first two apart.
std::optional<std::vector<uint8_t>> DecodeWithImageMagick(std::span<const uint8_t> file, const std::string& format) {
    if (!ImageMagickAvailable()) return std::nullopt;
    const TempDir dir;
    const std::filesystem::path input = dir.Path() / "input";
    const std::filesystem::path output = dir.Path() / "output.rgba";
    {
        // The inner scope closes the stream, and so flushes it, before convert opens the file.
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // The input file has no extension, so the format prefix tells convert how to read it.
    const std::string command = "convert '" + format + ":" + input.string() +
                                "' -auto-orient -depth 8 'rgba:" + output.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::vector<uint8_t>{};
    return ReadBytes(output);
}

std::vector<uint8_t> Mutate(std::vector<uint8_t> file, std::mt19937& random) {
    // Gives 0 for n = 0 instead of dividing by zero, otherwise a value from 0 to n - 1.
    const auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
    static constexpr uint8_t EdgeBytes[] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF, '0', '9', ' ', '#', '\n'};
    // Values around the 16-bit and 32-bit limits and the 100,000 pixel limit. 46,340 is the
    // largest number whose square fits in a signed 32-bit value.
    static constexpr uint32_t EdgeWords[] = {0,          1,       0xFFFF,  0x10000, 0x7FFFFFFF, 0x80000000,
                                             0xFFFFFFFF, 100'000, 100'001, 65'535,  46'340};
    const size_t edits = 1 + pick(4);
    // Stops early once a truncation has emptied the file, since the other edits need a byte to
    // index.
    for (size_t e = 0; e < edits && !file.empty(); ++e) {
        switch (random() % 7) {
            case 0: file[pick(file.size())] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            case 1: file[pick(file.size())] = EdgeBytes[pick(std::size(EdgeBytes))]; break;
            case 2: file[pick(file.size())] = static_cast<uint8_t>(random()); break;
            case 3: {
                // Kept to the first 64 bytes, where header fields tend to be. If four bytes do not
                // fit there, the edit is spent without a change.
                const size_t at = pick(std::min<size_t>(file.size(), 64));
                if (at + 4 > file.size()) break;
                const uint32_t v = EdgeWords[pick(std::size(EdgeWords))];
                if (random() % 2)
                    StoreU32LE(&file[at], v);
                else
                    StoreU32BE(&file[at], v);
                break;
            }
            case 4: file.resize(pick(file.size() + 1)); break;
            case 5:
                for (size_t n = 1 + pick(16); n > 0; --n) file.push_back(static_cast<uint8_t>(random()));
                break;
            default: {
                const size_t from = pick(file.size()), length = std::min(pick(32) + 1, file.size() - from);
                // Copied out first, because a vector cannot insert a range of its own elements:
                // the insertion may move them. The original stays, so the block ends up
                // duplicated.
                const std::vector<uint8_t> block(file.begin() + static_cast<std::ptrdiff_t>(from),
                                                 file.begin() + static_cast<std::ptrdiff_t>(from + length));
                file.insert(file.begin() + static_cast<std::ptrdiff_t>(pick(file.size() + 1)), block.begin(),
                            block.end());
                break;
            }
        }
    }
    return file;
}

}  // namespace zamo::test
