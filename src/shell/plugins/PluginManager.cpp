/*
 * Loads native plugin modules from folders, registers what their classes offer with the host's
 * registries, and takes it all down again for a reload. LoadFromDirectory opens a context with its
 * own copy folder and puts each module through the manifest, name and crash checks before
 * registering its classes. UnloadAll clears the registrations first and lets go of the modules
 * last. An inotify thread watches the folders and, once changes have settled, starts Reload, which
 * unloads everything and loads the remembered folders again. All of them share the one State.
 */
#include "shell/plugins/PluginManager.h"

#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/SystemRandom.h"
#include "core/Unicode.h"
#include "filter/PluginRegistry.h"
#include "io/IoPluginRegistry.h"
#include "shell/engine/PluginEvents.h"
#include "shell/plugins/AiPluginRegistry.h"
#include "shell/plugins/NativePlugins.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginFiles.h"
#include "shell/plugins/PluginManifest.h"
#include "shell/plugins/PluginProbe.h"
#include "shell/plugins/PluginSafety.h"
#include "shell/plugins/PluginShortcutTable.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo::PluginManager {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModuleExtension = ".so";
constexpr std::string_view kDash = " \u2014 ";

// The modules of one LoadFromDirectory call; Name is also the last part of CopyFolder. While the
// context is listed in State::Contexts, Modules is read and changed under ContextsLock. UnloadAll
// takes the context off that list first and then needs no lock.
struct LoadContext {
    std::string Name;
    fs::path CopyFolder;
    std::vector<std::shared_ptr<PluginModule>> Modules;
};

// Each lock guards the fields that follow it. ReloadLock guards no field: it is held for a whole
// Reload, and ContextsLock and LogLock are taken and released inside it.
struct State {
    std::mutex LogLock;
    std::deque<std::string> Lines;
    std::function<void(const std::string&)> Sink;

    std::mutex ContextsLock;
    std::vector<std::shared_ptr<LoadContext>> Contexts;
    // Every folder loaded since start, in order: a reload loads them all.
    std::vector<std::string> Folders;

    std::mutex WatcherLock;
    std::vector<std::string> Watched;
    std::jthread Watcher;
    // Written to wake the watcher's poll, which a stop request alone would not interrupt.
    int StopFd = -1;
    std::mutex PostLock;
    std::function<void(std::function<void()>)> Post;

    // Recursive, so that a Reload reached again on the thread already running one does not
    // deadlock.
    std::recursive_mutex ReloadLock;
};

