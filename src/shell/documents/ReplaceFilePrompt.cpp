#include "shell/documents/ReplaceFilePrompt.h"

#include <filesystem>
#include <system_error>

#include "shell/documents/FileCommandHost.h"

namespace zamo {

Task<bool> MayReplaceExportedFile(IFileCommandHost& host, std::string path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) co_return true;
    co_return co_await host.ConfirmReplaceFile(std::filesystem::path(path).filename().string());
}

}  // namespace zamo
