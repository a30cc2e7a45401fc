/*
 * Keeps the renderer's font families by name and works out which face, size and colours a piece of
 * text is drawn with. The constructor and the Load methods fill families_, and every lookup reads
 * from it. ResolveFontFamily decides which family stands in for a name that is not loaded;
 * LayerFamily and ResolveFont build on it, and ResolveGlyph then lays a style run's settings over
 * the layer's. Resolving needs at least one family, otherwise it throws.
 */
#include <cmath>

#include "core/Errors.h"
#include "text/TextRenderer.h"
#include "text/TextShaping.h"
#include "text/TextWarpShape.h"

namespace zamo::text {

namespace {

// The process's installed families, opened lazily and shared by every
// renderer (one is made per open document).
const std::vector<std::pair<std::string, FontFamily>>& InstalledFamilies() {
    // Built on the first call, by one thread while others wait, so a renderer made without
    // installed fonts does not cause the work.
    static const std::vector<std::pair<std::string, FontFamily>> families = BuildFamilies(InstalledFaces());
    return families;
}

// Any value outside 1 to 3 falls to slot 0, which keeps the index within range for numbers that
// are no known style.
int StyleSlot(int32_t style) { return style >= 1 && style <= 3 ? style : 0; }

}  // namespace

TextRenderer::TextRenderer(FontSet fonts) {
    if (fonts == FontSet::Installed)
        for (const auto& [name, family] : InstalledFamilies()) {
            // emplace does nothing when the key exists, so the old entry has to go first for the
            // new one to take its place.
            families_.erase(name);
            families_.emplace(name, family);
        }
}

bool TextRenderer::LoadFont(std::string_view name, std::vector<uint8_t> bytes) {
    // The face is made before families_ is touched; if its constructor throws, the families stay
    // as they were.
    return LoadFont(name, std::make_shared<const FontFace>(std::move(bytes)));
}

bool TextRenderer::LoadFont(std::string_view name, std::shared_ptr<const FontFace> face) {
    FontFamily family;
    // One face serves every style, so asking for any style of this family finds it. LoadFontStyle
    // can replace single slots afterwards.
    for (auto& style : family.Styles) style = face;
    const std::string key(name);
    families_.erase(key);
    families_.emplace(key, std::move(family));
    return true;
}

bool TextRenderer::LoadFontStyle(std::string_view name, TextFontStyle style, std::vector<uint8_t> bytes) {
    auto face = std::make_shared<const FontFace>(std::move(bytes));
    const auto it = families_.find(std::string(name));
    // The first style loaded under a new name fills all slots, and later calls overwrite their
    // own. Loading slot 1 and then slot 0 leaves the first face in 1, 2 and 3.
    if (it == families_.end()) return LoadFont(name, face);
    it->second.Styles[StyleSlot(static_cast<int32_t>(style))] = std::move(face);
    return true;
}

std::vector<std::string> TextRenderer::GetFonts() const {
    std::vector<std::string> names;
    names.reserve(families_.size());
    for (const auto& [name, family] : families_) names.push_back(name);
    return names;
}

// Null when the name is not loaded. The pointer refers into families_ and ends when a font is
// loaded again under that name.
const FontFamily* TextRenderer::FindFamily(std::string_view name) const {
    auto it = families_.find(std::string(name));
    return it == families_.end() ? nullptr : &it->second;
}

// Tries the exact name, then FallbackFamilies in their order, then the first family in the map.
// The resolved name is always a key of families_, which is why LayerFamily and ResolveFont can use
// FindFamily's answer without a null check.
TextFontResolution TextRenderer::ResolveFontFamily(std::optional<std::string_view> requestedName) const {
    const std::string requested(requestedName.value_or(""));
    if (auto it = families_.find(requested); it != families_.end()) return {requested, it->first, false};
    for (std::string_view fallback : FallbackFamilies)
        if (auto it = families_.find(std::string(fallback)); it != families_.end()) return {requested, it->first, true};
    // Must come before the next line, since begin() of an empty map cannot be read.
    if (families_.empty()) throw ArgumentError("Font '" + requested + "' is not loaded.", "requestedName");
    return {requested, families_.begin()->first, true};
}

TextRenderer::NamedFamily TextRenderer::LayerFamily(const TextData& data) const {
    const TextFontResolution resolution = ResolveFontFamily(data.Font);
    return {resolution.ResolvedName, FindFamily(resolution.ResolvedName)};
}

TextFont TextRenderer::ResolveFont(std::string_view name, int32_t style, float size) const {
    const NamedFamily family = [&] {
        const TextFontResolution resolution = ResolveFontFamily(name);
        return NamedFamily{resolution.ResolvedName, FindFamily(resolution.ResolvedName)};
    }();
    return {family.Name, family.Family->Styles[StyleSlot(style)], AtLeastOne(size)};
}

std::string TextRenderer::PostScriptName(const TextData& data) const {
    // Without any font the text is drawn in none: the layer's own name stands.
    if (families_.empty()) return data.Font;
    const NamedFamily family = LayerFamily(data);
    const std::shared_ptr<const FontFace>& face =
        family.Family->Styles[StyleSlot(static_cast<int32_t>(data.FontStyle))];
    std::string name = face ? face->PostScriptName() : std::string();
    // An empty slot or a face without a name gives the family's name instead.
    return name.empty() ? family.Name : name;
}

const TextParagraphRun* TextRenderer::ResolveParagraph(const TextData& data, int32_t index) {
    return data.FindParagraphRun(index);
}

// Font, size, colours and stroke width come from the run only where it sets them (not empty, above
// 0, or present). Style, tracking and baseline shift come from the run whenever there is one, even
// when 0: with a layer tracking of 5, a run with tracking 0 gets 0, while a run with size 0 gets
// the layer's size.
TextGlyphStyle TextRenderer::ResolveGlyph(const TextData& data, int32_t index, const NamedFamily& layerFamily) const {
    const TextStyleRun* run = data.FindStyleRun(index);
    NamedFamily family = layerFamily;
    const std::string& familyName = run && !run->Font.empty() ? run->Font : data.Font;
    // A run whose font is not loaded is drawn in the layer's family; the fallback list is not
    // searched again for it.
    if (auto it = families_.find(familyName); it != families_.end()) family = {it->first, &it->second};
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

// The margin on each side of the text, in whole pixels: a widest stroke of 2.5 without any warp
// displacement gives 3 + 4 = 7.
float TextRenderer::GetRasterInset(const TextData& data) {
    // A NaN width leaves the margin as it was.
    float m = data.StrokeWidth > 0 ? data.StrokeWidth : 0.0f;
    for (const TextStyleRun& run : data.StyleRuns)
        if (run.StrokeWidth > m) m = run.StrokeWidth;
    // Warped glyphs move by up to the warp's displacement; the margin holds
    // them so that no warp cuts glyphs off at the raster's edge.
    const float warp = TextWarpShape::MaxDisplacement(data.Warp.Kind, data.Warp.Bend, AtLeastOne(data.Size) * 1.2f);
    return std::ceil(m) + 4 + std::ceil(warp);
}

}  // namespace zamo::text