State& Manager() {
    static State state;
    return state;
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// text pass unchanged.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Sixteen random bytes as 32 hex digits. The name becomes a folder that must not exist yet, so it
// has to differ between contexts and also between running processes of one user.
std::string NewContextName() {
    std::array<uint8_t, 16> bytes{};
    FillSystemRandom(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "DurvPlugins-";
    for (uint8_t b : bytes) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

// A library's name without its version: "libfoo.so.1" is "libfoo".
std::string LibraryStem(const fs::path& path) {
    std::string name = path.filename().string();
    if (const size_t so = name.find(".so"); so != std::string::npos) name.resize(so);
    return Upper(name);
}

// A module of that name is live: one of a live context, or one of the
// program's own libraries. Copies of released contexts still in use do not
// count, so a rebuilt module loads beside its old copy.
bool NameTaken(const std::string& stem) {
    const std::string wanted = Upper(stem);
    State& state = Manager();
    {
        std::lock_guard guard(state.ContextsLock);
        for (const auto& context : state.Contexts)
            for (const auto& module : context->Modules)
                if (Upper(fs::path(module->FileName()).stem().string()) == wanted) return true;
    }
    // dl_iterate_phdr takes a plain function, so the lambda captures nothing and gets its state
    // through the data pointer. A return other than 0 ends the walk.
    struct Search {
        const std::string* Wanted;
        bool Found = false;
    } search{&wanted};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            // The main program is listed with an empty name.
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            const fs::path path(info->dlpi_name);
            // Matches both places MakeCopyFolder can choose, such as /run/user/1000/zamo-plugins/
            // and /tmp/zamo-plugins-1000/. Live copies were already found through Contexts above.
            if (path.string().find("/zamo-plugins") != std::string::npos) return 0;
            if (LibraryStem(path) == *s.Wanted) s.Found = true;
            return s.Found ? 1 : 0;
        },
        &search);
    return search.Found;
}

// Tells of a failure twice: error goes into the report that the caller gets back, line into the
// log.
void Refuse(PluginLoadReport& report, const std::string& error, const std::string& line) {
    report.Errors.push_back(error);
    Log("[plugin] " + line);
}

// Returns null for a module that was not loaded. A taken name is only logged, while a failure also
// goes into report.Errors. A std::exception from any step ends in the one catch below, so a bad
// module does not stop the rest of the folder.
std::shared_ptr<PluginModule> TryLoadModule(LoadContext& context, const fs::path& folder, const fs::path& file,
                                            PluginLoadReport& report) {
    const std::string name = file.filename().string();
    const std::string stem = file.stem().string();
    if (NameTaken(stem)) {
        Log("[plugin] " + name + " skipped" + std::string(kDash) + "a module named " + stem + " is already loaded");
        return nullptr;
    }
    const fs::path copy = context.CopyFolder / name;
    try {
        // The identity uses the path in the plugin folder, not that of the copy, whose folder has
        // a new random name each time. With the fingerprint of the copied bytes, a later load can
        // find the module's standing again.
        PluginSafety::ModuleIdentity identity{(folder / name).string(), PluginFiles::CopyModule(folder, file, copy)};
        switch (PluginSafety::Check(identity)) {
            case PluginSafety::Standing::Crashed:
                throw std::runtime_error("it crashed and was disabled; a changed module is tried again");
            case PluginSafety::Standing::Unknown:
                // New or changed: a crash while loading it takes down a
                // helper process rather than the editor.
                if (const auto crash = PluginProbe::Run(copy)) {
                    // Marked before the throw, so a later load that finds this standing stops at
                    // the Crashed case and starts no probe.
                    PluginSafety::MarkCrashed(identity, "while loading: " + *crash);
                    throw std::runtime_error("it crashed while loading and was disabled (" + *crash + ")");
                }
                // Set only after a probe without a crash. A load that finds this standing goes
                // straight to PluginModule::Load.
                PluginSafety::MarkTrusted(identity);
                break;
            case PluginSafety::Standing::Trusted: break;
        }
        std::shared_ptr<PluginModule> module = PluginModule::Load(copy, name, std::move(identity));
        report.LoadedFiles.push_back(name);
        Log("[plugin] loaded " + name + " into " + context.Name);
        return module;
    } catch (const std::exception& e) {
        // CopyModule may have refused before it made the copy, so a failed removal is ignored. A
        // copy left behind would keep the context's folder from being empty, and UnloadAll could
        // not remove it.
        std::error_code ignored;
        fs::remove(copy, ignored);
        Refuse(report, name + ": " + e.what(), name + " failed to load" + std::string(kDash) + e.what());
        return nullptr;
    }
}

// Only a filter is taken out of its registry here; an ai plugin stays registered and answers later
// calls with an error. The event goes out after the removal, so a listener that reacts to it does
// not act on the old state.
void OnPixelCrash(const std::string& kind, const std::string& id, const std::string& what) {
    Log("[plugin] " + kind + " '" + id + "' crashed" + std::string(kDash) + "disabled (" + what + ")");
    if (kind == "filter") PluginRegistry::UnregisterDynamic(id);
    JsonWriter payload;
    payload.StartObject().Key("kind").String(kind).Key("id").String(id).EndObject();
    PluginEvents::PublishText("plugin_disabled", payload.Text());
}

// Registers under the first contract of the fixed order that the class has.
void TryRegisterInstance(const std::shared_ptr<PluginModule>& module, const ZamoPluginClass& type,
                         PluginLoadReport& report) {
    if (!type.create) return;
    void* self = nullptr;
    {
        // The mark names the module for the length of the create call and ends with this block.
        const PluginSafety::CallMark mark(module->Identity());
        self = type.create();
    }
    // A class whose create gives null is passed over: nothing is registered and no error is
    // reported.
    if (!self) return;
    auto instance = std::make_shared<PluginInstance>(module, type, self);
    const std::string& file = module->FileName();
    const auto registered = [&](std::vector<std::string>& list, const std::string& kind, const std::string& id) {
        list.push_back(id);
        Log("[plugin] " + kind + " '" + id + "' registered from " + file);
    };
    const auto rejected = [&](const std::string& error, const std::string& kind, const std::string& id) {
        Refuse(report, file + ": " + error, kind + " '" + id + "' rejected from " + file);
    };
    // A contract counts only when its bit is set and its member is not null; otherwise the next
    // one is tried. One class gets one registration: with both the filter and the menu contract it
    // becomes a filter, and its menu is not asked for.
    const uint32_t contracts = type.contracts;
    if ((contracts & ZAMO_CONTRACT_FILTER) && type.filter) {
        auto plugin = NativePlugins::Filter(
            instance, [](const std::string& id, const std::string& what) { OnPixelCrash("filter", id, what); });
        const std::string id = plugin->Id();
        if (PluginRegistry::RegisterDynamicFilter(plugin))
            registered(report.Filters, "filter", id);
        else
            rejected("filter id '" + id + "' rejected (duplicate or built-in)", "filter", id);
    } else if ((contracts & ZAMO_CONTRACT_IO) && type.io) {
        auto plugin = NativePlugins::Io(instance);
        const std::string id = plugin->Id();
        if (IoPluginRegistry::Register(plugin))
            registered(report.IoFormats, "io", id);
        else
            rejected("io format '" + id + "' rejected (duplicate or built-in extension)", "io", id);
    } else if ((contracts & ZAMO_CONTRACT_AI) && type.ai) {
        auto plugin = NativePlugins::Ai(
            instance, [](const std::string& id, const std::string& what) { OnPixelCrash("ai", id, what); });
        const std::string id = plugin->Id();
        if (AiPluginRegistry::Register(plugin))
            registered(report.AiIds, "ai", id);
        else
            rejected("ai id '" + id + "' rejected (duplicate)", "ai", id);
    } else if ((contracts & ZAMO_CONTRACT_TOOL) && type.tool) {
        auto plugin = NativePlugins::Tool(instance);
        const std::string id = plugin->Id();
        if (PluginToolHost::Register(plugin))
            registered(report.Tools, "tool", id);
        else
            rejected("tool id '" + id + "' rejected (duplicate)", "tool", id);
    } else if ((contracts & ZAMO_CONTRACT_MENU) && type.menu) {
        // A menu contributor is listed by its class name rather than by an id; a null name becomes
        // empty text.
        const std::string typeName = type.type_name ? type.type_name : "";
        if (PluginMenuHost::Register(NativePlugins::Menu(instance))) {
            // The number counts the entries of the whole host after this registration: with 2
            // entries there before and 3 added, the text ends in "(5)".
            report.Menus.push_back(typeName + "(" + std::to_string(PluginMenuHost::Entries().size()) + ")");
            Log("[plugin] menu contributor '" + typeName + "' registered from " + file);
        }
    } else if ((contracts & ZAMO_CONTRACT_OVERLAY) && type.overlay) {
        auto plugin = NativePlugins::Overlay(instance);
        const std::string id = plugin->Id();
        if (PluginOverlayHost::Register(plugin))
            registered(report.Overlays, "overlay", id);
        else
            rejected("overlay id '" + id + "' rejected (duplicate)", "overlay", id);
    } else if ((contracts & ZAMO_CONTRACT_PANEL) && type.panel) {
        auto plugin = NativePlugins::Panel(instance);
        const std::string id = plugin->Id();
        if (PluginPanelHost::Register(plugin))
            registered(report.Panels, "panel", id);
        else
            rejected("panel id '" + id + "' rejected (duplicate)", "panel", id);
    }
}

// Works through the entries in the host's order, so when two ask for the same gesture the earlier
// one gets the first try at it.
void BindMenuShortcuts() {
    for (const PluginMenuContribution& entry : PluginMenuHost::Entries()) {
        if (entry.CommandId.empty()) continue;
        // Normalised first, so that different spellings of a gesture compare as one. An entry
        // whose shortcut gives no gesture is skipped without a log line.
        const std::optional<std::string> gesture = PluginShortcutTable::Normalize(entry.Shortcut);
        if (!gesture) continue;
        if (PluginShortcutTable::Bind(*gesture, entry.CommandId))
            Log("[plugin] shortcut '" + *gesture + "' -> '" + entry.CommandId + "'");
        else
            Log("[plugin] shortcut '" + *gesture + "' rejected for '" + entry.CommandId + "' (already bound)");
    }
}

// Sends counts, not ids; menus, overlays and panels are in the report alone. LoadFromDirectory
// calls this on its early returns too: a missing folder gives an event with every count 0, a
// refused one an event with 1 error.
void PublishLoaded(const PluginLoadReport& report) {
    JsonWriter payload;
    payload.StartObject()
        .Key("directory")
        .String(report.Directory)
        .Key("filters")
        .UInt(report.Filters.size())
        .Key("io")
        .UInt(report.IoFormats.size())
        .Key("ai")
        .UInt(report.AiIds.size())
        .Key("tools")
        .UInt(report.Tools.size())
        .Key("errors")
        .UInt(report.Errors.size())
        .EndObject();
    PluginEvents::PublishText("plugins_loaded", payload.Text());
}

// Sorted, because a directory lists its files in no set order and registration goes by who comes
// first: of two modules with the same id, the earlier in this order keeps it on each load. A
// folder that cannot be opened gives an empty list.
std::vector<fs::path> ModuleFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        // Compares the last extension exactly: "a.so" is taken, "a.so.1" and "a.SO" are not.
        if (path.extension() == kModuleExtension) files.push_back(path);
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return Upper(a.string()) < Upper(b.string()); });
    return files;
}

