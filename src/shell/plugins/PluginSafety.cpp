/*
 * Remembers across restarts which modules crashed, and finds out which ones were running when a
 * process died. Records map a module's path to its fingerprint and crash state and are saved as
 * JSON when a folder is set. A CallMark puts its module into a slot of this process's mapped mark
 * file and frees the slot when the call returns. SetStateFolder has to run before either file is
 * used: it loads the records, turns the marks of ended processes into crash records and then opens
 * a fresh mark file. One mutex guards this state, while slots are claimed by atomics without it.
 */
#include "shell/plugins/PluginSafety.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "core/Files.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/SystemRandom.h"
#include "shell/engine/PluginEvents.h"
#include "shell/plugins/PluginManager.h"

namespace zamo::PluginSafety {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordsFile = "plugin-safety.json";
constexpr std::string_view kMarksFolder = "plugin-calls";
constexpr std::string_view kMarksExtension = ".marks";
constexpr std::string_view kDash = " \u2014 ";

// One call in progress: the module's path and fingerprint, a newline apart.
struct MarkSlot {
    uint32_t State;  // kFree, kWriting or kHeld
    int32_t Thread;
    uint32_t Depth;
    uint32_t Length;
    char Text[1008];
};
// Another process reads these bytes back raw, so the layout must stay fixed: four 4-byte fields
// and 1008 bytes of text make 1024.
static_assert(sizeof(MarkSlot) == 1024);
// kFree must be zero: a new mark file is grown with zero bytes and so starts with its slots free.
constexpr uint32_t kFree = 0, kWriting = 1, kHeld = 2;
constexpr size_t kSlots = 64;
constexpr size_t kMarksSize = kSlots * sizeof(MarkSlot);

struct Record {
    std::string Fingerprint;
    bool Crashed = false;
    std::string Reason;
};

// The calls a thread is inside, counted so that the innermost is known.
thread_local uint32_t callDepth = 0;

std::string RandomHex() {
    std::array<uint8_t, 8> bytes{};
    FillSystemRandom(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

}  // namespace

// This process's marks: a file it alone holds locked (the lock goes with
// the process, however it ends), mapped so that a mark is a store into
// memory that the kernel keeps when the process dies.
class MarkFile {
public:
    static std::shared_ptr<MarkFile> Create(const fs::path& folder) {
        const std::string stem = std::to_string(getpid()) + "-" + RandomHex();
        // Locked under a name no scan reads, then given its real name, so
        // that no other start ever finds it unlocked.
        const fs::path writing = folder / (stem + ".new");
        // O_EXCL fails rather than reusing a file, and O_CLOEXEC keeps a program started later
        // from inheriting the descriptor and with it the lock, which would make a dead process
        // look alive.
        const int fd = open(writing.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) throw std::runtime_error(writing.string() + ": " + std::strerror(errno));
        void* data = MAP_FAILED;
        // The file needs its full size before slots are stored: touching a mapped page past the
        // end of a file raises SIGBUS.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, off_t(kMarksSize)) == 0)
            data = mmap(nullptr, kMarksSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        const fs::path path = folder / (stem + std::string(kMarksExtension));
        std::error_code error;
        if (data != MAP_FAILED) fs::rename(writing, path, error);
        if (data == MAP_FAILED || error) {
            const std::string reason = error ? error.message() : std::strerror(errno);
            if (data != MAP_FAILED) munmap(data, kMarksSize);
            close(fd);
            fs::remove(writing, error);
            throw std::runtime_error(path.string() + ": " + reason);
        }
        return std::shared_ptr<MarkFile>(new MarkFile(fd, static_cast<MarkSlot*>(data), path));
    }
    ~MarkFile() {
        munmap(slots_, kMarksSize);
        std::error_code ignored;
        // Removed while the lock is still held, so a scan cannot take the file of a finished run
        // for one left by a crash.
        fs::remove(path_, ignored);
        close(fd_);
    }
    MarkFile(const MarkFile&) = delete;
    MarkFile& operator=(const MarkFile&) = delete;

    // Fills a free slot and returns its index, or -1 when all 64 are taken, and then the call goes
    // unmarked. For the path "/p/a.so" and the fingerprint "ab12" the text is 7 bytes, a newline
    // and 4 bytes, so Length is 12. The path is cut at 1007 bytes to leave room for the newline,
    // and the fingerprint at what then remains.
    int Claim(const ModuleIdentity& module, uint32_t depth) {
        for (size_t i = 0; i < kSlots; ++i) {
            MarkSlot& slot = slots_[i];
            uint32_t free = kFree;
            // The exchange lets one thread win the slot without a lock. A process that dies while
            // the state is kWriting leaves half-filled text, which the scan skips.
            if (!std::atomic_ref(slot.State).compare_exchange_strong(free, kWriting, std::memory_order_acquire))
                continue;
            slot.Thread = gettid();
            slot.Depth = depth;
            size_t length = std::min(module.Path.size(), sizeof slot.Text - 1);
            std::memcpy(slot.Text, module.Path.data(), length);
            slot.Text[length++] = '\n';
            const size_t rest = std::min(module.Fingerprint.size(), sizeof slot.Text - length);
            std::memcpy(slot.Text + length, module.Fingerprint.data(), rest);
            slot.Length = uint32_t(length + rest);
            // Stored last, so kHeld implies that the other fields are complete.
            std::atomic_ref(slot.State).store(kHeld, std::memory_order_release);
            return int(i);
        }
        return -1;
    }
    void Release(int slot) { std::atomic_ref(slots_[slot].State).store(kFree, std::memory_order_release); }

private:
    MarkFile(int fd, MarkSlot* slots, fs::path path) : fd_(fd), slots_(slots), path_(std::move(path)) {}

    int fd_;
    MarkSlot* slots_;
    fs::path path_;
};

namespace {

// Lock guards the other members. Folder and Marks are empty without a state folder, and Marks also
// when its file could not be made.
struct State {
    std::mutex Lock;
    std::optional<fs::path> Folder;
    std::map<std::string, Record> Records;
    std::vector<std::string> Notices;
    std::shared_ptr<MarkFile> Marks;
};

State& Safety() {
    static State state;
    return state;
}

// Needs Folder set and the lock held. A missing file leaves the map empty, entries without a
// string path and fingerprint are skipped, and a crash flag that is not a boolean counts as false.
void LoadRecords(State& state) {
    state.Records.clear();
    const fs::path file = *state.Folder / kRecordsFile;
    std::error_code error;
    if (!fs::exists(file, error)) return;
    try {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const JsonValue root = ParseJson(text.str());
        const JsonValue* modules = root.IsObject() ? root.Find("modules") : nullptr;
        if (!modules || !modules->IsArray()) return;
        for (const JsonValue& entry : modules->Items()) {
            const JsonValue* path = entry.IsObject() ? entry.Find("path") : nullptr;
            const JsonValue* fingerprint = entry.IsObject() ? entry.Find("fingerprint") : nullptr;
            const JsonValue* crashed = entry.IsObject() ? entry.Find("crashed") : nullptr;
            const JsonValue* reason = entry.IsObject() ? entry.Find("reason") : nullptr;
            if (!path || !path->IsString() || !fingerprint || !fingerprint->IsString()) continue;
            state.Records[path->GetString()] = {fingerprint->GetString(),
                                                crashed && crashed->IsBool() && crashed->GetBool(),
                                                reason && reason->IsString() ? reason->GetString() : std::string()};
        }
    } catch (const std::exception& e) {
        PluginManager::Log("[plugin] " + file.string() + " unreadable" + std::string(kDash) + e.what());
    }
}

void SaveRecords(const State& state) {
    if (!state.Folder) return;
    JsonWriter json(JsonWriteOptions{.Indented = true});
    json.StartObject().Key("modules").StartArray();
    for (const auto& [path, record] : state.Records) {
        json.StartObject().Key("path").String(path).Key("fingerprint").String(record.Fingerprint);
        json.Key("crashed").Bool(record.Crashed);
        if (record.Crashed) json.Key("reason").String(record.Reason);
        json.EndObject();
    }
    json.EndArray().EndObject();
    const fs::path file = *state.Folder / kRecordsFile;
    try {
        const std::string& text = json.Text();
        AtomicWriteFile(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                        AtomicWriteOptions{.PrivateMode = true});
    } catch (const std::exception& e) {
        PluginManager::Log("[plugin] " + file.string() + " could not be written" + std::string(kDash) + e.what());
    }
}

// Records the crash under the lock; the caller announces it after.
std::string RecordCrash(State& state, const ModuleIdentity& module, const std::string& reason) {
    // Replaces any earlier record of the path, including one for other contents of the file.
    state.Records[module.Path] = {module.Fingerprint, true, reason};
    std::string file = fs::path(module.Path).filename().string();
    state.Notices.push_back(file);
    return file;
}

// Must be called without the lock: the mutex is not recursive, so an event subscriber that led to
// Check or a CallMark on this thread would wait for itself.
void Announce(const std::string& file, const std::string& reason) {
    PluginManager::Log("[plugin] " + file + " crashed and was disabled" + std::string(kDash) + reason);
    JsonWriter payload;
    payload.StartObject().Key("file").String(file).EndObject();
    PluginEvents::PublishText("plugin_crashed", payload.Text());
}

// The modules that ended processes were inside of: per thread, the
// innermost call. The files are removed once read.
std::vector<ModuleIdentity> CollectLeftMarks(const fs::path& folder) {
    std::vector<ModuleIdentity> blamed;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != kMarksExtension) continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // Held: its process still runs.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        std::vector<MarkSlot> slots(kSlots);
        // A file of less than full size blames nothing but is still removed.
        const bool whole = pread(fd, slots.data(), kMarksSize, 0) == ssize_t(kMarksSize);
        std::map<int32_t, const MarkSlot*> innermost;
        for (const MarkSlot& slot : slots) {
            // Length comes from a file, so it is bounded before a view is formed with it. A free
            // slot may still hold the text of a finished call.
            if (!whole || slot.State != kHeld || slot.Length > sizeof slot.Text) continue;
            // A thread in one module at depth 1 that entered another at depth 2 keeps only the
            // second. Other threads inside calls add their own modules, as the marks do not tell
            // which thread brought the process down.
            const MarkSlot*& top = innermost[slot.Thread];
            if (!top || slot.Depth > top->Depth) top = &slot;
        }
        for (const auto& [thread, slot] : innermost) {
            const std::string_view text(slot->Text, slot->Length);
            // The last newline is the separator, so a path may contain newlines but a fingerprint
            // must not. In "/p/a.so", newline, "ab12" it is found at 7.
            const size_t newline = text.rfind('\n');
            if (newline == std::string_view::npos) continue;
            blamed.push_back({std::string(text.substr(0, newline)), std::string(text.substr(newline + 1))});
        }
        std::error_code ignored;
        // Removed before closing gives up the lock, so a scan that lists the folder afterwards
        // does not blame the same call again.
        fs::remove(entry.path(), ignored);
        close(fd);
    }
    return blamed;
}

}  // namespace

void SetStateFolder(const std::optional<fs::path>& folder) {
    State& state = Safety();
    std::vector<std::pair<std::string, std::string>> announced;
    {
        std::lock_guard guard(state.Lock);
        // The old file goes away here unless a running CallMark still shares it; then it goes when
        // the last such mark ends.
        state.Marks.reset();
        state.Folder = folder;
        if (!folder) {
            state.Records.clear();
            return;
        }
        LoadRecords(state);
        const fs::path marks = *folder / kMarksFolder;
        std::error_code error;
        fs::create_directories(marks, error);
        fs::permissions(marks, fs::perms::owner_all, error);
        const std::string reason = "it crashed the editor during a call";
        // Has to follow LoadRecords, which empties the map and would drop these crash records.
        for (const ModuleIdentity& module : CollectLeftMarks(marks))
            announced.emplace_back(RecordCrash(state, module, reason), reason);
        if (!announced.empty()) SaveRecords(state);
        try {
            state.Marks = MarkFile::Create(marks);
        } catch (const std::exception& e) {
            PluginManager::Log("[plugin] calls cannot be marked" + std::string(kDash) + e.what());
        }
    }
    for (const auto& [file, reason] : announced) Announce(file, reason);
}

Standing Check(const ModuleIdentity& module) {
    State& state = Safety();
    std::lock_guard guard(state.Lock);
    const auto found = state.Records.find(module.Path);
    if (found == state.Records.end() || found->second.Fingerprint != module.Fingerprint) return Standing::Unknown;
    return found->second.Crashed ? Standing::Crashed : Standing::Trusted;
}

void MarkTrusted(const ModuleIdentity& module) {
    State& state = Safety();
    std::lock_guard guard(state.Lock);
    // This also clears an earlier crash record of the path, its reason included.
    state.Records[module.Path] = {module.Fingerprint, false, {}};
    SaveRecords(state);
}

void MarkCrashed(const ModuleIdentity& module, const std::string& reason) {
    State& state = Safety();
    std::string file;
    {
        std::lock_guard guard(state.Lock);
        file = RecordCrash(state, module, reason);
        SaveRecords(state);
    }
    Announce(file, reason);
}

std::vector<std::string> TakeNotices() {
    State& state = Safety();
    std::lock_guard guard(state.Lock);
    return std::exchange(state.Notices, {});
}

CallMark::CallMark(const ModuleIdentity& module) {
    // Raised even if no slot is obtained, so the destructor can lower it unconditionally. The
    // counter is thread-local, so a mark must be destroyed on the thread that made it.
    ++callDepth;
    {
        State& state = Safety();
        std::lock_guard guard(state.Lock);
        // Sharing the file keeps its mapping in place if SetStateFolder replaces Marks during the
        // call.
        file_ = state.Marks;
    }
    if (file_) slot_ = file_->Claim(module, callDepth);
}

CallMark::~CallMark() {
    // The slot is freed before file_ goes, which may be the last reference and unmap the slots.
    if (file_ && slot_ >= 0) file_->Release(slot_);
    --callDepth;
}

}  // namespace zamo::PluginSafety
