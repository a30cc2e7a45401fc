#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "document/Layer.h"

namespace zamo {

// Fills the holes of a raster layer with the LaMa network (512 x 512 RGB and
// mask in, RGB out) run locally through ONNX Runtime: one tile centred on a
// hole up to 448 pixels across, else overlapping tiles every 384 pixels
// blended with a sine window. The model file lama.onnx is not shipped.
namespace LamaInpaintOps {

// Where lama.onnx is looked for besides an explicit path: the program's
// assets/models folder and the user's data folder. The working folder and
// the source tree are never searched, so starting the program from a
// downloaded folder cannot make it parse a model found there.
struct ModelLocations {
    std::filesystem::path ProgramFolder;
    std::filesystem::path UserDataFolder;
    static ModelLocations Default();
};

// The first existing of: modelPath, the program's assets/models/lama.onnx,
// the user data folder's models/lama.onnx; the program candidate when none
// exists.
std::filesystem::path ResolveModelPath(const std::optional<std::string>& modelPath,
                                       const ModelLocations& locations = ModelLocations::Default());

// True when the layer was filled or had no hole; false with LastError set
// when the model is missing or unfit, the sizes do not fit, or loading or
// running the network failed; the layer is then untouched.
bool TryInpaint(Layer& layer, std::span<const uint8_t> hole, const std::optional<std::string>& modelPath = std::nullopt,
                const ModelLocations& locations = ModelLocations::Default());

// The reason of the last false result of TryInpaint in this process.
std::optional<std::string> LastError();

}  // namespace LamaInpaintOps

}  // namespace zamo
