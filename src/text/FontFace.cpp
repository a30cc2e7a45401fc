#include "text/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::text {

namespace {

void ReleaseBytes(void* holder) { delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(holder); }

// FreeType reads the bytes first: it knows every format HarfBuzz does and
// says what is wrong with bytes that are not a font.
void CheckFontBytes(const std::vector<uint8_t>& bytes) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw InvalidOperationError("FreeType could not be initialised.");
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (error != 0) {
        const char* text = FT_Error_String(error);
        throw FormatError(std::string("The font data cannot be read: ") + (text ? text : "unknown format") + ".");
    }
}

}  // namespace

FontFace::FontFace(std::string path, uint32_t index) : path_(std::move(path)), index_(index) {}

FontFace::FontFace(std::vector<uint8_t> bytes) {
    CheckFontBytes(bytes);
    bytes_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    Open();
}

FontFace::FontFace(const FontFace& base, std::string variations, VariantTag)
    : variations_(std::move(variations)), path_(base.path_), index_(base.index_), bytes_(base.bytes_) {}

std::shared_ptr<const FontFace> FontFace::WithVariations(const std::string& settings) const {
    const std::lock_guard lock(variantsMutex_);
    if (const auto it = variants_.find(settings); it != variants_.end()) return it->second;
    auto variant = std::make_shared<const FontFace>(*this, settings, VariantTag{});
    if (variants_.size() < MaxVariants) variants_.emplace(settings, variant);
    return variant;
}

FontFace::~FontFace() {
    if (font_) hb_font_destroy(font_);
    if (face_) hb_face_destroy(face_);
}

void FontFace::Open() const {
    std::call_once(opened_, [this] {
        hb_blob_t* blob = nullptr;
        if (bytes_) {
            blob = hb_blob_create(reinterpret_cast<const char*>(bytes_->data()), static_cast<unsigned>(bytes_->size()),
                                  HB_MEMORY_MODE_READONLY, new std::shared_ptr<const std::vector<uint8_t>>(bytes_),
                                  ReleaseBytes);
        } else {
            blob = hb_blob_create_from_file(path_.c_str());
        }
        face_ = hb_face_create(blob, index_);
        hb_blob_destroy(blob);
        upem_ = std::max(1u, hb_face_get_upem(face_));
        font_ = hb_font_create(face_);
        hb_font_set_scale(font_, static_cast<int>(upem_), static_cast<int>(upem_));
        if (!variations_.empty()) {
            std::vector<hb_variation_t> axes;
            for (size_t at = 0; at <= variations_.size();) {
                const size_t comma = std::min(variations_.find(',', at), variations_.size());
                hb_variation_t v;
                if (hb_variation_from_string(variations_.data() + at, static_cast<int>(comma - at), &v))
                    axes.push_back(v);
                at = comma + 1;
            }
            hb_font_set_variations(font_, axes.data(), static_cast<unsigned>(axes.size()));
        }
        hb_position_t ascender = 0;
        if (!hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender)) {
            hb_font_extents_t extents{};
            hb_font_get_h_extents(font_, &extents);
            ascender = extents.ascender;
        }
        ascender_ = ascender;
        hb_font_make_immutable(font_);
        colorLayers_ = hb_ot_color_has_layers(face_);
        colorPng_ = hb_ot_color_has_png(face_);
        colorSvg_ = hb_ot_color_has_svg(face_);
        if (colorLayers_) {
            unsigned count = hb_ot_color_palette_get_colors(face_, 0, 0, nullptr, nullptr);
            std::vector<hb_color_t> colors(count);
            hb_ot_color_palette_get_colors(face_, 0, 0, &count, colors.data());
            auto byte = [](unsigned v) { return static_cast<uint8_t>(v); };
            for (hb_color_t c : colors)
                palette_.push_back({byte(hb_color_get_red(c)), byte(hb_color_get_green(c)), byte(hb_color_get_blue(c)),
                                    byte(hb_color_get_alpha(c))});
        }
    });
}

hb_font_t* FontFace::Font() const {
    Open();
    return font_;
}

uint32_t FontFace::UnitsPerEm() const {
    Open();
    return upem_;
}

