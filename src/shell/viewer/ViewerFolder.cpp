#include "shell/viewer/ViewerFolder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/FileNameOrder.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/RgbaImageOps.h"
#include "shell/i18n/I18nService.h"

namespace zamo::ViewerFolder {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 15> Extensions{".png", ".jpg", ".jpeg", ".webp", ".bmp", ".gif", ".tif", ".tiff",
                                                      ".tga", ".pnm", ".pbm",  ".pgm",  ".ppm", ".qoi", ".ico"};

}  // namespace

bool IsSupportedImagePath(const fs::path& path) {
    const std::string ext = path.extension().string();
    return std::any_of(Extensions.begin(), Extensions.end(),
                       [&](std::string_view known) { return EqualsIgnoreCase(ext, known); });
}

std::vector<fs::path> ListSupportedImages(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) continue;
        if (IsSupportedImagePath(entry.path())) files.push_back(entry.path());
    }
    // All of one folder: the names decide, as in the file manager.
    const FileNameOrder before;
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
        return before(a.filename().native(), b.filename().native());
    });
    return files;
}

namespace {

struct SizeParts {
    std::string Number;
    std::string_view Unit;
    // The unit's wording in the tables.
    std::string_view Key;
};

SizeParts SplitSize(int64_t bytes) {
    if (bytes < 1024) return {std::to_string(bytes), "B", "Viewer.SizeBytes"};
    if (bytes < 1048576) return {FormatFixed(static_cast<double>(bytes) / 1024.0, 1), "KB", "Viewer.SizeKilobytes"};
    return {FormatFixed(static_cast<double>(bytes) / 1048576.0, 2), "MB", "Viewer.SizeMegabytes"};
}

}  // namespace

std::string FormatFileSize(int64_t bytes) {
    const SizeParts size = SplitSize(bytes);
    return size.Number + " " + std::string(size.Unit);
}

std::string LocalizedFileSize(int64_t bytes) {
    const SizeParts size = SplitSize(bytes);
    return I18n::T(size.Key, size.Number);
}

std::string LocalizedSummary(const ViewerItem& item) {
    const std::string size = LocalizedFileSize(item.FileSizeBytes);
    return item.Width == 0 ? size : fmt::format("{}\u00D7{} \u2022 {}", item.Width, item.Height, size);
}

std::pair<int32_t, int32_t> ThumbnailSize(int32_t width, int32_t height) {
    if (width <= ThumbnailEdge && height <= ThumbnailEdge) return {width, height};
    const double s = std::min(double(ThumbnailEdge) / width, double(ThumbnailEdge) / height);
    auto side = [s](int32_t v) { return std::max(1, static_cast<int32_t>(std::nearbyint(v * s))); };
    return {side(width), side(height)};
}

std::optional<ViewerItem> MakeItem(const fs::path& path) {
    std::error_code error;
    const uintmax_t length = fs::file_size(path, error);
    if (error) return std::nullopt;
    ViewerItem item;
    item.FilePath = path.string();
    item.FileName = path.filename().string();
    item.FileSizeBytes = static_cast<int64_t>(length);
    item.InfoSummary = FormatFileSize(item.FileSizeBytes);
    try {
        DescribePixels(item, ImageCodecs::LoadRgbaFromPath(path));
    } catch (const std::exception&) {
        // Listed without pixels: the user still sees the file and its size.
    }
    return item;
}

void DescribePixels(ViewerItem& item, const RgbaImage& image) {
    if (image.Width <= 0 || image.Height <= 0) return;
    item.Width = static_cast<uint32_t>(image.Width);
    item.Height = static_cast<uint32_t>(image.Height);
    item.InfoSummary = fmt::format("{}\u00D7{} \u2022 {}", item.Width, item.Height, FormatFileSize(item.FileSizeBytes));
    const auto [w, h] = ThumbnailSize(image.Width, image.Height);
    item.Thumbnail = std::make_shared<const RgbaImage>(
        w != image.Width || h != image.Height ? RgbaImageOps::Resize(image.Rgba, image.Width, image.Height, w, h)
                                              : image);
}

std::string FormatModifiedTime(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error) return "-";
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "-";
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &local);
    return text;
}

}  // namespace zamo::ViewerFolder
