/*
 * Marks the histogram dirty on each document switch or edit and recomputes it from a timer, so a
 * burst of edits costs one pass per tick. Marking, ticking, showing the panel and the start-up
 * release share the dirty and held flags. A recomputation replaces the stored statistics and then
 * rebuilds the plot and text, while a change of channel only rebuilds those from the statistics
 * already there.
 */
#include "shell/panels/HistogramViewModel.h"

#include <algorithm>
#include <chrono>

#include "core/NumberText.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

HistogramViewModel::HistogramViewModel(EditorContext& context) : FeatureViewModel(context) {
    FollowDocument([this] { MarkHistogramDirty(); }, [this] { MarkHistogramDirty(); });
}

// Defined here because the header only forward declares IUiTimer, and destroying the unique_ptr
// needs the complete type.
HistogramViewModel::~HistogramViewModel() = default;

const std::vector<std::string>& HistogramViewModel::HistogramChannelOptions() {
    static const std::vector<std::string> options = {"RGB", "Red", "Green", "Blue", "Luminance"};
    return options;
}

bool HistogramViewModel::IsHistogramTimerRunning() const { return histogramTimer_ && histogramTimer_->IsActive(); }

void HistogramViewModel::MarkHistogramDirty() {
    // Set before the early returns, so a change that can't run now is still remembered.
    histogramDirty_ = true;
    // Held, or shown nowhere: the change waits for the release or the panel.
    if (histogramHeld_ || !HistogramPanelShown()) return;
    IUiDispatcher* ui = Context().Ui();
    if (!ui) return;
    if (!histogramTimer_) histogramTimer_ = ui->CreateTimer([this] { RunHistogramTimerTick(); }, false);
    // A running timer is not restarted: restarting it on each edit would put the pass off for as
    // long as edits keep coming.
    if (!histogramTimer_->IsActive()) histogramTimer_->Start(std::chrono::milliseconds(HistogramThrottleMilliseconds));
}

void HistogramViewModel::RunHistogramTimerTick() {
    // An idle tick stops the timer, and the next change starts it again. The dirty flag is left as
    // it is, so a change met while held or hidden still waits.
    if (!histogramDirty_ || histogramHeld_ || !HistogramPanelShown()) {
        if (histogramTimer_) histogramTimer_->Stop();
        return;
    }
    // Cleared before the pass, so a change reported during it counts for the next tick.
    histogramDirty_ = false;
    RecomputeHistogramNow();
}

void HistogramViewModel::OnHistogramPanelShownChanged(bool shown) {
    // The panel shows what changed while it was away at once, not a tick later.
    if (shown && histogramDirty_ && !histogramHeld_) {
        histogramDirty_ = false;
        RecomputeHistogramNow();
    }
}

void HistogramViewModel::ReleaseAfterFirstFrame() {
    histogramHeld_ = false;
    // Marking starts the timer before the direct tick below runs the pass, so edits that follow at
    // once are still throttled. With the panel hidden, both calls leave the change waiting.
    if (histogramDirty_) MarkHistogramDirty();
    RunHistogramTimerTick();
}

void HistogramViewModel::RecomputeHistogramNow() {
    HistogramComposite composite;
    // A source that is set has the last word: when it returns nothing, the active document is not
    // tried instead.
    if (HistogramCompositeSource) {
        composite = HistogramCompositeSource();
    } else if (const auto service = Context().ActiveDocument()) {
        // The active document as shown, the display-scale layers included.
        composite = {service->DocumentCompositeBytes(), static_cast<int32_t>(service->CanvasWidth()),
                     static_cast<int32_t>(service->CanvasHeight())};
    }
    // Computed in 64 bits with negative sizes taken as 0; 1920 by 1080 needs 8,294,400 bytes. A
    // shorter buffer is treated as no document, so the inspection can't read past its end.
    const uint64_t needed = static_cast<uint64_t>(std::max(composite.Width, 0)) * std::max(composite.Height, 0) * 4;
    if (composite.Bytes && composite.Width > 0 && composite.Height > 0 && composite.Bytes->size() >= needed) {
        histogramChannels_ = std::make_shared<const RgbaStatistics>(
            CompositeInspection::InspectRgba(*composite.Bytes, composite.Width, composite.Height, true));
    } else {
        histogramChannels_.reset();
    }
    ++HistogramRecomputeCount;
    RefreshHistogramPresentation();
}

void HistogramViewModel::RefreshHistogramPresentation() {
    auto series = std::make_shared<std::vector<HistogramPlotSeries>>();
    std::string text;
    const auto& channels = histogramChannels_;
    const size_t count = channels ? channels->Channels.size() : 0;
    auto one = [&](size_t index, uint32_t color) {
        // Each series holds the statistics themselves, because its Bins pointer points into them
        // and must outlive the next recomputation.
        series->push_back({channels, &channels->Channels[index].Histogram, color});
        text = FormatHistogramStats(channels->Channels[index]);
    };
    const std::string& channel = HistogramChannel();
    // The RGB plot needs indexes 0 to 2 and luminance index 4, hence the tests for 3 and 5
    // channels. With fewer than 5, choosing luminance falls through to the RGB plot.
    if (count < 3) {
        // no statistics: an empty plot and no text
    } else if (channel == HistogramChannelRed) {
        one(0, HistogramPlotColors::Red);
    } else if (channel == HistogramChannelGreen) {
        one(1, HistogramPlotColors::Green);
    } else if (channel == HistogramChannelBlue) {
        one(2, HistogramPlotColors::Blue);
    } else if (channel == HistogramChannelLuminance && count >= 5) {
        one(4, HistogramPlotColors::Luminance);
    } else {
        for (auto [index, color] : {std::pair{0, HistogramPlotColors::Red}, std::pair{1, HistogramPlotColors::Green},
                                    std::pair{2, HistogramPlotColors::Blue}})
            series->push_back({channels, &channels->Channels[index].Histogram, color});
        text = FormatGrouped(channels->Channels[0].PixelCount) + " px \xC2\xB7 " + std::to_string(HistogramPlotBins) +
               " bins";
    }
    SetHistogramSeries(std::move(series));
    SetHistogramStatsText(text);
}

std::string HistogramViewModel::FormatHistogramStats(const ChannelStatistics& statistics) {
    // Gives a line such as "Mean 127.5 · Std 40.2 · 0–255"; the escapes are the UTF-8 bytes of the
    // middle dot and the en dash.
    return "Mean " + FormatFixed(statistics.Mean, 1) + " \xC2\xB7 Std " + FormatFixed(statistics.StdDev, 1) +
           " \xC2\xB7 " + std::to_string(statistics.Min) + "\xE2\x80\x93" + std::to_string(statistics.Max);
}

}  // namespace zamo
