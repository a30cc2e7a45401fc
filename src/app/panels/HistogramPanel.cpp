#include "app/panels/HistogramPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/HistogramControls.h"
#include "app/widgets/PanelControls.h"
#include "shell/panels/HistogramViewModel.h"

namespace zamo {

namespace {

// The option names are the view model's; the texts are the language's.
const char* OptionKey(const std::string& option) {
    if (option == "Red") return "ImageInfo.Red";
    if (option == "Green") return "ImageInfo.Green";
    if (option == "Blue") return "ImageInfo.Blue";
    if (option == "Luminance") return "ImageInfo.Luminance";
    return "Histogram.Rgb";
}

}  // namespace

HistogramPanel::HistogramPanel(HistogramViewModel& histogram, IBindingSource& names, QWidget* parent)
    : QWidget(parent), histogram_(histogram), names_(names) {
    setObjectName(QStringLiteral("HistogramPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    QLabel* caption = dialog::PlainLabel(this);
    panel::FollowKey(caption, "Ui.Channel");
    panel::SetPixelSize(caption, 11);
    panel::SetTextColor(caption, "TextSecondaryBrush", "#A0A0A0");
    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("HistogramChannelSelector"));
    channel_->setMinimumWidth(110);
    top->addWidget(caption, 0, Qt::AlignVCenter);
    top->addSpacing(6);
    top->addWidget(channel_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addStretch(1);
    column->addLayout(top);
    plot_ = new HistogramPlotControl(this);
    plot_->setMinimumHeight(150);
    column->addWidget(plot_, 1);
    stats_ = dialog::PlainLabel(this);
    stats_->setObjectName(QStringLiteral("HistogramStatsText"));
    panel::SetPixelSize(stats_, 10);
    panel::SetTextColor(stats_, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(stats_);

    auto fillOptions = [this] {
        const QSignalBlocker block(channel_);
        channel_->clear();
        for (const std::string& option : HistogramViewModel::HistogramChannelOptions())
            channel_->addItem(panel::Tr(OptionKey(option)), Binding::ToQt(option));
        SyncChannel();
    };
    fillOptions();
    Binding::FollowLanguage(this, fillOptions);
    connect(channel_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::string option = channel_->itemData(index).toString().toStdString();
        Binding::Guarded(names_, [&] { histogram_.SetHistogramChannel(option); });
    });
    Binding::Follow(this, names_, "HistogramChannel", [this] { SyncChannel(); });
    auto series = [this] { plot_->setSeries(histogram_.HistogramSeries()); };
    auto stats = [this] {
        const QString text = Binding::ToQt(histogram_.HistogramStatsText());
        stats_->setToolTip(text);
        stats_->setText(stats_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(stats_->width(), 40)));
    };
    series();
    stats();
    Binding::Follow(this, names_, "HistogramSeries", series);
    Binding::Follow(this, names_, "HistogramStatsText", stats);
}

void HistogramPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Binding::Guarded(names_, [this] { histogram_.SetHistogramPanelShown(true); });
}

void HistogramPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Binding::Guarded(names_, [this] { histogram_.SetHistogramPanelShown(false); });
}

void HistogramPanel::SyncChannel() {
    const QSignalBlocker block(channel_);
    const int index = channel_->findData(Binding::ToQt(histogram_.HistogramChannel()));
    if (index >= 0) channel_->setCurrentIndex(index);
}

}  // namespace zamo
