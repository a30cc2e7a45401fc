/*
 * Paints one dab of a brush that trades paint with the layer, and dries the layer's wetness by
 * elapsed time. ApplyWetPaintDab copies the area around the previous and current positions, then
 * walks the pixels under the brush once. A painted pixel samples that copy at its own position
 * minus the motion, feeds what it picks up to the reservoir and lanes, smudges it onto the target,
 * then lays the lane colour on top. Under an opacity cap, smudge and deposit share one per-pixel
 * allowance in state.Accumulation, which carries over between dabs.
 */
#include "brush/WetPaint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::WetPaint {

namespace {

struct Channels {
    uint8_t R;
    uint8_t G;
    uint8_t B;
    uint8_t A;
};

// The low byte is R, the order in which StyleMath::PackValues results and
// DabOps::MixPigmentsValues results are read here.
Channels Unpack(uint32_t packed) {
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
            static_cast<uint8_t>(packed >> 24)};
}

// The four pixels around (x, y) in snapshot coordinates with their bilinear
// weights, and each pixel's index in the snapshot (none when outside).
struct Bilinear {
    std::array<int64_t, 4> Index{-1, -1, -1, -1};
    float Fx = 0.0f;
    float Fy = 0.0f;

    // Pixels sit at whole coordinates, with no half-pixel offset, matching dx = j - x in the dab
    // loop. A column u of 2.25 gives x0 = 2 and Fx = 0.25, so columns 2 and 3 weigh 0.75 and 0.25.
    // A non-finite position leaves all four indices at -1.
    Bilinear(const Snapshot& s, float x, float y) {
        const float u = x - static_cast<float>(s.OriginX);
        const float v = y - static_cast<float>(s.OriginY);
        if (!std::isfinite(u) || !std::isfinite(v)) return;
        const float fx0 = std::floor(u);
        const float fy0 = std::floor(v);
        Fx = u - fx0;
        Fy = v - fy0;
        const int64_t x0 = SaturateToInt64(fx0);
        const int64_t y0 = SaturateToInt64(fy0);
        for (int32_t n = 0; n < 4; ++n) {
            // Bit 0 of n picks the column and bit 1 the row, so the order is top left, top right,
            // bottom left, bottom right. Mix relies on that order.
            const int64_t px = x0 + (n & 1);
            const int64_t py = y0 + (n >> 1);
            if (px >= 0 && py >= 0 && px < s.Width && py < s.Height) Index[static_cast<size_t>(n)] = py * s.Width + px;
        }
    }

    // (c00 (1 - fx) + c10 fx) (1 - fy) + (c01 (1 - fx) + c11 fx) fy.
    float Mix(const std::array<float, 4>& c) const {
        return (c[0] * (1.0f - Fx) + c[1] * Fx) * (1.0f - Fy) + (c[2] * (1.0f - Fx) + c[3] * Fx) * Fy;
    }
};

}  // namespace

