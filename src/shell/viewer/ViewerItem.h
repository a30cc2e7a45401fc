#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/RgbaImage.h"

namespace zamo {

// The viewer's three ways of showing a folder.
enum class ViewerDisplayMode : int32_t { Browser = 0, ImageView = 1, Fullscreen = 2 };

// One listed image file. Complete before it reaches the list; it changes
// only when the viewer itself rewrites the file, and says so.
struct ViewerItem {
    std::string FilePath;
    std::string FileName;
    uint32_t Width = 0;  // 0 until the file decoded
    uint32_t Height = 0;
    int64_t FileSizeBytes = 0;
    // The size alone, or "{w}×{h} • {size}" once decoded.
    std::string InfoSummary;
    // At most 160 pixels on the longer side; none when the file did not decode.
    std::shared_ptr<const RgbaImage> Thumbnail;
};

}  // namespace zamo
