/*
 * Puts gradient stops in location order without touching the shared source. A gradient already in
 * order is handed back as is; otherwise both stop lists are rebuilt through index sorts into a new
 * gradient, and the other fields are copied one by one.
 */
#include "document/GradientStopOrder.h"

#include <algorithm>
#include <numeric>

#include "core/Errors.h"

namespace zamo::GradientStopOrder {

namespace {

constexpr int32_t kDefaultMidpoint = 50;

template <typename Stop>
bool IsSorted(const std::vector<Stop>& stops) {
    return std::is_sorted(stops.begin(), stops.end(),
                          [](const Stop& a, const Stop& b) { return a.Location < b.Location; });
}

// Sorts the stops by location, stably, and gives each its own midpoint.
template <typename Stop>
void SortWithMidpoints(const std::vector<Stop>& stops, const std::vector<int32_t>& midpoints,
                       std::vector<Stop>& sortedStops, std::vector<int32_t>& sortedMidpoints) {
    // Sorting indices instead of stops keeps each stop's original position, which finds its
    // midpoint. Stops at 4096 and 0 with midpoints {30} give order {1, 0} and midpoints {50, 30}.
    std::vector<size_t> order(stops.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return stops[a].Location < stops[b].Location; });
    sortedStops.clear();
    sortedMidpoints.clear();
    for (size_t index : order) {
        sortedStops.push_back(stops[index]);
        sortedMidpoints.push_back(index < midpoints.size() ? midpoints[index] : kDefaultMidpoint);
    }
}

}  // namespace

GradientPtr SortedForSampling(const GradientPtr& gradient) {
    if (!gradient) throw ArgumentNullError("gradient");
    if (IsSorted(gradient->ColorStops) && IsSorted(gradient->TransparencyStops)) return gradient;

    auto sorted = std::make_shared<GradientDef>();
    SortWithMidpoints(gradient->ColorStops, gradient->ColorStopMidpoints, sorted->ColorStops,
                      sorted->ColorStopMidpoints);
    SortWithMidpoints(gradient->TransparencyStops, gradient->TransparencyStopMidpoints, sorted->TransparencyStops,
                      sorted->TransparencyStopMidpoints);
    // A field added to GradientDef must be copied here too, or it is lost only when the stops were
    // unsorted.
    sorted->Midpoint = gradient->Midpoint;
    sorted->Angle = gradient->Angle;
    sorted->Scale = gradient->Scale;
    sorted->GradientType = gradient->GradientType;
    sorted->Noise = gradient->Noise;
    return sorted;
}

}  // namespace zamo::GradientStopOrder
