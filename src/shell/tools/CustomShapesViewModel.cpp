/*
 * Holds the shape library in memory and keeps it in step with its optional store. Loading and
 * adding both change the library first and then raise CustomShapesChanged, and problems with the
 * file are reported as status messages, not passed to the caller. Without a store, everything
 * works for the session only.
 */
#include "shell/tools/CustomShapesViewModel.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/CustomShapeLibraryStorage.h"

namespace zamo {

CustomShapesViewModel::CustomShapesViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<ICustomShapeLibrary>(*this);
}

std::optional<vector::CustomShapeTemplate> CustomShapesViewModel::CustomShapeAt(int32_t index) const {
    const auto& templates = customShapes_.Templates();
    if (index < 0 || static_cast<size_t>(index) >= templates.size()) return std::nullopt;
    // The template is returned as a copy, so the caller's value stays valid when the library is
    // later replaced or extended.
    return templates[static_cast<size_t>(index)];
}

// Defined here because the unique_ptr member needs the complete CustomShapeLibraryStorage type to
// delete it, and the header only declares that class.
CustomShapesViewModel::~CustomShapesViewModel() = default;

void CustomShapesViewModel::SetCustomShapeStorage(std::unique_ptr<CustomShapeLibraryStorage> storage) {
    customShapeStorage_ = std::move(storage);
    customShapes_ = customShapeStorage_ ? customShapeStorage_->Load() : vector::CustomShapeLibrary();
    // LastLoad describes the Load call just above, so it has to be read after it. An empty KeptAs
    // selects the message saying the file could not be set aside.
    if (customShapeStorage_ && customShapeStorage_->LastLoad().Damaged()) {
        const CustomShapeLibraryStorage::LoadReport& report = customShapeStorage_->LastLoad();
        std::string reasons;
        for (const std::string& reason : report.Skipped) reasons += (reasons.empty() ? "" : " ") + reason;
        const std::string file = customShapeStorage_->StoragePath().filename().string();
        I18nService& i18n = Context().Translations();
        SetStatusMessage(report.KeptAs.empty()
                             ? i18n.GetString("Code.Status.CustomShapesIn0WereLeftOutAndTheFileCouldNotBeKe",
                                              std::vector<std::string>{file, reasons})
                             : i18n.GetString("Code.Status.SomeCustomShapesIn0CouldNotBeUsedAndWereLeftOut1",
                                              std::vector<std::string>{file, reasons, report.KeptAs}));
    }
    CustomShapesChanged();
}

void CustomShapesViewModel::ReportCustomShapeSaveFailure(const std::string& reason) {
    SetStatusMessage(Context().Translations().GetString("Code.Status.CouldNotSaveTheCustomShapes0",
                                                        std::vector<std::string>{reason}));
}

bool CustomShapesViewModel::AddCustomShapeTemplates(std::span<const vector::CustomShapeTemplate> templates) {
    try {
        customShapes_.AddRange(templates);
    } catch (const ZamoException& error) {
        SetStatusMessage(Context().Translations().GetString("Code.Status.CustomShapesCouldNotBeAdded0",
                                                            std::vector<std::string>{error.what()}));
        return false;
    }
    // Raised before the save, since the library has already changed and keeps the new templates
    // even if writing fails.
    CustomShapesChanged();
    if (!customShapeStorage_) return true;
    try {
        customShapeStorage_->Save(customShapes_);
    } catch (const IoError& error) {
        // A failed write is only reported. The result stays true because it tells whether the
        // library accepted the templates, not whether they reached the disk.
        ReportCustomShapeSaveFailure(error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        ReportCustomShapeSaveFailure(error.what());
    }
    return true;
}

}  // namespace zamo
