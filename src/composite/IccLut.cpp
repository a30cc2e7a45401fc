/*
 * Runs a colour through a lookup pipeline: input curves, a multi-dimensional grid, then output
 * curves, with a matrix whose place depends on Kind. Evaluate checks the buffer sizes and does the
 * input stage, then hands over to EvaluateAfterInputCurves, which can also be called directly with
 * values already curved. The grid step blends the corners of the cell around the input.
 */
#include "composite/IccLut.h"

#include <string>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

// The inputs are read into locals before anything is written, so in and out may be the same array.
void MultiplyMatrix(const std::array<float, 9>& m, const float* in, float* out) {
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[1] * y + m[2] * z;
    out[1] = m[3] * x + m[4] * y + m[5] * z;
    out[2] = m[6] * x + m[7] * y + m[8] * z;
}

}  // namespace

void IccLut::Evaluate(std::span<const float> input, std::span<float> output) const {
    if (input.size() < static_cast<size_t>(InputChannels))
        throw ArgumentError("Input needs " + std::to_string(InputChannels) + " channels.", "input");
    if (output.size() < static_cast<size_t>(OutputChannels))
        throw ArgumentError("Output needs " + std::to_string(OutputChannels) + " channels.", "output");

    float curved[MaxInputChannels];
    const float* source = input.data();
    float mixed[3];
    // The mft matrix works on the raw input, ahead of the curves. An mAB matrix is left for
    // EvaluateAfterInputCurves, where it follows the M curves.
    if (MixesInputs()) {
        MultiplyMatrix(*Matrix, source, mixed);
        source = mixed;
    }
    for (int c = 0; c < InputChannels; ++c) curved[c] = InputCurves[static_cast<size_t>(c)].Evaluate(source[c]);
    EvaluateAfterInputCurves(curved, output.data());
}

void IccLut::EvaluateAfterInputCurves(const float* curved, float* output) const {
    if (Kind != KindAToB) {
        EvaluateClut(curved, output);
        for (int c = 0; c < OutputChannels; ++c) output[c] = OutputCurves[static_cast<size_t>(c)].Evaluate(output[c]);
        return;
    }
    // The mAB order is grid, M curves, matrix with offset, B curves. These steps do not commute,
    // so their order must stay.
    float work[MaxOutputChannels];
    EvaluateClut(curved, work);
    if (MCurves) {
        for (int c = 0; c < OutputChannels; ++c) work[c] = (*MCurves)[static_cast<size_t>(c)].Evaluate(work[c]);
    }
    if (Matrix && OutputChannels == 3) {
        float m[3];
        MultiplyMatrix(*Matrix, work, m);
        if (MatrixOffset) {
            m[0] += (*MatrixOffset)[0];
            m[1] += (*MatrixOffset)[1];
            m[2] += (*MatrixOffset)[2];
        }
        work[0] = m[0];
        work[1] = m[1];
        work[2] = m[2];
    }
    for (int c = 0; c < OutputChannels; ++c) output[c] = OutputCurves[static_cast<size_t>(c)].Evaluate(work[c]);
}

namespace {

// Corner c of the cell takes, for input channel j, the upper grid index when
// bit j of c is set. The corner weights are built channel by channel, so each
// is the product over channels 0, 1, ... in that order, and the corners are
// summed in ascending order. In and Out are 0 for counts known only at run time.
template <int FixedIn, int FixedOut>
void InterpolateGrid(const IccLut& lut, const float* input, float* output) {
    const int in = FixedIn ? FixedIn : lut.InputChannels;
    const int out = FixedOut ? FixedOut : lut.OutputChannels;
    constexpr int MaxCorners = 1 << IccLut::MaxInputChannels;
    float weight[MaxCorners];
    size_t node[MaxCorners];
    weight[0] = 1.0f;
    node[0] = 0;
    size_t strides[IccLut::MaxInputChannels];
    size_t stride = 1;
    // Strides count nodes, not floats, and grow from the last input backwards: a 9 x 9 x 9 grid
    // gets 81, 9 and 1.
    for (int j = in - 1; j >= 0; --j) {
        strides[j] = stride;
        stride *= static_cast<size_t>(lut.GridPoints[static_cast<size_t>(j)]);
    }
    for (int j = 0; j < in; ++j) {
        const int points = lut.GridPoints[static_cast<size_t>(j)];
        const int m = points - 1 > 1 ? points - 1 : 1;
        // With 17 points, m is 16 and an input of 0.3 gives x = 4.8: lower index 4, upper index 5,
        // f = 0.8.
        const float x = Clamp01(input[j]) * static_cast<float>(m);
        int k = static_cast<int>(x);
        if (k > m) k = m;
        const size_t lower = static_cast<size_t>(k) * strides[j];
        // At input 1 the lower index is already m, so the upper one is held there too and f is 0,
        // which keeps the lookup inside the grid.
        const size_t upper = static_cast<size_t>(k + 1 < m ? k + 1 : m) * strides[j];
        const float f = x - static_cast<float>(k);
        const float g = 1.0f - f;
        const int half = 1 << j;
        // Each channel doubles the corner list in place. The upper half must be written before
        // entry c is scaled by g, since both derive from the old value. Two channels end with
        // weights g0*g1, f0*g1, g0*f1 and f0*f1.
        for (int c = 0; c < half; ++c) {
            weight[c + half] = weight[c] * f;
            node[c + half] = node[c] + upper;
            weight[c] = weight[c] * g;
            node[c] = node[c] + lower;
        }
    }
    float sum[IccLut::MaxOutputChannels];
    for (int c = 0; c < out; ++c) sum[c] = 0.0f;
    const int corners = 1 << in;
    const float* clut = lut.Clut.data();
    for (int corner = 0; corner < corners; ++corner) {
        const float w = weight[corner];
        const float* values = clut + node[corner] * static_cast<size_t>(out);
        for (int c = 0; c < out; ++c) sum[c] += w * values[c];
    }
    for (int c = 0; c < out; ++c) output[c] = sum[c];
}

}  // namespace

void IccLut::EvaluateClut(const float* input, float* output) const {
    if (Clut.empty()) {
        for (int c = 0; c < OutputChannels; ++c) output[c] = c < InputChannels ? input[c] : 0.0f;
        return;
    }
    // The fixed channel counts give the inner loops constant bounds; the general version computes
    // the same sums for other shapes.
    if (InputChannels == 4 && OutputChannels == 3)
        InterpolateGrid<4, 3>(*this, input, output);
    else if (InputChannels == 3 && OutputChannels == 3)
        InterpolateGrid<3, 3>(*this, input, output);
    else
        InterpolateGrid<0, 0>(*this, input, output);
}

}  // namespace zamo
