#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Event.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "svg/SvgGeometryTypes.h"

namespace zamo {

// The boxes of the numeric transform dialog: the selection's box as shown
// ("0.##"), a turn about a pivot, a skew and an optional matrix text. A box
// whose text is still the one shown sends the unrounded value it showed, so
// Apply without edits moves and resizes nothing.
class SvgTransformDialogViewModel final {
public:
    enum Field : size_t { X, Y, W, H, Angle, PivotX, PivotY, SkewX, SkewY, FieldCount };

    explicit SvgTransformDialogViewModel(const svg::SvgBounds& bounds);

    const std::string& Text(Field field) const { return texts_[field]; }
    // A typed text; with the aspect lock on, a width or height that reads
    // greater than 0 rewrites its partner box (TextChanged reports it).
    void SetText(Field field, std::string text);
    bool AspectLocked() const { return aspectLocked_; }
    void SetAspectLocked(bool locked) { aspectLocked_ = locked; }
    const std::string& MatrixText() const { return matrixText_; }
    void SetMatrixText(std::string text) { matrixText_ = std::move(text); }

    // A finite invariant number ("1e2", " 5 "), else the fallback; group
    // separators ("12,5") and "NaN" or "Infinity" fall back.
    static float Read(std::string_view text, float fallback);
    // What Apply hands on, from the boxes as they are now.
    SvgTransformDialogApply Result() const;

    // Hands the result to Confirmed and closes; Cancel only closes.
    void Apply();
    void Cancel() { RequestClose.Emit(); }

    std::function<void(const SvgTransformDialogApply&)> Confirmed;
    Event<> RequestClose;
    Event<Field> TextChanged;

private:
    // The value a box stands for: the one shown while its text is untouched.
    float Value(Field field, float fallback) const;

    std::array<float, FieldCount> initial_{};
    std::array<std::string, FieldCount> shown_;
    std::array<std::string, FieldCount> texts_;
    std::string matrixText_;
    float aspectRatio_ = 0;
    bool aspectLocked_ = true;
    bool updatingPair_ = false;
};

}  // namespace zamo
