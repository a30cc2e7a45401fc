#pragma once

#include <cstdint>

#include "shell/engine/PresentationRecords.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class EngineService;
struct LayerThumbnailInfo;

// The pictures of one layers-panel row: the layer's thumbnail, resampled
// only when its pixels changed, and its mask's with the mask's switch. A
// group shows its folder instead of either. Switching the mask goes to the
// document as one entry ("Disable Layer Mask", "Enable Layer Mask").
class LayerItemPicturesViewModel : public ViewModelBase {
public:
    LayerItemPicturesViewModel(EngineService* engine, uint64_t layerId, bool isGroup);

    const PresentationBitmapPtr& Thumbnail() const { return thumbnail_; }
    void SetThumbnail(PresentationBitmapPtr value);
    bool IsRegularThumbnailVisible() const { return !isGroup_; }

    bool HasMask() const { return maskThumbnail_ != nullptr || hasMask_; }
    bool IsMaskVisible() const { return !isGroup_ && HasMask(); }
    bool MaskEnabled() const { return !maskDisabled_; }
    void SetMaskEnabled(bool value);
    bool MaskDisabled() const { return maskDisabled_; }
    void SetMaskDisabled(bool value) { SetMaskEnabled(!value); }
    const PresentationBitmapPtr& MaskThumbnail() const { return maskThumbnail_; }
    // Whether the brush tools paint this layer's mask (LayerEdits::EditingMask).
    bool IsMaskEdited() const { return maskEdited_; }

    // Later refreshes and switches go to this engine.
    void Bind(EngineService* engine) { engine_ = engine; }
    // Forgets the engine and both pictures.
    void Detach();
    // Resamples the thumbnail when the layer's pixels changed since the last one.
    // tilesSynchronized: the caller brought the engine's tiles up to date.
    void RefreshThumbnail(bool tilesSynchronized = false);
    // Re-reads the mask, its switch and its picture from the document.
    void RefreshMask();
    // The grey mask thumbnail as an RGBA bitmap; OverflowError for a size
    // whose byte count does not fit 32 bits.
    static PresentationBitmapPtr BuildMaskBitmap(const LayerThumbnailInfo& thumbnail);

    static constexpr uint32_t ThumbnailSize = 48;
    static constexpr uint32_t MaskThumbnailSize = 24;

private:
    void SetMaskThumbnail(PresentationBitmapPtr value);

    EngineService* engine_ = nullptr;
    uint64_t layerId_ = 0;
    bool isGroup_ = false;
    PresentationBitmapPtr thumbnail_;
    uint64_t thumbnailRevision_ = 0;
    bool hasMask_ = false;
    bool maskDisabled_ = false;
    bool maskEdited_ = false;
    PresentationBitmapPtr maskThumbnail_;
    uint64_t maskThumbnailRevision_ = UINT64_MAX;  // none shown
};

}  // namespace zamo
