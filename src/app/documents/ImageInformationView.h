#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"
#include "shell/documents/ImageInformationSheet.h"

class QTabWidget;
class QVBoxLayout;

namespace zamo {

class HistogramControl;

// Everything known about a document in five tabs (overview, histogram,
// transparency, metadata, application), rebuilt whenever the feed brings a
// fuller report; "Copy to Clipboard" puts the plain-text report on the
// clipboard. Every value from a file is shown as plain text.
class ImageInformationView final : public EditorDialogView {
    Q_OBJECT
public:
    // Fails with an argument-null error naming "report" without a feed.
    explicit ImageInformationView(std::shared_ptr<ImageInformationFeed> feed, QWidget* parent = nullptr);

    const ImageInspectionReport& Report() const { return feed_->Report(); }
    static constexpr int TabCount = ImageInformationSheet::TabCount;
    std::string TransparencyVerdict() const;
    std::string BuildReportText() const { return ImageInformationSheet::BuildReportText(Report()); }
    void CopyReportToClipboard();
    QTabWidget* Tabs() const { return tabs_; }
    HistogramControl* Histogram() const { return histogram_; }

protected:
    bool CancelOnEscape() override;

private:
    void Render();

    std::shared_ptr<ImageInformationFeed> feed_;
    ScopedSubscription changed_;
    ScopedSubscription language_;
    QTabWidget* tabs_ = nullptr;
    std::array<QVBoxLayout*, TabCount> stacks_{};
    HistogramControl* histogram_ = nullptr;
};

}  // namespace zamo
