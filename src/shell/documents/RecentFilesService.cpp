/*
 * Keeps the recent files as one vector with the pinned entries in front, and keeps the bytes of
 * such files in a cache shared by the whole process. A change finds its entry by normalised path,
 * edits the vector, calls Save and then raises Changed. The constructors call Load, which turns
 * stored text back into entries through ParseList. Removing an entry by hand also drops its cached
 * bytes. The cache looks in memory first, then in the settings store, and can have the welcome
 * picture painted. A mutex guards the cache map, while the vector has no lock.
 */
#include "shell/documents/RecentFilesService.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

bool IsBlankText(std::string_view text) { return Trim(text).empty(); }

bool SamePath(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

std::string FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The array order is the list order, so pinned entries are still in front when the text is read
// back. An empty list becomes [], which ReadObjects turns down and ReadStrings accepts as an empty
// list.
std::string Serialise(const std::vector<RecentFileEntry>& entries) {
    JsonWriter w;
    w.StartArray();
    for (const RecentFileEntry& entry : entries) {
        w.StartObject();
        w.Key("Path").String(entry.Path);
        w.Key("Pinned").Bool(entry.Pinned);
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

// The object form; none when the text is not that form or its first entry
// has no path.
std::optional<std::vector<RecentFileEntry>> ReadObjects(const JsonValue& root) {
    if (!root.IsArray()) return std::nullopt;
    std::vector<RecentFileEntry> entries;
    for (const JsonValue& item : root.Items()) {
        if (!item.IsObject()) return std::nullopt;
        RecentFileEntry entry;
        if (const JsonValue* path = item.Find("Path")) {
            if (path->IsString()) {
                entry.Path = path->GetString();
            } else if (!path->IsNull()) {
                return std::nullopt;
            }
        }
        if (const JsonValue* pinned = item.Find("Pinned")) {
            if (!pinned->IsBool()) return std::nullopt;
            entry.Pinned = pinned->GetBool();
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty() || entries.front().Path.empty()) return std::nullopt;
    return entries;
}

// The older form: an array of path strings.
std::optional<std::vector<RecentFileEntry>> ReadStrings(const JsonValue& root) {
    if (!root.IsArray()) return std::nullopt;
    std::vector<RecentFileEntry> entries;
    for (const JsonValue& item : root.Items()) {
        if (!item.IsString()) return std::nullopt;
        entries.push_back({item.GetString(), false});
    }
    return entries;
}

// The list in one of its stored forms, at most three of it pinned (in their
// stored order, the rest following); throws for any other text.
std::vector<RecentFileEntry> ParseList(std::string_view text) {
    const JsonValue root = ParseJson(text);
    if (auto objects = ReadObjects(root)) {
        // The split restores the pinned-first order, which SetPinned and Add rely on when they use
        // PinnedCount as an insert position. A fourth pinned entry loses its pin: with A, B, C and
        // D pinned and stored as A, E, B, C, D, the result is A, B, C, then E and D unpinned.
        std::vector<RecentFileEntry> pinned, others;
        for (RecentFileEntry& entry : *objects) {
            if (entry.Pinned && pinned.size() < RecentFilesService::MaxPinned) {
                pinned.push_back(std::move(entry));
            } else {
                entry.Pinned = false;
                others.push_back(std::move(entry));
            }
        }
        pinned.insert(pinned.end(), others.begin(), others.end());
        return pinned;
    }
    if (auto strings = ReadStrings(root)) return std::move(*strings);
    throw FormatError("The text is not a list of recent files.");
}

}  // namespace

RecentFilesService::RecentFilesService() { Load(); }

RecentFilesService::RecentFilesService(std::string storagePath) {
    // Load picks the file or the settings store by whether customStoragePath_ holds a value, so
    // the member must be set before the call.
    if (IsBlankText(storagePath)) throw ArgumentNullError("storagePath", "A recent-files storage path is required.");
    customStoragePath_ = std::move(storagePath);
    Load();
}

std::vector<std::string> RecentFilesService::Entries() const {
    std::vector<std::string> paths;
    for (const RecentFileEntry& entry : entries_) paths.push_back(entry.Path);
    return paths;
}

std::vector<std::string> RecentFilesService::PinnedEntries() const {
    std::vector<std::string> paths;
    for (const RecentFileEntry& entry : entries_)
        if (entry.Pinned) paths.push_back(entry.Path);
    return paths;
}

std::vector<std::string> RecentFilesService::UnpinnedEntries() const {
    std::vector<std::string> paths;
    for (const RecentFileEntry& entry : entries_)
        if (!entry.Pinned) paths.push_back(entry.Path);
    return paths;
}

size_t RecentFilesService::PinnedCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const RecentFileEntry& e) { return e.Pinned; }));
}

