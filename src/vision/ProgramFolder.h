#pragma once

#include <filesystem>
#include <system_error>

namespace zamo {

// The folder of the running executable, where shipped models and native
// libraries sit; empty when the system does not tell.
inline std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace zamo
