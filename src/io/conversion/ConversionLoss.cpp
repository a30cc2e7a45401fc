/*
 * Renders one conversion loss as a single line of text, dropping the bracketed layer part when no
 * names are held.
 */
#include "io/conversion/ConversionLoss.h"

namespace zamo {

std::string ConversionLoss::ToString() const {
    std::string text = Key + ": " + Message;
    if (LayerNames.empty()) return text;
    text += " (layers: ";
    for (size_t i = 0; i < LayerNames.size(); ++i) {
        if (i > 0) text += ", ";
        text += LayerNames[i];
    }
    return text + ")";
}

}  // namespace zamo
