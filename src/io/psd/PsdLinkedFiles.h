#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "io/psd/PsdPlacedGraphics.h"

namespace zamo::psd {

// Which files a document's linked smart objects may have read while it is
// imported. The file a link names comes from the document, so it is read
// without asking only when it lies inside the document's own folder (links
// followed); anywhere else only when the approval, asked with the file's
// real path, says yes. Without a folder (a document from bytes) and without
// an approval nothing is read, and the layer keeps its link-missing note.
using LinkedFileApproval = std::function<bool(const std::filesystem::path&)>;

struct PsdLinkedFileAccess {
    std::filesystem::path DocumentFolder;
    LinkedFileApproval ApproveOutsideFolder;
};

namespace PsdLinkedFiles {

// A linked file larger than this is not read; it is also the most that
// nested documents' sources and linked files may add to one import.
inline constexpr uint64_t MaxSourceBytes = uint64_t{1} << 30;

// The file a link names, not yet checked against the access: its relative
// path within the document's folder when it stores one and that file is
// there, else its path (a file URI's local path, an absolute path, or a
// relative one taken from the document's folder). None for an alias, an
// empty link or a relative one without a folder.
std::optional<std::filesystem::path> Resolve(const PsdLinkedSource& link, const std::filesystem::path& documentFolder);

// Whether the path lies inside the folder, both taken as written (callers
// pass real paths).
bool IsWithin(const std::filesystem::path& file, const std::filesystem::path& folder);

struct LinkedFile {
    // The file's real path.
    std::filesystem::path Path;
    std::vector<uint8_t> Bytes;
};

// The linked file when the access lets it be read: a regular file (after
// links are followed) of 1 to maxBytes bytes, inside the document's folder or
// approved. None otherwise, and when reading fails.
std::optional<LinkedFile> TryRead(const PsdLinkedSource& link, const PsdLinkedFileAccess& access, uint64_t maxBytes);

}  // namespace PsdLinkedFiles

}  // namespace zamo::psd
