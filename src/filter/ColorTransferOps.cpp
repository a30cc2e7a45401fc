/*
 * Recolours pixels so that the mean and spread of each Lab channel move towards six given
 * statistics. ApplyMatchColor reads those numbers and hands them to TransferInto, which measures
 * the selected pixels first and only then rewrites them, since the measurement must see the
 * unmodified colours. Both passes skip fully transparent pixels and use the same selection test,
 * so exactly the measured pixels are changed.
 */
#include "filter/ColorTransferOps.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/Layer.h"

namespace zamo::ColorTransferOps {

namespace {

double SrgbToLinear(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }
// Negative input, which out-of-gamut colours produce, takes the straight segment, so pow never
// gets a negative base and returns no NaN for it.
double LinearToSrgb(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }
double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }
// Undoes LabF by testing the cube against the same limit: 0.5 gives 0.125 by the cube, while
// 16/116 falls on the straight part and gives 0.
double LabFInverse(double t) {
    const double cube = t * t * t;
    return cube > 0.008856 ? cube : (t - 16.0 / 116.0) / 7.787;
}

// Pixels beyond the end of a short mask count as selected, as does everything when the mask is
// empty.
bool IsSelected(std::span<const uint8_t> mask, size_t i) { return mask.empty() || i >= mask.size() || mask[i] != 0; }

// Mean of squares minus squared mean, so one pass over the pixels is enough: 2 and 4 give 20/2 - 9
// = 1. Rounding can push a uniform channel slightly below zero, hence the check before the root. n
// must not be 0.
double Std(double n, double sumSq, double sum) {
    const double variance = sumSq / n - (sum / n) * (sum / n);
    return variance > 0 ? std::sqrt(variance) : 0;
}

// A practically flat channel has no spread to stretch, so factor 1 leaves it to be shifted only,
// and nothing is divided by almost zero.
double Scale(double sourceStd, double targetStd) { return targetStd > 1e-6 ? sourceStd / targetStd : 1; }

std::optional<double> TryRead(const JsonValue& parameters, std::string_view key) {
    const JsonValue* v = parameters.FindLast(key);
    if (!v || !v->IsNumber()) return std::nullopt;
    const auto d = v->TryGetDouble();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

}  // namespace

Lab SrgbToLab(uint8_t r8, uint8_t g8, uint8_t b8) {
    const double r = SrgbToLinear(r8 / 255.0), g = SrgbToLinear(g8 / 255.0), b = SrgbToLinear(b8 / 255.0);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    const double z = 0.0193339 * r + 0.119192 * g + 0.9503041 * b;
    // Dividing by the white point makes white come out at about L 100 with a and b near 0.
    // LabToSrgb multiplies by the same constants, so both must change together.
    const double fx = LabF(x / 0.95047), fy = LabF(y), fz = LabF(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

void LabToSrgb(double l, double a, double b, uint8_t* rgb) {
    l = std::clamp(l, 0.0, 100.0);
    a = std::clamp(a, -128.0, 127.0);
    b = std::clamp(b, -128.0, 127.0);
    const double fy = (l + 16) / 116, fx = a / 500 + fy, fz = fy - b / 200;
    const double x = 0.95047 * LabFInverse(fx), y = LabFInverse(fy), z = 1.08883 * LabFInverse(fz);
    const double linear[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                              -0.969266 * x + 1.8760108 * y + 0.041556 * z,
                              0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    for (int c = 0; c < 3; ++c) {
        // Out-of-gamut values are encoded as they are; the clamp takes them.
        const double encoded = std::round(LinearToSrgb(linear[c]) * 255.0);
        // The clamp would not replace a NaN, and converting one to uint8_t is undefined, so it
        // becomes 0.
        rgb[c] = static_cast<uint8_t>(std::isnan(encoded) ? 0 : std::clamp(encoded, 0.0, 255.0));
    }
}

LabStats ComputeMaskedStats(std::span<const uint8_t> rgba, std::span<const uint8_t> mask) {
    double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
    double n = 0;
    for (size_t i = 0; 4 * i + 3 < rgba.size(); ++i) {
        const uint8_t* p = rgba.data() + 4 * i;
        // Partly transparent pixels count with full weight; only alpha 0 is left out.
        if (p[3] == 0 || !IsSelected(mask, i)) continue;
        const Lab lab = SrgbToLab(p[0], p[1], p[2]);
        const double v[3] = {lab.L, lab.A, lab.B};
        for (int c = 0; c < 3; ++c) {
            sum[c] += v[c];
            sumSq[c] += v[c] * v[c];
        }
        ++n;
    }
    // Returning the default statistics avoids dividing by zero, and TransferInto recognises them
    // and stops.
    if (n == 0) return {};
    return {sum[0] / n, Std(n, sumSq[0], sum[0]), sum[1] / n, Std(n, sumSq[1], sum[1]),
            sum[2] / n, Std(n, sumSq[2], sum[2])};
}

LabStats ComputeLabStats(std::span<const uint8_t> rgba) { return ComputeMaskedStats(rgba, {}); }

bool TransferInto(std::span<uint8_t> rgba, std::span<const uint8_t> mask, const LabStats& source) {
    const LabStats target = ComputeMaskedStats(rgba, mask);
    if (rgba.size() < 4 || target == LabStats{}) return false;
    const double sL = Scale(source.LStd, target.LStd), sA = Scale(source.AStd, target.AStd),
                 sB = Scale(source.BStd, target.BStd);
    bool changed = false;
    for (size_t i = 0; 4 * i + 3 < rgba.size(); ++i) {
        uint8_t* p = rgba.data() + 4 * i;
        if (p[3] == 0 || !IsSelected(mask, i)) continue;
        const Lab lab = SrgbToLab(p[0], p[1], p[2]);
        uint8_t out[3];
        // Each channel is centred, scaled and moved to the new mean: L 60 with target mean 50 and
        // spread 10, and source mean 70 and spread 20, becomes 10 * 2 + 70 = 90.
        LabToSrgb((lab.L - target.LMean) * sL + source.LMean, (lab.A - target.AMean) * sA + source.AMean,
                  (lab.B - target.BMean) * sB + source.BMean, out);
        // The comparison must come before the copy, which would make both sides equal.
        changed |= !std::equal(out, out + 3, p);
        std::copy(out, out + 3, p);
    }
    return changed;
}

// All six statistics are required: one that is absent, not a number or not finite returns false
// with the layer untouched.
bool ApplyMatchColor(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    if (!parameters || !parameters->IsObject()) return false;
    double values[6];
    // This order is the order in which LabStats is filled below, mean before spread for each
    // channel.
    const char* keys[6] = {"l_mean", "l_std", "a_mean", "a_std", "b_mean", "b_std"};
    for (int k = 0; k < 6; ++k) {
        const auto v = TryRead(*parameters, keys[k]);
        if (!v) return false;
        values[k] = *v;
    }
    const LabStats source{values[0], values[1], values[2], values[3], values[4], values[5]};
    const bool changed = TransferInto(layer.Pixels, mask, source);
    // The flag is set only when a byte really changed, so a transfer without effect does not mark
    // the layer.
    if (changed) layer.Dirty = true;
    return changed;
}

}  // namespace zamo::ColorTransferOps