int32_t FontFace::Ascender() const {
    Open();
    return ascender_;
}

std::string FontFace::PostScriptName() const {
    Open();
    unsigned length = hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, nullptr, nullptr);
    if (length == 0) return std::string();
    // The size given counts the terminating zero.
    std::string name(length + 1, '\0');
    unsigned size = length + 1;
    hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name.data());
    name.resize(size);
    return name;
}

std::vector<FontFace::ColorLayer> FontFace::ColorLayers(uint32_t glyph) const {
    Open();
    std::vector<ColorLayer> layers;
    if (!colorLayers_) return layers;
    unsigned count = hb_ot_color_glyph_get_layers(face_, glyph, 0, nullptr, nullptr);
    std::vector<hb_ot_color_layer_t> found(count);
    hb_ot_color_glyph_get_layers(face_, glyph, 0, &count, found.data());
    for (const hb_ot_color_layer_t& layer : found) {
        ColorLayer out{layer.glyph, std::nullopt};
        // 0xFFFF is the text's own colour; an index past the palette too.
        if (layer.color_index < palette_.size()) out.Color = palette_[layer.color_index];
        layers.push_back(out);
    }
    return layers;
}

bool FontFace::HasColorGlyphs() const {
    Open();
    return colorLayers_ || colorPng_ || colorSvg_;
}

bool FontFace::HasVariationAxis(uint32_t tag) const {
    Open();
    hb_ot_var_axis_info_t info;
    return hb_ot_var_find_axis_info(face_, tag, &info);
}

std::optional<FontFace::ColorPicture> FontFace::ColorPng(uint32_t glyph) const {
    Open();
    if (!colorPng_) return std::nullopt;
    hb_blob_t* blob = hb_ot_color_glyph_reference_png(font_, glyph);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::optional<ColorPicture> picture;
    hb_glyph_extents_t extents{};
    if (length > 0 && hb_font_get_glyph_extents(font_, glyph, &extents) && extents.width != 0 && extents.height != 0) {
        picture =
            ColorPicture{{reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length},
                         static_cast<float>(extents.x_bearing),
                         static_cast<float>(extents.y_bearing),
                         static_cast<float>(extents.width),
                         static_cast<float>(-extents.height)};
    }
    hb_blob_destroy(blob);
    return picture;
}

std::shared_ptr<const std::string> FontFace::ColorSvg(uint32_t glyph) const {
    Open();
    if (!colorSvg_) return nullptr;
    hb_blob_t* blob = hb_ot_color_glyph_reference_svg(face_, glyph);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::shared_ptr<const std::string> document;
    if (length > 0) {
        const std::lock_guard lock(svgMutex_);
        auto& kept = svgDocuments_[data];
        if (!kept) kept = std::make_shared<const std::string>(data, length);
        document = kept;
    }
    hb_blob_destroy(blob);
    return document;
}

