#include "fx/Edt.h"

#include <algorithm>
#include <limits>

#include "core/Parallel.h"
#include "fx/FxMath.h"

namespace zamo::Edt {
namespace {

std::vector<float> Seeded(std::span<const uint8_t> mask, int32_t width, int32_t height, bool seedOnZero) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(mask, n, "mask");
    std::vector<float> field(n);
    for (size_t i = 0; i < n; ++i) field[i] = ((mask[i] == 0) == seedOnZero) ? 0.0f : Unreached;
    Edt2D(field, width, height);
    return field;
}

// Lines of a large field are transformed in parallel; each block of lines
// has its own scratch, and lines never share values, so the result does not
// depend on the split.
template <typename Line>
void ForLines(int32_t count, int32_t length, Line&& line) {
    const int64_t grain = std::max<int64_t>(1, 65536 / std::max(1, length));
    ParallelFor(
        0, count,
        [&](int64_t begin, int64_t end) {
            const size_t len = static_cast<size_t>(length);
            std::vector<float> buffer(len), d(len), z(len + 1);
            std::vector<int32_t> v(len);
            for (int64_t i = begin; i < end; ++i) line(static_cast<int32_t>(i), buffer, d, v, z);
        },
        grain);
}

}  // namespace

std::vector<float> EdtInside(std::span<const uint8_t> mask, int32_t width, int32_t height) {
    return Seeded(mask, width, height, true);
}

std::vector<float> EdtOutside(std::span<const uint8_t> mask, int32_t width, int32_t height) {
    return Seeded(mask, width, height, false);
}

void Edt2D(std::span<float> field, int32_t width, int32_t height) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(field, n, "field");
    if (n == 0) return;
    const size_t w = static_cast<size_t>(width);
    ForLines(width, height, [&](int32_t x, std::vector<float>& line, auto& d, auto& v, auto& z) {
        for (int32_t y = 0; y < height; ++y) line[static_cast<size_t>(y)] = field[static_cast<size_t>(x) + w * y];
        Edt1D(line, height, d, v, z);
        for (int32_t y = 0; y < height; ++y) field[static_cast<size_t>(x) + w * y] = line[static_cast<size_t>(y)];
    });
    ForLines(height, width, [&](int32_t y, std::vector<float>& line, auto& d, auto& v, auto& z) {
        float* row = field.data() + w * static_cast<size_t>(y);
        std::copy(row, row + w, line.begin());
        Edt1D(line, width, d, v, z);
        std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(w), row);
    });
}

void Edt1D(std::span<float> f, int32_t n, std::span<float> d, std::span<int32_t> v, std::span<float> z) {
    if (n <= 0) return;
    const size_t count = static_cast<size_t>(n);
    FxMath::RequireLength(f, count, "f");
    FxMath::RequireLength(d, count, "d");
    FxMath::RequireLength(v, count, "v");
    FxMath::RequireLength(z, count + 1, "z");
    constexpr float inf = std::numeric_limits<float>::infinity();
    int32_t k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    auto meet = [&](int32_t q, int32_t vk) {
        const float fq = static_cast<float>(q);
        const float fv = static_cast<float>(vk);
        return ((f[static_cast<size_t>(q)] + fq * fq) - (f[static_cast<size_t>(vk)] + fv * fv)) /
               (2.0f * fq - 2.0f * fv);
    };
    for (int32_t q = 1; q < n; ++q) {
        float s = meet(q, v[static_cast<size_t>(k)]);
        // z[0] is -infinity, so k never drops below 0 for finite values.
        while (k > 0 && s <= z[static_cast<size_t>(k)]) {
            --k;
            s = meet(q, v[static_cast<size_t>(k)]);
        }
        ++k;
        v[static_cast<size_t>(k)] = q;
        z[static_cast<size_t>(k)] = s;
        z[static_cast<size_t>(k) + 1] = inf;
    }
    k = 0;
    for (int32_t q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int32_t vk = v[static_cast<size_t>(k)];
        const float dq = static_cast<float>(q - vk);
        d[static_cast<size_t>(q)] = dq * dq + f[static_cast<size_t>(vk)];
    }
    std::copy(d.begin(), d.begin() + n, f.begin());
}

}  // namespace zamo::Edt
