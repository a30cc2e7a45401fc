#include "io/DocumentMemory.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "core/Errors.h"
#include "document/Layer.h"

namespace zamo::DocumentMemory {
namespace {

constexpr uint64_t Mib = uint64_t{1} << 20;
// Buffers of the canvas size an open document holds: the composite, the
// presentation's frame and the bitmap made from it.
constexpr uint64_t CanvasBuffers = 3;
// A layer's pixels and its tile mirror.
constexpr uint64_t LayerCopies = 2;
constexpr uint64_t NoOverride = std::numeric_limits<uint64_t>::max();
constexpr uint64_t SmallDocumentBytes = 256 * Mib;

std::atomic<uint64_t> budgetOverride{NoOverride};

uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// A "Key:   value kB" line of /proc/meminfo, in bytes.
std::optional<uint64_t> MemInfo(std::string_view key) {
    std::ifstream file("/proc/meminfo");
    std::string name;
    uint64_t kib = 0;
    std::string unit;
    while (file >> name >> kib) {
        std::getline(file, unit);
        if (name.size() == key.size() + 1 && name.compare(0, key.size(), key) == 0)
            return SaturatingMultiply(kib, 1024);
    }
    return std::nullopt;
}

}  // namespace

uint64_t BudgetFromMachine(uint64_t total, uint64_t available) {
    // The rest of the system keeps a sixteenth of the memory, at least 512 MiB.
    const uint64_t margin = std::max(512 * Mib, total / 16);
    // A busy machine still opens a small document: the kernel gives back its
    // caches long before that size matters, so the budget never falls below it.
    const uint64_t floor = std::min(SmallDocumentBytes, total > 0 ? total / 16 : SmallDocumentBytes);
    return std::max(available > margin ? available - margin : 0, floor);
}

namespace {

uint64_t MachineBudget() {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const uint64_t total = pageSize > 0 && pages > 0 ? SaturatingMultiply(uint64_t(pages), uint64_t(pageSize)) : 0;
    uint64_t available = MemInfo("MemAvailable").value_or(0);
    if (available == 0) {
        const long free = ::sysconf(_SC_AVPHYS_PAGES);
        available = pageSize > 0 && free > 0 ? SaturatingMultiply(uint64_t(free), uint64_t(pageSize)) : 0;
    }
    return BudgetFromMachine(total, available);
}

// Whole MiB, or KiB below one MiB; a need rounds up, a budget down.
std::string SizeText(uint64_t bytes, bool roundUp) {
    const uint64_t unit = bytes >= Mib ? Mib : 1024;
    const uint64_t count = roundUp ? bytes / unit + (bytes % unit != 0) : bytes / unit;
    return std::to_string(count) + (unit == Mib ? " MiB" : " KiB");
}

}  // namespace

uint64_t EstimateBytes(uint64_t width, uint64_t height, uint64_t layerPixels) {
    const uint64_t canvas = SaturatingMultiply(SaturatingMultiply(width, height), 4);
    return SaturatingAdd(SaturatingMultiply(canvas, CanvasBuffers),
                         SaturatingMultiply(SaturatingMultiply(layerPixels, 4), LayerCopies));
}

uint64_t BudgetBytes() {
    const uint64_t forced = budgetOverride.load();
    return forced != NoOverride ? forced : MachineBudget();
}

void SetBudgetOverride(std::optional<uint64_t> bytes) { budgetOverride.store(bytes.value_or(NoOverride)); }

void Require(std::string_view what, uint64_t width, uint64_t height, uint64_t layerPixels) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (SaturatingMultiply(SaturatingMultiply(width, height), 4) > Layer::MaxPixelBytes)
        throw ZamoException("The " + std::string(what) + " of " + size +
                            " pixels exceeds the addressable buffer size.");
    const uint64_t needed = EstimateBytes(width, height, layerPixels);
    const uint64_t budget = BudgetBytes();
    if (needed > budget)
        throw ZamoException("The " + std::string(what) + " of " + size + " pixels needs " + SizeText(needed, true) +
                            " of memory; " + SizeText(budget, false) + " are available.");
}

ScopedBudget::ScopedBudget(uint64_t bytes) {
    const uint64_t before = budgetOverride.exchange(bytes);
    if (before != NoOverride) previous_ = before;
}

ScopedBudget::~ScopedBudget() { SetBudgetOverride(previous_); }

}  // namespace zamo::DocumentMemory
