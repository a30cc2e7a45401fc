/*
 * Finds a model file, keeps one loaded session for the process and runs it over tiles that cover
 * the hole. TryInpaint checks the file and the mask, obtains the session, validates its ports and
 * measures the hole's bounding box, then runs either one tile or a weighted grid. Tiles read from
 * an unchanged copy and write to a second one, which replaces the layer's pixels only after every
 * tile has succeeded. Failed checks and caught exceptions end in Fail, which stores the message
 * for LastError. One mutex guards the cached session, its path and that message.
 */
#include "vision/LamaInpaintOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "vision/InpaintInternal.h"
#include "vision/OnnxRuntime.h"
#include "vision/ProgramFolder.h"

namespace zamo::LamaInpaintOps {

namespace {

constexpr int64_t Tile = 512;
// Compared with each side of the hole's bounding box. A 448-pixel box centred in a 512 tile leaves
// about 32 pixels of context on each side.
constexpr int64_t SingleTileLimit = 448;
// Neighbouring tiles overlap by 512 - 384 = 128 pixels, which gives the blending its room.
constexpr int64_t TileStep = 384;
constexpr int64_t TileMargin = 32;
// A network of the LaMa kind weighs some hundred megabytes; a file far
// beyond that, or an empty one, is not such a model.
constexpr uintmax_t MaxModelBytes = uintmax_t{4} << 30;

std::mutex cacheLock;
std::shared_ptr<OnnxSession> cachedSession;
std::string cachedPath;
std::optional<std::string> lastError;

// The lock is held throughout loading, so concurrent callers wait instead of loading the model
// twice. The cache is keyed by path alone: a file replaced under the same path is not reloaded
// while its session is cached.
std::shared_ptr<OnnxSession> GetOrCreateSession(const std::filesystem::path& path) {
    const std::lock_guard guard(cacheLock);
    if (cachedSession && cachedPath == path.string()) return cachedSession;
    // A run still holding the old session keeps it until that run ends.
    cachedSession.reset();
    const auto runtime = OnnxRuntime::Load(OnnxRuntime::DefaultLibraryPath());
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
    // thread.
    const auto threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    cachedSession = runtime->CreateSession(path, threads);
    // Stored only once the session exists. If loading throws, cachedSession stays empty and the
    // next call tries again.
    cachedPath = path.string();
    return cachedSession;
}

// A declared dimension fits when the model leaves it open or names it.
bool ShapeFits(const std::vector<int64_t>& shape, std::initializer_list<int64_t> wanted) {
    if (shape.size() != wanted.size()) return false;
    size_t i = 0;
    for (const int64_t w : wanted) {
        // A negative size means open, so {-1, 3, 512, 512} fits {1, 3, 512, 512}, while a size of
        // 0 does not.
        if (shape[i] >= 0 && shape[i] != w) return false;
        ++i;
    }
    return true;
}

// The defaults never leave CheckModel, which throws unless both names were taken from the model.
struct InputNames {
    std::string Image = "image";
    std::string Mask = "mask";
};

// The image input is the one whose name holds "img" or "image", the mask
// the one holding "mask", in any letter case; a later match wins. The model
// must take two float inputs of the tile's shapes and give a float image.
InputNames CheckModel(const OnnxSession& session) {
    InputNames names;
    const OnnxSession::Port *image = nullptr, *mask = nullptr;
    for (const auto& input : session.Inputs()) {
        const std::string lower = ToLowerInvariant(input.Name);
        // The image test comes first, so an input named "image_mask" counts as the image.
        if (lower.find("img") != std::string::npos || lower.find("image") != std::string::npos) {
            names.Image = input.Name;
            image = &input;
        } else if (lower.find("mask") != std::string::npos) {
            names.Mask = input.Name;
            mask = &input;
        }
    }
    // The null tests must stay in front, since the later conditions dereference both pointers.
    if (!image || !mask || session.Inputs().size() != 2 || image->ElementType != 1 || mask->ElementType != 1 ||
        !ShapeFits(image->Shape, {1, 3, Tile, Tile}) || !ShapeFits(mask->Shape, {1, 1, Tile, Tile}))
        throw IoError("The model does not take a 1x3x512x512 image and a 1x1x512x512 mask.");
    // Only the first output is examined; further ones are accepted.
    if (session.Outputs().empty() || session.Outputs().front().ElementType != 1 ||
        !ShapeFits(session.Outputs().front().Shape, {1, 3, Tile, Tile}))
        throw IoError("The model does not give a 1x3x512x512 float image.");
    return names;
}

// Borrows the source pixels and the mask, so both must outlive the tiles that use it.
struct Frame {
    const uint8_t* Source;
    std::span<const uint8_t> Hole;
    int64_t W, H;
};

// Where a tile writes: straight into the output image, or into the sine-
// weighted sums over the hole's bounding box.
struct Sums {
    // One entry per bounding-box pixel, in rows of Bw. R, G and B hold colour times weight and
    // must be divided by Weight at the end.
    std::vector<float> R, G, B, Weight;
    int64_t MinX, MinY, Bw;
};

// Runs the network on the tile whose top left corner is (tx, ty) and writes hole pixels only. Both
// coordinates must be non-negative, because the write loops clip only at the right and bottom.
// With sums null the result goes straight into output; otherwise output is left alone.
void RunTile(const OnnxSession& session, const InputNames& names, const Frame& frame, int64_t tx, int64_t ty,
             std::vector<uint8_t>& output, Sums* sums) {
    constexpr int64_t plane = Tile * Tile;
    std::vector<OnnxTensor> inputs(2);
    inputs[0].Shape = {1, 3, Tile, Tile};
    inputs[0].Values.resize(3 * plane);
    inputs[1].Shape = {1, 1, Tile, Tile};
    inputs[1].Values.resize(plane);
    for (int64_t j = 0; j < Tile; ++j) {
        // Outside the image the edge pixels repeat.
        const int64_t sy = std::clamp<int64_t>(ty + j, 0, frame.H - 1);
        for (int64_t i = 0; i < Tile; ++i) {
            const int64_t sx = std::clamp<int64_t>(tx + i, 0, frame.W - 1);
            const int64_t s = sy * frame.W + sx;
            // The pixels are interleaved RGBA, while the tensor holds whole planes: red fills the
            // first 512 * 512 values, then green, then blue. Alpha is not passed on.
            for (int64_t c = 0; c < 3; ++c)
                inputs[0].Values[c * plane + j * Tile + i] = static_cast<float>(frame.Source[4 * s + c]) / 255.0f;
            inputs[1].Values[j * Tile + i] = frame.Hole[s] ? 1.0f : 0.0f;
        }
    }
    // The names must stand in the same order as the tensors in inputs.
    const std::string inputNames[] = {names.Image, names.Mask};
    const OnnxTensor result = session.Run(inputNames, inputs);
    // A model with open output dimensions passes CheckModel, so the real shape is known only here,
    // before the plane indexing relies on it.
    if (result.Shape != std::vector<int64_t>{1, 3, Tile, Tile})
        throw IoError("The model's output is not a 1x3x512x512 image.");
    // One range for the whole tile: a model giving 0..255 is recognised by
    // any value well above 1, so dark pixels of such a model are not taken
    // for 0..1 values and brightened.
    const float maxValue = *std::max_element(result.Values.begin(), result.Values.end());
    // A peak of 0.98 gives scale 255, a peak of 240 gives 1. The limit of 1.5 leaves room for a
    // 0..1 model that overshoots slightly.
    const float scale = maxValue > 1.5f ? 1.0f : 255.0f;
    for (int64_t j = 0; j < Tile && ty + j < frame.H; ++j) {
        const float wy = static_cast<float>(std::sin((j + 0.5) * std::numbers::pi / 512));
        for (int64_t i = 0; i < Tile && tx + i < frame.W; ++i) {
            const int64_t px = tx + i, py = ty + j, p = py * frame.W + px;
            if (!frame.Hole[p]) continue;
            const float r = result.Values[j * Tile + i] * scale;
            const float g = result.Values[plane + j * Tile + i] * scale;
            const float b = result.Values[2 * plane + j * Tile + i] * scale;
            if (sums) {
                // The window is near 1 at the tile's centre and about 0.003 at its edge. In a
                // corner the product is about 0.0000094, so the floor of 0.001 keeps the weight
                // above the threshold tested before the final division.
                const float w = std::max(0.001f, static_cast<float>(std::sin((i + 0.5) * std::numbers::pi / 512)) * wy);
                // Hole pixels lie within the bounding box by its definition, so the index stays in
                // range.
                const int64_t at = (py - sums->MinY) * sums->Bw + (px - sums->MinX);
                sums->R[at] += r * w;
                sums->G[at] += g * w;
                sums->B[at] += b * w;
                sums->Weight[at] += w;
            } else {
                output[4 * p] = RoundToByte(r);
                output[4 * p + 1] = RoundToByte(g);
                output[4 * p + 2] = RoundToByte(b);
                // Filled pixels become opaque whatever alpha they had.
                output[4 * p + 3] = 255;
            }
        }
    }
}

// Takes cacheLock, which is not recursive, so it must not be called while that lock is held. A
// later success does not clear the message.
bool Fail(std::string message) {
    const std::lock_guard guard(cacheLock);
    lastError = std::move(message);
    return false;
}

}  // namespace

ModelLocations ModelLocations::Default() {
    std::filesystem::path data;
    // An empty variable counts as unset. With neither variable usable, data stays empty.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::filesystem::path(home) / ".local/share";
    // An empty base is passed on as it is; appending "zamo" would yield a relative path, searched
    // from the working folder.
    return {zamo::ProgramFolder(), data.empty() ? data : data / "zamo"};
}

std::filesystem::path ResolveModelPath(const std::optional<std::string>& modelPath, const ModelLocations& locations) {
    std::vector<std::filesystem::path> candidates;
    // An explicit path is only the first candidate: if no regular file is there, the search goes
    // on with the others.
    if (modelPath && !modelPath->empty()) candidates.emplace_back(*modelPath);
    const auto program = locations.ProgramFolder / "assets/models/lama.onnx";
    candidates.push_back(program);
    if (!locations.UserDataFolder.empty()) candidates.push_back(locations.UserDataFolder / "models/lama.onnx");
    std::error_code ec;
    // The error_code overload makes an unreadable location count as missing instead of throwing.
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    return program;
}

std::optional<std::string> LastError() {
    const std::lock_guard guard(cacheLock);
    return lastError;
}

bool TryInpaint(Layer& layer, std::span<const uint8_t> hole, const std::optional<std::string>& modelPath,
                const ModelLocations& locations) {
    const std::filesystem::path path = ResolveModelPath(modelPath, locations);
    std::error_code ec;
    // Tested again because ResolveModelPath returns the program candidate even when no file
    // exists.
    if (!std::filesystem::is_regular_file(path, ec)) return Fail("lama.onnx was not found (" + path.string() + ").");
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes == 0 || bytes > MaxModelBytes) return Fail(path.string() + " is not a usable model file.");
    const int64_t w = layer.Width, h = layer.Height;
    if (w <= 0 || h <= 0 || InpaintDetail::FillablePixels(layer, hole) == 0)
        return Fail("The hole mask does not match the layer.");
    try {
        const std::shared_ptr<OnnxSession> session = GetOrCreateSession(path);
        const InputNames names = CheckModel(*session);
        int64_t minX = w, minY = h, maxX = -1, maxY = -1;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                if (hole[y * w + x]) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        // maxX is still -1 when no flag was set. The model has been loaded and checked by then, so
        // an unfit model fails even for an empty hole.
        if (maxX < 0) return true;
        const std::vector<uint8_t> source = InpaintDetail::CopyPixels(layer, size_t(w * h));
        std::vector<uint8_t> output = source;
        const Frame frame{source.data(), hole, w, h};
        const int64_t bw = maxX - minX + 1, bh = maxY - minY + 1;
        // Shifts a tile back inside the image: at width 1000 a start of 700 becomes 488. Images
        // narrower than 512 get 0, and RunTile repeats their edge pixels.
        const auto origin = [](int64_t v, int64_t size) {
            return std::clamp<int64_t>(v, 0, std::max<int64_t>(0, size - Tile));
        };
        if (bw <= SingleTileLimit && bh <= SingleTileLimit) {
            // For a hole in columns 600 to 699 of a 1000-pixel width the centre is 649, so the
            // tile starts at 393.
            RunTile(*session, names, frame, origin((minX + maxX) / 2 - 256, w), origin((minY + maxY) / 2 - 256, h),
                    output, nullptr);
        } else {
            const auto n = static_cast<size_t>(bw * bh);
            Sums sums{std::vector<float>(n),
                      std::vector<float>(n),
                      std::vector<float>(n),
                      std::vector<float>(n),
                      minX,
                      minY,
                      bw};
            // A hole in columns 100 to 899 of a 2000-pixel width gives starts 68, 452 and 836. In
            // a 900-pixel width the last two both clamp to 388; the repeated tile adds to colours
            // and weights alike, so the division still gives an average.
            for (int64_t y = std::max<int64_t>(minY - TileMargin, 0); y < std::min(maxY + TileMargin, h); y += TileStep)
                for (int64_t x = std::max<int64_t>(minX - TileMargin, 0); x < std::min(maxX + TileMargin, w);
                     x += TileStep) {
                    const int64_t tx = origin(x, w), ty = origin(y, h);
                    bool any = false;
                    // The search stops at the first hole pixel; a tile without one would cost a
                    // network run and write nothing.
                    for (int64_t yy = ty; yy < std::min(ty + Tile, h) && !any; ++yy)
                        for (int64_t xx = tx; xx < std::min(tx + Tile, w) && !any; ++xx) any = hole[yy * w + xx];
                    if (any) RunTile(*session, names, frame, tx, ty, output, &sums);
                }
            for (int64_t py = minY; py <= maxY; ++py)
                for (int64_t px = minX; px <= maxX; ++px) {
                    const int64_t p = py * w + px;
                    if (!hole[p]) continue;
                    const int64_t i = (px - minX) + (py - minY) * bw;
                    // Guards the division; a pixel without weight keeps its source colour.
                    if (sums.Weight[i] > 0.00001f) {
                        output[4 * p] = RoundToByte(sums.R[i] / sums.Weight[i]);
                        output[4 * p + 1] = RoundToByte(sums.G[i] / sums.Weight[i]);
                        output[4 * p + 2] = RoundToByte(sums.B[i] / sums.Weight[i]);
                    }
                    output[4 * p + 3] = 255;
                }
        }
        InpaintDetail::ReplacePixels(layer, std::move(output));
        return true;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace zamo::LamaInpaintOps
