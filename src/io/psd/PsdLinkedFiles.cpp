/*
 * Finds the file a linked PSD layer refers to and reads it under a size limit. Resolve turns the
 * stored link text into a path; TryRead then follows symbolic links, checks the file's type and
 * size, and asks for approval when the real path lies outside the document's folder. The bytes are
 * read only after all of that, and a link that cannot be used yields none.
 */
#include "io/psd/PsdLinkedFiles.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/Files.h"

namespace zamo::psd::PsdLinkedFiles {
namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The local path of a "file://" URI (any case), percent escapes decoded;
// none for another host or a bad escape.
std::optional<std::string> LocalPathOfFileUri(std::string_view uri) {
    std::string_view rest = uri.substr(7);
    // Removes nine of the ten matched characters to keep the slash: "localhost/a.psd" becomes
    // "/a.psd".
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // Both hex digits must be present, so an escape cut off at the end counts as bad.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        // An encoded NUL is refused as well, because it would end the path early in system calls.
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // For "%20" this gives 2 * 16 + 0 = 32, a space. The loop's own increment then passes the
        // percent sign, and the line below the two digits.
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return path;
}

bool IsFileUri(std::string_view text) {
    if (text.size() < 7) return false;
    std::string scheme(text.substr(0, 7));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "file://";
}

std::optional<fs::path> PathOf(std::string_view text, const fs::path& documentFolder) {
    if (text.empty()) return std::nullopt;
    // Must come before the colon test further down, which would reject every file URI.
    if (IsFileUri(text)) {
        const std::optional<std::string> local = LocalPathOfFileUri(text);
        return local ? std::optional<fs::path>(*local) : std::nullopt;
    }
    if (text.front() == '/') return fs::path(text);
    // A drive letter or a network share means another machine's path.
    if (text.find(':') != std::string_view::npos || text.starts_with("\\\\")) return std::nullopt;
    // Without a document folder a relative path would be looked up from the process's working
    // directory.
    if (documentFolder.empty()) return std::nullopt;
    std::string relative(text);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return documentFolder / relative;
}

// The real path of an existing file; none when it cannot be found.
std::optional<fs::path> RealPath(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? std::nullopt : std::optional<fs::path>(std::move(real));
}

}  // namespace

// Compares whole path components, so "/a/docs2" is not within "/a/docs", while a folder is within
// itself. Nothing is resolved here: pass real paths, or ".." and symbolic links will mislead it.
bool IsWithin(const fs::path& file, const fs::path& folder) {
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return end == folder.end();
}

// The relative path wins only if it exists on disk; otherwise the link path is returned without
// that check. The result is not canonical, so TryRead resolves it again.
std::optional<fs::path> Resolve(const PsdLinkedSource& link, const fs::path& documentFolder) {
    if (link.Kind == PsdLinkKind::Alias) return std::nullopt;
    if (!link.RelativePath.empty())
        if (const std::optional<fs::path> relative = PathOf(link.RelativePath, documentFolder);
            relative && RealPath(*relative))
            return relative;
    return PathOf(link.LinkPath, documentFolder);
}

std::optional<LinkedFile> TryRead(const PsdLinkedSource& link, const PsdLinkedFileAccess& access, uint64_t maxBytes) {
    const std::optional<fs::path> named = Resolve(link, access.DocumentFolder);
    if (!named) return std::nullopt;
    const std::optional<fs::path> real = RealPath(*named);
    if (!real) return std::nullopt;
    // Devices and pipes are no sources: opening a pipe would wait for a writer.
    std::error_code error;
    const fs::file_status status = fs::status(*real, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    const uintmax_t size = fs::file_size(*real, error);
    if (error || size == 0 || size > std::min(maxBytes, MaxSourceBytes)) return std::nullopt;
    // Only a file that could be read is asked about.
    const std::optional<fs::path> folder =
        access.DocumentFolder.empty() ? std::nullopt : RealPath(access.DocumentFolder);
    // Both sides are real paths, so a symbolic link in the folder that points elsewhere counts as
    // outside. With no usable document folder, every file does.
    const bool inside = folder && IsWithin(*real, *folder);
    // With no approval callback set, an outside file is refused.
    if (!inside && !(access.ApproveOutsideFolder && access.ApproveOutsideFolder(*real))) return std::nullopt;
    try {
        // The limit is passed again because the file can grow after its size was checked.
        return LinkedFile{*real, ReadFileBytes(*real, std::min(maxBytes, MaxSourceBytes))};
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo::psd::PsdLinkedFiles
