#pragma once

// The p-quantile (0 < p <= 1) of timings taken one by one: the smallest
// value at or above that share of them.

#include <algorithm>
#include <cmath>
#include <vector>

namespace zamo {

inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

}  // namespace zamo
