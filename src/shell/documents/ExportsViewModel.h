#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

// The File menu's exports.
#define ZAMO_EXPORTS_COMMANDS(C)                                                            \
    C(AsyncRelayCommand<>, ExportSelectionAsPngCommand, ExportSelectionAsPngAsync, nullptr) \
    C(AsyncRelayCommand<>, QuickExportPngCommand, QuickExportPngAsync, nullptr)             \
    C(AsyncRelayCommand<>, GenerateAssetsCommand, GenerateAssetsAsync, nullptr)

// The exports beside saving: the selection as a PNG file, the quick export of
// the flattened document and the assets named by the layers. They remember
// the last export folder in the preferences and read the export panel's
// scale (IDocumentFileOptions).
class ExportsViewModel final : public FeatureViewModel {
public:
    explicit ExportsViewModel(EditorContext& context);

    ZAMO_COMMAND_PROPERTIES(ZAMO_EXPORTS_COMMANDS, ExportsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The selection's bounding box of the flattened image, rescaled, into a
    // chosen PNG file.
    Task<> ExportSelectionAsPngAsync();
    // The flattened document into a new PNG file in the last export folder,
    // without asking; an existing file is never replaced.
    Task<> QuickExportPngAsync();
    // The folder of the last quick export (app_preferences.json).
    const NullableString& LastExportDirectory() const;
    double ResolveSelectionExportScale() const;
    // Every raster layer named like an image file ("logo.png",
    // "hero.jpg@2x") into the "assets" folder of a chosen folder.
    Task<> GenerateAssetsAsync();

    struct ExportRegion {
        std::vector<uint8_t> Pixels;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    static ExportRegion CropCanvasRegion(std::span<const uint8_t> canvas, uint32_t canvasWidth, uint32_t canvasHeight,
                                         uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    static ExportRegion ScaleExportRegion(ExportRegion region, double scale);
    static std::string ResolveDefaultExportDirectory(std::string_view remembered);
    static std::string BuildUniquePngPath(const std::string& directory, const std::string& documentName,
                                          const std::function<bool(const std::string&)>& exists);
    static std::string SanitizeExportFileStem(std::string_view documentName);
};

}  // namespace zamo
