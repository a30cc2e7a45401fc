/*
 * Rebuilds the Slices panel's rows, selection and text lines when the active document changes in a
 * way that concerns them. FollowActiveDocument detects the change and calls RefreshSlices, which
 * stores the rows first, because the summary, the selected index and the overlay list are all
 * computed from them. The selection is a copy of a row, not a position, so its index is found
 * again by comparison.
 */
#include "shell/panels/SlicesViewModel.h"

#include "document/Document.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

SlicesViewModel::SlicesViewModel(EditorContext& context) : FeatureViewModel(context) {
    FollowDocument([this] { FollowActiveDocument(); }, [this] { FollowActiveDocument(); });
}

SlicesViewModel::~SlicesViewModel() = default;

void SlicesViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddComputed("SelectedSliceIndex",
                         [this] { return BindingValue(static_cast<double>(SelectedSliceIndex())); });
    // Computed afresh: each read refreshes the copy it hands out (reads
    // happen on the user-interface thread, one at a time).
    registry.AddView<std::vector<DocumentSlice>>(
        "SlicesForOverlay", "std::vector<DocumentSlice>",
        [ this, copy = std::make_shared<std::vector<DocumentSlice>>() ]() -> const auto& {
            *copy = SlicesForOverlay();
            return *copy;
        });
}

// Equal rows cannot be told apart: if rows 1 and 3 compare equal, selecting row 3 reports 1.
int SlicesViewModel::SelectedSliceIndex() const {
    if (!SelectedSliceRow()) return -1;
    for (size_t i = 0; i < SliceRows().size(); ++i)
        if (SliceRows()[i] == *SelectedSliceRow()) return static_cast<int>(i);
    return -1;
}

std::vector<DocumentSlice> SlicesViewModel::SlicesForOverlay() const {
    std::vector<DocumentSlice> slices;
    slices.reserve(SliceRows().size());
    for (const SliceRow& row : SliceRows()) slices.push_back(row.Slice);
    return slices;
}

void SlicesViewModel::RefreshSlices(const Document* activeDocument) {
    std::vector<SliceRow> rows;
    // Null without a document and also when the document holds no slices value; a present but
    // empty list still gives a pointer, which lets BuildSlicesEmptyState word the two cases
    // differently.
    const DocumentSlices* slices = activeDocument && activeDocument->Slices ? &*activeDocument->Slices : nullptr;
    if (slices) {
        for (const DocumentSlice& slice : slices->Slices) {
            SliceRow row;
            row.Slice = slice;
            row.DisplayName = slice.Name.empty() ? "(slice " + std::to_string(slice.SliceId) + ")" : slice.Name;
            row.TypeText = SliceRow::DescribeType(slice.SliceType);
            rows.push_back(std::move(row));
        }
    }
    SetSliceRows(std::move(rows));
    SetSelectedSliceRow(SliceRows().empty() ? std::nullopt : std::optional<SliceRow>(SliceRows().front()));
    // Both values are derived from the rows and have no setter that would announce them, so they
    // are raised by hand, after the new rows are stored.
    OnPropertyChanged("HasSlices");
    OnPropertyChanged("SlicesForOverlay");
    SetSlicesSummaryText(BuildSlicesSummary(slices));
    SetSlicesEmptyStateText(BuildSlicesEmptyState(activeDocument, slices));
}

std::string SlicesViewModel::BuildSlicesSummary(const DocumentSlices* slices) const {
    if (!slices || SliceRows().empty()) return std::string();
    std::string text = std::to_string(SliceRows().size()) + " slice(s)";
    if (!slices->GroupName.empty()) text += " \xC2\xB7 group \"" + slices->GroupName + "\"";
    return text + " \xC2\xB7 read-only";
}

std::string SlicesViewModel::BuildSlicesEmptyState(const Document* document, const DocumentSlices* slices) {
    // The format is tested first, so a document of another format gets this line whether or not it
    // holds slices.
    if (document && document->SourceFormat != DocumentFormatKind::Psd)
        return "Slices are a PSD resource. This document is not PSD-sourced.";
    if (!slices) return "This document declares no decoded slices.";
    return "This document declares no slices.";
}

void SlicesViewModel::SelectSliceRow(int index) {
    const bool inRange = index >= 0 && index < static_cast<int>(SliceRows().size());
    // An index outside the rows, such as -1, clears the selection.
    SetSelectedSliceRow(inRange ? std::optional<SliceRow>(SliceRows()[index]) : std::nullopt);
}

void SlicesViewModel::FollowActiveDocument() {
    const auto engine = Context().ActiveDocument();
    const Document* document = engine ? &engine->Document() : nullptr;
    // A named constant lets both branches of the conditional below refer to existing objects, so
    // choosing between them copies no slices on a path that runs on every edit.
    static const std::optional<DocumentSlices> none;
    if (followed_.Changed(engine, document ? document->Slices : none,
                          document ? document->SourceFormat : DocumentFormatKind::Zamo))
        RefreshSlices(document);
}

}  // namespace zamo
