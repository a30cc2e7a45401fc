/*
 * Passes a stored payload to the caller's parser and, when it is refused, moves it to a dated name
 * and queues a notice. Both readers take the same path: Use decides, KeepAside moves and records,
 * and TakeNotices later drains the queue. The queue is one process-wide list behind one mutex,
 * which is held for the push or the swap but not during parsing or storage work.
 */
#include "shell/settings/SettingsRecovery.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "core/Files.h"

namespace zamo::SettingsRecovery {
namespace {

std::mutex& NoticeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<SettingsNotice>& Notices() {
    static std::vector<SettingsNotice> notices;
    return notices;
}

void Record(SettingsNotice notice) {
    std::lock_guard lock(NoticeMutex());
    Notices().push_back(std::move(notice));
}

// True when `use` took the payload.
bool Use(std::string_view payload, const std::function<void(std::string_view)>& use) {
    // Checked before parsing, so an oversized payload never reaches the parser; one of exactly
    // MaxPayloadBytes is still accepted.
    if (payload.size() > MaxPayloadBytes) return false;
    try {
        use(payload);
        return true;
    } catch (const std::exception&) {
        // A refusal is any exception derived from std::exception; anything else thrown by the
        // parser passes through to the caller.
        return false;
    }
}

}  // namespace

std::string AsideName(std::string_view fileName, std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. Zero-padded fields,
    // largest unit first, make the names of one file sort by time.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return std::string(fileName) + ".unreadable-" + stamp;
}

bool ReadStored(ISettingsStore& store, std::string_view key, const std::function<void(std::string_view)>& use) {
    auto payload = store.Read(key);
    if (!payload) return false;
    // Nothing stored has already returned above without a notice, so a first start is not reported
    // as a damaged file.
    if (Use(*payload, use)) return true;
    KeepAside(store, key, *payload);
    return false;
}

bool ReadFile(const std::filesystem::path& path, const std::function<void(std::string_view)>& use) {
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadFileBytes(path, MaxPayloadBytes);
    } catch (const FileNotFoundError&) {
        return false;
    } catch (const std::exception&) {
        std::error_code ec;
        // The error_code overload keeps this check from throwing inside the handler. A directory
        // or other non-regular path is left where it is, without a notice.
        if (std::filesystem::is_regular_file(path, ec)) KeepAside(path);  // too large: kept all the same
        return false;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Only the view is shortened; a file that is then refused is moved with its mark still in
    // place.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (Use(text, use)) return true;
    KeepAside(path);
    return false;
}

void KeepAside(ISettingsStore& store, std::string_view key, std::string_view payload) {
    std::string aside = AsideName(key, std::chrono::system_clock::now());
    // The original is deleted only after this write succeeds. On failure the payload stays under
    // its key and the notice carries an empty KeptAs.
    const bool kept = store.Write(aside, payload);
    // Moved, not copied: the next start must not find it (and copy it) again.
    if (kept) store.Delete(key);
    Record({std::string(key), kept ? aside : std::string()});
}

void KeepAside(const std::filesystem::path& path) {
    const std::string aside = AsideName(path.filename().string(), std::chrono::system_clock::now());
    const bool kept = MoveWithoutOverwrite(path, path.parent_path() / aside) == MoveResult::Moved;
    Record({path.filename().string(), kept ? aside : std::string()});
}

std::vector<SettingsNotice> TakeNotices() {
    std::lock_guard lock(NoticeMutex());
    // Swapping in an empty list under the lock hands each notice out once, even with several
    // callers.
    return std::exchange(Notices(), {});
}

}  // namespace zamo::SettingsRecovery
