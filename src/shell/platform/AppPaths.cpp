/*
 * Resolves the per-user configuration and state folders from the environment and checks who owns
 * them. GetConfigDirectory runs the one-time copy from the legacy folders before it inspects the
 * target, so the check also covers a folder the migration has just made. The state lookups only
 * compute a path: they create and migrate nothing.
 */
#include "shell/platform/AppPaths.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

#include "core/Files.h"
#include "shell/platform/SystemEnvironment.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view LegacyFolderNames[] = {"DurvApp", "durv", "Durv"};

// A relative or empty value counts as unset, so the result does not depend on the working
// directory.
std::optional<fs::path> AbsoluteVariable(const IEnvironment& environment, std::string_view name) {
    auto value = environment.GetVariable(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return fs::path(*value);
}

// mkdir -p, but each folder it creates gets mode 0700 from the start.
void CreatePrivateFolders(const fs::path& folder) {
    std::error_code ec;
    // This test follows symbolic links, so an existing ancestor reached through a link is
    // accepted, and its mode stays as it is.
    if (fs::is_directory(folder, ec)) return;
    // The root is its own parent; the comparison ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder) CreatePrivateFolders(folder.parent_path());
    // EEXIST is accepted because another process may create the folder after the test above. A
    // plain file in its place gets past here too, and PreparePrivateFolder then refuses it through
    // IsPrivateFolder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error("Could not create the folder", folder,
                                   std::error_code(errno, std::generic_category()));
}

}  // namespace

AppPaths::AppPaths(const IEnvironment& environment) : environment_(environment) {}

AppPaths& AppPaths::Process() {
    static AppPaths instance(SystemEnvironment::Instance());
    return instance;
}

std::optional<fs::path> AppPaths::GetBaseDirectory() const {
    if (auto xdg = AbsoluteVariable(environment_, "XDG_CONFIG_HOME")) return xdg;
    auto home = AbsoluteVariable(environment_, "HOME");
    if (!home) home = environment_.UserDatabaseHome();
    if (!home || home->empty() || !home->is_absolute()) return std::nullopt;
    return *home / ".config";
}

std::optional<fs::path> AppPaths::GetStateBase() const {
    if (auto xdg = AbsoluteVariable(environment_, "XDG_STATE_HOME")) return xdg;
    auto home = AbsoluteVariable(environment_, "HOME");
    if (!home) home = environment_.UserDatabaseHome();
    if (!home || home->empty() || !home->is_absolute()) return std::nullopt;
    return *home / ".local" / "state";
}

std::optional<fs::path> AppPaths::GetStateDirectory() const {
    std::optional<fs::path> base = GetStateBase();
    if (!base) return std::nullopt;
    return *base / "Zamo";
}

std::optional<fs::path> AppPaths::GetConfigDirectory() {
    auto base = GetBaseDirectory();
    if (!base) return std::nullopt;
    fs::path folder = *base / "Zamo";
    EnsureMigrated(*base, folder);
    std::error_code ec;
    // A folder that does not exist yet passes, but anything present must be the user's own real
    // folder. symlink_status looks at the link itself, so a dangling link counts as present and is
    // refused.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found && !IsPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

std::optional<fs::path> AppPaths::GetConfigFile(std::string_view fileName) {
    auto folder = GetConfigDirectory();
    if (!folder) return std::nullopt;
    return *folder / fileName;
}

bool AppPaths::IsPrivateFolder(const fs::path& folder) const {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == environment_.UserId();
}

bool AppPaths::PreparePrivateFolder(const fs::path& folder) const {
    try {
        CreatePrivateFolders(folder);
    } catch (const fs::filesystem_error&) {
        return false;
    }
    if (!IsPrivateFolder(folder)) return false;
    // The umask can narrow mkdir's mode and an older folder may be more open, so the mode is set
    // outright. chmod follows links, hence the check before it.
    return ::chmod(folder.c_str(), 0700) == 0;
}

void AppPaths::EnsureMigrated(const fs::path& baseDir, const fs::path& targetDir) {
    if (migrated_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(syncLock_);
    // Another thread may have set the flag while this one waited. The mutex already orders the
    // two, so a relaxed load is enough.
    if (migrated_.load(std::memory_order_relaxed)) return;
    // Set first, so a migration that fails is not retried in this process.
    migrated_.store(true, std::memory_order_release);
    try {
        if (!PreparePrivateFolder(targetDir)) return;
        // Order decides conflicts: a file held by both "DurvApp" and "durv" comes from "DurvApp",
        // as later copies skip what exists.
        for (std::string_view name : LegacyFolderNames) {
            fs::path legacy = baseDir / name;
            if (IsPrivateFolder(legacy)) CopyDirectoryIfMissing(legacy, targetDir);
        }
    } catch (...) {
        // Missing rights, an unreadable file, a full disk: the migration ends here.
    }
}

void AppPaths::CopyDirectoryIfMissing(const fs::path& sourceDir, const fs::path& targetDir) {
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        // is_regular_file looks through a link to its target, so links need their own test.
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        fs::path destination = targetDir / entry.path().lexically_relative(sourceDir);
        std::error_code ec;
        if (fs::symlink_status(destination, ec).type() != fs::file_type::not_found) continue;
        CreatePrivateFolders(destination.parent_path());
        if (CopyWithoutOverwrite(entry.path(), destination) == MoveResult::Moved) ::chmod(destination.c_str(), 0600);
    }
}

}  // namespace zamo
