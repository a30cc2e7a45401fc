/*
 * Turns keyed import notes into English sentences, impacts and short labels. A note is a key
 * followed by its names, and one constant table holds the sentence, category and impact of each
 * key. Every lookup goes through the same prefix search. The wording step then cuts the text after
 * the key into the arguments the sentence numbers, and the description step fills them in. The
 * functions keep no state, so they can be called in any order.
 */
#include "io/kra/KraImportNotes.h"

#include <array>
#include <utility>

#include "core/Unicode.h"

namespace zamo::kra::KraImportNotes {
namespace {

using ImportNoteVocabulary::Entry;
constexpr ImportLossImpact C = ImportLossImpact::Content;
constexpr ImportLossImpact I = ImportLossImpact::Information;

// The names a note carries are quoted in its sentence.
constexpr std::array Table{
    Entry{BlendSubstituted, "Blend mode \"{0}\" is not supported; using {1}.{2}", "Blend mode", C},
    Entry{BlendUnrecognized, "Unrecognised blend mode \"{0}\" in the file; using {1}.", "Blend mode", C},
    Entry{ProfileUnsupported,
          "Colour profile \"{0}\" is not supported; colours in the imported layers are not colour-corrected.",
          "Colour profile", C},
    Entry{ProfileAssumedSrgb,
          "Colour profile \"{0}\" is not recognised; sRGB was assumed, so colours may differ slightly.",
          "Colour profile", C},
    Entry{SelectionInactive,
          "Selection \"{0}\" exists in the file but is not the active selection, so it was not imported.", "Selection",
          I},
    Entry{SelectionMissingPayload, "Selection \"{0}\" has no readable pixel data and was not imported.", "Selection",
          I},
    Entry{PixelsDamaged, "Layer \"{0}\" has damaged pixel data; the unreadable parts are transparent.", "Pixels", C},
    Entry{PixelsUnsupported,
          "Layer \"{0}\" uses the colour space \"{1}\", which cannot be read; it was imported transparent.", "Pixels",
          C},
    Entry{MaskMissing, "Mask \"{0}\" has no pixel data in the file and was not imported.", "Pixels", C},
    Entry{MaskOnPassThrough,
          "The mask of pass-through group \"{0}\" is not drawn by the program that wrote the file; it was imported "
          "switched off.",
          "Pixels", I},
    Entry{GeneratorUnsupported,
          "Fill layer \"{0}\" uses the generator \"{1}\", which cannot be drawn; it was imported empty.", "Pixels", C},
    Entry{PatternNotInFile,
          "Fill layer \"{0}\" draws the pattern \"{1}\", which is not in the file; it was imported empty.", "Pixels",
          C},
    Entry{AdjustmentUnsupported,
          "Unsupported KRA adjustment filter '{0}' (version {1}); imported as a pass-through layer.", "Adjustment", C},
    Entry{AdjustmentUnparsed, "KRA adjustment layer '{0}': {1}; imported as a pass-through layer.", "Adjustment", C},
    Entry{StylesDamaged,
          "The layer styles in \"{0}\" are damaged; the layers whose styles could not be read were imported without "
          "them.",
          "Layer style", C},
    Entry{StyleMissing, "Layer style \"{0}\" is not in the file's style library; the layer was imported without it.",
          "Layer style", C},
};

// Scans the table in order and returns the first entry whose key begins the note, or null. Each
// key ends in a colon and none begins another, so row order does not affect the result; a new key
// should keep that.
const Entry* Find(std::string_view note) {
    for (const Entry& entry : Table)
        if (note.starts_with(entry.Prefix)) return &entry;
    return nullptr;
}

// Cuts at the first arrow, so "Sky->CMYK" gives "Sky" and "CMYK", and a later arrow stays in the
// second half. Without an arrow both halves are the whole text, which leaves neither placeholder
// empty when the text is not.
std::pair<std::string, std::string> SplitArrow(std::string_view text) {
    const size_t arrow = text.find("->");
    if (arrow == std::string_view::npos) return {std::string(text), std::string(text)};
    return {std::string(text.substr(0, arrow)), std::string(text.substr(arrow + 2))};
}

}  // namespace

std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note) {
    if (IsNullOrWhiteSpace(note)) return std::nullopt;
    const Entry* entry = Find(note);
    if (!entry) return std::nullopt;
    const std::string_view rest = note.substr(entry->Prefix.size());
    // The arguments start empty and are filled by one of the branches below, whose count must
    // match the highest placeholder in the sentence. A new key whose sentence uses {1} has to join
    // the two-argument branch, or it falls to the last one and gets {0} alone.
    ImportNoteVocabulary::Wording wording{entry->Prefix, entry->Sentence, {}};
    if (entry->Prefix == BlendSubstituted) {
        // "op->target (why)": the reason follows the sentence.
        auto [op, target] = SplitArrow(rest);
        std::string suffix;
        // For "foo->Normal (no match)" the target is first "Normal (no match)" and the space is
        // found at 6. The suffix becomes " (no match)" and the target "Normal". The suffix must be
        // copied before the target is shortened. Without a reason it stays empty, and {2} adds
        // nothing after the full stop.
        if (const size_t paren = target.find(" ("); paren != std::string::npos) {
            suffix = " " + target.substr(paren + 1);
            target.resize(paren);
        }
        wording.Arguments = {std::move(op), std::move(target), std::move(suffix)};
    } else if (entry->Prefix == BlendUnrecognized || entry->Prefix == PixelsUnsupported ||
               entry->Prefix == GeneratorUnsupported || entry->Prefix == PatternNotInFile ||
               entry->Prefix == AdjustmentUnsupported || entry->Prefix == AdjustmentUnparsed) {
        auto [first, second] = SplitArrow(rest);
        wording.Arguments = {std::move(first), std::move(second)};
    } else {
        // The text is kept whole here, so an arrow inside a mask or selection name survives.
        wording.Arguments = {std::string(rest)};
    }
    return wording;
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const ImportNoteVocabulary::Entry> Vocabulary() { return Table; }

// The blank test comes first because Word gives none both for a blank note and for an unknown key,
// and only the latter is passed through unchanged.
std::string Describe(std::string_view note) {
    if (IsNullOrWhiteSpace(note)) return "";
    const std::optional<ImportNoteVocabulary::Wording> wording = Word(note);
    return wording ? ImportNoteVocabulary::Fill(wording->Sentence, wording->Arguments) : std::string(note);
}

// A note without a known key, a blank one included, counts as a loss of content, the fallback
// here.
ImportLossImpact Impact(std::string_view note) {
    const Entry* entry = Find(note);
    return entry ? entry->Impact : ImportLossImpact::Content;
}

std::optional<std::string> ShortLabel(std::string_view note) {
    const Entry* entry = Find(note);
    if (!entry) return std::nullopt;
    return std::string(entry->Category);
}

}  // namespace zamo::kra::KraImportNotes