// Gives the form in which Add stores paths and which Find expects as its argument. A blank path
// gives an empty string.
std::string RecentFilesService::NormalizePath(std::string_view path) {
    if (IsBlankText(path)) return std::string();
    std::string trimmed(Trim(path));
    const auto slashes = [](std::string text) {
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    };
    if (trimmed.starts_with('/') || (trimmed.size() >= 6 && EqualsIgnoreCase(trimmed.substr(0, 6), "web://")))
        return slashes(trimmed);
    // Other text with a slash or colon is resolved against the current folder and its dots are
    // folded: in /home/u, "pics/../a.png" becomes "/home/u/a.png". This overload reports failure
    // through ec instead of throwing, and the trimmed text is then used.
    if (trimmed.find_first_of("/:") != std::string::npos) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(trimmed, ec);
        return ec ? trimmed : absolute.lexically_normal().string();
    }
    // A bare name, such as the welcome picture's, stays bare and does not depend on the current
    // folder.
    return slashes(trimmed);
}

std::vector<RecentFileEntry>::iterator RecentFilesService::Find(std::string_view normalized) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const RecentFileEntry& e) { return SamePath(e.Path, normalized); });
}

std::vector<RecentFileEntry>::const_iterator RecentFilesService::Find(std::string_view normalized) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const RecentFileEntry& e) { return SamePath(e.Path, normalized); });
}

bool RecentFilesService::IsPinned(std::string_view path) const {
    if (IsBlankText(path)) return false;
    const auto found = Find(NormalizePath(path));
    return found != entries_.end() && found->Pinned;
}

bool RecentFilesService::CanPin(std::string_view path) const { return !IsPinned(path) && PinnedCount() < MaxPinned; }

bool RecentFilesService::Pin(std::string_view path) { return SetPinned(path, true); }

bool RecentFilesService::Unpin(std::string_view path) { return SetPinned(path, false); }

// True means the entry now has the wanted state; if it had it before, nothing is saved or
// announced. False means a blank or unlisted path, or a pin asked for while MaxPinned entries are
// already pinned.
bool RecentFilesService::SetPinned(std::string_view path, bool pinned) {
    if (IsBlankText(path)) return false;
    const auto found = Find(NormalizePath(path));
    if (found == entries_.end()) return false;
    if (found->Pinned == pinned) return true;
    if (pinned && PinnedCount() >= MaxPinned) return false;
    // The entry is copied first because erase invalidates the iterator. PinnedCount is taken after
    // the erase, so it marks the border between the blocks without this entry. In P1, P2, a, b,
    // pinning b leaves a count of 2 and gives P1, P2, b, a; unpinning P1 instead leaves a count of
    // 1 and gives P2, P1, a, b.
    RecentFileEntry entry = *found;
    entry.Pinned = pinned;
    entries_.erase(found);
    // A newly pinned entry ends the pinned block; an unpinned one heads the rest.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(PinnedCount()), std::move(entry));
    Save();
    Changed();
    return true;
}

