#include "shell/plugins/PluginSandbox.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "core/Errors.h"
#include "shell/plugins/PluginCall.h"

namespace zamo {

namespace {

constexpr size_t kErrorCapacity = 4096;

struct SharedHeader {
    int32_t Done;
    ZamoStatus Status;
    int32_t HasResult;
    uint64_t RequestedSize;
    uint32_t ErrorLength;
    char Error[kErrorCapacity];
};

class SharedMapping {
public:
    explicit SharedMapping(size_t size) : size_(size) {
        data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (data_ == MAP_FAILED) throw PluginCrashed("no memory for the plugin's helper process");
    }
    ~SharedMapping() { munmap(data_, size_); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedHeader& Header() const { return *static_cast<SharedHeader*>(data_); }
    uint8_t* Payload() const { return static_cast<uint8_t*>(data_) + sizeof(SharedHeader); }

private:
    void* data_ = nullptr;
    size_t size_;
};

[[noreturn]] void RunChild(const SharedMapping& shared, uint64_t capacity,
                           const std::function<ZamoStatus(ZamoCall&)>& call) {
    SharedHeader& header = shared.Header();
    ZamoCall context;
    std::vector<uint8_t> overflow;
    context.Allocate = [&](uint64_t size) -> uint8_t* {
        header.HasResult = 1;
        header.RequestedSize = size;
        if (size <= capacity) return shared.Payload();
        // A size other than the one asked for is refused by the parent;
        // the plugin may still write into what it got, so it gets nothing.
        return nullptr;
    };
    ZamoStatus status = ZAMO_ERR_INTERNAL;
    try {
        status = call(context);
    } catch (...) {
        context.Error = "the plugin call failed in its helper process";
    }
    const size_t length = std::min(context.Error.size(), kErrorCapacity);
    std::memcpy(header.Error, context.Error.data(), length);
    header.ErrorLength = static_cast<uint32_t>(length);
    header.Status = status;
    header.Done = 1;
    _exit(0);
}

std::string DescribeExit(int wstatus) {
    if (WIFSIGNALED(wstatus)) {
        const int signal = WTERMSIG(wstatus);
        const char* name = sigabbrev_np(signal);
        return "it crashed with signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    if (WIFEXITED(wstatus)) return "it ended the process with exit code " + std::to_string(WEXITSTATUS(wstatus));
    return "it stopped answering";
}

}  // namespace

SandboxResult RunInHelperProcess(uint64_t capacity, const std::function<ZamoStatus(ZamoCall&)>& call,
                                 std::chrono::seconds timeLimit, std::stop_token cancel) {
    if (capacity > (uint64_t{1} << 40)) throw PluginCrashed("the image is too large for a plugin call");
    const SharedMapping shared(sizeof(SharedHeader) + static_cast<size_t>(capacity));
    const pid_t editor = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw PluginCrashed("the plugin's helper process could not start");
    if (pid == 0) {
        // The helper goes with the editor: when the editor crashes or is
        // killed, a plugin that hangs must not go on running (and holding
        // its copy of the image) with nobody waiting for it. The forking
        // thread waits for the helper below, so it outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != editor) _exit(1);
        RunChild(shared, capacity, call);
    }
    // A helper that hangs (a lock it inherited mid-use, an endless loop) is
    // ended after a while rather than holding the editor forever.
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    auto pause = std::chrono::microseconds(200);
    while (true) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) throw PluginCrashed("the plugin's helper process was lost");
        if (cancel.stop_requested()) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            throw OperationCanceledError();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            throw PluginCrashed("it did not answer within " + std::to_string(timeLimit.count()) + " seconds");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    const SharedHeader& header = shared.Header();
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || header.Done != 1)
        throw PluginCrashed(DescribeExit(wstatus));
    SandboxResult result;
    result.Status = header.Status;
    result.Error.assign(header.Error, std::min<size_t>(header.ErrorLength, kErrorCapacity));
    if (header.HasResult) {
        result.RequestedSize = header.RequestedSize;
        const uint64_t kept = std::min(header.RequestedSize, capacity);
        result.Result.emplace(shared.Payload(), shared.Payload() + kept);
    }
    return result;
}

}  // namespace zamo
