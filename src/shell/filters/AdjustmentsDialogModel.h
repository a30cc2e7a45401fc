#pragma once

// The one dialog of every slider adjustment (levels, hue and saturation,
// threshold ...): a slider per parameter of the adjustment's schema, the
// adjustment previewed live on the layer that was active at opening, and
// Apply running it once with history.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/filters/AdjustmentSchemas.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class EngineService;
class FilterLivePreview;
class IApplicationDialogHost;
class IUiDispatcher;

class AdjustmentsDialogModel {
public:
    static constexpr int PreferredWidth = 400;

    // Without an engine the dialog only collects values: no preview, and
    // Apply only raises Confirmed. With a dispatcher the preview is filtered
    // on a worker and lands there, the latest values superseding a frame
    // under way; without one each change previews before it returns.
    AdjustmentsDialogModel(AdjustmentSchema schema, std::shared_ptr<EngineService> engine, IUiDispatcher* ui = nullptr);
    ~AdjustmentsDialogModel();
    AdjustmentsDialogModel(const AdjustmentsDialogModel&) = delete;
    AdjustmentsDialogModel& operator=(const AdjustmentsDialogModel&) = delete;

    // 120, 72 per slider, and 44 for the preview row when there is an engine.
    static double PreferredHeight(const AdjustmentSchema& schema, bool hasEngine);
    // Step 0: the value rounded half to even as a whole number; otherwise
    // min(step, 3) decimals.
    static std::string FormatValue(double value, int32_t step);
    // A fiftieth of the parameter's range.
    static double TickFrequency(const AdjustmentParam& param);

    const AdjustmentSchema& Schema() const { return schema_; }
    bool HasEngine() const { return engine_ != nullptr; }

    size_t Count() const { return values_.size(); }
    double Value(size_t index) const { return values_.at(index); }
    // Kept inside the parameter's range; previews the new values.
    void SetValue(size_t index, double value);
    // Every slider back at the schema's default (Reset), previewed once.
    void ResetValues();
    std::string ValueText(size_t index) const;
    const std::vector<double>& Values() const { return values_; }

    bool IsPreviewEnabled() const { return previewEnabled_; }
    void SetPreviewEnabled(bool on);

    // Restores the layer and applies the adjustment once with history; a
    // failure is shown in ApplyError, its history cut back and the layer
    // restored, and the dialog stays open. Raises Confirmed with the values,
    // then RequestClose.
    void Apply();
    // Puts the layer back and asks to close.
    void Cancel();
    // Every other way of closing: unless applied, the layer goes back. Runs
    // once.
    void CloseForHost();
    bool IsApplied() const { return applied_; }
    const std::string& ApplyError() const { return applyError_; }

    Event<const std::vector<double>&> Confirmed;
    // A slider's value changed (with or without an engine).
    Event<> ValuesChanged;
    Event<> RequestClose;
    // ApplyError changed.
    Event<> ErrorChanged;

private:
    void UpdatePreview();
    std::string ParametersText() const;

    AdjustmentSchema schema_;
    std::shared_ptr<EngineService> engine_;
    std::vector<double> values_;
    // The copy of the target layer, taken at opening and restored by id.
    std::unique_ptr<FilterLivePreview> preview_;
    bool previewEnabled_ = true;
    bool applied_ = false;
    bool closed_ = false;
    std::string applyError_;
};

// Shows the adjustment's dialog over the document and completes with whether
// it was confirmed; `confirmed` runs at the confirmation itself, with the
// values confirmed. However the dialog goes, the layer never keeps preview
// pixels.
Task<bool> RunAdjustmentDialog(IApplicationDialogHost& dialogs, const AdjustmentSchema& schema,
                               std::shared_ptr<EngineService> engine,
                               std::function<void(const std::vector<double>&)> confirmed = {},
                               IUiDispatcher* ui = nullptr);

}  // namespace zamo
