#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/ImageEncryption.h"

namespace zamo {

// The file list and the checks of the batch encryption dialog, without the
// toolkit. Paths are kept once each (exact comparison), in the order added.
class BatchEncryptionList {
public:
    const std::vector<std::string>& Files() const { return files_; }
    bool Contains(const std::string& path) const;
    // Appends the paths not listed yet; returns how many were appended.
    int32_t Add(const std::vector<std::string>& paths);
    void Remove(const std::string& path);
    void Clear() { files_.clear(); }

    // The files directly in `folder` (no subfolders) whose lower-cased
    // extension the mode takes, sorted by name: ".png", ".jpg", ".jpeg",
    // ".webp", ".bmp", ".tif", ".tiff" to encrypt; ".zamo-enc" and
    // ".durv-enc" to decrypt. An unreadable folder gives none.
    static std::vector<std::string> ScanFolder(const std::filesystem::path& folder, bool encrypt);

    // The localisation key of the first refusal of "Start Batch", or none:
    // no files, a blank output folder, a blank password, and (encrypting) a
    // confirmation that differs from the password.
    std::optional<std::string> Validate(const std::string& outputFolder, const std::string& password,
                                        const std::string& confirmation, bool encrypt) const;

    // The error lines of a run with failures, in the user's language: the
    // first five, then "... and N more" when there were more.
    static std::string FailureLines(const ImageEncryption::BatchEncryptionResult& result);

private:
    std::vector<std::string> files_;
};

}  // namespace zamo
