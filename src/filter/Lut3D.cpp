/*
 * Reads colour lattices from .cube text, .3dl text or filter parameters, and maps a layer's pixels
 * through them. Each source ends in the Lut3D constructor, which checks the size and the number of
 * values, so the samplers can index the lattice without checks of their own. For a pixel,
 * Decompose turns each channel into two lattice indices and a fraction, a sampler blends the
 * corners around it, and ToByte rounds the result. The text helpers return views into the caller's
 * text, which must outlive them.
 */
#include "filter/Lut3D.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/Base64.h"
#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/NumberText.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Runs of spaces count as one separator, so no token is empty and a blank line gives no tokens.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Text that ends in a newline gives a last empty line, and empty text gives one empty line. A
// carriage return stays on its line until the parsers trim it.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The casts to unsigned char matter: tolower has undefined behaviour for a negative char, which a
// byte above 127 can be.
bool StartsWithAsciiIgnoreCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithAsciiIgnoreCase(a, b);
}

// A finite float in the invariant general style; no group separators and
// no symbols such as "Infinity".
std::optional<float> TryParseFloat(std::string_view token) {
    if (token.empty() || token.find(',') != std::string_view::npos) return std::nullopt;
    const auto value = ParseFloatInvariant(token);
    if (!value) return std::nullopt;
    const auto f = static_cast<float>(*value);
    // Tested after the narrowing to float, so a value that turns infinite there is refused too.
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<int64_t> TryParseInt(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be consumed: "17x" stops at the x and gives none. The plus sign was
    // removed above because from_chars does not take one.
    if (ec != std::errc() || end != token.data() + token.size() || token.empty()) return std::nullopt;
    return value;
}

// Appends to out as it goes, so a failure on the second or third token leaves earlier values
// behind. The parsers drop the whole buffer when this returns false.
bool TryParseTriple(std::span<const std::string_view> tokens, std::vector<float>& out) {
    if (tokens.size() != 3) return false;
    for (std::string_view t : tokens) {
        const auto v = TryParseFloat(t);
        if (!v) return false;
        out.push_back(*v);
    }
    return true;
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

}  // namespace

Lut3D::Lut3D(int32_t size, std::vector<float> values, std::string title)
    : size_(size), values_(std::move(values)), title_(std::move(title)) {
    // Checked before the product below, which therefore stays at or under 256 * 256 * 256 * 3 =
    // 50,331,648.
    if (size < 2 || size > 256) throw ArgumentOutOfRangeError("size", "Lattice size must be in 2..256.");
    const size_t expected = static_cast<size_t>(size) * size * size * 3;
    // The parameter was moved from in the initialiser list, so the count must be read from the
    // member.
    if (values_.size() != expected)
        throw ArgumentError("Expected " + std::to_string(expected) + " values for a " + std::to_string(size) +
                                "^3 LUT, got " + std::to_string(values_.size()) + ".",
                            "values");
}

std::optional<Lut3D> Lut3D::TryParseFileText(std::string_view text, std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, not to the file: "looks.cube/film" has no
    // extension and goes through both parsers.
    const std::string_view ext =
        dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? "" : fileName.substr(dot);
    if (EqualsAsciiIgnoreCase(ext, ".cube")) return TryParseCube(text);
    if (EqualsAsciiIgnoreCase(ext, ".3dl")) return TryParse3dl(text);
    if (auto cube = TryParseCube(text)) return cube;
    return TryParse3dl(text);
}

// Reads line by line, with n at 0 until a size line is accepted. Keywords are tested before data,
// and a line that matches none of them must be a triple of numbers, so an unknown keyword makes
// the text unusable.
std::optional<Lut3D> Lut3D::TryParseCube(std::string_view text) {
    if (IsBlank(text)) return std::nullopt;
    std::string title;
    int64_t n = 0;
    float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    std::vector<float> values;
    for (std::string_view raw : Lines(text)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (StartsWithAsciiIgnoreCase(line, "TITLE")) {
            std::string_view rest = Trim(line.substr(5));
            // One quote at either end is enough to strip the quotes from both ends, so an unclosed
            // title still loses its opening quote.
            if (!rest.empty() && (rest.front() == '"' || rest.back() == '"')) {
                while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
                while (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
            }
            title = std::string(rest);
            continue;
        }
        if (StartsWithAsciiIgnoreCase(line, "LUT_1D_SIZE")) return std::nullopt;
        const auto tokens = Tokens(line);
        if (StartsWithAsciiIgnoreCase(line, "LUT_3D_SIZE")) {
            const auto size = tokens.size() == 2 ? TryParseInt(tokens[1]) : std::nullopt;
            if (!size || *size < 2 || *size > 256) return std::nullopt;
            n = *size;
            continue;
        }
        const bool isMin = StartsWithAsciiIgnoreCase(line, "DOMAIN_MIN");
        if (isMin || StartsWithAsciiIgnoreCase(line, "DOMAIN_MAX")) {
            std::vector<float> triple;
            if (tokens.size() != 4 || !TryParseTriple(std::span(tokens).subspan(1), triple)) return std::nullopt;
            std::copy(triple.begin(), triple.end(), isMin ? lo : hi);
            continue;
        }
        // Data lines; checked against the size as they come, so a huge file
        // cannot grow the buffer beyond the declared lattice.
        if (n == 0) return std::nullopt;
        // Values arrive three at a time and the limit is a multiple of three, so the buffer can
        // reach the limit but not pass it.
        if (values.size() >= static_cast<size_t>(n * n * n * 3)) return std::nullopt;
        if (!TryParseTriple(tokens, values)) return std::nullopt;
    }
    if (n == 0 || values.size() != static_cast<size_t>(n * n * n * 3)) return std::nullopt;
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t c = i % 3;
        if (hi[c] != lo[c]) values[i] = (values[i] - lo[c]) / (hi[c] - lo[c]);
    }
    return Lut3D(static_cast<int32_t>(n), std::move(values), std::move(title));
}

// Collects the rows without comments and blanks first, since the row count has to match the size
// found in the header. On success the data is reordered into the table's own layout.
std::optional<Lut3D> Lut3D::TryParse3dl(std::string_view text) {
    if (IsBlank(text)) return std::nullopt;
    std::vector<std::vector<std::string_view>> rows;
    for (std::string_view raw : Lines(text)) {
        const size_t hash = raw.find('#');
        const std::string_view line = Trim(hash == std::string_view::npos ? raw : raw.substr(0, hash));
        if (!line.empty()) rows.push_back(Tokens(line));
    }
    // Ensures that rows[0] and rows[1] exist below. Each kept row has at least one token, so its
    // first token can be read too.
    if (rows.size() < 2) return std::nullopt;
    std::optional<int64_t> n;
    size_t first = 1;
    // With a single token in each of the first two rows, the first must be 0 and the second is the
    // size, so data starts at row 2. Otherwise the size is the first token of row 0 and data
    // starts at row 1.
    if (rows[0].size() == 1 && rows[1].size() == 1) {
        if (TryParseInt(rows[0][0]) != int64_t{0}) return std::nullopt;
        n = TryParseInt(rows[1][0]);
        first = 2;
    } else {
        n = TryParseInt(rows[0][0]);
    }
    if (!n || *n < 2 || *n > 256) return std::nullopt;
    const size_t size = static_cast<size_t>(*n);
    if (rows.size() - first != size * size * size) return std::nullopt;
    std::vector<float> data;
    data.reserve(size * size * size * 3);
    for (size_t i = first; i < rows.size(); ++i)
        if (!TryParseTriple(rows[i], data)) return std::nullopt;
    float largest = 0;
    for (float v : data) largest = std::max(largest, std::fabs(v));
    // One magnitude above 1 scales the whole table by the same factor, which keeps the values in
    // proportion. A table wholly within -1..1 is left as it is.
    if (largest > 1)
        for (float& v : data) v *= 0.00024420026f;
    std::vector<float> values(data.size());
    for (size_t i = 0; i < size * size * size; ++i) {
        // The rows run with blue fastest, the table with red fastest. At size 3, row 5 is b = 2, g
        // = 1, r = 0 and goes to entry 0 + 1 * 3 + 2 * 9 = 21.
        const size_t b = i % size, g = (i / size) % size, r = i / (size * size);
        std::copy_n(data.begin() + 3 * i, 3, values.begin() + 3 * (r + g * size + b * size * size));
    }
    return Lut3D(static_cast<int32_t>(size), std::move(values));
}

Lut3D::Corner Lut3D::Decompose(float v) const {
    const float scaled = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * static_cast<float>(size_ - 1);
    const int32_t lo = std::min(static_cast<int32_t>(scaled), size_ - 1);
    return {lo, std::min(lo + 1, size_ - 1), scaled - static_cast<float>(lo)};
}

// Does no range check: the indices must come from Decompose. The pointer is to the red value of
// the entry, with green and blue after it, and stays valid only as long as the table does.
const float* Lut3D::At(int32_t r, int32_t g, int32_t b) const {
    const size_t n = static_cast<size_t>(size_);
    return values_.data() + 3 * (static_cast<size_t>(r) + static_cast<size_t>(g) * n + static_cast<size_t>(b) * n * n);
}

namespace {
void CheckDestination(std::span<float> destination) {
    if (destination.size() < 3) throw ArgumentError("Destination must hold at least three channels.", "destination");
}
}  // namespace

// Blends the eight corners of the cell in three stages: four blends along red, two along green and
// one along blue.
void Lut3D::SampleTrilinear(float r, float g, float b, std::span<float> destination) const {
    CheckDestination(destination);
    const Corner R = Decompose(r), G = Decompose(g), B = Decompose(b);
    for (int c = 0; c < 3; ++c) {
        auto lerp = [](float a, float z, float f) { return a + (z - a) * f; };
        const float c00 = lerp(At(R.Lo, G.Lo, B.Lo)[c], At(R.Hi, G.Lo, B.Lo)[c], R.F);
        const float c10 = lerp(At(R.Lo, G.Hi, B.Lo)[c], At(R.Hi, G.Hi, B.Lo)[c], R.F);
        const float c01 = lerp(At(R.Lo, G.Lo, B.Hi)[c], At(R.Hi, G.Lo, B.Hi)[c], R.F);
        const float c11 = lerp(At(R.Lo, G.Hi, B.Hi)[c], At(R.Hi, G.Hi, B.Hi)[c], R.F);
        destination[c] = lerp(lerp(c00, c10, G.F), lerp(c01, c11, G.F), B.F);
    }
}

// Walks from the lower corner to the upper one, an axis at a time in order of falling fraction,
// and so reads four corners instead of eight. Fractions of 0.2, 0.7 and 0.5 step along green,
// blue, then red: the weights are 0.3 for c000, 0.2 for c010, 0.3 for c011 and 0.2 for c111. Equal
// fractions give the corner between their two steps no weight, so either branch serves a tie.
void Lut3D::SampleTetrahedral(float r, float g, float b, std::span<float> destination) const {
    CheckDestination(destination);
    const Corner R = Decompose(r), G = Decompose(g), B = Decompose(b);
    const float fr = R.F, fg = G.F, fb = B.F;
    for (int c = 0; c < 3; ++c) {
        // cXYZ: X, Y, Z are the upper (1) or lower (0) red, green, blue index.
        const auto v = [&](bool x, bool y, bool z) { return At(x ? R.Hi : R.Lo, y ? G.Hi : G.Lo, z ? B.Hi : B.Lo)[c]; };
        const float c000 = v(0, 0, 0), c111 = v(1, 1, 1);
        float out;
        if (fr >= fg) {
            if (fg >= fb)
                out = c000 + fr * (v(1, 0, 0) - c000) + fg * (v(1, 1, 0) - v(1, 0, 0)) + fb * (c111 - v(1, 1, 0));
            else if (fr >= fb)
                out = c000 + fr * (v(1, 0, 0) - c000) + fb * (v(1, 0, 1) - v(1, 0, 0)) + fg * (c111 - v(1, 0, 1));
            else
                out = c000 + fb * (v(0, 0, 1) - c000) + fr * (v(1, 0, 1) - v(0, 0, 1)) + fg * (c111 - v(1, 0, 1));
        } else {
            if (fg <= fb)
                out = c000 + fb * (v(0, 0, 1) - c000) + fg * (v(0, 1, 1) - v(0, 0, 1)) + fr * (c111 - v(0, 1, 1));
            else if (fr <= fb)
                out = c000 + fg * (v(0, 1, 0) - c000) + fb * (v(0, 1, 1) - v(0, 1, 0)) + fr * (c111 - v(0, 1, 1));
            else
                out = c000 + fg * (v(0, 1, 0) - c000) + fr * (v(1, 1, 0) - v(0, 1, 0)) + fb * (c111 - v(1, 1, 0));
        }
        destination[c] = out;
    }
}

// Rounds, then clamps, as table values can lie outside 0..1. NaN, which a table from parameters
// can hold, becomes 0 before the conversion to a byte.
uint8_t Lut3D::ToByte(float v) {
    const float scaled = std::round(v * 255.0f);
    return static_cast<uint8_t>(std::isnan(scaled) ? 0 : std::clamp(scaled, 0.0f, 255.0f));
}

bool Lut3D::ApplyToLayer(Layer& layer, LutInterpolation interpolation, std::span<const uint8_t> mask,
                         float amount) const {
    const int64_t w = layer.Width, h = layer.Height;
    // A NaN amount counts as 0, which returns below without touching the layer.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (w <= 0 || h <= 0 || amount == 0.0f || layer.Pixels.size() < static_cast<size_t>(w * h * 4)) return false;
    // Blocks of rows run in parallel and share only this counter, as each pixel belongs to one
    // row. Relaxed order is enough because the counter guards no other data.
    std::atomic<int64_t> changedRows{0};
    uint8_t* px = layer.Pixels.data();
    ParallelFor(0, h, [&](int64_t begin, int64_t end) {
        float s[3];
        for (int64_t y = begin; y < end; ++y) {
            bool rowChanged = false;
            for (int64_t x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y * w + x);
                // Pixels beyond the end of the mask are mapped, so an empty mask selects the whole
                // layer.
                if (i < mask.size() && mask[i] == 0) continue;
                uint8_t* p = px + 4 * i;
                // Copied before the bytes are overwritten, as both the sampling and the blend need
                // the original colour. The fourth byte, p[3], is never written.
                const float in[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
                if (interpolation == LutInterpolation::Tetrahedral)
                    SampleTetrahedral(in[0], in[1], in[2], s);
                else
                    SampleTrilinear(in[0], in[1], in[2], s);
                for (int c = 0; c < 3; ++c) {
                    // With a byte of 100, a table result of 0.8 (204) and an amount of 0.25, the
                    // new byte is 100 + 104 * 0.25 = 126.
                    const uint8_t out = ToByte(in[c] + (s[c] - in[c]) * amount);
                    if (out != p[c]) {
                        p[c] = out;
                        rowChanged = true;
                    }
                }
            }
            if (rowChanged) changedRows.fetch_add(1, std::memory_order_relaxed);
        }
    });
    if (changedRows.load() == 0) return false;
    // Set only when a byte differs, so a table that maps the layer onto itself leaves the flag
    // alone.
    layer.Dirty = true;
    return true;
}

namespace ColorLookupOps {

// Parameters that are missing or do not fit return false and leave the layer alone, except a size
// that is present but not a number, which throws.
bool ApplyColorLookup(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    if (!parameters || !parameters->IsObject()) return false;
    const JsonValue* size = parameters->FindLast("size");
    if (!size) return false;
    if (!size->IsNumber()) FilterSupport::ThrowWrongKind("Number", *size);
    const auto n = size->TryGetInt32();
    if (!n || *n < 2 || *n > 256) return false;
    const JsonValue* lut = parameters->FindLast("lut");
    if (!lut || !lut->IsString()) return false;
    const auto bytes = Base64Decode(lut->GetString());
    const size_t count = static_cast<size_t>(*n) * *n * *n * 3;
    // Four bytes per float: size 2 needs 2 * 2 * 2 * 3 = 24 values, so 96 bytes. The exact match
    // keeps the loop below within the decoded bytes.
    if (!bytes || bytes->size() != count * 4) return false;
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* b = bytes->data() + 4 * i;
        // Built by shifts, so the value does not depend on the machine's byte order; memcpy then
        // moves the bits into a float unchanged.
        const uint32_t bits = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        std::memcpy(&values[i], &bits, 4);
    }
    const JsonValue* mode = parameters->FindLast("interpolation");
    // A missing mode, or any other text, means trilinear.
    const bool tetrahedral = mode && mode->IsString() && EqualsAsciiIgnoreCase(mode->GetString(), "tetrahedral");
    float amount = 1.0f;
    // Only a finite number replaces the default of 1. It is clamped as a double, so the narrowing
    // to float cannot overflow.
    if (const JsonValue* a = parameters->FindLast("amount"); a && a->IsNumber())
        if (const auto v = a->TryGetDouble(); v && std::isfinite(*v))
            amount = static_cast<float>(std::clamp(*v, 0.0, 1.0));
    const Lut3D table(*n, std::move(values));
    return table.ApplyToLayer(layer, tetrahedral ? LutInterpolation::Tetrahedral : LutInterpolation::Trilinear, mask,
                              amount);
}

// The inverse of the reading in ApplyColorLookup: key names and byte order must match there. The
// float bits are stored as they are, so the table comes back exactly.
std::string BuildParametersJson(const Lut3D& table, const std::string& interpolation, double amount) {
    amount = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    std::vector<uint8_t> bytes(table.Values().size() * 4);
    for (size_t i = 0; i < table.Values().size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &table.Values()[i], 4);
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    const JsonValue object = JsonValue::Object({
        {"size", JsonValue::Number(std::to_string(table.Size()))},
        {"lut", JsonValue::String(Base64Encode(bytes))},
        {"interpolation", JsonValue::String(interpolation)},
        {"amount", JsonValue::Number(FormatDouble(amount))},
    });
    return ToJsonText(object);
}

}  // namespace ColorLookupOps

}  // namespace zamo
