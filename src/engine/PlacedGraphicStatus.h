#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zamo {

enum class PlacedGraphicPlaceStatus : int32_t {
    Placed = 0,
    EmptySource = 1,
    UnsupportedSource = 2,
    DecodeFailed = 3,
    NoCanvas = 4,
    MissingLinkTarget = 5,
    UnreadableSource = 6,
};

enum class PlacedGraphicReplaceStatus : int32_t {
    Replaced = 0,
    MissingLayer = 1,
    Locked = 2,
    NotPlacedGraphic = 3,
    NoRenderTarget = 4,
    // Shared with the user interface; replacing never returns it.
    DegeneratePlacement = 5,
    UnsupportedSource = 6,
    DecodeFailed = 7,
};

enum class PlacedGraphicConvertStatus : int32_t {
    Converted = 0,
    MissingLayer = 1,
    Locked = 2,
    NotRasterLayer = 3,
    AlreadyPlacedGraphic = 4,
    EmptyRaster = 5,
};

enum class PlacedGraphicRasterizeStatus : int32_t {
    Rasterized = 0,
    MissingLayer = 1,
    NotPlacedGraphic = 2,
    Locked = 3,
    NoRenderedPixels = 4,
};

// A placed source decoded to straight RGBA; Recognised tells a damaged file
// of a known kind from data of a kind that is not drawn at all.
struct DecodedPlacedGraphicSource {
    bool Success = false;
    std::vector<uint8_t> Rgba;
    int32_t Width = 0, Height = 0;
    bool Recognised = false;
};

// A linked source read and decoded, waiting to be placed: Status is Placed
// when it may be, else the reason it may not.
struct PreparedLinkedPlacedGraphic {
    PlacedGraphicPlaceStatus Status = PlacedGraphicPlaceStatus::MissingLinkTarget;
    std::string FullPath;
    std::vector<uint8_t> Bytes;
    DecodedPlacedGraphicSource Decoded;
};

}  // namespace zamo
