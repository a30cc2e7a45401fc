/*
 * Keeps three colour channels and a hex text in step and turns them into a selection through the
 * engine. An edit of either form ends in the channel hooks, which rewrite the text where it
 * differs and refresh the preview. The selection mask copied at construction is what a disabled
 * preview or a cancel hands back to the engine. Once closed_ is set, previews, Apply and Cancel do
 * nothing.
 */
#include "shell/filters/ColorRangeDialogViewModel.h"

#include <cctype>

#include "core/Errors.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pair: its digits, with blanks allowed before and after them.
std::optional<uint8_t> ParsePair(std::string_view pair) {
    pair = TrimBlanks(pair);
    if (pair.empty()) return std::nullopt;
    // Callers pass two characters, so the value stays within 255: "7F" gives 7 * 16 + 15 = 127,
    // and "F " gives 15.
    int value = 0;
    for (char c : pair) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

ColorRangeDialogViewModel::ColorRangeDialogViewModel(std::shared_ptr<EngineService> engine, uint8_t red, uint8_t green,
                                                     uint8_t blue)
    : engine_(std::move(engine)), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    if (!engine_) throw ArgumentNullError("engine");
    // Copied before the first preview below replaces the selection; with no mask the optional
    // stays empty, and that is what a restore passes on.
    if (const std::vector<uint8_t>* mask = engine_->GetSelectionMask()) originalMask_ = *mask;
    // The fields are written directly, past the setters and their hooks, so the text is formatted
    // once and a single preview runs with all three channels in place.
    Red_ = red;
    Green_ = green;
    Blue_ = blue;
    hex_ = FormatHex(red, green, blue);
    UpdatePreview();
}

std::string ColorRangeDialogViewModel::FormatHex(uint8_t red, uint8_t green, uint8_t blue) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (uint8_t v : {red, green, blue}) {
        text += digits[v >> 4];
        text += digits[v & 15];
    }
    return text;
}

bool ColorRangeDialogViewModel::TryParseHex(std::string_view text, uint8_t& red, uint8_t& green, uint8_t& blue) {
    // A failed parse leaves all three outputs at zero, not at the caller's values.
    red = green = blue = 0;
    text = TrimBlanks(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::string digits(text);
    // "F80" becomes "FF8800", that is 255, 136, 0.
    if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() != 6) return false;
    const auto r = ParsePair(std::string_view(digits).substr(0, 2));
    const auto g = ParsePair(std::string_view(digits).substr(2, 2));
    const auto b = ParsePair(std::string_view(digits).substr(4, 2));
    if (!r || !g || !b) return false;
    red = *r;
    green = *g;
    blue = *b;
    return true;
}

// Does not expand the short form: " f80" becomes "#F80", which compares as different from
// "#FF8800".
std::string ColorRangeDialogViewModel::NormalizeHex(std::string_view text) {
    std::string out(TrimBlanks(text));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!out.starts_with('#')) out.insert(out.begin(), '#');
    return out;
}

void ColorRangeDialogViewModel::SetHex(std::string_view text) {
    if (syncingHex_) return;
    uint8_t red = 0, green = 0, blue = 0;
    if (!TryParseHex(text, red, green, blue)) {
        SetValidationMessage(std::string("Use a color like #RRGGBB."));
        return;
    }
    SetValidationMessage(std::nullopt);
    hex_ = NormalizeHex(text);
    OnPropertyChanged("Hex");
    // The channels change one at a time, so the text passes through mixed colours: from black,
    // "#102030" goes through "#100000" and "#102000". The flag makes SetHex ignore a listener that
    // writes such a text back, which would otherwise overwrite the channels still to be set.
    syncingHex_ = true;
    SetRed(red);
    SetGreen(green);
    SetBlue(blue);
    syncingHex_ = false;
}

void ColorRangeDialogViewModel::SyncHexFromChannels(uint8_t) {
    // Built from all three channels, because the hook's argument does not tell which one changed.
    const std::string canonical = FormatHex(Red(), Green(), Blue());
    if (NormalizeHex(canonical) != NormalizeHex(hex_)) {
        hex_ = canonical;
        OnPropertyChanged("Hex");
    }
    UpdatePreview();
}

void ColorRangeDialogViewModel::UpdatePreview() {
    if (closed_) return;
    if (!IsPreviewEnabled()) {
        RestoreOriginal();
        return;
    }
    engine_->CreateSelectionByColorRange(Red(), Green(), Blue(), Fuzziness());
}

void ColorRangeDialogViewModel::RestoreOriginal() {
    // A mask that no longer fits the canvas (resized by other code while the
    // dialog was open) cannot go back; the selection is dropped instead.
    engine_->RestoreSelection(originalMask_);
}

void ColorRangeDialogViewModel::Apply() {
    if (closed_) return;
    // Runs again even after a preview, since with the preview off the document holds the original
    // selection. On failure the dialog stays open and Cancel can still restore.
    if (!engine_->CreateSelectionByColorRange(Red(), Green(), Blue(), Fuzziness())) {
        SetValidationMessage(std::string("No layer pixels are available to sample."));
        return;
    }
    // Both flags are set before the event, so a handler that calls CloseForHost does not undo the
    // applied selection.
    applied_ = true;
    closed_ = true;
    RequestClose.Emit();
}

void ColorRangeDialogViewModel::Cancel() {
    if (closed_) return;
    RestoreOriginal();
    // Set before the event, so a handler that calls back into Cancel or CloseForHost returns at
    // once instead of restoring and emitting again.
    closed_ = true;
    RequestClose.Emit();
}

void ColorRangeDialogViewModel::CloseForHost() {
    if (!applied_) Cancel();
}

// The colour is the one picked, not a setting.
void ColorRangeDialogViewModel::ResetValues() { ResetProperties({"Fuzziness"}); }

}  // namespace zamo
