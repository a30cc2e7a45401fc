#include "shell/panels/LayerVisibilityDragViewModel.h"

#include <algorithm>

#include "shell/engine/EngineService.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

LayerVisibilityDragViewModel::LayerVisibilityDragViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {
    // The sweep belongs to the document it began on: a switch ends it there.
    FollowDocument([this] { EndVisibilityDrag(); }, nullptr);
}

void LayerVisibilityDragViewModel::BeginVisibilityDrag(int32_t index) {
    if (active_) EndVisibilityDrag();
    const auto& rows = layers_.Layers();
    const auto engine = Context().ActiveDocument();
    if (!engine || index < 0 || static_cast<size_t>(index) >= rows.size()) return;
    // A hand-made visibility change ends the solo: restoring would undo it.
    layers_.ForgetSolo();
    engine_ = engine;
    active_ = true;
    shown_ = !rows[static_cast<size_t>(index)]->Visible();
    firstName_ = rows[static_cast<size_t>(index)]->Name();
    last_ = index;
    passedRows_ = 0;
    before_.clear();
    Pass(index);
}

void LayerVisibilityDragViewModel::ContinueVisibilityDrag(int32_t index) {
    const auto& rows = layers_.Layers();
    if (!active_ || index < 0 || static_cast<size_t>(index) >= rows.size() || index == last_) return;
    const int32_t step = index > last_ ? 1 : -1;
    for (int32_t i = last_ + step; i != index + step; i += step)
        if (rows[static_cast<size_t>(i)]->IsRowVisible()) Pass(i);
    last_ = index;
}

void LayerVisibilityDragViewModel::Pass(int32_t index) {
    const auto engine = engine_.lock();
    const auto& rows = layers_.Layers();
    if (!engine) return;
    ++passedRows_;
    // The row's layer, and a group's layers with it; held, since a text
    // committed before its layer hides may rebuild the rows.
    std::vector<LayersViewModel::LayerRowPtr> taken{rows[static_cast<size_t>(index)]};
    if (taken.front()->IsGroup())
        for (int32_t i = 1; i <= layers_.CountDescendantRows(index); ++i)
            taken.push_back(rows[static_cast<size_t>(index + i)]);
    std::vector<std::pair<uint64_t, bool>> changes;
    for (const auto& row : taken) {
        if (row->Visible() == shown_) continue;
        const uint64_t id = row->Id();
        if (std::none_of(before_.begin(), before_.end(), [id](const auto& entry) { return entry.first == id; }))
            before_.emplace_back(id, row->Visible());
        // A text being typed into the layer is committed before it hides.
        if (!shown_) layers_.EndTextEditOn(id);
        row->SetVisibleFromCascade(shown_);
        changes.emplace_back(id, shown_);
    }
    if (!changes.empty()) engine->PreviewLayersVisibility(changes);
}

void LayerVisibilityDragViewModel::EndVisibilityDrag() {
    if (!active_) return;
    active_ = false;
    const auto engine = engine_.lock();
    engine_.reset();
    std::vector<std::pair<uint64_t, bool>> before = std::move(before_);
    before_.clear();
    if (!engine || before.empty() || !IsDocumentOpen(*engine)) return;
    std::vector<std::pair<uint64_t, bool>> changes;
    changes.reserve(before.size());
    for (const auto& [id, visible] : before) changes.emplace_back(id, shown_);
    const std::string step =
        passedRows_ > 1 ? (shown_ ? "Show Layers" : "Hide Layers") : "Toggle Visibility: " + firstName_;
    engine->SetLayersVisibility(changes, step, before);
}

}  // namespace zamo
