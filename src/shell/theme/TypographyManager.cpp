/*
 * Keeps the current font family and sizes and pushes them to the application resources. Apply
 * normalises its input, stores it, writes the resources and then raises the event, so listeners
 * and getters see only resolved values.
 */
#include "shell/theme/TypographyManager.h"

#include <cmath>

#include "shell/settings/AppSettings.h"

namespace zamo::TypographyManager {

namespace {
struct State {
    std::string familyKey = "System Default";
    double uiFontSize = 11;
    double panelFontSize = 11;
};
State& Current() {
    static State state;
    return state;
}
}  // namespace

const std::string& CurrentFamilyKey() { return Current().familyKey; }
double CurrentUiFontSize() { return Current().uiFontSize; }
double CurrentPanelFontSize() { return Current().panelFontSize; }

Event<>& TypographyChanged() {
    static Event<> event;
    return event;
}

std::string ResolveFamilyKey(std::string_view familyKey) {
    for (std::string_view choice : AppSettings::UiFontFamilyChoices)
        if (choice == familyKey) return std::string(choice);
    // The first entry of the choices serves as the fallback for an unknown key.
    return std::string(AppSettings::UiFontFamilyChoices[0]);
}

double ClampSize(double size) {
    // Must come before the range checks: comparisons with NaN are false, so NaN would otherwise
    // pass through both.
    if (!std::isfinite(size)) return AppSettings::DefaultFontSize;
    if (size < AppSettings::MinimumFontSize) return AppSettings::MinimumFontSize;
    if (size > AppSettings::MaximumFontSize) return AppSettings::MaximumFontSize;
    return size;
}

void Apply(std::string_view familyKey, double uiFontSize, double panelFontSize) {
    State& s = Current();
    // Stored before the resources are looked up, so the getters report the new values even when
    // there are no resources; in that case the event isn't raised.
    s.familyKey = ResolveFamilyKey(familyKey);
    s.uiFontSize = ClampSize(uiFontSize);
    s.panelFontSize = ClampSize(panelFontSize);
    ApplicationResources* resources = ApplicationResources::Current();
    if (!resources) return;
    resources->SetTypography(AppSettings::ResolveFontFamily(s.familyKey), s.uiFontSize, s.panelFontSize, s.uiFontSize);
    TypographyChanged().Emit();
}

}  // namespace zamo::TypographyManager
