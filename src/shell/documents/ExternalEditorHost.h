#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/mvvm/Task.h"

namespace zamo {

// Watching one file; dropping the handle stops the watch.
class IFileWatch {
public:
    virtual ~IFileWatch() = default;
};

// What editing a file in the desktop's own application needs from the
// platform: the desktop answers with its opener and a file watcher, tests
// with a scripted opener; a host without a desktop has none (the view model
// then says that it cannot edit externally).
class IExternalEditorHost {
public:
    virtual ~IExternalEditorHost() = default;
    // Hands the file to the application the desktop associates with its
    // type; the file itself is never run. False when no application took it;
    // a platform failure is thrown with its text.
    virtual bool OpenWithDesktopApplication(const std::string& path) = 0;
    // Calls changed on the user-interface thread once the file has been
    // written and has settled (also after a save that renames a new file over
    // it), until the handle is dropped.
    virtual std::unique_ptr<IFileWatch> WatchFile(const std::string& path, std::function<void()> changed) = 0;
    // Asks whether a file a document names (not one the user picked) may be
    // opened; true for yes.
    virtual Task<bool> ConfirmOpenLinkedFile(std::string path) = 0;
};

}  // namespace zamo
