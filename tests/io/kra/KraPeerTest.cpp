#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <span>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "document/Contours.h"
#include "document/GradientStopOrder.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/KritaEffectSizes.h"
#include "fx/LayerEffectRenderer.h"
#include "io/CompositeDifference.h"
#include "io/ImageCodecs.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraExchange.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraGlowFit.h"
#include "io/kra/KraImporter.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraStyleObjects.h"
#include "io/kra/KraTextEdges.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdEffectFields.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "text/TextRenderer.h"

namespace zamo::kra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ScopedEffects {
public:
    ScopedEffects() { EffectRenderers::Install(LayerEffectRenderer::Shared()); }
    ~ScopedEffects() { EffectRenderers::Install(nullptr); }
};

using Difference = test::CompositeDifference;
using test::Compare;
using test::StyleObject;

// The shared PSD documents whose KRA exports are held against Krita's
// rendering of them (scripts/kra-peer).
constexpr const char* PeerDocuments[] = {
    "2layers.psd",
    "masks.psd",
    "masks2.psd",
    "masks3.psd",
    "clipping-mask.psd",
    "clipping-mask2.psd",
    "clip-adjustment.psd",
    "transparency/fill-opacity.psd",
    "fill_adjustments.psd",
    "adjustment-fillers.psd",
    "adjustment-mask.psd",
    "layer_effects.psd",
    "patterns.psd",
    "vector-mask.psd",
    "blend-and-clipping.psd",
    "group-clipping/group-clipping.psd",
    "gradient-fill.psd",
};

struct PeerDocument {
    std::string Name;
    LayerList Layers;
    int32_t Width = 0, Height = 0;
};

std::shared_ptr<Layer> Filled(const std::string& name, int32_t x, int32_t y, uint32_t w, uint32_t h, Rgba color,
                              uint64_t id) {
    Bytes pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(color.begin(), color.end(), pixels.begin() + i);
    auto layer = Layer::WithPixels(name, w, h, std::move(pixels), LayerType::Raster);
    layer->OffsetX = x, layer->OffsetY = y;
    layer->Id = id;
    return layer;
}

std::shared_ptr<LayerEffect> Effect(std::string_view kind) {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(std::string(kind));
    effect->SetEnabled(true);
    effect->SetOpacity(1);
    return effect;
}

// A red to blue gradient overlay of the style, placed so.
std::shared_ptr<LayerEffect> RedBlueOverlay(uint32_t type, float angle, float scale, float offsetX, float offsetY,
                                            bool aligned) {
    GradientDef gradient;
    gradient.ColorStops = {{0, {230, 40, 30, 255}}, {4096, {20, 60, 220, 255}}};
    gradient.GradientType = type;
    auto overlay = Effect("GradientOverlay");
    overlay->SetGradient(std::make_shared<const GradientDef>(gradient));
    overlay->SetAngle(angle);
    overlay->SetScale(scale);
    overlay->SetOffsetHorizontal(offsetX);
    overlay->SetOffsetVertical(offsetY);
    overlay->SetAlignWithLayer(aligned);
    return overlay;
}

