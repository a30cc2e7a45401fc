#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"

namespace zamo {

struct RecentFileEntry {
    std::string Path;
    bool Pinned = false;
    friend bool operator==(const RecentFileEntry&, const RecentFileEntry&) = default;
};

// The files opened or saved most recently: at most ten, of which up to
// three are pinned to the top. Pinned entries come first, each block newest
// first. Paths compare without regard to case, also on Linux. Every change
// is written at once (recent-files.json in the settings store, or the file
// given) and then announced by Changed. User-interface thread only.
class RecentFilesService {
public:
    static constexpr std::string_view SettingsKey = "recent-files.json";
    static constexpr size_t MaxEntries = 10;
    static constexpr size_t MaxPinned = 3;

    // The list lives in the settings store.
    RecentFilesService();
    // The list lives in that file; a blank path is an argument error.
    explicit RecentFilesService(std::string storagePath);

    std::vector<std::string> Entries() const;
    const std::vector<RecentFileEntry>& Records() const { return entries_; }
    std::vector<std::string> PinnedEntries() const;
    std::vector<std::string> UnpinnedEntries() const;
    size_t PinnedCount() const;

    static std::string NormalizePath(std::string_view path);

    bool IsPinned(std::string_view path) const;
    bool CanPin(std::string_view path) const;
    bool Pin(std::string_view path);
    bool Unpin(std::string_view path);
    bool TogglePin(std::string_view path);
    void Add(std::string_view path);
    void Remove(std::string_view path);
    // Removes every unpinned entry with its cached bytes; the count removed.
    int32_t RemoveUnpinned();

    Event<> Changed;

private:
    void Load();
    void Save();
    bool SetPinned(std::string_view path, bool pinned);
    std::vector<RecentFileEntry>::iterator Find(std::string_view normalized);
    std::vector<RecentFileEntry>::const_iterator Find(std::string_view normalized) const;

    std::optional<std::string> customStoragePath_;
    std::vector<RecentFileEntry> entries_;
};

// The bytes of recent files the application had in hand, so an entry can be
// reopened when its file is gone. Keyed by the normalised full path, so two
// files of the same name never share bytes. Blobs of at most 2 MiB are also
// kept in the settings store unless the caller says the content must not
// reach the disk (a decrypted image). Safe to use from any thread.
namespace RecentFileCache {

inline constexpr std::string_view PayloadPrefix = "recent_blob_";
inline constexpr size_t MaxPersistedBytes = 2097152;

void Put(std::string_view path, std::vector<uint8_t> data, bool persist = true);
std::optional<std::vector<uint8_t>> TryGet(std::string_view path);
void Remove(std::string_view path);
// The settings-store key of a path's blob.
std::string StoreKey(std::string_view path);
// Forgets what this process holds in memory (a restart, for tests).
void ClearMemory();

}  // namespace RecentFileCache

// The welcome picture a session without a configuration folder lists as its
// first recent file; the cache hands it out by its file name. Drawing it
// needs fonts, so the desktop installs the painter.
namespace StarterSample {

inline constexpr std::string_view FileName = "Welcome to Zamo.png";
inline constexpr int32_t Width = 1280;
inline constexpr int32_t Height = 720;

// Returns Width x Height straight RGBA pixels.
using Painter = std::function<std::vector<uint8_t>()>;
void SetPainter(Painter painter);
// The picture as PNG; none without a painter, or when it paints another size.
std::optional<std::vector<uint8_t>> CreatePng();

}  // namespace StarterSample

}  // namespace zamo
