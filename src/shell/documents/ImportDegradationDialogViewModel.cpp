/*
 * Turns the raw notes an import left behind into the wording, grouping and summary that the notice
 * shows. The presenter half matches a note against the vocabulary of the labelled format, then the
 * other importer's, then the file readers', and fills the localized sentence with the note's
 * arguments. The view model's constructor runs the notes through it once, then builds both the
 * grouped rows and the ungrouped details from the same results. The presenter keeps no state, and
 * the intermediate records only point into the caller's notes, which are not needed once the
 * constructor returns.
 */
#include "shell/documents/ImportDegradationDialogViewModel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "core/Unicode.h"
#include "io/FileReadNotes.h"
#include "io/kra/KraImportNotes.h"
#include "io/psd/PsdImportNotes.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace ImportNotePresenter {

namespace {

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return ToLowerInvariant(text).find(ToLowerInvariant(part)) != std::string::npos;
}

// The table's text for the key in the interface's language, else the
// importer's English.
std::string Localized(const std::string& key, std::string_view english) {
    // A text equal to its own key counts as missing, which is what switches to the English
    // fallback.
    std::string text = I18n::Get(key);
    return text == key ? std::string(english) : text;
}

// "Blend mode" is read from "Code.ImportNotice.Category.BlendMode".
std::string CategoryText(std::string_view category) {
    std::string key = "Code.ImportNotice.Category.";
    bool wordStart = true;
    for (const char c : category) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // Only the first letter of a word is raised and the others keep their case. The cast to
        // unsigned char keeps toupper defined for bytes above 127, which a signed char would pass
        // as negative numbers.
        key += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return Localized(key, category);
}

// A note in the importers' keyed form ("psd.mask.lost:detail"): a dotted key
// of lower-case words before the first colon.
bool IsKeyed(std::string_view note) {
    const size_t colon = note.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view key = note.substr(0, colon);
    const bool words = std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
    // The dot tells a key from ordinary text: "psd.mask.lost" passes, "note" has no dot and
    // ".lost" begins with one. Capitals and spaces have already failed above, so a sentence that
    // happens to contain a colon is still treated as a sentence.
    return words && key.find('.') != std::string_view::npos && key.front() != '.' && key.back() != '.';
}

// A note in the sentence its wording gives, in the interface's language.
std::string Worded(std::string_view note, const std::optional<ImportNoteVocabulary::Wording>& wording) {
    // A key no table knows (a newer importer's, kept in a file) is never
    // shown raw: its detail goes into a sentence of the user's language.
    if (!wording && IsKeyed(note)) {
        // Only the part after the first colon survives, so "psd.new.thing: 3 paths" gives "3
        // paths". The string has to be a named local because the span passed to Fill views it.
        const std::string detail(Trim(note.substr(note.find(':') + 1)));
        return ImportNoteVocabulary::Fill(I18n::Get("Code.ImportNotice.UnknownNote0"), std::span(&detail, 1));
    }
    if (!wording) return std::string(note);
    // Cuts the colons off the end of the prefix, since the translation keys are stored without
    // them: "psd.mask.lost:" is looked up as "ImportNotes.psd.mask.lost".
    const std::string_view key = wording->Prefix.substr(0, wording->Prefix.find_last_not_of(':') + 1);
    return ImportNoteVocabulary::Fill(Localized("ImportNotes." + std::string(key), wording->Sentence),
                                      wording->Arguments);
}

}  // namespace

// Every label that matches none of these words becomes Kra, "ZAMO" and "This file format"
// included. For Describe that only sets which vocabulary is tried first, but Impact and ShortLabel
// consult just the one importer chosen here.
DocumentFormatKind ResolveFormat(std::string_view formatLabel) {
    return ContainsIgnoreCase(formatLabel, "PSD") || ContainsIgnoreCase(formatLabel, "PSB") ||
                   ContainsIgnoreCase(formatLabel, "Photoshop")
               ? DocumentFormatKind::Psd
               : DocumentFormatKind::Kra;
}

