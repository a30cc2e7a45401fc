/*
 * Backs a transform dialog whose fields are edited as text and read as numbers on confirm. A field
 * has its exact starting number, the rounded text first shown and the current text; Value compares
 * the two texts to tell an untouched field from an edited one. With the aspect lock on, SetText
 * fills in the other size field, and Result works the pair out again.
 */
#include "shell/svg/SvgTransformDialogViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

std::string Shown(float value) { return FormatTrimmed(value, 2); }

}  // namespace

SvgTransformDialogViewModel::SvgTransformDialogViewModel(const svg::SvgBounds& b) {
    const float width = std::max(0.0f, b.MaxX - b.MinX), height = std::max(0.0f, b.MaxY - b.MinY);
    initial_[X] = b.MinX;
    initial_[Y] = b.MinY;
    initial_[W] = width;
    initial_[H] = height;
    initial_[PivotX] = (b.MinX + b.MaxX) * 0.5f;
    initial_[PivotY] = (b.MinY + b.MaxY) * 0.5f;
    // A zero ratio, as for a flat box, turns the size pairing off.
    aspectRatio_ = height > 0 ? width / height : 0;
    for (size_t i = 0; i < FieldCount; ++i) {
        shown_[i] = Shown(initial_[i]);
        texts_[i] = shown_[i];
    }
}

float SvgTransformDialogViewModel::Read(std::string_view text, float fallback) {
    const std::optional<double> value = ParseFloatInvariant(text);
    // The test is made after narrowing, so 1e39, finite as a double, is refused as a float.
    if (!value || !std::isfinite(static_cast<float>(*value))) return fallback;
    return static_cast<float>(*value);
}

float SvgTransformDialogViewModel::Value(Field field, float fallback) const {
    // A starting 10.3333 is shown as 10.33; left alone, the field still gives 10.3333.
    return texts_[field] == shown_[field] ? initial_[field] : Read(texts_[field], fallback);
}

void SvgTransformDialogViewModel::SetText(Field field, std::string text) {
    texts_[field] = std::move(text);
    if ((field != W && field != H) || updatingPair_ || !aspectLocked_ || !(aspectRatio_ > 0)) return;
    const float typed = Value(field, initial_[field]);
    if (!(typed > 0)) return;
    // The partner is written under the guard, so its own change does not echo back.
    updatingPair_ = true;
    const Field partner = field == W ? H : W;
    texts_[partner] = Shown(std::max(0.01f, field == W ? typed / aspectRatio_ : typed * aspectRatio_));
    TextChanged.Emit(partner);
    updatingPair_ = false;
}

SvgTransformDialogApply SvgTransformDialogViewModel::Result() const {
    float w = Value(W, initial_[W]), h = Value(H, initial_[H]);
    if (!(w > 0)) w = initial_[W];
    if (!(h > 0)) h = initial_[H];
    if (aspectLocked_ && aspectRatio_ > 0) {
        const bool widthChanged = std::fabs(w - initial_[W]) > 0.001f;
        const bool heightChanged = std::fabs(h - initial_[H]) > 0.001f;
        // Width wins when both changed, which is also the case once SetText has filled in the
        // partner. At a ratio of 3, a width of 100 gives a height of 33.3333, not the shown 33.33.
        if (widthChanged)
            h = std::max(0.01f, w / aspectRatio_);
        else if (heightChanged)
            w = std::max(0.01f, aspectRatio_ * h);
    }
    SvgTransformDialogApply result;
    result.X = Value(X, 0);
    result.Y = Value(Y, 0);
    result.W = w;
    result.H = h;
    result.AngleDeg = Value(Angle, 0);
    result.PivotX = Value(PivotX, 0);
    result.PivotY = Value(PivotY, 0);
    result.SkewXDeg = Value(SkewX, 0);
    result.SkewYDeg = Value(SkewY, 0);
    result.MatrixText = std::string(Trim(matrixText_));
    return result;
}

void SvgTransformDialogViewModel::Apply() {
    if (Confirmed) Confirmed(Result());
    RequestClose.Emit();
}

}  // namespace zamo
