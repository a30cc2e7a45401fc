/*
 * Turns the importer's notes, stored as a key, a colon and a detail, into sentences, short
 * categories and loss impacts. One constant table holds the whole vocabulary, and the lookups pass
 * it with the note to the shared ImportNoteVocabulary functions, so they keep no state and can be
 * called in any order. The importer builds its notes as plain strings, so a key it writes and the
 * prefix in the table must stay the same, letter for letter and colon included.
 */
#include "io/psd/PsdImportNotes.h"

#include <array>

#include "io/ImportNoteVocabulary.h"

namespace zamo::PsdImportNotes {

namespace {

using ImportNoteVocabulary::Entry;
// The table's last column: what the loss costs the user, as content, as editability or as mere
// information.
constexpr ImportLossImpact C = ImportLossImpact::Content;
constexpr ImportLossImpact E = ImportLossImpact::Editability;
constexpr ImportLossImpact I = ImportLossImpact::Information;

// Each row holds the key with its colon, the sentence, the category and the impact, and {0} marks
// the detail's place. "psd.depth.reduced:16 bits per channel" so reads "The bit depth was reduced
// to 8 bits per channel (from 16 bits per channel)." The array takes its size from its rows, so a
// new row needs no count changed. A note whose key has no row is described by its own raw text and
// has no category.
constexpr std::array Table{
    Entry{"psd.blend.substituted:", "The blend mode was replaced by the closest one ZAMO has ({0}).", "Blend mode", C},
    Entry{"psd.layer.damaged:", "The layer's pixel data was damaged and could only be read in part ({0}).", "", C},
    Entry{"psd.smartobject.rasterized:", "The smart object was imported as pixels ({0}).", "Smart Object", E},
    Entry{"psd.smartobject.source-raw:", "The smart object's embedded source was kept as raw data ({0}).",
          "Smart Object", C},
    Entry{"psd.smartobject.source-comp:", "The smart object's layer comp choice was not applied ({0}).", "Smart Object",
          E},
    Entry{"psd.smartobject.warp-unapplied:", "The smart object's warp was not applied ({0}).", "Smart Object", E},
    Entry{"psd.smartobject.smartfilters-unapplied:", "The smart object's smart filters were not applied ({0}).",
          "Smart Object", E},
    Entry{"psd.smartobject.link-missing:", "The smart object's linked file was not found ({0}).", "Smart Object", E},
    Entry{"psd.vectorstroke.dropped:", "The vector stroke could not be kept ({0}).", "Vector stroke", C},
    Entry{"psd.vectormask.approximated:", "The vector mask was approximated by a pixel mask ({0}).", "Vector mask", C},
    Entry{"psd.mask.feather-unapplied:", "The mask's feather was not applied ({0}).", "Mask feather", C},
    Entry{"psd.mask.feather-baked:", "The mask's feather was blurred into the mask ({0}).", "Mask feather", E},
    Entry{"psd.knockout.dropped:", "The knockout setting was dropped ({0}).", "Knockout", C},
    Entry{"psd.clipping.interior-dropped:", "The interior blending of the clipped layers was dropped ({0}).",
          "Blend interior", C},
    Entry{"psd.lock.dropped:", "A layer lock could not be kept ({0}).", "Layer lock", C},
    Entry{"psd.metadata.dropped:", "The layer's colour label was dropped ({0}).", "Colour label", E},
    Entry{"psd.effect.reference-point:", "A layer effect's anchor point was not applied ({0}).", "Effect anchor", C},
    Entry{"psd.adjustment.unparsed:", "The adjustment layer's settings could not be read ({0}).", "Adjustment", C},
    Entry{"psd.adjustment.unsupported:", "This kind of adjustment layer is not supported ({0}).", "Adjustment", C},
    Entry{"psd.effects.unparsed:", "The layer effects could not be read ({0}).", "Layer effects", C},
    Entry{"psd.effects.damaged:", "The layer effects were damaged and could only be read in part ({0}).",
          "Layer effects", C},
    Entry{"psd.fill.gradient-unrendered:", "The gradient fill layer was not rendered ({0}).", "Fill layer", C},
    Entry{"psd.fill.pattern-unrendered:", "The pattern fill layer was not rendered ({0}).", "Fill layer", C},
    Entry{"psd.text.unrendered:", "The text layer was kept as its last rendered pixels ({0}).", "Text", C},
    Entry{"psd.color.assumed-rgb:", "The document's colour mode was read as RGB ({0}).", "Colour space", I},
    Entry{"psd.depth.reduced:", "The bit depth was reduced to 8 bits per channel (from {0}).", "Bit depth", I},
    Entry{"psd.layers.merged-fallback:", "The layers could not be read; the merged image was used instead ({0}).",
          "Layer stack", I},
    Entry{"psd.channel.spot:", "A spot colour channel was not kept ({0}).", "Extra channel", C},
    Entry{"psd.channel.unknown-kind:", "A channel of an unknown kind was not kept ({0}).", "Extra channel", C},
    Entry{"psd.channel.depth-preserved:", "An extra channel kept its own bit depth ({0}).", "Extra channel", I},
    Entry{"psd.channel.data-lost:", "An extra channel's data was lost ({0}).", "Extra channel", C},
    Entry{"psd.slices.unsupported:", "The document's slices were not imported ({0}).", "Slices", E},
    Entry{"psd.paths.unsupported:", "The document's saved paths were not imported ({0}).", "Saved paths", E},
    Entry{"psd.layercomps.unsupported:", "The document's layer comps were not imported ({0}).", "Layer comps", E},
};

}  // namespace

std::string Describe(std::string_view note) { return ImportNoteVocabulary::Describe(Table, note); }

std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note) {
    return ImportNoteVocabulary::Word(Table, note);
}

// The span views the constant table itself, which lives as long as the program, so a caller may
// keep it.
std::span<const ImportNoteVocabulary::Entry> Vocabulary() { return Table; }

ImportLossImpact Impact(std::string_view note) { return ImportNoteVocabulary::Impact(Table, note); }

// Folds two cases into one: a key without a row and a row with an empty category both come back as
// none, so a caller that gets a label can show it without testing for an empty string.
std::optional<std::string> ShortLabel(std::string_view note) {
    std::optional<std::string> label = ImportNoteVocabulary::ShortLabel(Table, note);
    // A known key without a category (a damaged layer) has none.
    if (label && label->empty()) return std::nullopt;
    return label;
}

// The detail is the layer's name followed by the link in brackets: a layer "Logo" with the link
// "a.psd" gives "psd.smartobject.link-missing:Logo (a.psd)". The prefix has to match its row in
// the table, or the note would be shown raw.
std::string SmartObjectLinkMissingNote(std::string_view layerName, std::string_view link) {
    return "psd.smartobject.link-missing:" + std::string(layerName) + " (" + std::string(link) + ")";
}

}  // namespace zamo::PsdImportNotes
