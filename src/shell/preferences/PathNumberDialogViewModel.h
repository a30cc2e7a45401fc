#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Event.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// The reshaping operations of a flat SVG path that take one number.
enum class PathNumberOperation : int32_t { Offset = 0, Simplify = 1, FitCurves = 2 };

#define ZAMO_PATH_NUMBER_PROPERTIES(P)      \
    P(double, Value, 0.0, NoHook, NoAction) \
    P(std::string, ValidationMessage, std::string(), NoHook, OnValidationMessageChanged)

// The one number an offset (a distance) or a simplification or curve fit (a
// tolerance) needs: a usable suggestion, else the operation's default; a
// tolerance that is not positive is refused in the dialog.
class PathNumberDialogViewModel final : public ObservableObject {
public:
    static constexpr double Maximum = 100000;

    PathNumberDialogViewModel(PathNumberOperation operation, double suggested);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_PATH_NUMBER_PROPERTIES)

public:
    PathNumberOperation Operation() const { return operation_; }
    std::string Title() const;
    std::string FieldLabel() const;
    std::string Hint() const;
    double Minimum() const;
    double DefaultValue() const;
    bool HasValidationMessage() const { return !ValidationMessage_.empty(); }

    // Hands the value to Applied and closes; a tolerance of 0 or less stays
    // open with a message.
    void Apply();
    void Cancel() { RequestClose.Emit(); }
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    std::function<void(double)> Applied;
    Event<> RequestClose;

private:
    void OnValidationMessageChanged() { OnPropertyChanged("HasValidationMessage"); }

    PathNumberOperation operation_;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
