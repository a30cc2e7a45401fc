/*
 * Renders a conversion report as one line of text, with layers reduced to their names and losses
 * to their own text form.
 */
#include "io/conversion/ConversionResult.h"

#include "io/DocumentFormatKindName.h"

namespace zamo {
namespace {

template <typename Item, typename Text>
std::string ListText(const std::vector<Item>& items, Text text) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += text(items[i]);
    }
    return out + "]";
}

}  // namespace

std::string ConversionResult::ToString() const {
    // The zamo:: qualifier is needed: a plain ToString here would find this member, which takes no
    // argument.
    return "ConversionResult { TargetFormat = " + zamo::ToString(TargetFormat) +
           ", Layers = " + ListText(Layers, [](const auto& layer) { return layer->Name; }) +
           ", Losses = " + ListText(Losses, [](const ConversionLoss& loss) { return loss.ToString(); }) +
           ", IsLossless = " + (IsLossless() ? "True" : "False") + " }";
}

}  // namespace zamo
