#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Json.h"
#include "filter/FilterRows.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// The parameter dialog of a filter row: one value per parameter of the row,
// starting at its default and kept inside its range. OK (Apply) confirms the
// values, Cancel does not; both ask the view to close, and whoever opened
// the dialog applies the confirmed parameter object; while it is open the
// opener previews the values on the canvas when the preview switch is on.
class FilterParametersDialogViewModel {
public:
    explicit FilterParametersDialogViewModel(const FilterRow& row);

    const FilterRow& Row() const { return row_; }

    size_t Count() const { return values_.size(); }
    double Value(size_t index) const { return values_.at(index); }
    // Clamps to the parameter's range, rounds the integer types (halves to
    // even, so 4.5 gives 4 and 5.5 gives 6), and makes a
    // switch 0 or 1; a value that is not a number keeps the old one. Raises
    // ValueChanged when the value changed.
    void SetValue(size_t index, double value);
    // Every parameter back at the filter's default (Reset).
    void ResetValues();
    Event<size_t> ValueChanged;

    // The parameter object of the current values.
    JsonValue Parameters() const;

    // Whether the canvas previews the current values (on when it opens).
    bool IsPreviewEnabled() const { return previewEnabled_; }
    void SetPreviewEnabled(bool on);
    Event<> PreviewEnabledChanged;

    // The refusal shown instead of applying (a locked layer); empty while
    // the dialog may apply.
    const std::string& ApplyError() const { return applyError_; }
    void SetApplyError(std::string message);
    Event<> ApplyErrorChanged;
    // Asked at each Apply: a non-empty answer is shown in ApplyError and
    // the dialog stays open.
    void SetApplyCheck(std::function<std::string()> check) { applyCheck_ = std::move(check); }

    // Once only: a second OK (a double click) does nothing.
    void Apply();
    void Cancel();
    RelayCommand<>& ApplyCommand() { return applyCommand_; }
    RelayCommand<>& CancelCommand() { return cancelCommand_; }
    // OK closed the dialog.
    bool WasApplied() const { return applied_; }

    // After Apply and Cancel; the view closes its dialog.
    Event<> RequestClose;

private:
    const FilterRow& row_;
    std::vector<double> values_;
    bool applied_ = false;
    bool previewEnabled_ = true;
    std::string applyError_;
    std::function<std::string()> applyCheck_;
    RelayCommand<> applyCommand_;
    RelayCommand<> cancelCommand_;
};

}  // namespace zamo
