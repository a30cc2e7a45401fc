#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class EngineService;
class LayersViewModel;

// The layers panel's sweep over the eyes: a press on a row's eye shows or
// hides that layer, and every row whose eye the drag then passes takes the
// same state, as painters sweep down the column. The canvas follows the
// drag; the end records the sweep as one step, a press and release on
// one eye as a click of it ("Toggle Visibility: " + name). A group's eye
// takes its layers along, as a click does. However the sweep ends (the
// release, a lost pointer, a switch of document, the panel or this going
// away) what it changed becomes that one step, so the history always holds
// what the layers show.
class LayerVisibilityDragViewModel final : public FeatureViewModel {
public:
    LayerVisibilityDragViewModel(EditorContext& context, LayersViewModel& layers);

    void Register(BindingRegistry&) override {}
    // The editor closing ends the sweep while the document can still take it.
    void Detach() override { EndVisibilityDrag(); }

    // The press on the eye of the row at index: that layer takes the other
    // state, which the rows passed next take too.
    void BeginVisibilityDrag(int32_t index);
    // The drag over the eye of the row at index: it, and every shown row
    // between it and the row passed last (a quick drag skips rows between
    // two moves), take the state.
    void ContinueVisibilityDrag(int32_t index);
    // The end of the sweep, however it came: what it changed becomes one
    // step; a sweep that changed nothing, or whose document was closed
    // meanwhile, records nothing. Once: a second end does nothing.
    void EndVisibilityDrag();
    bool IsVisibilityDragActive() const { return active_; }

private:
    void Pass(int32_t index);

    LayersViewModel& layers_;
    std::weak_ptr<EngineService> engine_;
    bool active_ = false;
    bool shown_ = false;  // the state the press gave
    int32_t last_ = -1;
    int32_t passedRows_ = 0;
    std::string firstName_;
    // Each layer the sweep changed, with its state before it, in the order
    // they changed.
    std::vector<std::pair<uint64_t, bool>> before_;
};

}  // namespace zamo
