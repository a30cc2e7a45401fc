/*
 * Keeps the choices for a new document and works out its pixel size from them. The sizes are
 * stored as doubles in the chosen unit, and whole pixels are derived on each read, so rounding and
 * clamping leave the entered value alone. Setters store their value, bring the orientation up to
 * date where they change a size, and raise Changed last, so that listeners read a finished state.
 * The preset list is fixed at construction, and filtering hands out indices into it.
 */
#include "shell/documents/NewDocumentDialogViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/engine/NewDocumentNames.h"

namespace zamo {

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    return ToLowerInvariant(text).find(ToLowerInvariant(part)) != std::string::npos;
}

}  // namespace

std::string NewDocumentDialogViewModel::Preset::Dimensions() const {
    return std::to_string(Width) + " \u00d7 " + std::to_string(Height);
}

const std::vector<std::string>& NewDocumentDialogViewModel::Categories() {
    static const std::vector<std::string> categories = {"All", "Photo", "Print", "Screen", "Social", "Mobile", "Film"};
    return categories;
}

const std::vector<NewDocumentDialogViewModel::UnitOption>& NewDocumentDialogViewModel::UnitOptions() {
    static const std::vector<UnitOption> units = {{"Pixels (px)", LengthUnit::Pixels},
                                                  {"Inches (in)", LengthUnit::Inches},
                                                  {"Centimeters (cm)", LengthUnit::Centimeters}};
    return units;
}

NewDocumentDialogViewModel::NewDocumentDialogViewModel()
    : presets_{{"Square", 1024, 1024, "Photo", 72},
               {"800\u00d7600", 800, 600, "Photo", 72},
               {"640\u00d7480", 640, 480, "Photo", 72},
               {"A4", 2480, 3508, "Print", 300},
               {"A5", 1748, 2480, "Print", 300},
               {"Letter", 2550, 3300, "Print", 300},
               {"HD", 1280, 720, "Screen", 72},
               {"Full HD", 1920, 1080, "Screen", 72},
               {"4K", 3840, 2160, "Screen", 72},
               {"Instagram Post", 1080, 1080, "Social", 72},
               {"Instagram Story", 1080, 1920, "Social", 72},
               {"Facebook Post", 1200, 630, "Social", 72},
               {"X Post", 1600, 900, "Social", 72},
               {"iPhone 15", 1179, 2556, "Mobile", 72},
               {"iPhone 15 Pro Max", 1290, 2796, "Mobile", 72},
               {"iPad Pro 12.9", 2048, 2732, "Mobile", 72},
               {"Galaxy S24", 1080, 2340, "Mobile", 72},
               {"HD 720p", 1280, 720, "Film", 72},
               {"Full HD 1080p", 1920, 1080, "Film", 72},
               {"2K QHD", 2560, 1440, "Film", 72},
               {"4K UHD", 3840, 2160, "Film", 72},
               {"DCI 2K", 2048, 1080, "Film", 72},
               {"DCI 4K", 4096, 2160, "Film", 72}} {
    DocumentName = NewDocumentNames::Untitled();
    // The starting 1920 × 1080 matches "Full HD" at index 7 first; the break keeps the later "Full
    // HD 1080p", which has the same size, from taking its place.
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i].Width == DocumentWidth() && presets_[i].Height == DocumentHeight()) {
            SelectPreset(static_cast<int>(i));
            break;
        }
    SyncOrientation();
}

// At 300 dpi this is 300 for inches, about 118.11 for centimeters and 1 for pixels, where the
// resolution plays no part.
double NewDocumentDialogViewModel::PixelsPerUnit() const {
    switch (unit_) {
        case LengthUnit::Inches: return dpi_;
        case LengthUnit::Centimeters: return dpi_ / 2.54;
        case LengthUnit::Pixels: break;
    }
    return 1;
}

