#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentFormatKind.h"
#include "document/ImportLossImpact.h"
#include "engine/LayerImportNote.h"

namespace zamo {

// Turns an import note into display text through the PSD or the KRA
// vocabulary.
namespace ImportNotePresenter {

// Psd for a label containing "PSD" or "Photoshop" (any case), else Kra.
DocumentFormatKind ResolveFormat(std::string_view formatLabel);
std::string Describe(DocumentFormatKind format, std::string_view note);
std::string Describe(std::string_view formatLabel, std::string_view note);
// A note of the flat image or native readers (a file that ended early),
// which reads alike whatever the format.
std::string DescribeFileReadNote(std::string_view note);
ImportLossImpact Impact(DocumentFormatKind format, std::string_view note);
std::optional<std::string> ShortLabel(DocumentFormatKind format, std::string_view note);
// The notice's name of the format a path was read from: "Photoshop (PSD)",
// "Photoshop (PSB)", "Krita (KRA)", "ZAMO" or "This file format".
std::string FormatLabelForPath(std::string_view path);

}  // namespace ImportNotePresenter

// One row of the notice: a single note, or a group of the same loss on many
// layers with the per-layer list as its detail.
struct ImportNoteRow {
    std::string Where;
    std::string What;
    std::optional<std::string> Detail;
    ImportLossImpact Impact = ImportLossImpact::Content;

    bool HasDetail() const { return Detail && !Detail->empty(); }
    friend bool operator==(const ImportNoteRow&, const ImportNoteRow&) = default;
};

// What the import-degradation notice shows; filled once from the notes.
class ImportDegradationDialogViewModel {
public:
    // A category and impact shared by at least this many layer notes is
    // shown as one row.
    static constexpr size_t GroupThreshold = 3;

    ImportDegradationDialogViewModel() = default;
    ImportDegradationDialogViewModel(std::string formatLabel, const std::vector<LayerImportNote>& notes);

    std::string Title = "Some content could not be imported exactly";
    std::string Summary;
    std::vector<ImportNoteRow> Notes;
    // Every note on its own line, never grouped: what Copy details copies.
    std::string DetailsText;
    // "Don't show this again this session", written by the view.
    bool SuppressForFile = false;
};

}  // namespace zamo
