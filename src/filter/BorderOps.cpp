/*
 * Draws borders, frames, vignettes and rounded corners straight into a layer's four-byte pixels.
 * An operation reads its parameters through the lenient lookup helpers, returns without a change
 * when there is nothing to draw, then paints and marks the layer dirty. Most limit the requested
 * size with BandWidth and walk only the band, passing each pixel's distance to the nearest edge as
 * the depth that drives fades and gradients. The random borders draw numbers in walking order, so
 * that order is part of what a seed reproduces.
 */
#include "filter/BorderOps.h"

#include <cmath>
#include <mutex>
#include <random>

#include "document/Layer.h"
#include "filter/BorderBand.h"
#include "filter/FilterSupport.h"

namespace zamo::BorderOps {

uint32_t UIntValue(const JsonValue* v, uint32_t fallback);

namespace {

using BorderBand::Trunc;

// ASCII only, so key matching does not depend on the locale.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

std::string WithoutUnderscores(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '_') out += c;
    return out;
}

void Paint(uint8_t* p, const Color& c) { std::copy(c.begin(), c.end(), p); }

// Larger numbers saturate, 300 becoming 255, while a negative one fails in UIntValue.
uint8_t ClampedByte(const JsonValue& v) { return static_cast<uint8_t>(std::min<uint32_t>(UIntValue(&v, 0), 255)); }

// The operations' shared start: nothing to do for an empty layer or band.
bool Empty(const Layer& layer) { return layer.Width == 0 || layer.Height == 0; }

// Mixes R, G, B toward the colour by k and raises A to the colour's share.
void Shade(uint8_t* p, const Color& colour, float k) {
    // The colour's own alpha plays no part in this mix; it counts only in the next line.
    for (int c = 0; c < 3; ++c) p[c] = Trunc(p[c] * (1 - k) + colour[c] * k);
    // Taking the maximum means shading never makes a pixel more transparent: over alpha 0, an
    // opaque colour at k = 0.5 gives 127.
    p[3] = std::max<uint8_t>(p[3], Trunc(static_cast<float>(colour[3]) * k));
}

// Goes through unsigned arithmetic because signed overflow is undefined, and the generator relies
// on wrapping.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t Modulus = 2147483647;

// "roughness" wins over "intensity", and 0.5 applies when neither is a number. The lower limit
// also keeps the division in ApplyErodeBorder finite, with an exponent of at most 10.
float Roughness(const JsonValue* p) {
    return std::clamp(GetFloat("roughness", GetFloat("intensity", 0.5f, p), p), 0.05f, 1.0f);
}

// A true under either spelling is enough; a false under the other does not cancel it.
bool FadeToTransparent(const JsonValue* p) {
    return GetBool("fade_to_transparent", false, p) || GetBool("fadeToTransparent", false, p);
}

}  // namespace

// Expects a pixel inside the layer, as the unsigned subtractions would wrap for one outside.
uint32_t EdgeDistance(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    return std::min({x, width - 1 - x, y, height - 1 - y});
}

// Half of each edge is the limit, so opposite bands never overlap: 100 by 7 with size 10 gives 3.
// An edge of one pixel gives 0, which callers must treat as nothing to draw.
uint32_t BandWidth(uint32_t width, uint32_t height, uint32_t size) { return std::min({height / 2, width / 2, size}); }

// Runs clockwise from the top left: top, right, bottom, left. In a 10 by 6 layer with band 2,
// (3,0) is 3, (9,4) is 14, (4,5) is 21 and (0,3) is 28. The order of the tests assigns the
// corners: both upper ones belong to the top, the lower right one to the right side. Depth within
// a side does not count, so dashes cut straight across the band.
uint64_t PerimeterPosition(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t band) {
    const uint64_t w = width, h = height;
    if (y < band) return x;
    if (x >= width - band) return w + y;
    if (y < height - band) return 2 * w + h + (h - 1 - y);
    return w + h + (w - 1 - x);
}

