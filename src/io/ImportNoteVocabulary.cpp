#include "io/ImportNoteVocabulary.h"

#include "core/Unicode.h"

namespace zamo::ImportNoteVocabulary {

const Entry* Find(std::span<const Entry> table, std::string_view note) {
    const Entry* best = nullptr;
    for (const Entry& entry : table)
        if (note.starts_with(entry.Prefix) && (!best || entry.Prefix.size() > best->Prefix.size())) best = &entry;
    return best;
}

std::string Describe(std::span<const Entry> table, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    const Entry* entry = Find(table, note);
    if (!entry) return std::string(note);
    const std::string_view detail = Trim(note.substr(entry->Prefix.size()));
    std::string sentence(entry->Sentence);
    const size_t slot = sentence.find("{0}");
    if (slot != std::string::npos) {
        // A note without its detail reads without the parenthesis around it.
        if (detail.empty()) {
            const size_t open = sentence.rfind(" (", slot);
            const size_t close = sentence.find(')', slot);
            if (open != std::string::npos && close != std::string::npos) {
                sentence.erase(open, close - open + 1);
            } else {
                sentence.erase(slot, 3);
            }
        } else {
            sentence.replace(slot, 3, detail);
        }
    }
    return sentence;
}

ImportLossImpact Impact(std::span<const Entry> table, std::string_view note) {
    const Entry* entry = Trim(note).empty() ? nullptr : Find(table, note);
    return entry ? entry->Impact : ImportLossImpact::Content;
}

std::optional<std::string> ShortLabel(std::span<const Entry> table, std::string_view note) {
    const Entry* entry = Trim(note).empty() ? nullptr : Find(table, note);
    if (!entry) return std::nullopt;
    return std::string(entry->Category);
}

}  // namespace zamo::ImportNoteVocabulary
