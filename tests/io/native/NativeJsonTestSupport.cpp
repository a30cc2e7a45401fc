/*
 * Turns a fixture's raw bytes into a string, so tests can compare text exactly.
 */
#include "io/native/NativeJsonTestSupport.h"

#include "io/IoTestSupport.h"

namespace zamo::test {

std::string FixtureText(const std::string& relative) {
    const std::vector<uint8_t> bytes = Fixture(relative);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace zamo::test