// The notes keep their English keys and details (in files and logs); the
// sentence around them is the interface's language's, read from
// "ImportNotes.<key>".
std::string Describe(DocumentFormatKind format, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    // A note of the other importer (a PSD layer's, kept in a file saved in
    // another format) still reads as its own sentence.
    const auto word = [note](bool psd) { return psd ? PsdImportNotes::Word(note) : kra::KraImportNotes::Word(note); };
    // The order decides when both importers know a note: the document's own format wins.
    std::optional<ImportNoteVocabulary::Wording> wording = word(format == DocumentFormatKind::Psd);
    if (!wording) wording = word(format != DocumentFormatKind::Psd);
    // The flat image and native readers' notes read alike in every format.
    if (!wording) wording = FileReadNotes::Word(note);
    return Worded(note, wording);
}

// Needs no format because it asks the readers' table alone. A keyed note that table does not know
// still ends in the general sentence for unknown notes.
std::string DescribeFileReadNote(std::string_view note) {
    if (Trim(note).empty()) return std::string();
    return Worded(note, FileReadNotes::Word(note));
}

// Resolves the label anew on each call; for many notes of one file, resolve once and use the other
// overload, as the constructor below does.
std::string Describe(std::string_view formatLabel, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    return Describe(ResolveFormat(formatLabel), note);
}

// The readers' notes are asked first because their impact does not depend on the format.
ImportLossImpact Impact(DocumentFormatKind format, std::string_view note) {
    if (FileReadNotes::Word(note)) return FileReadNotes::Impact(note);
    return format == DocumentFormatKind::Psd ? PsdImportNotes::Impact(note) : kra::KraImportNotes::Impact(note);
}

// No category and an empty one are both passed on untranslated, and BuildRows shows either kind of
// note on a row of its own.
std::optional<std::string> ShortLabel(DocumentFormatKind format, std::string_view note) {
    std::optional<std::string> category =
        format == DocumentFormatKind::Psd ? PsdImportNotes::ShortLabel(note) : kra::KraImportNotes::ShortLabel(note);
    if (!category) category = FileReadNotes::ShortLabel(note);
    if (!category || category->empty()) return category;
    return CategoryText(*category);
}

// These labels are read back by ResolveFormat, which looks for "PSD", "PSB" or "Photoshop" in
// them, so a change of wording here can change the vocabulary. The extension is lower-cased first,
// so "A.PSD" and "a.psd" give the same label.
std::string FormatLabelForPath(std::string_view path) {
    const std::string ext = ToLowerInvariant(std::filesystem::path(path).extension().string());
    if (ext == ".kra") return "Krita (KRA)";
    if (ext == ".psd") return "Photoshop (PSD)";
    // PSB is the large-document PSD and speaks its vocabulary.
    if (ext == ".psb") return "Photoshop (PSB)";
    if (ext == ".zamo" || ext == ".durv") return "ZAMO";
    // Stays English here; the constructor translates it when it builds the summary.
    return "This file format";
}

}  // namespace ImportNotePresenter

