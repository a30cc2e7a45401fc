#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace zamo {

class HistogramPlotControl;
class HistogramViewModel;
class IBindingSource;

// The Histogram dock panel: the channel selector over the plot of the
// active document's histogram and a line of statistics, all from the
// histogram feature (which keeps them current at most every 250 ms, and
// only while the panel shows: it tells the feature as it shows and hides);
// its names are followed through the editor's binding source.
class HistogramPanel final : public QWidget {
    Q_OBJECT
public:
    HistogramPanel(HistogramViewModel& histogram, IBindingSource& names, QWidget* parent = nullptr);

    QComboBox* ChannelSelector() const { return channel_; }
    HistogramPlotControl* Plot() const { return plot_; }
    QLabel* StatsText() const { return stats_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SyncChannel();

    HistogramViewModel& histogram_;
    IBindingSource& names_;
    QComboBox* channel_ = nullptr;
    HistogramPlotControl* plot_ = nullptr;
    QLabel* stats_ = nullptr;
};

}  // namespace zamo
