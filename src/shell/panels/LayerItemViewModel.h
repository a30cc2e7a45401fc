#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendMode.h"
#include "document/Layer.h"
#include "engine/LayerInfo.h"
#include "shell/engine/PresentationRecords.h"
#include "shell/mvvm/ViewModelBase.h"
#include "shell/panels/LayerGroupDisclosureViewModel.h"
#include "shell/panels/LayerItemEffectsViewModel.h"
#include "shell/panels/LayerItemMarksViewModel.h"
#include "shell/panels/LayerItemPicturesViewModel.h"

namespace zamo {

class Engine;
class EngineService;

// One row of the layers panel: a copy of one layer record of the active
// document plus the state only the panel has (whether the row is shown).
// Edits made in the row go straight to the engine: the owner follows them as
// changes of the document, and hears of a visibility or an expansion through
// the callbacks. The row's pictures, its marks, its effects and a group's
// disclosure are parts of their own, whose notices the row re-sends.
class LayerItemViewModel : public ViewModelBase {
public:
    using VisibilityCallback = std::function<void(LayerItemViewModel&, bool)>;
    using ExpansionCallback = std::function<void(LayerItemViewModel&)>;

    LayerItemViewModel(EngineService* engine, const LayerInfo& info, int32_t depth = 0,
                       std::optional<bool> isExpanded = std::nullopt, ExpansionCallback expansionChanged = {},
                       VisibilityCallback visibilityChanged = {});

    // Fixed for the row's life: a layer that changed in any of them gets a new row.
    uint64_t Id() const { return id_; }
    LayerType Kind() const { return kind_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    bool HasVectorShapes() const { return hasVectorShapes_; }
    bool HasAdjustment() const { return hasAdjustment_; }
    const std::optional<uint64_t>& ParentId() const { return parentId_; }
    int32_t Depth() const { return depth_; }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    float Opacity() const { return opacity_; }
    void SetOpacity(float value);
    float FillOpacity() const { return fillOpacity_; }
    void SetFillOpacity(float value);
    ::zamo::BlendMode BlendMode() const { return blendMode_; }
    void SetBlendMode(::zamo::BlendMode value);
    bool Locked() const { return locked_; }
    void SetLocked(bool value);
    bool IsActive() const { return isActive_; }
    void SetIsActive(bool value);
    bool IsPanelVisible() const { return isPanelVisible_; }
    void SetIsPanelVisible(bool value);
    bool IsFilterVisible() const { return isFilterVisible_; }
    void SetIsFilterVisible(bool value);
    bool HasEffects() const { return hasEffects_; }
    void SetHasEffects(bool value);
    LayerColorLabel ColorLabel() const { return colorLabel_; }
    void SetColorLabel(LayerColorLabel label);

    LayerItemPicturesViewModel& Pictures() { return pictures_; }
    const LayerItemPicturesViewModel& Pictures() const { return pictures_; }
    const LayerItemMarksViewModel& Marks() const { return marks_; }
    LayerItemEffectsViewModel& Effects() { return effects_; }
    const LayerItemEffectsViewModel& Effects() const { return effects_; }
    LayerGroupDisclosureViewModel& Disclosure() { return disclosure_; }
    const LayerGroupDisclosureViewModel& Disclosure() const { return disclosure_; }

    // Derived.
    std::string TypeBadge() const;
    // The kind's icon ("avares://Zamo.App/Assets/Icons/..."); empty for
    // raster layers and groups, which show their pixels or folder.
    std::string TypeIconSource() const;
    bool HasTypeIcon() const { return !TypeIconSource().empty(); }
    bool IsVectorActive() const { return isActive_ && kind_ == LayerType::Vector; }
    bool HasColorLabel() const { return colorLabel_ != LayerColorLabel::None; }
    // 0xAARRGGBB; transparent white without a label.
    uint32_t ColorLabelBrush() const;
    bool IsGroup() const { return kind_ == LayerType::Group; }
    bool IsRowVisible() const { return isPanelVisible_ && isFilterVisible_; }
    int32_t DepthMargin() const { return depth_ * 16; }
    bool HasEngineReference() const { return engine_ != nullptr; }

    // Runs before the row's eye or lock changes the document, so the owner
    // can end what an edit of the layer must not run under (a text edit).
    void SetBeforeDocumentEdit(ExpansionCallback callback) { beforeDocumentEdit_ = std::move(callback); }

    // The cascade of a group's eye: changes the row only, not the document.
    void SetVisibleFromCascade(bool visible);
    void SynchronizeLockFromModel(bool locked);
    bool MatchesStructure(const LayerInfo& info, int32_t depth) const;
    // Copies the changeable state of a record of the same layer into this
    // row; a record of another layer is refused.
    // tilesSynchronized: the caller brought the engine's tiles up to date.
    void Synchronize(const LayerInfo& info, bool active, bool tilesSynchronized = false);
    void Rebind(EngineService* engine);
    // Forgets the engine and what the row showed of it: later edits change
    // only the row.
    void Detach();

private:
    // Runs an edit with the engine side and the callbacks switched off.
    template <typename F>
    void Guarded(F&& edit);
    EngineService* BeforeDocumentEdit(bool changes);
    bool NotifyingSet(auto& field, const auto& value, std::string_view name);
    template <typename T, typename Edit>
    void EngineProperty(T& field, const T& value, std::string_view name, Edit&& edit);
    // Re-reads the parts that the document, not the layer record, tells.
    void RefreshFromDocument();

    EngineService* engine_ = nullptr;
    bool synchronizing_ = false;
    std::string name_;
    bool visible_ = true;
    float opacity_ = 1;
    float fillOpacity_ = 1;
    ::zamo::BlendMode blendMode_ = ::zamo::BlendMode::Normal;
    bool isActive_ = false;
    bool locked_ = false;
    bool isPanelVisible_ = true;
    bool isFilterVisible_ = true;
    ExpansionCallback expansionChanged_;
    VisibilityCallback visibilityChanged_;
    ExpansionCallback beforeDocumentEdit_;
    uint64_t id_ = 0;
    LayerType kind_ = LayerType::Raster;
    uint32_t width_ = 0, height_ = 0;
    bool hasVectorShapes_ = false;
    bool hasAdjustment_ = false;
    LayerColorLabel colorLabel_ = LayerColorLabel::None;
    bool hasEffects_ = false;
    std::optional<uint64_t> parentId_;
    int32_t depth_ = 0;
    LayerItemPicturesViewModel pictures_;
    LayerItemMarksViewModel marks_;
    LayerItemEffectsViewModel effects_;
    LayerGroupDisclosureViewModel disclosure_;
};

}  // namespace zamo
