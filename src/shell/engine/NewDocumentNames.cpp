#include "shell/engine/NewDocumentNames.h"

#include <optional>
#include <string_view>

#include "shell/i18n/CompositeFormat.h"

#include "shell/i18n/I18nService.h"

namespace zamo::NewDocumentNames {

namespace {

std::string Localized(std::string_view key, std::string_view english) {
    const std::string* text = I18nService::Instance().LocaleResources()->Find(key);
    return text && !text->empty() ? *text : std::string(english);
}

// The table's "{0}" form filled with the number; the English form where the
// table's entry does not fit it.
std::string Numbered(std::string_view key, std::string_view english, int64_t number) {
    const std::string arguments[] = {std::to_string(number)};
    if (std::optional<std::string> text = FormatComposite(Localized(key, english), arguments)) return *text;
    return *FormatComposite(english, arguments);
}

}  // namespace

std::string Untitled() { return Localized("Code.NewDocument.Untitled", "Untitled"); }

std::string Background() { return Localized("Code.NewDocument.Background", "Background"); }

std::string NumberedAdjustmentLayer(AdjustmentKind kind, int64_t number) {
    switch (kind) {
        case AdjustmentKind::Curves: return Numbered("Code.NewDocument.CurvesLayer", "Curves {0}", number);
        case AdjustmentKind::GradientMap:
            return Numbered("Code.NewDocument.GradientMapLayer", "Gradient Map {0}", number);
        case AdjustmentKind::HueSaturation:
            return Numbered("Code.NewDocument.HueSaturationLayer", "Hue/Saturation {0}", number);
        case AdjustmentKind::BrightnessContrast:
            return Numbered("Code.NewDocument.BrightnessContrastLayer", "Brightness/Contrast {0}", number);
        case AdjustmentKind::PhotoFilter:
            return Numbered("Code.NewDocument.PhotoFilterLayer", "Photo Filter {0}", number);
        case AdjustmentKind::Vibrance: return Numbered("Code.NewDocument.VibranceLayer", "Vibrance {0}", number);
        case AdjustmentKind::ColorBalance:
            return Numbered("Code.NewDocument.ColorBalanceLayer", "Color Balance {0}", number);
        case AdjustmentKind::ChannelMixer:
            return Numbered("Code.NewDocument.ChannelMixerLayer", "Channel Mixer {0}", number);
        case AdjustmentKind::SelectiveColor:
            return Numbered("Code.NewDocument.SelectiveColorLayer", "Selective Color {0}", number);
        case AdjustmentKind::BlackWhite:
            return Numbered("Code.NewDocument.BlackWhiteLayer", "Black & White {0}", number);
    }
    return Numbered("Code.NewDocument.Layer", "Layer {0}", number);
}

std::string NumberedLayer(int64_t number) { return Numbered("Code.NewDocument.Layer", "Layer {0}", number); }

std::string NumberedGroup(int64_t number) { return Numbered("Code.NewDocument.Group", "Group {0}", number); }

std::string NumberedVectorLayer(int64_t number) {
    return Numbered("Code.NewDocument.VectorLayer", "Vector Layer {0}", number);
}

std::string NumberedTextLayer(int64_t number) {
    return Numbered("Code.NewDocument.TextLayer", "Text Layer {0}", number);
}

std::string TypedTextLayer() { return Localized("Code.NewDocument.TypedTextLayer", "Text Layer"); }

std::string Shown(const std::string& name) {
    return name.empty() || name == I18nService::Instance().GetEnglishString("Code.NewDocument.Untitled", {})
               ? Untitled()
               : name;
}

}  // namespace zamo::NewDocumentNames
