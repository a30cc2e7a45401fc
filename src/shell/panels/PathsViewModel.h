#pragma once

// The Paths panel's data: the paths the active document declares, the one
// selected (the canvas outlines its contours) and the summary line.

#include <optional>
#include <string>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/panels/ActiveDocumentFollower.h"
#include "shell/panels/PathRow.h"

namespace zamo {

class Document;

#define ZAMO_PATHS_PROPERTIES(P)                                                                 \
    P(std::vector<PathRow>, PathRows, std::vector<PathRow>(), NoHook, NoAction)                  \
    P(std::optional<PathRow>, SelectedPathRow, std::nullopt, OnSelectedPathRowChanged, NoAction) \
    P(std::string, PathsSummaryText, std::string(), NoHook, NoAction)

class PathsViewModel final : public FeatureViewModel {
public:
    explicit PathsViewModel(EditorContext& context);
    ~PathsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_PATHS_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    bool HasPaths() const { return !PathRows().empty(); }
    const std::vector<PathContour>& SelectedPathContours() const;
    // The rows of the document's paths (none for none), the first selected.
    void RefreshPaths(const Document* activeDocument);
    void RefreshPathsSummary(const DocumentPaths* paths);
    void SelectPathRow(int index);
    // Refreshes from the active document when it is another one or its
    // paths changed; it runs on every switch and edit.
    void FollowActiveDocument();

private:
    void OnSelectedPathRowChanged(const std::optional<PathRow>&) { OnPropertyChanged("SelectedPathContours"); }
    ActiveDocumentFollower<std::optional<DocumentPaths>> followed_;
};

}  // namespace zamo
