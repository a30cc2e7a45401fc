/*
 * Decides whether a save may write to a path, putting the cheap checks on the file system before
 * the question to the user. The strings are taken by value because the coroutine may be suspended
 * while the dialog is open.
 */
#include "shell/documents/ReplaceFilePrompt.h"

#include <filesystem>
#include <system_error>

#include "shell/documents/FileCommandHost.h"

namespace zamo {

Task<bool> MayReplaceFile(IFileCommandHost* host, std::string path, std::optional<std::string> own,
                          std::function<void(const std::string&)> say) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path, ec)) co_return true;
    // Compares the files themselves and not the spelling, so a relative path or a link to the
    // document's own file also passes without a question.
    if (own && !own->empty() && fs::equivalent(*own, path, ec)) co_return true;
    if (!host || !host->HasDialogHost()) {
        if (say) say("Replacing a file needs a dialog host in this environment");
        co_return false;
    }
    co_return co_await host->ConfirmReplaceFile(fs::path(path).filename().string());
}

}  // namespace zamo
