/*
 * Exports the active document in three ways: the selection's rectangle as a scaled PNG, the
 * flattened document as a PNG without asking for a path, and the assets named by its layers into a
 * folder. A selection is composited into a canvas-sized buffer, cropped, scaled, wrapped in a
 * layer and saved. Quick export resolves a folder, finds a free name in it and remembers the
 * folder in the preferences once the file is written. Commands that wait for a picker check
 * afterwards that the context and the document are still there, and the outcome goes to the status
 * line.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "io/IoFacade.h"
#include "io/RgbaImageOps.h"
#include "shell/documents/AssetGenerator.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/ReplaceFilePrompt.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/AppPreferencesData.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

uint64_t RgbaBytes(uint32_t width, uint32_t height) {
    // The sides are widened before they are multiplied: 65536 x 65536 pixels need 17179869184
    // bytes, while the product of the sides alone would wrap to 0 in 32 bits.
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
}

std::string BufferTooSmall(const char* what, uint32_t width, uint32_t height, size_t actual, uint64_t required) {
    return std::string("The ") + what + " buffer is smaller than " + std::to_string(width) + "x" +
           std::to_string(height) + " (" + std::to_string(actual) + " < " + std::to_string(required) + " bytes).";
}

}  // namespace

#define ZAMO_COMMAND_OWNER ExportsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_EXPORTS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ExportsViewModel::ExportsViewModel(EditorContext& context) : FeatureViewModel(context) {}

void ExportsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

double ExportsViewModel::ResolveSelectionExportScale() const {
    const IDocumentFileOptions& options = Context().Get<IDocumentFileOptions>();
    // A dpi setting above zero wins over the percentage.
    if (options.ExportSelectionDpi() > 0) {
        const auto service = Context().ActiveDocument();
        const double ppi = service ? service->Document().ResolutionPpi : 0;
        // The scale is the wanted density over the document's own: 300 dpi gives 2 for a document
        // of 150 ppi. Without a document, or with a density that is not positive, 72 is assumed,
        // so 300 dpi gives about 4.17.
        return options.ExportSelectionDpi() / (ppi > 0 ? ppi : 72.0);
    }
    return options.ExportSelectionScalePercent() / 100.0;
}

// Copies the rectangle from (x0, y0) up to but not including (x1, y1) out of a canvas of RGBA rows
// without padding. The ends may therefore equal the canvas size, and the result owns its pixels.
ExportsViewModel::ExportRegion ExportsViewModel::CropCanvasRegion(std::span<const uint8_t> canvas, uint32_t canvasWidth,
                                                                  uint32_t canvasHeight, uint32_t x0, uint32_t y0,
                                                                  uint32_t x1, uint32_t y1) {
    if (!(x0 < x1 && y0 < y1)) throw ArgumentError("The region is empty.", "x1");
    if (x1 > canvasWidth || y1 > canvasHeight) throw ArgumentError("The region lies outside the canvas.", "x1");
    const uint64_t required = RgbaBytes(canvasWidth, canvasHeight);
    // The row copies below do not check bounds, so a short buffer has to be refused here.
    if (canvas.size() < required)
        throw ArgumentError(BufferTooSmall("canvas", canvasWidth, canvasHeight, canvas.size(), required), "canvas");
    ExportRegion region{std::vector<uint8_t>(RgbaBytes(x1 - x0, y1 - y0)), x1 - x0, y1 - y0};
    const size_t rowBytes = static_cast<size_t>(region.Width) * 4;
    for (uint32_t r = 0; r < region.Height; ++r) {
        // Byte offset of the row's first pixel: on a canvas 10 wide with x0 = 2 and y0 = 3, row 1
        // starts at (4 * 10 + 2) * 4 = 168.
        const size_t from = (static_cast<size_t>(y0 + r) * canvasWidth + x0) * 4;
        std::copy_n(canvas.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    region.Pixels.begin() + static_cast<std::ptrdiff_t>(r * rowBytes));
    }
    return region;
}

ExportsViewModel::ExportRegion ExportsViewModel::ScaleExportRegion(ExportRegion region, double scale) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative scales.
    if (!(scale > 0) || std::isinf(scale))
        throw ArgumentOutOfRangeError("scale", scale, "The export scale must be finite and greater than zero.");
    const uint64_t required = RgbaBytes(region.Width, region.Height);
    if (region.Pixels.size() < required)
        throw ArgumentError(BufferTooSmall("region", region.Width, region.Height, region.Pixels.size(), required),
                            "region");
    const auto side = [scale](uint32_t size) {
        // In the default rounding mode halves go to the even number: 5 pixels at 0.5 give 2, and 7
        // give 4. The lower limit of 1 keeps a thin region from vanishing at a small scale.
        return std::max<int32_t>(1, SaturatingCast<int32_t>(std::nearbyint(scale * size)));
    };
    const int32_t width = side(region.Width), height = side(region.Height);
    // The rounded sizes are compared, not the scale: 100 x 100 pixels at 1.004 stay 100 x 100 and
    // are returned without resampling.
    if (static_cast<uint32_t>(width) == region.Width && static_cast<uint32_t>(height) == region.Height) return region;
    // The scaled image must fit a layer: checked in 64 bits before anything
    // is allocated.
    if (RgbaBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(height)) > Layer::MaxPixelBytes)
        throw ArgumentOutOfRangeError("scale", "The scaled image would be too large to export.");
    RgbaImage scaled = RgbaImageOps::Resize(region.Pixels, static_cast<int32_t>(region.Width),
                                            static_cast<int32_t>(region.Height), width, height);
    return {std::move(scaled.Rgba), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

std::string ExportsViewModel::ResolveDefaultExportDirectory(std::string_view remembered) {
    std::string folder(Trim(remembered));
    // Quotes around a pasted path are cut off at both ends. A text made of quotes alone becomes
    // empty and so falls through to the defaults.
    if (folder.starts_with('"') || folder.ends_with('"')) {
        const size_t first = folder.find_first_not_of('"');
        const size_t last = folder.find_last_not_of('"');
        folder = first == std::string::npos ? std::string() : folder.substr(first, last - first + 1);
    }
    // Only an absolute path is taken, since a relative one would depend on the working directory.
    if (!folder.empty() && folder.starts_with('/')) return folder;
    if (const char* home = std::getenv("HOME"); home && *home) {
        // Pictures is tried before Desktop, and the first that is a folder wins. One that cannot
        // be examined counts as absent.
        for (const char* sub : {"Pictures", "Desktop"}) {
            std::error_code ec;
            const fs::path candidate = fs::path(home) / sub;
            if (fs::is_directory(candidate, ec)) return candidate.string();
        }
        // Neither folder was found, so this one may not exist yet; QuickExportPngAsync creates it
        // before writing.
        return (fs::path(home) / "Pictures").string();
    }
    return fs::temp_directory_path().string();
}

std::string ExportsViewModel::SanitizeExportFileStem(std::string_view documentName) {
    std::string stem(documentName);
    for (char& c : stem)
        if (c == '\0' || c == '/') c = '_';
    // Trimming comes before the dots are dropped, so "logo.. " ends as "logo". A name of nothing
    // but dots or spaces ends up empty and becomes "untitled".
    stem = std::string(Trim(stem));
    while (!stem.empty() && stem.back() == '.') stem.pop_back();
    return stem.empty() ? "untitled" : stem;
}

std::string ExportsViewModel::BuildUniquePngPath(const std::string& directory, const std::string& documentName,
                                                 const std::function<bool(const std::string&)>& exists) {
    if (!exists) throw ArgumentNullError("exists");
    const std::string stem = SanitizeExportFileStem(documentName);
    const fs::path folder(directory);
    std::string candidate = (folder / (stem + ".png")).string();
    // Numbering starts at 2: with "logo.png" and "logo (2).png" taken, the result is "logo
    // (3).png". The name is free only at the moment of asking and is not reserved, so the caller
    // must create the file without replacing.
    for (int n = 2; exists(candidate); ++n) candidate = (folder / (stem + " (" + std::to_string(n) + ").png")).string();
    return candidate;
}

const NullableString& ExportsViewModel::LastExportDirectory() const {
    return Context().Preferences().LastExportDirectory;
}

Task<> ExportsViewModel::ExportSelectionAsPngAsync() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No document to export a selection from.");
        co_return;
    }
    const std::optional<MaskBounds> bounds = service->SelectionBounds();
    if (!bounds) {
        SetStatusMessage("Nothing to export: the selection is empty.");
        co_return;
    }
    const double scale = ResolveSelectionExportScale();
    // Checked before the picker opens, so that nobody chooses a file for an export that cannot be
    // made. The negated comparison catches NaN as well.
    if (!(scale > 0) || !std::isfinite(scale)) {
        SetStatusMessage("Export scale must be a positive number.");
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider()) {
        SetStatusMessage("No picker available to choose an export path.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    SavePickerRequest request{Context().Translations().GetString("Code.Dialog.ExportSelectionAsPng"),
                              "selection.png",
                              "png",
                              {{"PNG", {"*.png"}}, {"All", {"*.*"}}}};
    const std::optional<std::string> path = co_await Context().FileHost()->PickSaveFile(std::move(request));
    if (!*alive || !path || !Context().FileHost()) co_return;
    // The operands run from left to right, so the flag and the document are checked only once the
    // replace prompt has been answered.
    if (!co_await MayReplaceFile(Context().FileHost(), *path) || !*alive || !IsDocumentOpen(*service)) co_return;
    try {
        const uint32_t width = service->CanvasWidth(), height = service->CanvasHeight();
        // The buffer spans the whole canvas even for a small selection, so the limit applies to
        // the full size and is tested before the allocation.
        if (RgbaBytes(width, height) > Layer::MaxPixelBytes) throw OverflowError("The canvas is too large to export.");
        std::vector<uint8_t> canvas(RgbaBytes(width, height));
        // The bounds name the last selected pixel, while the region calls take an exclusive end:
        // MinX 10 and MaxX 19 give x1 = 20 and a width of 10.
        const uint32_t x1 = bounds->MaxX + 1, y1 = bounds->MaxY + 1;
        // Only the selected rectangle is asked for, because the crop reads nothing else of the
        // buffer.
        service->CompositeRegionInto(canvas, static_cast<int32_t>(bounds->MinX), static_cast<int32_t>(bounds->MinY),
                                     static_cast<int32_t>(x1), static_cast<int32_t>(y1));
        ExportRegion region =
            ScaleExportRegion(CropCanvasRegion(canvas, width, height, bounds->MinX, bounds->MinY, x1, y1), scale);
        const uint32_t w = region.Width, h = region.Height;
        // SaveImage works on a layer, so the pixels are moved into a temporary one that does not
        // join the document.
        const auto layer = Layer::WithPixels("Selection", w, h, std::move(region.Pixels), LayerType::Raster);
        IoFacade::SaveImage(*layer, *path, "png", nullptr);
        SetStatusMessage(I18n::T("Code.Status.ExportedSelection01PxScale2To3", std::to_string(w), std::to_string(h),
                                 FormatTrimmed(scale, 3), fs::path(*path).filename().string()));
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.SelectionExportFailed0", std::string(error.what())));
    }
}

Task<> ExportsViewModel::QuickExportPngAsync() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No document to quick export.");
        co_return;
    }
    const uint32_t width = service->CanvasWidth(), height = service->CanvasHeight();
    if (width == 0 || height == 0) {
        SetStatusMessage("Nothing to export: the document has no pixels.");
        co_return;
    }
    const std::string folder = ResolveDefaultExportDirectory(Context().Preferences().LastExportDirectory.value_or(""));
    // Without a file host the command is passed on to Save As, and neither the folder nor the
    // preferences change here.
    if (!Context().FileHost()) {
        co_await Context().Get<FilesViewModel>().SaveAsExecuteAsync();
        co_return;
    }
    // Named after the document as its tab shows it: the file it came from,
    // else the document's own name.
    std::string name = service->Document().Name;
    // The stem drops the extension, so a tab opened from "photo.jpg" is exported as "photo.png".
    if (const auto tab = Context().TabOf(service.get());
        tab && tab->FilePath() && !IsNullOrWhiteSpace(*tab->FilePath()))
        name = fs::path(*tab->FilePath()).stem().string();
    std::string path;
    try {
        fs::create_directories(folder);
        // Encoded as Save As encodes a PNG, so that it keeps what the file
        // the document came from carried (the camera data, the colour
        // profile); a copy, so the unsaved mark stays as it was.
        const std::vector<uint8_t> png = service->EncodeFlatCopy("png");
        // A path that cannot be examined counts as free here; the write that follows settles
        // whether it can be created.
        const auto exists = [](const std::string& candidate) {
            std::error_code ec;
            return fs::exists(candidate, ec);
        };
        // The name is taken only when the file is created: a file that
        // appears meanwhile is never replaced, the next number is tried.
        do {
            path = BuildUniquePngPath(folder, name, exists);
        } while (AtomicWriteNewFile(path, png) == MoveResult::TargetExists);
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.QuickExportFailed0", std::string(error.what())));
        co_return;
    }
    // Reached only after the file was written, so a failed export leaves the remembered folder as
    // it was.
    Context().Preferences().LastExportDirectory = folder;
    Context().SavePreferences();
    SetStatusMessage(
        I18n::T("Code.Status.QuickExported01PxPNGTo2", std::to_string(width), std::to_string(height), path));
}

Task<> ExportsViewModel::GenerateAssetsAsync() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No document to generate assets from.");
        co_return;
    }
    if (!Context().FileHost() || !Context().FileHost()->HasStorageProvider()) {
        SetStatusMessage("Asset generation needs an application window.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::string title = Context().Translations().GetString("Code.Dialog.GenerateAssetsFolder");
    const std::optional<std::string> folder = co_await Context().FileHost()->PickFolder(std::move(title));
    // The flag is tested before the cancelled case, because reporting the cancellation already
    // needs the context.
    if (!*alive) co_return;
    if (!folder) {
        SetStatusMessage("Asset generation cancelled.");
        co_return;
    }
    if (!IsDocumentOpen(*service)) co_return;
    service->RefreshComposite();
    AssetGenerationResult result;
    try {
        result = AssetGenerator::Generate(service->Document().Layers, *folder);
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.AssetGenerationFailed0", std::string(error.what())));
        co_return;
    }
    // Having no matching layer is told apart from a failure: the user gets a hint on naming layers
    // instead of a count of zero.
    if (result.Matched == 0) {
        SetStatusMessage("No asset-named layers found. Name a layer like \"logo.png\" or \"hero.jpg@2x\".");
    } else if (!result.Errors.empty()) {
        // Some assets may have been written in spite of the errors, so both counts are given, such
        // as 2 of 3, with only the first error quoted.
        SetStatusMessage(I18n::T("Code.Status.Generated0Of1AssetSFirstError2", std::to_string(result.Written),
                                 std::to_string(result.Matched), result.Errors.front()));
    } else {
        SetStatusMessage(I18n::T("Code.Status.Generated0AssetSInto1", std::to_string(result.Written),
                                 (fs::path(*folder) / "assets").string()));
    }
}

}  // namespace zamo
