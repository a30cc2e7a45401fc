#include "io/kra/KraExporter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "composite/CompositeOps.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Parallel.h"
#include "core/SystemRandom.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/kra/KraAdjustments.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraAslDescriptorWriter.h"
#include "io/kra/KraBevelFit.h"
#include "io/kra/KraColorProfile.h"
#include "io/kra/KraCompositeOpVocabulary.h"
#include "io/kra/KraEffectFit.h"
#include "io/kra/KraGlowFit.h"
#include "io/kra/KraImporter.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraPreparedLayers.h"
#include "io/kra/KraShapeSvg.h"
#include "io/kra/KraTextEdges.h"
#include "io/kra/KraTiles.h"
#include "io/native/TextDataJson.h"

namespace zamo::kra::KraExporter {
namespace {

using Bytes = std::vector<uint8_t>;

bool IsPaintLayer(const Layer& layer) { return layer.Type == LayerType::Raster || layer.Type == LayerType::Mask; }

// A text layer whose font Krita would not find, written as its pixels.
bool TextAsPixels(const Layer& layer) { return KraPreparedLayers::MissingFont(layer).has_value(); }

const char* NodeType(const Layer& layer) {
    switch (layer.Type) {
        case LayerType::Vector: return "shapelayer";
        case LayerType::Text: return TextAsPixels(layer) ? "paintlayer" : "shapelayer";
        case LayerType::Group: return "grouplayer";
        default: return "paintlayer";
    }
}

std::string Hex(uint64_t value, int digits) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = Digits[value & 15];
    return text;
}

std::string OpacityText(float opacity) {
    if (std::isnan(opacity)) return "0";
    return std::to_string(static_cast<int>(std::nearbyint(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
}

std::string LockedText(const Layer& layer, bool paintLayer) {
    const int32_t flags = static_cast<int32_t>(layer.EffectiveLockFlags());
    if (flags & 6) return "1";
    if (paintLayer) return "0";
    return flags ? "1" : "0";
}

bool HasMask(const Layer& layer) { return layer.Mask.has_value(); }

std::string ChannelFlags(const Layer& layer) {
    std::string flags;
    for (const int bit : {2, 1, 0}) flags += (layer.BlendChannels >> bit & 1) ? '1' : '0';
    return flags + (layer.ClippingMask ? '0' : '1');
}

// The patterns the layers' styles draw with, each under one identifier.
// A record whose pattern has no pixels here refers to none: a pattern
// overlay is left out, a pattern stroke strokes with its colour and a bevel
// loses its texture, as a reader could draw them no other way.
class PatternLibrary {
public:
    // The pattern entered for the pixels, or none when they are not usable.
    const KraAslPattern* Add(const PixelSourcePtr& pixels, const std::string& id, const std::string& name, bool gray) {
        if (!pixels || !pixels->IsUsable() ||
            pixels->Samples.size() < uint64_t{pixels->Width} * pixels->Height * (gray ? 1 : 4))
            return nullptr;
        for (const KraAslPattern& known : patterns_)
            if (known.Gray == gray && (known.Pixels == pixels || *known.Pixels == *pixels)) return &known;
        std::string key = id.empty() ? name : id;
        if (key.empty() || Holds(key)) {
            key = RandomUuid();
            key = key.substr(1, key.size() - 2);
        }
        patterns_.push_back({key, name.empty() ? key : name, pixels, gray});
        return &patterns_.back();
    }

    bool Holds(std::string_view id) const {
        return !id.empty() && std::any_of(patterns_.begin(), patterns_.end(),
                                          [&](const KraAslPattern& p) { return p.Id == id || p.Name == id; });
    }

    const std::vector<KraAslPattern>& Patterns() const { return patterns_; }

private:
    std::vector<KraAslPattern> patterns_;
};

// Records that refer only to patterns of the library; none for a pattern
// overlay without one.
std::optional<LayerStyle> WithKnownPatterns(LayerStyle style, const PatternLibrary& library) {
    if (auto* overlay = std::get_if<PatternOverlayStyle>(&style)) {
        if (!library.Holds(overlay->EffectivePatternId())) return std::nullopt;
    } else if (auto* stroke = std::get_if<StrokeStyle>(&style)) {
        if (EqualsIgnoreCase(stroke->FillType, "pattern") && !library.Holds(stroke->PatternName))
            stroke->FillType = "Color";
    } else if (auto* bevel = std::get_if<BevelEmbossStyle>(&style)) {
        if (bevel->UseTexture &&
            !library.Holds(bevel->TexturePatternId.empty() ? bevel->TexturePatternName : bevel->TexturePatternId))
            bevel->UseTexture = false;
    }
    return style;
}

// The mask value at a canvas pixel, as the compositor reads it.
uint8_t MaskAt(const Layer& layer, int64_t x, int64_t y) {
    const std::vector<uint8_t>& mask = *layer.Mask;
    if (!layer.MaskBounds) return layer.MaskDefaultColor;
    const LayerMaskBounds& b = *layer.MaskBounds;
    if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom) return layer.MaskDefaultColor;
    const uint64_t index = static_cast<uint64_t>(y - b.Top) * static_cast<uint64_t>(int64_t{b.Right} - b.Left) +
                           static_cast<uint64_t>(x - b.Left);
    return index < mask.size() ? mask[index] : layer.MaskDefaultColor;
}

// The mask over the layer's own pixels, where an enabled one hides some.
std::vector<uint8_t> MaskOverLayer(const Layer& layer) {
    if (!layer.Mask || layer.MaskDisabled) return {};
    const auto [left, top] = layer.CanvasOrigin();
    std::vector<uint8_t> over(static_cast<size_t>(layer.Width) * layer.Height);
    for (uint32_t y = 0; y < layer.Height; ++y)
        for (uint32_t x = 0; x < layer.Width; ++x)
            over[static_cast<size_t>(y) * layer.Width + x] = MaskAt(layer, left + x, top + y);
    return over;
}

// The box of the pixels the layer shows through its mask, where Krita lays
// its styles; none for a group or a layer whose pixels are all clear.
std::optional<PixelRect> InkBoxOf(const Layer& layer) {
    if (layer.IsGroup) return std::nullopt;
    return KraPatternPlacement::InkBox(layer.Pixels, static_cast<int32_t>(layer.Width),
                                       static_cast<int32_t>(layer.Height), MaskOverLayer(layer));
}

// Where the layer's gradients lie here and in Krita, in its own pixels.
std::optional<KraGradientBoxes> GradientBoxesOf(const Layer& layer) {
    const std::optional<PixelRect> box = InkBoxOf(layer);
    if (!box) return std::nullopt;
    const PixelRect whole{0, 0, static_cast<int32_t>(std::min<uint32_t>(layer.Width, INT32_MAX)),
                          static_cast<int32_t>(std::min<uint32_t>(layer.Height, INT32_MAX))};
    return KraGradientBoxes{layer.CurrentEffectFrame().value_or(whole), *box};
}

// The layer's glows and bevel that draw as Krita draws them (read from a
// Krita file).
KraKritaDrawn KritaDrawnOf(const Layer& layer) {
    KraKritaDrawn drawn;
    for (const auto& effect : layer.Effects) {
        if (!effect) continue;
        if (effect->Kind() == "BevelEmboss" && effect->KritaBevel()) drawn.Bevel = true;
        if (!effect->KritaGlow()) continue;
        if (effect->Kind() == "OuterGlow") drawn.Outer = true;
        if (effect->Kind() == "InnerGlow") drawn.Inner = true;
    }
    return drawn;
}

// What the layers' bevels are judged over when fitted to Krita's drawing:
// the document's background where, drawn alone with its effects, it is one
// opaque colour over the whole canvas (a bottom layer of one colour, at
// most MaxBackdropPixels), white otherwise.
constexpr int64_t MaxBackdropPixels = int64_t{1} << 22;

Rgba BackdropOf(const LayerList& layers, int32_t width, int32_t height) {
    const auto uniform = [](std::span<const uint8_t> px) {
        for (size_t i = 4; i + 3 < px.size(); i += 4)
            if (!std::equal(px.begin(), px.begin() + 4, px.begin() + static_cast<ptrdiff_t>(i))) return false;
        return px.size() >= 4;
    };
    if (layers.empty() || !layers[0] || width <= 0 || height <= 0 || int64_t{width} * height > MaxBackdropPixels)
        return KraEffectFit::White;
    const Layer& bottom = *layers[0];
    if (bottom.IsGroup || bottom.ParentId || bottom.Pixels.size() < size_t{bottom.Width} * bottom.Height * 4 ||
        !uniform(std::span<const uint8_t>(bottom.Pixels).first(size_t{bottom.Width} * bottom.Height * 4)))
        return KraEffectFit::White;
    const std::vector<uint8_t> drawn = CompositeOps::CompositeTiled({layers[0]}, {}, width, height);
    if (!uniform(drawn) || drawn[3] != 255) return KraEffectFit::White;
    return {drawn[0], drawn[1], drawn[2], 255};
}

// The relief Krita is given for the layer's first enabled bevel, where it
// is not the bevel's own: the one it draws closest to ours on the layer's
// pixels over the backdrop.
std::optional<KraBevelFit::Relief> KritaReliefOf(const Layer& layer, const Rgba& backdrop) {
    if (layer.IsGroup) return std::nullopt;
    for (const auto& effect : layer.Effects)
        if (effect && effect->Enabled() && effect->Kind() == "BevelEmboss") {
            const std::optional<KraBevelFit::Relief> relief = KraBevelFit::AsKritaDraws(
                *effect, layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height), backdrop);
            return relief && *relief != KraBevelFit::Of(*effect) ? relief : std::nullopt;
        }
    return std::nullopt;
}

// The parameters Krita is given for the layer's first enabled outer and
// inner glow, where they are not the glow's own: those it draws closest to
// ours on the layer's pixels.
KraKritaGlows KritaGlowsOf(const Layer& layer) {
    KraKritaGlows glows;
    if (layer.IsGroup) return glows;
    for (auto [kind, fitted] : {std::pair{"OuterGlow", &glows.Outer}, std::pair{"InnerGlow", &glows.Inner}})
        for (const auto& effect : layer.Effects)
            if (effect && effect->Enabled() && effect->Kind() == kind) {
                const std::optional<KraGlowFit::Glow> glow = KraGlowFit::AsKritaDraws(
                    *effect, layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
                if (glow && *glow != KraGlowFit::Of(*effect)) *fitted = glow;
                break;
            }
    return glows;
}

// The scale a stroke of the layer is written at: a gradient stroke's spans
// the layer's pixels' box as Krita spans it.
float StrokeScale(const LayerEffect& stroke, const Layer& layer) {
    const std::optional<PixelRect> box = InkBoxOf(layer);
    return box ? KraStrokeGradient::AsKritaDraws(stroke, box->Width(), box->Height()) : stroke.Scale();
}

// The record of an effect, its patterns entered in the library under the
// identifiers the record names. A pattern overlay of a layer with pixels
// enters its pattern as Krita must be given it to tile it where the overlay
// lies here.
std::optional<LayerStyle> EffectRecord(const LayerEffect& effect, const Layer& layer, PatternLibrary& library) {
    std::optional<LayerStyle> record = KraImporter::EffectToLayerStyle(effect);
    if (!record) return record;
    if (auto* overlay = std::get_if<PatternOverlayStyle>(&*record)) {
        PixelSourcePtr pattern = effect.PatternSource();
        std::string id = effect.PatternId();
        if (const std::optional<PixelRect> box = InkBoxOf(layer)) {
            const auto [left, top] = layer.CanvasOrigin();
            const KraPatternPlacement::PlacedPattern placed = KraPatternPlacement::AsKritaTilesIt(
                effect, static_cast<int32_t>(left + box->X0), static_cast<int32_t>(top + box->Y0),
                static_cast<float>(left) + effect.OffsetHorizontal(),
                static_cast<float>(top) + effect.OffsetVertical());
            if (placed.Pattern != pattern) pattern = placed.Pattern, id.clear();
            overlay->Scale = placed.Scale;
            // The pattern written holds the phase (Krita would move it
            // again by the phase, in hundredths of the tile).
            overlay->Phase = {0, 0};
        }
        if (const KraAslPattern* p = library.Add(pattern, id, effect.PatternName(), false))
            overlay->PatternId = p->Id, overlay->PatternName = p->Name;
    } else if (auto* stroke = std::get_if<StrokeStyle>(&*record)) {
        stroke->Scale = StrokeScale(effect, layer);
        if (effect.FillType() == StrokeFillType::Pattern)
            if (const KraAslPattern* p =
                    library.Add(effect.PatternSource(), effect.PatternId(), effect.PatternName(), false))
                stroke->PatternName = p->Name;
    } else if (auto* bevel = std::get_if<BevelEmbossStyle>(&*record)) {
        if (bevel->UseTexture)
            if (const KraAslPattern* p =
                    library.Add(effect.TextureSource(), effect.TexturePatternId(), effect.TexturePatternName(), true))
                bevel->TexturePatternId = p->Id, bevel->TexturePatternName = p->Name;
    }
    return record;
}

// The layer's style as the compositor draws it: the records of its effects
// (the form the style editor works on), then its style records.
std::vector<LayerStyle> LayerStyleOf(const Layer& layer, PatternLibrary& library) {
    std::vector<LayerStyle> records;
    for (const auto& effect : layer.Effects)
        if (effect)
            if (std::optional<LayerStyle> record = EffectRecord(*effect, layer, library))
                records.push_back(std::move(*record));
    for (const LayerStyle& style : layer.Styles) {
        LayerStyle& record = records.emplace_back(style);
        if (auto* stroke = std::get_if<StrokeStyle>(&record))
            if (const auto effect = CompositeOps::StyleToEffect(style)) stroke->Scale = StrokeScale(*effect, layer);
    }
    return records;
}

class Writer {
public:
    Writer(const LayerList& layers, int32_t width, int32_t height, std::string title, bool hasSelection, float ppi)
        : layers_(layers),
          width_(width),
          height_(height),
          title_(std::move(title)),
          hasSelection_(hasSelection),
          ppi_(ppi) {
        // Every configuration is made first, so a refused one stops the
        // export before anything is built.
        for (const auto& layer : layers_)
            configs_.push_back(layer->Adjustment && !layer->IsSectionDivider
                                   ? std::optional(KraAdjustments::EncodeAdjustment(*layer->Adjustment))
                                   : std::nullopt);
        FindFilterMasks();
        // Every pattern is known before any record is checked against them.
        std::vector<std::vector<LayerStyle>> records;
        for (const auto& layer : layers_) records.push_back(LayerStyleOf(*layer, patterns_));
        // Each layer's bevel and glows are fitted to Krita's drawing of them
        // on its own pixels, apart from every other layer's: all at once.
        std::vector<std::optional<KraBevelFit::Relief>> reliefs(layers_.size());
        std::vector<KraKritaGlows> glows(layers_.size());
        const Rgba backdrop = BackdropOf(layers_, width_, height_);
        ParallelFor(0, static_cast<int64_t>(layers_.size()), [&](int64_t begin, int64_t end) {
            for (auto i = static_cast<size_t>(begin); i < static_cast<size_t>(end); ++i) {
                if (records[i].empty()) continue;
                reliefs[i] = KritaReliefOf(*layers_[i], backdrop);
                glows[i] = KritaGlowsOf(*layers_[i]);
            }
        });
        for (size_t i = 0; i < layers_.size(); ++i) {
            const auto& layer = layers_[i];
            std::vector<LayerStyle> styles;
            for (LayerStyle& record : records[i])
                if (std::optional<LayerStyle> kept = WithKnownPatterns(std::move(record), patterns_))
                    styles.push_back(std::move(*kept));
            if (styles.empty()) continue;
            std::string identifier = RandomUuid();
            identifier = identifier.substr(1, identifier.size() - 2);
            styles_.push_back({identifier, std::move(styles), GradientBoxesOf(*layer), KritaDrawnOf(*layer),
                               std::move(reliefs[i]), std::move(glows[i])});
            styleIds_[layer->Id] = std::move(identifier);
        }
    }

    // The layer-style library of every layer with style records; none when
    // no layer has any.
    std::optional<std::vector<uint8_t>> LayerStyles() const {
        if (styles_.empty()) return std::nullopt;
        return KraAslDescriptorWriter::WriteAslStyles(styles_, patterns_.Patterns());
    }

    std::string Maindoc() {
        std::map<uint64_t, size_t> byId;
        for (size_t i = 0; i < layers_.size(); ++i) {
            const Layer& layer = *layers_[i];
            if (layer.IsSectionDivider) continue;
            if (!byId.emplace(layer.Id, i).second)
                throw ZamoException("Cannot export KRA hierarchy with duplicate layer id " + std::to_string(layer.Id));
        }
        for (const auto& layer : layers_) {
            if (layer->IsSectionDivider || !layer->ParentId) continue;
            const auto parent = byId.find(*layer->ParentId);
            if (parent == byId.end())
                throw ZamoException("Cannot export KRA layer '" + layer->Name + "' with missing parent " +
                                    std::to_string(*layer->ParentId));
            if (layers_[parent->second]->Type != LayerType::Group)
                throw ZamoException("Cannot export KRA layer '" + layer->Name + "' because parent " +
                                    std::to_string(*layer->ParentId) + " is not a group");
        }
        std::string xml;
        xml.reserve(4096);
        xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xml += "<!DOCTYPE DOC PUBLIC '-//KDE//DTD krita 2.0//EN' 'http://www.calligra.org/DTD/krita-2.0.dtd'>\n";
        xml +=
            "<DOC xmlns=\"http://www.calligra.org/DTD/krita\" editor=\"Krita\" kritaVersion=\"5.1.0\" "
            "syntaxVersion=\"2.0\">\n";
        xml += "  <IMAGE width=\"" + std::to_string(width_) + "\" height=\"" + std::to_string(height_) + "\" name=\"" +
               EscapeXml(title_) +
               "\" mime=\"application/x-kra\" colorspacename=\"RGBA\" channeldepth=\"U8\" profile=\"" +
               std::string(KraColorProfile::BuiltInSrgbName) + "\" x-res=\"" + FormatFloat(ppi_) + "\" y-res=\"" +
               FormatFloat(ppi_) + "\">\n";
        xml += "    <layers>\n";
        if (hasSelection_)
            xml +=
                "      <mask x=\"0\" y=\"0\" nodetype=\"selectionmask\" active=\"1\" visible=\"1\" locked=\"0\" "
                "uuid=\"" +
                RandomUuid() + "\" name=\"selection\" filename=\"mask_selection\"/>\n";
        for (size_t i = layers_.size(); i-- > 0;)
            if (!layers_[i]->IsSectionDivider && !layers_[i]->ParentId) AppendLayer(xml, i, 0);
        if (written_.size() != byId.size())
            throw ZamoException("Cannot export KRA hierarchy because one or more layers are unreachable");
        xml += "    </layers>\n  </IMAGE>\n</DOC>\n";
        return xml;
    }

    void WriteLayerEntries(KraArchiveWriter& zip) {
        std::string manifest;
        for (size_t i = 0; i < layers_.size(); ++i) {
            const Layer& layer = *layers_[i];
            if (layer.IsSectionDivider) continue;
            const std::string base = title_ + "/layers/layer" + std::to_string(i + 1);
            if (configs_[i]) {
                zip.Add(base + ".filterconfig", configs_[i]->Xml);
                // Krita filters only where a filter layer's selection
                // reaches, and nowhere without one. The selection cannot be
                // switched off: without an enabled mask it is the whole
                // canvas (no tiles over a default of 255).
                const bool masked = HasMask(layer) && !layer.MaskDisabled;
                zip.Add(base + ".pixelselection", masked ? MaskTiles(layer) : WholeSelection());
                zip.Add(base + ".pixelselection.defaultpixel", Bytes{masked ? layer.MaskDefaultColor : uint8_t{255}});
                continue;
            }
            const bool textAsPixels = layer.Type == LayerType::Text && TextAsPixels(layer);
            if (!textAsPixels && WriteShapeLayer(zip, layer, base)) {
                WriteMask(zip, layer, base);
                // The rendered pixels travel beside the SVG, so this system
                // gets the layer back exactly as it was drawn; a text's whole
                // record with them, as the SVG holds only its plain text in
                // one style.
                const std::string side = title_ + "/layers/durv_layer_" + std::to_string(layer.Id);
                zip.Add(side + ".durvraw", PixelsOnCanvas(layer));
                if (layer.Type == LayerType::Text) zip.Add(side + ".durvtext", TextSidecar(layer));
                AddTextEdgeGamma(zip, layer, side);
                AddManifestEntry(manifest, i, layer);
                continue;
            }
            if (!IsPaintLayer(layer) && !textAsPixels) {
                WriteMask(zip, layer, base);
                continue;
            }
            zip.Add(base, LayerTiles(textAsPixels ? *KritaTextPixels(i) : layer));
            WriteMask(zip, layer, base);
            zip.Add(base + ".defaultpixel", std::vector<uint8_t>(4, 0));
            zip.Add(base + ".icc", KraColorProfile::BuiltInSrgbProfile());
            const std::string side = title_ + "/layers/durv_layer_" + std::to_string(layer.Id);
            if (textAsPixels) {
                // The text travels beside its pixels (drawn at full fill), so
                // this system reopens it as text.
                zip.Add(side + ".durvraw", PixelsOnCanvas(layer));
                zip.Add(side + ".durvtext", TextSidecar(layer));
                AddTextEdgeGamma(zip, layer, side);
                AddManifestEntry(manifest, i, layer);
                continue;
            }
            if (!layer.Heightmap && !layer.WetnessMap) continue;
            zip.Add(side + ".durvraw", layer.Pixels);
            if (layer.Heightmap) zip.Add(side + ".durvheightmap", *layer.Heightmap);
            zip.Add(side + ".durvimpasto", FormatFloat(layer.ImpastoDepth) + " " + FormatFloat(layer.ImpastoAngle) +
                                               " " + FormatFloat(layer.ImpastoAltitude));
            if (layer.WetnessMap) zip.Add(side + ".durvwetness", *layer.WetnessMap);
            zip.Add(side + ".durvphysics",
                    std::to_string(layer.WetnessUpdatedUnixMs) + " " + FormatFloat(layer.DryingHalfLifeSecs));
            AddManifestEntry(manifest, i, layer);
        }
        manifest_ = manifest;
    }

    const std::string& Manifest() const { return manifest_; }

private:
    static void AddManifestEntry(std::string& manifest, size_t index, const Layer& layer) {
        if (!manifest.empty()) manifest += ",";
        manifest += "{\"kra_filename\":\"layer" + std::to_string(index + 1) +
                    "\",\"layer_id\":" + std::to_string(layer.Id) +
                    ",\"has_heightmap\":" + (layer.Heightmap ? "true" : "false") +
                    ",\"has_wetness\":" + (layer.WetnessMap ? "true" : "false") + "}";
    }

    // The gamma a text layer's edges mix at, where it is not 1: Krita has
    // none, so it travels beside the layer.
    static void AddTextEdgeGamma(KraArchiveWriter& zip, const Layer& layer, const std::string& side) {
        if (layer.Type == LayerType::Text && layer.TextEdgeGamma != 1.0f && std::isfinite(layer.TextEdgeGamma))
            zip.Add(side + ".durvtextgamma", FormatFloat(layer.TextEdgeGamma));
    }

    // A text layer's text and fill opacity, in the forms of native files.
    static std::string TextSidecar(const Layer& layer) {
        JsonWriter w;
        w.StartObject();
        w.Key("fill_opacity");
        w.Float(std::isnan(layer.FillOpacity) ? 1.0f : std::clamp(layer.FillOpacity, 0.0f, 1.0f));
        w.Key("text_data");
        NativeJson::WriteTextData(w, std::get<TextData>(layer.Data));
        w.EndObject();
        return w.Take();
    }

    // The pixels of a layer's transparency mask: its pixel selection. A
    // mask listed without them hides its whole layer in Krita.
    void WriteMask(KraArchiveWriter& zip, const Layer& layer, const std::string& base) const {
        if (!HasMask(layer)) return;
        zip.Add(base + "_mask.pixelselection", MaskTiles(layer));
        zip.Add(base + "_mask.pixelselection.defaultpixel", Bytes{layer.MaskDefaultColor});
    }

    // A vector layer with vector data or a text layer with text data as a
    // shape layer's SVG; false for every other layer.
    bool WriteShapeLayer(KraArchiveWriter& zip, const Layer& layer, const std::string& base) const {
        std::string svg;
        if (const auto* vector = std::get_if<VectorData>(&layer.Data); vector && layer.Type == LayerType::Vector) {
            svg = KraShapeSvg::ShapesToSvg(vector->Shapes, width_, height_, ppi_);
        } else if (const auto* text = std::get_if<TextData>(&layer.Data); text && layer.Type == LayerType::Text) {
            svg = KraShapeSvg::TextToSvg(*text, width_, height_, ppi_);
        } else {
            return false;
        }
        // The format has no fill opacity: it fades the shapes as a whole.
        const size_t open = svg.find('>');
        if (layer.FillOpacity < 1 && open != std::string::npos && svg.ends_with("</svg>")) {
            svg.insert(open + 1, "<g opacity='" + FormatFloat(std::max(layer.FillOpacity, 0.0f)) + "'>");
            svg.insert(svg.size() - 6, "</g>");
        }
        zip.AddDirectory(base + ".shapelayer/");
        zip.Add(base + ".shapelayer/content.svg", svg);
        return true;
    }

    // A text layer written as its pixels, with the edges Krita is given
    // (KraTextEdges) where they are not its own.
    std::shared_ptr<const Layer> KritaTextPixels(size_t index) const {
        const Layer& layer = *layers_[index];
        if (layer.TextEdgeGamma == 1.0f) return layers_[index];
        const Bytes beneath =
            CompositeOps::CompositeTiled(KraPreparedLayers::Beneath(layers_, index), {}, width_, height_);
        std::optional<Bytes> pixels = KraTextEdges::AsKritaMixes(layer, beneath, width_, height_);
        if (!pixels) return layers_[index];
        auto given = Layer::CloneLayer(layer);
        given->Pixels = std::move(*pixels);
        given->MarkContentChanged();
        return given;
    }

    Bytes PixelsOnCanvas(const Layer& layer) const {
        Bytes canvas(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                layer.TryGetPixel(x, y,
                                  std::span<uint8_t>(canvas).subspan((static_cast<size_t>(y) * width_ + x) * 4, 4));
        return canvas;
    }

    // The adjustments clipped to a layer that the format holds as filter
    // masks of that layer, which filter its pixels alone: the run of
    // clipped adjustments right above it with a filter, drawn normally at
    // full opacity. Krita draws a clipped filter layer otherwise, over what
    // its base does not cover too.
    void FindFilterMasks() {
        for (size_t i = 0; i < layers_.size(); ++i) {
            const Layer& base = *layers_[i];
            if (base.IsSectionDivider || base.ClippingMask || configs_[i]) continue;
            for (size_t k = i + 1; k < layers_.size(); ++k) {
                const Layer& above = *layers_[k];
                if (above.IsSectionDivider || above.ParentId != base.ParentId || !above.ClippingMask || !configs_[k] ||
                    above.BlendMode != BlendMode::Normal || !(above.Opacity >= 1))
                    break;
                filterMasks_[i].push_back(k);
                asFilterMask_.insert(k);
            }
        }
    }

    void AppendLayer(std::string& xml, size_t index, int depth) {
        const Layer& layer = *layers_[index];
        if (asFilterMask_.contains(index) || !written_.insert(layer.Id).second) return;
        const std::string outer(static_cast<size_t>(6 + 4 * depth), ' ');
        const std::string inner(static_cast<size_t>(10 + 4 * depth), ' ');
        const std::optional<KraAdjustmentConfig>& config = configs_[index];
        const std::string nodeType = config ? "adjustmentlayer" : NodeType(layer);
        const bool passThrough = layer.BlendMode == BlendMode::PassThrough;
        xml += outer + "<layer name=\"" + EscapeXml(layer.Name) + "\" filename=\"layer" + std::to_string(index + 1) +
               "\" nodetype=\"" + nodeType + "\" visible=\"" + (layer.Visible ? "1" : "0") + "\" opacity=\"" +
               OpacityText(layer.Opacity) + "\" uuid=\"" + RandomUuid() + "\" compositeop=\"" +
               (passThrough ? "normal" : KraCompositeOpVocabulary::KritaIdForOrNormal(layer.BlendMode)) +
               "\" colorspacename=\"RGBA\" channeldepth=\"U8\" profile=\"" +
               std::string(KraColorProfile::BuiltInSrgbName) + "\" x=\"0\" y=\"0\" locked=\"" +
               LockedText(layer, nodeType == "paintlayer") + "\" collapsed=\"" + (layer.Collapsed ? "1" : "0") + "\"";
        const bool alphaLocked = (static_cast<int32_t>(layer.EffectiveLockFlags()) &
                                  static_cast<int32_t>(LayerLockFlags::Transparency)) != 0;
        if (nodeType == "paintlayer" && alphaLocked) xml += " channellockflags=\"1110\"";
        // The channels the layer blends into, in the order of the pixels
        // (blue, green, red, alpha); a clipped layer inherits the alpha of
        // what lies below it.
        if (layer.ClippingMask || layer.BlendChannels != Layer::AllBlendChannels)
            xml += " channelflags=\"" + ChannelFlags(layer) + "\"";
        if (config)
            xml += " filtername=\"" + config->FilterName + "\" filterversion=\"" +
                   std::to_string(config->FilterVersion) + "\"";
        // Krita draws a group that passes through without its mask: a masked
        // one whose layers draw alike apart is written as a group of its own.
        const bool apart = HasMask(layer) && !layer.MaskDisabled && KraPreparedLayers::DrawsAlikeApart(layers_, layer);
        if (layer.Type == LayerType::Group && passThrough && !apart) xml += " passthrough=\"1\"";
        if (const auto style = styleIds_.find(layer.Id); style != styleIds_.end())
            xml += " layerstyle=\"{" + style->second + "}\"";
        xml += ">\n";
        std::vector<size_t> children;
        for (size_t i = 0; i < layers_.size(); ++i)
            if (!layers_[i]->IsSectionDivider && layers_[i]->ParentId == layer.Id) children.push_back(i);
        // An adjustment layer's mask travels as its own pixel selection.
        const bool listedMask = HasMask(layer) && !config;
        const auto masks = filterMasks_.find(index);
        if (!children.empty() || listedMask || masks != filterMasks_.end()) {
            xml += inner + "<layers>\n";
            for (auto it = children.rbegin(); it != children.rend(); ++it) AppendLayer(xml, *it, depth + 1);
            if (masks != filterMasks_.end())
                for (auto it = masks->second.rbegin(); it != masks->second.rend(); ++it) {
                    const Layer& adjustment = *layers_[*it];
                    written_.insert(adjustment.Id);
                    xml += inner + "    <layer name=\"" + EscapeXml(adjustment.Name) + "\" filename=\"layer" +
                           std::to_string(*it + 1) + "\" nodetype=\"filtermask\" visible=\"" +
                           (adjustment.Visible ? "1" : "0") + "\" uuid=\"" + RandomUuid() + "\" filtername=\"" +
                           configs_[*it]->FilterName + "\" filterversion=\"" +
                           std::to_string(configs_[*it]->FilterVersion) + "\" x=\"0\" y=\"0\" locked=\"" +
                           LockedText(adjustment, false) + "\" />\n";
                }
            if (listedMask)
                xml += inner + "    <layer name=\"Transparency Mask\" filename=\"layer" + std::to_string(index + 1) +
                       "_mask\" nodetype=\"transparencymask\" visible=\"" + (layer.MaskDisabled ? "0" : "1") +
                       "\" opacity=\"255\" uuid=\"" + RandomUuid() +
                       "\" compositeop=\"normal\" colorspacename=\"GRAYA\" channeldepth=\"U8\" profile=\"" +
                       std::string(KraColorProfile::GrayName) + "\" x=\"0\" y=\"0\" />\n";
            xml += inner + "</layers>\n";
        }
        xml += outer + "</layer>\n";
    }

    // The layer's whole extent in canvas coordinates, so that pixels beyond
    // the canvas edge are kept too.
    std::vector<uint8_t> LayerTiles(const Layer& layer) const {
        // A text layer's pixels lie at its text's offset too.
        const auto [ox, oy] = layer.CanvasOrigin();
        const int64_t w = layer.Width;
        const uint64_t held = layer.Pixels.size();
        const std::array<uint8_t, 4> empty{};
        // The format has no fill opacity: it fades the layer's own pixels.
        const float fill = std::isnan(layer.FillOpacity) ? 1.0f : std::clamp(layer.FillOpacity, 0.0f, 1.0f);
        return EncodeTiles(
            4, ox, oy, ox + layer.Width, oy + layer.Height,
            [&, ox = ox, oy = oy](int64_t x, int64_t y, uint8_t* cell) {
                const uint64_t at = static_cast<uint64_t>((y - oy) * w + (x - ox)) * 4;
                if (at + 3 >= held) {
                    std::fill_n(cell, 4, 0);
                    return;
                }
                const uint8_t* p = layer.Pixels.data() + at;
                const uint8_t alpha = fill < 1 ? static_cast<uint8_t>(std::nearbyint(p[3] * fill)) : p[3];
                if (alpha == 0) {
                    std::fill_n(cell, 4, 0);
                    return;
                }
                cell[0] = p[2], cell[1] = p[1], cell[2] = p[0], cell[3] = alpha;
            },
            empty);
    }

    std::vector<uint8_t> WholeSelection() const {
        const std::array<uint8_t, 1> omitted{255};
        return EncodeTiles(
            1, 0, 0, width_, height_, [](int64_t, int64_t, uint8_t* cell) { cell[0] = 255; }, omitted);
    }

    // The mask over the canvas in the same coordinates as the pixels; tiles
    // that hold only the default value are left to the default pixel.
    std::vector<uint8_t> MaskTiles(const Layer& layer) const {
        const std::array<uint8_t, 1> omitted{layer.MaskDefaultColor};
        return EncodeTiles(
            1, 0, 0, width_, height_, [&](int64_t x, int64_t y, uint8_t* cell) { cell[0] = MaskAt(layer, x, y); },
            omitted);
    }

    const LayerList& layers_;
    int32_t width_;
    int32_t height_;
    std::string title_;
    bool hasSelection_;
    float ppi_;
    std::vector<std::optional<KraAdjustmentConfig>> configs_;
    std::set<uint64_t> written_;
    std::map<size_t, std::vector<size_t>> filterMasks_;
    std::set<size_t> asFilterMask_;
    PatternLibrary patterns_;
    std::vector<KraAslStyleSource> styles_;
    std::map<uint64_t, std::string> styleIds_;
    std::string manifest_;
};

std::string DocumentInfo(std::string_view title) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE document-info PUBLIC '-//KDE//DTD document-info 1.1//EN' "
           "'http://www.calligra.org/DTD/document-info-1.1.dtd'>\n"
           "<document-info xmlns=\"http://www.calligra.org/DTD/document-info\">\n"
           " <about>\n"
           "  <title>" +
           EscapeXml(title) +
           "</title>\n"
           "  <initial-creator>zamo</initial-creator>\n"
           "  <editing-cycles>1</editing-cycles>\n"
           "  <creation-date>2026-01-01T00:00:00</creation-date>\n"
           " </about>\n"
           "</document-info>\n";
}

// The layers with every effect that follows the document's global light
// turned to its angle, as the compositor draws it: Krita is given no global
// light of ours, and a layer drawn alone with its effects has none.
LayerList WithGlobalLightResolved(const LayerList& layers) {
    const float angle = CompositeOps::ResolveGlobalLightAngle(layers);
    LayerList resolved = layers;
    for (auto& layer : resolved) {
        if (std::none_of(layer->Effects.begin(), layer->Effects.end(),
                         [](const auto& e) { return e && e->UseGlobalLight(); }))
            continue;
        auto turned = Layer::CloneLayer(*layer);
        for (auto& effect : turned->Effects) {
            if (!effect || !effect->UseGlobalLight()) continue;
            auto fixed = effect->CloneWithAngle(angle);
            fixed->SetUseGlobalLight(false);
            effect = std::move(fixed);
        }
        layer = std::move(turned);
    }
    return resolved;
}

}  // namespace

std::string RandomUuid() {
    const uint64_t a = SystemRandomU64() >> 1;
    const uint64_t b = SystemRandomU64() >> 1;
    return "{" + Hex(a >> 32, 8) + "-" + Hex((a >> 16) & 0xFFFF, 4) + "-" + Hex(a & 0xFFFF, 4) + "-" + Hex(b >> 48, 4) +
           "-" + Hex(b & 0xFFFFFFFFFFFFull, 12) + "}";
}

std::vector<uint8_t> BuildKra(const LayerList& layers, int32_t width, int32_t height,
                              std::span<const uint8_t> composite, std::string_view title,
                              std::optional<std::span<const uint8_t>> documentSelectionMask, float ppi) {
    if (!(std::isfinite(ppi) && ppi > 0)) ppi = 72;
    const std::string name = IsNullOrWhiteSpace(title) ? "document" : std::string(title);
    const uint64_t area = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    if (documentSelectionMask && documentSelectionMask->size() != area)
        throw ArgumentError("Selection mask length " + std::to_string(documentSelectionMask->size()) +
                                " does not match canvas area " + std::to_string(area) + ".",
                            "documentSelectionMask");
    // Adjustments without a filter of their own travel as their result,
    // clipping bases in groups of their own.
    const LayerList prepared = KraPreparedLayers::Prepare(WithGlobalLightResolved(layers), width, height);
    Writer writer(prepared, width, height, name, documentSelectionMask.has_value(), ppi);
    const std::string maindoc = writer.Maindoc();
    // Encoded first: a composite or canvas the encoder refuses stops the
    // export before anything else is built.
    const std::vector<uint8_t> merged = ImageCodecs::EncodePng(composite, width, height);

    KraArchiveWriter zip;
    zip.Add("mimetype", std::string_view("application/x-krita"), false);
    zip.Add("maindoc.xml", maindoc);
    zip.Add("documentinfo.xml", DocumentInfo(name));
    zip.Add("mergedimage.png", merged);
    zip.Add("preview.png", merged);
    writer.WriteLayerEntries(zip);
    zip.Add(name + "/annotations/icc", KraColorProfile::BuiltInSrgbProfile());
    if (const std::optional<std::vector<uint8_t>> styles = writer.LayerStyles())
        zip.Add(name + "/annotations/layerstyles.asl", *styles);
    if (documentSelectionMask) {
        const std::span<const uint8_t> selection = *documentSelectionMask;
        const std::array<uint8_t, 1> omitted{0};
        zip.Add(
            name + "/layers/mask_selection.pixelselection",
            EncodeTiles(
                1, 0, 0, width, height,
                [&](int64_t x, int64_t y, uint8_t* cell) { cell[0] = selection[static_cast<size_t>(y * width + x)]; },
                omitted));
        zip.Add(name + "/layers/mask_selection.pixelselection.defaultpixel", std::vector<uint8_t>{0});
    }
    if (!writer.Manifest().empty())
        zip.Add("durv_sidecar_manifest.json", "{\"version\":1,\"entries\":[" + writer.Manifest() + "]}");
    return zip.Finish();
}

}  // namespace zamo::kra::KraExporter
