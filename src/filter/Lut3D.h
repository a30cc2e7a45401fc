#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"

namespace zamo {

class Layer;

enum class LutInterpolation : int32_t { Trilinear = 0, Tetrahedral = 1 };

// A three-dimensional colour lookup table: Size^3 output colours, red index
// fastest, values nominally 0..1 and stored unclamped. Immutable.
class Lut3D {
public:
    Lut3D(int32_t size, std::vector<float> values, std::string title = {});

    int32_t Size() const { return size_; }
    const std::vector<float>& Values() const { return values_; }
    const std::string& Title() const { return title_; }

    // The parsers never throw; a text that is not a usable table gives none.
    // The file name's extension picks the format (".cube", ".3dl"); any other
    // tries .cube, then .3dl.
    static std::optional<Lut3D> TryParseFileText(std::string_view text, std::string_view fileName);
    static std::optional<Lut3D> TryParseCube(std::string_view text);
    static std::optional<Lut3D> TryParse3dl(std::string_view text);

    // Inputs 0..1 (clamped); writes three floats.
    void SampleTrilinear(float r, float g, float b, std::span<float> destination) const;
    void SampleTetrahedral(float r, float g, float b, std::span<float> destination) const;

    // Maps the layer's colours through the table, blended by amount (0..1),
    // skipping pixels whose mask byte is 0; true when any byte changed.
    bool ApplyToLayer(Layer& layer, LutInterpolation interpolation, std::span<const uint8_t> mask, float amount) const;

    static uint8_t ToByte(float v);

private:
    struct Corner {
        int32_t Lo, Hi;
        float F;
    };
    Corner Decompose(float v) const;
    const float* At(int32_t r, int32_t g, int32_t b) const;

    int32_t size_;
    std::vector<float> values_;
    std::string title_;
};

// The "color_lookup" filter: the table travels in the parameters as Base64
// of little-endian floats.
namespace ColorLookupOps {

bool ApplyColorLookup(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);
std::string BuildParametersJson(const Lut3D& table, const std::string& interpolation, double amount);

}  // namespace ColorLookupOps

}  // namespace zamo
