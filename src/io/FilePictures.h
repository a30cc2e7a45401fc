#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace zamo {

// What the several pictures of a file are: an animation's frames (GIF,
// WebP), an icon's sizes (ICO), a document's pages (TIFF). The editor opens
// the first picture of such a file, or the icon's best one, and a flat save
// writes one picture.
enum class PictureKind { Frames, Sizes, Pages };

struct FilePictures {
    PictureKind Kind = PictureKind::Frames;
    int32_t Count = 1;
};

namespace FilePictureCount {

// The kind of pictures a file of that extension (without its dot, any case)
// can hold several of; none for the formats that hold one.
std::optional<PictureKind> KindOf(std::string_view extension);

// How many pictures the file's bytes hold, read from its structure without
// decoding any; none for an extension of one picture. A file that breaks
// off counts the pictures before the break, and at least one.
std::optional<FilePictures> Count(std::span<const uint8_t> bytes, std::string_view extension);

// The same for the file at the path, its kind by its extension; none also
// when there is no such file or it cannot be read.
std::optional<FilePictures> CountInFile(const std::filesystem::path& path);

}  // namespace FilePictureCount
}  // namespace zamo
