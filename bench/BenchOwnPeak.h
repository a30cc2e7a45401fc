#pragma once

// What a call adds to this process's peak resident memory: the kernel's
// high-water mark is reset to the current size first.

#include <cstdlib>
#include <fstream>
#include <string>

namespace zamo {

// MB from a "Name:   1234 kB" line of /proc/self/status.
inline double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + std::string(key).size(), nullptr) / 1024.0;
    return 0;
}

template <typename Run>
double OwnPeakMb(Run&& run) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMb("VmRSS:");
    run();
    return StatusMb("VmHWM:") - before;
}

}  // namespace zamo
