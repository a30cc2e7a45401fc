/*
 * Sends a line to the installed sink or, without one, to standard error; one mutex covers both
 * writing and replacing the sink.
 */
#include "shell/platform/Trace.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace zamo::Trace {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

}  // namespace

void Write(std::string_view line) {
    std::lock_guard lock(SinkMutex());
    if (const Sink& sink = CurrentSink()) {
        // The sink runs under the lock, so it must not call Write or SetSink itself.
        sink(line);
        return;
    }
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

Sink SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace zamo::Trace