// Documents built here for what the shared files do not show apart: a
// pattern's phase on layers whose pixels start away from their origin,
// text in an installed font, each effect alone on a plain shape, and
// adjustments clipped to a layer.
std::vector<PeerDocument> BuiltPeerDocuments() {
    std::vector<PeerDocument> documents;
    {
        // A pattern of one red texel and one blue, so that its phase shows.
        Bytes texels(8 * 8 * 4, 200);
        for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 255;
        std::copy_n(std::array<uint8_t, 4>{220, 0, 0, 255}.begin(), 4, texels.begin());
        std::copy_n(std::array<uint8_t, 4>{0, 0, 220, 255}.begin(), 4, texels.begin() + (3 * 8 + 5) * 4);
        const auto pattern = std::make_shared<const EffectPixelSource>(EffectPixelSource{texels, 8, 8});
        const auto overlay = [&](bool aligned) {
            auto effect = Effect("PatternOverlay");
            effect->SetPatternSource(pattern);
            effect->SetPatternName("Dots");
            effect->SetScale(100);
            effect->SetAlignWithLayer(aligned);
            return effect;
        };
        auto aligned = Filled("Aligned", 13, 21, 40, 40, {90, 90, 90, 255}, 2);
        aligned->Effects = {overlay(true)};
        auto unaligned = Filled("Unaligned", 70, 41, 40, 40, {90, 90, 90, 255}, 3);
        unaligned->Effects = {overlay(false)};
        // A mask that hides its first columns and rows.
        unaligned->Mask = Bytes(40 * 40, 255);
        for (size_t i = 0; i < unaligned->Mask->size(); ++i)
            if (i % 40 < 5 || i / 40 < 3) (*unaligned->Mask)[i] = 0;
        unaligned->MaskBounds = LayerMaskBounds{41, 70, 81, 110};
        // Twice the size, from an odd corner with a phase.
        auto scaled = Filled("Scaled", 3, 65, 60, 28, {90, 90, 90, 255}, 4);
        scaled->Effects = {overlay(true)};
        scaled->Effects[0]->SetScale(200);
        scaled->Effects[0]->SetOffsetHorizontal(1);
        documents.push_back({"built-pattern-phase",
                             {Filled("Back", 0, 0, 128, 96, {255, 255, 255, 255}, 1), aligned, unaligned, scaled},
                             128,
                             96});
    }
    {
        // A large pattern (each texel's red and green its column and row)
        // with phases at 100 % and 200 %, whose tiles hold the phase.
        Bytes texels(160 * 120 * 4, 255);
        for (size_t i = 0; i < 160 * 120; ++i) {
            const size_t x = i % 160, y = i / 160;
            texels[i * 4] = static_cast<uint8_t>(x * 255 / 159);
            texels[i * 4 + 1] = static_cast<uint8_t>(y * 255 / 119);
            texels[i * 4 + 2] = 0;
        }
        const auto pattern = std::make_shared<const EffectPixelSource>(EffectPixelSource{texels, 160, 120});
        LayerList layers{Filled("Back", 0, 0, 256, 256, {255, 255, 255, 255}, 1)};
        const float phases[][3] = {{0, 0, 200}, {1, 0, 200}, {2, 0, 200}, {3, 0, 200}, {4, 0, 200}, {0, 1, 200},
                                   {0, 2, 200}, {2, 1, 200}, {2, 1, 100}, {5, 3, 100}, {5, 3, 200}, {-2, 0, 200}};
        for (const auto& ph : phases) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto layer = Filled("L", (i % 4) * 60 + 5, (i / 4) * 60 + 5, 40, 40, {90, 90, 90, 255}, layers.size() + 1);
            auto effect = Effect("PatternOverlay");
            effect->SetPatternSource(pattern);
            effect->SetPatternName("Big");
            effect->SetScale(ph[2]);
            effect->SetOffsetHorizontal(ph[0]);
            effect->SetOffsetVertical(ph[1]);
            layer->Effects = {effect};
            layers.push_back(layer);
        }
        documents.push_back({"built-pattern-phases", std::move(layers), 256, 256});
    }
    {
        const text::TextRenderer renderer;
        LayerList layers{Filled("Back", 0, 0, 240, 200, {255, 255, 255, 255}, 1)};
        const auto add = [&](const std::string& words, float x, float y, float size, TextAlignment alignment,
                             float angle, TextFontStyle style) {
            TextData data;
            data.Text = words;
            data.Font = "DejaVu Sans";
            data.Size = size;
            data.Color = {20, 40, 160, 255};
            data.X = x, data.Y = y;
            data.Alignment = alignment;
            data.Angle = angle;
            data.FontStyle = style;
            auto layer = renderer.CreateTextLayer(data);
            layer->Name = words.substr(0, words.find('\n'));
            layer->Id = layers.size() + 1;
            layers.push_back(std::move(layer));
        };
        add("Left", 6, 4, 20, TextAlignment::Left, 0, TextFontStyle::Regular);
        add("Centred", 100, 36, 24, TextAlignment::Center, 0, TextFontStyle::Regular);
        add("Two\nlines", 140, 70, 16, TextAlignment::Right, 0, TextFontStyle::Regular);
        add("Turned", 30, 110, 22, TextAlignment::Left, 30, TextFontStyle::Regular);
        add("Bold", 140, 150, 26, TextAlignment::Left, 0, TextFontStyle::Bold);
        documents.push_back({"built-text", std::move(layers), 240, 200});
    }
    {
        // Text in a font that is not installed, which Krita would lay out
        // in one of its own: written as the pixels shown here, with a
        // pattern overlay (tiled from the corner of the text's pixels), and
        // a colour overlay under a mask.
        const text::TextRenderer renderer;
        Bytes texels(8 * 8 * 4, 200);
        for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 255;
        std::copy_n(std::array<uint8_t, 4>{220, 0, 0, 255}.begin(), 4, texels.begin());
        const auto pattern = std::make_shared<const EffectPixelSource>(EffectPixelSource{texels, 8, 8});
        LayerList layers{Filled("Back", 0, 0, 200, 90, {255, 255, 255, 255}, 1)};
        const auto add = [&](const std::string& words, float x, float y, std::shared_ptr<LayerEffect> effect) {
            TextData data;
            data.Text = words;
            data.Font = "NoSuchFontAnywhere-Bold";
            data.Size = 30;
            data.Color = {20, 40, 160, 255};
            data.X = x, data.Y = y;
            auto layer = renderer.CreateTextLayer(data);
            layer->Name = words;
            layer->Id = layers.size() + 1;
            layer->Effects = {std::move(effect)};
            layers.push_back(std::move(layer));
        };
        auto overlay = Effect("PatternOverlay");
        overlay->SetPatternSource(pattern);
        overlay->SetPatternName("Dot");
        overlay->SetScale(100);
        add("Tiled", 7, 5, overlay);
        auto color = Effect("ColorOverlay");
        color->SetColor({200, 30, 160, 255});
        color->SetOpacity(0.6f);
        add("Masked", 95, 45, color);
        layers.back()->Mask = Bytes(200 * 90, 255);
        for (size_t i = 0; i < layers.back()->Mask->size(); ++i)
            if (i % 200 < 120) (*layers.back()->Mask)[i] = 0;
        layers.back()->MaskBounds = LayerMaskBounds{0, 0, 90, 200};
        documents.push_back({"built-text-missing-font", std::move(layers), 200, 90});
    }
    {
        const int32_t cell = 80;
        LayerList layers{Filled("Back", 0, 0, 4 * cell, 3 * cell, {255, 255, 255, 255}, 1)};
        const auto add = [&](std::shared_ptr<LayerEffect> effect) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto layer = Filled(effect->Kind(), (i % 4) * cell + 20, (i / 4) * cell + 20, 40, 40, {60, 160, 90, 255},
                                layers.size() + 1);
            layer->Effects = {std::move(effect)};
            layers.push_back(std::move(layer));
        };
        const auto shadow = [](std::string_view kind) {
            auto effect = Effect(kind);
            effect->SetColor({0, 0, 0, 255});
            effect->SetOpacity(0.75f);
            effect->SetBlendMode(BlendMode::Multiply);
            effect->SetAngle(120);
            effect->SetDistance(6);
            effect->SetSize(6);
            return effect;
        };
        add(shadow("DropShadow"));
        add(shadow("InnerShadow"));
        const auto glow = [](std::string_view kind) {
            auto effect = Effect(kind);
            effect->SetColor({250, 220, 40, 255});
            effect->SetBlendMode(BlendMode::Screen);
            effect->SetSize(10);
            return effect;
        };
        add(glow("OuterGlow"));
        add(glow("InnerGlow"));
        auto bevel = Effect("BevelEmboss");
        bevel->SetSize(8);
        bevel->SetDepth(100);
        bevel->SetAngle(120);
        bevel->SetAltitude(30);
        add(bevel);
        auto satin = shadow("Satin");
        satin->SetAngle(19);
        satin->SetDistance(8);
        satin->SetSize(10);
        add(satin);
        auto color = Effect("ColorOverlay");
        color->SetColor({200, 30, 160, 255});
        add(color);
        auto stroke = Effect("Stroke");
        stroke->SetColor({200, 30, 30, 255});
        stroke->SetSize(4);
        stroke->SetPosition(StrokePosition::Outside);
        add(stroke);
        auto inside = Effect("Stroke");
        inside->SetColor({30, 30, 200, 255});
        inside->SetSize(4);
        inside->SetPosition(StrokePosition::Inside);
        add(inside);
        documents.push_back({"built-effects", std::move(layers), 4 * cell, 3 * cell});
    }
    {
        // Drop and inner shadows of a few sizes, which Krita blurs less (their
        // offset moves them alike in both).
        const int32_t cell = 100;
        LayerList layers{Filled("Back", 0, 0, 4 * cell, 2 * cell, {255, 255, 255, 255}, 1)};
        const float sizes[] = {3, 6, 12, 20};
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 4; ++column) {
                auto effect = Effect(row == 0 ? "DropShadow" : "InnerShadow");
                effect->SetColor({20, 0, 60, 255});
                effect->SetOpacity(0.8f);
                effect->SetBlendMode(BlendMode::Multiply);
                effect->SetAngle(120);
                effect->SetDistance(6);
                effect->SetSize(sizes[column]);
                auto layer = Filled(effect->Kind() + " " + FormatFloat(sizes[column]), column * cell + 25,
                                    row * cell + 25, 50, 50, {230, 190, 60, 255}, layers.size() + 1);
                layer->Effects = {std::move(effect)};
                layers.push_back(std::move(layer));
            }
        documents.push_back({"built-shadows", std::move(layers), 4 * cell, 2 * cell});
    }
    {
        // Hard drop and inner shadows whose offsets end in fractions of a
        // pixel, which Krita takes to whole pixels otherwise than this system.
        const int32_t cell = 40;
        const float angles[] = {0, 30, 60, 120, 150, 200, -45, -100};
        const float distances[] = {2.6f, 5, 7};
        LayerList layers{Filled("Back", 0, 0, 8 * cell, 6 * cell, {255, 255, 255, 255}, 1)};
        for (int32_t row = 0; row < 6; ++row)
            for (int32_t column = 0; column < 8; ++column) {
                auto effect = Effect(row < 3 ? "DropShadow" : "InnerShadow");
                effect->SetColor({20, 0, 60, 255});
                effect->SetBlendMode(BlendMode::Multiply);
                effect->SetAngle(angles[column]);
                effect->SetDistance(distances[row % 3]);
                effect->SetSize(0);
                auto layer = Filled("Shadow " + std::to_string(row * 8 + column), column * cell + 10, row * cell + 10,
                                    20, 20, {230, 190, 60, 255}, layers.size() + 1);
                layer->Effects = {std::move(effect)};
                layers.push_back(std::move(layer));
            }
        documents.push_back({"built-shadow-offsets", std::move(layers), 8 * cell, 6 * cell});
    }
    {
        // Inner glows of a few sizes, which Krita blurs less.
        const int32_t cell = 80;
        LayerList layers{Filled("Back", 0, 0, 4 * cell, cell, {255, 255, 255, 255}, 1)};
        const float sizes[] = {3, 6, 12, 20};
        for (int32_t column = 0; column < 4; ++column) {
            auto glow = Effect("InnerGlow");
            glow->SetColor({250, 220, 40, 255});
            glow->SetBlendMode(BlendMode::Screen);
            glow->SetSize(sizes[column]);
            auto layer = Filled("Glow " + FormatFloat(sizes[column]), column * cell + 10, 10, 60, 60,
                                {60, 160, 90, 255}, layers.size() + 1);
            layer->Effects = {std::move(glow)};
            layers.push_back(std::move(layer));
        }
        documents.push_back({"built-glows", std::move(layers), 4 * cell, cell});
    }
    {
        // Outer glows of a colour of a few sizes, which Krita blurs less;
        // and, apart, those Krita draws otherwise whatever their size: with
        // a spread or a narrow range (strengths past full wrap round to
        // clear beside the shape) and of a gradient (clear where its colours
        // near their end).
        const int32_t cell = 120;
        GradientDef yellowMagenta;
        yellowMagenta.ColorStops = {{0, {250, 220, 40, 255}}, {4096, {200, 30, 160, 255}}};
        const auto gradient = std::make_shared<const GradientDef>(yellowMagenta);
        struct Glow {
            float Size, Spread, Range;
            bool Gradient;
        };
        const auto document = [&](const std::string& name, std::initializer_list<Glow> glows) {
            const auto count = static_cast<int32_t>(glows.size());
            LayerList layers{Filled("Back", 0, 0, count * cell, cell, {255, 255, 255, 255}, 1)};
            for (const Glow& g : glows) {
                const int32_t i = static_cast<int32_t>(layers.size()) - 1;
                auto glow = Effect("OuterGlow");
                glow->SetColor({220, 60, 40, 255});
                if (g.Gradient) glow->SetGradient(gradient);
                glow->SetContour(Contours::LinearContour());
                glow->SetSize(g.Size);
                glow->SetSpread(g.Spread);
                glow->SetRange(g.Range);
                auto layer = Filled("Glow " + std::to_string(i), i * cell + 45, 45, 30, 30, {60, 160, 90, 255},
                                    layers.size() + 1);
                layer->Effects = {std::move(glow)};
                layers.push_back(std::move(layer));
            }
            documents.push_back({name, std::move(layers), count * cell, cell});
        };
        document("built-outer-glows",
                 {{3, 0, 50, false}, {6, 0, 50, false}, {12, 0, 50, false}, {20, 0, 50, false}, {32, 0, 50, false}});
        document("built-outer-glow-settings",
                 {{12, 30, 50, false}, {12, 0, 25, false}, {6, 0, 50, true}, {12, 0, 50, true}, {20, 0, 50, true}});
    }
    {
        // Strokes outside, inside and about the edge, which Krita draws a
        // pixel narrower.
        const int32_t cell = 60;
        LayerList layers{Filled("Back", 0, 0, 3 * cell, 3 * cell, {255, 255, 255, 255}, 1)};
        const struct {
            StrokePosition Position;
            float Sizes[3];
        } rows[] = {{StrokePosition::Outside, {2, 5, 9}},
                    {StrokePosition::Inside, {2, 5, 9}},
                    {StrokePosition::Center, {2, 4, 6}}};
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column) {
                auto stroke = Effect("Stroke");
                stroke->SetColor({40, 60, 200, 255});
                stroke->SetPosition(rows[row].Position);
                stroke->SetSize(rows[row].Sizes[column]);
                auto layer = Filled("Stroke " + std::to_string(row * 3 + column), column * cell + 15, row * cell + 15,
                                    30, 30, {220, 120, 40, 255}, layers.size() + 1);
                layer->Effects = {std::move(stroke)};
                layers.push_back(std::move(layer));
            }
        documents.push_back({"built-strokes", std::move(layers), 3 * cell, 3 * cell});
    }
    {
        // Two-stop gradient overlays, linear and reflected, at two angles and
        // reversed: where Krita starts and mirrors them, and how it runs
        // between the stops.
        const int32_t cell = 80;
        LayerList layers{Filled("Back", 0, 0, 4 * cell, 2 * cell, {255, 255, 255, 255}, 1)};
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 4; ++column) {
                GradientDef gradient;
                gradient.ColorStops = {{0, {230, 40, 30, 255}}, {4096, {20, 60, 220, 255}}};
                gradient.GradientType = row == 0 ? 0 : 3;
                auto overlay = Effect("GradientOverlay");
                overlay->SetGradient(std::make_shared<const GradientDef>(gradient));
                overlay->SetAngle(column % 2 == 0 ? 0 : 90);
                overlay->SetInvert(column >= 2);
                overlay->SetScale(100);
                auto layer = Filled("Gradient " + std::to_string(row * 4 + column), column * cell + 10, row * cell + 10,
                                    60, 60, {90, 90, 90, 255}, layers.size() + 1);
                layer->Effects = {std::move(overlay)};
                layers.push_back(std::move(layer));
            }
        documents.push_back({"built-gradients", std::move(layers), 4 * cell, 2 * cell});
    }
    {
        // Linear overlays on long, thin layers, where Krita's whole-pixel
        // ends turn the gradient: steep angles, a smaller scale, an offset,
        // a tall layer, one not aligned with its layer and a reflected one.
        const struct {
            float Angle, Scale, OffsetX, OffsetY;
            uint32_t Width, Height;
            bool Aligned = true;
            uint32_t Type = 0;
        } cells[] = {{87, 100, 0, 0, 200, 30}, {80, 100, 0, 0, 200, 30},        {60, 100, 0, 0, 200, 30},
                     {30, 100, 0, 0, 200, 30}, {87, 80, 0, 0, 200, 30},         {87, 100, 20, -10, 200, 30},
                     {3, 100, 0, 0, 30, 120},  {87, 100, 0, 0, 200, 30, false}, {87, 100, 0, 0, 200, 30, true, 3},
                     {-93, 100, 0, 0, 201, 31}};
        const int32_t cellWidth = 220, cellHeight = 140;
        LayerList layers{Filled("Back", 0, 0, 5 * cellWidth, 2 * cellHeight, {255, 255, 255, 255}, 1)};
        for (const auto& c : cells) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto overlay = RedBlueOverlay(c.Type, c.Angle, c.Scale, c.OffsetX, c.OffsetY, c.Aligned);
            auto layer = Filled("Thin " + std::to_string(i), (i % 5) * cellWidth + 10, (i / 5) * cellHeight + 10,
                                c.Width, c.Height, {90, 90, 90, 255}, layers.size() + 1);
            layer->Effects = {std::move(overlay)};
            layers.push_back(std::move(layer));
        }
        documents.push_back({"built-thin-gradients", std::move(layers), 5 * cellWidth, 2 * cellHeight});
    }
    {
        // Overlays moved across and down by their offsets: horizontal ones
        // across and at an angle, with a vertical offset, and a reflected one.
        const struct {
            float Angle, OffsetX, OffsetY;
            uint32_t Type = 0;
        } cells[] = {{0, -25, 0}, {0, -10, 0},  {0, -3, 0},  {0, 3, 0},   {0, 10, 0},    {0, 25, 0},
                     {30, 15, 0}, {30, 15, 10}, {90, 20, 0}, {0, 10, -7}, {0, 10, 0, 3}, {-120, -15, 5}};
        const int32_t cell = 90;
        LayerList layers{Filled("Back", 0, 0, 6 * cell, 2 * cell, {255, 255, 255, 255}, 1)};
        for (const auto& c : cells) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto overlay = RedBlueOverlay(c.Type, c.Angle, 100, c.OffsetX, c.OffsetY, true);
            auto layer = Filled("Offset " + std::to_string(i), (i % 6) * cell + 10, (i / 6) * cell + 15, 70, 60,
                                {90, 90, 90, 255}, layers.size() + 1);
            layer->Effects = {std::move(overlay)};
            layers.push_back(std::move(layer));
        }
        documents.push_back({"built-gradient-offsets", std::move(layers), 6 * cell, 2 * cell});
    }
    {
        // Gradients in the other styles and effects: angle and diamond
        // overlays, gradient strokes and gradient glows.
        const int32_t cell = 80;
        LayerList layers{Filled("Back", 0, 0, 4 * cell, 4 * cell, {255, 255, 255, 255}, 1)};
        const auto gradient = [](std::vector<GradientColorStop> colors, std::vector<GradientTransparencyStop> opacities,
                                 uint32_t type) {
            GradientDef g;
            g.ColorStops = std::move(colors);
            g.TransparencyStops = std::move(opacities);
            g.GradientType = type;
            return std::make_shared<const GradientDef>(std::move(g));
        };
        const std::vector<GradientColorStop> redBlue = {{0, {230, 40, 30, 255}}, {4096, {20, 60, 220, 255}}};
        const auto add = [&](std::shared_ptr<LayerEffect> effect) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto layer = Filled(effect->Kind() + " " + std::to_string(i), (i % 4) * cell + 16, (i / 4) * cell + 16, 48,
                                48, {90, 90, 90, 255}, layers.size() + 1);
            layer->Effects = {std::move(effect)};
            layers.push_back(std::move(layer));
        };
        const auto overlay = [&](GradientPtr g, float angle, bool reverse) {
            auto effect = Effect("GradientOverlay");
            effect->SetGradient(std::move(g));
            effect->SetAngle(angle);
            effect->SetInvert(reverse);
            effect->SetScale(100);
            return effect;
        };
        add(overlay(gradient(redBlue, {}, 2), 0, false));
        add(overlay(gradient(redBlue, {}, 2), 90, false));
        add(overlay(gradient(redBlue, {}, 2), 30, true));
        add(overlay(gradient(redBlue, {}, 4), 0, false));
        const auto stroke = [&](uint32_t type, float angle, bool reverse) {
            auto effect = Effect("Stroke");
            effect->SetFillType(StrokeFillType::Gradient);
            effect->SetPosition(StrokePosition::Outside);
            effect->SetSize(8);
            effect->SetGradient(gradient(redBlue, {}, type));
            effect->SetAngle(angle);
            effect->SetInvert(reverse);
            effect->SetScale(100);
            effect->SetAlignWithLayer(true);
            return effect;
        };
        add(stroke(0, 0, false));
        add(stroke(3, 0, false));
        add(stroke(3, 90, true));
        add(stroke(2, 0, false));
        const auto glow = [&](std::string_view kind, int32_t source) {
            auto effect = Effect(kind);
            effect->SetGradient(gradient({{0, {250, 220, 40, 255}}, {4096, {200, 30, 160, 255}}}, {}, 0));
            effect->SetColor({250, 220, 40, 255});
            // As files hold them (this system draws a gradient inner glow
            // without one otherwise).
            effect->SetContour(Contours::LinearContour());
            effect->SetSize(12);
            effect->SetSource(source);
            return effect;
        };
        add(glow("OuterGlow", 0));
        add(glow("InnerGlow", 0));
        add(glow("InnerGlow", 1));
        documents.push_back({"built-gradient-styles", std::move(layers), 4 * cell, 3 * cell});
        // Overlays whose stops start and end inside, opacities apart from
        // the colours and a reflected one: how Krita pairs and draws the
        // stops, and those of a file of its own.
        layers = {Filled("Back", 0, 0, 4 * cell, 2 * cell, {255, 255, 255, 255}, 1)};
        add(overlay(gradient({{1024, {230, 40, 30, 255}}, {3072, {20, 60, 220, 255}}}, {}, 0), 0, false));
        add(overlay(gradient(redBlue, {{0, 255}, {2048, 40}, {4096, 255}}, 0), 0, false));
        add(overlay(gradient({{0, {230, 40, 30, 255}}, {1500, {40, 200, 60, 255}}, {4096, {20, 60, 220, 255}}},
                             {{0, 255}, {4096, 60}}, 0),
                    90, false));
        add(overlay(gradient(redBlue, {{1024, 255}, {3072, 30}}, 0), 0, false));
        add(overlay(gradient(redBlue, {}, 3), 0, false));
        documents.push_back({"built-gradient-stops", std::move(layers), 4 * cell, 2 * cell});
    }
    {
        // Inner glows of one size under each of their settings: precise,
        // choked, of a narrow range and from the centre.
        const int32_t cell = 80;
        LayerList layers{Filled("Back", 0, 0, 5 * cell, cell, {255, 255, 255, 255}, 1)};
        for (int32_t column = 0; column < 5; ++column) {
            auto glow = Effect("InnerGlow");
            glow->SetColor({250, 220, 40, 255});
            glow->SetBlendMode(BlendMode::Screen);
            glow->SetSize(12);
            if (column == 1) glow->SetTechnique(Technique::ChiselHard);
            if (column == 2) glow->SetChoke(50);
            if (column == 3) glow->SetRange(20);
            if (column == 4) glow->SetSource(1);
            auto layer = Filled("Glow " + std::to_string(column), column * cell + 10, 10, 60, 60, {60, 160, 90, 255},
                                layers.size() + 1);
            layer->Effects = {std::move(glow)};
            layers.push_back(std::move(layer));
        }
        documents.push_back({"built-inner-glows", std::move(layers), 5 * cell, cell});
        // Chokes and ranges at two sizes: how Krita splits a glow's size
        // between its hard part and its blur, and where it starts over.
        const struct {
            float Size, Choke, Range;
        } chokes[] = {{12, 25, 50}, {12, 50, 50}, {12, 75, 50}, {20, 25, 50}, {20, 50, 50},
                      {20, 75, 50}, {12, 0, 35},  {12, 0, 20},  {20, 0, 35},  {20, 0, 20}};
        layers = {Filled("Back", 0, 0, 5 * cell, 2 * cell, {255, 255, 255, 255}, 1)};
        for (const auto& c : chokes) {
            const int32_t i = static_cast<int32_t>(layers.size()) - 1;
            auto glow = Effect("InnerGlow");
            glow->SetColor({250, 220, 40, 255});
            glow->SetBlendMode(BlendMode::Screen);
            glow->SetSize(c.Size);
            glow->SetChoke(c.Choke);
            glow->SetRange(c.Range);
            auto layer = Filled("Glow " + std::to_string(i), (i % 5) * cell + 10, (i / 5) * cell + 10, 60, 60,
                                {60, 160, 90, 255}, layers.size() + 1);
            layer->Effects = {std::move(glow)};
            layers.push_back(std::move(layer));
        }
        documents.push_back({"built-glow-chokes", std::move(layers), 5 * cell, 2 * cell});
    }
    {
        // Bevels and embosses on a square and a disc, of a few sizes, depths,
        // altitudes and softenings: how Krita lights the face and the slopes;
        // and bevels of one size softened by 1 to 16 pixels, beside a
        // softened disc, outer bevel and emboss: how far its softening
        // reaches.
        struct Cell {
            BevelStyle Style;
            float Size, Depth, Altitude, Soften;
            bool Disc;
        };
        const auto build = [](const char* name, std::span<const Cell> cells, int32_t columns) {
            const int32_t cell = 80, rows = (static_cast<int32_t>(cells.size()) + columns - 1) / columns;
            LayerList layers{Filled("Back", 0, 0, columns * cell, rows * cell, {255, 255, 255, 255}, 1)};
            for (const auto& c : cells) {
                const int32_t i = static_cast<int32_t>(layers.size()) - 1;
                auto layer = Filled("Bevel " + std::to_string(i), (i % columns) * cell + 20, (i / columns) * cell + 20,
                                    40, 40, {60, 160, 90, 255}, layers.size() + 1);
                if (c.Disc)
                    for (int32_t y = 0; y < 40; ++y)
                        for (int32_t x = 0; x < 40; ++x)
                            if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) > 19.5 * 19.5)
                                layer->Pixels[(static_cast<size_t>(y) * 40 + x) * 4 + 3] = 0;
                auto bevel = Effect("BevelEmboss");
                bevel->SetStyle(c.Style);
                bevel->SetSize(c.Size);
                bevel->SetDepth(c.Depth);
                bevel->SetAngle(120);
                bevel->SetAltitude(c.Altitude);
                bevel->SetSoften(c.Soften);
                layer->Effects = {std::move(bevel)};
                layers.push_back(std::move(layer));
            }
            return PeerDocument{name, std::move(layers), columns * cell, rows * cell};
        };
        const Cell bevels[] = {
            {BevelStyle::InnerBevel, 8, 100, 30, 0, false}, {BevelStyle::InnerBevel, 8, 100, 30, 0, true},
            {BevelStyle::InnerBevel, 4, 100, 30, 0, false}, {BevelStyle::InnerBevel, 14, 100, 30, 0, false},
            {BevelStyle::InnerBevel, 8, 300, 30, 0, false}, {BevelStyle::InnerBevel, 8, 50, 30, 0, false},
            {BevelStyle::InnerBevel, 8, 100, 60, 0, false}, {BevelStyle::InnerBevel, 8, 100, 90, 0, false},
            {BevelStyle::InnerBevel, 8, 100, 30, 4, false}, {BevelStyle::OuterBevel, 8, 100, 30, 0, false},
            {BevelStyle::OuterBevel, 8, 100, 30, 0, true},  {BevelStyle::Emboss, 8, 100, 30, 0, false},
            {BevelStyle::Emboss, 8, 100, 30, 0, true},      {BevelStyle::PillowEmboss, 8, 100, 30, 0, false},
            {BevelStyle::InnerBevel, 8, 100, 10, 0, false}, {BevelStyle::InnerBevel, 20, 100, 30, 0, true}};
        documents.push_back(build("built-bevels", bevels, 4));
        const Cell softenings[] = {
            {BevelStyle::InnerBevel, 8, 100, 30, 1, false},  {BevelStyle::InnerBevel, 8, 100, 30, 2, false},
            {BevelStyle::InnerBevel, 8, 100, 30, 3, false},  {BevelStyle::InnerBevel, 8, 100, 30, 6, false},
            {BevelStyle::InnerBevel, 8, 100, 30, 10, false}, {BevelStyle::InnerBevel, 8, 100, 30, 16, false},
            {BevelStyle::InnerBevel, 8, 100, 30, 4, true},   {BevelStyle::OuterBevel, 8, 100, 30, 4, false},
            {BevelStyle::Emboss, 8, 100, 30, 4, false}};
        documents.push_back(build("built-bevel-softenings", softenings, 3));
    }
    {
        // Adjustments clipped to a masked layer (filtering it alone, not the
        // background around it), and one over a second layer's clipped
        // paint, which it filters with that paint.
        const auto adjustment = [](const std::string& name, uint64_t id, Adjustment settings) {
            auto layer = Layer::NewTransparent(name, 64, 48);
            layer->Id = id;
            layer->Adjustment = std::move(settings);
            layer->ClippingMask = true;
            return layer;
        };
        Adjustment hue;
        hue.Kind = AdjustmentKind::HueSaturation;
        hue.Hue = 120, hue.Saturation = 20;
        Adjustment brighter;
        brighter.Kind = AdjustmentKind::BrightnessContrast;
        brighter.Brightness = 40, brighter.Contrast = 25;
        auto base = Filled("Base", 6, 6, 30, 24, {200, 60, 40, 255}, 2);
        base->Mask = Bytes(30 * 24, 255);
        for (size_t i = 0; i < base->Mask->size(); ++i)
            if (i % 30 < 8) (*base->Mask)[i] = 0;
        base->MaskBounds = LayerMaskBounds{6, 6, 30, 36};
        auto clipped = Filled("Clipped", 40, 20, 10, 10, {40, 90, 200, 255}, 6);
        clipped->ClippingMask = true;
        documents.push_back(
            {"built-clipped-adjustments",
             {Filled("Back", 0, 0, 64, 48, {240, 240, 230, 255}, 1), base, adjustment("Hue", 3, hue),
              adjustment("Brighter", 4, brighter), Filled("Second", 34, 14, 24, 26, {90, 160, 60, 255}, 5), clipped,
              adjustment("Brighter 2", 7, brighter)},
             64,
             48});
    }
    {
        // Colour overlays of clipping bases: one whose interior blends as a
        // group without its clipped layers draws under them, one of the
        // default flags over them, and the clipped layers' own overlays.
        const auto overlay = [](Rgba color, float opacity) {
            auto effect = Effect("ColorOverlay");
            effect->SetColor(color);
            effect->SetOpacity(opacity);
            return effect;
        };
        LayerList layers{Filled("Back", 0, 0, 72, 40, {255, 255, 255, 255}, 1)};
        for (const bool interior : {true, false}) {
            const int32_t x = interior ? 4 : 40;
            const auto id = static_cast<uint64_t>(layers.size() + 1);
            auto base = Filled(interior ? "Interior base" : "Base", x, 4, 20, 20, {90, 90, 90, 255}, id);
            base->Effects = {overlay({30, 60, 230, 255}, 0.5f)};
            base->BlendInteriorAsGroup = interior;
            auto clipped =
                Filled(interior ? "Interior clipped" : "Clipped", x + 8, 12, 20, 20, {40, 160, 60, 255}, id + 1);
            clipped->ClippingMask = true;
            clipped->Effects = {overlay({230, 30, 30, 255}, 0.75f)};
            layers.push_back(std::move(base));
            layers.push_back(std::move(clipped));
        }
        documents.push_back({"built-clipped-overlays", std::move(layers), 72, 40});
    }
    return documents;
}

