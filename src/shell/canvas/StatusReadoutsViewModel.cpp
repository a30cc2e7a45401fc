/*
 * Builds the texts and flags that describe the active document and the pointer, and announces them
 * to the bindings when they change. Document values are computed on each read, while the pointer
 * text is stored and rebuilt by RefreshCursorCoordinates whenever the pointer, the document or the
 * selection changes. The image mode readouts come from one table, which serves both registration
 * and announcement. The selection's size is cached by document and generation, so pointer moves
 * stay cheap.
 */
#include "shell/canvas/StatusReadoutsViewModel.h"

#include <functional>

#include "io/inspection/ModelNames.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

StatusReadoutsViewModel::StatusReadoutsViewModel(EditorContext& context) : FeatureViewModel(context) {
    // A selection made, changed or dropped while the pointer rests (Ctrl+A,
    // the release of a drag, another document) shows its size at once.
    // The mode readouts (the status bar's chip, the Image > Mode marks) are
    // read again for another document and after an edit, which an undo of a
    // mode conversion is.
    FollowDocument(
        [this] {
            AnnounceModeReadouts(true);
            RefreshCursorCoordinates();
        },
        [this] {
            AnnounceModeReadouts(false);
            RefreshCursorCoordinates();
        });
    // The chip names the mode in the interface's language.
    Follow(context.Translations().LanguageChanged, [this] { AnnounceModeReadouts(false); });
}

// Register and AnnounceModeReadouts both walk this table, so a readout added here is bound and
// announced alike. The readers capture `this` and must not outlive the view model.
std::vector<std::pair<const char*, std::function<BindingValue()>>> StatusReadoutsViewModel::ModeReadouts() const {
    using V = BindingValue;
    return {
        {"ActiveImageModeText", [this] { return V(ActiveImageModeText()); }},
        {"ActiveImageBitDepthText", [this] { return V(ActiveImageBitDepthText()); }},
        {"ActiveImageModeChipText", [this] { return V(ActiveImageModeChipText()); }},
        {"ActiveImageModeBadgeText", [this] { return V(ActiveImageModeBadgeText()); }},
        {"IsImageModeRgb", [this] { return V(IsImageModeRgb()); }},
        {"IsImageModeGrayscale", [this] { return V(IsImageModeGrayscale()); }},
        {"IsImageModeIndexed", [this] { return V(IsImageModeIndexed()); }},
        {"IsImageModeBitmap", [this] { return V(IsImageModeBitmap()); }},
        {"IsImageModeCmyk", [this] { return V(IsImageModeCmyk()); }},
    };
}

void StatusReadoutsViewModel::AnnounceModeReadouts(bool all) {
    for (const auto& [name, read] : ModeReadouts())
        if (announced_.Changed(name, read()) || all) OnPropertyChanged(name);
}

StatusReadoutsViewModel::~StatusReadoutsViewModel() = default;

void StatusReadoutsViewModel::Register(BindingRegistry& registry) {
    // The readouts the status bar and the title bar bind.
    using V = BindingValue;
    registry.AddComputed("CursorPositionText", [this] { return V(CursorPositionText()); });
    registry.AddComputed("CanvasDimensionsText", [this] { return V(CanvasDimensionsText()); });
    for (const auto& [name, read] : ModeReadouts()) registry.AddComputed(name, read);
}

// Empty without a document, as are the mode and depth texts below.
std::string StatusReadoutsViewModel::CanvasDimensionsText() const {
    const auto engine = Context().ActiveDocument();
    if (!engine) return {};
    return std::to_string(engine->CanvasWidth()) + "×" + std::to_string(engine->CanvasHeight()) + " px";
}

std::string StatusReadoutsViewModel::ImageModeLabel(ColorMode mode, const I18nService& i18n) {
    // The tables name each mode by its model name; a value of no mode keeps
    // its number.
    const std::string name = ToString(mode);
    // A name that starts with a digit is a bare number with no entry in the tables, so it is shown
    // as it is. front() needs at least one character, so ToString must not return an empty name
    // here.
    return name.front() >= '0' && name.front() <= '9' ? name : i18n.GetString("Code.ImageModes." + name);
}

