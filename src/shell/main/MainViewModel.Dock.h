#pragma once

// The paths, slices and histogram panels' part of MainViewModel: their
// property table (spliced into the view model's own table) and what it uses.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/panels/HistogramPlotSeries.h"
#include "shell/panels/PathRow.h"
#include "shell/panels/SliceRow.h"

namespace zamo {
// What the histogram plot draws; replaced (never changed) on each presentation.
using HistogramSeriesList = std::shared_ptr<const std::vector<HistogramPlotSeries>>;
}  // namespace zamo

// The paths, slices and histogram panels' rows.
#define ZAMO_MAIN_VIEW_MODEL_PANEL_ROWS(P)                                                          \
    P(std::optional<PathRow>, SelectedPathRow, std::nullopt, OnSelectedPathRowChanged, NoAction)    \
    P(std::string, PathsSummaryText, std::string(), NoHook, NoAction)                               \
    P(std::optional<SliceRow>, SelectedSliceRow, std::nullopt, OnSelectedSliceRowChanged, NoAction) \
    P(std::string, SlicesSummaryText, std::string(), NoHook, NoAction)                              \
    P(std::string, SlicesEmptyStateText, std::string(), NoHook, NoAction)                           \
    P(bool, SliceOverlayEnabled, true, NoHook, NoAction)                                            \
    P(std::string, HistogramChannel, std::string("RGB"), OnHistogramChannelChanged, NoAction)       \
    P(HistogramSeriesList, HistogramSeries, nullptr, NoHook, NoAction)                              \
    P(std::string, HistogramStatsText, std::string(), NoHook, NoAction)
