#include "shell/filters/AdjustmentLayerDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/Numerics.h"
#include "document/Document.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo::AdjustmentLayerDialogs {

namespace {

int32_t Whole(double value) { return SaturateToInt32(std::nearbyint(value)); }

AdjustmentParam Slider(std::string key, std::string label, double minimum, double maximum, double value) {
    return {std::move(key), std::move(label), minimum, maximum, std::clamp(value, minimum, maximum), 0, 1};
}

}  // namespace

std::optional<AdjustmentKind> KindOfFilterId(std::string_view filterId) {
    if (filterId == "curves") return AdjustmentKind::Curves;
    if (filterId == "hue_saturation") return AdjustmentKind::HueSaturation;
    if (filterId == "brightness_contrast") return AdjustmentKind::BrightnessContrast;
    if (filterId == "vibrance") return AdjustmentKind::Vibrance;
    if (filterId == "black_and_white") return AdjustmentKind::BlackWhite;
    if (filterId == "color_balance") return AdjustmentKind::ColorBalance;
    if (filterId == "photo_filter") return AdjustmentKind::PhotoFilter;
    if (filterId == "gradient_map") return AdjustmentKind::GradientMap;
    return std::nullopt;
}

std::string LayerBaseName(AdjustmentKind kind) {
    switch (kind) {
        case AdjustmentKind::Curves: return "Curves";
        case AdjustmentKind::GradientMap: return "Gradient Map";
        case AdjustmentKind::HueSaturation: return "Hue/Saturation";
        case AdjustmentKind::BrightnessContrast: return "Brightness/Contrast";
        case AdjustmentKind::PhotoFilter: return "Photo Filter";
        case AdjustmentKind::Vibrance: return "Vibrance";
        case AdjustmentKind::ColorBalance: return "Color Balance";
        case AdjustmentKind::ChannelMixer: return "Channel Mixer";
        case AdjustmentKind::SelectiveColor: return "Selective Color";
        case AdjustmentKind::BlackWhite: return "Black & White";
    }
    return "Adjustment";
}

