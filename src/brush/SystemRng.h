#pragma once

#include <random>

#include "brush/IRng.h"

namespace zamo {

// An unseeded platform generator: its sequence differs from run to run.
// Nothing relies on the sequence, only on the uniform distribution.
class SystemRng final : public IRng {
public:
    SystemRng();

    float NextFloat() override;
    uint32_t NextU32() override;
    int32_t NextInt(int32_t n) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace zamo
