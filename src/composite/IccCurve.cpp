/*
 * Maps a single channel value through a tone curve whose form is fixed by the factory that built
 * it. Identity, gamma and table curves clamp their input to 0..1, while a parametric curve gets
 * the raw value and its result is passed on unclamped. FromTable and the parametric constructor
 * throw on bad arguments, so code reading a profile has to check counts and function types first.
 */
#include "composite/IccCurve.h"

#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
IccParametricCurve::IccParametricCurve(int32_t functionType, float g, float a, float b, float c, float d, float e,
                                       float f)
    : FunctionType(functionType), G(g), A(a), B(b), C(c), D(d), E(e), F(f) {
    if (functionType < 0 || functionType > 4)
        throw ArgumentOutOfRangeError("functionType", "ICC parametric function type must be in 0..4.");
}

float IccParametricCurve::Evaluate(float x) const {
    const float t = A * x + B;
    // A negative base with a fractional exponent would give NaN, so the power segment is 0
    // wherever A * x + B is not positive.
    auto powered = [&] { return t > 0.0f ? std::pow(t, G) : 0.0f; };
    switch (FunctionType) {
        case 0: return std::pow(x, G);
        case 1: return powered();
        case 2: return t > 0.0f ? std::pow(t, G) + C : C;
        case 3: return x >= D ? powered() : C * x;
        default: return x >= D ? powered() + E : C * x + F;
    }
}

IccCurve IccCurve::Identity() { return {}; }

IccCurve IccCurve::FromGamma(float gamma) {
    IccCurve c;
    c.form_ = Form::Gamma;
    c.gamma_ = gamma;
    return c;
}

IccCurve IccCurve::FromTable(std::vector<float> table) {
    if (table.size() < 2) throw ArgumentError("An ICC table curve needs at least two entries.", "table");
    IccCurve c;
    c.form_ = Form::Table;
    c.table_ = std::move(table);
    return c;
}

IccCurve IccCurve::FromParametric(const IccParametricCurve& parametric) {
    IccCurve c;
    c.form_ = Form::Parametric;
    c.parametric_ = parametric;
    return c;
}

float IccCurve::Evaluate(float x) const {
    switch (form_) {
        case Form::Parametric: return parametric_->Evaluate(x);
        case Form::Table: {
            x = Clamp01(x);
            const size_t n = table_.size();
            // With 5 entries, x = 0.3 gives p = 1.2, so the result lies 0.2 of the way from entry
            // 1 to entry 2.
            const float p = x * static_cast<float>(n - 1);
            const auto k = static_cast<size_t>(p);
            // x = 1 lands exactly on the last entry, where reading table_[k + 1] would run past
            // the end.
            if (k >= n - 1) return table_[n - 1];
            return table_[k] + (table_[k + 1] - table_[k]) * (p - static_cast<float>(k));
        }
        case Form::Gamma: {
            x = Clamp01(x);
            return gamma_ == 1.0f ? x : std::pow(x, gamma_);
        }
        case Form::Identity: break;
    }
    return Clamp01(x);
}

}  // namespace zamo
