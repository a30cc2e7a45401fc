#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Json.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/PropertyDefaults.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

using OptionalMessage = std::optional<std::string>;

#define ZAMO_DISTORT_DIALOG_PROPERTIES(P)                  \
    P(int32_t, Amount, 30, NoHook, UpdatePreview)          \
    P(bool, Horizontal, true, NoHook, UpdatePreview)       \
    P(bool, Reverse, false, NoHook, UpdatePreview)         \
    P(bool, IsPreviewEnabled, true, NoHook, UpdatePreview) \
    P(OptionalMessage, ApplyError, std::nullopt, NoHook, NoAction)

// The dialog of the two distortions, melt (drips) and shear (shifted rows or
// columns): every change shows at once on the active layer, Apply commits
// the filter as one history entry, Cancel (or a host that closes the dialog
// otherwise) gives the layer its pixels back. Melt's drips are drawn from a
// seed chosen when the dialog opens, so the committed drips are the ones the
// preview showed.
class DistortFilterDialogViewModel : public ObservableObject {
public:
    static constexpr const char* LockedTargetError =
        "Distortion filters can only be applied to an unlocked raster layer.";

    // Any id other than "shear" (compared exactly) opens melt. `seed` none
    // draws one. With a dispatcher the preview is filtered on a worker and
    // lands there; without one each change previews before it returns.
    DistortFilterDialogViewModel(std::shared_ptr<EngineService> engine, std::string filterId,
                                 std::optional<int32_t> seed = std::nullopt, IUiDispatcher* ui = nullptr);
    ~DistortFilterDialogViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_DISTORT_DIALOG_PROPERTIES)

public:
    const std::string& FilterId() const { return filterId_; }
    bool IsShear() const { return filterId_ == "shear"; }
    // "Melt / Dikey Damlama" or "Shear / Kaydırma".
    std::string Title() const;
    // "Drip Amount (px):" or "Shift Amount (px):".
    std::string AmountLabel() const;
    bool ShowAxisControls() const { return IsShear(); }
    // No active layer, or one that is not an unlocked raster layer of pixels
    // (a transparency or pixel lock counts as locked).
    bool IsBlockedTargetLayer() const;
    bool IsApplied() const { return applied_; }
    int32_t Seed() const { return seed_; }

    // {"amount":30} for melt (plus its "seed"); {"amount":30,
    // "horizontal":true,"direction":1} for shear.
    std::string BuildParamsJson() const;
    JsonValue BuildParams() const;

    // Reset: the settings back at their defaults.
    void ResetValues();
    void Apply();
    void Cancel();
    // The host closed the dialog: unless applied, as Cancel. Once.
    void CloseForHost();

    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    // After Apply and Cancel; the view closes its dialog.
    Event<> RequestClose;

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_DISTORT_DIALOG_PROPERTIES)
    void UpdatePreview();

    std::shared_ptr<EngineService> engine_;
    std::string filterId_;
    int32_t seed_ = 0;
    std::unique_ptr<FilterLivePreview> preview_;
    bool applied_ = false;
    bool closed_ = false;
    bool hostClosed_ = false;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