// Goes from strict to loose, so an exact key beats any variant: "outer_color" is tried first, then
// "outerColor", and last the first member that matches without regard to case and underscores.
// Anything but an object yields null.
const JsonValue* TryFindProperty(const JsonValue& object, std::string_view key) {
    if (!object.IsObject()) return nullptr;
    if (const JsonValue* exact = object.Find(key)) return exact;
    const std::string alternative = key.find('_') != std::string_view::npos ? ToCamelCase(key) : ToSnakeCase(key);
    if (const JsonValue* twin = object.Find(alternative)) return twin;
    for (const auto& member : object.Members())
        if (LooseKeyEquals(member.Key, key)) return &member.Value;
    return nullptr;
}

bool LooseKeyEquals(std::string_view name, std::string_view key) {
    return EqualsIgnoreCase(WithoutUnderscores(name), WithoutUnderscores(key));
}

// Empty pieces are dropped, so "__fade_alpha" becomes "fadeAlpha". With fewer than two pieces the
// text comes back as it was, underscores included.
std::string ToCamelCase(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        // A missing underscore is read as the end of the text; start then moves past the end,
        // which finishes the loop.
        const size_t end = std::min(text.find('_', start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 2) return std::string(text);
    std::string out(pieces[0]);
    for (size_t i = 1; i < pieces.size(); ++i) {
        std::string piece(pieces[i]);
        if (piece[0] >= 'a' && piece[0] <= 'z') piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
        out += piece;
    }
    return out;
}

// Every capital is split off by itself: "fillColor" becomes "fill_color", but "fillRGB" becomes
// "fill_r_g_b". A leading capital gets no underscore.
std::string ToSnakeCase(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) out += '_';
            out += Fold(c);
        } else {
            out += c;
        }
    }
    return out;
}

// Never fails: another kind or an unreadable number gives the fallback, unlike UIntValue.
float FloatValue(const JsonValue* v, float fallback) {
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetDouble();
    return value ? static_cast<float>(*value) : fallback;
}

// Only a missing value or another kind falls back; a number that is not a valid unsigned 32-bit
// value is an error.
uint32_t UIntValue(const JsonValue* v, uint32_t fallback) {
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetUInt32();
    // The sign is checked in the text, so even -0 is refused.
    if (!value || v->NumberText().front() == '-') FilterSupport::ThrowBadNumber();
    return *value;
}

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    return FloatValue(parameters ? TryFindProperty(*parameters, key) : nullptr, fallback);
}

uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters) {
    return UIntValue(parameters ? TryFindProperty(*parameters, key) : nullptr, fallback);
}

bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    const JsonValue* v = parameters ? TryFindProperty(*parameters, key) : nullptr;
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::optional<uint8_t> TryGetByte(const JsonValue& object, std::string_view name) {
    const JsonValue* v = object.IsObject() ? object.Find(name) : nullptr;
    if (!v || !v->IsNumber()) return std::nullopt;
    return ClampedByte(*v);
}

// The flag tells whether the parameters named a colour at all, which ApplyFadeBorder uses to
// choose its mode. A "color" array wins over single components and counts as found even when
// empty; entries that are missing or not numbers keep the fallback.
std::pair<Color, bool> ParseColor(const Color& fallback, const JsonValue* parameters) {
    Color colour = fallback;
    if (!parameters || !parameters->IsObject()) return {colour, false};
    if (const JsonValue* array = parameters->Find("color"); array && array->IsArray()) {
        const auto& items = array->Items();
        for (size_t i = 0; i < 4 && i < items.size(); ++i)
            if (items[i].IsNumber()) colour[i] = ClampedByte(items[i]);
        return {colour, true};
    }
    bool found = false;
    const std::array<std::array<const char*, 2>, 4> names = {
        {{"r", "red"}, {"g", "green"}, {"b", "blue"}, {"a", "alpha"}}};
    for (size_t c = 0; c < 4; ++c)
        for (const char* name : names[c])
            if (auto byte = TryGetByte(*parameters, name)) {
                colour[c] = *byte;
                found = true;
                // The short name has priority: "red" is looked at only if "r" holds no number.
                break;
            }
    return {colour, found};
}

