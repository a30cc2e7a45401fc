/*
 * Maps each feature to a fixed status text; a value outside the enumeration gives an empty view.
 */
#include "shell/menus/CommandFeature.h"

namespace zamo {

std::string_view FeatureUnavailableText(CommandFeature feature) {
    switch (feature) {
        case CommandFeature::SvgEditing: return "SVG editing needs the editor window";
        case CommandFeature::ColorDialogs: return "The colour dialogs need the editor window";
    }
    return {};
}

}  // namespace zamo
