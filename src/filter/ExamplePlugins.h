#pragma once

#include <array>
#include <cstdint>

#include "filter/IFilterPlugin.h"

namespace zamo {

// The two example plugins the application registers at start-up. Both work
// in place on the buffer they receive and leave alpha alone.
class SepiaPlugin final : public IFilterPlugin {
public:
    std::string Id() const override { return "sepia"; }
    std::string Label() const override { return "Sepia (Plugin)"; }
    void Apply(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters) override;
};

class DuotonePlugin final : public IFilterPlugin {
public:
    std::string Id() const override { return "duotone"; }
    std::string Label() const override { return "Duotone (Plugin)"; }
    void Apply(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters) override;

    // Up to four non-negative whole numbers, each capped at 255; anything
    // else fails with a format error.
    static std::array<uint8_t, 4> ParseColor(const JsonValue& element);
};

// Registers sepia, then duotone, as compile-time plugins.
void RegisterExamplePlugins();

}  // namespace zamo
