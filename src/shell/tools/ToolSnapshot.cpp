/*
 * Turns a recorded tool set-up into the fingerprint that identifies it and into the texts and
 * colours shown for it, without changing the snapshot. The type held in the payload variant picks
 * the branch in Fingerprint and TooltipText, and a brush payload also takes precedence in the
 * chip's code and label. Where no brush payload is held, the chip's code comes from the tool kind
 * and its label from the recorded one. Colours may have any number of bytes, so they are read
 * through ByteOr, which supplies a fallback for a missing one.
 */
#include "shell/tools/ToolSnapshot.h"

#include <fmt/format.h>

#include "brush/BrushStyle.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "shell/tools/ToolCatalog.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {
namespace {

std::string F(float v, int decimals) { return FormatFixed(static_cast<double>(v), decimals); }

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

const char* OnOff(bool v) { return v ? "on" : "off"; }

// Puts "|" between the parts, which are added from left to right: "text", "12.00" and "Serif" give
// "text|12.00|Serif". The separator depends on the text so far not being empty, so the first part
// must not be empty; the callers here start with a fixed word.
template <typename... Parts>
std::string Joined(const Parts&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : "|"), out += parts), ...);
    return out;
}

uint8_t ByteOr(const std::vector<uint8_t>& bytes, size_t index, uint8_t fallback) {
    return index < bytes.size() ? bytes[index] : fallback;
}

}  // namespace

std::string ToolSnapshot::Fingerprint() const {
    const std::string tool = ToolKinds::MemberName(Tool);
    // Gives the same text as a NonePayload, which ends in the last branch below, so the two count
    // as one entry although operator== tells them apart.
    if (!Payload.has_value()) {
        return Joined(std::string("tool"), tool);
    }
    return std::visit(
        [&](const auto& p) -> std::string {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, BrushPayload>) {
                // The card's id counts but its name does not, so renaming a card keeps the entry.
                // The "-" holds the place of a missing id.
                return Joined(std::string("brush"), BrushStyleName(p.Style), p.PresetId.value_or("-"), F(p.Size, 2),
                              F(p.Opacity, 2), F(p.Hardness, 2), F(p.Spacing, 2), F(p.Angle, 2),
                              std::string(TrueFalse(p.ColorVariant)), F(p.VariantAmount, 2));
            } else if constexpr (std::is_same_v<P, VectorPayload>) {
                // One payload type serves many shape kinds, so the tool's name has to be part of
                // the text.
                return Joined(std::string("vector"), tool, F(p.StrokeWidth, 2), std::string(TrueFalse(p.Fill)),
                              F(p.Opacity, 2), F(p.Radius, 2), std::to_string(p.Points), std::to_string(p.Sides),
                              std::to_string(p.CustomShapeIndex), std::to_string(p.CreateMode));
            } else if constexpr (std::is_same_v<P, FillPayload>) {
                // to_string widens the byte to a number, so a tolerance of 32 is written as "32"
                // and not as a character.
                return Joined(std::string("fill"), std::to_string(p.Tolerance));
            } else if constexpr (std::is_same_v<P, GradientPayload>) {
                return Joined(std::string("gradient"), std::to_string(p.GradientType), F(p.Opacity, 2));
            } else if constexpr (std::is_same_v<P, TextPayload>) {
                return Joined(std::string("text"), F(p.Size, 2), p.Font);
            } else if constexpr (std::is_same_v<P, SpecialPayload>) {
                return Joined(std::string("special"), tool, F(p.Size, 2), F(p.Opacity, 2));
            } else {
                return Joined(std::string("tool"), tool);
            }
        },
        *Payload);
}

std::string ToolSnapshot::IconSource() const { return ToolKinds::IconSource(ToolKinds::IconFile(Tool)); }

bool ToolSnapshot::HasMeaningfulColor() const {
    // The rule itself lives in ToolDescriptor. A temporary one carries the kind to it, with fixed
    // values in its other fields, so the answer varies with the kind alone.
    return ToolDescriptor{Tool, -1, ToolSettingsKind::None}.HasMeaningfulColor();
}

std::array<uint8_t, 4> ToolSnapshot::SwatchRgba() const {
    return {ByteOr(Fg, 0, 0), ByteOr(Fg, 1, 0), ByteOr(Fg, 2, 0), ByteOr(Fg, 3, 255)};
}

std::array<uint8_t, 4> ToolSnapshot::ChipMarkerRgba() const {
    auto rgba = SwatchRgba();
    // A foreground of {10, 20, 30, 0} gives an invisible swatch but a marker that can still be
    // seen.
    rgba[3] = 255;
    return rgba;
}

bool ToolSnapshot::HasBrushStyleCode() const {
    return Payload.has_value() && std::holds_alternative<BrushPayload>(*Payload);
}

