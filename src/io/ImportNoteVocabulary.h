#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Looked up by the longest matching prefix (ordinal).
const Entry* Find(std::span<const Entry> table, std::string_view note);
std::string Describe(std::span<const Entry> table, std::string_view note);
ImportLossImpact Impact(std::span<const Entry> table, std::string_view note);
std::optional<std::string> ShortLabel(std::span<const Entry> table, std::string_view note);

}  // namespace zamo::ImportNoteVocabulary
