/*
 * Gives shell tests a throwaway folder on disk, small helpers to write, read and inspect files in
 * it, and an environment whose answers are plain fields that a test sets before the code under
 * test asks for them.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/IEnvironment.h"

namespace zamo::test {

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() / ("zamo-shell-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error code overloads keep the destructor from throwing. The owner's rights come back
        // first, since a folder that a test made unreadable could not be listed and emptied.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the caller goes on.
    std::ofstream(p, std::ios::binary) << text;
}

inline mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Drops the file type bits: a regular file with mode 0100600 gives 0600.
    return st.st_mode & 07777;
}

// An environment of the test's own: variables, the user and the program folder.
class FakeEnvironment final : public IEnvironment {
public:
    std::map<std::string, std::string, std::less<>> Variables;
    std::optional<std::filesystem::path> DatabaseHome;
    uint32_t User = ::geteuid();
    std::optional<std::filesystem::path> ProgramFolder;

    std::optional<std::string> GetVariable(std::string_view name) const override {
        auto it = Variables.find(name);
        if (it == Variables.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::filesystem::path> UserDatabaseHome() const override { return DatabaseHome; }
    uint32_t UserId() const override { return User; }
    std::optional<std::filesystem::path> ExecutableDirectory() const override { return ProgramFolder; }
};

}  // namespace zamo::test
