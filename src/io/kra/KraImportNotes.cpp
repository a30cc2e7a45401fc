#include "io/kra/KraImportNotes.h"

#include <utility>

#include "core/Unicode.h"

namespace zamo::kra::KraImportNotes {
namespace {

bool TrySplitTag(std::string_view note, std::string_view key, std::string_view& rest) {
    rest = {};
    if (!note.starts_with(key)) return false;
    rest = note.substr(key.size());
    return true;
}

std::pair<std::string, std::string> SplitArrow(std::string_view text) {
    const size_t arrow = text.find("->");
    if (arrow == std::string_view::npos) return {std::string(text), std::string(text)};
    return {std::string(text.substr(0, arrow)), std::string(text.substr(arrow + 2))};
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string Describe(std::string_view note) {
    if (IsNullOrWhiteSpace(note)) return "";
    std::string_view rest;
    if (TrySplitTag(note, BlendSubstituted, rest)) {
        auto [op, target] = SplitArrow(rest);
        std::string suffix;
        if (const size_t paren = target.find(" ("); paren != std::string::npos) {
            suffix = " " + target.substr(paren + 1);
            target.resize(paren);
        }
        return "Blend mode " + Quoted(op) + " is not supported; using " + target + "." + suffix;
    }
    if (TrySplitTag(note, BlendUnrecognized, rest)) {
        const auto [op, target] = SplitArrow(rest);
        return "Unrecognised blend mode " + Quoted(op) + " in the file; using " + target + ".";
    }
    if (TrySplitTag(note, ProfileUnsupported, rest))
        return "Colour profile " + Quoted(rest) +
               " is not supported; colours in the imported layers are not colour-corrected.";
    if (TrySplitTag(note, ProfileAssumedSrgb, rest))
        return "Colour profile " + Quoted(rest) +
               " is not recognised; sRGB was assumed, so colours may differ slightly.";
    if (TrySplitTag(note, SelectionInactive, rest))
        return "Selection " + Quoted(rest) +
               " exists in the file but is not the active selection, so it was not imported.";
    if (TrySplitTag(note, SelectionMissingPayload, rest))
        return "Selection " + Quoted(rest) + " has no readable pixel data and was not imported.";
    if (TrySplitTag(note, PixelsDamaged, rest))
        return "Layer " + Quoted(rest) + " has damaged pixel data; the unreadable parts are transparent.";
    if (TrySplitTag(note, PixelsUnsupported, rest)) {
        const auto [layer, space] = SplitArrow(rest);
        return "Layer " + Quoted(layer) + " uses the colour space " + Quoted(space) +
               ", which cannot be read; it was imported transparent.";
    }
    if (TrySplitTag(note, MaskMissing, rest))
        return "Mask " + Quoted(rest) + " has no pixel data in the file and was not imported.";
    if (TrySplitTag(note, MaskOnPassThrough, rest))
        return "The mask of pass-through group " + Quoted(rest) +
               " is not drawn by the program that wrote the file; it was imported switched off.";
    if (TrySplitTag(note, GeneratorUnsupported, rest)) {
        const auto [layer, generator] = SplitArrow(rest);
        return "Fill layer " + Quoted(layer) + " uses the generator " + Quoted(generator) +
               ", which cannot be drawn; it was imported empty.";
    }
    if (TrySplitTag(note, PatternNotInFile, rest)) {
        const auto [layer, pattern] = SplitArrow(rest);
        return "Fill layer " + Quoted(layer) + " draws the pattern " + Quoted(pattern) +
               ", which is not in the file; it was imported empty.";
    }
    if (TrySplitTag(note, StylesDamaged, rest))
        return "The layer styles in " + Quoted(rest) +
               " are damaged; the layers whose styles could not be read were imported without them.";
    if (TrySplitTag(note, StyleMissing, rest))
        return "Layer style " + Quoted(rest) +
               " is not in the file's style library; the layer was imported without it.";
    return std::string(note);
}

ImportLossImpact Impact(std::string_view note) {
    if (note.starts_with(SelectionInactive) || note.starts_with(SelectionMissingPayload) ||
        note.starts_with(MaskOnPassThrough))
        return ImportLossImpact::Information;
    return ImportLossImpact::Content;
}

std::optional<std::string> ShortLabel(std::string_view note) {
    if (note.starts_with(BlendSubstituted) || note.starts_with(BlendUnrecognized)) return "Blend mode";
    if (note.starts_with(ProfileUnsupported) || note.starts_with(ProfileAssumedSrgb)) return "Colour profile";
    if (note.starts_with(SelectionInactive) || note.starts_with(SelectionMissingPayload)) return "Selection";
    if (note.starts_with(PixelsDamaged) || note.starts_with(PixelsUnsupported) || note.starts_with(MaskMissing) ||
        note.starts_with(MaskOnPassThrough) || note.starts_with(GeneratorUnsupported) ||
        note.starts_with(PatternNotInFile))
        return "Pixels";
    if (note.starts_with(StylesDamaged) || note.starts_with(StyleMissing)) return "Layer style";
    return std::nullopt;
}

}  // namespace zamo::kra::KraImportNotes
