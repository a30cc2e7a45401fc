/*
 * Checks lens distortion coefficients, derives a set from a focal length and writes a profile as
 * text. Generic picks two table rows, blends them and ends in the constructor, so derived
 * coefficients pass the same finite check as given ones.
 */
#include "filter/LensProfile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace zamo {

namespace {

void RequireFinite(double value, const char* name) {
    if (!std::isfinite(value))
        throw ArgumentError(
            std::string("Profile ") + name + " must be a finite number (was " + FormatDisplay(value) + ").", name);
}

struct Row {
    double Focal, K1, K2;
};
// Rows must stay in ascending focal length, all above zero: the search walks them in order, and
// the interpolation divides by a difference of logarithms.
constexpr std::array<Row, 7> Table = {{{12, -0.16, 0.04},
                                       {16, -0.11, 0.025},
                                       {24, -0.06, 0.012},
                                       {35, -0.025, 0.004},
                                       {50, 0, 0},
                                       {85, 0.012, 0},
                                       {200, 0.02, 0}}};

}  // namespace

LensProfile::LensProfile(std::string name, double k1, double k2, double p1, double p2)
    : name_(std::move(name)), k1_(k1), k2_(k2), p1_(p1), p2_(p2) {
    RequireFinite(k1, "k1");
    RequireFinite(k2, "k2");
    RequireFinite(p1, "p1");
    RequireFinite(p2, "p2");
}

LensProfile LensProfile::Generic(double focalLength35mm) {
    if (!std::isfinite(focalLength35mm))
        throw ArgumentError("The focal length must be a finite number (was " + FormatDisplay(focalLength35mm) + ").",
                            "focalLength35mm");
    const double f = std::clamp(focalLength35mm, Table.front().Focal, Table.back().Focal);
    size_t i = 0;
    while (i + 2 < Table.size() && f > Table[i + 1].Focal) ++i;
    const Row& a = Table[i];
    const Row& b = Table[i + 1];
    // For 20 mm the rows are 16 and 24: t = ln(20/16) / ln(24/16), about 0.55, so K1 is about
    // -0.0825.
    const double t = (std::log(f) - std::log(a.Focal)) / (std::log(b.Focal) - std::log(a.Focal));
    // The name shows the length as asked, unclamped: 300 reads 300 mm but has the 200 row's
    // coefficients.
    return LensProfile("Generic Lens (" + FormatFixed(focalLength35mm, 0) + " mm equivalent)", a.K1 + (b.K1 - a.K1) * t,
                       a.K2 + (b.K2 - a.K2) * t, 0, 0);
}

std::string LensProfile::ToString() const {
    return "LensProfile { Name = " + name_ + ", K1 = " + FormatDisplay(k1_) + ", K2 = " + FormatDisplay(k2_) +
           ", P1 = " + FormatDisplay(p1_) + ", P2 = " + FormatDisplay(p2_) + " }";
}

}  // namespace zamo
