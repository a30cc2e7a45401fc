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

namespace zamo {

class Engine;
class EngineService;
class LayerStyleEffectRowViewModel;
struct LayerThumbnailInfo;

// One row of the layers panel: a copy of one layer record of the active
// document plus the state only the panel has (expansion, whether the row is
// shown). Edits made in the row go straight to the engine: the owner follows
// them as changes of the document, and hears of a visibility or an expansion
// through the callbacks.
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
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool value);
    bool IsPanelVisible() const { return isPanelVisible_; }
    void SetIsPanelVisible(bool value);
    bool IsFilterVisible() const { return isFilterVisible_; }
    void SetIsFilterVisible(bool value);
    bool HasEffects() const { return hasEffects_; }
    void SetHasEffects(bool value);
    const PresentationBitmapPtr& Thumbnail() const { return thumbnail_; }
    void SetThumbnail(PresentationBitmapPtr value);
    LayerColorLabel ColorLabel() const { return colorLabel_; }
    void SetColorLabel(LayerColorLabel label);

    // The mask and its switch. Switching goes to the document as one entry
    // ("Disable Layer Mask", "Enable Layer Mask").
    bool HasMask() const { return maskThumbnail_ != nullptr || hasMask_; }
    bool IsMaskVisible() const { return !IsGroup() && HasMask(); }
    bool MaskEnabled() const { return !maskDisabled_; }
    void SetMaskEnabled(bool value);
    bool MaskDisabled() const { return maskDisabled_; }
    void SetMaskDisabled(bool value) { SetMaskEnabled(!value); }
    const PresentationBitmapPtr& MaskThumbnail() const { return maskThumbnail_; }
    bool IsLinked() const { return isLinked_; }
    // What an import left out or changed for this layer, one sentence each.
    const std::vector<std::string>& ImportNotes() const { return importNotes_; }
    bool HasImportNotes() const { return !importNotes_.empty(); }
    std::string ImportNotesTooltip() const;
    // The layer's effects, one switchable row each, and whether they show.
    const std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>>& EffectRows() const { return effectRows_; }
    bool HasEffectRows() const { return !effectRows_.empty(); }
    bool IsEffectsExpanded() const { return isEffectsExpanded_; }
    void SetIsEffectsExpanded(bool value);
    void ToggleEffectsExpanded() { SetIsEffectsExpanded(!isEffectsExpanded_); }
    std::string EffectsGlyph() const { return isEffectsExpanded_ ? "v" : ">"; }

    // Derived.
    std::string TypeBadge() const;
    // The kind's icon ("avares://Zamo.App/Assets/Icons/..."); empty for
    // raster layers and groups, which show their pixels or folder.
    std::string TypeIconSource() const;
    bool HasTypeIcon() const { return !TypeIconSource().empty(); }
    std::string FolderIconSource() const;
    bool IsRegularThumbnailVisible() const { return !IsGroup(); }
    bool IsOpenFolderVisible() const { return IsGroup() && isExpanded_; }
    bool IsClosedFolderVisible() const { return IsGroup() && !isExpanded_; }
    bool IsVectorActive() const { return isActive_ && kind_ == LayerType::Vector; }
    bool HasColorLabel() const { return colorLabel_ != LayerColorLabel::None; }
    // 0xAARRGGBB; transparent white without a label.
    uint32_t ColorLabelBrush() const;
    bool IsGroup() const { return kind_ == LayerType::Group; }
    bool IsRowVisible() const { return isPanelVisible_ && isFilterVisible_; }
    std::string ExpansionGlyph() const;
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
    // Resamples the thumbnail when the layer's pixels changed since the last one.
    void RefreshThumbnail(bool tilesSynchronized = false);
    // Re-read one aspect of the layer from the document.
    void RefreshMask();
    void RefreshLinked();
    void RefreshImportNotes();
    void RefreshEffectRows();
    // The grey mask thumbnail as an RGBA bitmap; OverflowError for a size
    // whose byte count does not fit 32 bits.
    static PresentationBitmapPtr BuildMaskBitmap(const LayerThumbnailInfo& thumbnail);

    static constexpr uint32_t ThumbnailSize = 48;
    static constexpr uint32_t MaskThumbnailSize = 24;

private:
    // Runs an edit with the engine side and the callbacks switched off.
    template <typename F>
    void Guarded(F&& edit);
    EngineService* BeforeDocumentEdit(bool changes);
    bool NotifyingSet(auto& field, const auto& value, std::string_view name);
    template <typename T, typename Edit>
    void EngineProperty(T& field, const T& value, std::string_view name, Edit&& edit);

    EngineService* engine_ = nullptr;
    bool synchronizing_ = false;
    std::string name_;
    bool visible_ = true;
    float opacity_ = 1;
    float fillOpacity_ = 1;
    PresentationBitmapPtr thumbnail_;
    uint64_t thumbnailRevision_ = 0;
    ::zamo::BlendMode blendMode_ = ::zamo::BlendMode::Normal;
    bool isActive_ = false;
    bool locked_ = false;
    bool isExpanded_ = false;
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
    bool hasMask_ = false;
    bool maskDisabled_ = false;
    PresentationBitmapPtr maskThumbnail_;
    uint64_t maskThumbnailRevision_ = UINT64_MAX;  // none shown
    bool isLinked_ = false;
    std::vector<std::string> importNotes_;
    std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>> effectRows_;
    bool isEffectsExpanded_ = false;
};

}  // namespace zamo
