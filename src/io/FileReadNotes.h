#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/ImportLossImpact.h"
#include "io/ImportNoteVocabulary.h"

// The keyed notes the flat image readers and the native reader attach to
// layers ("image.<what>:<detail>", "zamo.<what>:<detail>"), and their
// sentences for the user. The details are the reader's own words and stay as
// they are.
namespace zamo::FileReadNotes {

// An image whose file ended early: the rows decoded in full, "->" and the
// image's height.
inline constexpr std::string_view ImageEndedEarly = "image.ended-early:";
// A layer effect, a layer style of a native file that could not be read and
// was left out, and its text data that could not be read and was reset: why
// (with where in the file).
inline constexpr std::string_view EffectLeftOut = "zamo.effect.left-out:";
inline constexpr std::string_view StyleLeftOut = "zamo.style.left-out:";
inline constexpr std::string_view TextReset = "zamo.text.reset:";

std::string EndedEarlyNote(int32_t rowsDecoded, int32_t height);

// The English sentence of a note: empty for a blank note, the note itself
// when it has no key of these.
std::string Describe(std::string_view note);
// The key, English sentence and the details that fill it, for a known note;
// none otherwise.
std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note);
// Every known key with its sentence, category and impact.
std::span<const ImportNoteVocabulary::Entry> Vocabulary();
ImportLossImpact Impact(std::string_view note);
std::optional<std::string> ShortLabel(std::string_view note);

}  // namespace zamo::FileReadNotes
