/*
 * Turns the trim dialog's mode and slider value into options, which go out through events for
 * previews and on OK.
 */
#include "shell/image/TrimDialogViewModel.h"

#include "core/Numerics.h"

namespace zamo {

TrimDialogViewModel::TrimDialogViewModel() : ok_([this] { Confirm(); }), cancel_([this] { Cancel(); }) {}

TrimOptions TrimDialogViewModel::BuildOptions() const {
    const int32_t whole = SaturateToInt32(ThresholdValue());
    return {UseTopLeftPixelColour(), static_cast<uint8_t>(static_cast<uint32_t>(whole) & 0xFFu)};
}

void TrimDialogViewModel::ChooseMode(bool useTopLeftPixelColour) {
    // Choosing the current mode changes no property, so the preview is asked for directly; a real
    // change asks through the property's RequestPreview action.
    if (UseTopLeftPixelColour() == useTopLeftPixelColour) {
        RequestPreview();
        return;
    }
    SetUseTopLeftPixelColour(useTopLeftPixelColour);
}

void TrimDialogViewModel::Shown() {
    if (previewInitialized_) return;
    previewInitialized_ = true;
    RequestPreview();
}

void TrimDialogViewModel::Confirm() {
    Confirmed.Emit(BuildOptions());
    RequestClose.Emit();
}

void TrimDialogViewModel::Cancel() { RequestClose.Emit(); }

}  // namespace zamo
