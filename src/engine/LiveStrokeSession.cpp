/*
 * Keeps the buffers a running stroke needs: a copy of the layer's pixels, a zeroed scratch and the
 * composite below the layer. BaselineOf and BelowUsable refuse a buffer that does not fit the
 * asking layer or canvas. Release keeps the allocation of the below composite, while Reset drops
 * it.
 */
#include "engine/LiveStrokeSession.h"

#include <algorithm>

namespace zamo {
namespace {

// A scratch buffer is never larger.
constexpr uint64_t kScratchLimit = 2147483646;

}  // namespace

void LiveStrokeSession::CaptureBaseline(const Layer& layer) {
    Live.Baseline.reset();
    ByteArrayPool::Lease lease = ByteArrayPool::Shared().Borrow(layer.Pixels.size());
    std::copy(layer.Pixels.begin(), layer.Pixels.end(), lease.Bytes().begin());
    Live.Baseline = std::move(lease);
    Live.BaselineGeneration = layer.ContentGeneration();
    Live.LayerId = layer.Id;
}

std::optional<std::span<const uint8_t>> LiveStrokeSession::BaselineOf(uint64_t layerId) const {
    if (!Live.Running() || Live.LayerId != layerId) return std::nullopt;
    return Live.BaselineBytes();
}

bool LiveStrokeSession::PrepareScratch(uint32_t width, uint32_t height) {
    // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, which would wrap in 32 bits.
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (bytes < 1 || bytes > kScratchLimit) {
        ReleaseScratch();
        return false;
    }
    if (!Scratch || Scratch->Bytes().size() < bytes) {
        ReleaseScratch();
        Scratch = ByteArrayPool::Shared().Borrow(static_cast<size_t>(bytes));
    }
    // A reused scratch still holds earlier paint and may be longer than asked, so just the
    // requested bytes are cleared.
    std::fill_n(Scratch->Bytes().begin(), bytes, uint8_t{0});
    ScratchActive = true;
    return true;
}

void LiveStrokeSession::ReleaseScratch() {
    Scratch.reset();
    ScratchActive = false;
}

std::span<uint8_t> LiveStrokeSession::ClearedBelowPixels(size_t bytes) {
    if (Below.Pixels.size() == bytes) {
        std::fill(Below.Pixels.begin(), Below.Pixels.end(), uint8_t{0});
    } else {
        Below.Pixels.assign(bytes, 0);
    }
    return Below.Pixels;
}

bool LiveStrokeSession::BelowUsable(int32_t layerCount, size_t canvasBytes) const {
    return Below.LayerIndex > 0 && Below.LayerIndex < layerCount && Below.Pixels.size() == canvasBytes;
}

void LiveStrokeSession::Release() {
    Live = LiveStroke{};
    ReleaseScratch();
    Wet.reset();
    // Index 0 fails BelowUsable, so the pixels stay allocated without passing for a valid
    // composite.
    Below.LayerIndex = 0;
}

void LiveStrokeSession::Reset() {
    Below = {};
    Release();
    BuildUp.clear();
    SketchTrail.clear();
}

}  // namespace zamo