// Stricter than ParseColor, since an entry that is not a number fails. Alpha starts at 255
// whatever the fallback says: [10, 20] over {200, 200, 200, 0} gives {10, 20, 200, 255}.
Color ReadColorArray(const JsonValue& array, const Color& fallback) {
    Color colour = {fallback[0], fallback[1], fallback[2], 255};
    const auto& items = array.Items();
    for (size_t i = 0; i < 4 && i < items.size(); ++i) {
        if (!items[i].IsNumber()) FilterSupport::ThrowWrongKind("Number", items[i]);
        colour[i] = ClampedByte(items[i]);
    }
    return colour;
}

Color ParseSpecificColor(std::string_view key, const Color& fallback, const JsonValue* parameters) {
    if (!parameters || !parameters->IsObject()) return fallback;
    const JsonValue* v = TryFindProperty(*parameters, key);
    // The fill colour alone may also be given under the general key "color".
    if (!v && (key == "fillColor" || key == "fill_color")) v = TryFindProperty(*parameters, "color");
    if (!v || !v->IsArray()) return fallback;
    return ReadColorArray(*v, fallback);
}

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    // The absolute value of INT32_MIN does not fit in 32 bits, so that seed is mapped to Modulus.
    // Seeds differing only in sign give the same sequence.
    const int32_t s = seed == INT32_MIN ? Modulus : std::abs(seed);
    int32_t mj = 161803398 - s, mk = 1;
    state_[55] = mj;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on fill each slot from 1 to 54
        // once. Slot 0 is not used.
        const int k = (21 * i) % 55;
        state_[k] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk = WrapAdd(mk, Modulus);
        mj = state_[k];
    }
    // Four mixing passes over all slots; each step uses values already updated in the same pass,
    // so the order of the loop shapes the sequence.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 1; i < 56; ++i) {
            state_[i] = WrapSub(state_[i], state_[1 + (i + 30) % 55]);
            if (state_[i] < 0) state_[i] = WrapAdd(state_[i], Modulus);
        }
}

int32_t SubtractiveRandom::Sample() {
    if (++next_ >= 56) next_ = 1;
    if (++nextP_ >= 56) nextP_ = 1;
    int32_t r = WrapSub(state_[next_], state_[nextP_]);
    // Modulus itself would make NextDouble return 1.0 and Next return its excluded upper bound.
    if (r == Modulus) --r;
    if (r < 0) r = WrapAdd(r, Modulus);
    // The result replaces the slot it came from, so later draws depend on every earlier one.
    state_[next_] = r;
    return r;
}

double SubtractiveRandom::NextDouble() { return Sample() * (1.0 / Modulus); }

// Includes lo and excludes hi. The width is computed in double because hi - lo may overflow an
// int32_t.
int32_t SubtractiveRandom::Next(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(NextDouble() * (static_cast<double>(hi) - lo));
}

BorderRandom::BorderRandom(std::optional<int32_t> seed) {
    if (seed) seeded_.emplace(*seed);
}

double BorderRandom::NextDouble() {
    if (seeded_) return seeded_->NextDouble();
    // Without a seed, all instances share one engine, created on first use and guarded by the lock
    // against concurrent callers.
    static std::mutex lock;
    static std::mt19937_64 shared{std::random_device{}()};
    std::lock_guard guard(lock);
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd,
    // giving 0 up to but excluding 1.
    return static_cast<double>(shared() >> 11) * (1.0 / 9007199254740992.0);
}

int32_t BorderRandom::Next(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(NextDouble() * (static_cast<double>(hi) - lo));
}

// Looks for exactly "seed", without the lenient spellings. A value of another kind means an
// unseeded generator, whereas a number that is no int32_t fails.
BorderRandom CreateRandom(const JsonValue* parameters) {
    const JsonValue* v = parameters && parameters->IsObject() ? parameters->Find("seed") : nullptr;
    if (!v || !v->IsNumber()) return BorderRandom(std::nullopt);
    const auto seed = v->TryGetInt32();
    if (!seed) FilterSupport::ThrowBadNumber();
    return BorderRandom(*seed);
}

void ApplyBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 10, p);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    if (size == 0 || Empty(layer)) return;
    const uint32_t w = layer.Width, h = layer.Height;
    // Limited by the full edge, not half of it, so a large size fills the whole layer. The limit
    // also keeps w - bx and h - by from wrapping.
    const uint32_t bx = std::min(size, w), by = std::min(size, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (x < bx || x >= w - bx || y < by || y >= h - by)
                Paint(layer.Pixels.data() + 4 * (static_cast<size_t>(y) * w + x), colour);
    layer.Dirty = true;
}

void ApplyErodeBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 10, p);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    const bool transparent = FadeToTransparent(p);
    // Higher roughness lowers the exponent and so paints more: halfway into the band the chance is
    // 0.5 at roughness 0.5 and about 0.71 at 1.
    const double exponent = 0.5 / Roughness(p);
    BorderRandom random = CreateRandom(p);
    if (size == 0 || Empty(layer)) return;
    const uint32_t b = BandWidth(layer.Width, layer.Height, size);
    if (b == 0) return;
    const Color paint = transparent ? Color{0, 0, 0, 0} : colour;
    BorderBand::Sequential(layer, b, [&](uint32_t, uint32_t, uint32_t d, uint8_t* px) {
        // At the outer edge the chance is 1 and a draw is always below 1, so the outermost pixels
        // are always painted.
        const double chance = std::pow(1 - static_cast<double>(d) / b, exponent);
        if (random.NextDouble() < chance) Paint(px, paint);
    });
    layer.Dirty = true;
}

void ApplyFadeBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 10, p);
    bool alphaMode = GetBool("fade_to_transparent", false, p) || GetBool("fadeToTransparent", false, p) ||
                     GetBool("fade_alpha", false, p) || GetBool("alpha", false, p);
    const auto [colour, found] = ParseColor({0, 0, 0, 255}, p);
    // Without a colour in the parameters there is nothing to blend toward, so the border fades out
    // through alpha.
    alphaMode = alphaMode || !found;
    if (size == 0 || Empty(layer)) return;
    const uint32_t b = BandWidth(layer.Width, layer.Height, size);
    if (b == 0) return;
    BorderBand::Sequential(layer, b, [&, colour = colour](uint32_t, uint32_t, uint32_t d, uint8_t* px) {
        // Runs from 0 at the edge toward 1 inside: with b = 4 and d = 1 it is 0.25, and alpha 255
        // becomes 64.
        const double t = static_cast<double>(d) / b;
        if (alphaMode) {
            px[3] = static_cast<uint8_t>(std::nearbyint(t * px[3]));
            return;
        }
        for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(std::nearbyint(px[c] * t + colour[c] * (1 - t)));
    });
    layer.Dirty = true;
}

void ApplyIrregularBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 10, p);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    const bool transparent = FadeToTransparent(p);
    // The largest change of depth between neighbours: roughness 0.5 gives 1.5, rounded to 2. At
    // least 1, or the edge would be a straight line.
    const int32_t jitter = std::max(1, static_cast<int32_t>(std::nearbyint(Roughness(p) * 3)));
    BorderRandom random = CreateRandom(p);
    if (size == 0 || Empty(layer)) return;
    const uint32_t w = layer.Width, h = layer.Height, b = BandWidth(w, h, size);
    if (b < 1) return;
    const Color paint = transparent ? Color{0, 0, 0, 0} : colour;
    auto at = [&](uint32_t x, uint32_t y) { Paint(layer.Pixels.data() + 4 * (static_cast<size_t>(y) * w + x), paint); };
    // A random walk that starts at half the band, with each depth continuing from the last and
    // held within 0..b. The upper bound of Next is excluded, hence jitter + 1.
    auto walk = [&](uint32_t length, auto paintDepth) {
        int64_t depth = b / 2;
        for (uint32_t i = 0; i < length; ++i) {
            depth = std::clamp<int64_t>(depth + random.Next(-jitter, jitter + 1), 0, b);
            paintDepth(i, static_cast<uint32_t>(depth));
        }
    };
    walk(w, [&](uint32_t x, uint32_t depth) {
        // One walk serves top and bottom, so they mirror each other; the second does the same for
        // left and right. As the bound is inclusive, depth 0 still paints one pixel.
        for (uint32_t y = 0; y <= depth && y < h; ++y) at(x, y), at(x, h - 1 - y);
    });
    walk(h, [&](uint32_t y, uint32_t depth) {
        for (uint32_t x = 0; x <= depth && x < w; ++x) at(x, y), at(w - 1 - x, y);
    });
    layer.Dirty = true;
}

