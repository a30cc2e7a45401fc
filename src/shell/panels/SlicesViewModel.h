#pragma once

// The Slices panel's data: the slices the active document declares, the one
// selected, the summary and empty-state lines, and whether the canvas
// outlines them.

#include <optional>
#include <string>
#include <vector>

#include "document/DocumentFormatKind.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/panels/ActiveDocumentFollower.h"
#include "shell/panels/SliceRow.h"

namespace zamo {

class Document;

#define ZAMO_SLICES_PROPERTIES(P)                                                                   \
    P(std::vector<SliceRow>, SliceRows, std::vector<SliceRow>(), NoHook, NoAction)                  \
    P(std::optional<SliceRow>, SelectedSliceRow, std::nullopt, OnSelectedSliceRowChanged, NoAction) \
    P(std::string, SlicesSummaryText, std::string(), NoHook, NoAction)                              \
    P(std::string, SlicesEmptyStateText, std::string(), NoHook, NoAction)                           \
    P(bool, SliceOverlayEnabled, true, NoHook, NoAction)                                            \
    P(bool, SlicesPanelShown, false, NoHook, NoAction)

class SlicesViewModel final : public FeatureViewModel {
public:
    explicit SlicesViewModel(EditorContext& context);
    ~SlicesViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SLICES_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    bool HasSlices() const { return !SliceRows().empty(); }
    // The first row equal to the selected one; -1 for none.
    int SelectedSliceIndex() const;
    std::vector<DocumentSlice> SlicesForOverlay() const;
    // The canvas outlines the slices only while the Slices panel is on
    // screen with its overlay switch on: a document's slices are a concern of
    // that view, not of every edit.
    bool ShowsSliceOverlay() const { return SliceOverlayEnabled() && SlicesPanelShown(); }
    // The rows of the document's slices (none for none), the first selected.
    void RefreshSlices(const Document* activeDocument);
    std::string BuildSlicesSummary(const DocumentSlices* slices) const;
    static std::string BuildSlicesEmptyState(const Document* document, const DocumentSlices* slices);
    void SelectSliceRow(int index);
    // Refreshes from the active document when it is another one or its
    // slices or source format changed; it runs on every switch and edit.
    void FollowActiveDocument();

private:
    void OnSelectedSliceRowChanged(const std::optional<SliceRow>&) { OnPropertyChanged("SelectedSliceIndex"); }
    ActiveDocumentFollower<std::optional<DocumentSlices>, DocumentFormatKind> followed_;
};

}  // namespace zamo
