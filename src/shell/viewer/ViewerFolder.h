#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/viewer/ViewerItem.h"

// The viewer's work on files that needs no user interface: which files it
// lists, how it words sizes and dates, and how one listed file becomes an item.
namespace zamo::ViewerFolder {

inline constexpr int32_t ThumbnailEdge = 160;

// The extension (any case) is one of the fifteen the viewer lists.
bool IsSupportedImagePath(const std::filesystem::path& path);
// The supported files directly in the folder, by name as a file manager
// lists them (FileNameOrder: img2 before img10, a.png before B.png).
// Throws the file system's error when the folder cannot be read.
std::vector<std::filesystem::path> ListSupportedImages(const std::filesystem::path& folder);
// "512 B", "12.3 KB", "4.56 MB".
std::string FormatFileSize(int64_t bytes);
// The size as FormatFileSize words it, in the current language ("12.3 Ko").
std::string LocalizedFileSize(int64_t bytes);
// The item's summary as MakeItem words it ("4×3 • 12.3 KB"), its size in the
// current language.
std::string LocalizedSummary(const ViewerItem& item);
// The size of a thumbnail: the image scaled by min(160/w, 160/h) when it is
// larger, each side rounded half to even and at least 1.
std::pair<int32_t, int32_t> ThumbnailSize(int32_t width, int32_t height);
// The file's item: its size, and its pixel size and thumbnail when it
// decodes. None when the file is gone or unreadable by the time it is read.
std::optional<ViewerItem> MakeItem(const std::filesystem::path& path);
// Gives the item the pixel size, summary and thumbnail of `image`, the
// file's pixels as decoded or as just written; its file size stays.
void DescribePixels(ViewerItem& item, const RgbaImage& image);
// The last-write time in local time as "MM/dd/yyyy HH:mm", or "-".
std::string FormatModifiedTime(const std::filesystem::path& path);

}  // namespace zamo::ViewerFolder