void ApplyFrame(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 15, p);
    const Color outer = ParseSpecificColor("outer_color", {20, 20, 20, 255}, p);
    const Color inner = ParseSpecificColor("inner_color", {200, 200, 200, 255}, p);
    if (size == 0 || Empty(layer)) return;
    const uint32_t b = BandWidth(layer.Width, layer.Height, size);
    if (b == 0) return;
    BorderBand::Sequential(layer, b, [&](uint32_t, uint32_t, uint32_t d, uint8_t* px) {
        // Dividing by b - 1 lets the innermost ring reach the inner colour exactly: with b = 3 the
        // default shades run 20, 110, 200. A band of one pixel would divide by zero and takes the
        // outer colour.
        const float t = b < 2 ? 0.0f : static_cast<float>(d) / static_cast<float>(b - 1);
        for (int c = 0; c < 4; ++c) px[c] = Trunc(outer[c] * (1 - t) + inner[c] * t);
    });
    layer.Dirty = true;
}

void ApplyBevelBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 8, p);
    const Color light = ParseSpecificColor("light_color", {255, 255, 255, 255}, p);
    const Color dark = ParseSpecificColor("dark_color", {0, 0, 0, 255}, p);
    const bool raised = GetBool("raised", true, p);
    const float intensity = std::clamp(GetFloat("intensity", 1.0f, p), 0.05f, 1.0f);
    if (size == 0 || Empty(layer)) return;
    const uint32_t w = layer.Width, h = layer.Height, b = BandWidth(w, h, size);
    if (b == 0) return;
    BorderBand::Sequential(layer, b, [&](uint32_t x, uint32_t y, uint32_t d, uint8_t* px) {
        // Splits the band along the corner diagonals; on the top right and bottom left ones the
        // tie goes to the top left side.
        const bool topLeft = (y < h - 1 - y && y <= w - 1 - x) || (x < w - 1 - x && x <= h - 1 - y);
        // Comparing with raised swaps the two faces for a sunken bevel.
        const Color& face = topLeft == raised ? light : dark;
        // Full intensity paints flat faces without any fade; below it the colour weakens with
        // depth, so b = 8, d = 4 and intensity 0.5 mix in a quarter.
        if (intensity >= 1) {
            Paint(px, face);
            return;
        }
        const float k = (1 - static_cast<float>(d) / static_cast<float>(b)) * intensity;
        for (int c = 0; c < 4; ++c) px[c] = Trunc(px[c] * (1 - k) + face[c] * k);
    });
    layer.Dirty = true;
}

void ApplyDropShadowBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 15, p);
    const float opacity = std::clamp(GetFloat("opacity", 0.6f, p), 0.05f, 1.0f);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    if (size == 0 || Empty(layer)) return;
    const uint32_t b = BandWidth(layer.Width, layer.Height, size);
    if (b == 0) return;
    BorderBand::Sequential(layer, b, [&](uint32_t, uint32_t, uint32_t d, uint8_t* px) {
        // Strongest at the edge and weaker inward: with b = 10 and opacity 0.6, depth 5 gets 0.3.
        Shade(px, colour, (1 - static_cast<float>(d) / static_cast<float>(b)) * opacity);
    });
    layer.Dirty = true;
}

