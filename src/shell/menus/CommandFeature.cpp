#include "shell/menus/CommandFeature.h"

namespace zamo {

std::string_view FeatureUnavailableText(CommandFeature feature) {
    switch (feature) {
        case CommandFeature::SvgEditing: return "SVG editing is not available yet";
        case CommandFeature::ColorDialogs: return "The colour dialogs are not available yet";
    }
    return {};
}

}  // namespace zamo
