/*
 * Switches the live theme by looking up a preset's palette, writing its colours into the
 * application resources and then telling listeners. The active preset is one shared pointer, read
 * through Current and moved by Apply. Listeners run last, so they see the new resources and the
 * new preset together.
 */
#include "shell/theme/ThemeManager.h"

#include "shell/theme/ApplicationResources.h"
#include "shell/theme/ThemePalettes.h"

namespace zamo::ThemeManager {

namespace {
const ThemePreset*& CurrentPreset() {
    static const ThemePreset* current = &ThemePresets::Dark;
    return current;
}
}  // namespace

const ThemePreset& Current() { return *CurrentPreset(); }

Event<const ThemePreset&>& ThemeChanged() {
    static Event<const ThemePreset&> event;
    return event;
}

void Apply(const ThemePreset& preset) {
    ApplicationResources* resources = ApplicationResources::Current();
    if (!resources) return;
    // Both lookups come before the first write, so an early return leaves no half-applied theme.
    const ThemeBox* box = ThemePalettes::Find(preset.Key);
    if (!box) return;
    const ThemeVariant variant = preset.IsLight ? ThemeVariant::Light : ThemeVariant::Dark;
    resources->SetRequestedThemeVariant(variant);
    PaletteEntries items;
    items.reserve(PaletteTokens().size());
    // Each token carries a pointer to a ThemeBox member, so one loop can read every token's colour
    // from the box.
    for (const PaletteToken& token : PaletteTokens()) items.emplace_back(std::string(token.Key), (*box).*token.Member);
    resources->SetThemeDictionary(variant, items);
    // Keep a pointer to the table's own preset so Current() outlives the argument.
    const ThemePreset* known = ThemePresets::FromKey(preset.Key);
    CurrentPreset() = known ? known : &box->Preset;
    ThemeChanged().Emit(Current());
}

void NotifyVariantChange() { ThemeChanged().Emit(Current()); }

}  // namespace zamo::ThemeManager
