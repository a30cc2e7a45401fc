#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "composite/IccCurve.h"

namespace zamo {

// One colour lookup pipeline of a profile: lut8Type (mft1), lut16Type (mft2)
// or lutAToBType (mAB ).
struct IccLut {
    static constexpr int32_t KindLut8 = 0;
    static constexpr int32_t KindLut16 = 1;
    static constexpr int32_t KindAToB = 2;
    static constexpr int MaxInputChannels = 8;
    static constexpr int MaxOutputChannels = 16;

    int32_t Kind = KindLut8;
    int32_t InputChannels = 0;           // 1..8
    int32_t OutputChannels = 0;          // 1..16
    std::vector<int32_t> GridPoints;     // one size per input channel; empty without a grid
    std::vector<IccCurve> InputCurves;   // the A curves of mAB
    std::vector<IccCurve> OutputCurves;  // the B curves of mAB
    std::optional<std::vector<IccCurve>> MCurves;
    std::optional<std::array<float, 9>> Matrix;  // row-major 3 x 3
    std::optional<std::array<float, 3>> MatrixOffset;
    std::vector<float> Clut;  // OutputChannels values per grid node, last input varying fastest

    // Runs the pipeline; input needs InputChannels values, output
    // OutputChannels slots.
    void Evaluate(std::span<const float> input, std::span<float> output) const;

    // The pipeline after its input curves: input holds values the input
    // curves (and the mft matrix) have already been applied to.
    void EvaluateAfterInputCurves(const float* curved, float* output) const;

    // Multilinear interpolation of the grid; with no grid, output c is input c
    // (0 beyond the inputs).
    void EvaluateClut(const float* input, float* output) const;

    // True when the mft matrix is applied before the input curves, so the
    // input stage is not a per-channel function.
    bool MixesInputs() const { return Kind != KindAToB && InputChannels == 3 && Matrix.has_value(); }
};

}  // namespace zamo
