/*
 * Turns import notes that begin with a known key into sentences, categories and impacts, using a
 * table the caller supplies. Find picks the entry; Word splits the note into key and detail, and
 * Describe passes the result to Fill. Impact and ShortLabel read the entry directly.
 */
#include "io/ImportNoteVocabulary.h"

#include "core/Unicode.h"

namespace zamo::ImportNoteVocabulary {

const Entry* Find(std::span<const Entry> table, std::string_view note) {
    // The pointer returned leads into the caller's table. With prefixes "a:" and "a:b:", the note
    // "a:b:c" gets the second whatever their order; of two equal prefixes the first wins.
    const Entry* best = nullptr;
    for (const Entry& entry : table)
        if (note.starts_with(entry.Prefix) && (!best || entry.Prefix.size() > best->Prefix.size())) best = &entry;
    return best;
}

std::string Fill(std::string_view sentence, std::span<const std::string> arguments) {
    // One pass, so that a layer name holding "{1}" stays as it is.
    std::string text;
    size_t at = 0;
    while (at < sentence.size()) {
        // A slot is one digit in braces with an argument to match: given a single argument, "{1}"
        // is copied as plain text.
        const bool slot = sentence[at] == '{' && at + 2 < sentence.size() && sentence[at + 2] == '}' &&
                          sentence[at + 1] >= '0' && sentence[at + 1] <= '9' &&
                          static_cast<size_t>(sentence[at + 1] - '0') < arguments.size();
        if (!slot) {
            text += sentence[at++];
            continue;
        }
        const std::string& argument = arguments[static_cast<size_t>(sentence[at + 1] - '0')];
        at += 3;
        if (!argument.empty()) {
            text += argument;
            continue;
        }
        // A note without its detail reads without the parenthesis around it.
        const size_t open = text.rfind(" (");
        const size_t close = sentence.find(')', at);
        // With an empty argument, "Font missing ({0})." becomes "Font missing.": the text is cut
        // back to before " (" and reading resumes after ")". A parenthesis already closed in the
        // text is left alone.
        if (open != std::string::npos && text.find(')', open) == std::string::npos && close != std::string_view::npos) {
            text.resize(open);
            at = close + 1;
        }
    }
    return text;
}

std::optional<Wording> Word(std::span<const Entry> table, std::string_view note) {
    if (Trim(note).empty()) return std::nullopt;
    const Entry* entry = Find(table, note);
    if (!entry) return std::nullopt;
    // Prefix and Sentence are views of the table's text, so that text must outlive the Wording;
    // the argument is a copy.
    return Wording{entry->Prefix, entry->Sentence, {std::string(Trim(note.substr(entry->Prefix.size())))}};
}

std::string Describe(std::span<const Entry> table, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    const std::optional<Wording> wording = Word(table, note);
    if (!wording) return std::string(note);
    return Fill(wording->Sentence, wording->Arguments);
}

ImportLossImpact Impact(std::span<const Entry> table, std::string_view note) {
    const Entry* entry = Trim(note).empty() ? nullptr : Find(table, note);
    // An unknown or blank note is rated as Content.
    return entry ? entry->Impact : ImportLossImpact::Content;
}

std::optional<std::string> ShortLabel(std::span<const Entry> table, std::string_view note) {
    const Entry* entry = Trim(note).empty() ? nullptr : Find(table, note);
    if (!entry) return std::nullopt;
    return std::string(entry->Category);
}

}  // namespace zamo::ImportNoteVocabulary