// Each top-level layer of the document alone over its bottom layer, named
// after the document, the layer's place and its name ("document-3-Stroke"),
// so that what Krita draws apart can be told layer by layer.
std::vector<PeerDocument> LayersAlone(const PeerDocument& document) {
    std::vector<PeerDocument> alone;
    if (document.Layers.empty()) return alone;
    for (size_t i = 1; i < document.Layers.size(); ++i) {
        const auto& layer = document.Layers[i];
        if (layer->IsSectionDivider || layer->Type == LayerType::Group || layer->ParentId || layer->ClippingMask)
            continue;
        std::string name = document.Name + "-" + std::to_string(i) + "-" + layer->Name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; },
            '_');
        alone.push_back({name, {document.Layers[0], layer}, document.Width, document.Height});
    }
    return alone;
}

// Every peer document exports and comes back with its layers. With
// ZAMO_KRA_PEER_OUT set, each export and our composite of the document are
// kept there (name.kra, name.png) for Krita to render; with
// ZAMO_KRA_PEER_ALONE naming a document too, its layers alone are
// (LayersAlone) instead, each with its own pixels on the canvas beside
// (name.layer.png).
TEST(KraPeerTest, PeerDocumentsExportAndComeBack) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    std::vector<PeerDocument> documents = BuiltPeerDocuments();
    for (const char* name : PeerDocuments) {
        const PsdImportResult psd =
            psd::PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / name, uint64_t{1} << 31));
        std::string stem = fs::path(name).replace_extension().string();
        std::replace(stem.begin(), stem.end(), '/', '_');
        documents.push_back({stem, psd.Layers, psd.CanvasWidth, psd.CanvasHeight});
    }
    const char* keep = std::getenv("ZAMO_KRA_PEER_OUT");
    if (const char* alone = std::getenv("ZAMO_KRA_PEER_ALONE")) {
        const auto found =
            std::find_if(documents.begin(), documents.end(), [&](const PeerDocument& d) { return d.Name == alone; });
        ASSERT_NE(found, documents.end()) << alone;
        documents = LayersAlone(*found);
    }
    for (const PeerDocument& document : documents) {
        SCOPED_TRACE(document.Name);
        const int32_t w = document.Width, h = document.Height;
        const Bytes composite = CompositeOps::CompositeTiled(document.Layers, {}, w, h);
        MemorySink sink;
        KraExchange().SaveKraToStream(document.Layers, w, h, composite, "document", sink, std::nullopt);
        const Bytes kra = sink.Take();
        const KraImportResult back = KraImporter::ImportKraDocumentFromBytes(kra);
        // Clipping bases may come back inside groups of their own.
        std::vector<std::string> written, read;
        for (const auto& layer : document.Layers)
            if (!layer->IsSectionDivider && layer->Type != LayerType::Group) written.push_back(layer->Name);
        for (const auto& layer : back.Layers)
            if (layer->Type != LayerType::Group) read.push_back(layer->Name);
        EXPECT_EQ(read, written);
        EXPECT_EQ(back.CanvasWidth, w);
        const Bytes again = CompositeOps::CompositeTiled(back.Layers, {}, w, h);
        const Difference d = Compare(again, composite);
        std::printf("%-36s %7.2f %7.2f%%\n", document.Name.c_str(), d.Mean, 100 * d.FarShare);
        if (!keep) continue;
        AtomicWriteFile(fs::path(keep) / (document.Name + ".kra"), kra);
        AtomicWriteFile(fs::path(keep) / (document.Name + ".png"), ImageCodecs::EncodePng(composite, w, h));
        AtomicWriteFile(fs::path(keep) / (document.Name + ".back.png"), ImageCodecs::EncodePng(again, w, h));
        if (!std::getenv("ZAMO_KRA_PEER_ALONE")) continue;
        auto own = Layer::CloneLayer(*document.Layers.back());
        own->Effects.clear(), own->Opacity = 1, own->FillOpacity = 1, own->Mask.reset();
        own->BlendMode = BlendMode::Normal;
        AtomicWriteFile(fs::path(keep) / (document.Name + ".layer.png"),
                        ImageCodecs::EncodePng(CompositeOps::CompositeTiled({own}, {}, w, h), w, h));
    }
}