bool RecentFilesService::TogglePin(std::string_view path) { return IsPinned(path) ? Unpin(path) : Pin(path); }

void RecentFilesService::Add(std::string_view path) {
    if (IsBlankText(path)) return;
    const std::string normalized = NormalizePath(path);
    if (const auto found = Find(normalized); found != entries_.end()) {
        // A pinned entry keeps its place, and as nothing changes there is no save and no Changed.
        if (found->Pinned) return;
        entries_.erase(found);
    }
    const size_t pinned = PinnedCount();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pinned), {normalized, false});
    // Removed entries keep their cached bytes.
    const size_t keep = MaxEntries > pinned ? MaxEntries - pinned : 0;
    size_t unpinned = 0;
    // Pinned entries do not raise the counter, which is captured by reference so that it carries
    // on even if the algorithm copies the predicate. With 3 pinned, keep is 7, and an eighth
    // unpinned entry, the last in the list, is dropped.
    std::erase_if(entries_, [&](const RecentFileEntry& e) { return !e.Pinned && ++unpinned > keep; });
    Save();
    Changed();
}

void RecentFilesService::Remove(std::string_view path) {
    if (IsBlankText(path)) return;
    const std::string normalized = NormalizePath(path);
    // An unlisted path ends here, with its cached bytes left alone. For a listed one, the
    // normalised copy still holds the path for the cache once the entry is gone.
    if (std::erase_if(entries_, [&](const RecentFileEntry& e) { return SamePath(e.Path, normalized); }) == 0) return;
    RecentFileCache::Remove(normalized);
    Save();
    Changed();
}

int32_t RecentFilesService::RemoveUnpinned() {
    std::vector<std::string> removed;
    // The predicate notes the path before its entry goes, because the cache needs it afterwards.
    // Pinned entries keep their place and their bytes.
    std::erase_if(entries_, [&](const RecentFileEntry& e) {
        if (e.Pinned) return false;
        removed.push_back(e.Path);
        return true;
    });
    if (removed.empty()) return 0;
    for (const std::string& path : removed) RecentFileCache::Remove(path);
    Save();
    Changed();
    return static_cast<int32_t>(removed.size());
}

void RecentFilesService::Load() {
    entries_.clear();
    bool read = false;
    // A text that is neither stored form is kept aside by the settings
    // recovery (with a notice), so the next change does not write over it.
    const auto use = [&](std::string_view text) {
        // Blank text leaves read false, as if nothing were stored. A stored [] sets it to true, so
        // a list the user emptied does not get the welcome picture back. The assignment happens
        // after ParseList returns, so a throw leaves the list empty.
        if (IsBlankText(text)) return;
        entries_ = ParseList(text);
        read = true;
    };
    if (customStoragePath_) {
        SettingsRecovery::ReadFile(*customStoragePath_, use);
    } else if (auto store = SettingsStoreHost::Current()) {
        SettingsRecovery::ReadStored(*store, SettingsKey, use);
    }
    // Nothing readable: a session that keeps nothing starts with the
    // welcome picture.
    if (!read && !customStoragePath_ && SettingsStoreHost::IsSessionOnly())
        entries_.push_back({std::string(StarterSample::FileName), false});
}

void RecentFilesService::Save() {
    const std::string text = Serialise(entries_);
    if (customStoragePath_) {
        try {
            const fs::path path(*customStoragePath_);
            if (path.has_parent_path()) fs::create_directories(path.parent_path());
            AtomicWriteFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        } catch (const std::exception&) {
            // The list stays changed in memory; the next change tries again.
        }
        return;
    }
    if (auto store = SettingsStoreHost::Current()) store->Write(SettingsKey, text);
}

