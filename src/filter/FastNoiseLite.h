#pragma once

#include <array>
#include <cstdint>

namespace zamo {

// Two-dimensional coherent noise: Perlin, two simplex variants, cellular,
// value and cubic value noise, optionally summed over octaves and displaced
// by a domain warp. Single-precision floats and 32-bit wrapping integers, so
// the same settings give the same values everywhere. Evaluation only reads
// the settings, so one configured generator serves several threads.
class FastNoiseLite {
public:
    enum class NoiseType { Perlin = 0, OpenSimplex2 = 1, OpenSimplex2S = 2, Cellular = 3, ValueCubic = 4, Value = 5 };
    enum class FractalType { None = 0, FBm = 1, Ridged = 2, PingPong = 3 };
    enum class CellularDistanceFunction { Euclidean = 0, EuclideanSq = 1, Manhattan = 2, Hybrid = 3 };
    enum class CellularReturnType {
        CellValue = 0,
        Distance = 1,
        Distance2 = 2,
        Distance2Add = 3,
        Distance2Sub = 4,
        Distance2Mul = 5,
        Distance2Div = 6
    };
    enum class DomainWarpType { None = 0, OpenSimplex2 = 1, OpenSimplex2Reduced = 2, BasicGrid = 3 };

    explicit FastNoiseLite(int32_t seed) : Seed(seed) {}

    int32_t Seed;
    float Frequency = 0.01f;
    NoiseType Noise = NoiseType::Perlin;
    FractalType Fractal = FractalType::None;
    int32_t Octaves = 3;
    float Lacunarity = 2;
    float Gain = 0.5f;
    float WeightedStrength = 0;
    float PingPongStrength = 2;
    CellularDistanceFunction CellularDistance = CellularDistanceFunction::Euclidean;
    CellularReturnType CellularReturn = CellularReturnType::Distance;
    float CellularJitter = 1;
    DomainWarpType Warp = DomainWarpType::None;
    float WarpAmplitude = 30;

    float GetNoise(float x, float y) const;
    void DomainWarp(float& x, float& y) const;
    float GenNoiseSingle(int32_t seed, float x, float y) const;

    // The shared lattice machinery.
    static float GradCoord(int32_t seed, int32_t xi, int32_t yi, float dx, float dy);
    static float ValCoord(int32_t seed, int32_t xi, int32_t yi);
    static float Fade(float t);
    static int32_t FastFloor(float f);
    static int32_t FastRound(float f);
    static float PingPong(float t);
    // 128 unit vectors at i * pi / 64, pair i at floats 2i and 2i + 1.
    static const std::array<float, 256>& Gradients2D();

private:
    float SinglePerlin(int32_t seed, float x, float y) const;
    float SingleSimplex(int32_t seed, float x, float y, float skew) const;
    float SingleCellular(int32_t seed, float x, float y) const;
    float SingleValueCubic(int32_t seed, float x, float y) const;
    float SingleValue(int32_t seed, float x, float y) const;
    void WarpStep(int32_t seed, float amplitude, float& x, float& y) const;
    void SingleDomainWarpSimplexGradient(int32_t seed, float amplitude, float& x, float& y) const;
    void SingleDomainWarpBasicGrid(int32_t seed, float amplitude, float& x, float& y) const;
};

}  // namespace zamo