// IN_ATTRIB is among them because a change of owner or mode can turn a module that CopyModule
// refused into one it accepts, or the other way round.
constexpr uint32_t kModuleEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF;

// The watcher's inotify watches: each plugin folder itself while it exists,
// else the nearest folder above it that does, for the folder to be made.
struct Watches {
    // Closed by Watch when the thread ends, or by StartWatching when the thread could not be
    // started.
    int Fd = -1;
    std::vector<std::string> Folders;
    std::map<int, std::string> FolderOf;  // a plugin folder's own watch
    std::set<int> Above;                  // watches waiting for a folder to be made

    bool Watching(const std::string& folder) const {
        return std::any_of(FolderOf.begin(), FolderOf.end(), [&](const auto& entry) { return entry.second == folder; });
    }
    // Watches the folder, or the nearest existing folder above it; true when
    // the folder itself is watched.
    bool Arm(const std::string& folder) {
        // Climbs until something exists: for /a/b/c with only /a there it gives /a. The root,
        // being its own parent, ends the climb.
        const auto nearest = [&folder] {
            std::error_code error;
            fs::path at(folder);
            while (!fs::is_directory(at, error) && at != at.parent_path()) at = at.parent_path();
            return at;
        };
        // Each pass watches the nearest folder there is and then looks again. Waiting for /a/b/c
        // with only /a there, it watches /a. If /a/b was made in the meantime, the next pass goes
        // on from /a/b; if not, the watch on /a is in time to report it.
        for (fs::path at = nearest();; at = nearest()) {
            // One folder can be both a plugin folder and the one above a
            // missing one: their events are added to the same watch.
            if (at == fs::path(folder)) {
                // inotify gives one watch number per folder, so a folder in both roles is in
                // FolderOf and in Above under the same number. Without IN_MASK_ADD the later call
                // would replace the events asked for by the earlier one.
                const int wd =
                    inotify_add_watch(Fd, folder.c_str(), kModuleEvents | kFolderGone | IN_ONLYDIR | IN_MASK_ADD);
                if (wd >= 0) FolderOf[wd] = folder;
                return wd >= 0;
            }
            if (const int wd =
                    inotify_add_watch(Fd, at.c_str(), IN_CREATE | IN_MOVED_TO | kFolderGone | IN_ONLYDIR | IN_MASK_ADD);
                wd >= 0)
                Above.insert(wd);
            // A folder made below it before the watch began would go unseen.
            if (nearest() == at) return false;
        }
    }
    // A folder appeared somewhere above a missing one: the folders made since
    // are watched, and true when one of them is a plugin folder now there.
    bool FoldersMade() {
        bool made = false;
        for (const std::string& folder : Folders) {
            // Arm does two jobs here: it moves the waiting down to the newly made folder and tells
            // whether the plugin folder itself has arrived. When /a/b appears for /a/b/c, it
            // watches /a/b and returns false.
            if (Watching(folder) || !Arm(folder)) continue;
            made = true;
            Log("[plugin] hot-reload found " + folder);
            State& state = Manager();
            std::lock_guard guard(state.ContextsLock);
            // Reload loads only what is listed in Folders, and LoadFromDirectory returns before
            // adding a folder that does not exist. One that was missing at the start therefore has
            // to be added here.
            if (std::find(state.Folders.begin(), state.Folders.end(), folder) == state.Folders.end())
                state.Folders.push_back(folder);
        }
        return made;
    }
    // Reads the waiting events; true when one calls for a reload.
    bool Drain() {
        bool changed = false;
        // Aligned because the events are read in place. A single event with the longest file name
        // needs under 300 bytes, so at least one fits.
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        // The descriptor does not block: read fails once the queue is empty, and that ends the
        // loop.
        while ((got = read(Fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Moved on before the event is handled, so that the continue below goes to the
                // next event. len includes the padding after the name.
                at += sizeof(inotify_event) + event->len;
                if (event->mask & kFolderGone) {
                    // A watched folder removed or moved away: the plugin
                    // folders in and below it are waited for again, and a
                    // plugin folder's plugins go with it.
                    const bool pluginFolder = FolderOf.erase(event->wd) > 0;
                    // In neither set: an earlier event already let this watch go.
                    if (!pluginFolder && Above.erase(event->wd) == 0) continue;
                    // A folder that was moved keeps its watch at the new place, so it has to be
                    // removed here. For a deleted folder the kernel has dropped the watch already
                    // and the call merely fails.
                    inotify_rm_watch(Fd, event->wd);
                    // FoldersMade stands first because || would skip it once another operand was
                    // true, and the lost folder would then not be waited for again.
                    changed = FoldersMade() || pluginFolder || changed;
                } else if (Above.count(event->wd) && (event->mask & IN_ISDIR)) {
                    changed = FoldersMade() || changed;
                }
                // Other files in a plugin folder cause no reload. An event about the folder itself
                // has len 0 and no name to look at.
                if (FolderOf.count(event->wd) && event->len && fs::path(event->name).extension() == kModuleExtension)
                    changed = true;
            }
        }
        return changed;
    }
};

// Watches made before the watcher starts, so that no change after the start
// is missed; none when inotify is not available.
std::optional<Watches> WatchFolders(const std::vector<std::string>& folders) {
    Watches watches;
    watches.Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watches.Fd < 0) return std::nullopt;
    watches.Folders = folders;
    // The result is not needed: a folder that is still missing is picked up later by FoldersMade.
    for (const std::string& folder : folders) watches.Arm(folder);
    return watches;
}

