/*
 * Converts device colours to sRGB through an ICC profile, by way of XYZ. TryCreate settles on one
 * of two pipelines: a lookup table from the profile, whose output PcsToXyz decodes, or three tone
 * curves followed by a colorant matrix. Whether lut_ is set tells them apart everywhere else.
 * Transform takes one colour in floats, while TransformPixels runs the same arithmetic over bytes
 * with tables and a memo, so a change to the matrix step in DeviceToXyz must be repeated there.
 */
#include "composite/IccColorTransform.h"

#include <cmath>
#include <string>
#include <vector>

#include "composite/ColorOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

// Byte of an encoded channel: x 255, halves away from zero, clamped.
uint8_t ToByte(float v) { return ClampToByte(RoundAwayFromZero(v * 255.0f)); }

// Inverse of the Lab companding curve. Above the threshold it is a cube, below it a straight line
// that meets the cube at f = 6/29, where both give about 0.008856.
float LabComponent(float f) {
    const float cube = f * f * f;
    return cube > 0.008856452f ? cube : (116.0f * f - 16.0f) / 903.2963f;
}

}  // namespace

// Returns false when the profile offers no usable pipeline. The result is built in a local and
// moved out only on success, so a failure leaves the caller's transform as it was.
bool IccColorTransform::TryCreate(const IccProfile& profile, IccColorTransform& transform,
                                  std::optional<IccRenderingIntent> intent) {
    const IccColorSpace pcs = profile.ConnectionSpace();
    if (pcs != IccColorSpace::Xyz && pcs != IccColorSpace::Lab) return false;

    auto tagsFor = [](IccRenderingIntent i) -> std::vector<const char*> {
        switch (i) {
            // Absolute colorimetric shares the relative table, and no white point scaling is added
            // for it later.
            case IccRenderingIntent::RelativeColorimetric:
            case IccRenderingIntent::AbsoluteColorimetric: return {"A2B1", "A2B0"};
            case IccRenderingIntent::Saturation: return {"A2B2", "A2B0"};
            case IccRenderingIntent::Perceptual: break;
        }
        return {"A2B0"};
    };
    // The first usable tag wins. Asking for Saturation on a profile whose header says
    // RelativeColorimetric tries A2B2, A2B0, A2B1, A2B0; the repeated tag costs only another
    // lookup.
    std::vector<const char*> order = tagsFor(intent.value_or(profile.RenderingIntent()));
    // A profile without the asked-for table converts as its header says.
    if (intent)
        for (const char* tag : tagsFor(profile.RenderingIntent())) order.push_back(tag);
    for (const char* tag : order) {
        IccLut lut;
        // PcsToXyz reads three values, so a table with fewer outputs is passed over and the next
        // tag is tried.
        if (profile.TryGetLut(tag, lut) && lut.OutputChannels >= 3) {
            IccColorTransform t;
            t.profile_ = profile;
            t.inputChannels_ = lut.InputChannels;
            t.lut_ = std::move(lut);
            transform = std::move(t);
            return true;
        }
    }
    // Without a table only RGB can go on, because the matrix model needs exactly three colorants
    // and three curves.
    if (profile.ColorSpace() != IccColorSpace::Rgb) return false;

    IccColorTransform t;
    static constexpr const char* Colorants[] = {"rXYZ", "gXYZ", "bXYZ"};
    static constexpr const char* Trcs[] = {"rTRC", "gTRC", "bTRC"};
    for (size_t c = 0; c < 3; ++c) {
        std::array<float, 3> xyz{};
        if (!profile.TryGetXyz(Colorants[c], xyz)) return false;
        // Each colorant fills three consecutive entries, so entries 0, 3 and 6 together form the X
        // row that DeviceToXyz sums.
        t.matrix_[3 * c] = xyz[0];
        t.matrix_[3 * c + 1] = xyz[1];
        t.matrix_[3 * c + 2] = xyz[2];
        auto trc = profile.GetTagBytes(Trcs[c]);
        int64_t next = 0;
        // Twelve bytes cover the type signature, the reserved field and the count or function type
        // that a curve tag starts with.
        if (trc.size() < 12 || !IccProfile::TryReadCurveAt(trc, 0, t.curves_[c], next)) return false;
    }
    t.profile_ = profile;
    t.inputChannels_ = 3;
    transform = std::move(t);
    return true;
}

