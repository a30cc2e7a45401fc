/*
 * Turns keyed layer notes into user sentences by looking them up in one table through the shared
 * note vocabulary. The ended-early note is special: its single detail carries two numbers, which
 * Word splits before Describe fills the sentence. A change to how that note is written must
 * therefore be matched in Word.
 */
#include "io/FileReadNotes.h"

#include <array>

namespace zamo::FileReadNotes {
namespace {

using ImportNoteVocabulary::Entry;
constexpr ImportLossImpact C = ImportLossImpact::Content;

// The number of placeholders in a sentence must match the arguments Word returns: two for the
// ended-early note.
constexpr std::array Table{
    Entry{ImageEndedEarly,
          "The file ended early: {0} of {1} rows were decoded in full; the rest is transparent or incomplete.",
          "Pixels", C},
    Entry{EffectLeftOut, "A layer effect could not be read and was left out: {0}", "Layer effects", C},
    Entry{StyleLeftOut, "A layer style could not be read and was left out: {0}", "Layer style", C},
    Entry{TextReset, "The text data could not be read and was reset: {0}", "Text", C},
};

}  // namespace

// 120 rows of 300 give "image.ended-early:120->300".
std::string EndedEarlyNote(int32_t rowsDecoded, int32_t height) {
    return std::string(ImageEndedEarly) + std::to_string(rowsDecoded) + "->" + std::to_string(height);
}

std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note) {
    std::optional<ImportNoteVocabulary::Wording> wording = ImportNoteVocabulary::Word(Table, note);
    if (wording && wording->Prefix == ImageEndedEarly) {
        // "rows->height" fills both numbers.
        const std::string detail = wording->Arguments.front();
        const size_t arrow = detail.find("->");
        // "120->300" becomes "120" and "300". Without an arrow the whole detail fills the first
        // place and the second stays empty.
        wording->Arguments = {detail.substr(0, arrow),
                              arrow == std::string::npos ? std::string() : detail.substr(arrow + 2)};
    }
    return wording;
}

std::string Describe(std::string_view note) {
    const std::optional<ImportNoteVocabulary::Wording> wording = Word(note);
    // Only notes without a known key go to the vocabulary's own Describe, since it is not given
    // the split numbers.
    if (!wording) return ImportNoteVocabulary::Describe(Table, note);
    return ImportNoteVocabulary::Fill(wording->Sentence, wording->Arguments);
}

std::span<const ImportNoteVocabulary::Entry> Vocabulary() { return Table; }

ImportLossImpact Impact(std::string_view note) { return ImportNoteVocabulary::Impact(Table, note); }

std::optional<std::string> ShortLabel(std::string_view note) { return ImportNoteVocabulary::ShortLabel(Table, note); }

}  // namespace zamo::FileReadNotes
