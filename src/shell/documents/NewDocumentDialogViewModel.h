#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Event.h"

namespace zamo {

enum class LengthUnit : int32_t { Pixels = 0, Inches = 1, Centimeters = 2 };
enum class DocumentOrientation : int32_t { Portrait = 0, Landscape = 1 };

// The choices of the new document dialog: a name, a size in a unit at a
// resolution, the orientation, the background and the size presets with
// their category and search filter. Every setter keeps the values in range;
// Changed is raised after each change so a view can re-read them.
class NewDocumentDialogViewModel {
public:
    static constexpr int32_t MaxPixels = 4096;
    static constexpr int32_t MinPixels = 1;
    static constexpr int32_t DefaultDpi = 72;
    static constexpr int32_t MinDpi = 1;
    static constexpr int32_t MaxDpi = 1000;

    struct Preset {
        std::string Name;
        int32_t Width;
        int32_t Height;
        std::string Category;
        int32_t Dpi;
        // "1920 × 1080"
        std::string Dimensions() const;
    };
    struct UnitOption {
        std::string Label;
        LengthUnit Unit;
    };

    NewDocumentDialogViewModel();

    Event<> Changed;

    const std::vector<Preset>& Presets() const { return presets_; }
    static const std::vector<std::string>& Categories();
    static const std::vector<UnitOption>& UnitOptions();

    std::string DocumentName = "Untitled";
    bool TransparentBackground = true;
    bool UseArtboard = false;

    double DisplayWidth() const { return displayWidth_; }
    double DisplayHeight() const { return displayHeight_; }
    void SetDisplayWidth(double value);
    void SetDisplayHeight(double value);
    int32_t Dpi() const { return dpi_; }
    void SetDpi(int32_t dpi);
    LengthUnit Unit() const { return unit_; }
    // Converts both display values so the pixel size stays.
    void SetUnit(LengthUnit unit);
    DocumentOrientation Orientation() const { return orientation_; }
    // Swaps the sizes when they have the other orientation (never equal ones).
    void SelectOrientation(DocumentOrientation orientation);

    double PixelsPerUnit() const;
    double DisplayMinimum() const { return MinPixels / PixelsPerUnit(); }
    double DisplayMaximum() const { return MaxPixels / PixelsPerUnit(); }
    double DisplayIncrement() const { return unit_ == LengthUnit::Pixels ? 1 : 0.1; }
    int DisplayDecimals() const { return unit_ == LengthUnit::Pixels ? 0 : 3; }
    // The display value in whole pixels (halves to even), within 1..4096.
    int32_t ConvertToPixels(double displayValue) const;
    int32_t DocumentWidth() const { return ConvertToPixels(displayWidth_); }
    int32_t DocumentHeight() const { return ConvertToPixels(displayHeight_); }
    bool CanCreate() const { return DocumentWidth() > 0 && DocumentHeight() > 0; }

    // ---- Presets ----
    const std::string& SearchText() const { return searchText_; }
    void SetSearchText(std::string text);
    const std::string& SelectedCategory() const { return selectedCategory_; }
    void SelectCategory(const std::string& category);
    // The index in Presets() of the selected preset, or -1.
    int SelectedPreset() const { return selectedPreset_; }
    // Takes the preset's size and resolution; choosing the selected one
    // again changes nothing.
    void SelectPreset(int index);
    // The indices of the presets the category and the search let through.
    std::vector<int> FilteredPresets() const;

private:
    void SyncOrientation();

    std::vector<Preset> presets_;
    double displayWidth_ = 1920;
    double displayHeight_ = 1080;
    int32_t dpi_ = DefaultDpi;
    LengthUnit unit_ = LengthUnit::Pixels;
    DocumentOrientation orientation_ = DocumentOrientation::Landscape;
    std::string searchText_;
    std::string selectedCategory_ = "All";
    int selectedPreset_ = -1;
};

}  // namespace zamo
