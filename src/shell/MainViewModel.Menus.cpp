/*
 * Lets views read the language flags and two labels by name, through readers that compute the
 * value on each read.
 */
#include "shell/MainViewModel.h"

namespace zamo {

void MainViewModel::RegisterMenuReadouts() {
    using V = ComputedValue;
    // The first six yield bool and the last two text. Registering raises no change notice; that is
    // left to whoever changes the values.
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"IsLanguageEn", [this] { return V(IsLanguageEn()); }},
        {"IsLanguageTr", [this] { return V(IsLanguageTr()); }},
        {"IsLanguageEs", [this] { return V(IsLanguageEs()); }},
        {"IsLanguageDe", [this] { return V(IsLanguageDe()); }},
        {"IsLanguageFr", [this] { return V(IsLanguageFr()); }},
        {"IsLanguageIt", [this] { return V(IsLanguageIt()); }},
        {"BuildLabel", [this] { return V(BuildLabel()); }},
        {"SmartSelectToolTitle", [this] { return V(SmartSelectToolTitle()); }},
    };
    for (const auto& [name, read] : readouts) RegisterComputedProperty(name, read);
}

}  // namespace zamo
