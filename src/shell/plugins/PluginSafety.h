#pragma once

// What keeps a crashing plugin from costing the user more than the moment:
// a new or changed module is first loaded in a helper process (PluginProbe),
// and every call into a module's code in the editor's own process marks the
// module suspect, for the call's length, in a file of this process's own
// that outlives it. A start that finds marks left by a process that ended
// disables their modules until they change, and the user is told once.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zamo::PluginSafety {

class MarkFile;

// A module as the records know it: the file it was loaded from and the
// fingerprint of its bytes.
struct ModuleIdentity {
    std::string Path;
    std::string Fingerprint;
};

enum class Standing { Unknown, Trusted, Crashed };

// Where the records and the call marks are kept (the configuration folder);
// none keeps the records for this process only and marks nothing. Marks
// that an ended process left there disable their modules now, each with a
// notice. Failures to read or write the folder are logged, never thrown.
void SetStateFolder(const std::optional<std::filesystem::path>& folder);

// Unknown for a module never loaded, or changed since it was.
Standing Check(const ModuleIdentity& module);
void MarkTrusted(const ModuleIdentity& module);
// Disables the module until its file changes, logs why, keeps a notice for
// the user and publishes "plugin_crashed" with the module's file name.
void MarkCrashed(const ModuleIdentity& module, const std::string& reason);

// The file names of the modules disabled since the last call, oldest first.
std::vector<std::string> TakeNotices();

// The module is suspect while this lives: a crash during the call leaves
// the mark behind for the next start. Marks nest (the innermost of a thread
// is the one blamed) and may be held on several threads at once.
class CallMark {
public:
    explicit CallMark(const ModuleIdentity& module);
    ~CallMark();
    CallMark(const CallMark&) = delete;
    CallMark& operator=(const CallMark&) = delete;

private:
    std::shared_ptr<MarkFile> file_;
    int slot_ = -1;
};

}  // namespace zamo::PluginSafety
