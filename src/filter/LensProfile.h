#pragma once

#include <string>

namespace zamo {

// A lens's geometric distortion: two radial (K1, K2) and two tangential
// (P1, P2) Brown-Conrady coefficients under a name. Immutable; every
// coefficient is finite. No filter applies it to pixels yet.
class LensProfile {
public:
    LensProfile(std::string name, double k1, double k2, double p1, double p2);

    // A profile for any 35 mm-equivalent focal length, interpolated in the
    // logarithm of the focal length from a table of typical lenses (12 to
    // 200 mm; beyond it the end rows hold).
    static LensProfile Generic(double focalLength35mm);

    const std::string& Name() const { return name_; }
    double K1() const { return k1_; }
    double K2() const { return k2_; }
    double P1() const { return p1_; }
    double P2() const { return p2_; }

    // "LensProfile { Name = ..., K1 = ..., K2 = ..., P1 = ..., P2 = ... }"
    std::string ToString() const;

    friend bool operator==(const LensProfile&, const LensProfile&) = default;

private:
    std::string name_;
    double k1_, k2_, p1_, p2_;
};

}  // namespace zamo