size_t GlyphMaskKeyHash::operator()(const GlyphMaskKey& k) const noexcept {
    uint64_t h = (uint64_t{k.Glyph} << 32) ^ k.SizeBits;
    h ^= (uint64_t{k.SubX} << 8 | uint64_t{k.SubY} << 1 | uint64_t{k.Antialias}) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

std::shared_ptr<const GlyphMask> FontFace::Mask(const GlyphMaskKey& key,
                                                const std::function<std::shared_ptr<const GlyphMask>()>& render) const {
    {
        std::lock_guard lock(masksMutex_);
        if (auto it = masks_.find(key); it != masks_.end()) {
            maskUse_.splice(maskUse_.begin(), maskUse_, it->second.Use);
            return it->second.Mask;
        }
    }
    // Rendered outside the lock: two threads may render the same glyph once
    // each, and the first kept wins.
    std::shared_ptr<const GlyphMask> mask = render();
    if (!mask) return mask;
    const size_t bytes = mask->Coverage.size() + sizeof(GlyphMask) + 64;
    if (bytes > MaxMaskBytes) return mask;
    std::lock_guard lock(masksMutex_);
    if (auto it = masks_.find(key); it != masks_.end()) return it->second.Mask;
    while (maskBytes_ + bytes > MaxMaskBytes) {
        const auto oldest = masks_.find(maskUse_.back());
        maskBytes_ -= oldest->second.Bytes;
        masks_.erase(oldest);
        maskUse_.pop_back();
    }
    maskUse_.push_front(key);
    masks_.emplace(key, KeptMask{mask, bytes, maskUse_.begin()});
    maskBytes_ += bytes;
    return mask;
}

size_t FontFace::MaskBytes() const {
    std::lock_guard lock(masksMutex_);
    return maskBytes_;
}

const std::vector<InstalledFace>& InstalledFaces() {
    static const std::vector<InstalledFace> faces = [] {
        std::vector<InstalledFace> list;
        if (!FcInit()) return list;
        FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, FC_OUTLINE, FcTypeBool, FcTrue,
                                            static_cast<char*>(nullptr));
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_WEIGHT, FC_SLANT,
                                                FC_POSTSCRIPT_NAME, static_cast<char*>(nullptr));
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            // The English family name is the invariant one; else the first.
            FcChar8* family = nullptr;
            for (int n = 0;; ++n) {
                FcChar8* name = nullptr;
                if (FcPatternGetString(font, FC_FAMILY, n, &name) != FcResultMatch) break;
                FcChar8* lang = nullptr;
                if (!family) family = name;
                if (FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                    std::string_view(reinterpret_cast<const char*>(lang)) == "en") {
                    family = name;
                    break;
                }
            }
            if (!family) continue;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcChar8* postScript = nullptr;
            FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &postScript);
            list.push_back({reinterpret_cast<const char*>(family), reinterpret_cast<const char*>(file),
                            static_cast<uint32_t>(index), weight, slant,
                            postScript ? reinterpret_cast<const char*>(postScript) : ""});
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        std::sort(list.begin(), list.end(), [](const InstalledFace& a, const InstalledFace& b) {
            return std::tie(a.Family, a.Path, a.Index) < std::tie(b.Family, b.Path, b.Index);
        });
        return list;
    }();
    return faces;
}

std::vector<std::pair<std::string, FontFamily>> BuildFamilies(std::span<const InstalledFace> faces) {
    // Style slot: bold from FC_WEIGHT_BOLD, italic for any slant.
    auto slotOf = [](const InstalledFace& face) {
        return (face.Weight >= FC_WEIGHT_BOLD ? 1 : 0) + (face.Slant != FC_SLANT_ROMAN ? 2 : 0);
    };
    // Within a slot the face nearest the slot's nominal weight wins.
    auto distance = [](const InstalledFace& face, int slot) {
        const int nominal = (slot & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        return std::abs(face.Weight - nominal);
    };
    std::vector<std::pair<std::string, std::vector<const InstalledFace*>>> groups;
    for (const InstalledFace& face : faces) {
        // The faces come sorted by family, so a family's faces are adjacent.
        if (groups.empty() || groups.back().first != face.Family) groups.push_back({face.Family, {}});
        groups.back().second.push_back(&face);
    }
    std::vector<std::pair<std::string, FontFamily>> families;
    for (const auto& [name, members] : groups) {
        const InstalledFace* best[4] = {};
        for (const InstalledFace* face : members) {
            const int slot = slotOf(*face);
            if (!best[slot] || distance(*face, slot) < distance(*best[slot], slot)) best[slot] = face;
        }
        FontFamily family;
        const InstalledFace* fallback = best[0] ? best[0] : members.front();
        for (int slot = 0; slot < 4; ++slot) {
            const InstalledFace* face = best[slot] ? best[slot] : fallback;
            // One FontFace per file face, shared by the slots that use it.
            for (int earlier = 0; earlier < slot && !family.Styles[slot]; ++earlier)
                if ((best[earlier] ? best[earlier] : fallback) == face) family.Styles[slot] = family.Styles[earlier];
            if (!family.Styles[slot]) family.Styles[slot] = std::make_shared<const FontFace>(face->Path, face->Index);
        }
        families.emplace_back(name, std::move(family));
    }
    return families;
}

}  // namespace zamo::text
