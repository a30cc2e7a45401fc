// The helper process of a plugin's pixel call: it must never outlive the
// editor that started it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "shell/plugins/PluginSandbox.h"

namespace zamo::test {
namespace {

// Running or sleeping; a process that ended (gone, or a zombie nobody has
// reaped yet) is not.
bool IsRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

TEST(PluginSandboxTest, AHelperRunningAPluginThatHangsEndsWithTheEditorThatStartedIt) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A stand-in for the editor: it runs a call that never returns in a
    // helper and is then killed, as a crash or kill -9 of the editor would.
    const pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        close(pipeFds[0]);
        const int out = pipeFds[1];
        try {
            RunInHelperProcess(16, [out](ZamoCall&) -> ZamoStatus {
                const pid_t self = getpid();
                if (write(out, &self, sizeof self) != sizeof self) _exit(3);
                while (true) pause();
            });
        } catch (...) {}
        _exit(0);
    }
    close(pipeFds[1]);
    pid_t helper = 0;
    const bool told = read(pipeFds[0], &helper, sizeof helper) == sizeof helper;
    close(pipeFds[0]);
    kill(editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    ASSERT_TRUE(told) << "the helper never ran the call";

    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!(ended = !IsRunning(helper)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) kill(helper, SIGKILL);
    EXPECT_TRUE(ended) << "the helper went on running the plugin after the editor had gone";
}

}  // namespace
}  // namespace zamo::test