// Tries the brush style's code first, then the tool's shortcut, then the start of its label.
std::string ToolSnapshot::ChipCode() const {
    if (HasBrushStyleCode()) {
        // std::get throws on another payload type, so the check above has to come first.
        return BrushStyleCode(std::get<BrushPayload>(*Payload).Style);
    }
    const std::string shortcut = ToolKinds::Shortcut(Tool);
    if (!shortcut.empty()) {
        // Lengths are counted in UTF-16 units, not bytes: a shortcut "F10" has three and is cut to
        // "F1".
        return Utf16Length(shortcut) <= 2 ? shortcut : Utf16Substring(shortcut, 0, 2);
    }
    return CompactCode(ToolKinds::Label(Tool));
}

std::string ToolSnapshot::ChipLabel() const {
    if (HasBrushStyleCode()) {
        const auto& brush = std::get<BrushPayload>(*Payload);
        // A brush from a named card shows that name, any other brush its style's name. The
        // recorded Label is not used for brushes here, though the tooltip still begins with it.
        return brush.PresetName.empty() ? BrushStyleDisplayName(brush.Style) : brush.PresetName;
    }
    return Label;
}

std::string ToolSnapshot::TooltipText() const {
    const std::string hex = Hex(Fg);
    // Payload opacities are fractions, so 0.5 becomes "50"; the callers add the percent sign.
    const auto percent = [](float fraction) { return F(fraction * 100.0f, 0); };
    std::string detail = hex;
    if (Payload.has_value()) {
        detail = std::visit(
            [&](const auto& p) -> std::string {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, BrushPayload>) {
                    return F(p.Size, 0) + " px \u00B7 " + percent(p.Opacity) + "% \u00B7 " + F(p.Hardness, 2) +
                           "H \u00B7 variant: " + OnOff(p.ColorVariant) + " \u00B7 " + hex;
                } else if constexpr (std::is_same_v<P, VectorPayload>) {
                    std::string text = F(p.StrokeWidth, 1) + " px stroke \u00B7 fill: " + OnOff(p.Fill) + " \u00B7 " +
                                       percent(p.Opacity) + "% \u00B7 " + hex;
                    if (Tool == ToolKind::CustomShape) {
                        text += " \u00B7 #" + std::to_string(p.CustomShapeIndex);
                    }
                    return text;
                } else if constexpr (std::is_same_v<P, FillPayload>) {
                    return "tolerance " + std::to_string(p.Tolerance) + " \u00B7 " + hex;
                } else if constexpr (std::is_same_v<P, GradientPayload>) {
                    // The only branch that shows the background too, since a gradient runs between
                    // both colours.
                    return std::string(p.GradientType == 1 ? "radial" : "linear") + " \u00B7 " + percent(p.Opacity) +
                           "% \u00B7 " + hex + " \u2192 " + Hex(Bg);
                } else if constexpr (std::is_same_v<P, TextPayload>) {
                    return F(p.Size, 0) + " px \u00B7 " + p.Font + " \u00B7 " + hex;
                } else if constexpr (std::is_same_v<P, SpecialPayload>) {
                    return F(p.Size, 0) + " px \u00B7 " + percent(p.Opacity) + "% \u00B7 " + hex;
                } else {
                    return hex;
                }
            },
            *Payload);
    }
    return Label + "\n" + detail;
}

std::string ToolSnapshot::Hex(const std::vector<uint8_t>& rgba) {
    // Alpha is not shown. The two bytes {255, 128} give "#FF8000".
    return fmt::format("#{:02X}{:02X}{:02X}", ByteOr(rgba, 0, 0), ByteOr(rgba, 1, 0), ByteOr(rgba, 2, 0));
}

std::string ToolSnapshot::BrushStyleCode(BrushStyle style) {
    // Indexed by the numeric value of BrushStyle, so the order here must follow the enum. A style
    // inserted in the middle needs its code at the same place, or the ones after it show their
    // neighbour's.
    static constexpr const char* codes[] = {"RD", "SQ", "HR", "SR", "ST", "NO", "TX", "SP", "PC", "PN",
                                            "CA", "OL", "CH", "LF", "RK", "MD", "WD", "WC", "MK", "SK",
                                            "HT", "GW", "AB", "CR", "WT", "IP", "CL", "DT", "TR", "BR",
                                            "MX", "BL", "DF", "BM", "HY", "SM", "PK", "DB", "RF", "FB"};
    const auto value = static_cast<int32_t>(style);
    if (value >= 0 && value < static_cast<int32_t>(std::size(codes))) {
        return codes[value];
    }
    // A style past the table's end, or a negative value, still gets a code from the start of its
    // name.
    return CompactCode(BrushStyleName(style));
}

std::string ToolSnapshot::CompactCode(std::string_view value) {
    if (IsNullOrWhiteSpace(value)) {
        return "??";
    }
    const std::string_view trimmed = Trim(value);
    // " move " becomes "MO". Trimming comes before the cut so that leading blanks do not use up
    // the two places, and a value of one unit is kept whole.
    const std::string cut = Utf16Length(trimmed) == 1 ? std::string(trimmed) : Utf16Substring(trimmed, 0, 2);
    return ToUpperInvariant(cut);
}

}  // namespace zamo
