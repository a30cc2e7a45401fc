#include "text/TextLayoutRecords.h"

#include <algorithm>

namespace zamo::text {

std::vector<int32_t> TextLayoutResult::CaretIndices() const {
    std::vector<int32_t> indices;
    if (Lines)
        for (const TextLayoutLine& line : *Lines)
            if (line.CaretStops)
                for (const TextCaretStop& stop : *line.CaretStops) indices.push_back(stop.SourceIndex);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace zamo::text
