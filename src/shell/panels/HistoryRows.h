#pragma once

#include <cstdint>
#include <string>

#include "shell/engine/PresentationRecords.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

// One row of the history panel: the entry's label and a small picture of the
// canvas as it looked when the row appeared.
class HistoryStepRow : public ViewModelBase {
public:
    explicit HistoryStepRow(std::string label) : label_(std::move(label)) {}
    const std::string& Label() const { return label_; }
    void SetLabel(const std::string& value) {
        if (value == label_) return;
        OnPropertyChanging("Label");
        label_ = value;
        OnPropertyChanged("Label");
    }
    const PresentationBitmapPtr& Thumbnail() const { return thumbnail_; }
    void SetThumbnail(PresentationBitmapPtr value) {
        if (value == thumbnail_) return;
        OnPropertyChanging("Thumbnail");
        thumbnail_ = std::move(value);
        OnPropertyChanged("Thumbnail");
        OnPropertyChanged("HasThumbnail");
    }
    bool HasThumbnail() const { return thumbnail_ != nullptr; }

private:
    std::string label_;
    PresentationBitmapPtr thumbnail_;
};

// A named snapshot of the history.
struct HistorySnapshotRow {
    int32_t Id = 0;
    std::string Name;
    std::string Label;

    HistorySnapshotRow(int32_t id, std::string name, const std::string& description)
        : Id(id), Name(std::move(name)), Label(description.empty() ? Name : Name + "  \u00B7  " + description) {}
};

}  // namespace zamo