// The box spans both positions because pixels under the current dab read around the previous one.
// An empty box or target returns a snapshot of zero size, which the samplers read as transparent
// and dry.
Snapshot SnapshotRegion(std::span<const uint8_t> pixels, std::span<const uint8_t> wetness, int32_t width,
                        int32_t height, float x, float y, float previousX, float previousY, float radius) {
    Snapshot s;
    const auto bound = [](float v) { return SaturatingCast<int32_t>(v); };
    const int32_t x0 = bound(std::max(0.0f, std::min(x, previousX) - radius));
    const int32_t x1 = bound(std::min(static_cast<float>(width - 1), std::max(x, previousX) + radius));
    const int32_t y0 = bound(std::max(0.0f, std::min(y, previousY) - radius));
    const int32_t y1 = bound(std::min(static_cast<float>(height - 1), std::max(y, previousY) + radius));
    s.OriginX = x0;
    s.OriginY = y0;
    if (x1 < x0 || y1 < y0 || width <= 0 || height <= 0) return s;
    s.Width = x1 - x0 + 1;
    s.Height = y1 - y0 + 1;
    const size_t w = static_cast<size_t>(s.Width);
    // Zero-filled first, since copyRows may stop early and what it leaves must read as
    // transparent.
    s.Pixels.assign(w * static_cast<size_t>(s.Height) * 4, 0);
    if (!wetness.empty()) s.Wetness.assign(w * static_cast<size_t>(s.Height), 0);

    // Copies count bytes (per pixel) of each row, stopping at the source's end.
    const auto copyRows = [&](std::span<const uint8_t> source, std::vector<uint8_t>& into, size_t bytes) {
        for (int32_t row = 0; row < s.Height; ++row) {
            const size_t from =
                (static_cast<size_t>(y0 + row) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * bytes;
            // Offsets grow with the row, so once one row starts past the end, the later ones do
            // too.
            if (from >= source.size()) break;
            const size_t count = std::min(w * bytes, source.size() - from);
            std::copy_n(source.data() + from, count, into.data() + static_cast<size_t>(row) * w * bytes);
        }
    };
    copyRows(pixels, s.Pixels, 4);
    if (!wetness.empty()) copyRows(wetness, s.Wetness, 1);
    return s;
}

// Colours are weighted by alpha before mixing and divided by the mixed alpha afterwards, so
// transparent neighbours do not darken the result. Halfway between opaque red and a transparent
// pixel, R mixes to 127.5 and alpha to 0.5, which gives back R = 255 at half alpha.
uint32_t SampleSnapshot(const Snapshot& snapshot, float x, float y) {
    const Bilinear at(snapshot, x, y);
    std::array<float, 4> r{};
    std::array<float, 4> g{};
    std::array<float, 4> b{};
    std::array<float, 4> a{};
    for (size_t n = 0; n < 4; ++n) {
        if (at.Index[n] < 0) continue;
        const uint8_t* p = snapshot.Pixels.data() + static_cast<size_t>(at.Index[n]) * 4;
        a[n] = ByteUnitTable[p[3]];
        r[n] = static_cast<float>(p[0]) * a[n];
        g[n] = static_cast<float>(p[1]) * a[n];
        b[n] = static_cast<float>(p[2]) * a[n];
    }
    const float alpha = Clamp01(at.Mix(a));
    // Also keeps the divisions below away from a zero alpha.
    if (!(alpha > 0.000001f)) return 0;
    return StyleMath::PackValues(RoundToByte(at.Mix(r) / alpha), RoundToByte(at.Mix(g) / alpha),
                                 RoundToByte(at.Mix(b) / alpha), RoundToByte(255.0f * alpha));
}

float SampleSnapshotWetness(const Snapshot& snapshot, float x, float y) {
    if (snapshot.Wetness.empty()) return 0.0f;
    const Bilinear at(snapshot, x, y);
    std::array<float, 4> w{};
    for (size_t n = 0; n < 4; ++n) {
        if (at.Index[n] >= 0) w[n] = ByteUnitTable[snapshot.Wetness[static_cast<size_t>(at.Index[n])]];
    }
    return at.Mix(w);
}

// A plain per-channel blend, unlike the pigment mixing used for pickup: lane 200, reservoir 100
// and weight 0.25 give 125. The top byte stays 0, so callers must take their alpha from elsewhere.
uint32_t SelectLaneColorValues(const WetPaintState& state, int32_t lane, float streakWeight) {
    const DabOps::Rgb& reservoir = state.Reservoir;
    if (state.Lanes.empty()) return StyleMath::PackValues(reservoir[0], reservoir[1], reservoir[2], 0);
    const auto last = static_cast<int32_t>(state.Lanes.size()) - 1;
    const DabOps::Rgb& colour = state.Lanes[static_cast<size_t>(std::clamp(lane, 0, last))].Color;
    const float w = std::clamp(streakWeight, 0.0f, 1.0f);
    const auto channel = [&](size_t c) {
        return RoundToByte(static_cast<float>(colour[c]) * w + static_cast<float>(reservoir[c]) * (1.0f - w));
    };
    return StyleMath::PackValues(channel(0), channel(1), channel(2), 0);
}

void ApplyWetPaintDab(const DabOps::DabTarget& target, std::vector<uint8_t>& wetnessMap, std::span<uint8_t> heightmap,
                      WetPaintState& state, const WetDab& dab) {
    const float p = dab.Pressure;
    // The radius shrinks with pressure on top of the pipeline's diameter.
    const float r = dab.Diameter * p * 0.5f;
    // Written as a negated comparison so that a NaN radius is rejected as well.
    if (!(r >= 0.5f) || !target.IsPaintable()) return;
    if (!StyleMath::Finite(dab.X, dab.Y, r) || !std::isfinite(dab.PreviousX) || !std::isfinite(dab.PreviousY)) return;
    const int32_t width = target.Width;
    const int32_t height = target.Height;
    const float x = dab.X;
    const float y = dab.Y;
    const float deposit = std::clamp(dab.ColorDeposit, 0.0f, 1.0f);
    const float pickup = std::clamp(dab.Pickup, 0.0f, 1.0f);
    const float mix = std::clamp(dab.Mix, 0.0f, 1.0f);
    const float hardness = std::clamp(dab.Hardness, 0.0f, 1.0f);
    const float opacity = std::clamp(dab.Opacity, 0.0f, 1.0f);
    const bool capped = opacity < 0.999f;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Cleared only when too small, so what earlier dabs of the stroke laid still counts against
    // the cap.
    if (capped && state.Accumulation.size() < pixelCount) state.Accumulation.assign(pixelCount, 0);
    // A map shorter than the layer cannot be trusted: it counts as absent,
    // and is replaced when the brush lays wetness.
    if (wetnessMap.size() < pixelCount && state.Wetness > 0.0f) wetnessMap.assign(pixelCount, 0);
    // Taken after the assign above, which may reallocate. The map must not be resized while this
    // pointer is in use; null switches off every wetness step below.
    uint8_t* wet = wetnessMap.size() >= pixelCount ? wetnessMap.data() : nullptr;

    const Snapshot snapshot =
        SnapshotRegion(target.Pixels, wet ? std::span<const uint8_t>(wetnessMap) : std::span<const uint8_t>(), width,
                       height, x, y, dab.PreviousX, dab.PreviousY, r);
    const float mx = x - dab.PreviousX;
    const float my = y - dab.PreviousY;
    // Faster motion shows the lanes more and the reservoir less. With StreakPreservation at 1, a
    // 25 pixel move gives 0.5 * 0.85 + 0.15 = 0.575; without motion the weight is 0.15.
    const float streak = std::min(1.0f, std::sqrt(mx * mx + my * my) / 50.0f) * dab.StreakPreservation * 0.85f + 0.15f;
    const auto laneCount = static_cast<int32_t>(state.Lanes.size());
    // The lane under a column: t in 0..1 across the brush, left to right.
    const auto laneAt = [](float t, int32_t count) {
        // Stopping just short of 1 keeps the right edge in the last lane: with 4 lanes, t = 1
        // gives 3.999996 and so lane 3.
        return std::min(count - 1, SaturatingCast<int32_t>(std::clamp(t, 0.0f, 0.999999f) * static_cast<float>(count)));
    };

    const StyleMath::Span columns = StyleMath::ClippedSpan(x - r, x + r, width);
    const StyleMath::Span rows = StyleMath::ClippedSpan(y - r, y + r, height);
    // The visiting order affects the result: pickup changes the reservoir and lanes as it goes,
    // and later pixels deposit those changed colours. The rows therefore cannot be split among
    // threads as they stand.
    for (int32_t i = rows.First; i <= rows.Last; ++i) {
        const float dy = static_cast<float>(i) - y;
        for (int32_t j = columns.First; j <= columns.Last; ++j) {
            const float dx = static_cast<float>(j) - x;
            const float d2 = dx * dx + dy * dy;
            if (!(d2 < r * r)) continue;
            const float v = std::clamp(std::sqrt(d2) / r, 0.0f, 1.0f);
            // An inverted smoothstep raised to 1 - hardness. Halfway out (v = 0.5) the base is
            // 0.5, so hardness 0 gives 0.5, hardness 0.5 about 0.71, and hardness 1 is flat up to
            // the rim.
            float g = hardness >= 1.0f ? 1.0f : std::pow(1.0f - v * v * (3.0f - 2.0f * v), 1.0f - hardness);
            if (!(g > 0.0f)) continue;
            const size_t index = static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j);
            const float m = StyleMath::MaskFactor(target.Mask, index);
            if (!(m > 0.0f)) continue;
            g *= m;
            uint8_t* pixel = target.Pixels.data() + index * 4;
            const bool hasHeight = index < heightmap.size();

            // Only alpha is scaled, the colour bytes stay. Height falls at half the rate: with g *
            // p = 0.5, alpha 200 becomes 100 and height 200 becomes 150. The continue leaves the
            // reservoir, lanes and accumulation untouched.
            if (dab.Eraser) {
                const float keep = 1.0f - g * p;
                pixel[3] = RoundToByte(ByteUnitTable[pixel[3]] * keep * 255.0f);
                if (wet) wet[index] = RoundToByte(ByteUnitTable[wet[index]] * keep * 255.0f);
                if (hasHeight)
                    heightmap[index] = RoundToByte(static_cast<float>(heightmap[index]) * (1.0f - g * p * 0.5f));
                continue;
            }

            // The paint that lay where this part of the brush was one dab earlier.
            const float sx = static_cast<float>(j) - mx;
            const float sy = static_cast<float>(i) - my;
            const Channels c = Unpack(SampleSnapshot(snapshot, sx, sy));
            float q = SampleSnapshotWetness(snapshot, sx, sy);
            const float a = ByteUnitTable[c.A];
            // Dry paint normally yields nothing. A brush that deposits no colour treats it as wet
            // in proportion to its alpha, and one that does deposit gets only the Smear share of
            // that.
            if (deposit <= 0.0f && q <= 0.0f) {
                q = a;
            } else if (q <= 0.0f && dab.Smear > 0.0f) {
                q = a * dab.Smear;
            }
            const float picked = q * a * pickup * g * p;
            const float t = (dx / r + 1.0f) * 0.5f;
            // The strength of pigment mixing for both lane and smudge, equal to what MixReservoir
            // derives from mix and picked. Picked 0.4 with mix 0.5 gives 0.2.
            const float k = std::clamp(picked * mix, 0.0f, 1.0f);

            // Tinting the brush takes twice the pickup that smudging does, so between 0.005 and
            // 0.01 paint is moved without changing the brush's colours.
            if (picked > 0.01f) {
                state.MixReservoir(c.R, c.G, c.B, mix, picked);
                if (laneCount > 0) {
                    DabOps::Rgb& lane = state.Lanes[static_cast<size_t>(laneAt(t, laneCount))].Color;
                    const Channels mixed =
                        Unpack(DabOps::MixPigmentsValues(lane[0], lane[1], lane[2], c.R, c.G, c.B, k));
                    lane = {mixed.R, mixed.G, mixed.B};
                }
            }

            if (picked > 0.005f) {
                float share = 1.0f;
                if (capped) {
                    const float laid = ByteUnitTable[state.Accumulation[index]];
                    share = std::max(0.0f, opacity - laid);
                    // Scales the smudge to the room left under the cap. With opacity 0.5, 0.4
                    // already laid and 0.3 picked, the room is 0.1, so share is 1/3 and the total
                    // ends at about 0.5. Comparing first also avoids dividing by zero.
                    share = picked > share ? share / picked : 1.0f;
                    state.Accumulation[index] = RoundToByte(std::clamp(laid + picked * share, 0.0f, 1.0f) * 255.0f);
                }
                Channels smudge = c;
                // A transparent pixel's colour bytes carry no paint, so they must not tint the
                // smudge.
                if (ByteUnitTable[pixel[3]] > 0.000001f) {
                    smudge = Unpack(DabOps::MixPigmentsValues(pixel[0], pixel[1], pixel[2], c.R, c.G, c.B, k));
                }
                StyleMath::BlendPixel(pixel, smudge.R, smudge.G, smudge.B, RoundToByte(share * picked * 255.0f));
            }

            // Load stays constant within a dab; it falls through WetPaintState::Deplete.
            const float load = g * state.Load * p;
            if (load > 0.01f) {
                const Channels colour = Unpack(SelectLaneColorValues(state, laneAt(t, std::max(1, laneCount)), streak));
                const float full = std::min(255.0f, load * deposit * 255.0f);
                const float amount = std::isnan(full) ? 0.0f : full;
                uint8_t alpha;
                if (capped) {
                    const auto n = static_cast<float>(static_cast<int32_t>(amount));
                    const float share = n / 255.0f;
                    // Read again because the smudge above may have used up part of the allowance.
                    // With 0.3 laid, opacity 0.5 and n = 127, f is about 0.4, so alpha becomes 51.
                    const float laid = ByteUnitTable[state.Accumulation[index]];
                    float f = std::max(0.0f, opacity - laid);
                    f = share > f ? f / share : 1.0f;
                    alpha = RoundToByte(n * f);
                    state.Accumulation[index] = RoundToByte(std::clamp(f * share + laid, 0.0f, 1.0f) * 255.0f);
                } else {
                    alpha = ClampToByte(amount);
                }
                StyleMath::BlendPixel(pixel, colour.R, colour.G, colour.B, alpha);
            }

            if (wet) {
                const float w = ByteUnitTable[wet[index]];
                // Fills a share of the remaining dryness, so wetness approaches 1 without passing
                // it: 0.5 with an addition of 0.4 gives 0.7.
                wet[index] =
                    RoundToByte(((1.0f - w) * std::min(1.0f, g * state.Wetness * p * 0.8f + picked) + w) * 255.0f);
            }
            if (dab.PaintThickness > 0.0f && hasHeight) {
                heightmap[index] = ClampToByte(
                    std::min(255.0f, static_cast<float>(heightmap[index]) + dab.PaintThickness * p * g * 255.0f));
            }
        }
    }
}

WetnessDecay DecayWetnessMap(std::span<uint8_t> map, int64_t lastUpdate, float halfLife, const IWallClock& clock) {
    // The negated test also stops a NaN half-life, and a zero one never reaches the division
    // below.
    if (!(halfLife > 0.0f) || map.empty()) return {lastUpdate, 0.0f};
    const int64_t now = clock.UnixMilliseconds();
    // A clock that was set back changes nothing and keeps the stored time.
    if (now <= lastUpdate) return {lastUpdate, 0.0f};
    // Subtracted in double: far-apart times must not overflow.
    const auto seconds = static_cast<float>(static_cast<double>(now) - static_cast<double>(lastUpdate)) / 1000.0f;
    // 0.6931472 is ln 2, so each half-life halves the map: 20 seconds at a half-life of 10 give f
    // = 0.25, and a byte of 200 becomes 50.
    const float f = std::exp(-0.6931472f * seconds / halfLife);
    for (uint8_t& b : map) {
        if (b == 0) continue;
        const float v = static_cast<float>(b) * f;
        b = v < 0.5f ? 0 : RoundToByte(v);
    }
    return {now, f};
}

}  // namespace zamo::WetPaint
