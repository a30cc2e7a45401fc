/*
 * Turns CR LF and lone CR into LF in one pass while recording where each input position lands.
 */
#include "core/LineBreaks.h"

namespace zamo {

NormalizedLineBreaks NormalizeLineBreaks(std::u16string_view text) {
    NormalizedLineBreaks out;
    out.Text.reserve(text.size());
    out.Map.assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        out.Map[i] = static_cast<int32_t>(out.Text.size());
        if (text[i] == u'\r') {
            out.Text.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                // Both halves need an entry: "a\r\nb" gives the map 0, 1, 2, 2, 3, so the LF lands
                // after the merged break.
                ++i;
                out.Map[i] = static_cast<int32_t>(out.Text.size());
            }
        } else {
            out.Text.push_back(text[i]);
        }
    }
    out.Map[text.size()] = static_cast<int32_t>(out.Text.size());
    return out;
}

}  // namespace zamo
