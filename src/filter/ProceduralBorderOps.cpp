/*
 * Paints decorative borders into a band along the layer's edges. Each motif reads its size and
 * colours from the parameters, then passes a function to Run, which calls it with a Spot and the
 * pixel's four bytes. A motif decides from the depth into the band, the position along the
 * perimeter or the plain coordinates, and keeps no state between pixels, so rows can run in
 * parallel. ApplyOrnateCornerFrame walks the layer itself because it also paints beyond the band.
 * Halftone, lace and wave leave some band pixels untouched.
 */
#include "filter/ProceduralBorderOps.h"

#include <cmath>
#include <numbers>

#include "document/Layer.h"
#include "filter/BorderBand.h"

namespace zamo::ProceduralBorderOps {

namespace {

using BorderBand::Trunc;
using BorderOps::Color;
constexpr double Pi = std::numbers::pi;

// Where a band pixel lies, with the measures the motifs are built from.
struct Spot {
    uint32_t X, Y, W, H, B, D;
    // The share of the band already crossed, 0 at the outer edge: depth 5 in a band of 20 gives
    // 0.25. Without the cast the integer division would give 0 across the band.
    double T() const { return static_cast<double>(D) / B; }
    double M() const { return static_cast<double>(BorderOps::PerimeterPosition(X, Y, W, H, B)); }
    // Distance to the nearer side, so all four corners mirror each other: in a width of 100,
    // columns 2 and 97 both give 2.
    uint32_t Dx() const { return X < W / 2 ? X : W - 1 - X; }
    uint32_t Dy() const { return Y < H / 2 ? Y : H - 1 - Y; }
};

// Motifs pass values beyond a byte's range, such as 1.6 * 218 = 348.8 in ApplyGoldFrame, so every
// channel goes through Trunc.
void Put(uint8_t* px, double r, double g, double b, double a) {
    px[0] = Trunc(r), px[1] = Trunc(g), px[2] = Trunc(b), px[3] = Trunc(a);
}
void Put(uint8_t* px, const Color& c) { std::copy(c.begin(), c.end(), px); }
// Scales the colour channels only. The colour's own alpha is ignored unless the caller passes it
// as a.
void Scaled(uint8_t* px, const Color& c, double k, double a = 255) { Put(px, c[0] * k, c[1] * k, c[2] * k, a); }

// The frame every motif shares, once its keys are read: stop on an empty
// layer or band, paint the band's pixels in parallel rows, mark the layer.
template <typename Motif>
void Run(Layer& layer, uint32_t size, Motif motif) {
    if (size == 0 || layer.Width == 0 || layer.Height == 0) return;
    const uint32_t w = layer.Width, h = layer.Height, b = BorderOps::BandWidth(w, h, size);
    if (b == 0) return;
    // The motif is called from several rows at once, so what it captures must not change during
    // the run.
    BorderBand::Parallel(layer, b, [&](uint32_t x, uint32_t y, uint32_t d, uint8_t* px) {
        motif(Spot{x, y, w, h, b, d}, px);
    });
    layer.Dirty = true;
}

}  // namespace

// An exact key wins even when a loosely equal one stands earlier; among loose matches the first
// member wins. The result points into the object and is valid only while that object lives.
const JsonValue* TryFindProperty(const JsonValue& object, std::string_view key) {
    if (!object.IsObject()) return nullptr;
    if (const JsonValue* exact = object.Find(key)) return exact;
    for (const auto& member : object.Members())
        if (BorderOps::LooseKeyEquals(member.Key, key)) return &member.Value;
    return nullptr;
}

uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters) {
    return BorderOps::UIntValue(parameters ? TryFindProperty(*parameters, key) : nullptr, fallback);
}

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    return BorderOps::FloatValue(parameters ? TryFindProperty(*parameters, key) : nullptr, fallback);
}

// A value that is not an array gives the whole fallback colour.
Color ParseColor(std::string_view key, const Color& fallback, const JsonValue* parameters) {
    const JsonValue* v = parameters ? TryFindProperty(*parameters, key) : nullptr;
    return v && v->IsArray() ? BorderOps::ReadColorArray(*v, fallback) : fallback;
}

void ApplyMetallicBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color c = ParseColor("color", {210, 215, 220, 255}, p);
    const double specular = GetFloat("specular", 0.75f, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double t = s.T();
        // A fixed grain from the position: the remainder 0..16 becomes -0.12..0.12, so repeated
        // runs give the same speckle. The ull factors keep the products in 64 bits.
        const double grain = (static_cast<double>((7ull * s.X + 13ull * s.Y) % 17) - 8) * 0.015;
        const double v = std::clamp(
            std::exp(-std::pow((t - 0.35) * 8, 2)) * specular + (std::sin(3 * Pi * t) * 0.5 + 0.5) * 0.6 + 0.4 + grain,
            0.0, 1.8);
        Scaled(px, c, v, c[3]);
    });
}

void ApplyGoldFrame(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 24, p);
    const double luster = GetFloat("luster", 0.8f, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double a = s.T() * Pi;
        const double x = s.X, y = s.Y;
        // Two waves across the depth make the moulding, and luster scales a fine weave over it.
        // Pixel (0, 0) has r = 0.25 + 0.7 = 0.95, which gives a red of 207.1.
        const double r = std::clamp(std::sin(4 * a) * 0.35 + std::cos(2 * a) * 0.25 + 0.7 +
                                        std::sin((x + y) * 0.45) * std::cos((x - y) * 0.45) * 0.2 * luster,
                                    0.2, 1.6);
        Put(px, r * 218, r * 175, r * 55 * 0.75, 255);
    });
}

void ApplyFloralBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 28, p);
    const Color vine = ParseColor("vineColor", {46, 117, 60, 255}, p);
    const Color flower = ParseColor("flowerColor", {225, 75, 115, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double m = s.M(), d = s.D, b = s.B;
        // Flowers sit mid-band every 42 units along the perimeter, centred at 21. In a band of 28
        // the petals reach 7.84 pixels and the yellow heart 2.8. Testing them first puts them over
        // the vine.
        const double f = std::hypot(d - 0.5 * b, std::fmod(m, 42) - 21);
        if (f < 0.28 * b) {
            if (f < 0.1 * b)
                Put(px, 255, 215, 0, 255);
            else
                Put(px, flower[0], flower[1], flower[2], 255);
            return;
        }
        // Distance in depth from a vine that swings 0.3 of the band to either side of the middle.
        // Up to 2.2 is stem; from there to 5, leaves appear only where the second sine exceeds
        // 0.3.
        const double e = std::fabs(d - (0.5 * b + 0.3 * b * std::sin(0.15 * m)));
        if (e <= 2.2)
            Put(px, vine[0], vine[1], vine[2], 255);
        else if (e <= 5 && std::sin(0.35 * m) > 0.3)
            Put(px, std::min(vine[0] + 30, 255), std::min(vine[1] + 35, 255), vine[2], 255);
        else
            Put(px, 245, 248, 240, 220);
    });
}

// Repeats every 60 units. The first matching branch wins, so the round motif at 30 covers the
// brown stem line, and the stem covers the green leaves on either side of it.
void ApplyNatureMotifBorder(Layer& layer, const JsonValue* p) {
    Run(layer, GetUInt("size", 28, p), [&](const Spot& s, uint8_t* px) {
        const double m = s.M(), d = s.D, c = 0.5 * s.B, u = std::fmod(m, 60);
        const double g = std::hypot(d - c, u - 30);
        if (g < 7) {
            const bool spot = g > 2.5 && g < 4.5 && static_cast<int64_t>(d + m) % 4 == 0;
            if (spot || u > 34)
                Put(px, 20, 20, 20, 255);
            else
                Put(px, 220, 30, 30, 255);
        } else if (std::fabs(d - c) < 1.5) {
            Put(px, 110, 75, 40, 255);
        } else if (((u > 10 && u < 20) || (u > 40 && u < 50)) && std::fabs(d - (c + 4 * std::sin(0.2 * m))) < 3) {
            Put(px, 60, 160, 70, 255);
        } else {
            Put(px, 246, 252, 244, 255);
        }
    });
}

void ApplyArtDecoBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 24, p);
    const Color c = ParseColor("color", {220, 185, 95, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        // Signed copies, so that b - 3 in a thin band and w - 2 * b on a narrow layer go negative
        // instead of wrapping.
        const int64_t d = s.D, b = s.B, x = s.X, y = s.Y, w = s.W, h = s.H;
        const bool line = d == 1 || d == 2 || d == b - 3 || d == b - 2 || d == b / 2;
        const bool corner = (x < 2 * b || x >= w - 2 * b) && (y < 2 * b || y >= h - 2 * b);
        // Constant along lines parallel to the corner's diagonal. Distances 10 and 4 differ by 6,
        // so that pixel is on a line.
        const int64_t diagonal = std::llabs(static_cast<int64_t>(s.Dx()) - static_cast<int64_t>(s.Dy()));
        if (line || (corner && diagonal % 6 == 0))
            Put(px, c);
        else
            Put(px, {24, 26, 32, 255});
    });
}

