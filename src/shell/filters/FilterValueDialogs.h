#pragma once

// The small dialogs of Image > Adjustments > Match Color, Filter > Wavelet
// and Filter > Vectorize Bitmap: each holds its choices, hands them to
// Confirmed on OK and asks its view to close on OK and Cancel. Whoever opened
// the dialog acts on the confirmation; the dialogs themselves change nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "filter/ColorTransferOps.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/PropertyDefaults.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// OK and Cancel, and the close request both raise.
class ValueDialogBase : public ObservableObject {
public:
    ValueDialogBase();
    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    // OK: Confirm, then the view closes; Cancel only closes.
    void Ok();
    void Cancel() { RequestClose.Emit(); }
    Event<> RequestClose;

protected:
    // Returns false to keep the dialog open.
    virtual bool Confirm() = 0;

private:
    RelayCommand<> ok_;
    RelayCommand<> cancel_;
};

#define ZAMO_MATCH_COLOR_DIALOG_PROPERTIES(P) P(int32_t, SelectedIndex, -1, NoHook, NoAction)

// The source document of Match Color, picked from the other documents'
// titles; the first is chosen when there is one. OK without a choice does
// nothing and the dialog stays open.
class MatchColorDialogViewModel final : public ValueDialogBase {
public:
    explicit MatchColorDialogViewModel(std::vector<std::string> sourceTitles);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_MATCH_COLOR_DIALOG_PROPERTIES)

public:
    const std::vector<std::string>& SourceTitles() const { return titles_; }
    // The index into the titles.
    Event<int32_t> Confirmed;

    // The match_color parameter object of the statistics: six numbers in
    // their shortest round-trip form, compact.
    static std::string ParametersJson(const LabStats& stats);

private:
    bool Confirm() override;
    std::vector<std::string> titles_;
};

#define ZAMO_WAVELET_DIALOG_PROPERTIES(P)         \
    P(double, ScalesValue, 2.0, NoHook, NoAction) \
    P(double, StrengthValue, 0.5, NoHook, NoAction)

// Filter > Wavelet: the decomposition scales (1..5) and the denoising
// strength (0..1), each a slider's continuous value kept inside its range.
class WaveletDialogViewModel final : public ValueDialogBase {
public:
    WaveletDialogViewModel();

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_WAVELET_DIALOG_PROPERTIES)

public:
    static constexpr double MinScales = 1, MaxScales = 5;
    // Clamped into the range; a value that is not a number keeps the old one.
    void SetScales(double value);
    void SetStrength(double value);
    // What OK sends: the scales cut toward zero, the strength as a float.
    int32_t Scales() const;
    float Strength() const { return static_cast<float>(StrengthValue()); }
    // The readouts show what OK sends: "2" and "50%".
    std::string ScalesText() const;
    std::string StrengthText() const;
    // Reset: the settings back at their defaults.
    void ResetValues();
    Event<int32_t, float> Confirmed;

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_WAVELET_DIALOG_PROPERTIES)
    bool Confirm() override;
};

#define ZAMO_VECTORIZE_DIALOG_PROPERTIES(P)            \
    P(double, ThresholdValue, 128.0, NoHook, NoAction) \
    P(double, ToleranceValue, 1.0, NoHook, NoAction)

// Filter > Vectorize Bitmap: the cutoff threshold (0..255) and the
// simplification tolerance in pixels (0.1..5).
class VectorizeDialogViewModel final : public ValueDialogBase {
public:
    VectorizeDialogViewModel();

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_VECTORIZE_DIALOG_PROPERTIES)

public:
    static constexpr double MinTolerance = 0.1, MaxTolerance = 5;
    void SetThreshold(double value);
    void SetTolerance(double value);
    // What OK sends: the threshold cut toward zero, the tolerance as a float
    // (not the one-decimal readout).
    uint8_t Threshold() const;
    float Tolerance() const { return static_cast<float>(ToleranceValue()); }
    // "128" and "1.0" ("1,0" in a language that writes a decimal comma).
    std::string ThresholdText() const;
    std::string ToleranceText(std::string_view language = "en") const;
    // Reset: the settings back at their defaults.
    void ResetValues();
    Event<uint8_t, float> Confirmed;

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_VECTORIZE_DIALOG_PROPERTIES)
    bool Confirm() override;
};

}  // namespace zamo