// The watcher: one reload 500 ms after the last change of a module file in
// the watched folders, or after a watched folder was made; it closes the
// watches' descriptor when it stops.
void Watch(std::stop_token stop, Watches watches, int stopFd) {
    bool armed = false;
    std::chrono::steady_clock::time_point due{};
    while (!stop.stop_requested()) {
        // With nothing due, -1 waits without end. Once armed, only the time left is waited for,
        // held at 0 or more because poll takes a negative timeout as no limit.
        int timeout = -1;
        if (armed)
            timeout = int(std::max<int64_t>(
                0,
                std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count()));
        pollfd fds[2] = {{watches.Fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        // Looked at before the events and the due time, so a stop also drops a reload that was
        // still waiting.
        if (fds[1].revents & POLLIN) break;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            if (watches.Drain()) {
                armed = true;
                // Each change moves the time on: changes at 0 and 300 ms give one reload at 800
                // ms. Drain returning false leaves due as it was, so unrelated files do not put a
                // reload off.
                due = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            }
            continue;
        }
        if (armed && std::chrono::steady_clock::now() >= due) {
            armed = false;
            std::function<void(std::function<void()>)> post;
            {
                std::lock_guard guard(Manager().PostLock);
                // Copied out, so PostLock is not held while the reload runs and the dispatcher can
                // be changed meanwhile.
                post = Manager().Post;
            }
            // Without a dispatcher the reload runs on this thread. Events that come in during it
            // stay queued in inotify and are read at the next poll.
            if (post)
                post([] { Reload(); });
            else
                Reload();
        }
    }
    close(watches.Fd);
}

// Call with WatcherLock held, and not from the watcher's own thread, which cannot join itself. The
// order matters: the stop is requested before the write, so the woken loop sees it, and StopFd is
// closed only after the join, because the thread polls it until it ends.
void StopWatcherLocked(State& state) {
    if (!state.Watcher.joinable()) return;
    state.Watcher.request_stop();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = write(state.StopFd, &one, sizeof one);
    state.Watcher.join();
    close(state.StopFd);
    state.StopFd = -1;
}

}  // namespace

