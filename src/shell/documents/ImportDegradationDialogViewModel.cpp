#include "shell/documents/ImportDegradationDialogViewModel.h"

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "core/Unicode.h"
#include "io/kra/KraImportNotes.h"
#include "io/psd/PsdImportNotes.h"

namespace zamo {

namespace ImportNotePresenter {

namespace {

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return ToLowerInvariant(text).find(ToLowerInvariant(part)) != std::string::npos;
}

}  // namespace

DocumentFormatKind ResolveFormat(std::string_view formatLabel) {
    return ContainsIgnoreCase(formatLabel, "PSD") || ContainsIgnoreCase(formatLabel, "PSB") ||
                   ContainsIgnoreCase(formatLabel, "Photoshop")
               ? DocumentFormatKind::Psd
               : DocumentFormatKind::Kra;
}

std::string Describe(DocumentFormatKind format, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    return format == DocumentFormatKind::Psd ? PsdImportNotes::Describe(note) : kra::KraImportNotes::Describe(note);
}

std::string Describe(std::string_view formatLabel, std::string_view note) {
    if (Trim(note).empty()) return std::string();
    return Describe(ResolveFormat(formatLabel), note);
}

ImportLossImpact Impact(DocumentFormatKind format, std::string_view note) {
    return format == DocumentFormatKind::Psd ? PsdImportNotes::Impact(note) : kra::KraImportNotes::Impact(note);
}

std::optional<std::string> ShortLabel(DocumentFormatKind format, std::string_view note) {
    return format == DocumentFormatKind::Psd ? PsdImportNotes::ShortLabel(note) : kra::KraImportNotes::ShortLabel(note);
}

std::string FormatLabelForPath(std::string_view path) {
    const std::string ext = ToLowerInvariant(std::filesystem::path(path).extension().string());
    if (ext == ".kra") return "Krita (KRA)";
    if (ext == ".psd") return "Photoshop (PSD)";
    // PSB is the large-document PSD and speaks its vocabulary.
    if (ext == ".psb") return "Photoshop (PSB)";
    if (ext == ".zamo" || ext == ".durv") return "ZAMO";
    return "This file format";
}

}  // namespace ImportNotePresenter

namespace {

struct PresentedNote {
    const LayerImportNote* Note;
    std::string What;
    std::optional<std::string> Category;
    ImportLossImpact Impact;
};

std::string LayerLabel(const LayerImportNote& note) {
    const std::string name = note.LayerName && !Trim(*note.LayerName).empty()
                                 ? *note.LayerName
                                 : "Layer " + std::to_string(note.LayerId.value_or(0));
    return "Layer \u201C" + name + "\u201D";
}

std::string Where(const LayerImportNote& note) { return note.IsLayerNote() ? LayerLabel(note) : "Document"; }

ImportNoteRow Individual(const PresentedNote& note) {
    return {Where(*note.Note), note.What, std::nullopt, note.Impact};
}

ImportNoteRow Grouped(const std::string& category, ImportLossImpact impact,
                      const std::vector<const PresentedNote*>& bucket) {
    const std::string count = std::to_string(bucket.size());
    const char* effect = impact == ImportLossImpact::Editability
                             ? "the rendered pixels are unchanged, but editability or metadata was lost"
                             : "the rendered result may differ";
    std::string detail;
    for (const PresentedNote* member : bucket) {
        if (!detail.empty()) detail += '\n';
        detail += LayerLabel(*member->Note) + ": " + member->What;
    }
    return {category + " \u2014 " + count + " layers",
            category + ": same loss on " + count + " layers \u2014 " + effect + ". Expand for the per-layer list.",
            detail, impact};
}

std::vector<ImportNoteRow> BuildRows(const std::vector<PresentedNote>& notes) {
    using Key = std::pair<std::string, ImportLossImpact>;
    const auto grouped = [](const PresentedNote& note) {
        return note.Note->IsLayerNote() && note.Category && !note.Category->empty();
    };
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
        const bool blank = Trim(note.Note).empty();
        presented.push_back({&note, blank ? std::string() : ImportNotePresenter::Describe(format, note.Note),
                             ImportNotePresenter::ShortLabel(format, note.Note),
                             ImportNotePresenter::Impact(format, note.Note)});
    }
    Notes = BuildRows(presented);
    for (const PresentedNote& note : presented) {
        if (!DetailsText.empty()) DetailsText += '\n';
        DetailsText += Where(*note.Note) + ": " + note.What;
    }
    std::set<uint64_t> layers;
    for (const LayerImportNote& note : notes)
        if (note.IsLayerNote()) layers.insert(*note.LayerId);
    Summary = layers.empty()
                  ? "Some document-level state in this " + formatLabel + " file could not be carried over."
                  : formatLabel + " can express more than ZAMO stores, so " + std::to_string(layers.size()) +
                        " layer(s) were imported with a substitution. The layers are still present and editable.";
}

}  // namespace zamo