void ApplyFilmstripBorder(Layer& layer, const JsonValue* p) {
    Run(layer, GetUInt("size", 26, p), [&](const Spot& s, uint8_t* px) {
        // Below a band of 12 the lower bound wraps in unsigned arithmetic,
        // which leaves no perforations.
        const uint32_t lower = (s.B - 12u) / 2, upper = (s.B + 12) / 2;
        // Top and bottom strips, corners included, space their holes along x, and the sides along
        // y. A band of 26 has holes at depths 7 to 19, 10 pixels long in every 22, with alpha 0.
        const bool rows = s.Y < s.B || s.Y >= s.H - s.B;
        const bool hole = s.D >= lower && s.D <= upper && (rows ? s.X % 22 < 10 : s.Y % 22 < 10);
        if (hole)
            Put(px, {255, 255, 255, 0});
        else
            Put(px, {20, 22, 25, 255});
    });
}

void ApplyCelticBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 26, p);
    const Color c = ParseColor("color", {180, 140, 75, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double theta = s.M() * Pi / 12, b = s.B, d = s.D;
        // Two strands mirrored about the middle of the band cross whenever sin(theta) is 0, every
        // 12 units along the perimeter.
        const double a = 0.35 * b * std::sin(theta);
        const double e1 = std::fabs(d - (0.5 * b + a)), e2 = std::fabs(d - (0.5 * b - a));
        // Where both strands cover a pixel, the first is on top only while cos(theta) is positive.
        // That holds at position 0 but not at 12, so the strands pass over and under in turn.
        if (e1 <= 2.8 && (std::cos(theta) > 0 || e2 > 2.8))
            Scaled(px, c, 1 - (e1 / 2.8) * 0.35);
        else if (e2 <= 2.8)
            Scaled(px, c, 0.85 - (e2 / 2.8) * 0.35);
        else
            Put(px, {35, 45, 40, 255});
    });
}

void ApplyWoodFrame(Layer& layer, const JsonValue* p) {
    Run(layer, GetUInt("size", 25, p), [&](const Spot& s, uint8_t* px) {
        const bool horizontal = s.Y < s.B || s.Y >= s.H - s.B;
        // The grain follows the length of each side, so the axes swap between horizontal and
        // vertical pieces. Corner squares count as horizontal.
        const double along = horizontal ? s.X : s.Y, across = horizontal ? s.Y : s.X;
        double g = std::clamp(std::sin(std::sin(0.08 * along) * 4 + 0.85 * across) * 0.25 + 0.75 +
                                  std::sin(4 * across + 0.1 * along) * 0.15,
                              0.4, 1.3);
        // Darkens the corner diagonal into a mitre joint. It follows the clamp, so the factor can
        // fall below 0.4 here.
        if (std::llabs(static_cast<int64_t>(s.Dx()) - static_cast<int64_t>(s.Dy())) <= 1) g *= 0.6;
        Put(px, 145 * g, 90 * g, 48 * g, 255);
    });
}

void ApplyNeonBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 22, p);
    const Color c = ParseColor("color", {0, 235, 255, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double o = std::fabs(s.D - 0.5 * s.B);
        // A wide glow in the colour and a narrow white core, both fading from the middle of the
        // band. Five pixels away the core is almost gone and the glow is 0.17, for an alpha of
        // about 38.
        const double glow = std::exp(-0.35 * o), core = std::exp(-2.2 * o);
        Put(px, c[0] * glow + core * 255, c[1] * glow + core * 255, c[2] * glow + core * 255,
            (core + 0.85 * glow) * 255);
    });
}

void ApplyCheckerBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color c = ParseColor("color", {240, 240, 240, 255}, p);
    const Color inner = ParseColor("innerColor", {30, 30, 35, 255}, p);
    uint32_t tile = GetUInt("tileSize", 10, p);
    // Turns 0, 1 and 2 into 2, which also keeps the divisions below from dividing by zero.
    if (tile < 3) tile = 2;
    // Tiles are counted from the layer's origin, so the pattern runs on unbroken round the
    // corners. With tiles of 10, pixel (10, 0) is in an odd tile and takes innerColor.
    Run(layer, size, [&](const Spot& s, uint8_t* px) { Put(px, (s.X / tile + s.Y / tile) % 2 == 1 ? inner : c); });
}

void ApplyPearlBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color c = ParseColor("color", {245, 245, 250, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        // A band of 20 gives beads of radius 9 set 18.9 apart, leaving a narrow dark gap between
        // neighbours.
        const double radius = 0.45 * s.B, pitch = 2.1 * radius;
        const double u = std::fmod(s.M(), pitch) - pitch / 2, v = s.D - 0.5 * s.B;
        const double q = std::hypot(u, v);
        if (q > radius) {
            Put(px, {28, 28, 34, 255});
            return;
        }
        // Height of the bead's surface, 1 at the centre and 0 at the rim. The max keeps rounding
        // at the rim from giving the root a negative number.
        const double z = std::sqrt(std::max(0.0, radius * radius - q * q)) / radius;
        const double shade = std::clamp(((-u - v) / (1.4 * radius) + z) * 0.5 + 0.5, 0.1, 1.0);
        // The max must come before the power: 12 is even, so a negative value on the shaded side
        // would turn into a highlight.
        const double highlight = std::pow(std::max(0.0, (-u - v) / radius * 0.3 + 0.7 * z), 12) * 1.2 * 255;
        Put(px, c[0] * shade + highlight, c[1] * shade + highlight, c[2] * shade + highlight, 255);
    });
}

void ApplyStitchBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color thread = ParseColor("threadColor", {235, 220, 175, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double v = s.D - 0.5 * s.B, k = std::fmod(s.M(), 14);
        // Stitches fill 8 of every 14 units and slant, their centre moving from -1.4 to 1.4 about
        // the middle of the band. Gaps between them show the dark seam tested next.
        if (k < 8 && std::fabs(v - (k - 4) * 0.35) <= 1.2) {
            Put(px, thread[0], thread[1], thread[2], 255);
        } else if (std::fabs(v) <= 2.2) {
            Put(px, {45, 24, 12, 255});
        } else {
            // Leather grain from -9 to 9 in steps of 3, fixed by the position; at (0, 0) it is -9,
            // giving 86, 43, 19.
            const double n = static_cast<double>((11ull * s.X + 17ull * s.Y) % 7) * 3 - 9;
            Put(px, 95 + n, 52 + n, 28 + n, 255);
        }
    });
}

void ApplyPolkaDotBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 22, p);
    const Color c = ParseColor("color", {220, 50, 70, 255}, p);
    const Color dot = ParseColor("dotColor", {255, 255, 255, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double m = s.M(), d = s.D, b = s.B;
        // Two rows of dots at 0.3 and 0.7 of the depth. The + 8 shifts the second by half the
        // pitch, so its centres fall at 0, 16, 32 against 8, 24, 40 in the first.
        const bool onDot = std::hypot(d - 0.3 * b, std::fmod(m, 16) - 8) <= 4.2 ||
                           std::hypot(d - 0.7 * b, std::fmod(m + 8, 16) - 8) <= 4.2;
        Put(px, onDot ? dot : c);
    });
}

void ApplyOrnateCornerFrame(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 26, p);
    const Color c = ParseColor("color", {215, 175, 75, 255}, p);
    if (size == 0 || layer.Width == 0 || layer.Height == 0) return;
    const uint32_t w = layer.Width, h = layer.Height, b = BorderOps::BandWidth(w, h, size);
    if (b == 0) return;
    // Computed in 64 bits so that three times the band width cannot wrap.
    const uint64_t zone = 3ull * b;
    // The rosettes reach past the band, so rows near a corner are walked
    // whole; other rows only where the band is.
    ParallelFor(0, h, [&](int64_t begin, int64_t end) {
        for (int64_t row = begin; row < end; ++row) {
            const auto y = static_cast<uint32_t>(row);
            const Spot rowSpot{0, y, w, h, b, 0};
            const bool nearCorner = rowSpot.Dy() < zone;
            uint8_t* line = layer.Pixels.data() + static_cast<size_t>(y) * w * 4;
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t d = BorderOps::EdgeDistance(x, y, w, h);
                if (!nearCorner && d >= b) {
                    // The loop's own increment then lands on w - b, the first column of the
                    // right-hand band. With w = 200 and b = 26 it jumps from 26 to 173 and goes on
                    // at 174.
                    x = w - b - 1;  // skip the interior of the row
                    continue;
                }
                const Spot s{x, y, w, h, b, d};
                uint8_t* px = line + 4 * static_cast<size_t>(x);
                const double dx = s.Dx(), dy = s.Dy();
                if (dx < zone && dy < zone) {
                    const double r = std::hypot(dx, dy);
                    // Curved petals: the angle sets their number and 0.25 * r twists them as they
                    // move outwards. Within 6 pixels of the corner the plain band shows instead.
                    if (r > 6 && r < zone && std::fabs(std::sin(6 * std::atan2(dy, dx) + 0.25 * r)) > 0.65) {
                        Put(px, c[0], c[1], c[2], 255);
                        continue;
                    }
                }
                // Pixels near a corner that are neither petal nor band keep what the layer had.
                if (d >= b) continue;
                // The signed cast keeps b - 2 from wrapping in a band of 1, where it is -1 and
                // matches no depth.
                const bool bead = d == 1 || static_cast<int64_t>(d) == static_cast<int64_t>(b) - 2 || d == b / 2;
                Scaled(px, c, bead ? 1.15 : 0.85);
            }
        }
    });
    layer.Dirty = true;
}

void ApplyGreekKeyBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 24, p);
    const Color c = ParseColor("color", {220, 190, 100, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const uint64_t m = BorderOps::PerimeterPosition(s.X, s.Y, s.W, s.H, s.B);
        // Places the pixel in a 6 x 6 grid that repeats every band width along the perimeter.
        // Multiplying before dividing keeps the fraction: in a band of 24, position 30 and depth 9
        // give column 1, row 2, which is background.
        const uint64_t col = 6 * (m % s.B) / s.B, row = 6ull * s.D / s.B;
        const bool key = row == 0 || row == 5 || (col == 0 && row < 5) || (col == 5 && row > 1 && row < 5) ||
                         (row == 3 && col > 1 && col <= 4) || (col == 2 && row == 2);
        Put(px, key ? c : Color{30, 45, 60, 255});
    });
}

void ApplyHalftoneBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 28, p);
    const Color c = ParseColor("color", {230, 40, 85, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double lx = static_cast<double>(s.X % 8) - 4, ly = static_cast<double>(s.Y % 8) - 4;
        // Each 8 x 8 cell has one dot whose radius shrinks from 4.8 at the outer edge towards 0
        // inside; halfway in it is 2.4. Pixels between dots are not written.
        if (std::hypot(lx, ly) <= (1 - s.T()) * 4.8) Put(px, c);
    });
}

void ApplyMarbleBorder(Layer& layer, const JsonValue* p) {
    Run(layer, GetUInt("size", 25, p), [&](const Spot& s, uint8_t* px) {
        const double x = s.X, y = s.Y;
        const double sway = std::sin(0.08 * x + 0.04 * y);
        const double vein =
            std::pow(std::fabs(std::sin((std::cos(0.03 * x - 0.07 * y) + sway) * 2.5 + 0.06 * (x + y))), 4);
        const double base = std::sin(0.01 * x + 0.01 * y) * 0.08 + 0.9;
        Put(px, 242 * base - 140 * vein, 244 * base - 135 * vein, 246 * base - 125 * vein, 255);
    });
}

void ApplyLaceBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 24, p);
    const Color c = ParseColor("color", {250, 248, 242, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double m = s.M(), d = s.D;
        // Scallops are centred every 18 units on the band's inner edge. Holes are punched only in
        // the ring between 4 and 7 from a centre, at every third step of depth plus position, and
        // show the layer beneath.
        const double q = std::hypot(std::fmod(m, 18) - 9, d - s.B);
        const bool hole = q > 4 && q < 7 && static_cast<int64_t>(d + m) % 3 == 0;
        if (!hole) Put(px, c);
    });
}

void ApplyWaveBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color c = ParseColor("color", {35, 120, 200, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const double b = s.B;
        // The inner edge swings around 0.72 of the band, with one wave every 16 units. A band of
        // 20 reaches between 8.8 and 20 pixels deep, and what lies past the wave keeps its pixels.
        if (s.D < b - 0.28 * b + 0.28 * b * std::sin(s.M() * Pi / 8)) Put(px, c);
    });
}

void ApplyPinstripeBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 20, p);
    const Color c = ParseColor("color", {220, 220, 225, 255}, p);
    Run(layer, size, [&](const Spot& s, uint8_t* px) {
        const uint32_t d = s.D;
        // These depths are in pixels and do not scale with the size: a band of 10 shows only the
        // stripes at 0, 1, 2, 5 and 7.
        const bool stripe = d == 0 || d == 1 || d == 2 || d == 5 || d == 7 || d == 11 || d == 15;
        Put(px, stripe ? c : Color{20, 22, 28, 255});
    });
}

}  // namespace zamo::ProceduralBorderOps