// Only the exact value "1" turns plugins off; "true", "0" or an empty value leaves them on.
bool SafeMode() {
    const char* value = std::getenv("ZAMO_NO_PLUGINS");
    return value && std::string_view(value) == "1";
}

// The sink is copied and called with LogLock released, on the thread that logs, so it may call
// LogLines or SetLogSink without a deadlock.
void Log(std::string line) {
    State& state = Manager();
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard guard(state.LogLock);
        state.Lines.push_back(line);
        // Each call adds one line, so dropping one from the front is enough to hold the limit.
        if (state.Lines.size() > MaxLogLines) state.Lines.pop_front();
        sink = state.Sink;
    }
    if (sink) sink(line);
}

std::vector<std::string> LogLines() {
    State& state = Manager();
    std::lock_guard guard(state.LogLock);
    return {state.Lines.begin(), state.Lines.end()};
}

void SetLogSink(std::function<void(const std::string&)> sink) {
    State& state = Manager();
    std::lock_guard guard(state.LogLock);
    state.Sink = std::move(sink);
}

PluginLoadReport LoadFromDirectory(const std::string& directory) {
    PluginLoadReport report;
    report.Directory = directory;
    std::error_code error;
    if (IsNullOrWhiteSpace(directory) || !fs::is_directory(directory, error)) {
        PublishLoaded(report);
        return report;
    }
    // This and the folder check come before a context is made, so a folder turned away here is not
    // added to State and a reload does not try it again.
    if (SafeMode()) {
        Log("[plugin] " + directory + " not loaded" + std::string(kDash) + "plugins are off (ZAMO_NO_PLUGINS=1)");
        PublishLoaded(report);
        return report;
    }
    if (const auto reason = PluginFiles::UnsafeFolder(directory)) {
        Refuse(report, directory + ": refused" + std::string(kDash) + *reason,
               directory + " refused" + std::string(kDash) + *reason);
        PublishLoaded(report);
        return report;
    }
    // CopyModule compares the parent of a resolved link with this path, so it has to be canonical.
    // Folders keeps the path as it was given.
    const fs::path folder = fs::canonical(directory, error);
    auto context = std::make_shared<LoadContext>();
    context->Name = NewContextName();
    try {
        context->CopyFolder = PluginFiles::MakeCopyFolder(context->Name);
    } catch (const std::exception& e) {
        Refuse(report, directory + ": " + e.what(), directory + " not loaded" + std::string(kDash) + e.what());
        PublishLoaded(report);
        return report;
    }
    State& state = Manager();
    {
        std::lock_guard guard(state.ContextsLock);
        // Listed before its first module is loaded, so that NameTaken also sees the modules loaded
        // earlier in this same call.
        state.Contexts.push_back(context);
        // A reload comes through here with folders that are already listed; without the test the
        // list would grow each time.
        if (std::find(state.Folders.begin(), state.Folders.end(), directory) == state.Folders.end())
            state.Folders.push_back(directory);
    }
    report.ContextName = context->Name;
    for (const fs::path& file : ModuleFiles(folder)) {
        const std::string name = file.filename().string();
        // Runs on the original file before it is copied or mapped. A note is logged whether or not
        // there is also a refusal.
        const ManifestVerdict verdict = PluginManifest::Check(file);
        if (verdict.Note) Log(*verdict.Note);
        if (verdict.Refusal) {
            Refuse(report, *verdict.Refusal, *verdict.Refusal);
            continue;
        }
        std::shared_ptr<PluginModule> module = TryLoadModule(*context, folder, file, report);
        if (!module) continue;
        {
            std::lock_guard guard(state.ContextsLock);
            // Added before the classes are read: a module whose scan fails below is loaded all the
            // same, so its name stays taken and UnloadAll has to release it.
            context->Modules.push_back(module);
        }
        std::span<const ZamoPluginClass> classes;
        try {
            classes = module->Classes();
        } catch (const std::exception& e) {
            Refuse(report, name + ": type scan failed" + std::string(kDash) + e.what(),
                   name + ": type scan failed" + std::string(kDash) + e.what());
            continue;
        }
        for (const ZamoPluginClass& type : classes) TryRegisterInstance(module, type, report);
    }
    // Waits until the whole folder is registered, so the entries of its last module are there as
    // well.
    BindMenuShortcuts();
    PublishLoaded(report);
    return report;
}

