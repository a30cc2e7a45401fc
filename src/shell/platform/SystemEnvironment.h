/*
 * Declares the environment that answers from the running process and system; it holds no state, so
 * a single constant instance is enough.
 */
#pragma once

#include "shell/platform/IEnvironment.h"

namespace zamo {

// The real process environment.
class SystemEnvironment final : public IEnvironment {
public:
    static const SystemEnvironment& Instance();

    std::optional<std::string> GetVariable(std::string_view name) const override;
    std::optional<std::filesystem::path> UserDatabaseHome() const override;
    uint32_t UserId() const override;
    std::optional<std::filesystem::path> ExecutableDirectory() const override;
};

}  // namespace zamo
