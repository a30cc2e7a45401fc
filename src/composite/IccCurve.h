#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zamo {

// An ICC parametric curve (parametricCurveType), function types 0 to 4.
// Parameters a function type does not use are 0.
struct IccParametricCurve {
    IccParametricCurve(int32_t functionType, float g, float a = 0, float b = 0, float c = 0, float d = 0, float e = 0,
                       float f = 0);

    int32_t FunctionType;
    float G, A, B, C, D, E, F;

    // The curve's value at x, not clamped.
    float Evaluate(float x) const;
};

// One tone curve of a profile: a table, a parametric curve, a gamma or the identity.
class IccCurve {
public:
    static IccCurve Identity();
    static IccCurve FromGamma(float gamma);
    // At least two entries in 0..1.
    static IccCurve FromTable(std::vector<float> table);
    static IccCurve FromParametric(const IccParametricCurve& parametric);

    bool IsIdentity() const { return form_ == Form::Identity; }
    bool IsGamma() const { return form_ == Form::Gamma; }
    float Gamma() const { return gamma_; }
    const std::vector<float>& Table() const { return table_; }
    const std::optional<IccParametricCurve>& Parametric() const { return parametric_; }

    float Evaluate(float x) const;

private:
    enum class Form { Identity, Gamma, Table, Parametric };
    Form form_ = Form::Identity;
    float gamma_ = 1.0f;
    std::vector<float> table_;
    std::optional<IccParametricCurve> parametric_;
};

}  // namespace zamo
