#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/ImportLossImpact.h"

namespace zamo::ImportNoteVocabulary {

// One known key: its prefix (with the colon), the sentence with {0} for the
// text after the prefix, the category and the impact.
struct Entry {
    std::string_view Prefix;
    std::string_view Sentence;
    std::string_view Category;
    ImportLossImpact Impact;
};

// A known note taken apart: its key (the prefix, with the colon), the
// English sentence with {0}, {1}… and the texts from the note that fill them.
// A user interface shows the sentence of its own language for the key.
struct Wording {
    std::string_view Prefix;
    std::string_view Sentence;
    std::vector<std::string> Arguments;
};

// The sentence with its arguments in place. An empty argument inside a
// parenthesis takes the parenthesis (and the space before it) with it.
std::string Fill(std::string_view sentence, std::span<const std::string> arguments);

// Looked up by the longest matching prefix (ordinal).
const Entry* Find(std::span<const Entry> table, std::string_view note);
// The entry's sentence with the trimmed text after the prefix as {0}; none
// for a blank note or an unknown key.
std::optional<Wording> Word(std::span<const Entry> table, std::string_view note);
std::string Describe(std::span<const Entry> table, std::string_view note);
ImportLossImpact Impact(std::span<const Entry> table, std::string_view note);
std::optional<std::string> ShortLabel(std::span<const Entry> table, std::string_view note);

}  // namespace zamo::ImportNoteVocabulary
