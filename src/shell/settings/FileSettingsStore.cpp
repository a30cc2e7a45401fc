/*
 * Text moves here between callers and one file per key. Each operation checks the key before it
 * joins it to the folder, so a refused key never becomes part of a path. Reading sends the bytes
 * through a UTF-8 repair, while writing prepares the folder, clears leftovers and then replaces
 * the file. No text is cached, so every Read with a valid key and a folder goes to the disk.
 */
#include "shell/settings/FileSettingsStore.h"

#include <system_error>

#include "core/Files.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

std::string DecodeUtf8Text(std::vector<uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    // The mark is itself valid UTF-8, so the check below would let it through to the parser.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (IsValidUtf8(text)) return text;
    std::string repaired;
    repaired.reserve(text.size());
    // The loop has no step of its own: DecodeUtf8 advances pos past the bytes it consumed.
    for (size_t pos = 0; pos < text.size();) AppendUtf8(repaired, DecodeUtf8(text, pos));
    return repaired;
}

}  // namespace

FileSettingsStore::FileSettingsStore(AppPaths& paths) : paths_(paths), createdAt_(fs::file_time_type::clock::now()) {}

std::optional<std::string> FileSettingsStore::Read(std::string_view key) {
    if (!IsValidSettingsKey(key)) return std::nullopt;
    auto folder = paths_.GetConfigDirectory();
    if (!folder) return std::nullopt;
    try {
        return DecodeUtf8Text(ReadFileBytes(*folder / key, MaxPayloadBytes));
    } catch (const std::exception&) {
        return std::nullopt;  // missing or unreadable
    }
}

bool FileSettingsStore::Write(std::string_view key, std::string_view payload) {
    if (!IsValidSettingsKey(key)) return false;
    auto folder = paths_.GetConfigDirectory();
    if (!folder || !paths_.PreparePrivateFolder(*folder)) return false;
    const fs::path path = *folder / key;
    // Using the construction time as the limit spares temporary files that writes of this run may
    // still be using.
    RemoveStaleTempFiles(path, createdAt_);
    // Older writers wrote through "<key>.tmp"; one left by a crash would
    // otherwise stay in the folder for good.
    std::error_code ignored;
    fs::remove(fs::path(path) += ".tmp", ignored);
    try {
        AtomicWriteFile(path, std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()),
                        {.PrivateMode = true});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FileSettingsStore::Delete(std::string_view key) {
    if (!IsValidSettingsKey(key)) return false;
    auto folder = paths_.GetConfigDirectory();
    if (!folder) return true;  // nothing can be stored without a folder
    std::error_code ec;
    fs::remove(*folder / key, ec);
    // Removing a file that does not exist sets no error, so an absent key answers true.
    return !ec;
}

}  // namespace zamo