// An A4 width of 21 cm at 300 dpi is 2480.3 and gives 2480. The value is saturated to 32 bits
// before the clamp, so a huge entry ends at MaxPixels, and 0 ends at MinPixels.
int32_t NewDocumentDialogViewModel::ConvertToPixels(double displayValue) const {
    const int32_t pixels = SaturateToInt32(RoundHalfEven(displayValue * PixelsPerUnit()));
    return std::clamp(pixels, MinPixels, MaxPixels);
}

// Stored as given: the range is applied when the value is read as pixels.
void NewDocumentDialogViewModel::SetDisplayWidth(double value) {
    displayWidth_ = value;
    SyncOrientation();
    Changed();
}

void NewDocumentDialogViewModel::SetDisplayHeight(double value) {
    displayHeight_ = value;
    SyncOrientation();
    Changed();
}

// The display size stays, so in inches or centimeters the pixel size follows: 8 in is 576 pixels
// at 72 dpi and 2400 at 300.
void NewDocumentDialogViewModel::SetDpi(int32_t dpi) {
    dpi_ = std::clamp(dpi, MinDpi, MaxDpi);
    Changed();
}

void NewDocumentDialogViewModel::SetUnit(LengthUnit unit) {
    if (unit == unit_) return;
    // Has to be read before unit_ changes. The sizes pass through pixels: 1920 px at 72 dpi become
    // 26.667 in, and those become 67.733 cm.
    const double before = PixelsPerUnit();
    unit_ = unit;
    const double after = PixelsPerUnit();
    displayWidth_ = displayWidth_ * before / after;
    displayHeight_ = displayHeight_ * before / after;
    SyncOrientation();
    Changed();
}

// The sides are compared in whole pixels. The requested orientation is stored first and kept for a
// square too, where there is nothing to swap.
void NewDocumentDialogViewModel::SelectOrientation(DocumentOrientation orientation) {
    orientation_ = orientation;
    const int32_t w = DocumentWidth(), h = DocumentHeight();
    const bool portrait = h > w;
    if (w != h && portrait != (orientation == DocumentOrientation::Portrait)) std::swap(displayWidth_, displayHeight_);
    Changed();
}

// Equal sides count as landscape.
void NewDocumentDialogViewModel::SyncOrientation() {
    orientation_ = DocumentWidth() >= DocumentHeight() ? DocumentOrientation::Landscape : DocumentOrientation::Portrait;
}

void NewDocumentDialogViewModel::SetSearchText(std::string text) {
    searchText_ = std::move(text);
    Changed();
}

void NewDocumentDialogViewModel::SelectCategory(const std::string& category) {
    selectedCategory_ = category;
    Changed();
}

void NewDocumentDialogViewModel::SelectPreset(int index) {
    if (index < 0 || static_cast<size_t>(index) >= presets_.size() || index == selectedPreset_) return;
    selectedPreset_ = index;
    const Preset& preset = presets_[static_cast<size_t>(index)];
    // The resolution must be set before PixelsPerUnit is used below: with inches chosen, A4's 2480
    // pixels at its own 300 dpi are 8.27 in, but would come out as 34.4 in at a previous 72.
    dpi_ = preset.Dpi;
    displayWidth_ = preset.Width / PixelsPerUnit();
    displayHeight_ = preset.Height / PixelsPerUnit();
    SyncOrientation();
    Changed();
}

// A preset has to pass both filters. The search also looks in the dimensions text, so "1080" finds
// "Full HD". The indices refer to the full list, as SelectPreset expects, and not to positions in
// the filtered one.
std::vector<int> NewDocumentDialogViewModel::FilteredPresets() const {
    const std::string search(Trim(searchText_));
    std::vector<int> kept;
    for (size_t i = 0; i < presets_.size(); ++i) {
        const Preset& preset = presets_[i];
        const bool category =
            selectedCategory_.empty() || selectedCategory_ == "All" || preset.Category == selectedCategory_;
        const bool found = search.empty() || ContainsIgnoringCase(preset.Name, search) ||
                           ContainsIgnoringCase(preset.Dimensions(), search);
        if (category && found) kept.push_back(static_cast<int>(i));
    }
    return kept;
}

}  // namespace zamo
