/*
 * Turns the active document's declared paths into panel rows, one selected row and a summary line.
 * A document notification reaches FollowActiveDocument, which lets RefreshPaths run only when
 * followed_ reports a change. RefreshPaths builds the rows, then selects the first and writes the
 * summary, both of which read the stored rows. A row holds its own copy of the path, so the
 * selected contours come from that copy and not from the document.
 */
#include "shell/panels/PathsViewModel.h"

#include "core/NumberText.h"
#include "document/Document.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

PathsViewModel::PathsViewModel(EditorContext& context) : FeatureViewModel(context) {
    FollowDocument([this] { FollowActiveDocument(); }, [this] { FollowActiveDocument(); });
}

PathsViewModel::~PathsViewModel() = default;

void PathsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddView<std::vector<PathContour>>(
        "SelectedPathContours", "std::vector<PathContour>", [this]() -> const auto& { return SelectedPathContours(); });
}

const std::vector<PathContour>& PathsViewModel::SelectedPathContours() const {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::vector<PathContour> none;
    return SelectedPathRow() ? SelectedPathRow()->Path.Contours : none;
}

void PathsViewModel::RefreshPaths(const Document* activeDocument) {
    std::vector<PathRow> rows;
    const DocumentPaths* paths = activeDocument && activeDocument->Paths ? &*activeDocument->Paths : nullptr;
    if (paths) {
        int n = 0;
        for (const DocumentPath& path : paths->Paths) {
            ++n;
            PathRow row;
            row.Path = path;
            row.ContourCount = static_cast<int>(path.Contours.size());
            for (const PathContour& contour : path.Contours) row.KnotCount += static_cast<int>(contour.Knots.size());
            // The number counts named paths too: an unnamed path after one named path shows as
            // "(working path 2)".
            row.DisplayName = path.Name.empty() ? "(working path " + std::to_string(n) + ")" : path.Name;
            row.Number = n;
            // Without the emptiness test, a document with no clipping path would mark its unnamed
            // paths as clipping, since two empty names are equal.
            row.IsClipping = !paths->ClippingPathName.empty() && paths->ClippingPathName == path.Name;
            rows.push_back(std::move(row));
        }
    }
    SetPathRows(std::move(rows));
    // A refresh drops the earlier choice, even if that path still exists.
    SetSelectedPathRow(PathRows().empty() ? std::nullopt : std::optional<PathRow>(PathRows().front()));
    OnPropertyChanged("HasPaths");
    RefreshPathsSummary(paths);
}

void PathsViewModel::RefreshPathsSummary(const DocumentPaths* paths) {
    if (!paths || PathRows().empty()) {
        SetPathsSummaryText("This document declares no paths.");
    } else if (!paths->ClippingPathName.empty()) {
        const std::string flatness =
            paths->ClippingFlatness ? FormatTrimmed(*paths->ClippingFlatness, 3) + " (0.2-100)" : std::string("unset");
        SetPathsSummaryText("Clipping path: " + paths->ClippingPathName + " \xC2\xB7 flatness " + flatness);
    } else {
        SetPathsSummaryText(std::to_string(PathRows().size()) + " path(s). No clipping path.");
    }
}

void PathsViewModel::SelectPathRow(int index) {
    const bool inRange = index >= 0 && index < static_cast<int>(PathRows().size());
    // An index outside the rows, such as -1, clears the selection, and SelectedPathContours then
    // yields the empty list.
    SetSelectedPathRow(inRange ? std::optional<PathRow>(PathRows()[index]) : std::nullopt);
}

void PathsViewModel::FollowActiveDocument() {
    const auto engine = Context().ActiveDocument();
    const Document* document = engine ? &engine->Document() : nullptr;
    static const std::optional<DocumentPaths> none;
    if (followed_.Changed(engine, document ? document->Paths : none)) RefreshPaths(document);
}

}  // namespace zamo
