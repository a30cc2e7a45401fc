#pragma once

#include <cstdint>
#include <string>

#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// How Image > Trim finds what to keep: by transparency (pixels whose alpha
// is above the threshold) or by the colour of the top-left pixel. The
// threshold is carried in both modes.
struct TrimOptions {
    bool UseTopLeftPixelColour = false;
    uint8_t AlphaThreshold = 0;
    friend bool operator==(const TrimOptions&, const TrimOptions&) = default;
};

// The slider's continuous value is kept here; the options take its integer part.
#define ZAMO_TRIM_DIALOG_PROPERTIES(P)                            \
    P(bool, UseTopLeftPixelColour, false, NoHook, RequestPreview) \
    P(double, ThresholdValue, 0.0, NoHook, RequestPreview)        \
    P(std::string, PreviewText, std::string(), NoHook, NoAction)

// The trim dialog's choices. It computes nothing: each change (and the
// first showing) asks its owner for a preview sentence through
// PreviewRequested, and OK hands the options to Confirmed.
class TrimDialogViewModel : public ObservableObject {
public:
    TrimDialogViewModel();

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_TRIM_DIALOG_PROPERTIES)

public:
    // The slider's value truncated toward zero (saturating), low 8 bits kept.
    TrimOptions BuildOptions() const;
    // A click on either mode, also on the one already chosen, asks again.
    void ChooseMode(bool useTopLeftPixelColour);
    // The view is shown: the first time only, one preview is asked for.
    void Shown();
    bool IsThresholdVisible() const { return !UseTopLeftPixelColour(); }

    void Confirm();
    void Cancel();
    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    Event<const TrimOptions&> PreviewRequested;
    Event<const TrimOptions&> Confirmed;
    Event<> RequestClose;

private:
    void RequestPreview() { PreviewRequested.Emit(BuildOptions()); }

    bool previewInitialized_ = false;
    RelayCommand<> ok_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
