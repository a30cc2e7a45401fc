#pragma once

// The Filter menu's road to the engine (MainViewModel.Filters.cpp): a filter
// id is checked against the active layer, applied off the user-interface
// thread while the window shows it busy, and remembered in the short list of
// recent filters.

#include <string>
#include <string_view>
#include <vector>

#include "shell/filters/RecentFilterItem.h"

#define ZAMO_MAIN_VIEW_MODEL_FILTER_COMMANDS(C) \
    C(AsyncRelayCommand<std::string>, ApplyFilterCommand, ApplyFilterAsync, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_FILTER_MEMBERS                                               \
public:                                                                                   \
    /* Applies the filter with its default parameters to the active layer of the */       \
    /* active document on a worker thread; every outcome ends in the status line. */      \
    /* A blank id does nothing; the ids with a parameter dialog do not apply. */          \
    Task<> ApplyFilterAsync(std::string filterId);                                        \
    /* Puts the id first in the recent filters (at most three, no id twice). */           \
    void RecordRecentFilter(const std::string& filterId);                                 \
    void RefreshRecentFilters();                                                          \
    const std::vector<RecentFilterItem>& RecentFilters() const { return recentFilters_; } \
    bool HasRecentFilters() const { return !recentFilters_.empty(); }                     \
    /* The catalogue's name of the id (compared ignoring case), else the id. */           \
    static std::string FilterLabelFor(std::string_view filterId);                         \
    /* The simple and decorative border and frame filters. */                             \
    static bool IsBorderFilterId(std::string_view filterId);                              \
    /* The ids whose parameters come from a dialog of their own. */                       \
    static bool HasParameterFilterDialog(std::string_view filterId);                      \
                                                                                          \
private:                                                                                  \
    std::vector<std::string> recentFilterIds_;                                            \
    std::vector<RecentFilterItem> recentFilters_;