// Takes Lab scaled to 0..1 and returns XYZ relative to the D50 white. The input (1, 128/255,
// 128/255) means L = 100, a = b = 0 and yields (0.9642, 1, 0.8249).
void IccColorTransform::LabToXyz(const float* lab, float* xyz) {
    const float L = 100.0f * lab[0];
    const float a = 255.0f * lab[1] - 128.0f;
    const float b = 255.0f * lab[2] - 128.0f;
    const float fy = (L + 16.0f) / 116.0f;
    const float fx = fy + a / 500.0f;
    const float fz = fy - b / 200.0f;
    xyz[0] = 0.9642f * LabComponent(fx);
    // Y is taken from L directly, with the same break as LabComponent expressed in L: at L = 8
    // both branches give about 0.008856.
    xyz[1] = L > 8.000001f ? fy * fy * fy : L / 903.2963f;
    xyz[2] = 0.8249f * LabComponent(fz);
}

// Expects D50 XYZ, as the matrix has the adaptation to sRGB's own white built in. Colours outside
// the sRGB gamut are clipped per channel while still linear, before the gamma encoding.
void IccColorTransform::XyzToSrgb(std::span<const float> xyz, std::span<float> rgb) {
    if (xyz.size() < 3 || rgb.size() < 3) throw ArgumentError("XYZ and sRGB need three channels.");
    const float X = xyz[0], Y = xyz[1], Z = xyz[2];
    const float r = 3.1338561f * X - 1.6168667f * Y - 0.4906146f * Z;
    const float g = -0.9787684f * X + 1.9161415f * Y + 0.0334540f * Z;
    const float b = 0.0719453f * X - 0.2289914f * Y + 1.4052427f * Z;
    rgb[0] = ColorOps::GammaEncode(Clamp01(r));
    rgb[1] = ColorOps::GammaEncode(Clamp01(g));
    rgb[2] = ColorOps::GammaEncode(Clamp01(b));
}

// Only valid with lut_ set, since the Lab branch reads the table's kind. The matrix pipeline
// yields XYZ directly and must not pass through here.
void IccColorTransform::PcsToXyz(const float* pcs, float* xyz) const {
    if (profile_.ConnectionSpace() == IccColorSpace::Lab) {
        if (lut_->Kind == IccLut::KindLut16) {
            // lut16Type keeps the legacy 16-bit Lab encoding, where L = 100
            // sits at 0xFF00 and a, b = 0 at 0x8000.
            float lab[3];
            lab[0] = pcs[0] * (65535.0f / 65280.0f);
            // Rescales to what LabToXyz expects: 0x8000 arrives as 32768/65535, becomes 128/255
            // here, and is decoded there as a = 0.
            lab[1] = (pcs[1] * 65535.0f / 256.0f) / 255.0f;
            lab[2] = (pcs[2] * 65535.0f / 256.0f) / 255.0f;
            LabToXyz(lab, xyz);
        } else {
            LabToXyz(pcs, xyz);
        }
        return;
    }
    // Encoded XYZ stores 1.0 as 0x8000, so the full 16-bit range reaches 65535/32768, just under
    // 2.
    constexpr float scale = 65535.0f / 32768.0f;
    xyz[0] = pcs[0] * scale;
    xyz[1] = pcs[1] * scale;
    xyz[2] = pcs[2] * scale;
}

// Does no size checks: device must hold inputChannels_ values and xyz three. TransformToXyz checks
// this for outside callers.
void IccColorTransform::DeviceToXyz(const float* device, float* xyz) const {
    if (lut_) {
        float out[IccLut::MaxOutputChannels];
        lut_->Evaluate(std::span<const float>(device, static_cast<size_t>(inputChannels_)),
                       std::span<float>(out, IccLut::MaxOutputChannels));
        PcsToXyz(out, xyz);
        return;
    }
    const float r = curves_[0].Evaluate(device[0]);
    const float g = curves_[1].Evaluate(device[1]);
    const float b = curves_[2].Evaluate(device[2]);
    xyz[0] = r * matrix_[0] + g * matrix_[3] + b * matrix_[6];
    xyz[1] = r * matrix_[1] + g * matrix_[4] + b * matrix_[7];
    xyz[2] = r * matrix_[2] + g * matrix_[5] + b * matrix_[8];
}

void IccColorTransform::TransformToXyz(std::span<const float> device, std::span<float> xyz) const {
    if (device.size() < static_cast<size_t>(inputChannels_))
        throw ArgumentError("Device input needs " + std::to_string(inputChannels_) + " channels.", "device");
    if (xyz.size() < 3) throw ArgumentError("XYZ output needs three channels.", "xyz");
    DeviceToXyz(device.data(), xyz.data());
}

void IccColorTransform::Transform(std::span<const float> device, std::span<float> rgb) const {
    float xyz[3];
    TransformToXyz(device, xyz);
    XyzToSrgb(xyz, rgb);
}