bool UnloadAll() {
    State& state = Manager();
    std::vector<std::shared_ptr<LoadContext>> contexts;
    {
        std::lock_guard guard(state.ContextsLock);
        // Taken out under the lock, so the work below runs without it and NameTaken no longer
        // counts these modules as live. Folders stays as it is, for Reload to read.
        contexts.swap(state.Contexts);
    }
    // What plugins registered back into the host goes before the modules,
    // so no event or action can reach code that is about to be unmapped.
    for (const auto& context : contexts)
        for (const auto& module : context->Modules) module->DropRegistrations();
    PluginRegistry::ClearDynamic();
    IoPluginRegistry::Clear();
    AiPluginRegistry::Clear();
    PluginToolHost::Clear();
    PluginMenuHost::Clear();
    PluginOverlayHost::Clear();
    PluginPanelHost::Clear();
    PluginShortcutTable::Clear();
    PluginActionRegistry::Clear();
    bool collected = true;
    for (auto& context : contexts) {
        // The weak pointer and the shared flag outlive the module. After Modules is cleared they
        // still tell whether somebody holds it and, if nobody does, whether it was really
        // unmapped.
        std::vector<std::pair<std::string, std::weak_ptr<PluginModule>>> released;
        std::vector<std::shared_ptr<std::atomic<bool>>> unmapped;
        for (const auto& module : context->Modules) {
            released.emplace_back(module->FileName(), module);
            unmapped.push_back(module->Unmapped());
        }
        context->Modules.clear();
        for (size_t i = 0; i < released.size(); ++i) {
            std::string reason;
            if (!released[i].second.expired())
                reason = released[i].first + " is still in use";
            else if (!unmapped[i]->load())
                reason = released[i].first + " could not be unmapped";
            if (reason.empty()) continue;
            collected = false;
            Log("[plugin] unload failed for " + context->Name + std::string(kDash) + reason);
        }
        std::error_code ignored;
        // fs::remove deletes an empty folder only, so one that still has a copy in it stays on
        // disk.
        fs::remove(context->CopyFolder, ignored);
    }
    Log(std::string("[plugin] unload all complete (collected=") + (collected ? "True" : "False") + ")");
    PluginEvents::PublishText("plugins_reloaded", collected ? R"({"unloaded":true,"collected":true})"
                                                            : R"({"unloaded":true,"collected":false})");
    return collected;
}

