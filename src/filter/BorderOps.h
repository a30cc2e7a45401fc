#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Json.h"

namespace zamo {

class Layer;

// The simple borders and frames, painted inside the layer's own pixels along
// its edges. Keys are looked up forgivingly (exact, then the camelCase or
// snake_case twin, then ignoring case and underscores); a key of the wrong
// kind takes its default, but a number the key cannot hold fails before any
// pixel changes.
namespace BorderOps {

using Color = std::array<uint8_t, 4>;

void ApplyBorder(Layer& layer, const JsonValue* parameters);
void ApplyErodeBorder(Layer& layer, const JsonValue* parameters);
void ApplyFadeBorder(Layer& layer, const JsonValue* parameters);
void ApplyIrregularBorder(Layer& layer, const JsonValue* parameters);
void ApplyFrame(Layer& layer, const JsonValue* parameters);
void ApplyBevelBorder(Layer& layer, const JsonValue* parameters);
void ApplyDropShadowBorder(Layer& layer, const JsonValue* parameters);
void ApplyVignetteBorder(Layer& layer, const JsonValue* parameters);
void ApplyDashedBorder(Layer& layer, const JsonValue* parameters);
void ApplyCornerRounding(Layer& layer, const JsonValue* parameters);

// Geometry shared with the decorative borders.
uint32_t EdgeDistance(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
uint32_t BandWidth(uint32_t width, uint32_t height, uint32_t size);
// The clockwise position along the border of a band pixel.
uint64_t PerimeterPosition(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t band);

// Readers.
const JsonValue* TryFindProperty(const JsonValue& object, std::string_view key);
// A property name that equals the key ignoring ASCII case and underscores
// (which covers its camelCase and snake_case twins too).
bool LooseKeyEquals(std::string_view name, std::string_view key);
std::string ToCamelCase(std::string_view text);
std::string ToSnakeCase(std::string_view text);
float GetFloat(std::string_view key, float fallback, const JsonValue* parameters);
uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters);
bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters);
std::optional<uint8_t> TryGetByte(const JsonValue& object, std::string_view name);
std::pair<Color, bool> ParseColor(const Color& fallback, const JsonValue* parameters);
Color ParseSpecificColor(std::string_view key, const Color& fallback, const JsonValue* parameters);
// The value rules behind GetFloat and GetUInt, for a property already found.
float FloatValue(const JsonValue* found, float fallback);
uint32_t UIntValue(const JsonValue* found, uint32_t fallback);
// An array colour: elements must be whole non-negative numbers (clamped to
// 255); a missing R, G or B keeps the default's, a missing A is 255.
Color ReadColorArray(const JsonValue& array, const Color& fallback);

// Knuth's subtractive generator (modulus 2147483647, 55 entries), so a seed
// reproduces a border exactly.
class SubtractiveRandom {
public:
    explicit SubtractiveRandom(int32_t seed);
    int32_t Sample();
    double NextDouble();
    int32_t Next(int32_t lo, int32_t hi);

private:
    std::array<int32_t, 56> state_{};
    int next_ = 0, nextP_ = 21;
};

// The random source of one border: seeded when the parameters hold a
// numeric "seed" (exact name), else the process-wide unpredictable one.
class BorderRandom {
public:
    explicit BorderRandom(std::optional<int32_t> seed);
    double NextDouble();
    int32_t Next(int32_t lo, int32_t hi);

private:
    std::optional<SubtractiveRandom> seeded_;
};
BorderRandom CreateRandom(const JsonValue* parameters);

}  // namespace BorderOps

}  // namespace zamo
