/*
 * Keeps older versions of a file that is about to be overwritten, in the order check, folder,
 * permanent original, ring. The ring is shifted by renames until slot 1 is free, and only then is
 * the current file copied into it. Every failure throws, which ends the sequence before the later
 * steps. The path helpers are shared by the listing and the backup, so both agree on names.
 */
#include "shell/documents/SaveBackupService.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "core/Files.h"
#include "shell/mvvm/OptionalText.h"

namespace zamo::SaveBackupService {

namespace fs = std::filesystem;

namespace {

// Clamps instead of rejecting: -1 gives 0 and 20 gives 9. With 0 the ring is off, but the
// permanent original is still made.
int32_t RingCount(const SaveSettingsData& settings) { return std::clamp(settings.MaxRingBackups, 0, MaxRingSlots); }

fs::path SlotPath(const fs::path& folder, const fs::path& target, int32_t slot) {
    return folder / (target.filename().string() + "~" + std::to_string(slot) + "~");
}

fs::path OriginalPath(const fs::path& folder, const fs::path& target) {
    return folder / (target.filename().string() + "~orig~");
}

// Copies through a temporary file beside `to`, so `to` is either its old
// content or the whole copy.
void CopyReplacing(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw IoError("Could not open '" + from.string() + "' for reading.");
    AtomicWriteFile(to, [&](OutputSink& sink) {
        std::vector<uint8_t> buffer(1 << 20);
        while (in) {
            in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and sets the fail state while still delivering
            // bytes, so the count is written before the loop tests the stream again.
            const auto n = static_cast<size_t>(in.gcount());
            if (n) sink.Write(std::span<const uint8_t>(buffer.data(), n));
        }
        // End of file also ends the loop; only bad() tells a real read error from it. Throwing
        // here keeps a partial copy from replacing the slot.
        if (in.bad()) throw IoError("Could not read '" + from.string() + "'.");
    });
}

}  // namespace

fs::path BackupFolder(const fs::path& target, const SaveSettingsData& settings) {
    fs::path own = target.parent_path();
    // A bare file name has an empty parent path; "." stands for its folder.
    if (own.empty()) own = ".";
    if (IsBlank(settings.BackupDirectory)) return own;
    const fs::path chosen(*settings.BackupDirectory);
    return chosen.is_absolute() ? chosen : own / chosen;
}

// Lists the paths the settings allow for, whether or not a file exists at them and whether or not
// backups are enabled.
std::vector<fs::path> GetSlotPaths(const fs::path& target, const SaveSettingsData& settings) {
    const fs::path folder = BackupFolder(target, settings);
    std::vector<fs::path> paths;
    if (settings.PermanentOriginalEnabled) paths.push_back(OriginalPath(folder, target));
    for (int32_t k = 1; k <= RingCount(settings); ++k) paths.push_back(SlotPath(folder, target, k));
    return paths;
}

void BackupBeforeOverwrite(const fs::path& target, const SaveSettingsData& settings) {
    if (!settings.BackupsEnabled) return;
    std::error_code ec;
    if (!fs::is_regular_file(target, ec))
        throw FileNotFoundError("Cannot back up a file that does not exist. (" + target.string() + ")");
    const fs::path folder = BackupFolder(target, settings);
    fs::create_directories(folder, ec);
    // The result of create_directories is not used because it is also false for a folder that
    // already exists.
    if (ec || !fs::is_directory(folder))
        throw IoError("Could not create the backup folder '" + folder.string() +
                      "': " + (ec ? ec.message() : std::string("a file of that name is in the way")));

    // Made once and then left alone, so later saves cannot replace the first version.
    if (settings.PermanentOriginalEnabled && !fs::exists(OriginalPath(folder, target)))
        CopyWithoutOverwrite(target, OriginalPath(folder, target));

    const int32_t n = RingCount(settings);
    if (n == 0) return;
    // The newest N - 1 existing slots move to 2..N by renames, so a gap a
    // deleted slot left closes up instead of costing an older backup.
    std::vector<int32_t> kept;
    // Stops at n - 1 because slot 1 is needed for the new copy. With n = 3 and all slots filled, 1
    // and 2 are kept and the old 3 is overwritten by the rename of 2.
    for (int32_t k = 1; k <= n && static_cast<int32_t>(kept.size()) < n - 1; ++k)
        if (fs::exists(SlotPath(folder, target, k))) kept.push_back(k);
    auto move = [&](size_t j) {
        const fs::path from = SlotPath(folder, target, kept[j]);
        if (std::rename(from.c_str(), SlotPath(folder, target, static_cast<int32_t>(j) + 2).c_str()) != 0)
            throw IoError("Could not rotate the backup '" + from.string() +
                          "': " + std::error_code(errno, std::generic_category()).message());
    };
    // Slots moving to a lower number go first, newest first; then the ones
    // moving up, oldest first, each into a slot already vacated.
    for (size_t j = 0; j < kept.size(); ++j)
        if (kept[j] > static_cast<int32_t>(j) + 2) move(j);
    // With slots 1, 3 and 4 of 4 present, only 1 moves, to 2, and nothing is lost.
    for (size_t j = kept.size(); j-- > 0;)
        if (kept[j] < static_cast<int32_t>(j) + 2) move(j);
    CopyReplacing(target, SlotPath(folder, target, 1));
}

}  // namespace zamo::SaveBackupService
