// The libFuzzer entry of one target; the build names the target.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zamo::fuzz::Run(ZAMO_FUZZ_TARGET, data, size);
    return 0;
}
