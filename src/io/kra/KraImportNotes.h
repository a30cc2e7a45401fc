#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/ImportLossImpact.h"
#include "io/ImportNoteVocabulary.h"

namespace zamo::kra {

// The keyed notes the KRA importer attaches to layers and documents, and
// their sentences for the user.
namespace KraImportNotes {

inline constexpr std::string_view BlendSubstituted = "kra.blend.substituted:";
inline constexpr std::string_view BlendUnrecognized = "kra.blend.unrecognized:";
inline constexpr std::string_view ProfileUnsupported = "kra.profile.unsupported:";
inline constexpr std::string_view ProfileAssumedSrgb = "kra.profile.assumed-srgb:";
inline constexpr std::string_view SelectionInactive = "kra.selection.inactive:";
inline constexpr std::string_view SelectionMissingPayload = "kra.selection.missing-payload:";
// A layer whose tiles were cut short or could not be read: the layer name.
inline constexpr std::string_view PixelsDamaged = "kra.pixels.damaged:";
// A layer stored in a colour space this system does not read: the layer
// name, "->" and the colour space.
inline constexpr std::string_view PixelsUnsupported = "kra.pixels.unsupported:";

// A transparency mask whose pixel data is not in the file: the mask name.
inline constexpr std::string_view MaskMissing = "kra.mask.missing:";
// A group that passes through with a mask, which Krita draws without it:
// the group's name. The mask is imported switched off.
inline constexpr std::string_view MaskOnPassThrough = "kra.mask.pass-through:";
// A fill layer whose generator this system does not draw: the layer name,
// "->" and the generator's name. The layer is imported empty.
inline constexpr std::string_view GeneratorUnsupported = "kra.generator.unsupported:";
// A pattern fill whose pattern is not in the file (Krita keeps the patterns
// it ships, and those it took from other files, among its own resources):
// the layer name, "->" and the pattern's name. The layer is imported empty.
inline constexpr std::string_view PatternNotInFile = "kra.generator.pattern-missing:";

// An adjustment layer whose filter this system cannot represent: the
// filter's name, "->" and its version. The layer is imported as a
// pass-through layer.
inline constexpr std::string_view AdjustmentUnsupported = "kra.adjustment.unsupported:";
// An adjustment layer whose filter settings could not be read or modelled:
// the layer name, "->" and why. The layer is imported as a pass-through layer.
inline constexpr std::string_view AdjustmentUnparsed = "kra.adjustment.unparsed:";

// A layer-style library that could not be read, wholly or in part (a
// document note): the archive entry's name.
inline constexpr std::string_view StylesDamaged = "kra.styles.damaged:";
// A layer naming a style the library does not hold (or no longer holds
// readably): the style's identifier.
inline constexpr std::string_view StyleMissing = "kra.styles.missing:";

// The sentence of a note: empty for a blank note, the note itself when it
// has no key.
std::string Describe(std::string_view note);
// The key, English sentence and the names from the note that fill it, for a
// known note; none otherwise.
std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note);
// Every known key with its sentence, category and impact.
std::span<const ImportNoteVocabulary::Entry> Vocabulary();
ImportLossImpact Impact(std::string_view note);
std::optional<std::string> ShortLabel(std::string_view note);

}  // namespace KraImportNotes
}  // namespace zamo::kra