void IccColorTransform::TransformPixels(std::span<const uint8_t> source, std::span<uint8_t> destination) const {
    const size_t channels = static_cast<size_t>(inputChannels_);
    // Counts whole pixels that fit both buffers: with three channels, 10 source bytes and 7
    // destination bytes give min(3, 2) = 2. Leftover bytes are ignored, and zero channels ends in
    // the error below instead of a division by zero.
    size_t pixels = channels == 0 ? 0 : source.size() / channels;
    if (destination.size() / 3 < pixels) pixels = destination.size() / 3;
    if (pixels == 0) throw ArgumentError("Source and destination must hold at least one whole pixel.", "source");

    // Every stage up to the grid is a function of one channel byte, so it is
    // tabulated once per byte value; the results are the same floats the
    // per-pixel path computes.
    const bool perChannelInput = !lut_ || !lut_->MixesInputs();
    std::vector<float> inputTable;
    if (perChannelInput) {
        inputTable.resize(channels * 256);
        for (size_t c = 0; c < channels; ++c)
            for (int v = 0; v < 256; ++v) {
                const float x = static_cast<float>(v) / 255.0f;
                inputTable[c * 256 + static_cast<size_t>(v)] =
                    lut_ ? lut_->InputCurves[c].Evaluate(x) : curves_[c].Evaluate(x);
            }
    }

    // Converts one pixel by one of three routes: the full pipeline, the table after its
    // precomputed input curves, or the matrix. It only reads shared data, which lets the parallel
    // ranges below use it together.
    auto convert = [&](const uint8_t* in, uint8_t* out) {
        float xyz[3];
        if (!perChannelInput) {
            float device[IccLut::MaxInputChannels];
            for (size_t c = 0; c < channels; ++c) device[c] = static_cast<float>(in[c]) / 255.0f;
            DeviceToXyz(device, xyz);
        } else if (lut_) {
            float curved[IccLut::MaxInputChannels];
            for (size_t c = 0; c < channels; ++c) curved[c] = inputTable[c * 256 + in[c]];
            float pcs[IccLut::MaxOutputChannels];
            lut_->EvaluateAfterInputCurves(curved, pcs);
            PcsToXyz(pcs, xyz);
        } else {
            // The channels' tables lie end to end, 256 entries each, hence the offsets 256 and
            // 512.
            const float r = inputTable[in[0]], g = inputTable[256 + in[1]], b = inputTable[512 + in[2]];
            xyz[0] = r * matrix_[0] + g * matrix_[3] + b * matrix_[6];
            xyz[1] = r * matrix_[1] + g * matrix_[4] + b * matrix_[7];
            xyz[2] = r * matrix_[2] + g * matrix_[5] + b * matrix_[8];
        }
        float rgb[3];
        XyzToSrgb(xyz, rgb);
        out[0] = ToByte(rgb[0]);
        out[1] = ToByte(rgb[1]);
        out[2] = ToByte(rgb[2]);
    };

    ParallelFor(
        0, static_cast<int64_t>(pixels),
        [&](int64_t begin, int64_t end) {
            // Images repeat colours a lot (paper white, solid fills, quantised
            // gradients): a small direct-mapped memo of converted colours,
            // keyed by the packed device bytes, skips the pipeline for them.
            constexpr size_t MemoSize = 4096;
            struct Entry {
                uint32_t key = 0;
                bool used = false;
                uint8_t rgb[3] = {};
            };
            // Each range owns its memo, so no locking is needed. More than four channels would not
            // fit the 32-bit key and could confuse different colours, so the memo stays empty and
            // each pixel is converted.
            std::vector<Entry> memo(channels <= 4 ? MemoSize : 0);
            for (int64_t i = begin; i < end; ++i) {
                const uint8_t* in = source.data() + static_cast<size_t>(i) * channels;
                uint8_t* out = destination.data() + static_cast<size_t>(i) * 3;
                if (memo.empty()) {
                    convert(in, out);
                    continue;
                }
                uint32_t key = 0;
                for (size_t c = 0; c < channels; ++c) key = (key << 8) | in[c];
                // Multiplicative hash: the product wraps at 32 bits and its top 12 bits give an
                // index in 0..4095, matching MemoSize. Changing the size means changing the shift
                // as well.
                Entry& e = memo[(key * 2654435761u) >> 20];
                // The used flag is needed because key 0 is a real colour, all channels zero, and
                // would otherwise match a fresh entry. On a collision the newer colour replaces
                // the older, which costs time but not correctness, as the full key is compared.
                if (!e.used || e.key != key) {
                    convert(in, e.rgb);
                    e.key = key;
                    e.used = true;
                }
                out[0] = e.rgb[0];
                out[1] = e.rgb[1];
                out[2] = e.rgb[2];
            }
        },
        16384);
}

}  // namespace zamo
