// The libFuzzer entry of every target. One executable serves them all, so a
// build holds one sanitized copy of the libraries rather than one per
// reader: it is reached through a link named zamo_fuzz_<target>, whose name
// chooses the target (or run as zamo_fuzz with ZAMO_FUZZ_TARGET set). The
// name survives libFuzzer's re-runs of itself (-fork, -minimize_crash), which
// start the program by the same path.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzTargets.h"

namespace {

std::string chosenTarget;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    constexpr std::string_view Prefix = "zamo_fuzz_";
    std::string_view program = *argc > 0 ? (*argv)[0] : "";
    if (const size_t slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
    if (program.starts_with(Prefix)) {
        program.remove_prefix(Prefix.size());
        chosenTarget = program;
    } else if (const char* named = std::getenv("ZAMO_FUZZ_TARGET")) {
        chosenTarget = named;
    }
    if (chosenTarget.empty() || !zamo::fuzz::IsTarget(chosenTarget)) {
        std::fprintf(stderr, "run as zamo_fuzz_<target> or with ZAMO_FUZZ_TARGET set; no target named '%s'\n",
                     chosenTarget.c_str());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zamo::fuzz::Run(chosenTarget, data, size);
    return 0;
}
