#include "filter/WaveletOps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::WaveletOps {

namespace {

constexpr float Half = 0.70710677f;  // the square root of one half
constexpr int32_t ColumnBlock = 16;  // columns gathered per task, so rows are read whole cache lines at a time

// Pairs (a, c) of a line become sums in the first half and differences in
// the second; inverse undoes it. Each line is independent.
void ForwardLine(float* line, int32_t half, float* scratch) {
    for (int32_t j = 0; j < half; ++j) {
        const float a = line[2 * j], c = line[2 * j + 1];
        scratch[j] = (a + c) * Half;
        scratch[half + j] = (a - c) * Half;
    }
    std::copy_n(scratch, 2 * half, line);
}

void InverseLine(float* line, int32_t half, float* scratch) {
    for (int32_t j = 0; j < half; ++j) {
        const float low = line[j], high = line[half + j];
        scratch[2 * j] = (low + high) * Half;
        scratch[2 * j + 1] = (low - high) * Half;
    }
    std::copy_n(scratch, 2 * half, line);
}

// Runs op on each of the first `count` rows of the region, in parallel.
template <typename LineOp>
void EachRow(std::span<float> plane, int32_t stride, int32_t count, int32_t half, LineOp op) {
    ParallelFor(0, count, [&](int64_t begin, int64_t end) {
        std::vector<float> scratch(static_cast<size_t>(2 * half));
        for (int64_t y = begin; y < end; ++y) op(plane.data() + y * stride, half, scratch.data());
    });
}

// Runs op on each of the first `count` columns over `2 * half` rows: blocks
// of columns are copied out as contiguous lines, transformed, and put back.
template <typename LineOp>
void EachColumn(std::span<float> plane, int32_t stride, int32_t count, int32_t half, LineOp op) {
    const int32_t rows = 2 * half;
    const int64_t blocks = (count + ColumnBlock - 1) / ColumnBlock;
    ParallelFor(0, blocks, [&](int64_t begin, int64_t end) {
        std::vector<float> lines(static_cast<size_t>(rows) * ColumnBlock), scratch(static_cast<size_t>(rows));
        for (int64_t b = begin; b < end; ++b) {
            const int32_t x0 = static_cast<int32_t>(b) * ColumnBlock;
            const int32_t n = std::min(ColumnBlock, count - x0);
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t i = 0; i < n; ++i)
                    lines[static_cast<size_t>(i) * rows + y] = plane[static_cast<size_t>(y) * stride + x0 + i];
            for (int32_t i = 0; i < n; ++i) op(lines.data() + static_cast<size_t>(i) * rows, half, scratch.data());
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t i = 0; i < n; ++i)
                    plane[static_cast<size_t>(y) * stride + x0 + i] = lines[static_cast<size_t>(i) * rows + y];
        }
    });
}

float Soft(float v, float t) {
    if (v > t) return v - t;
    if (v < -t) return v + t;
    return 0;
}

}  // namespace

int32_t LevelCount(int32_t width, int32_t height, int32_t levels) {
    int32_t count = 1;
    while (width >= 4 && height >= 4 && count < levels) {
        width /= 2, height /= 2;
        ++count;
    }
    return count;
}

void ForwardHaar2D(std::span<float> plane, int32_t stride, int32_t width, int32_t height) {
    const int32_t hw = width / 2, hh = height / 2;
    if (hw == 0 || hh == 0) return;
    EachRow(plane, stride, 2 * hh, hw, ForwardLine);
    EachColumn(plane, stride, 2 * hw, hh, ForwardLine);
}

void InverseHaar2D(std::span<float> plane, int32_t stride, int32_t width, int32_t height) {
    const int32_t hw = width / 2, hh = height / 2;
    if (hw == 0 || hh == 0) return;
    EachColumn(plane, stride, 2 * hw, hh, InverseLine);
    EachRow(plane, stride, 2 * hh, hw, InverseLine);
}

void SoftThresholdDetailBands(std::span<float> plane, int32_t stride, int32_t width, int32_t height,
                              int32_t approximationWidth, int32_t approximationHeight, float threshold) {
    FilterSupport::ForEachRow(height, [&](int32_t y) {
        float* row = plane.data() + static_cast<size_t>(y) * stride;
        const int32_t from = y < approximationHeight ? approximationWidth : 0;
        for (int32_t x = from; x < width; ++x) row[x] = Soft(row[x], threshold);
    });
}

void DenoiseRgba(std::span<uint8_t> rgba, int32_t width, int32_t height, int32_t levels, float strength) {
    if (rgba.empty() || width < 2 || height < 2 || !(strength > 0)) return;
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return;
    const int32_t count = LevelCount(width, height, levels);
    const float threshold = strength * 25;
    const size_t pixels = static_cast<size_t>(width) * height;
    // Filled from the channel before use, so left uninitialised.
    const std::unique_ptr<float[]> storage(new float[pixels]);
    const std::span<float> plane(storage.get(), pixels);
    const size_t w = static_cast<size_t>(width);
    for (int channel = 0; channel < 3; ++channel) {
        FilterSupport::ForEachRow(height, [&](int32_t y) {
            for (size_t i = y * w; i < (y + 1) * w; ++i) plane[i] = rgba[4 * i + channel];
        });
        for (int32_t k = 0; k < count; ++k) ForwardHaar2D(plane, width, width >> k, height >> k);
        // Only the detail bands each level made are thresholded. An odd last
        // column or row of a level was never transformed: it holds pixel (or
        // coarser approximation) values, and thresholding it as detail would
        // darken a stripe along that edge.
        for (int32_t k = 0; k < count; ++k) {
            const int32_t hw = (width >> k) / 2, hh = (height >> k) / 2;
            SoftThresholdDetailBands(plane, width, 2 * hw, 2 * hh, hw, hh, threshold);
        }
        for (int32_t k = count - 1; k >= 0; --k) InverseHaar2D(plane, width, width >> k, height >> k);
        FilterSupport::ForEachRow(height, [&](int32_t y) {
            for (size_t i = y * w; i < (y + 1) * w; ++i)
                rgba[4 * i + channel] = static_cast<uint8_t>(std::clamp(plane[i], 0.0f, 255.0f) + 0.5f);
        });
    }
}

void ApplyWaveletDenoise(Layer& layer, const JsonValue* parameters) {
    int32_t scales = 2;
    float strength = 0.5f;
    if (const JsonValue* v = FilterSupport::FindKey("scales", parameters)) {
        if (!v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
        if (auto value = v->TryGetInt32()) scales = *value;
    }
    if (const JsonValue* v = FilterSupport::FindKey("strength", parameters)) {
        if (!v->IsNumber()) FilterSupport::ThrowWrongKind("Number", *v);
        if (auto value = v->TryGetFloat()) strength = *value;
    }
    scales = std::clamp(scales, 1, 5);
    strength = std::clamp(strength, 0.0f, 1.0f);
    DenoiseRgba(layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height), scales, strength);
}

}  // namespace zamo::WaveletOps
