#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace zamo::test {

// One private configuration and state folder for the whole test process,
// set before anything reads the environment, so no test touches the user's.
inline const std::filesystem::path& AppTestHome() {
    // Removed with everything in it when the test process ends.
    struct Home {
        std::filesystem::path path;
        ~Home() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Home home{[] {
        auto path = std::filesystem::temp_directory_path() / ("zamo-app-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "config");
        std::filesystem::create_directories(path / "state");
        ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (path / "state").c_str(), 1);
        return path;
    }()};
    return home.path;
}

// Starts the windows made while it lives without the splash, which takes the
// keys typed into the window while it shows; the setting is put back after.
class NoSplash {
public:
    NoSplash() : had_(std::getenv("ZAMO_NO_SPLASH") != nullptr) { ::setenv("ZAMO_NO_SPLASH", "1", 1); }
    ~NoSplash() {
        if (!had_) ::unsetenv("ZAMO_NO_SPLASH");
    }
    NoSplash(const NoSplash&) = delete;
    NoSplash& operator=(const NoSplash&) = delete;

private:
    bool had_;
};

}  // namespace zamo::test