// Krita draws a clipped filter layer over what its base does not cover too
// (a box of tinted pixels about a text): the run of adjustments clipped
// right above a layer is written as that layer's filter masks, which filter
// its pixels alone; an adjustment above clipped paint stays a filter layer.
TEST(KraPeerTest, ClippedAdjustmentsAreFilterMasksOfTheirLayer) {
    const std::vector<PeerDocument> documents = BuiltPeerDocuments();
    const auto document = std::find_if(documents.begin(), documents.end(),
                                       [](const PeerDocument& d) { return d.Name == "built-clipped-adjustments"; });
    ASSERT_NE(document, documents.end());
    MemorySink sink;
    KraExchange().SaveKraToStream(document->Layers, document->Width, document->Height,
                                  Bytes(static_cast<size_t>(document->Width * document->Height) * 4, 255), "document",
                                  sink, std::nullopt);
    const Bytes file = sink.Take();
    const Bytes bytes = KraArchiveReader(file).Read("maindoc.xml", 1 << 20);
    const std::string maindoc(bytes.begin(), bytes.end());
    const auto nodeType = [&](const std::string& name) {
        const size_t at = maindoc.find("<layer name=\"" + name + "\"");
        if (at == std::string::npos) return std::string();
        const size_t type = maindoc.find("nodetype=\"", at) + 10;
        return maindoc.substr(type, maindoc.find('"', type) - type);
    };
    EXPECT_EQ(nodeType("Hue"), "filtermask");
    EXPECT_EQ(nodeType("Brighter"), "filtermask");
    EXPECT_EQ(nodeType("Brighter 2"), "adjustmentlayer");
    // Inside the base's own list, the later one (which filters last) first.
    const size_t base = maindoc.find("<layer name=\"Base\" filename=\"layer2\"");
    ASSERT_NE(base, std::string::npos);
    EXPECT_LT(base, maindoc.find("<layer name=\"Brighter\""));
    EXPECT_LT(maindoc.find("<layer name=\"Brighter\""), maindoc.find("<layer name=\"Hue\""));
}

// Krita tiles a pattern overlay from minus the corner of its layer's
// pixels that are not clear, moved by the overlay's phase in hundredths of
// the tile, and reads not its alignment: the pattern written is moved so
// that, tiled so without a phase (none is written), each texel falls where
// it lies here, for layers away from the canvas origin, with a
// phase, a clear margin or a scale (one that makes whole tiles written as
// the tile drawn here, at 100 %); read back, the overlay draws alike.
TEST(KraPeerTest, PatternOverlaysAreTiledWhereKritaTilesThem) {
    const ScopedEffects effects;
    constexpr int32_t W = 70, H = 40;
    // A 5 x 3 pattern of distinct texels, so that any shift shows.
    Bytes texels;
    for (uint8_t i = 0; i < 15; ++i) texels.insert(texels.end(), {static_cast<uint8_t>(i * 17), 40, 200, 255});
    const auto source = std::make_shared<const EffectPixelSource>(EffectPixelSource{texels, 5, 3});
    const struct {
        float X, Y, PhaseX, PhaseY;
        int32_t Margin;
        float Scale;
    } cases[] = {{0, 0, 0, 0, 0, 100}, {13, 21, 0, 0, 0, 100}, {7, 4, 3, -2, 0, 100}, {9, 2, 1, 1, 3, 100},
                 {6, 5, 0, 0, 0, 50},  {6, 5, 0, 0, 0, 200},   {3, 7, 1, 0, 1, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " phase " << c.PhaseX << "," << c.PhaseY << " margin "
                                        << c.Margin << " scale " << c.Scale);
        auto back = Layer::WithPixels("Back", W, H, Bytes(static_cast<size_t>(W * H) * 4, 255), LayerType::Raster);
        back->Id = 1;
        Bytes pixels(30 * 20 * 4, 0);
        for (int32_t y = c.Margin; y < 20; ++y)
            for (int32_t x = c.Margin; x < 30; ++x) std::fill_n(pixels.begin() + (y * 30 + x) * 4, 4, 120);
        auto layer = Layer::WithPixels("Patterned", 30, 20, std::move(pixels), LayerType::Raster);
        layer->Id = 2, layer->OffsetX = c.X, layer->OffsetY = c.Y;
        auto overlay = std::make_shared<LayerEffect>();
        overlay->SetKind("PatternOverlay");
        overlay->SetEnabled(true);
        overlay->SetOpacity(1);
        overlay->SetScale(c.Scale);
        overlay->SetPatternName("Ramp");
        overlay->SetPatternSource(source);
        overlay->SetOffsetHorizontal(c.PhaseX), overlay->SetOffsetVertical(c.PhaseY);
        layer->Effects = {overlay};
        const LayerList layers{back, layer};
        MemorySink sink;
        KraExchange().SaveKraToStream(layers, W, H, Bytes(static_cast<size_t>(W * H) * 4, 255), "document", sink,
                                      std::nullopt);
        const Bytes file = sink.Take();

        const KraArchiveReader archive(file);
        const std::vector<uint8_t> asl = archive.Read("document/annotations/layerstyles.asl", 1 << 20);
        const uint32_t section = uint32_t{asl[8]} << 24 | uint32_t{asl[9]} << 16 | uint32_t{asl[10]} << 8 | asl[11];
        const auto written = psd::PsdFillLayers::ParsePatternCollection(std::span(asl).subspan(12, section));
        ASSERT_EQ(written.size(), 1u);
        // Krita filters a scaled pattern otherwise: a scale that makes
        // whole tiles is written as the tile drawn here, at 100 %.
        const bool whole = c.Scale == 100 || c.Scale == 200;
        if (whole) {
            ASSERT_EQ(written[0].Width, static_cast<int32_t>(5 * c.Scale / 100));
            ASSERT_EQ(written[0].Height, static_cast<int32_t>(3 * c.Scale / 100));
            // Canvas pixel p takes texel p + ink corner in Krita; here the
            // overlay draws the pattern from the layer's offset and phase.
            const int32_t inkX = static_cast<int32_t>(c.X) + c.Margin, inkY = static_cast<int32_t>(c.Y) + c.Margin;
            const Bytes ours = EffectPipeline::GeneratePatternOverlay(
                Bytes(static_cast<size_t>(W * H), 255), W, H, source.get(), c.Scale, 0, c.X + c.PhaseX, c.Y + c.PhaseY);
            const auto tw = static_cast<int32_t>(written[0].Width), th = static_cast<int32_t>(written[0].Height);
            for (int32_t py = inkY; py < inkY + 2 * th; ++py)
                for (int32_t px = inkX; px < inkX + 2 * tw; ++px) {
                    const size_t theirs = static_cast<size_t>(((py + inkY) % th) * tw + (px + inkX) % tw) * 4;
                    const size_t at = static_cast<size_t>(py * W + px) * 4;
                    EXPECT_EQ((Rgba{written[0].Rgba[theirs], written[0].Rgba[theirs + 1], written[0].Rgba[theirs + 2]}),
                              (Rgba{ours[at], ours[at + 1], ours[at + 2]}))
                        << px << "," << py;
                }
        }
        const Bytes before = CompositeOps::CompositeTiled(layers, {}, W, H);
        const Bytes after =
            CompositeOps::CompositeTiled(KraImporter::ImportKraDocumentFromBytes(file).Layers, {}, W, H);
        int worst = 0;
        for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::abs(before[i] - after[i]));
        EXPECT_LE(worst, 1);
    }
}

