#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "io/RgbaImage.h"

namespace zamo::test {

// "type: message" of what the call throws, or "no error"; the type is one
// of the system's failures the codecs raise, so tests can tell them apart.
template <class F>
std::string Failure(F&& call) {
    try {
        call();
    } catch (const ArgumentError& e) {
        return "argument(" + e.ParamName() + "): " + e.Message();
    } catch (const OverflowError& e) {
        return "overflow: " + e.Message();
    } catch (const ZamoException& e) {
        return "zamo: " + e.Message();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

// Bytes from text, for hand-made headers.
std::vector<uint8_t> Bytes(std::string_view text);

// A width x height image of `rgba` repeated.
std::vector<uint8_t> Solid(int width, int height, std::array<uint8_t, 4> rgba);

// The committed fixture under tests/data/io/codecs with the pixels it must
// decode to (the .rgba file of the same name).
struct CodecFixture {
    std::vector<uint8_t> File;
    std::vector<uint8_t> Pixels;
};
CodecFixture LoadCodecFixture(const std::string& name);

// ImageMagick's decoding of a file as 8-bit RGBA, when its convert program
// is installed; nullopt otherwise. `format` prefixes the file name ("TGA").
std::optional<std::vector<uint8_t>> DecodeWithImageMagick(std::span<const uint8_t> file, const std::string& format);
bool ImageMagickAvailable();

// One to four random edits of a file: bit flips, bytes set to edge values,
// 32-bit edge values over the header, truncation, appended noise, a copied
// block.
std::vector<uint8_t> Mutate(std::vector<uint8_t> file, std::mt19937& random);

}  // namespace zamo::test
