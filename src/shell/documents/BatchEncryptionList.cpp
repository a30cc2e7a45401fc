/*
 * Keeps the input files of a batch run and checks whether the run may start. ScanFolder only
 * returns candidates; they join the list when passed to Add. Validate answers with a localisation
 * key, while FailureLines returns finished text.
 */
#include "shell/documents/BatchEncryptionList.h"

#include <algorithm>
#include <system_error>

#include "core/Unicode.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace fs = std::filesystem;

bool BatchEncryptionList::Contains(const std::string& path) const {
    return std::find(files_.begin(), files_.end(), path) != files_.end();
}

int32_t BatchEncryptionList::Add(const std::vector<std::string>& paths) {
    int32_t added = 0;
    for (const std::string& path : paths) {
        // Checked against the growing list, so repeats within paths are dropped too: adding "a",
        // "a" and "" to an empty list returns 1.
        if (path.empty() || Contains(path)) continue;
        files_.push_back(path);
        ++added;
    }
    return added;
}

void BatchEncryptionList::Remove(const std::string& path) { std::erase(files_, path); }

std::vector<std::string> BatchEncryptionList::ScanFolder(const fs::path& folder, bool encrypt) {
    static const std::vector<std::string> images{".png", ".jpg", ".jpeg", ".webp", ".bmp", ".tif", ".tiff"};
    static const std::vector<std::string> encrypted{".zamo-enc", ".durv-enc"};
    const std::vector<std::string>& taken = encrypt ? images : encrypted;
    std::vector<std::string> found;
    std::error_code error;
    // The error_code overloads keep file system failures from throwing; if the listing breaks off,
    // the files found so far are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // Only the last extension counts: "a.png.zamo-enc" gives ".zamo-enc".
        const std::string extension = ToLowerInvariant(it->path().extension().string());
        if (std::find(taken.begin(), taken.end(), extension) != taken.end()) found.push_back(it->path().string());
    }
    // Directory iteration has no specified order.
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::string> BatchEncryptionList::Validate(const std::string& outputFolder, const std::string& password,
                                                         const std::string& confirmation, bool encrypt) const {
    auto blank = [](const std::string& text) {
        // An empty text is blank too, as all_of is true for an empty range. Spaces around other
        // characters are kept and count when the passwords are compared.
        return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    };
    if (files_.empty()) return "BatchEncryption.NoFiles";
    if (blank(outputFolder)) return "BatchEncryption.NoOutputFolder";
    if (blank(password)) return "Ui.PasswordCannotBeEmpty";
    if (encrypt && confirmation != password) return "Ui.PasswordsDoNotMatch";
    return std::nullopt;
}

std::string BatchEncryptionList::FailureLines(const ImageEncryption::BatchEncryptionResult& result) {
    std::string lines;
    const size_t shown = std::min<size_t>(result.Failures.size(), 5);
    for (size_t i = 0; i < shown; ++i) lines += (i ? "\n" : "") + LocalizedBatchFailureLine(result.Failures[i]);
    // With 7 failures, five lines are shown and the last line is given 2.
    if (result.Failures.size() > 5)
        lines += "\n" + I18n::T("BatchEncryption.AndMore", static_cast<int64_t>(result.Failures.size() - 5));
    return lines;
}

}  // namespace zamo
