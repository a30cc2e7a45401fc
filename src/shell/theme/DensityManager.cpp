/*
 * Maps a density name to a row height and paddings, and writes them into the current
 * ApplicationResources.
 */
#include "shell/theme/DensityManager.h"

#include "shell/theme/ApplicationResources.h"

namespace zamo::DensityManager {

namespace {
std::string& Current() {
    static std::string current(Comfortable);
    return current;
}
}  // namespace

const std::string& CurrentDensity() { return Current(); }

void Apply(std::string_view density) {
    const bool compact = density == Compact;
    // Stored before the null check, so CurrentDensity reports the choice even while there are no
    // resources to write to.
    Current() = compact ? Compact : Comfortable;
    ApplicationResources* resources = ApplicationResources::Current();
    if (!resources) return;
    if (compact)
        resources->SetDensity(22, {1, 2, 1, 2}, {4, 1, 4, 1}, {4, 2, 4, 2}, {3, 3, 3, 1});
    else
        resources->SetDensity(28, {2, 3, 2, 3}, {6, 2, 6, 2}, {6, 3, 6, 3}, {4, 4, 4, 2});
}

}  // namespace zamo::DensityManager
