#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "shell/platform/IEnvironment.h"

namespace zamo {

// Where the per-user configuration lives: the folder "Zamo" inside the
// user's configuration base ($XDG_CONFIG_HOME, else ~/.config). Once per
// instance, the first lookup copies what the legacy folders "DurvApp",
// "durv" and "Durv" beside it hold into it, never overwriting a file.
//
// There is deliberately no fallback to a shared temporary folder: without a
// per-user base, or when the folder exists but is not a real folder owned by
// the user (a symbolic link, another owner's folder, a file), there is no
// configuration folder, and settings stay in memory for the session
// (SettingsStoreHost).
class AppPaths {
public:
    explicit AppPaths(const IEnvironment& environment);
    AppPaths(const AppPaths&) = delete;
    AppPaths& operator=(const AppPaths&) = delete;

    // The paths of the process, over its real environment.
    static AppPaths& Process();

    // $XDG_CONFIG_HOME when it is an absolute path, else the home folder
    // ($HOME when absolute, else the user database's) joined with ".config";
    // none when neither exists.
    std::optional<std::filesystem::path> GetBaseDirectory() const;
    // The configuration folder, recomputed on every call, after the one-time
    // migration; none as described above. It may not exist yet: the store's
    // first write creates it.
    std::optional<std::filesystem::path> GetConfigDirectory();
    std::optional<std::filesystem::path> GetConfigFile(std::string_view fileName);
    // The user's state base: $XDG_STATE_HOME when it is an absolute path,
    // else the home folder's ".local/state"; none without a home folder.
    std::optional<std::filesystem::path> GetStateBase() const;
    // The state folder for logs and diagnostics: "Zamo" inside the state
    // base. It may not exist yet (PreparePrivateFolder makes it).
    std::optional<std::filesystem::path> GetStateDirectory() const;

    // Runs the migration into targetDir once per instance (later calls return
    // at once, also after a failure, and also when targetDir has been deleted
    // meanwhile). A failure ends it silently.
    void EnsureMigrated(const std::filesystem::path& baseDir, const std::filesystem::path& targetDir);
    // Copies every regular file under sourceDir to the same relative path
    // under targetDir unless a file is already there; copies get mode 0600 and
    // new folders 0700. Symbolic links are not followed. Throws on failure.
    static void CopyDirectoryIfMissing(const std::filesystem::path& sourceDir, const std::filesystem::path& targetDir);

    // Whether the path is a real folder (not a symbolic link) owned by the user.
    bool IsPrivateFolder(const std::filesystem::path& folder) const;
    // Creates the folder and any missing ancestors with mode 0700, then gives
    // the folder mode 0700; true when it is then a private folder.
    bool PreparePrivateFolder(const std::filesystem::path& folder) const;

private:
    const IEnvironment& environment_;
    std::atomic<bool> migrated_{false};
    std::mutex syncLock_;
};

}  // namespace zamo
