#include "shell/documents/SaveTargetSuggestion.h"

#include <filesystem>

#include "core/Unicode.h"
#include "io/FileFormats.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

// Whether a file of the extension keeps what the document holds: a layered
// one keeps the layers (its own save check names what else it drops); a
// flat or SVG one only what its writer's losses leave.
bool KeepsDocument(const EngineService& service, std::string_view extension) {
    const FileFormatRow& format = FileFormats::ForExtension(extension);
    if (format.Layered) return true;
    if (format.Codec == FileCodec::Svg) return service.GetSvgSaveLosses().empty();
    return !service.FlatteningLosesSomething();
}

}  // namespace

SaveTargetSuggestion SaveTargetSuggestion::For(const EngineService& service, const std::optional<std::string>& path,
                                               bool canSaveNative) {
    const bool hasPath = path && !IsNullOrWhiteSpace(*path);
    const std::filesystem::path file = hasPath ? std::filesystem::path(*path) : std::filesystem::path();
    std::string extension = ToLowerInvariant(file.extension().string());
    extension.erase(0, extension.find_first_not_of('.'));
    if (extension.empty()) extension = "png";
    if (!KeepsDocument(service, extension)) extension = canSaveNative ? "zamo" : "psd";
    const std::string stem = ExportsViewModel::SanitizeExportFileStem(
        hasPath && !file.stem().empty() ? file.stem().string() : service.DocumentName());
    return {stem + "." + extension, extension};
}

}  // namespace zamo
