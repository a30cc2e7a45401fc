#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// Text layers break lines with one LF; texts from files and the clipboard
// may break them with CR LF or a lone CR (Photoshop's type ends each
// paragraph with a CR).

// The text with every CR LF and lone CR made one LF, and for each input
// position (0..length, in UTF-16 units) the position it lands on.
struct NormalizedLineBreaks {
    std::u16string Text;
    std::vector<int32_t> Map;
};
NormalizedLineBreaks NormalizeLineBreaks(std::u16string_view text);

// Moves each run's start and end (UTF-16 units, clamped to the mapped text)
// through a map of NormalizeLineBreaks; runs keep their order and may become
// empty.
template <class Run>
void MapRunBounds(std::vector<Run>& runs, std::span<const int32_t> map) {
    if (map.empty()) return;
    const auto last = static_cast<int32_t>(map.size()) - 1;
    for (Run& run : runs) {
        const int32_t start = std::clamp(run.Start, 0, last);
        const int32_t end =
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{run.Start} + std::max(run.Length, 0), 0, int64_t{last}));
        run.Start = map[static_cast<size_t>(start)];
        run.Length = map[static_cast<size_t>(end)] - run.Start;
    }
}

}  // namespace zamo
