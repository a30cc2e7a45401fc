#pragma once

// The Histogram panel's data: the active document's channel statistics,
// recomputed at most once per throttle tick while the panel is shown, and
// the plot and statistics line of the chosen channel.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/panels/HistogramPlotSeries.h"

namespace zamo {

class IUiDispatcher;
class IUiTimer;

#define ZAMO_HISTOGRAM_PROPERTIES(P)                                                          \
    P(std::string, HistogramChannel, std::string("RGB"), OnHistogramChannelChanged, NoAction) \
    P(HistogramSeriesList, HistogramSeries, nullptr, NoHook, NoAction)                        \
    P(std::string, HistogramStatsText, std::string(), NoHook, NoAction)                       \
    P(bool, HistogramPanelShown, false, OnHistogramPanelShownChanged, NoAction)

// The histogram of the active document, which it follows: the editor's
// queue's timers throttle the recomputation (none leaves every change
// waiting), and nothing is computed while no panel shows it
// (HistogramPanelShown, which the panel sets as it shows and hides: behind
// another tab, docked away or minimised): its changes wait, and the panel
// is brought up to date as it shows.
class HistogramViewModel final : public FeatureViewModel {
public:
    explicit HistogramViewModel(EditorContext& context);
    ~HistogramViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_HISTOGRAM_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override { RegisterProperties(registry); }

    static constexpr std::string_view HistogramChannelRgb = "RGB";
    static constexpr std::string_view HistogramChannelRed = "Red";
    static constexpr std::string_view HistogramChannelGreen = "Green";
    static constexpr std::string_view HistogramChannelBlue = "Blue";
    static constexpr std::string_view HistogramChannelLuminance = "Luminance";
    static constexpr int HistogramThrottleMilliseconds = 250;
    static constexpr int HistogramPlotBins = 256;
    static const std::vector<std::string>& HistogramChannelOptions();
    // The active document's composite (set by the engine bridge); unset or
    // empty means no document.
    std::function<HistogramComposite()> HistogramCompositeSource;
    int HistogramRecomputeCount = 0;
    // On every switch of document and every edit.
    void MarkHistogramDirty();
    void RunHistogramTimerTick();
    void RecomputeHistogramNow();
    void RefreshHistogramPresentation();
    static std::string FormatHistogramStats(const ChannelStatistics& statistics);
    bool IsHistogramTimerRunning() const;
    // The editor's start-up holds the passes until its first frame is
    // painted (a pass over a large picture would delay it): changes wait as
    // for a hidden panel, and the release runs the one pass they wait for.
    void HoldUntilFirstFrame() { histogramHeld_ = true; }
    void ReleaseAfterFirstFrame();

private:
    void OnHistogramChannelChanged(const std::string&) { RefreshHistogramPresentation(); }
    void OnHistogramPanelShownChanged(bool shown);
    std::shared_ptr<const RgbaStatistics> histogramChannels_;
    bool histogramDirty_ = false;
    bool histogramHeld_ = false;
    std::unique_ptr<IUiTimer> histogramTimer_;
};

}  // namespace zamo
