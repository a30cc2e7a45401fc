#pragma once

#include <cmath>
#include <string>

// The small geometry values the SVG code passes around. Coordinates are
// 32-bit floats in SVG user units; angles are radians.
namespace zamo::svg {

// Float equality of the model values: numbers compare as numbers, except
// that NaN equals NaN.
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

struct SvgPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const SvgPoint& a, const SvgPoint& b) { return SameFloat(a.X, b.X) && SameFloat(a.Y, b.Y); }
};

struct SvgViewBox {
    float MinX = 0;
    float MinY = 0;
    float Width = 0;
    float Height = 0;

    float MaxX() const { return MinX + Width; }
    float MaxY() const { return MinY + Height; }
    // (0, 0, 1, 1): the view box of a new document, which parsers keep when
    // nothing gives one.
    static const SvgViewBox& Default();

    friend bool operator==(const SvgViewBox& a, const SvgViewBox& b) {
        return SameFloat(a.MinX, b.MinX) && SameFloat(a.MinY, b.MinY) && SameFloat(a.Width, b.Width) &&
               SameFloat(a.Height, b.Height);
    }
};

struct SvgBounds {
    float MinX = 0;
    float MinY = 0;
    float MaxX = 0;
    float MaxY = 0;

    // A NaN extent stays NaN (std::fmax would drop it).
    float Width() const {
        const float d = MaxX - MinX;
        return std::isnan(d) ? d : (d > 0 ? d : 0.0f);
    }
    float Height() const {
        const float d = MaxY - MinY;
        return std::isnan(d) ? d : (d > 0 ? d : 0.0f);
    }
    SvgPoint Center() const { return {(MinX + MaxX) * 0.5f, (MinY + MaxY) * 0.5f}; }
    bool IsEmpty() const { return Width() <= 0 && Height() <= 0; }

    friend bool operator==(const SvgBounds& a, const SvgBounds& b) {
        return SameFloat(a.MinX, b.MinX) && SameFloat(a.MinY, b.MinY) && SameFloat(a.MaxX, b.MaxX) &&
               SameFloat(a.MaxY, b.MaxY);
    }
};

// A 2-D affine transform in the order of SVG's matrix(a b c d e f): (x, y)
// maps to (A·x + C·y + E, B·x + D·y + F). a * b maps through b first.
struct SvgMatrix {
    float A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

    static const SvgMatrix& Identity();
    static SvgMatrix Rotation(float angle, float cx, float cy);
    static SvgMatrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static SvgMatrix SkewX(float angle);
    static SvgMatrix SkewY(float angle);

    bool IsIdentity() const;
    float Determinant() const { return A * D - B * C; }
    SvgPoint Apply(SvgPoint p) const { return {A * p.X + C * p.Y + E, B * p.X + D * p.Y + F}; }
    // The inverse; the identity when the matrix is (nearly) singular.
    SvgMatrix Invert() const;

    friend SvgMatrix operator*(const SvgMatrix& a, const SvgMatrix& b);
    friend bool operator==(const SvgMatrix& a, const SvgMatrix& b) {
        return SameFloat(a.A, b.A) && SameFloat(a.B, b.B) && SameFloat(a.C, b.C) && SameFloat(a.D, b.D) &&
               SameFloat(a.E, b.E) && SameFloat(a.F, b.F);
    }
};

// The box of the finite points included; (0, 0, 0, 0) when there were none.
struct SvgBoundsBuilder {
    float MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
    bool Found = false;
    void Include(SvgPoint p) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
        Found = true;
        MinX = p.X < MinX ? p.X : MinX;
        MinY = p.Y < MinY ? p.Y : MinY;
        MaxX = p.X > MaxX ? p.X : MaxX;
        MaxY = p.Y > MaxY ? p.Y : MaxY;
    }
    SvgBounds Result() const { return Found ? SvgBounds{MinX, MinY, MaxX, MaxY} : SvgBounds{}; }
};

std::string ToString(const SvgPoint& p);
std::string ToString(const SvgViewBox& v);
std::string ToString(const SvgBounds& b);
std::string ToString(const SvgMatrix& m);

}  // namespace zamo::svg
