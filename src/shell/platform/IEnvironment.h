#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// What the shell reads from the process environment, behind an interface so
// tests can give a folder layout and a user of their own.
class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // An environment variable; none when it is not set (an empty value is set).
    virtual std::optional<std::string> GetVariable(std::string_view name) const = 0;
    // The user's home folder from the user database, for when HOME is unset.
    virtual std::optional<std::filesystem::path> UserDatabaseHome() const = 0;
    // The effective user id, the owner that private folders must have.
    virtual uint32_t UserId() const = 0;
    // The folder holding the running program; none when it cannot be found.
    virtual std::optional<std::filesystem::path> ExecutableDirectory() const = 0;
};

}  // namespace zamo
