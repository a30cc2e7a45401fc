#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace zamo::text {

// A glyph's coverage (one byte a pixel) at one pixel size and one sub-pixel
// pen offset; Left and Top place it from the pen's whole-pixel position.
struct GlyphMask {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Coverage;
};

// What a glyph mask depends on besides the face.
struct GlyphMaskKey {
    uint32_t Glyph = 0;
    uint32_t SizeBits = 0;  // the float pixel size's bits
    uint8_t SubX = 0, SubY = 0;
    bool Antialias = true;
    bool operator==(const GlyphMaskKey&) const = default;
};
struct GlyphMaskKeyHash {
    size_t operator()(const GlyphMaskKey& k) const noexcept;
};

// One face of a font file, opened on first use (installed fonts are many, and
// most documents touch few). Its HarfBuzz font works at a scale of one unit
// per font unit, unhinted, so shaping gives exact font units that callers
// scale by size / UnitsPerEm. Thread-safe once made: the face and font are
// only read.
class FontFace {
public:
    // A face of an installed font file.
    FontFace(std::string path, uint32_t index);
    // A face from font bytes: FormatError with FreeType's message when the
    // bytes hold no readable font.
    explicit FontFace(std::vector<uint8_t> bytes);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    hb_font_t* Font() const;
    // This face at the design coordinates of its variation axes that the
    // settings give ("wght=100,wdth=50", as HarfBuzz writes them; an axis
    // the font lacks is ignored): shaping and outlines both follow them.
    // The same face for the same settings, while few are asked for.
    std::shared_ptr<const FontFace> WithVariations(const std::string& settings) const;
    // The variation settings the face was made with.
    const std::string& Variations() const { return variations_; }
    uint32_t UnitsPerEm() const;
    // The horizontal ascender in font units.
    int32_t Ascender() const;
    const std::string& Path() const { return path_; }
    // The face's PostScript name from its name table (what other programs
    // store to find the font again); empty when the table holds none.
    std::string PostScriptName() const;

    // One layer of a colour glyph: a glyph filled in a colour of the
    // font's first palette (R, G, B, A), or in the text's colour when none.
    struct ColorLayer {
        uint32_t Glyph = 0;
        std::optional<std::array<uint8_t, 4>> Color;
    };
    // The colour layers of the glyph (COLR); empty for a plain glyph.
    std::vector<ColorLayer> ColorLayers(uint32_t glyph) const;

    // A colour glyph the font holds as a picture (sbix or CBDT): the PNG
    // bytes and the box they fill, in font units from the pen with y up.
    struct ColorPicture {
        std::vector<uint8_t> Png;
        float Left = 0, Top = 0, Width = 0, Height = 0;
    };
    std::optional<ColorPicture> ColorPng(uint32_t glyph) const;
    // The SVG document that holds the glyph (the font's SVG table), as the
    // font stores it (it may be gzip-compressed); the glyph is the element
    // with the id "glyph<id>", in font units with the pen at the origin.
    std::shared_ptr<const std::string> ColorSvg(uint32_t glyph) const;
    // Whether the font holds colour glyphs in any of these forms.
    bool HasColorGlyphs() const;
    // Whether the font varies along the axis of this tag ('opsz', 'wght').
    bool HasVariationAxis(uint32_t tag) const;

    // The glyph's mask for the key, rendered by render() on first use and
    // kept with the face (text repeats few glyphs many times); render may
    // give null, which is not kept. Thread-safe; the masks kept stay within
    // MaxMaskBytes, the least recently used going first (a mask larger than
    // that alone is handed out, not kept).
    std::shared_ptr<const GlyphMask> Mask(const GlyphMaskKey& key,
                                          const std::function<std::shared_ptr<const GlyphMask>()>& render) const;
    static constexpr size_t MaxMaskBytes = size_t{8} << 20;
    // The bytes the kept masks count for.
    size_t MaskBytes() const;

private:
    struct VariantTag {};

public:
    // A variant of the base face; made by WithVariations.
    FontFace(const FontFace& base, std::string variations, VariantTag);

private:
    void Open() const;

    std::string variations_;
    mutable std::mutex variantsMutex_;
    mutable std::map<std::string, std::shared_ptr<const FontFace>> variants_;
    static constexpr size_t MaxVariants = 64;
    std::string path_;
    uint32_t index_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    mutable std::once_flag opened_;
    mutable hb_face_t* face_ = nullptr;
    mutable hb_font_t* font_ = nullptr;
    mutable uint32_t upem_ = 1000;
    mutable int32_t ascender_ = 0;
    mutable std::vector<std::array<uint8_t, 4>> palette_;
    mutable bool colorLayers_ = false;
    mutable bool colorPng_ = false, colorSvg_ = false;
    // The SVG documents read so far, by their blob's data (several glyphs
    // share one).
    mutable std::mutex svgMutex_;
    mutable std::map<const char*, std::shared_ptr<const std::string>> svgDocuments_;

    // The kept masks, with their keys from the most recently used to the
    // least.
    struct KeptMask {
        std::shared_ptr<const GlyphMask> Mask;
        size_t Bytes = 0;
        std::list<GlyphMaskKey>::iterator Use;
    };
    mutable std::mutex masksMutex_;
    mutable std::unordered_map<GlyphMaskKey, KeptMask, GlyphMaskKeyHash> masks_;
    mutable std::list<GlyphMaskKey> maskUse_;
    mutable size_t maskBytes_ = 0;
};

// A family as the registry holds it: the face to use for each of the four
// styles (regular, bold, italic, bold italic).
struct FontFamily {
    std::shared_ptr<const FontFace> Styles[4];
};

// A family at a pixel size in one style.
struct TextFont {
    std::string FamilyName;
    std::shared_ptr<const FontFace> Face;
    float Size = 1;
};

// One installed face as fontconfig lists it.
struct InstalledFace {
    std::string Family;
    std::string Path;
    uint32_t Index = 0;
    int32_t Weight = 80;
    int32_t Slant = 0;
    // Empty when fontconfig knows none.
    std::string PostScriptName;
};

// The installed fonts of this process, listed once through fontconfig and
// sorted by (family, file, index) so that the registry does not depend on
// fontconfig's listing order.
const std::vector<InstalledFace>& InstalledFaces();

// Groups faces into families (a later family whose name equals an earlier
// one ignoring case replaces it) and picks each style's face: the exact
// weight and slant class, else the family's regular face, else its first.
std::vector<std::pair<std::string, FontFamily>> BuildFamilies(std::span<const InstalledFace> faces);

}  // namespace zamo::text
