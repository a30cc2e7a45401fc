/*
 * Answers environment questions from the C library, the user database and /proc. One shared object
 * without state serves them, and each call asks the system again, so a later change is seen.
 * Failed lookups come back as none.
 */
#include "shell/platform/SystemEnvironment.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace zamo {

const SystemEnvironment& SystemEnvironment::Instance() {
    static const SystemEnvironment instance;
    return instance;
}

std::optional<std::string> SystemEnvironment::GetVariable(std::string_view name) const {
    // The temporary string adds the terminating zero that getenv needs and a string_view does not
    // promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> SystemEnvironment::UserDatabaseHome() const {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf gives no positive hint, 16384 bytes are used.
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, so the path is built before buffer goes.
    return std::filesystem::path(found->pw_dir);
}

uint32_t SystemEnvironment::UserId() const { return ::geteuid(); }

std::optional<std::filesystem::path> SystemEnvironment::ExecutableDirectory() const {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

}  // namespace zamo
