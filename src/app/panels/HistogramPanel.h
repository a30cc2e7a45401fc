#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace zamo {

class HistogramPlotControl;
class MainViewModel;

// The Histogram dock panel: the channel selector over the plot of the
// active document's histogram and a line of statistics, all from the main
// view model (which keeps them current at most every 250 ms).
class HistogramPanel final : public QWidget {
    Q_OBJECT
public:
    explicit HistogramPanel(MainViewModel& viewModel, QWidget* parent = nullptr);

    QComboBox* ChannelSelector() const { return channel_; }
    HistogramPlotControl* Plot() const { return plot_; }
    QLabel* StatsText() const { return stats_; }

private:
    void SyncChannel();

    MainViewModel& viewModel_;
    QComboBox* channel_ = nullptr;
    HistogramPlotControl* plot_ = nullptr;
    QLabel* stats_ = nullptr;
};

}  // namespace zamo
