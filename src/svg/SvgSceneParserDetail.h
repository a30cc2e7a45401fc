#pragma once

#include <functional>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "svg/RawSvg.h"
#include "svg/SvgScene.h"

// The attribute, style and text readers of the scene parser.
namespace zamo::svg::SvgSceneParserDetail {

std::optional<std::string> FindInlineStyleValue(const RawSvgElement& e, std::string_view name);
// The inline value, else the attribute of the same name.
std::optional<std::string> PropertyValue(const RawSvgElement& e, std::string_view name);
// A plain number (a "px" suffix allowed); absent when missing or unreadable.
std::optional<float> ReadNumber(const std::optional<std::string>& value);
// A length: a number, in pixels or in an absolute unit.
std::optional<float> ReadLength(const std::optional<std::string>& value);
float NumberProperty(const RawSvgElement& e, std::string_view name, float fallback = 0);
std::optional<float> OptionalNumberProperty(const RawSvgElement& e, std::string_view name);

// How the element's style came about: the properties it left to its
// parent and the context paints it names (see SvgSceneNode).
struct SvgStyleOrigin {
    uint16_t Inherited = 0;
    uint8_t Context = 0;
};
// What an element's relative stroke lengths count from: em and ex from its
// font size, percentages from its viewport's normalised diagonal.
struct SvgLengthBasis {
    float FontSize = 16;
    float Diagonal = 100;
};
// A stroke width, dash or dash offset: a number, an absolute length, em,
// ex or a percentage; nothing when it does not read.
std::optional<float> ReadStrokeLength(std::string_view value, const SvgLengthBasis& basis);
SvgSceneStyle ReadStyle(const RawSvgElement& e, const SvgSceneStyle& inherited, SvgLosses& diagnostics,
                        SvgStyleOrigin* origin = nullptr, const SvgLengthBasis& basis = {});
SvgPaint ResolvePaint(std::string_view value, SvgLosses& diagnostics);
// A number, or a percentage of one (opacities).
std::optional<float> ReadOpacityNumber(const std::optional<std::string>& value);
// A fill or stroke value read against the inherited paint; nothing when
// the value is invalid and the declaration is to be ignored.
std::optional<SvgPaint> ReadPaint(std::string_view value, const SvgPaint& inherited, SvgLosses& diagnostics);
ColorPtr ReadCurrentColor(const RawSvgElement& e);
SvgSceneStyle BakeCurrentColor(const SvgSceneStyle& style, const ColorPtr& color);
std::string ReadName(const RawSvgElement& e, std::string_view fallback);
std::optional<std::string> ReadId(const RawSvgElement& e);
// The transform attribute about its transform-origin, whose percentages
// and keywords are of the given viewport size.
SvgMatrix ReadTransform(const RawSvgElement& e, float viewportWidth, float viewportHeight);
float ReadOpacity(const RawSvgElement& e);
bool ReadVisible(const RawSvgElement& e);
bool ReadAuthoredHidden(const RawSvgElement& e);
// Whether the element's conditions (requiredExtensions, systemLanguage) hold
// for this reader, which supports no extensions and reads English.
bool ReadConditionsHold(const RawSvgElement& e);
std::optional<std::string> ReadReference(const RawSvgElement& e, std::string_view property);
// The id of a url(#id) value; none for "none", blanks and other forms.
std::optional<std::string> ReadReferenceValue(std::string_view value);
SvgBlendMode ReadBlendMode(const RawSvgElement& e);
bool ReadIsolation(const RawSvgElement& e);
std::shared_ptr<const AttributeMap> ReadExtraAttributes(const RawSvgElement& e);
bool IsModelledAttribute(std::string_view name);
bool HasPresentation(const RawSvgElement& e);

// A length in user units; em and ex count from the font size, a
// percentage from it too. Nothing when the value does not read.
std::optional<float> ReadTextLength(std::string_view v, float fontSize);

// A font size: keywords, relative sizes, or a length against the parent's;
// nothing when the value does not read or is negative.
std::optional<float> ReadFontSize(std::string_view v, float parent);
// What a relative font size (a percentage, em, ex, larger or smaller)
// counts from where no element above sets a size; an element that sets
// none at all has the size of 16.
inline constexpr float UnsetParentFontSize = 12;

// The text properties an element passes on to its content.
struct SvgTextInherited {
    std::string Family;
    float Size = 16;
    // Whether the element or one above it sets the size.
    bool SizeSet = false;
    std::string Weight = "normal", Style = "normal";
    float LetterSpacing = 0;
    SvgTextAnchor Anchor = SvgTextAnchor::Start;
    std::optional<SvgWritingDirection> Direction;
    bool Preserve = false;
    std::vector<SvgTextDecoration> Decorations;
    bool Vertical = false;
    bool SmallCaps = false, NoKerning = false;
    // font-variation-settings, as SvgTextRun holds it, and font-stretch in
    // percent, which sets the width axis where the settings do not.
    std::string Variations;
    float Stretch = 100;
    // paint-order puts the stroke before the fill.
    bool StrokeFirst = false;
    // The dominant baseline, or the alignment baseline of a span and its
    // content; the shifts of the spans around (not inherited past the text).
    SvgTextBaseline Baseline = SvgTextBaseline::Alphabetic;
    // The element's own alignment baseline (or its parent's, when it says
    // inherit).
    std::optional<SvgTextBaseline> Alignment;
    float BaselineShift = 0;
    int32_t ScriptShift = 0;
    // The viewport that percentages of positions and text lengths are of.
    float ViewportWidth = 100, ViewportHeight = 100;
    // The document's element with an id, for the text a tref takes.
    std::function<const RawSvgElement*(std::string_view)> FindElement;
};

// The decoration lines an element declares itself (text-decoration).
uint8_t ReadTextDecorationLines(const RawSvgElement& e);

// What every text element below root inherits from its ancestors, root's
// own properties included; and the font face of root and of every group
// and use below it, which the text a use draws inherits.
void CollectTextInheritance(const RawSvgElement& root, const SvgTextInherited& initial,
                            const SvgSceneStyle& initialStyle,
                            std::unordered_map<const RawSvgElement*, SvgTextInherited>& out,
                            std::unordered_map<const RawSvgElement*, SvgFontFace>& faces);

// The font properties the element sets itself, as SvgStyleProperty bits
// (FontFamily, FontWeight, FontStyle), the font shorthand of its style
// included.
uint16_t OwnFontProperties(const RawSvgElement& e);

std::shared_ptr<SvgTextSceneNode> BuildText(const RawSvgElement& e, const SvgSceneStyle& textStyle,
                                            const SvgTextInherited& inherited, SvgLosses& diagnostics);

}  // namespace zamo::svg::SvgSceneParserDetail