// Krita lays an aligned linear overlay between whole-pixel ends about its
// layer's centre pixel (as it draws thin-gradients), moved by the whole
// pixels of its vertical offset (as it drew overlays moved by tenths of a
// pixel) and across by its horizontal one (as it draws gradient-offsets):
// the placement written is the one whose ends, about that pixel moved
// across by the whole pixels of the horizontal offset and down by whole
// pixels, lie nearest this system's over the layer's pixels. On long, thin
// layers, where Krita's rounding of the overlay's own placement turned it
// by a degree, its overlay comes nearer ours (moved by 20 % across and 10 %
// up, 32 % of the pixels were far, now 15 %). Where that brings it within
// half the distance, the stops are written between the places Krita's
// whole-pixel ends lie at along ours, so that Krita draws them where they
// lie here (Krita itself drew the 87 and 80 degree overlays of
// thin-gradients with 4.1 and 1.7 % of their pixels far, now none, and the
// two-stop overlays of gradients 0.66 levels apart, now 0.10): here none
// lies far at 80 and 87 degrees, 22 and 21 % before. The ends are written at
// whole degrees, as Krita lays them: the 87 degree overlay of a 600 x 60 text
// between ends 4 pixels across and 76 down (written at 86.9 degrees, as the
// ends' own direction, Krita laid it at 86 and 6 across; Krita then drew
// layer_effects' gradient overlay word with 2,661 pixels far, now 135).
TEST(KraPeerTest, AlignedOverlaysAreWrittenWhereKritaLaysThemNearestOurs) {
    using KraGradientPlacement::Placement;
    const ScopedEffects effects;
    const struct {
        Placement Own;
        uint32_t Width, Height;
        double Far;
        bool Moved = true;
        bool Spanned = false;
    } cases[] = {
        {{80, 100, 0, 0}, 200, 30, 0.01, true, true},     {{87, 80, 0, 0}, 200, 30, 0.01, true, true},
        {{3, 100, 0, 0}, 30, 120, 0.01, true, true},      {{87, 100, 0, 0}, 200, 30, 0.01, true, true},
        {{87, 100, 20, -10}, 200, 30, 0.01, true, true},  {{0, 100, 0, 0}, 48, 48, 0, true, true},
        {{30, 100, 3.34f, 0}, 30, 120, 0.01, true, true}, {{-93, 100, 0, 0}, 201, 31, 0.01, true, true},
        {{87, 100, 0, 0}, 600, 60, 0.01, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Own.Angle << " " << c.Own.Scale << " " << c.Own.OffsetHorizontal << " "
                                        << c.Width << "x" << c.Height);
        auto layer = Filled("Thin", 0, 0, c.Width, c.Height, {90, 90, 90, 255}, 1);
        GradientDef gradient;
        gradient.ColorStops = {{0, {230, 40, 30, 255}}, {4096, {20, 60, 220, 255}}};
        auto overlay = Effect("GradientOverlay");
        overlay->SetGradient(std::make_shared<const GradientDef>(gradient));
        overlay->SetAlignWithLayer(true);
        layer->Effects = {overlay};
        // The stops between 0 and 1 drawn over the span (both ends held).
        const auto draw = [&](const Placement& p, KraGradientPlacement::Span span = {}) {
            GradientDef spanned = gradient;
            for (size_t k = 0; k < 2; ++k)
                spanned.ColorStops[k].Location = static_cast<uint32_t>(std::lround(
                    std::clamp((static_cast<double>(k) - span.First) / (span.Last - span.First), 0.0, 1.0) * 4096));
            overlay->SetGradient(std::make_shared<const GradientDef>(spanned));
            overlay->SetAngle(p.Angle), overlay->SetScale(p.Scale);
            overlay->SetOffsetHorizontal(p.OffsetHorizontal), overlay->SetOffsetVertical(p.OffsetVertical);
            layer->EffectCache.Invalidate();
            return CompositeOps::CompositeTiled({layer}, {}, static_cast<int32_t>(c.Width),
                                                static_cast<int32_t>(c.Height));
        };
        const PixelRect box{0, 0, static_cast<int32_t>(c.Width), static_cast<int32_t>(c.Height)};
        const Placement written = KraGradientPlacement::AsKritaDraws(c.Own, box, box);
        const KraGradientPlacement::Span span = KraGradientPlacement::LinearSpan(c.Own, box, box);
        EXPECT_EQ(span != KraGradientPlacement::Span{}, c.Spanned);
        // Krita moves an overlay by whole percents alone.
        if (c.Moved) {
            EXPECT_EQ(written.OffsetHorizontal, std::round(written.OffsetHorizontal));
            EXPECT_EQ(written.OffsetVertical, std::round(written.OffsetVertical));
        }
        const Bytes ours = draw(c.Own);
        const Difference krita = Compare(draw(KraGradientPlacement::AsDrawnHere(written, box, box), span), ours);
        const Difference before = Compare(draw(KraGradientPlacement::AsDrawnHere(c.Own, box, box)), ours);
        EXPECT_LE(krita.FarShare, c.Far);
        if (c.Moved)
            EXPECT_LT(krita.Mean, before.Mean);
        else
            EXPECT_EQ(written, c.Own);
    }
}

