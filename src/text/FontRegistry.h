#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Unicode.h"
#include "document/TextData.h"
#include "text/FontFace.h"
#include "text/TextLayoutRecords.h"

namespace zamo::text {

// The styling that applies at one source index.
struct TextGlyphStyle {
    TextFont Font;
    Rgba Color{};
    Rgba StrokeColor{};
    // At least 1.
    float Size = 1;
    float Tracking = 0;
    float BaselineShift = 0;
    float StrokeWidth = 0;
};

// The font families text is drawn in: those loaded into the registry, and
// the installed ones (listed through fontconfig) looked up past them when
// it was made with them; and how a text's fonts resolve against them, with
// fallback. Nothing but the Load operations changes it.
class FontRegistry {
public:
    // The fallback families, in order of preference.
    static constexpr std::string_view FallbackFamilies[] = {"Inter",     "Segoe UI", "Roboto",
                                                            "Helvetica", "Arial",    "DejaVu Sans"};

    explicit FontRegistry(bool installed) : installed_(installed) {}

    // Adds the font under the given name (replacing a family whose name equals
    // it ignoring case). FormatError for bytes that are not a font; the table
    // is then unchanged.
    bool LoadFont(std::string_view name, std::vector<uint8_t> bytes);
    // Adds the font as one style of the family under the name: a new family
    // takes it for every style, an existing one keeps its other styles.
    // FormatError as LoadFont.
    bool LoadFontStyle(std::string_view name, TextFontStyle style, std::vector<uint8_t> bytes);
    // The first face of a font file, as LoadFont (or LoadFontStyle with a
    // style) but read only when text first uses it, mapped rather than
    // copied: a process that draws little pays for what it draws. A file
    // that turns out to hold no font draws nothing.
    bool LoadFontFile(std::string_view name, const std::string& path, std::optional<TextFontStyle> style = {});
    // The family names, sorted ignoring case.
    std::vector<std::string> GetFonts() const;
    // Whether any family is loaded or installed.
    bool HasFamilies() const;
    // The family of the name (as Lookup finds it), or null.
    const FontFamily* FindFamily(std::string_view name) const;
    // ArgumentError "Font '<name>' is not loaded." ("requestedName") when the
    // table is empty.
    TextFontResolution ResolveFontFamily(std::optional<std::string_view> requestedName) const;
    // The resolved family at max(1, size) in the style (a number; other values
    // than 1 to 3 are regular).
    TextFont ResolveFont(std::string_view name, int32_t style, float size) const;
    // A family and its name in the family table.
    struct NamedFamily {
        std::string Name;
        const FontFamily* Family = nullptr;
    };
    // The family of data.Font after fallback.
    NamedFamily LayerFamily(const TextData& data) const;
    // The PostScript name of the face the layer's text is drawn with (its
    // family after fallback, in its style); the family's name when the face
    // has none, data.Font when no font is loaded at all.
    std::string PostScriptName(const TextData& data) const;
    // A style run's family when the table has it, else the layer family.
    TextGlyphStyle ResolveGlyph(const TextData& data, int32_t index, const NamedFamily& layerFamily) const;

    // The style at an index depends only on the style run covering it, so
    // each run (and the text outside runs) is resolved once per call.
    class GlyphStyles {
    public:
        GlyphStyles(const FontRegistry& fonts, const TextData& data, NamedFamily family)
            : fonts_(fonts), data_(data), family_(std::move(family)) {}
        const TextGlyphStyle& At(int32_t index) {
            const TextStyleRun* run = data_.FindStyleRun(index);
            auto it = styles_.find(run);
            if (it == styles_.end()) it = styles_.emplace(run, fonts_.ResolveGlyph(data_, index, family_)).first;
            return it->second;
        }

    private:
        const FontRegistry& fonts_;
        const TextData& data_;
        NamedFamily family_;
        std::map<const TextStyleRun*, TextGlyphStyle> styles_;
    };

private:
    bool LoadFont(std::string_view name, std::shared_ptr<const FontFace> face);
    bool LoadFontStyle(std::string_view name, TextFontStyle style, std::shared_ptr<const FontFace> face);
    // The family of the name (ignoring case), loaded or installed, with its
    // own spelling; loaded ones stand before installed ones of their name.
    // A name no family has may be the PostScript name of a family's face.
    const std::pair<const std::string, FontFamily>* Lookup(const std::string& name) const;
    struct IgnoreCaseLess {
        bool operator()(const std::string& a, const std::string& b) const { return CompareIgnoreCase(a, b) < 0; }
    };

    // The fonts loaded into this registry; the installed ones are looked up
    // past them, when it was made with them.
    std::map<std::string, FontFamily, IgnoreCaseLess> families_;
    bool installed_ = false;
};

}  // namespace zamo::text
