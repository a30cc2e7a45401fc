/*
 * Keeps a row's layer and mask pictures in step with the engine. Each picture is stored with the
 * revision it was made from, and a refresh builds a new one only when the revision differs or no
 * picture is held. Detach drops the engine, after which refreshes return at once and the mask
 * switch changes only the row, until Bind supplies an engine again.
 */
#include "shell/panels/LayerItemPicturesViewModel.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "document/Layer.h"
#include "document/LayerThumbnail.h"
#include "shell/engine/EngineService.h"

namespace zamo {

LayerItemPicturesViewModel::LayerItemPicturesViewModel(EngineService* engine, uint64_t layerId, bool isGroup)
    : engine_(engine), layerId_(layerId), isGroup_(isGroup) {}

void LayerItemPicturesViewModel::SetThumbnail(PresentationBitmapPtr value) {
    if (PropertyEquals(thumbnail_, value)) return;
    OnPropertyChanging("Thumbnail");
    thumbnail_ = std::move(value);
    OnPropertyChanged("Thumbnail");
}

void LayerItemPicturesViewModel::SetMaskThumbnail(PresentationBitmapPtr value) {
    OnPropertyChanging("MaskThumbnail");
    maskThumbnail_ = std::move(value);
    OnPropertyChanged("MaskThumbnail");
}

void LayerItemPicturesViewModel::SetMaskEnabled(bool value) {
    if (maskDisabled_ == !value) return;
    OnPropertyChanging("MaskEnabled");
    maskDisabled_ = !value;
    OnPropertyChanged("MaskEnabled");
    OnPropertyChanged("MaskDisabled");
    // Only this setter writes the switch to the document; RefreshMask assigns maskDisabled_
    // directly, so a value just read is not sent back.
    if (engine_) engine_->SetLayerMaskEnabled(layerId_, value);
}

void LayerItemPicturesViewModel::Detach() {
    engine_ = nullptr;
    SetThumbnail(nullptr);
    if (maskThumbnail_) SetMaskThumbnail(nullptr);
    hasMask_ = false;
    maskThumbnailRevision_ = UINT64_MAX;
}

void LayerItemPicturesViewModel::RefreshThumbnail(bool tilesSynchronized) {
    if (!engine_) return;
    if (!tilesSynchronized) engine_->SyncTileLayers();
    // Sampling a large layer costs; a refresh of the list after an edit of
    // one layer must not resample the other five hundred.
    const uint64_t revision = engine_->LayerContentGeneration(layerId_);
    // The picture is tested as well as the revision: Detach drops the picture but keeps
    // thumbnailRevision_, so a row bound again must sample even at an equal revision.
    if (thumbnail_ && revision == thumbnailRevision_) return;
    thumbnailRevision_ = revision;
    SetThumbnail(engine_->GetLayerThumbnail(layerId_, ThumbnailSize));
}

void LayerItemPicturesViewModel::RefreshMask() {
    if (!engine_) return;
    const auto state = [this] { return std::array{HasMask(), IsMaskVisible(), maskDisabled_, maskEdited_}; };
    // HasMask reads the picture as well as the flag, so the old state must be taken before either
    // changes.
    const auto before = state();
    const Layer* layer = engine_->Document().GetLayerById(layerId_);
    hasMask_ = layer && layer->Mask.has_value();
    maskDisabled_ = layer && layer->MaskDisabled;
    maskEdited_ = hasMask_ && engine_->EditingMask() == layerId_;
    std::optional<LayerThumbnailInfo> thumbnail;
    if (hasMask_) thumbnail = engine_->LayerMaskThumbnail(layerId_, MaskThumbnailSize);
    if (!thumbnail) {
        if (maskThumbnail_) SetMaskThumbnail(nullptr);
        maskThumbnailRevision_ = UINT64_MAX;
    } else if (!maskThumbnail_ || thumbnail->Revision != maskThumbnailRevision_) {
        SetMaskThumbnail(BuildMaskBitmap(*thumbnail));
        maskThumbnailRevision_ = thumbnail->Revision;
    }
    // Every refresh of the list re-reads the mask of every row; the row tells
    // only when it changed.
    if (state() == before) return;
    for (std::string_view name : {"HasMask", "IsMaskVisible", "MaskEnabled", "MaskDisabled", "IsMaskEdited"})
        OnPropertyChanged(name);
}

PresentationBitmapPtr LayerItemPicturesViewModel::BuildMaskBitmap(const LayerThumbnailInfo& thumbnail) {
    const uint64_t bytes = uint64_t{thumbnail.Width} * thumbnail.Height * 4;
    // A square of 23170 pixels needs 2,147,395,600 bytes and passes; one of 23171 needs
    // 2,147,580,964 and throws.
    if (bytes > INT32_MAX) throw OverflowError();
    static const std::vector<uint8_t> none;
    const std::vector<uint8_t>& pixels = thumbnail.Pixels ? *thumbnail.Pixels : none;
    return EngineService::CreateRgbaBitmap(pixels, thumbnail.Width, thumbnail.Height);
}

}  // namespace zamo