void ApplyVignetteBorder(Layer& layer, const JsonValue* p) {
    if (Empty(layer)) return;
    const float radius = std::clamp(GetFloat("radius", 0.7f, p), 0.1f, 1.5f);
    const float feather = std::clamp(GetFloat("feather", 0.4f, p), 0.05f, 1.5f);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    const uint32_t w = layer.Width, h = layer.Height;
    const double cx = w * 0.5, cy = h * 0.5;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Offsets are scaled by the half edges, so the vignette is an ellipse in the layer's
            // proportions: 1 at the middle of a side, about 1.41 in the corners. A radius of 1.5
            // therefore shades no pixel.
            const double ex = (x - cx) / cx, ey = (y - cy) / cy;
            const double r = std::sqrt(ex * ex + ey * ey);
            if (!(r > radius)) continue;
            // With radius 0.7 and feather 0.4, a pixel at 0.9 is shaded by half, and from 1.1
            // outward fully.
            const auto k = static_cast<float>(std::clamp((r - radius) / feather, 0.0, 1.0));
            Shade(layer.Pixels.data() + 4 * (static_cast<size_t>(y) * w + x), colour, k);
        }
    layer.Dirty = true;
}

void ApplyDashedBorder(Layer& layer, const JsonValue* p) {
    const uint32_t size = GetUInt("size", 5, p);
    // At least 1 each, so the period is never zero, and 64 bits wide so their sum cannot wrap. The
    // defaults 15 and 8 paint positions 0 to 14, skip 15 to 22 and begin again at 23.
    const uint64_t dash = std::max<uint32_t>(GetUInt("dashLength", 15, p), 1);
    const uint64_t gap = std::max<uint32_t>(GetUInt("gapLength", 8, p), 1);
    const Color colour = ParseColor({0, 0, 0, 255}, p).first;
    if (size == 0 || Empty(layer)) return;
    const uint32_t w = layer.Width, h = layer.Height, b = BandWidth(w, h, size);
    if (b == 0) return;
    BorderBand::Sequential(layer, b, [&](uint32_t x, uint32_t y, uint32_t, uint8_t* px) {
        if (PerimeterPosition(x, y, w, h, b) % (dash + gap) < dash) Paint(px, colour);
    });
    layer.Dirty = true;
}

void ApplyCornerRounding(Layer& layer, const JsonValue* p) {
    const uint32_t radius = GetUInt("radius", 25, p);
    const Color fill = ParseSpecificColor("fillColor", {0, 0, 0, 0}, p);
    if (radius == 0 || Empty(layer)) return;
    const uint32_t w = layer.Width, h = layer.Height, r = BandWidth(w, h, radius);
    if (r == 0) return;
    const double rr = static_cast<double>(r) * r;
    for (uint32_t y = 0; y < h; ++y) {
        const bool top = y < r, bottom = y >= h - r;
        if (!top && !bottom) continue;
        // Measured from the arc's centre to the far side of the pixel, so it runs from r at the
        // edge down to 1, alike at top and bottom.
        const double fy = top ? static_cast<double>(r) - y : static_cast<double>(y) + 1 - (h - r);
        for (uint32_t x = 0; x < w; ++x) {
            const bool left = x < r, right = x >= w - r;
            if (!left && !right) continue;
            const double fx = left ? static_cast<double>(r) - x : static_cast<double>(x) + 1 - (w - r);
            // Pixels whose outer corner lies beyond the arc are replaced, alpha included, with no
            // smoothing. With r = 4, (1,1) gives 9 + 9 = 18 > 16 and is filled, while (2,1) gives
            // 4 + 9 = 13 and stays.
            if (fx * fx + fy * fy > rr) Paint(layer.Pixels.data() + 4 * (static_cast<size_t>(y) * w + x), fill);
        }
    }
    layer.Dirty = true;
}

}  // namespace zamo::BorderOps
