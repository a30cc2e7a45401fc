#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/PropertyDefaults.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

using OptionalValidation = std::optional<std::string>;

#define ZAMO_COLOR_RANGE_PROPERTIES(P)                       \
    P(uint8_t, Red, 0, SyncHexFromChannels, NoAction)        \
    P(uint8_t, Green, 0, SyncHexFromChannels, NoAction)      \
    P(uint8_t, Blue, 0, SyncHexFromChannels, NoAction)       \
    P(uint8_t, Fuzziness, 32, UpdatePreview, NoAction)       \
    P(bool, IsPreviewEnabled, true, UpdatePreview, NoAction) \
    P(OptionalValidation, ValidationMessage, std::nullopt, NoHook, NotifyHasValidation)

// Select > Color Range: the selection becomes the sampled layer's pixels
// whose colour lies within the fuzziness of a colour, given as "#RRGGBB" or
// as three channels. While the preview is on the selection follows every
// change; OK keeps it, Cancel and every other way of closing put back the
// selection the document had when the dialog opened.
class ColorRangeDialogViewModel : public ObservableObject {
public:
    ColorRangeDialogViewModel(std::shared_ptr<EngineService> engine, uint8_t red, uint8_t green, uint8_t blue);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_COLOR_RANGE_PROPERTIES)

public:
    std::string Title() const { return "Color Range"; }
    bool HasValidationMessage() const { return ValidationMessage() && !ValidationMessage()->empty(); }
    const std::string& Hex() const { return hex_; }
    // A text that does not parse only sets the validation message.
    void SetHex(std::string_view text);

    // "#RRGGBB", upper case.
    static std::string FormatHex(uint8_t red, uint8_t green, uint8_t blue);
    // Blanks around, any number of leading '#', three digits doubled, then
    // three hexadecimal pairs (blanks allowed around a pair's digits).
    static bool TryParseHex(std::string_view text, uint8_t& red, uint8_t& green, uint8_t& blue);
    static std::string NormalizeHex(std::string_view text);

    // Reset: the settings back at their defaults.
    void ResetValues();
    void Apply();
    void Cancel();
    // The host closed the dialog without a button: unless OK was pressed,
    // as Cancel. Once.
    void CloseForHost();
    bool IsApplied() const { return applied_; }

    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    Event<> RequestClose;

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_COLOR_RANGE_PROPERTIES)
    void SyncHexFromChannels(uint8_t);
    void UpdatePreview(const auto&) { UpdatePreview(); }
    void UpdatePreview();
    void RestoreOriginal();
    void NotifyHasValidation() { OnPropertyChanged("HasValidationMessage"); }

    std::shared_ptr<EngineService> engine_;
    std::optional<std::vector<uint8_t>> originalMask_;
    std::string hex_;
    bool syncingHex_ = false;
    bool applied_ = false;
    bool closed_ = false;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
