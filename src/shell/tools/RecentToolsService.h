#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/tools/ToolSnapshot.h"

namespace zamo {

// The recently used tools of the quick tool bar: at most ten unpinned entries
// behind the pinned ones, one entry per fingerprint, kept in
// recent-tools.json. Used on the user-interface thread.
class RecentToolsService {
public:
    static constexpr int32_t MaxRecentTools = 10;

    // Loads the list from the file. A blank path is refused with
    // ArgumentNullError("storagePath").
    explicit RecentToolsService(std::filesystem::path storagePath);

    const std::vector<ToolSnapshot>& Snapshots() const { return snapshots_; }
    const std::filesystem::path& StoragePath() const { return storagePath_; }

    // Sets the snapshot's id to its fingerprint, inserts or updates it, saves.
    void Record(ToolSnapshot snapshot);
    // Replaces the list as given, saves.
    void LoadFrom(std::vector<ToolSnapshot> snapshots);
    void TogglePin(const std::string& id);
    void Remove(const std::string& id);

    // Inserts the snapshot as the newest unpinned entry, or updates the entry
    // with its id; trims the unpinned entries to what `max` leaves after the
    // pinned ones. Nothing happens for max <= 0.
    static void UpsertSnapshot(std::vector<ToolSnapshot>& list, ToolSnapshot snapshot, int32_t max);

    // The file's list; anything wrong with the file gives an empty list.
    void Load();
    // Writes the whole list through a temporary file; a failure keeps the
    // list in memory and the file as it was.
    void Save();

    // The list as the file holds it, and back; nullopt for a text that is not
    // a valid list.
    static std::string Serialize(const std::vector<ToolSnapshot>& snapshots);
    static std::optional<std::vector<ToolSnapshot>> Deserialize(std::string_view json);

    // Raised after every change that was saved.
    Event<> Changed;

private:
    void SaveAndNotify();

    std::filesystem::path storagePath_;
    std::vector<ToolSnapshot> snapshots_;
};

}  // namespace zamo