namespace {

// Adds the folder to those watched and starts the watcher over on all of them.
void StartWatching(const std::string& directory, const std::string& line) {
    State& state = Manager();
    std::lock_guard guard(state.WatcherLock);
    try {
        if (std::find(state.Watched.begin(), state.Watched.end(), directory) == state.Watched.end())
            state.Watched.push_back(directory);
        StopWatcherLocked(state);
        std::optional<Watches> watches = WatchFolders(state.Watched);
        if (!watches) throw std::runtime_error(std::strerror(errno));
        state.StopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (state.StopFd < 0) {
            // Kept because close may change errno.
            const int failure = errno;
            close(watches->Fd);
            throw std::runtime_error(std::strerror(failure));
        }
        state.Watcher = std::jthread(Watch, std::move(*watches), state.StopFd);
        Log(line + directory);
    } catch (const std::exception& e) {
        Log("[plugin] hot-reload start failed" + std::string(kDash) + e.what());
    }
}

}  // namespace

// Does nothing for a folder that is not there now; WatchForFolder is the one that waits for it to
// be made.
void EnableHotReload(const std::string& directory) {
    std::error_code error;
    if (IsNullOrWhiteSpace(directory) || !fs::is_directory(directory, error)) return;
    StartWatching(directory, "[plugin] hot-reload watching ");
}