// Krita moves an overlay by the whole percent nearest its offsets (halves
// up), cut towards zero to whole pixels: given 0.5, 0.7 and 1 % of a 200
// pixel wide layer it moved a level overlay 2 pixels across, given 0.25 or
// -0.5 % none, -0.75 % 2 pixels back, 3.34 % of a 30 pixel wide layer none.
// It lays it at the whole degrees of its angle, cut towards zero: on a 600 x
// 60 layer it drew 86.2, 86.5 and 86.9 degrees alike at every scale, 87.3
// and 87.6 as 87. An overlay of a Krita file is read so.
TEST(KraPeerTest, KritaOverlaysMoveByWholePercentsOfWholePixels) {
    using KraGradientPlacement::Placement;
    const struct {
        Placement Given, Moved;
        PixelRect Box;
    } cases[] = {
        {{0, 100, 0.5f, 0}, {0, 100, 1, 0}, {0, 0, 200, 30}},
        {{0, 100, 0.7f, 0}, {0, 100, 1, 0}, {0, 0, 200, 30}},
        {{0, 100, 0.25f, 0}, {0, 100, 0, 0}, {0, 0, 200, 30}},
        {{0, 100, -0.5f, 0}, {0, 100, 0, 0}, {0, 0, 200, 30}},
        {{0, 100, -0.75f, 0}, {0, 100, -1, 0}, {0, 0, 200, 30}},
        {{3, 100, 3.34f, 0}, {3, 100, 0, 0}, {0, 0, 30, 120}},
        {{3, 127, 10.4f, 0}, {3, 127, 10, 0}, {0, 0, 30, 120}},
        {{87, 100, 0, -6.6f}, {87, 100, 0, -7}, {0, 0, 200, 30}},
        {{87, 100, 0, 3.4f}, {87, 100, 0, 0}, {0, 0, 200, 30}},
        // At the whole degrees of its angle, cut towards zero.
        {{86.9f, 123.33f, 0, 0}, {86, 123.33f, 0, 0}, {0, 0, 600, 60}},
        {{87.6f, 140, 0, 0}, {87, 140, 0, 0}, {0, 0, 600, 60}},
        {{-93.7f, 100, 0, 0}, {-93, 100, 0, 0}, {0, 0, 201, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Given.Angle << " " << c.Given.OffsetHorizontal << " "
                                        << c.Given.OffsetVertical);
        EXPECT_EQ(KraGradientPlacement::AsDrawnHere(c.Given, c.Box, c.Box),
                  KraGradientPlacement::AsDrawnHere(c.Moved, c.Box, c.Box));
    }
    EXPECT_NE(KraGradientPlacement::AsDrawnHere({0, 100, 1, 0}, {0, 0, 200, 30}, {0, 0, 200, 30}),
              KraGradientPlacement::AsDrawnHere({0, 100, 0, 0}, {0, 0, 200, 30}, {0, 0, 200, 30}));
    EXPECT_NE(KraGradientPlacement::AsDrawnHere({86, 120, 0, 0}, {0, 0, 600, 60}, {0, 0, 600, 60}),
              KraGradientPlacement::AsDrawnHere({87, 120, 0, 0}, {0, 0, 600, 60}, {0, 0, 600, 60}));
}

// A steep linear overlay of a long, thin layer is given the stops drawn
// between the places Krita's whole-pixel ends lie at along ours: read back
// as Krita reads it (without the placement and stops kept for this system)
// and laid between those ends, it draws as ours does, where the stops as
// they are drew a fifth of the pixels far.
TEST(KraPeerTest, SteepOverlaysOfThinLayersAreGivenTheirStopsWhereKritasEndsLie) {
    using KraGradientPlacement::Placement;
    const ScopedEffects effects;
    const int32_t w = 200, h = 30;
    auto layer = Filled("Thin", 0, 0, w, h, {90, 90, 90, 255}, 1);
    layer->Effects = {RedBlueOverlay(0, 87, 100, 0, 0, true)};
    const Bytes ours = CompositeOps::CompositeTiled({layer}, {}, w, h);
    const Bytes file = KraExporter::BuildKra({layer}, w, h, ours, "d", std::nullopt);
    Bytes asl = KraArchiveReader(file).Read("d/annotations/layerstyles.asl", 1 << 24);
    for (const std::string_view key : {std::string_view(KraGradientPlacement::OwnPlacementKey),
                                       std::string_view(KraGradientSmoothing::OwnGradientKey)})
        for (auto at = std::search(asl.begin(), asl.end(), key.begin(), key.end()); at != asl.end();
             at = std::search(at, asl.end(), key.begin(), key.end()))
            *(at + 4) = 'X';
    const std::vector<KraAslStyleEntry> read = KraEffectReader::ParseAslStyles(asl);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_TRUE(read[0].OwnPlacements.empty());
    const auto& written = read[0].Effects.at(0);
    const PixelRect box{0, 0, w, h};
    const Placement here = KraGradientPlacement::AsDrawnHere(
        {written->Angle(), written->Scale(), written->OffsetHorizontal(), written->OffsetVertical()}, box, box);
    const auto drawn = [&](const GradientPtr& gradient) {
        auto krita = Layer::CloneLayer(*layer);
        auto overlay = written->CloneWithAngle(here.Angle);
        overlay->SetScale(here.Scale);
        overlay->SetOffsetHorizontal(here.OffsetHorizontal), overlay->SetOffsetVertical(here.OffsetVertical);
        overlay->SetGradient(gradient);
        krita->Effects = {overlay};
        return Compare(CompositeOps::CompositeTiled({krita}, {}, w, h), ours);
    };
    EXPECT_LE(drawn(written->Gradient()).FarShare, 0.01);
    EXPECT_GT(drawn(layer->Effects[0]->Gradient()).FarShare, 0.1);
}

// Krita draws a reflected overlay again, mirrored, past its ends (as it drew
// one moved 10 % across on a 70 x 60 layer: 3 % of the pixels far, now
// none), where this system holds its last colour: one whose ends lie inside
// its layer's pixels is written stretched past them, its stops drawn nearer
// its middle by as much, so that Krita draws no mirrored part and the rest
// as here; its own placement and stops are kept beside for reading back. One
// whose ends lie at the edges is written as it is.
TEST(KraPeerTest, ReflectedOverlaysEndingInsideTheirLayerAreStretchedPastIt) {
    using KraGradientPlacement::Placement;
    const ScopedEffects effects;
    const struct {
        Placement Own;
        uint32_t Width, Height;
        bool Reverse, Stretched;
    } cases[] = {
        {{0, 100, 10, 0}, 70, 60, false, true}, {{0, 100, 10, 0}, 70, 60, true, true},
        {{0, 60, 0, 0}, 60, 60, false, true},   {{-120, 100, -15, 5}, 70, 60, false, true},
        {{0, 100, 0, 0}, 60, 60, false, false}, {{87, 100, 0, 0}, 200, 30, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Own.Angle << " " << c.Own.Scale << " " << c.Own.OffsetHorizontal << " "
                                        << c.Reverse);
        GradientDef own;
        own.ColorStops = {{0, {230, 40, 30, 255}}, {1500, {40, 200, 60, 255}}, {4096, {20, 60, 220, 255}}};
        own.TransparencyStops = {{0, 255}, {4096, 120}};
        own.GradientType = 3;
        auto overlay = Effect("GradientOverlay");
        overlay->SetAlignWithLayer(true);
        overlay->SetInvert(c.Reverse);
        const auto draw = [&](const Placement& p, const GradientDef& gradient) {
            auto layer = Filled("Reflected", 0, 0, c.Width, c.Height, {90, 90, 90, 255}, 1);
            auto effect = overlay->CloneWithAngle(p.Angle);
            effect->SetGradient(std::make_shared<const GradientDef>(gradient));
            effect->SetScale(p.Scale);
            effect->SetOffsetHorizontal(p.OffsetHorizontal), effect->SetOffsetVertical(p.OffsetVertical);
            layer->Effects = {effect};
            return std::make_pair(layer, CompositeOps::CompositeTiled({layer}, {}, static_cast<int32_t>(c.Width),
                                                                      static_cast<int32_t>(c.Height)));
        };
        const auto [layer, ours] = draw(c.Own, own);
        const Bytes file = KraExporter::BuildKra({layer}, static_cast<int32_t>(c.Width), static_cast<int32_t>(c.Height),
                                                 ours, "d", std::nullopt);
        // What Krita is given.
        const Bytes asl = KraArchiveReader(file).Read("d/annotations/layerstyles.asl", 1 << 24);
        const uint32_t patterns = uint32_t{asl[8]} << 24 | uint32_t{asl[9]} << 16 | uint32_t{asl[10]} << 8 | asl[11];
        // Past the patterns, the count of styles and the first's length.
        psd::SliceCursor cursor(asl, 12 + patterns + 4 + 4 + 4);
        psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
        cursor.ReadU32();
        const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
        const psd::DescriptorStructure& written = *styl.Child("Lefx")->Child("GrFl");
        const auto number = [&](const psd::DescriptorStructure& d, const char* key) {
            return static_cast<float>(d.Get<psd::UnitFloatStructure>(key)->Value);
        };
        const Placement given{number(written, "Angl"), number(written, "Scl "), number(*written.Child("Ofst"), "Hrzn"),
                              number(*written.Child("Ofst"), "Vrtc")};
        const PixelRect box{0, 0, static_cast<int32_t>(c.Width), static_cast<int32_t>(c.Height)};
        EXPECT_GT(KraGradientPlacement::ReflectedReach(c.Own, box), c.Stretched ? 1.05 : 0.95);
        // Pixels less than one past an end draw alike; Krita's half span is
        // at least half the layer's shorter side.
        EXPECT_LE(KraGradientPlacement::ReflectedReach(given, box), 1 + 2.0 / std::min(c.Width, c.Height));
        EXPECT_EQ(given.Scale > c.Own.Scale, c.Stretched);
        // Laid by Krita no further turned than its own placement is (at 87
        // degrees on a 200 x 30 layer that is 86.2 degrees, what is written
        // 87.0).
        const auto turn = [&](const Placement& p) {
            return std::abs(KraGradientPlacement::AsDrawnHere(p, box, box).Angle - c.Own.Angle);
        };
        EXPECT_LE(turn(given), turn(c.Own) + 1e-3f);
        if (c.Own.Angle == 87) {
            EXPECT_LT(turn(given), 0.1f);
        }
        // Out from the middle, what Krita is given runs as this system's
        // overlay does, its last colour held past its own ends.
        const auto sorted = [](GradientDef g) {
            return *GradientStopOrder::SortedForSampling(std::make_shared<const GradientDef>(std::move(g)));
        };
        const GradientDef drawn =
            sorted(KraGradientSmoothing::AsDrawnHere(psd::DescriptorAccessors::ParseGradientFromEntries(written)));
        const GradientDef mine = sorted(own);
        const double stretch = KraGradientPlacement::SpanForKrita(c.Own, 3, box, box).Last;
        int worst = 0;
        for (int i = 0; i <= 400; ++i) {
            const double u = stretch * i / 400;
            const auto at = [&](double t) { return static_cast<float>(c.Reverse ? 1 - t : t); };
            const Rgba a = EffectGenerators::SampleGradient(mine, at(std::min(u, 1.0)));
            const Rgba b = EffectGenerators::SampleGradient(drawn, at(u / stretch));
            const uint8_t oa = EffectGenerators::SampleGradientTransparency(mine, at(std::min(u, 1.0)));
            const uint8_t ob = EffectGenerators::SampleGradientTransparency(drawn, at(u / stretch));
            for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
            worst = std::max(worst, std::abs(oa - ob));
        }
        EXPECT_LE(worst, 2);
        // Read back, the overlay has its own placement and stops.
        const KraImportResult back = KraImporter::ImportKraDocumentFromBytes(file);
        const LayerEffect& read = *back.Layers.at(0)->Effects.at(0);
        EXPECT_EQ((Placement{read.Angle(), read.Scale(), read.OffsetHorizontal(), read.OffsetVertical()}), c.Own);
        EXPECT_EQ(read.Gradient()->ColorStops, own.ColorStops);
        EXPECT_EQ(read.Invert(), c.Reverse);
    }
}

// A 40 x 40 green square in the middle of a clear 64 x 64 layer, with the
// glow.
constexpr int32_t GlowSide = 64;

std::shared_ptr<Layer> Glowing(std::shared_ptr<LayerEffect> glow, uint32_t side = GlowSide) {
    Bytes pixels(static_cast<size_t>(side) * side * 4, 0);
    const uint32_t from = (side - 40) / 2;
    for (uint32_t y = from; y < from + 40; ++y)
        for (uint32_t x = from; x < from + 40; ++x) {
            uint8_t* px = pixels.data() + (static_cast<size_t>(y) * side + x) * 4;
            px[0] = 60, px[1] = 160, px[2] = 90, px[3] = 255;
        }
    auto layer = Layer::WithPixels("Glow", side, side, std::move(pixels), LayerType::Raster);
    layer->Id = 2;
    layer->Effects = {std::move(glow)};
    return layer;
}

// A glow's parameters as its object holds them (its gradient apart).
KraGlowFit::Glow GlowIn(const psd::DescriptorStructure& d) {
    const auto value = [&](const char* key) {
        const auto* v = d.Get<psd::UnitFloatStructure>(key);
        EXPECT_TRUE(v) << key;
        return v ? static_cast<float>(v->Value) : 0.0f;
    };
    return {value("blur"), value("Ckmt"), d.Get<psd::UnitFloatStructure>("Inpr") ? value("Inpr") : 0,
            value("Opct") / 100, nullptr};
}

// The layer with its glow drawn as Krita draws it when given k (as a Krita
// file's glow is read).
Bytes DrawnAsKrita(const Layer& layer, const KraGlowFit::Glow& k, int32_t side) {
    auto krita = Layer::CloneLayer(layer);
    const LayerEffect& own = *layer.Effects[0];
    auto glow = own.CloneWithAngle(own.Angle());
    glow->SetKritaGlow(true);
    if (own.Kind() == "InnerGlow") glow->SetTechnique(Technique::Smooth), glow->SetChoke(k.Spread);
    if (own.Kind() == "OuterGlow") glow->SetSpread(k.Spread);
    glow->SetSize(KritaEffectSizes::AsDrawnHere(own.Kind(), k.Size));
    glow->SetRange(k.Range);
    glow->SetOpacity(k.Opacity);
    if (k.Gradient)
        glow->SetGradient(std::make_shared<const GradientDef>(KraGradientSmoothing::AsDrawnHere(*k.Gradient)));
    krita->Effects = {glow};
    return CompositeOps::CompositeTiled({krita}, {}, side, side);
}

// Krita blurs a glow as a sampled Gaussian, splits a choke into whole
// pixels strengthened tenfold, starts the strength over past the range,
// draws every inner glow softly and runs a gradient glow along its softer
// glow: our glows are written with the parameters (and a gradient's stops)
// whose glow, as Krita draws it on the layer, lies closest to ours. On a
// choked, a narrow, a precise, a spread and a gradient glow the written
// ones are those the fit finds, differ from the glow's own, draw fewer
// pixels far from ours than its own would, and the glow reopens here with
// its own, drawn as before to the byte, and is given Krita the same again.
TEST(KraPeerTest, OurGlowsAreWrittenWithTheParametersKritaDrawsClosestAndReopenAsTheyWere) {
    const ScopedEffects effects;
    GradientDef yellowMagenta;
    yellowMagenta.ColorStops = {{0, {250, 220, 40, 255}}, {4096, {200, 30, 160, 255}}};
    const struct {
        const char* What;
        const char* Kind;
        float Size, Spread, Range;
        bool Precise, Gradient;
        // The share of the pixels far from ours with the glow's own
        // parameters that the fitted ones leave at most.
        double Left;
        // Given as a gradient whose opacity carries the strength (a narrow
        // range's steep fall drawn so lies far from ours where Krita places
        // its pixels a little off).
        bool Faded;
    } cases[] = {
        {"choked inner glow", "InnerGlow", 12, 50, 50, false, false, 0.5, true},
        {"inner glow of a narrow range", "InnerGlow", 12, 0, 20, false, false, 0.9, false},
        {"precise inner glow", "InnerGlow", 12, 0, 50, true, false, 0.6, true},
        {"spread outer glow", "OuterGlow", 12, 30, 50, false, false, 0.5, true},
        {"inner gradient glow", "InnerGlow", 12, 0, 50, false, true, 0.25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto glow = Effect(c.Kind);
        glow->SetColor({250, 220, 40, 255});
        glow->SetBlendMode(BlendMode::Screen);
        glow->SetSize(c.Size);
        c.Kind == std::string_view("InnerGlow") ? glow->SetChoke(c.Spread) : glow->SetSpread(c.Spread);
        glow->SetRange(c.Range);
        if (c.Precise) glow->SetTechnique(Technique::ChiselHard);
        if (c.Gradient) {
            glow->SetGradient(std::make_shared<const GradientDef>(yellowMagenta));
            glow->SetContour(Contours::LinearContour());
        }
        const auto layer = Glowing(glow);
        const KraGlowFit::Glow own = KraGlowFit::Of(*glow);
        const std::optional<KraGlowFit::Glow> fitted =
            KraGlowFit::AsKritaDraws(*glow, layer->Pixels, GlowSide, GlowSide);
        ASSERT_TRUE(fitted);
        const Bytes ours = CompositeOps::CompositeTiled({layer}, {}, GlowSide, GlowSide);
        const Bytes kra = KraExporter::BuildKra({layer}, GlowSide, GlowSide, ours, "d", std::nullopt);

        const char* key = c.Kind == std::string_view("InnerGlow") ? "IrGl" : "OrGl";
        const psd::DescriptorStructure written = StyleObject(kra, key);
        KraGlowFit::Glow given = GlowIn(written);
        EXPECT_EQ(given.Size, fitted->Size);
        EXPECT_EQ(given.Spread, fitted->Spread);
        EXPECT_EQ(given.Range, fitted->Range);
        EXPECT_FLOAT_EQ(given.Opacity, fitted->Opacity);
        EXPECT_FALSE(given.Size == own.Size && given.Spread == own.Spread && given.Range == own.Range &&
                     given.Opacity == own.Opacity && !c.Gradient);
        if (c.Gradient || c.Faded) {
            ASSERT_TRUE(fitted->Gradient);
        }
        EXPECT_EQ(fitted->Gradient && !fitted->Gradient->TransparencyStops.empty(), c.Faded);
        if (fitted->Gradient) {
            // A gradient glow's stops moved, or a gradient whose opacity
            // carries the strength; one that is not opaque throughout ends
            // clear, as Krita draws its end where the glow does not reach.
            const GradientDef drawn = psd::DescriptorAccessors::ParseGradientFromEntries(written);
            EXPECT_EQ(drawn.ColorStops, fitted->Gradient->ColorStops);
            EXPECT_NE(drawn.ColorStops, yellowMagenta.ColorStops);
            if (!fitted->Gradient->TransparencyStops.empty()) {
                EXPECT_EQ(drawn.TransparencyStops, fitted->Gradient->TransparencyStops);
                EXPECT_EQ(drawn.TransparencyStops.back().Opacity, 0);
            }
            given.Gradient = fitted->Gradient;
        }
        const psd::DescriptorStructure* kept = written.Child(KraGlowRange::OwnGlowKey);
        ASSERT_TRUE(kept);
        EXPECT_EQ(std::string(kept->ClassId.begin(), kept->ClassId.end()), KraGlowRange::OwnGlowClass);

        const double fit = Compare(DrawnAsKrita(*layer, given, GlowSide), ours).FarShare;
        const double plain = Compare(DrawnAsKrita(*layer, own, GlowSide), ours).FarShare;
        EXPECT_LT(fit, plain * c.Left) << plain;

        const KraImportResult reopened = KraImporter::ImportKraDocumentFromBytes(kra);
        ASSERT_EQ(reopened.Layers.size(), 1u);
        ASSERT_EQ(reopened.Layers[0]->Effects.size(), 1u);
        const LayerEffect& again = *reopened.Layers[0]->Effects[0];
        EXPECT_FALSE(again.KritaGlow());
        const KraGlowFit::Glow back = KraGlowFit::Of(again);
        EXPECT_FLOAT_EQ(back.Size, own.Size);
        EXPECT_EQ(back.Spread, own.Spread);
        EXPECT_EQ(back.Range, own.Range);
        EXPECT_EQ(back.Opacity, own.Opacity);
        if (c.Gradient) {
            EXPECT_EQ(again.Gradient()->ColorStops, yellowMagenta.ColorStops);
        } else {
            EXPECT_EQ(again.Gradient(), nullptr);
            EXPECT_EQ(again.Color(), glow->Color());
        }
        EXPECT_EQ(CompositeOps::CompositeTiled(reopened.Layers, {}, GlowSide, GlowSide), ours);
        // Saved again, it is given Krita the same parameters.
        const Bytes resaved = KraExporter::BuildKra(reopened.Layers, GlowSide, GlowSide, ours, "d", std::nullopt);
        EXPECT_EQ(GlowIn(StyleObject(resaved, key)),
                  (KraGlowFit::Glow{given.Size, given.Spread, given.Range, given.Opacity, nullptr}));
    }
}

// Glows the fit does not judge are written with their own parameters, as
// before: one of a Krita file (drawn as Krita draws it already), a disabled
// one, one on a clear layer and one on a layer past the pixels the fit
// draws on.
TEST(KraPeerTest, GlowsTheFitDoesNotJudgeKeepTheirOwnParameters) {
    const ScopedEffects effects;
    const auto choked = [] {
        auto glow = Effect("InnerGlow");
        glow->SetColor({250, 220, 40, 255});
        glow->SetSize(12);
        glow->SetChoke(50);
        return glow;
    };
    const struct {
        const char* What;
        std::function<void(Layer&, LayerEffect&)> Change;
        uint32_t Side = GlowSide;
    } cases[] = {
        {"from Krita", [](Layer&, LayerEffect& e) { e.SetKritaGlow(true); }},
        {"disabled", [](Layer&, LayerEffect& e) { e.SetEnabled(false); }},
        {"on a clear layer", [](Layer& l, LayerEffect&) { std::fill(l.Pixels.begin(), l.Pixels.end(), 0); }},
        {"on a large layer", [](Layer& l, LayerEffect&) { std::fill(l.Pixels.begin(), l.Pixels.end(), 255); }, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto layer = Glowing(choked(), c.Side);
        c.Change(*layer, *layer->Effects[0]);
        EXPECT_EQ(KraGlowFit::AsKritaDraws(*layer->Effects[0], layer->Pixels, c.Side, c.Side), std::nullopt);
    }
    const auto large = Glowing(choked(), 400);
    std::fill(large->Pixels.begin(), large->Pixels.end(), 255);
    const Bytes kra = KraExporter::BuildKra({large}, 400, 400, Bytes(400 * 400 * 4, 0), "d", std::nullopt);
    const psd::DescriptorStructure written = StyleObject(kra, "IrGl");
    EXPECT_EQ(GlowIn(written), KraGlowFit::Of(*large->Effects[0]));
    EXPECT_EQ(written.Child(KraGlowRange::OwnGlowKey), nullptr);
}

Bytes KritaFile(const std::string& name) { return ReadFileBytes(fs::path(ZAMO_TEST_DATA_DIR) / "kra" / name, 1 << 24); }

// One line per layer, bottom first: its depth in the tree, kind and name.
std::vector<std::string> Tree(const LayerList& layers) {
    std::map<uint64_t, const Layer*> byId;
    for (const auto& layer : layers) byId[layer->Id] = layer.get();
    std::vector<std::string> lines;
    for (const auto& layer : layers) {
        int depth = 0;
        for (const Layer* at = layer.get(); at->ParentId && byId.contains(*at->ParentId); at = byId[*at->ParentId])
            ++depth;
        const char* kind = layer->Type == LayerType::Group    ? "group"
                           : layer->Type == LayerType::Vector ? "vector"
                           : layer->Type == LayerType::Text   ? "text"
                                                              : "paint";
        lines.push_back(std::to_string(depth) + " " + kind + (layer->Mask ? "+mask" : "") + " " + layer->Name);
    }
    return lines;
}

// Files Krita wrote (tests/data/kra) open with Krita's layer tree, its
// masks and the notes of what cannot be drawn.
TEST(KraPeerTest, KritaWrittenFilesOpenWithTheirTree) {
    const struct {
        const char* Name;
        std::vector<std::string> Tree;
        std::vector<std::string> Notes;
    } cases[] = {
        {"shapes", {"0 vector Vector Layer"}, {}},
        {"opacity-fill", {"0 paint Color Fill 1"}, {}},
        // Pattern fills draw the pattern the file carries.
        {"pattern-fills",
         {"0 paint Background", "0 paint Rectangle 1", "0 paint Rectangle 1 copy", "0 paint Rectangle 1 copy 2",
          "0 paint Rectangle 1 copy 3", "0 paint Rectangle 1 copy 4", "0 paint Rectangle 1 copy 5",
          "0 paint Rectangle 1 copy 6", "0 paint Rectangle 1 copy 7", "0 paint Rectangle 1 copy 8",
          "0 paint Rectangle 1 copy 9"},
         {}},
        // A gradient fill; Krita keeps a group's mask as a mask.
        {"masks3",
         {"0 paint Background", "1 paint Rounded Rectangle 1", "0 group+mask Group 1"},
         {"kra.mask.pass-through:Group 1"}},
        {"clipping-mask3", {"0 paint Background", "1 paint Rectangle 1", "0 group Group 1", "0 paint Rectangle 2"}, {}},
        {"mask-density-vectormask",
         {"0 paint Background", "0 paint+mask Layer 1", "0 paint+mask Layer 1 copy", "0 paint+mask Layer 1 copy 2",
          "0 paint+mask Layer 1 copy 3"},
         {}},
        // Filter masks come back as adjustments clipped to their layer,
        // right above it, in the order they filter.
        {"clipped-adjustments",
         {"0 paint Back", "1 paint+mask Base", "1 paint Hue", "1 paint Brighter", "0 group Base", "1 paint Second",
          "1 paint Clipped", "1 paint Brighter 2", "0 group Second"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(KritaFile(c.Name + std::string(".kra")));
        EXPECT_EQ(Tree(result.Layers), c.Tree);
        for (const auto& layer : result.Layers)
            if (layer->Adjustment) {
                EXPECT_TRUE(layer->ClippingMask) << layer->Name;
            }
        std::vector<std::string> notes;
        for (const auto& layer : result.Layers)
            if (layer->ImportNotes) notes.insert(notes.end(), layer->ImportNotes->begin(), layer->ImportNotes->end());
        EXPECT_EQ(notes, c.Notes);
    }
}

Bytes CompositeOf(const KraImportResult& result) {
    return CompositeOps::CompositeTiled(result.Layers, {}, result.CanvasWidth, result.CanvasHeight);
}

// Effects that follow the document's global light are drawn at its angle,
// whatever angle they hold: they are written at it, and a layer faded
// under its effects is drawn at it too, so that the file reopens drawn as
// the document is (a bevel and a shadow at the stale 120 degrees lay 31 %
// of the pixels apart).
TEST(KraPeerTest, EffectsFollowingTheGlobalLightAreWrittenAtItsAngle) {
    const ScopedEffects effects;
    auto back = Filled("Back", 0, 0, 80, 40, {255, 255, 255, 255}, 1);
    back->HasGlobalLightAngle = true, back->GlobalLightAngle = 45;
    auto beveled = Filled("Bevel", 6, 6, 28, 28, {60, 160, 90, 255}, 2);
    auto bevel = Effect("BevelEmboss");
    bevel->SetSize(6), bevel->SetDepth(100), bevel->SetAltitude(30), bevel->SetAngle(120);
    bevel->SetUseGlobalLight(true);
    beveled->Effects = {bevel};
    auto faded = Filled("Faded", 46, 6, 28, 28, {200, 60, 40, 255}, 3);
    faded->FillOpacity = 0.5f;
    auto shadow = Effect("DropShadow");
    shadow->SetColor({0, 0, 0, 255}), shadow->SetAngle(120), shadow->SetDistance(5), shadow->SetSize(2);
    shadow->SetUseGlobalLight(true);
    faded->Effects = {shadow};
    const LayerList layers{back, beveled, faded};
    const Bytes ours = CompositeOps::CompositeTiled(layers, {}, 80, 40);
    const KraImportResult reopened =
        KraImporter::ImportKraDocumentFromBytes(KraExporter::BuildKra(layers, 80, 40, ours, "d", std::nullopt));
    const auto found =
        std::find_if(reopened.Layers.begin(), reopened.Layers.end(), [](const auto& l) { return l->Name == "Bevel"; });
    ASSERT_NE(found, reopened.Layers.end());
    ASSERT_EQ((*found)->Effects.size(), 1u);
    EXPECT_FLOAT_EQ((*found)->Effects[0]->Angle(), 45);
    const Difference d = Compare(CompositeOf(reopened), ours);
    EXPECT_LE(d.FarShare, 0.001);
    // The document's layers keep their own effects.
    EXPECT_FLOAT_EQ(bevel->Angle(), 120);
    EXPECT_TRUE(shadow->UseGlobalLight());
}

// Files Krita wrote open drawn as Krita draws them: name.krita.png beside
// each is Krita's own rendering of it (scripts/kra-peer render). The
// gradient fills run from a point by angle and distance, reversed, to an
// end given from their start, and repeated forwards and back and forth;
// Krita draws gradients from a table of steps, a few levels off a smooth
// ramp, which shows most where they repeat. Pattern overlays are moved by
// their phase in hundredths of their tile (pattern-phase) and start from
// their layer's corner within the pattern's own size (pattern-fills); pattern
// fills draw the pattern the file carries, scaled, moved and turned. Krita blurs a
// shadow and an inner glow less than this system does at the same size
// (shadows, glows), moves a shadow by whole pixels of its own
// (shadow-offsets) and draws a stroke a pixel narrower (strokes). A glow's
// strength starts over past its range, which leaves the corners of an inner
// glow of range 50 % unlit (glows) and draws rings at narrower ranges
// (glow-ranges); an inner glow's gradient runs as an outer glow's, and a
// diamond overlay draws linear (gradient-glows). It blurs
// an outer glow as it blurs a shadow (outer-glows). Krita draws no mask on a
// pass-through group (masks3): the mask comes switched off. A layer style's
// gradient runs straight between its stops, clear before the first
// (gradient-stops); an aligned linear or reflected overlay runs between
// whole-pixel ends about the centre pixel of its layer's box
// (thin-gradients). Krita lights a bevel's face as a highlight whatever the
// altitude and its slopes in flat bands, an outer bevel's face too
// (bevels), and bevels a layer along its own bounds (bevel-bounds). An outer gradient glow's strength follows its
// softer glow, short of its size off a corner (outer-glow-settings). It blurs a satin less too (effects), and gives a
// choked glow's hard part less of its size (glow-chokes). With ZAMO_KRA_PEER_IN set, the Krita-written files of that
// folder open too, and our composite of each is kept beside it as name.zamo.png for scripts/kra-peer to hold against
// Krita's.
TEST(KraPeerTest, KritaWrittenFilesDrawAsKritaDrawsThem) {
    const ScopedEffects effects;
    const struct {
        const char* Name;
        double Mean;
        double FarShare = 0.01;
    } cases[] = {{"shapes", 2},
                 {"opacity-fill", 2},
                 {"clipping-mask3", 2},
                 {"mask-density-vectormask", 2},
                 {"clipped-adjustments", 2},
                 // A base's own overlay lies under the layers inheriting its
                 // alpha (drawn over them it was 2.92 levels apart).
                 {"clipped-overlays", 0.5},
                 {"masks3", 2},
                 {"pattern-phase", 1},
                 {"pattern-fills", 0.5},
                 {"shadows", 1},
                 {"strokes", 1},
                 {"shadow-offsets", 0.5},
                 {"glows", 0.5},
                 {"glow-ranges", 0.5},
                 {"gradient-glows", 0.5},
                 {"outer-glows", 0.5},
                 {"gradient-polar", 2},
                 {"gradient-reversed", 2},
                 {"gradient-relative", 2},
                 {"gradient-forwards", 2.5},
                 {"gradient-alternate", 2.5},
                 {"gradient-stops", 1},
                 {"thin-gradients", 0.5},
                 // Bevels drawn as Krita draws them; its discs' streaks lie
                 // apart. Slopes under a light higher than 30 degrees lit
                 // less steeply and darker, and softened in their lighting
                 // (lit alike at every altitude, with the heights softened,
                 // the file was 0.72 levels apart with 2.07 % far). Outer
                 // rims shaded from their first pixel (flat there, the file
                 // was 0.56 levels apart with 1.19 % far).
                 {"bevels", 0.42, 0.0095},
                 // Softening blurs the lighting by 0.3 of a pixel for each of
                 // its own and 0.3 more (blurring the heights by half the
                 // softening the file was 2.14 levels apart with 7.94 % far;
                 // with flat outer rims 0.60 and 2.55 %), an inner bevel's
                 // lit a row below the shape too (lit within it alone, 0.46
                 // and 1.84 %); outside the shape it lies toward the light
                 // (1.10 % far where it did not), blurred by a sampled
                 // Gaussian (by three box passes 0.35 and 0.97 %). Softened
                 // outer bevels lie apart at their rims.
                 {"bevel-softenings", 0.3, 0.008},
                 // Outer bevels and embosses softened by 2 to 12, lit from
                 // either side: their softened lighting lies toward the light
                 // outside the shape (where it did not, 1.15 levels apart with
                 // 4.44 % far); their rims and the discs' streaks lie apart.
                 {"outer-bevel-softenings", 1.1, 0.038},
                 // A layer filling the canvas is bevelled along the canvas's
                 // edges (drawn with a flat face there it was 12.95 levels
                 // apart with 16.75 % far).
                 {"bevel-bounds", 1, 0.009},
                 // Outer gradient glows whose strength follows their softer
                 // glow; Krita dithers their rim. A spread and a narrow range
                 // beside them draw apart.
                 {"outer-glow-settings", 1, 0.03},
                 {"effects", 0.5, 0.005},
                 // Where a choked glow starts over moves with the least
                 // change of its spread (its rings fell a pixel apart when
                 // the spread was read as a hard part: 1.93 levels apart
                 // with 8.75 % far).
                 {"glow-chokes", 0.5},
                 // Spreads of whole pixels blurred and ten times over, then
                 // blurred by the rest of the size (drawn as a hard part and
                 // its blur it was 2.21 levels apart with 10.5 % far).
                 {"glow-spreads", 0.5},
                 // Outer gradient glows whose strength follows their softer
                 // glow over their range (held to it before the range they
                 // were 0.94 levels apart with 2.72 % far, and 1.24 and 6.00
                 // %); the rims of large ones lie apart.
                 {"outer-gradient-glows", 0.5, 0.0125},
                 {"outer-gradient-glow-sizes", 0.6, 0.02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(KritaFile(c.Name + std::string(".kra")));
        const RgbaImage krita = ImageCodecs::LoadRgba(KritaFile(c.Name + std::string(".krita.png")), "png");
        ASSERT_EQ(krita.Width, result.CanvasWidth);
        ASSERT_EQ(krita.Height, result.CanvasHeight);
        const Difference d = Compare(CompositeOf(result), krita.Rgba);
        EXPECT_LE(d.Mean, c.Mean);
        EXPECT_LE(d.FarShare, c.FarShare);
    }
    const char* folder = std::getenv("ZAMO_KRA_PEER_IN");
    if (!folder) return;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".kra") continue;
        SCOPED_TRACE(entry.path().string());
        const KraImportResult result =
            KraImporter::ImportKraDocumentFromBytes(ReadFileBytes(entry.path(), uint64_t{1} << 31));
        EXPECT_FALSE(result.Layers.empty());
        fs::path target = entry.path();
        target.replace_extension(".zamo.png");
        AtomicWriteFile(target, ImageCodecs::EncodePng(CompositeOf(result), result.CanvasWidth, result.CanvasHeight));
    }
}

// Text Krita wrote (text: each line span under a matrix of its own, one
// turned) opens as text that this system's renderer lays where Krita draws
// it: the turned word about the middle of its anchor's pixel, as the
// renderer turns it (read about the anchor itself it lay a third of a pixel
// off, 0.98 levels apart over the document), and a word whose raster lies
// at a whole pixel in that pixel.
TEST(KraPeerTest, KritaWrittenTextRendersHereWhereKritaDrawsIt) {
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(KritaFile("text.kra"));
    const RgbaImage krita = ImageCodecs::LoadRgba(KritaFile("text.krita.png"), "png");
    const text::TextRenderer renderer;
    LayerList layers;
    for (const auto& layer : result.Layers) {
        const auto* data = std::get_if<TextData>(&layer->Data);
        layers.push_back(data ? renderer.CreateTextLayer(*data) : layer);
    }
    ASSERT_EQ(layers.size(), 6u);
    const Difference d =
        Compare(CompositeOps::CompositeTiled(layers, {}, result.CanvasWidth, result.CanvasHeight), krita.Rgba);
    EXPECT_LE(d.Mean, 0.5);
}

// A Krita file's glows and bevels saved again as KRA and opened once more
// draw as they did when the Krita file was opened: their strength still
// starts over past their range and the bevels keep Krita's relief.
TEST(KraPeerTest, KritaGlowsAndBevelsSavedAgainDrawAsBefore) {
    const ScopedEffects effects;
    for (const char* name : {"glows", "glow-ranges", "gradient-glows", "glow-chokes", "bevels"}) {
        SCOPED_TRACE(name);
        const KraImportResult krita = KraImporter::ImportKraDocumentFromBytes(KritaFile(name + std::string(".kra")));
        const Bytes saved = KraExporter::BuildKra(krita.Layers, krita.CanvasWidth, krita.CanvasHeight,
                                                  CompositeOf(krita), "again", std::nullopt);
        const KraImportResult again = KraImporter::ImportKraDocumentFromBytes(saved);
        const Difference d = Compare(CompositeOf(again), CompositeOf(krita));
        EXPECT_LE(d.Mean, 0.05);
        EXPECT_LE(d.FarShare, 0.001);
    }
}

// A vector layer draws as the SVG Krita made it from (librsvg's rendering:
// within 2 levels on average, edges anti-aliased apart on 1.5 % of the
// pixels), with the shapes' matrices; a file whose only layer is a colour
// fill opens as that colour over its pixel selection (the whole canvas).
TEST(KraPeerTest, KritaShapeAndFillLayersDrawFromTheirContent) {
    const KraImportResult shapes = KraImporter::ImportKraDocumentFromBytes(KritaFile("shapes.kra"));
    const RgbaImage svg = ImageCodecs::LoadRgba(KritaFile("shapes.png"), "png");
    ASSERT_EQ(svg.Width, shapes.CanvasWidth);
    const Difference d = Compare(shapes.Layers[0]->Pixels, svg.Rgba);
    EXPECT_LE(d.Mean, 2);
    EXPECT_LE(d.FarShare, 0.015);
    // The turned rectangle's middle: drawn only with its full matrix.
    EXPECT_EQ(shapes.Layers[0]->GetPixel(24, 24), (Rgba{0xc0, 0x30, 0x20, 255}));
    // Its shapes, under their matrices and the view box in points: the
    // background, the turned rectangle as its outline, the ellipse, the path.
    const std::vector<VectorShape>& parsed = std::get<VectorData>(shapes.Layers[0]->Data).Shapes;
    ASSERT_EQ(parsed.size(), 4u);
    const auto& background = std::get<RectShape>(parsed[0]);
    EXPECT_NEAR(background.X2, 96, 1e-3);
    EXPECT_NEAR(background.Y2, 64, 1e-3);
    const auto& turned = std::get<FreePathShape>(parsed[1]);
    ASSERT_EQ(turned.Pts.size(), 4u);
    // The source's corner (10, 8) turned by its matrix about the origin.
    EXPECT_NEAR(turned.Pts[0].X, 0.9f * 10 - 0.3f * 8 + 8, 1e-3);
    EXPECT_NEAR(turned.Pts[0].Y, 0.3f * 10 + 0.9f * 8 + 2, 1e-3);
    const auto& ellipse = std::get<CircleShape>(parsed[2]);
    EXPECT_NEAR(ellipse.X1, 46, 1e-3);
    EXPECT_NEAR(ellipse.Y2, 52, 1e-3);
    EXPECT_EQ(std::get<FreePathShape>(parsed[3]).Pts.size(), 3u);

    const KraImportResult fill = KraImporter::ImportKraDocumentFromBytes(KritaFile("opacity-fill.kra"));
    ASSERT_EQ(fill.Layers.size(), 1u);
    const Bytes& pixels = fill.Layers[0]->Pixels;
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}), (Rgba{255, 0, 0, 255})) << i / 4;
}

// Type whose edges mix at the gamma the authoring application blends type
// at, in a font that is not installed (written as its pixels), under a
// colour overlay and alone: Krita mixes every layer plainly, so the pixels it
// is given have the alphas whose plain mix lies nearest ours (mixed plainly,
// the type's own pixels lie more than 1 % of this canvas far; given these,
// Krita drew layer_effects' colour and pattern overlay words with none far,
// 1,475 and 1,460 before). Zamo reopens the export with its own pixels,
// mixed at its gamma, as it reopens such type in an installed font.
TEST(KraPeerTest, TypeMixedAtAGammaIsGivenTheEdgesKritaMixesPlainlyAsOurs) {
    const ScopedEffects effects;
    const text::TextRenderer renderer;
    constexpr int32_t W = 180, H = 60;
    auto back = Filled("Back", 0, 0, W, H, {129, 129, 129, 255}, 1);
    // "Edges" in the font at the size, mixed at the type gamma of the file.
    const auto typeIn = [&](const char* font, float size) {
        TextData data;
        data.Text = "Edges";
        data.Font = font;
        data.Size = size;
        data.Color = {60, 20, 40, 255};
        data.X = 6, data.Y = 4;
        auto type = renderer.CreateTextLayer(data);
        type->Name = "Edges", type->Id = 2;
        type->TextEdgeGamma = 1.45f;
        return type;
    };
    for (const bool overlaid : {true, false}) {
        SCOPED_TRACE(overlaid ? "overlaid" : "alone");
        auto type = typeIn("NoSuchFontAnywhere-Bold", 36);
        if (overlaid) {
            auto color = Effect("ColorOverlay");
            color->SetColor({0, 51, 153, 255});
            type->Effects = {color};
        }
        const LayerList layers{back, type};
        const Bytes ours = CompositeOps::CompositeTiled(layers, {}, W, H);
        const Bytes beneath = CompositeOps::CompositeTiled({back}, {}, W, H);
        const std::optional<Bytes> given = KraTextEdges::AsKritaMixes(*type, beneath, W, H);
        ASSERT_TRUE(given);
        const auto plainly = [&](const Bytes& pixels) {
            auto krita = Layer::CloneLayer(*type);
            krita->TextEdgeGamma = 1;
            krita->Pixels = pixels;
            krita->MarkContentChanged();
            krita->EffectCache.Invalidate();
            return Compare(CompositeOps::CompositeTiled({back, krita}, {}, W, H), ours);
        };
        int64_t edges = 0, moved = 0;
        for (size_t i = 3; i < type->Pixels.size(); i += 4) {
            edges += type->Pixels[i] > 0 && type->Pixels[i] < 255;
            moved += (*given)[i] != type->Pixels[i];
            // Only partly covered pixels move, and none to clear or full.
            if (type->Pixels[i] == 0 || type->Pixels[i] == 255) {
                EXPECT_EQ((*given)[i], type->Pixels[i]) << i / 4;
            } else {
                EXPECT_TRUE((*given)[i] > 0 && (*given)[i] < 255) << i / 4;
            }
        }
        EXPECT_GT(moved, edges / 2);
        const Difference own = plainly(type->Pixels), fitted = plainly(*given);
        EXPECT_GT(own.FarShare, 0.01);
        EXPECT_EQ(fitted.FarShare, 0);

        const Bytes file = KraExporter::BuildKra(layers, W, H, ours, "d", std::nullopt);
        const KraImportResult reopened = KraImporter::ImportKraDocumentFromBytes(file);
        ASSERT_EQ(reopened.Layers.size(), 2u);
        EXPECT_EQ(reopened.Layers[1]->Type, LayerType::Text);
        EXPECT_FLOAT_EQ(reopened.Layers[1]->TextEdgeGamma, 1.45f);
        EXPECT_EQ(CompositeOf(reopened), ours);
    }
    // In an installed font the type is written as text, which Krita lays
    // out itself; it reopens mixed at its gamma too.
    auto type = typeIn("DejaVu Sans", 30);
    const LayerList layers{back, type};
    const Bytes ours = CompositeOps::CompositeTiled(layers, {}, W, H);
    const KraImportResult reopened =
        KraImporter::ImportKraDocumentFromBytes(KraExporter::BuildKra(layers, W, H, ours, "d", std::nullopt));
    ASSERT_EQ(reopened.Layers.size(), 2u);
    EXPECT_FLOAT_EQ(reopened.Layers[1]->TextEdgeGamma, 1.45f);
    EXPECT_EQ(CompositeOf(reopened), ours);
}

}  // namespace
}  // namespace zamo::kra
