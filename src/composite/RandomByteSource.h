#pragma once

#include <cstdint>

namespace zamo {

// A source of bytes drawn uniformly from 0..255.
class IRandomByteSource {
public:
    virtual ~IRandomByteSource() = default;
    virtual uint8_t NextByte() = 0;
};

// Unseeded draws from a generator of the calling thread: one instance may be
// shared by any number of threads, each draw uniform, none reproducible.
class SystemRandomByteSource final : public IRandomByteSource {
public:
    uint8_t NextByte() override;
};

}  // namespace zamo