void WatchForFolder(const std::string& directory) {
    // Arm climbs parent by parent to a folder that exists. A relative path would end in an empty
    // one, which cannot be watched.
    if (IsNullOrWhiteSpace(directory) || !fs::path(directory).is_absolute()) return;
    std::error_code error;
    StartWatching(directory, fs::is_directory(directory, error) ? "[plugin] hot-reload watching "
                                                                : "[plugin] hot-reload waiting for ");
}

void DisableHotReload() {
    State& state = Manager();
    std::lock_guard guard(state.WatcherLock);
    StopWatcherLocked(state);
    // Emptied, so a later start does not bring the old folders back.
    state.Watched.clear();
}

// An empty function puts reloads back on the watcher's thread. The post function is handed the
// whole reload as one task.
void SetReloadDispatcher(std::function<void(std::function<void()>)> post) {
    State& state = Manager();
    std::lock_guard guard(state.PostLock);
    state.Post = std::move(post);
}

// Unloads everything, then loads each remembered folder in its first order. A std::exception is
// logged and goes no further, since the watcher's thread has nothing above it to catch one.
void Reload() {
    State& state = Manager();
    std::lock_guard pass(state.ReloadLock);
    try {
        Log("[plugin] hot-reload triggered");
        // The result is not looked at: a module still in use does not hold up the reload, because
        // NameTaken passes over copies of released contexts.
        UnloadAll();
        std::vector<std::string> folders;
        {
            std::lock_guard guard(state.ContextsLock);
            // Copied, because LoadFromDirectory takes ContextsLock itself.
            folders = state.Folders;
        }
        std::error_code error;
        // A folder that is gone is skipped but stays in Folders, so a later reload loads it once
        // it is back.
        for (const std::string& folder : folders)
            if (fs::is_directory(folder, error)) LoadFromDirectory(folder);
    } catch (const std::exception& e) {
        Log("[plugin] hot-reload failed" + std::string(kDash) + e.what());
    }
}

}  // namespace zamo::PluginManager
