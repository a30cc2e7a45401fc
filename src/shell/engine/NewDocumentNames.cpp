/*
 * Supplies the display names for new documents, layers and groups in the interface's language. A
 * plain name goes through Localized, which falls back to English text; a numbered one goes through
 * Numbered, which also fills in the number and falls back again if the translated form cannot be
 * filled. Nothing is counted or remembered here.
 */
#include "shell/engine/NewDocumentNames.h"

#include <optional>
#include <string_view>

#include "shell/i18n/CompositeFormat.h"

#include "shell/i18n/I18nService.h"

namespace zamo::NewDocumentNames {

namespace {

// A missing key and an empty entry are treated alike: both give the English text.
std::string Localized(std::string_view key, std::string_view english) {
    const std::string* text = I18nService::Instance().LocaleResources()->Find(key);
    return text && !text->empty() ? *text : std::string(english);
}

// The table's "{0}" form filled with the number; the English form where the
// table's entry does not fit it.
std::string Numbered(std::string_view key, std::string_view english, int64_t number) {
    const std::string arguments[] = {std::to_string(number)};
    // The translation is tried first. The line after it dereferences its result unchecked, so
    // english must be a form that one argument can fill, such as "Layer {0}", which with 3 gives
    // "Layer 3".
    if (std::optional<std::string> text = FormatComposite(Localized(key, english), arguments)) return *text;
    return *FormatComposite(english, arguments);
}

}  // namespace

std::string Untitled() { return Localized("Code.NewDocument.Untitled", "Untitled"); }

std::string Background() { return Localized("Code.NewDocument.Background", "Background"); }

// Searches the table row by row; HueSaturation with 2 gives "Hue/Saturation 2" in English. A kind
// without a row ends up with the plain layer name, "Layer 2".
std::string NumberedAdjustmentLayer(AdjustmentKind kind, int64_t number) {
    struct Name {
        AdjustmentKind Kind;
        std::string_view Key;
        std::string_view English;
    };
    // A new adjustment kind needs a row here to get a name of its own.
    static constexpr Name Names[] = {
        {AdjustmentKind::Curves, "Code.NewDocument.CurvesLayer", "Curves {0}"},
        {AdjustmentKind::GradientMap, "Code.NewDocument.GradientMapLayer", "Gradient Map {0}"},
        {AdjustmentKind::HueSaturation, "Code.NewDocument.HueSaturationLayer", "Hue/Saturation {0}"},
        {AdjustmentKind::BrightnessContrast, "Code.NewDocument.BrightnessContrastLayer", "Brightness/Contrast {0}"},
        {AdjustmentKind::PhotoFilter, "Code.NewDocument.PhotoFilterLayer", "Photo Filter {0}"},
        {AdjustmentKind::Vibrance, "Code.NewDocument.VibranceLayer", "Vibrance {0}"},
        {AdjustmentKind::ColorBalance, "Code.NewDocument.ColorBalanceLayer", "Color Balance {0}"},
        {AdjustmentKind::ChannelMixer, "Code.NewDocument.ChannelMixerLayer", "Channel Mixer {0}"},
        {AdjustmentKind::SelectiveColor, "Code.NewDocument.SelectiveColorLayer", "Selective Color {0}"},
        {AdjustmentKind::BlackWhite, "Code.NewDocument.BlackWhiteLayer", "Black & White {0}"},
    };
    for (const Name& name : Names)
        if (name.Kind == kind) return Numbered(name.Key, name.English, number);
    return NumberedLayer(number);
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

// The comparison is with the English text whatever language is set, so a stored "Untitled" is
// shown as "Unbenannt" in a German interface, even if the user typed it. The match is exact:
// "Untitled 2" is returned as it is. The stored name is not changed.
std::string Shown(const std::string& name) {
    return name.empty() || name == I18nService::Instance().GetEnglishString("Code.NewDocument.Untitled", {})
               ? Untitled()
               : name;
}

}  // namespace zamo::NewDocumentNames