namespace RecentFileCache {

namespace {

// Built on first use, so the cache does not depend on the order in which globals are initialised.
// Code that touches Memory must hold this mutex, and it is not recursive: a function holding it
// must not call another that locks.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::map<std::string, std::vector<uint8_t>>& Memory() {
    static std::map<std::string, std::vector<uint8_t>> memory;
    return memory;
}

// The cache's own key: the normalised path, without regard to case.
std::string CacheKey(std::string_view path) { return ToLowerInvariant(RecentFilesService::NormalizePath(path)); }

// 64-bit FNV-1a, enough to keep the blobs of two folders apart.
uint64_t PathHash(std::string_view key) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string StoreKey(std::string_view path) {
    const std::string key = CacheKey(path);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(key)));
    // The file name keeps the store readable; the hash of the full path keeps
    // same-named files apart and the key free of separators.
    return std::string(PayloadPrefix) + FileNameOf(RecentFilesService::NormalizePath(path)) + "." + hex;
}

void Put(std::string_view path, std::vector<uint8_t> data, bool persist) {
    if (IsBlankText(path) || data.empty()) return;
    const std::string key = CacheKey(path);
    // The limit is inclusive and counts raw bytes, not Base64 characters: 2097152 bytes are
    // stored, 2097153 stay in memory only. The encoding must come before data is moved into the
    // map, and it is done outside the lock so other threads need not wait for it.
    const bool store = persist && data.size() <= MaxPersistedBytes;
    const std::string encoded = store ? Base64Encode(data) : std::string();
    {
        const std::lock_guard lock(Guard());
        Memory()[key] = std::move(data);
    }
    if (!store) return;
    if (auto settings = SettingsStoreHost::Current()) settings->Write(StoreKey(path), encoded);
}

std::optional<std::vector<uint8_t>> TryGet(std::string_view path) {
    if (IsBlankText(path)) return std::nullopt;
    const std::string key = CacheKey(path);
    {
        const std::lock_guard lock(Guard());
        if (const auto found = Memory().find(key); found != Memory().end() && !found->second.empty())
            return found->second;
    }
    std::optional<std::vector<uint8_t>> bytes;
    // The lock is not held while the store is read and the text decoded, so two threads may both
    // do this work for one path; the later result stays in the map.
    if (const auto settings = SettingsStoreHost::Current()) {
        if (const std::optional<std::string> text = settings->Read(StoreKey(path)); text && !text->empty())
            bytes = Base64Decode(*text);
    }
    // The welcome picture is made when it is first asked for.
    if ((!bytes || bytes->empty()) && EqualsIgnoreCase(FileNameOf(path), StarterSample::FileName))
        bytes = StarterSample::CreatePng();
    if (!bytes || bytes->empty()) return std::nullopt;
    const std::lock_guard lock(Guard());
    Memory()[key] = *bytes;
    return bytes;
}

void Remove(std::string_view path) {
    if (IsBlankText(path)) return;
    {
        const std::lock_guard lock(Guard());
        Memory().erase(CacheKey(path));
    }
    // The stored blob must go too, or the next TryGet would bring the bytes back into memory.
    if (auto settings = SettingsStoreHost::Current()) settings->Delete(StoreKey(path));
}

void ClearMemory() {
    const std::lock_guard lock(Guard());
    Memory().clear();
}

}  // namespace RecentFileCache

namespace StarterSample {

namespace {

Painter& InstalledPainter() {
    static Painter painter;
    return painter;
}

}  // namespace

void SetPainter(Painter painter) { InstalledPainter() = std::move(painter); }

std::optional<std::vector<uint8_t>> CreatePng() {
    const Painter& painter = InstalledPainter();
    if (!painter) return std::nullopt;
    const std::vector<uint8_t> rgba = painter();
    // EncodePng is given no buffer of another size: 1280 x 720 pixels of 4 bytes make 3686400. The
    // cast makes the product a size_t.
    if (rgba.size() != static_cast<size_t>(Width) * Height * 4) return std::nullopt;
    return ImageCodecs::EncodePng(rgba, Width, Height);
}

}  // namespace StarterSample

}  // namespace zamo