namespace {

// A note with its display values worked out once. Note is borrowed from the caller's vector, and
// BuildRows in turn keeps pointers to these records, so neither vector may change while rows are
// built.
struct PresentedNote {
    const LayerImportNote* Note;
    std::string What;
    std::optional<std::string> Category;
    ImportLossImpact Impact;
};

// A missing or blank layer name is replaced by a text with the layer's number, so that the row
// still says which layer is meant.
std::string LayerLabel(const LayerImportNote& note) {
    const std::string name = note.LayerName && !Trim(*note.LayerName).empty()
                                 ? *note.LayerName
                                 : I18n::T("Code.ImportNotice.LayerNumber0", std::to_string(note.LayerId.value_or(0)));
    return I18n::T("Code.ImportNotice.Layer0", name);
}

std::string Where(const LayerImportNote& note) {
    return note.IsLayerNote() ? LayerLabel(note) : I18n::Get("Code.ImportNotice.Document");
}

std::string Line(const std::string& where, const std::string& what) {
    return I18n::T("Code.ImportNotice.Line01", where, what);
}

// Leaves Detail unset, so HasDetail() is false and the row has nothing to unfold.
ImportNoteRow Individual(const PresentedNote& note) {
    return {Where(*note.Note), note.What, std::nullopt, note.Impact};
}

// The count is the bucket's number of notes, and the detail has one line for each, joined without
// a trailing line feed.
ImportNoteRow Grouped(const std::string& category, ImportLossImpact impact,
                      const std::vector<const PresentedNote*>& bucket) {
    const std::string count = std::to_string(bucket.size());
    std::string detail;
    for (const PresentedNote* member : bucket) {
        if (!detail.empty()) detail += '\n';
        detail += Line(LayerLabel(*member->Note), member->What);
    }
    return {I18n::T("Code.ImportNotice.GroupWhere01", category, count),
            I18n::T(impact == ImportLossImpact::Editability ? "Code.ImportNotice.GroupEditability01"
                                                            : "Code.ImportNotice.GroupContent01",
                    category, count),
            detail, impact};
}

// Works in two passes, because whether a note is grouped depends on notes that come later. The
// second pass puts a whole bucket at the place of its first member: A1, B, A2, A3 become one A row
// and then B, while A1, B, A2 stay below the threshold of 3 and become A1, A2, B.
std::vector<ImportNoteRow> BuildRows(const std::vector<PresentedNote>& notes) {
    using Key = std::pair<std::string, ImportLossImpact>;
    const auto grouped = [](const PresentedNote& note) {
        return note.Note->IsLayerNote() && note.Category && !note.Category->empty();
    };
    // Impact is part of the key, so one category with both content and editability losses gives
    // two separate buckets.
    std::map<Key, std::vector<const PresentedNote*>> buckets;
    for (const PresentedNote& note : notes)
        if (grouped(note)) buckets[{*note.Category, note.Impact}].push_back(&note);
    std::set<Key> emitted;
    std::vector<ImportNoteRow> rows;
    for (const PresentedNote& note : notes) {
        if (!grouped(note)) {
            rows.push_back(Individual(note));
            continue;
        }
        const Key key{*note.Category, note.Impact};
        // A failed insert means the bucket was already written out at its first member.
        if (!emitted.insert(key).second) continue;
        const auto& bucket = buckets[key];
        if (bucket.size() >= ImportDegradationDialogViewModel::GroupThreshold) {
            rows.push_back(Grouped(key.first, key.second, bucket));
        } else {
            for (const PresentedNote* member : bucket) rows.push_back(Individual(*member));
        }
    }
    return rows;
}

}  // namespace

ImportDegradationDialogViewModel::ImportDegradationDialogViewModel(std::string formatLabel,
                                                                   const std::vector<LayerImportNote>& notes) {
    const DocumentFormatKind format = ImportNotePresenter::ResolveFormat(formatLabel);
    std::vector<PresentedNote> presented;
    for (const LayerImportNote& note : notes) {
        // A blank note is kept with an empty text instead of being dropped, so it still has its
        // row and its line in the details.
        const bool blank = Trim(note.Note).empty();
        presented.push_back({&note, blank ? std::string() : ImportNotePresenter::Describe(format, note.Note),
                             ImportNotePresenter::ShortLabel(format, note.Note),
                             ImportNotePresenter::Impact(format, note.Note)});
    }
    Notes = BuildRows(presented);
    for (const PresentedNote& note : presented) {
        if (!DetailsText.empty()) DetailsText += '\n';
        DetailsText += Line(Where(*note.Note), note.What);
    }
    // A set, because one layer can have several notes: notes on layers 4, 4 and 7 are reported as
    // 2 layers. With no layer note at all the summary speaks of the document instead.
    std::set<uint64_t> layers;
    for (const LayerImportNote& note : notes)
        if (note.IsLayerNote()) layers.insert(*note.LayerId);
    // "This file format" is said in the interface's language; a format's
    // own name stays as it is.
    const std::string shownLabel = I18n::Text(formatLabel);
    Title = I18n::Get("Ui.SomeContentCouldNotBeImportedExactly");
    Summary = layers.empty() ? I18n::T("Code.ImportNotice.SummaryDocument0", shownLabel)
                             : I18n::T("Code.ImportNotice.SummaryLayers01", shownLabel, std::to_string(layers.size()));
}

}  // namespace zamo
