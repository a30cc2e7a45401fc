/*
 * Feeds the paths, slices and histogram panels from the active document. The path and slice
 * refreshes turn document records into rows, publish them, select the first one and then build the
 * summary texts, which count the published rows. The histogram works in stages: a change raises a
 * dirty flag, a timer picks it up, the statistics are recomputed, and the presentation step turns
 * them into plot series and text. That last step reads only the stored statistics, so it can run
 * without inspecting the pixels again.
 */
#include "shell/main/MainViewModel.h"
#include "core/NumberText.h"
#include "shell/dock/DockViewModel.h"
#include "shell/engine/EngineService.h"

namespace zamo {

// ---- Paths ---------------------------------------------------------------------

const std::vector<PathContour>& MainViewModel::SelectedPathContours() const {
    // The function returns a reference, so the empty result has to outlive the call; a static
    // vector does.
    static const std::vector<PathContour> none;
    return SelectedPathRow() ? SelectedPathRow()->Path.Contours : none;
}

void MainViewModel::RefreshPaths(const Document* activeDocument) {
    std::vector<PathRow> rows;
    // A null document and a document without path data both become a null pointer, which gives an
    // empty list below.
    const DocumentPaths* paths = activeDocument && activeDocument->Paths ? &*activeDocument->Paths : nullptr;
    if (paths) {
        int n = 0;
        for (const DocumentPath& path : paths->Paths) {
            ++n;
            PathRow row;
            row.Path = path;
            row.ContourCount = static_cast<int>(path.Contours.size());
            for (const PathContour& contour : path.Contours) row.KnotCount += static_cast<int>(contour.Knots.size());
            // The counter starts at one and includes named paths, so an unnamed path after two
            // named ones is shown as "(working path 3)".
            row.DisplayName = path.Name.empty() ? "(working path " + std::to_string(n) + ")" : path.Name;
            // The test for an empty clipping name matters: without it, unnamed paths would equal
            // an unset clipping name and be marked as clipping.
            row.IsClipping = !paths->ClippingPathName.empty() && paths->ClippingPathName == path.Name;
            rows.push_back(std::move(row));
        }
    }
    // The rows must be set before the selection and the summary, since both read them back through
    // PathRows. The local vector has been moved from after this line.
    SetPathRows(std::move(rows));
    SetSelectedPathRow(PathRows().empty() ? std::nullopt : std::optional<PathRow>(PathRows().front()));
    OnPropertyChanged("HasPaths");
    RefreshPathsSummary(paths);
}

void MainViewModel::RefreshPathsSummary(const DocumentPaths* paths) {
    // Three cases: no rows, a declared clipping path, or just a count. The clipping name is shown
    // as declared, without a check that a path of that name exists.
    if (!paths || PathRows().empty()) {
        SetPathsSummaryText("This document declares no paths.");
    } else if (!paths->ClippingPathName.empty()) {
        const std::string flatness =
            paths->ClippingFlatness ? FormatTrimmed(*paths->ClippingFlatness, 3) + " (0.2-100)" : std::string("unset");
        // The escaped bytes are the UTF-8 form of a middle dot.
        SetPathsSummaryText("Clipping path: " + paths->ClippingPathName + " \xC2\xB7 flatness " + flatness);
    } else {
        SetPathsSummaryText(std::to_string(PathRows().size()) + " path(s). No clipping path.");
    }
}

void MainViewModel::SelectPathRow(int index) {
    // An index outside the list clears the selection: with three rows, 0 to 2 select, while -1 and
    // 3 clear. The sign is tested first, so a negative value is never used as a subscript.
    const bool inRange = index >= 0 && index < static_cast<int>(PathRows().size());
    SetSelectedPathRow(inRange ? std::optional<PathRow>(PathRows()[index]) : std::nullopt);
}

// ---- Slices --------------------------------------------------------------------

int MainViewModel::SelectedSliceIndex() const {
    if (!SelectedSliceRow()) return -1;
    // The selection is stored as a row, not as a position, so the position is found by comparing
    // values, and the first equal row wins.
    for (size_t i = 0; i < SliceRows().size(); ++i)
        if (SliceRows()[i] == *SelectedSliceRow()) return static_cast<int>(i);
    return -1;
}

std::vector<DocumentSlice> MainViewModel::SlicesForOverlay() const {
    std::vector<DocumentSlice> slices;
    slices.reserve(SliceRows().size());
    for (const SliceRow& row : SliceRows()) slices.push_back(row.Slice);
    return slices;
}

void MainViewModel::RefreshSlices(const Document* activeDocument) {
    std::vector<SliceRow> rows;
    const DocumentSlices* slices = activeDocument && activeDocument->Slices ? &*activeDocument->Slices : nullptr;
    if (slices) {
        for (const DocumentSlice& slice : slices->Slices) {
            SliceRow row;
            row.Slice = slice;
            // Unlike an unnamed path, an unnamed slice is labelled by its own id and not by its
            // place in the list: id 7 gives "(slice 7)".
            row.DisplayName = slice.Name.empty() ? "(slice " + std::to_string(slice.SliceId) + ")" : slice.Name;
            row.TypeText = SliceRow::DescribeType(slice.SliceType);
            rows.push_back(std::move(row));
        }
    }
    // Published first, because the selection, the overlay and the summary below all read
    // SliceRows.
    SetSliceRows(std::move(rows));
    SetSelectedSliceRow(SliceRows().empty() ? std::nullopt : std::optional<SliceRow>(SliceRows().front()));
    OnPropertyChanged("HasSlices");
    OnPropertyChanged("SlicesForOverlay");
    SetSlicesSummaryText(BuildSlicesSummary(slices));
    SetSlicesEmptyStateText(BuildSlicesEmptyState(activeDocument, slices));
}

std::string MainViewModel::BuildSlicesSummary(const DocumentSlices* slices) const {
    // With no rows the summary is blank, and the empty-state text carries the explanation instead.
    if (!slices || SliceRows().empty()) return std::string();
    // Three slices in a group named nav read as: 3 slice(s) · group "nav" · read-only.
    std::string text = std::to_string(SliceRows().size()) + " slice(s)";
    if (!slices->GroupName.empty()) text += " \xC2\xB7 group \"" + slices->GroupName + "\"";
    return text + " \xC2\xB7 read-only";
}

std::string MainViewModel::BuildSlicesEmptyState(const Document* document, const DocumentSlices* slices) {
    // The source format is tested first, so a document from another format gets that reason even
    // when its slice data is missing. With no document at all, the next test answers.
    if (document && document->SourceFormat != DocumentFormatKind::Psd)
        return "Slices are a PSD resource. This document is not PSD-sourced.";
    if (!slices) return "This document declares no decoded slices.";
    return "This document declares no slices.";
}

void MainViewModel::SelectSliceRow(int index) {
    const bool inRange = index >= 0 && index < static_cast<int>(SliceRows().size());
    SetSelectedSliceRow(inRange ? std::optional<SliceRow>(SliceRows()[index]) : std::nullopt);
}

// ---- Histogram -----------------------------------------------------------------

const std::vector<std::string>& MainViewModel::HistogramChannelOptions() {
    static const std::vector<std::string> options = {"RGB", "Red", "Green", "Blue", "Luminance"};
    return options;
}

void MainViewModel::MarkHistogramDirty() {
    // Without a dispatcher the flag is still raised, but no timer is there to act on it.
    histogramDirty_ = true;
    if (!UiDispatcher) return;
    if (!histogramTimer_) histogramTimer_ = UiDispatcher->CreateTimer([this] { RunHistogramTimerTick(); }, false);
    // A timer that is already running is left alone. Restarting it on each change would let a
    // steady stream of edits, such as a long stroke, put off the recomputation until the edits
    // stopped.
    if (!histogramTimer_->IsActive()) histogramTimer_->Start(std::chrono::milliseconds(HistogramThrottleMilliseconds));
}

void MainViewModel::RunHistogramTimerTick() {
    // The timer is stopped by a tick that finds nothing to do. After a single change, one tick
    // recomputes and the next one stops the timer, unless a new change came in between.
    if (!histogramDirty_) {
        if (histogramTimer_) histogramTimer_->Stop();
        return;
    }
    // A hidden panel waits: the flag stays up and the timer keeps ticking.
    if (const ZamoDockFactory* factory = DockFeature().DockFactory()) {
        const ZoneMap zones = factory->BuildPanelZoneMap();
        // Only a zone recorded as "Hidden" holds the work back; a panel with no entry or no value
        // counts as shown.
        if (const auto* zone = zones.Find("Histogram"); zone && *zone && **zone == "Hidden") return;
    }
    // Lowered before the work, so that a change marked during the recomputation keeps its flag for
    // the next tick.
    histogramDirty_ = false;
    RecomputeHistogramNow();
}

void MainViewModel::RecomputeHistogramNow() {
    HistogramComposite composite;
    // A source callback, when set, takes precedence over the active document. With neither, the
    // composite stays empty and the statistics are cleared.
    if (HistogramCompositeSource) {
        composite = HistogramCompositeSource();
    } else if (const auto service = ActiveEngine()) {
        // The active document as shown, the display-scale layers included.
        composite = {service->DocumentCompositeBytes(), static_cast<int32_t>(service->CanvasWidth()),
                     static_cast<int32_t>(service->CanvasHeight())};
    }
    // Four bytes per pixel, counted in 64 bits: 40000 by 30000 needs 4,800,000,000 bytes, more
    // than 32 bits hold. Negative sizes are raised to zero first, so they cannot turn into huge
    // unsigned values.
    const uint64_t needed = static_cast<uint64_t>(std::max(composite.Width, 0)) * std::max(composite.Height, 0) * 4;
    // A buffer shorter than its stated size is not inspected, since reading it by width and height
    // would run past its end.
    if (composite.Bytes && composite.Width > 0 && composite.Height > 0 && composite.Bytes->size() >= needed) {
        histogramChannels_ = std::make_shared<const RgbaStatistics>(
            CompositeInspection::InspectRgba(*composite.Bytes, composite.Width, composite.Height, true));
    } else {
        histogramChannels_.reset();
    }
    // Counts the runs that produced no statistics as well.
    ++HistogramRecomputeCount;
    RefreshHistogramPresentation();
}

void MainViewModel::RefreshHistogramPresentation() {
    auto series = std::make_shared<std::vector<HistogramPlotSeries>>();
    std::string text;
    const auto& channels = histogramChannels_;
    const size_t count = channels ? channels->Channels.size() : 0;
    auto one = [&](size_t index, uint32_t color) {
        // The series gets the shared statistics along with a raw pointer into them, because a
        // later recomputation replaces the member and the pointer needs its owner to stay alive.
        series->push_back({channels, &channels->Channels[index].Histogram, color});
        text = FormatHistogramStats(channels->Channels[index]);
    };
    const std::string& channel = HistogramChannel();
    // The branches below index channels 0 to 2, so fewer than three channels leaves the plot
    // empty.
    if (count < 3) {
        // no statistics: an empty plot and no text
    } else if (channel == HistogramChannelRed) {
        one(0, HistogramPlotColors::Red);
    } else if (channel == HistogramChannelGreen) {
        one(1, HistogramPlotColors::Green);
    } else if (channel == HistogramChannelBlue) {
        one(2, HistogramPlotColors::Blue);
    } else if (channel == HistogramChannelLuminance && count >= 5) {
        // Luminance sits at index 4, hence the test for five channels. With only three or four,
        // this choice falls through to the three colour curves.
        one(4, HistogramPlotColors::Luminance);
    } else {
        for (auto [index, color] : {std::pair{0, HistogramPlotColors::Red}, std::pair{1, HistogramPlotColors::Green},
                                    std::pair{2, HistogramPlotColors::Blue}})
            series->push_back({channels, &channels->Channels[index].Histogram, color});
        // The pixel count is taken from the first channel to stand for the whole image.
        text = FormatGrouped(channels->Channels[0].PixelCount) + " px \xC2\xB7 " + std::to_string(HistogramPlotBins) +
               " bins";
    }
    SetHistogramSeries(std::move(series));
    SetHistogramStatsText(text);
}

std::string MainViewModel::FormatHistogramStats(const ChannelStatistics& statistics) {
    // Minimum and maximum are joined by an en dash, written as its UTF-8 bytes.
    return "Mean " + FormatFixed(statistics.Mean, 1) + " \xC2\xB7 Std " + FormatFixed(statistics.StdDev, 1) +
           " \xC2\xB7 " + std::to_string(statistics.Min) + "\xE2\x80\x93" + std::to_string(statistics.Max);
}

}  // namespace zamo
