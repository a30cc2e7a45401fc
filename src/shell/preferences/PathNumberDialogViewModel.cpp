/*
 * Holds the single number of a path operation, from a first suggestion to the moment it is
 * applied. The operation is fixed at construction and picks the texts, the lower limit and the
 * default. Apply checks a tolerance, hands the value to the callback and then asks for the dialog
 * to close.
 */
#include "shell/preferences/PathNumberDialogViewModel.h"

#include <cmath>

namespace zamo {

PathNumberDialogViewModel::PathNumberDialogViewModel(PathNumberOperation operation, double suggested)
    : operation_(operation), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    // A suggestion must be finite and above the minimum, not equal to it. For Simplify 0.5 is
    // kept, while 0.001 and NaN become 1; for Offset -20 is kept.
    Value_ = std::isfinite(suggested) && suggested > Minimum() ? suggested : DefaultValue();
}

std::string PathNumberDialogViewModel::Title() const {
    switch (operation_) {
        case PathNumberOperation::Offset: return "Offset Path";
        case PathNumberOperation::Simplify: return "Simplify Path";
        case PathNumberOperation::FitCurves: return "Fit Curves";
    }
    // Reached only by a value outside the named operations.
    return {};
}

std::string PathNumberDialogViewModel::FieldLabel() const {
    return operation_ == PathNumberOperation::Offset ? "Distance:" : "Tolerance:";
}

std::string PathNumberDialogViewModel::Hint() const {
    switch (operation_) {
        case PathNumberOperation::Offset: return "Positive grows the shape, negative insets it, in user units.";
        case PathNumberOperation::Simplify: return "Larger values remove more nodes. In user units.";
        case PathNumberOperation::FitCurves: return "Larger values fit fewer, smoother curves. In user units.";
    }
    return {};
}

double PathNumberDialogViewModel::Minimum() const {
    // An offset may be negative, as that insets the shape, so its range reaches as far down as up.
    return operation_ == PathNumberOperation::Offset ? -Maximum : 0.001;
}

double PathNumberDialogViewModel::DefaultValue() const { return operation_ == PathNumberOperation::Offset ? 8 : 1; }

void PathNumberDialogViewModel::Apply() {
    // A NaN is no more a usable tolerance than 0.
    if (operation_ != PathNumberOperation::Offset && !(Value_ > 0)) {
        SetValidationMessage("The tolerance must be greater than zero.");
        return;
    }
    // The value goes out before the close request, and a missing callback is skipped.
    if (Applied) Applied(Value_);
    RequestClose.Emit();
}

}  // namespace zamo