std::optional<LayerSliders> SlidersFor(const Adjustment& adjustment) {
    const Adjustment own = adjustment;
    switch (adjustment.Kind) {
        case AdjustmentKind::HueSaturation:
            // The master settings; colorize and the colour ranges stay.
            return LayerSliders{{"hue_saturation",
                                 "Hue / Saturation",
                                 {Slider("hue", "Hue", -180, 180, own.Hue),
                                  Slider("saturation", "Saturation", -100, 100, own.Saturation),
                                  Slider("lightness", "Lightness", -100, 100, own.Lightness)}},
                                [own](const std::vector<double>& v) {
                                    Adjustment next = own;
                                    next.Hue = Whole(v.at(0));
                                    next.Saturation = Whole(v.at(1));
                                    next.Lightness = Whole(v.at(2));
                                    return next;
                                }};
        case AdjustmentKind::BrightnessContrast: {
            // The older linear formulas take contrast down to -100; the
            // curves stop at -50.
            const double lowest = own.UseLegacy ? -100 : -50;
            return LayerSliders{{"brightness_contrast",
                                 "Brightness / Contrast",
                                 {Slider("brightness", "Brightness", -150, 150, std::nearbyint(own.Brightness)),
                                  Slider("contrast", "Contrast", lowest, 100, std::nearbyint(own.Contrast))}},
                                [own](const std::vector<double>& v) {
                                    Adjustment next = own;
                                    next.Brightness = static_cast<float>(v.at(0));
                                    next.Contrast = static_cast<float>(v.at(1));
                                    return next;
                                }};
        }
        case AdjustmentKind::Vibrance:
            return LayerSliders{{"vibrance",
                                 "Vibrance",
                                 {Slider("vibrance", "Vibrance", -100, 100, own.Vibrance),
                                  Slider("saturation", "Saturation", -100, 100, own.VibranceSaturation)}},
                                [own](const std::vector<double>& v) {
                                    Adjustment next = own;
                                    next.Vibrance = Whole(v.at(0));
                                    next.VibranceSaturation = Whole(v.at(1));
                                    return next;
                                }};
        case AdjustmentKind::BlackWhite: {
            static const char* const colours[] = {"Reds", "Yellows", "Greens", "Cyans", "Blues", "Magentas"};
            AdjustmentSchema schema{"black_and_white", "Black & White", {}};
            for (size_t i = 0; i < 6; ++i)
                schema.Params.push_back(Slider(colours[i], colours[i], -200, 300, own.BlackWhiteWeights[i]));
            return LayerSliders{std::move(schema), [own](const std::vector<double>& v) {
                                    Adjustment next = own;
                                    for (size_t i = 0; i < 6; ++i) next.BlackWhiteWeights[i] = Whole(v.at(i));
                                    return next;
                                }};
        }
        case AdjustmentKind::ColorBalance: {
            // Each tonal range's three shifts, shadows first; whether the
            // luminance is kept stays as the layer has it.
            static const char* const ranges[] = {"Shadows", "Midtones", "Highlights"};
            static const char* const axes[] = {"Cyan – Red", "Magenta – Green", "Yellow – Blue"};
            const std::array<int32_t, 3>* tones[] = {&own.ShadowsBalance, &own.MidtonesBalance, &own.HighlightsBalance};
            AdjustmentSchema schema{"color_balance", "Color Balance", {}};
            for (size_t r = 0; r < 3; ++r)
                for (size_t a = 0; a < 3; ++a) {
                    std::string label = std::string(ranges[r]) + ": " + axes[a];
                    schema.Params.push_back(Slider(label, label, -100, 100, (*tones[r])[a]));
                }
            return LayerSliders{std::move(schema), [own](const std::vector<double>& v) {
                                    Adjustment next = own;
                                    std::array<int32_t, 3>* shifts[] = {&next.ShadowsBalance, &next.MidtonesBalance,
                                                                        &next.HighlightsBalance};
                                    for (size_t r = 0; r < 3; ++r)
                                        for (size_t a = 0; a < 3; ++a) (*shifts[r])[a] = Whole(v.at(r * 3 + a));
                                    return next;
                                }};
        }
        case AdjustmentKind::PhotoFilter: {
            // The filter's density and its colour, a channel the layer lacks
            // counting as full.
            const auto channel = [&own](size_t i) {
                return own.FilterColor && own.FilterColor->size() > i ? (*own.FilterColor)[i] : 255;
            };
            return LayerSliders{
                {"photo_filter",
                 "Photo Filter",
                 {Slider("density", "Density", 0, 100, std::clamp(own.Density, 0, 100)),
                  Slider("red", "Red", 0, 255, channel(0)), Slider("green", "Green", 0, 255, channel(1)),
                  Slider("blue", "Blue", 0, 255, channel(2))}},
                [own](const std::vector<double>& v) {
                    Adjustment next = own;
                    next.Density = Whole(v.at(0));
                    next.FilterColor = std::vector<uint8_t>{static_cast<uint8_t>(std::clamp(Whole(v.at(1)), 0, 255)),
                                                            static_cast<uint8_t>(std::clamp(Whole(v.at(2)), 0, 255)),
                                                            static_cast<uint8_t>(std::clamp(Whole(v.at(3)), 0, 255))};
                    return next;
                }};
        }
        case AdjustmentKind::Curves:
        case AdjustmentKind::GradientMap:
        case AdjustmentKind::ChannelMixer:
        case AdjustmentKind::SelectiveColor: break;
    }
    return std::nullopt;
}

Task<bool> EditAsync(IApplicationDialogHost& dialogs, std::shared_ptr<EngineService> engine, uint64_t layerId) {
    const Layer* layer = engine ? engine->Document().GetLayerById(layerId) : nullptr;
    if (!layer || !layer->Adjustment) co_return false;
    const Adjustment own = *layer->Adjustment;
    std::optional<LayerSliders> sliders = SlidersFor(own);
    if (!sliders) co_return false;
    // Without an engine the dialog only collects values: the layer's own
    // settings show what the sliders try.
    auto model = std::make_shared<AdjustmentsDialogModel>(sliders->Schema, nullptr);
    std::optional<std::vector<double>> chosen;
    bool previewed = false;
    {
        const ScopedSubscription answer(model->Confirmed,
                                        [&chosen](const std::vector<double>& values) { chosen = values; });
        const ScopedSubscription follow(model->ValuesChanged, [&] {
            previewed = engine->PreviewAdjustment(layerId, sliders->Settings(model->Values())) || previewed;
        });
        co_await dialogs.ShowAdjustments(model);
    }
    model->CloseForHost();
    if (previewed) engine->PreviewAdjustment(layerId, own);
    if (!chosen) co_return false;
    // Values as they opened leave the layer as it is, also where a slider
    // shows a setting rounded.
    std::vector<double> opened;
    for (const AdjustmentParam& param : sliders->Schema.Params) opened.push_back(param.DefaultValue);
    if (*chosen == opened) co_return false;
    const Adjustment next = sliders->Settings(*chosen);
    if (next == own) co_return false;
    co_return engine->SetAdjustment(layerId, next, sliders->Schema.Title);
}

}  // namespace zamo::AdjustmentLayerDialogs
