#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/ImportLossImpact.h"
#include "io/ImportNoteVocabulary.h"

// The vocabulary of the PSD importer's notes ("psd.<what>:<detail>"): the
// sentence a person reads, a short category and what the loss costs.
namespace zamo::PsdImportNotes {

// The English sentence; the note itself for a key it does not know, "" for a
// blank note.
std::string Describe(std::string_view note);
// The key, English sentence and detail of a known note; none otherwise.
std::optional<ImportNoteVocabulary::Wording> Word(std::string_view note);
// Every known key with its sentence, category and impact.
std::span<const ImportNoteVocabulary::Entry> Vocabulary();
ImportLossImpact Impact(std::string_view note);
// The category ("Blend mode"); none for a blank note or an unknown key.
std::optional<std::string> ShortLabel(std::string_view note);

// The note of a smart object whose linked file is missing, naming the layer
// and the link.
std::string SmartObjectLinkMissingNote(std::string_view layerName, std::string_view link);

}  // namespace zamo::PsdImportNotes
