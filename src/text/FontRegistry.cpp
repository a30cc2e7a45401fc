#include <algorithm>

#include "core/Errors.h"
#include "text/FontRegistry.h"
#include "text/TextShaping.h"

namespace zamo::text {

namespace {

struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareIgnoreCase(a, b) < 0; }
};
using FamilyMap = std::map<std::string, FontFamily, NameLess>;

// The process's installed families, listed through fontconfig when a
// registry first looks past its loaded fonts (a process that finds every
// family among those never pays for the listing), and shared by every
// registry (each renderer has one, and one is made per open document). Of
// names equal but for case, the last listed stands.
const FamilyMap& InstalledFamilies() {
    static const FamilyMap families = [] {
        FamilyMap map;
        for (auto& [name, family] : BuildFamilies(InstalledFaces())) {
            map.erase(name);
            map.emplace(std::move(name), std::move(family));
        }
        return map;
    }();
    return families;
}

// The installed families by the PostScript names of their faces.
const std::map<std::string, std::string>& InstalledPostScriptNames() {
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> map;
        for (const InstalledFace& face : InstalledFaces())
            if (!face.PostScriptName.empty()) map.emplace(face.PostScriptName, face.Family);
        return map;
    }();
    return names;
}

int StyleSlot(int32_t style) { return style >= 1 && style <= 3 ? style : 0; }

}  // namespace

const std::pair<const std::string, FontFamily>* FontRegistry::Lookup(const std::string& name) const {
    if (const auto it = families_.find(name); it != families_.end()) return &*it;
    const FamilyMap* installed = installed_ ? &InstalledFamilies() : nullptr;
    if (installed)
        if (const auto it = installed->find(name); it != installed->end()) return &*it;
    // Files name a font by the PostScript name of its face ("Inter-Regular"),
    // as our PSD export does: the family that has such a face.
    if (name.empty()) return nullptr;
    for (const auto& entry : families_)
        for (const std::shared_ptr<const FontFace>& face : entry.second.Styles)
            if (face && face->PostScriptName() == name) return &entry;
    if (!installed) return nullptr;
    const auto& byPostScript = InstalledPostScriptNames();
    const auto family = byPostScript.find(name);
    if (family == byPostScript.end()) return nullptr;
    const auto it = installed->find(family->second);
    return it == installed->end() ? nullptr : &*it;
}

bool FontRegistry::HasFamilies() const { return !families_.empty() || (installed_ && !InstalledFamilies().empty()); }

bool FontRegistry::LoadFont(std::string_view name, std::vector<uint8_t> bytes) {
    return LoadFont(name, std::make_shared<const FontFace>(std::move(bytes)));
}

bool FontRegistry::LoadFont(std::string_view name, std::shared_ptr<const FontFace> face) {
    FontFamily family;
    for (auto& style : family.Styles) style = face;
    const std::string key(name);
    families_.erase(key);
    families_.emplace(key, std::move(family));
    return true;
}

bool FontRegistry::LoadFontStyle(std::string_view name, TextFontStyle style, std::shared_ptr<const FontFace> face) {
    auto it = families_.find(std::string(name));
    if (it == families_.end()) {
        // An installed family keeps its other styles too.
        const auto* installed = installed_ ? Lookup(std::string(name)) : nullptr;
        if (!installed) return LoadFont(name, std::move(face));
        it = families_.emplace(installed->first, installed->second).first;
    }
    it->second.Styles[StyleSlot(static_cast<int32_t>(style))] = std::move(face);
    return true;
}

bool FontRegistry::LoadFontStyle(std::string_view name, TextFontStyle style, std::vector<uint8_t> bytes) {
    return LoadFontStyle(name, style, std::make_shared<const FontFace>(std::move(bytes)));
}

bool FontRegistry::LoadFontFile(std::string_view name, const std::string& path, std::optional<TextFontStyle> style) {
    auto face = std::make_shared<const FontFace>(path, 0);
    if (!style) return LoadFont(name, std::move(face));
    return LoadFontStyle(name, *style, std::move(face));
}

std::vector<std::string> FontRegistry::GetFonts() const {
    std::vector<std::string> names;
    names.reserve(families_.size());
    for (const auto& [name, family] : families_) names.push_back(name);
    if (installed_) {
        for (const auto& [name, family] : InstalledFamilies())
            if (!families_.count(name)) names.push_back(name);
        std::sort(names.begin(), names.end(), NameLess{});
    }
    return names;
}

const FontFamily* FontRegistry::FindFamily(std::string_view name) const {
    const auto* found = Lookup(std::string(name));
    return found ? &found->second : nullptr;
}

TextFontResolution FontRegistry::ResolveFontFamily(std::optional<std::string_view> requestedName) const {
    const std::string requested(requestedName.value_or(""));
    if (const auto* found = Lookup(requested)) return {requested, found->first, false};
    for (std::string_view fallback : FallbackFamilies)
        if (const auto* found = Lookup(std::string(fallback))) return {requested, found->first, true};
    if (!HasFamilies()) throw ArgumentError("Font '" + requested + "' is not loaded.", "requestedName");
    const std::vector<std::string> names = GetFonts();
    return {requested, names.front(), true};
}

FontRegistry::NamedFamily FontRegistry::LayerFamily(const TextData& data) const {
    const TextFontResolution resolution = ResolveFontFamily(data.Font);
    return {resolution.ResolvedName, FindFamily(resolution.ResolvedName)};
}

TextFont FontRegistry::ResolveFont(std::string_view name, int32_t style, float size) const {
    const NamedFamily family = [&] {
        const TextFontResolution resolution = ResolveFontFamily(name);
        return NamedFamily{resolution.ResolvedName, FindFamily(resolution.ResolvedName)};
    }();
    return {family.Name, family.Family->Styles[StyleSlot(style)], AtLeastOne(size)};
}

std::string FontRegistry::PostScriptName(const TextData& data) const {
    // Without any font the text is drawn in none: the layer's own name stands.
    if (!HasFamilies()) return data.Font;
    const NamedFamily family = LayerFamily(data);
    const std::shared_ptr<const FontFace>& face =
        family.Family->Styles[StyleSlot(static_cast<int32_t>(data.FontStyle))];
    std::string name = face ? face->PostScriptName() : std::string();
    return name.empty() ? family.Name : name;
}

TextGlyphStyle FontRegistry::ResolveGlyph(const TextData& data, int32_t index, const NamedFamily& layerFamily) const {
    const TextStyleRun* run = data.FindStyleRun(index);
    NamedFamily family = layerFamily;
    const std::string& familyName = run && !run->Font.empty() ? run->Font : data.Font;
    if (const auto* found = Lookup(familyName)) family = {found->first, &found->second};
    const TextFontStyle style = run ? run->Style : data.FontStyle;
    const float size = AtLeastOne(run && run->Size > 0 ? run->Size : data.Size);

    TextGlyphStyle glyph;
    glyph.Font = {family.Name, family.Family->Styles[StyleSlot(static_cast<int32_t>(style))], size};
    glyph.Size = size;
    glyph.Color = run && run->Color ? *run->Color : data.Color;
    glyph.StrokeColor = run && run->StrokeColor ? *run->StrokeColor : data.StrokeColor;
    glyph.Tracking = run ? run->Tracking : data.Tracking;
    glyph.BaselineShift = run ? run->BaselineShift : data.BaselineShift;
    glyph.StrokeWidth = run && run->StrokeWidth > 0 ? run->StrokeWidth : data.StrokeWidth;
    return glyph;
}

}  // namespace zamo::text
