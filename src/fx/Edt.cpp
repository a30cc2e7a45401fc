/*
 * Turns byte masks into squared distance fields by running one line transform over every column
 * and then every row of a float field. The mask functions share one helper that seeds the field
 * and passes it to Edt2D, which gathers columns into contiguous lines for Edt1D and then gives it
 * the rows directly. The columns must finish first, because the rows add their horizontal offsets
 * to the column results.
 */
#include "fx/Edt.h"

#include <algorithm>
#include <limits>

#include "fx/FxMath.h"
#include "fx/ScratchBuffers.h"

namespace zamo::Edt {
namespace {

std::vector<float> Seeded(std::span<const uint8_t> mask, int32_t width, int32_t height, bool seedOnZero) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(mask, n, "mask");
    std::vector<float> field = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    // With seedOnZero set the zero pixels become seeds, otherwise the nonzero ones do. The loop
    // writes every entry, since the buffer is requested with any contents.
    for (size_t i = 0; i < n; ++i) field[i] = ((mask[i] == 0) == seedOnZero) ? 0.0f : Unreached;
    Edt2D(field, width, height);
    return field;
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
    const size_t longest = static_cast<size_t>(std::max(width, height));
    // Columns a block at a time, gathered row by row into lines of their own;
    // then the rows. Lines never share values, so any split gives the same.
    FxMath::ForColumnBlocks(width, height, [&](int32_t x0, int32_t x1) {
        const size_t count = static_cast<size_t>(x1 - x0), h = static_cast<size_t>(height);
        std::vector<float> lines(count * h), d(longest), z(longest + 1);
        std::vector<int32_t> v(longest);
        for (size_t y = 0; y < h; ++y)
            for (size_t i = 0; i < count; ++i) lines[i * h + y] = field[static_cast<size_t>(x0) + i + w * y];
        for (size_t i = 0; i < count; ++i) Edt1D(std::span(lines).subspan(i * h, h), height, d, v, z);
        for (size_t y = 0; y < h; ++y)
            for (size_t i = 0; i < count; ++i) field[static_cast<size_t>(x0) + i + w * y] = lines[i * h + y];
    });
    // A seed at (0, 0) has left 16 at (0, 4) after the columns; the row pass adds 3 x 3, so pixel
    // (3, 4) ends at 25.
    FxMath::ForRows(height, width, [&](int32_t y) {
        thread_local std::vector<float> d, z;
        thread_local std::vector<int32_t> v;
        d.resize(longest), z.resize(longest + 1), v.resize(longest);
        Edt1D(field.subspan(w * static_cast<size_t>(y), w), width, d, v, z);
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
    // Where the parabolas rooted at q and vk cross; q is the larger in both calls, so the divisor
    // is positive. For f = {0, Unreached, 0} the root at 1 is dropped and roots 0 and 2 meet at 4
    // / 4 = 1.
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
        // This infinite end stops the search in the second loop at the last parabola, hence the n
        // + 1 entries of z.
        z[static_cast<size_t>(k) + 1] = inf;
    }
    k = 0;
    for (int32_t q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int32_t vk = v[static_cast<size_t>(k)];
        const float dq = static_cast<float>(q - vk);
        d[static_cast<size_t>(q)] = dq * dq + f[static_cast<size_t>(vk)];
    }
    // Later positions still read f at their roots, so the results wait in d until the loop is
    // done.
    std::copy(d.begin(), d.begin() + n, f.begin());
}

}  // namespace zamo::Edt