int StatusReadoutsViewModel::BitsOf(BitsPerChannel depth) {
    switch (depth) {
        case BitsPerChannel::Sixteen: return 16;
        case BitsPerChannel::ThirtyTwo: return 32;
        // Any value other than the two above counts as 8 bits.
        default: return 8;
    }
}

std::string StatusReadoutsViewModel::ActiveImageModeText() const {
    const auto engine = Context().ActiveDocument();
    return engine ? ImageModeLabel(engine->Document().ColorMode, Context().Translations()) : std::string();
}

std::string StatusReadoutsViewModel::ActiveImageBitDepthText() const {
    const auto engine = Context().ActiveDocument();
    if (!engine) return {};
    // Sixteen bits, for example, looks up "Code.ImageModes.Depth16".
    const std::string depth = "Depth" + std::to_string(BitsOf(engine->Document().BitsPerChannel));
    return Context().Translations().GetString("Code.ImageModes." + depth);
}

std::string StatusReadoutsViewModel::ActiveImageModeChipText() const {
    const std::string mode = ActiveImageModeText();
    // An empty mode text means that no document is active, and the separator is then left out too.
    return mode.empty() ? mode : mode + " · " + ActiveImageBitDepthText();
}

std::string StatusReadoutsViewModel::ActiveImageModeBadgeText() const {
    const std::string mode = ActiveImageModeText();
    if (mode.empty()) return mode;
    // The mode text is filled only while a document is active, which the dereference relies on.
    // The badge shows the plain number, as in "/16", where the chip shows the translated depth.
    return mode + "/" + std::to_string(BitsOf(Context().ActiveDocument()->Document().BitsPerChannel));
}

bool StatusReadoutsViewModel::IsImageMode(ColorMode mode) const {
    const auto engine = Context().ActiveDocument();
    return engine && engine->Document().ColorMode == mode;
}

void StatusReadoutsViewModel::SetCursorPositionText(std::string text) {
    // Equal text raises no notification, so refreshing after every edit costs the views nothing.
    if (text == cursorPositionText_) return;
    OnPropertyChanging("CursorPositionText");
    cursorPositionText_ = std::move(text);
    OnPropertyChanged("CursorPositionText");
}

void StatusReadoutsViewModel::UpdateCursorCoordinates(int32_t x, int32_t y) {
    pointer_ = std::pair{x, y};
    RefreshCursorCoordinates();
}

void StatusReadoutsViewModel::RefreshCursorCoordinates() {
    // With the pointer off the canvas there is no position to show, and a document or selection
    // change leaves the placeholder text in place.
    if (!pointer_) return;
    const auto [x, y] = *pointer_;
    // Pixel (120, 45) with a selection of 30 by 20 reads "120, 45 px   30 x 20"; without a
    // selection the second part is missing.
    std::string text = std::to_string(x) + ", " + std::to_string(y) + " px";
    if (const auto size = SelectionSize())
        text += "   " + std::to_string(size->first) + " x " + std::to_string(size->second);
    SetCursorPositionText(std::move(text));
}

std::optional<std::pair<uint32_t, uint32_t>> StatusReadoutsViewModel::SelectionSize() {
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) return std::nullopt;
    const uint64_t generation = engine->SelectionGeneration();
    // The pointer moves far more often than the selection changes: the
    // bounds are scanned again only for another document or selection.
    if (sizedDocument_.lock() != engine || sizedGeneration_ != generation) {
        sizedDocument_ = engine;
        sizedGeneration_ = generation;
        const std::optional<MaskBounds> box = engine->SelectionBounds();
        // Cleared before the test so that "no selection" is cached as well and is not scanned for
        // on every move.
        selectionSize_.reset();
        // The bounds are inclusive, hence the + 1: columns 10 to 19 are 10 pixels wide.
        if (box) selectionSize_ = std::pair{box->MaxX - box->MinX + 1, box->MaxY - box->MinY + 1};
    }
    return selectionSize_;
}

void StatusReadoutsViewModel::ClearCursorCoordinates() {
    // Forgotten first, so that a later document or selection change does not bring the old
    // position back.
    pointer_.reset();
    SetCursorPositionText("- , -");
}

}  // namespace zamo
