/*
 * Sorts dropped paths by a folder check and their lower-cased extension, then hands the accepted
 * ones to the caller's open function one at a time. Both path tests serve as the filter, and one
 * status message sums up the drop.
 */
#include "shell/documents/DropPaths.h"

#include <filesystem>

#include "io/DocumentFormats.h"
#include "io/FileExtension.h"

namespace zamo::DropPaths {

namespace {

bool IsFolder(std::string_view path) {
    std::error_code ec;
    // With the error code overload a missing or unreadable path counts as no folder instead of
    // throwing.
    return std::filesystem::is_directory(std::filesystem::path(std::string(path)), ec);
}

std::string LowerExtension(std::string_view path) {
    std::string extension(TrimLeadingDots(PathExtension(path)));
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

}  // namespace

bool IsOpenableDropPath(std::string_view path) {
    if (path.empty() || IsFolder(path)) return false;
    const std::string extension = LowerExtension(path);
    // Formats read outside the document table: encrypted images, SVG and the
    // optional EXR and AVIF codecs.
    static constexpr std::string_view others[] = {"zamo-enc", "durv-enc", "svg", "svgz", "exr", "avif"};
    for (std::string_view other : others)
        if (extension == other) return true;
    auto row = DocumentFormats::FromExtension(extension);
    return row && !row->IsPlaceholder;
}

bool IsBrushSetDropPath(std::string_view path) {
    return !path.empty() && !IsFolder(path) && LowerExtension(path) == "abr";
}

DropResult OpenDroppedFiles(const std::vector<std::string>& paths,
                            const std::function<bool(const std::string&)>& open) {
    DropResult result;
    bool anyFile = false;
    for (const std::string& path : paths) {
        if (IsFolder(path)) continue;
        // Set before the type check, so a drop of unsupported files alone gets a message while a
        // drop of folders alone stays silent.
        anyFile = true;
        if (!IsOpenableDropPath(path) && !IsBrushSetDropPath(path)) continue;
        bool opened = false;
        try {
            // An empty function counts as a failure, just as a throw does, and the loop goes on.
            opened = open && open(path);
        } catch (...) {
            opened = false;
        }
        (opened ? result.Opened : result.Failed).push_back(path);
    }
    // Failures come first: unsupported files are mentioned only when nothing opened and nothing
    // failed.
    if (!result.Failed.empty()) {
        std::string names;
        for (const std::string& path : result.Failed) {
            if (!names.empty()) names += ", ";
            names += std::string(PathFileName(path));
        }
        result.StatusMessage = "Could not open: " + names;
    } else if (anyFile && result.Opened.empty()) {
        result.StatusMessage = "Unsupported file type: no document was opened";
    }
    return result;
}

}  // namespace zamo::DropPaths
