#pragma once

// A temporary plugin folder filled with the modules the tests build, and a
// dispatcher queue standing in for the user-interface thread.

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zamo::test {

inline std::filesystem::path BuiltPlugin(const std::string& variant, const std::string& name) {
    return std::filesystem::path(ZAMO_TEST_PLUGIN_DIR) / variant / (name + ".so");
}

class PluginFolder {
public:
    PluginFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zamo-plugin-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~PluginFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Text() const { return path_.string(); }

    // Writes the built module over (or as) fileName in place, as cp does.
    std::filesystem::path Add(const std::string& variant, const std::string& name, std::string fileName = {}) {
        if (fileName.empty()) fileName = name + ".so";
        const std::filesystem::path target = path_ / fileName;
        std::ifstream in(BuiltPlugin(variant, name), std::ios::binary);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        chmod(target.c_str(), 0755);
        return target;
    }
    std::filesystem::path Write(const std::string& fileName, const std::string& bytes) {
        const std::filesystem::path target = path_ / fileName;
        std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
        chmod(target.c_str(), 0644);
        return target;
    }

private:
    std::filesystem::path path_;
};

// Work posted by the watcher, run when the test pumps it.
class PostedWork {
public:
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> work) {
            std::lock_guard guard(lock_);
            queue_.push_back(std::move(work));
            ready_.notify_all();
        };
    }
    // Waits up to the timeout for work, then runs all of it; the count run.
    size_t RunPosted(std::chrono::milliseconds timeout) {
        std::vector<std::function<void()>> work;
        {
            std::unique_lock guard(lock_);
            ready_.wait_for(guard, timeout, [this] { return !queue_.empty(); });
            work.swap(queue_);
        }
        for (auto& w : work) w();
        return work.size();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace zamo::test
