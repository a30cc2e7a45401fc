/*
 * Builds, combines, inverts and prints the small geometry values. The matrix functions return new
 * values and leave their operands alone, so transforms can be chained freely. The text functions
 * share one number formatter and also print derived values such as the determinant, computed
 * afresh from the stored fields.
 */
#include "svg/SvgGeometryTypes.h"

#include "core/NumberText.h"

namespace zamo::svg {

const SvgViewBox& SvgViewBox::Default() {
    static const SvgViewBox value{0, 0, 1, 1};
    return value;
}

const SvgMatrix& SvgMatrix::Identity() {
    static const SvgMatrix value{};
    return value;
}

// The last two entries fold in moving the centre to the origin and back, so (cx, cy) maps to
// itself. A quarter turn about (1, 0) gives E = 1 and F = -1, sending (0, 0) to (1, -1).
SvgMatrix SvgMatrix::Rotation(float angle, float cx, float cy) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

SvgMatrix SvgMatrix::SkewX(float angle) { return {1, 0, std::tan(angle), 1, 0, 0}; }
SvgMatrix SvgMatrix::SkewY(float angle) { return {1, std::tan(angle), 0, 1, 0, 0}; }

bool SvgMatrix::IsIdentity() const {
    // The tolerance is absolute and covers the translation too: a shift of 1e-7 counts as
    // identity. A NaN entry fails its comparison, so the result is false.
    constexpr float eps = 1e-6f;
    return std::fabs(A - 1) < eps && std::fabs(B) < eps && std::fabs(C) < eps && std::fabs(D - 1) < eps &&
           std::fabs(E) < eps && std::fabs(F) < eps;
}

SvgMatrix SvgMatrix::Invert() const {
    const float det = Determinant();
    // A uniform scale of 1e-7 has a determinant near 1e-14 and so yields the identity; callers get
    // no other sign that inversion failed.
    if (std::fabs(det) < 1e-12f) return Identity();
    const float inv = 1.0f / det;
    return {D * inv, -B * inv, -C * inv, A * inv, (C * F - D * E) * inv, (B * E - A * F) * inv};
}

// Order matters: Translation(10, 0) times a scale by 2 sends x = 1 to 12, the reverse order to 22.
SvgMatrix operator*(const SvgMatrix& a, const SvgMatrix& b) {
    return {a.A * b.A + a.C * b.B, a.B * b.A + a.D * b.B,       a.A * b.C + a.C * b.D,
            a.B * b.C + a.D * b.D, a.A * b.E + a.C * b.F + a.E, a.B * b.E + a.D * b.F + a.F};
}

namespace {
std::string Num(float v) { return FormatDisplay(v); }
}  // namespace

std::string ToString(const SvgPoint& p) { return "SvgPoint { X = " + Num(p.X) + ", Y = " + Num(p.Y) + " }"; }

std::string ToString(const SvgViewBox& v) {
    return "SvgViewBox { MinX = " + Num(v.MinX) + ", MinY = " + Num(v.MinY) + ", Width = " + Num(v.Width) +
           ", Height = " + Num(v.Height) + ", MaxX = " + Num(v.MaxX()) + ", MaxY = " + Num(v.MaxY()) + " }";
}

// Width and Height come from the clamped accessors, so a box with MinX 5 and MaxX 2 shows a width
// of zero beside its raw edges.
std::string ToString(const SvgBounds& b) {
    return "SvgBounds { MinX = " + Num(b.MinX) + ", MinY = " + Num(b.MinY) + ", MaxX = " + Num(b.MaxX) +
           ", MaxY = " + Num(b.MaxY) + ", Width = " + Num(b.Width()) + ", Height = " + Num(b.Height()) + " }";
}

std::string ToString(const SvgMatrix& m) {
    return "SvgMatrix { A = " + Num(m.A) + ", B = " + Num(m.B) + ", C = " + Num(m.C) + ", D = " + Num(m.D) +
           ", E = " + Num(m.E) + ", F = " + Num(m.F) + ", IsIdentity = " + (m.IsIdentity() ? "True" : "False") +
           ", Determinant = " + Num(m.Determinant()) + " }";
}

}  // namespace zamo::svg
