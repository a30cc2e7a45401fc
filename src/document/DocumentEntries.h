#pragma once

// The kinds of entry a document records in its history, for the document's
// own history code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/Document.h"

namespace zamo {

using EntryBytes = std::vector<uint8_t>;
using SharedEntryBytes = std::shared_ptr<const EntryBytes>;

// The blocks of the entries and metadata boxes the history records, which
// every edit makes and every edit past the cap lets go: each thread keeps
// a few of each size it let go, and the next entry of that size takes one
// of them rather than a round through the allocator.
namespace entry_blocks {
void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;
}  // namespace entry_blocks

template <typename T>
struct EntryAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    EntryAllocator() = default;
    template <typename U>
    EntryAllocator(const EntryAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(entry_blocks::Take(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { entry_blocks::Give(block, n * sizeof(T)); }
    template <typename U>
    bool operator==(const EntryAllocator<U>&) const noexcept {
        return true;
    }
};

// An entry (or box) of the document's history in such a block.
template <typename T, typename... Args>
std::shared_ptr<T> MakeEntry(Args&&... args) {
    return std::allocate_shared<T>(EntryAllocator<std::remove_const_t<T>>(), std::forward<Args>(args)...);
}

// The layer at a list position, or null.
Layer* LayerAt(const LayerList& layers, int32_t index);

// The layer an entry recorded: found by its id, so that moves the history
// does not know of cannot redirect the entry; by the recorded position only
// when no layer has the id any more.
Layer* RecordedLayer(const LayerList& layers, uint64_t id, int32_t index);

// The content generations that last held the two sides of a pixel entry
// (absent while unknown): putting a side back gives the layer the effect
// shape and shape stroke of those pixels again, without comparing bytes.
struct SideGenerations {
    std::optional<uint64_t> Before;
    std::optional<uint64_t> After;
};

// Runs restore, which puts back one side and marks the layer changed. The
// side the layer showed is known from then on by the generation it had, the
// side put back by the one the change gave it.
template <typename Restore>
void PutBackSide(Layer& layer, std::optional<uint64_t>& left, std::optional<uint64_t>& restored, Restore&& restore) {
    left = layer.ContentGeneration();
    restore();
    if (restored) layer.CarryEffectShape(*restored);
    restored = layer.ContentGeneration();
}

// What every entry of the document carries besides its change: the
// declared colour mode and depth on either side of it, which it puts back,
// and the selection masks it gives the engine back on undo and redo. Made
// when the entry is recorded: it takes the document's next entry selection
// (adding the masks to bytes) and becomes the newest holder of the declared
// metadata.
class DocumentEntry : public HistoryEntry<LayerList> {
public:
    // The document's newest holder moves into previous_ rather than being
    // copied, as the entry's own box takes its place at once.
    DocumentEntry(Document& document, std::string description, int64_t& bytes)
        : document_(document),
          previous_(std::move(document.TopDeclaredMetadata)),
          before_(previous_ ? *previous_ : Document::DeclaredMetadataBox{document.ColorMode, document.BitsPerChannel}),
          box_(MakeEntry<Document::DeclaredMetadataBox>(
              Document::DeclaredMetadataBox{document.ColorMode, document.BitsPerChannel})),
          description_(std::move(description)) {
        document.TopDeclaredMetadata = box_;
        if (document.NextEntrySelection) {
            for (const auto* mask : {&document.NextEntrySelection->Before, &document.NextEntrySelection->After})
                if (*mask) bytes += static_cast<int64_t>((*mask)->size());
            for (const auto* named :
                 {&document.NextEntrySelection->NamedBefore, &document.NextEntrySelection->NamedAfter})
                if (*named) bytes += static_cast<int64_t>((*named)->Bytes());
            selection_ = std::make_unique<const Document::SelectionStates>(std::move(*document.NextEntrySelection));
            document.NextEntrySelection.reset();
        }
    }

    void Undo(LayerList& layers) const final {
        document_.ColorMode = before_.ColorMode;
        document_.BitsPerChannel = before_.BitsPerChannel;
        document_.TopDeclaredMetadata = previous_;
        UndoChange(layers);
        if (selection_) {
            document_.RestoredSelection = selection_->Before;
            if (selection_->NamedBefore) document_.RestoredNamedSelections = selection_->NamedBefore;
        }
    }

    void Redo(LayerList& layers) const final {
        document_.ColorMode = box_->ColorMode;
        document_.BitsPerChannel = box_->BitsPerChannel;
        document_.TopDeclaredMetadata = box_;
        RedoChange(layers);
        if (selection_) {
            document_.RestoredSelection = selection_->After;
            if (selection_->NamedAfter) document_.RestoredNamedSelections = selection_->NamedAfter;
        }
    }

    std::optional<std::string> Description() const final { return description_; }

protected:
    virtual void UndoChange(LayerList& layers) const = 0;
    virtual void RedoChange(LayerList& layers) const = 0;

    Document& document_;

private:
    std::shared_ptr<Document::DeclaredMetadataBox> previous_;
    Document::DeclaredMetadataBox before_;
    std::shared_ptr<Document::DeclaredMetadataBox> box_;
    // Apart, as few entries carry one: an entry's first edits take its
    // storage from memory no edit has touched yet, a cache line at a time.
    std::unique_ptr<const Document::SelectionStates> selection_;
    std::string description_;
};

// An entry whose change is a pair of functions.
class StepsEntry final : public DocumentEntry {
public:
    StepsEntry(Document& document, std::string description, int64_t& bytes, Document::LayerAction undo,
               Document::LayerAction redo)
        : DocumentEntry(document, std::move(description), bytes), undo_(std::move(undo)), redo_(std::move(redo)) {}

private:
    void UndoChange(LayerList& layers) const override {
        if (undo_) undo_(layers);
    }
    void RedoChange(LayerList& layers) const override {
        if (redo_) redo_(layers);
    }

    Document::LayerAction undo_;
    Document::LayerAction redo_;
};

// A rectangle of a layer's pixels, with the wetness and height maps and the
// paint parameters of a stroke, on either side of an edit. A map or the
// parameters the stroke did not change are not part of the entry (absent):
// undo and redo leave them as they are. An exchanged entry keeps one buffer,
// which both sides name.
// The rectangle of a layer an edit changed, and the layer's content
// generation before it.
struct EditedRect {
    uint64_t LayerId = 0;
    int32_t LayerIndex = 0;
    PixelRect Rect;
    std::optional<uint64_t> BeforeGeneration;
};

class RegionEntry final : public DocumentEntry {
public:
    struct Region {
        EditedRect Edited;
        std::shared_ptr<EntryBytes> Exchange;
        std::optional<AuxMapSnapshot> Wetness;
        std::optional<AuxMapSnapshot> Heightmap;
    };
    struct Side {
        SharedEntryBytes Pixels;
        std::optional<PhysicalParamsSnapshot> Params;
    };

    RegionEntry(Document& document, std::string description, int64_t& bytes, Region region, Side before, Side after)
        : DocumentEntry(document, std::move(description), bytes),
          region_(std::move(region)),
          before_(std::move(before)),
          after_(std::move(after)),
          generations_{region_.Edited.BeforeGeneration, std::nullopt} {}

private:
    void UndoChange(LayerList& layers) const override {
        Apply(before_, region_.Wetness ? &region_.Wetness->Before : nullptr,
              region_.Heightmap ? &region_.Heightmap->Before : nullptr, generations_.After, generations_.Before,
              layers);
    }
    void RedoChange(LayerList& layers) const override {
        Apply(after_, region_.Wetness ? &region_.Wetness->After : nullptr,
              region_.Heightmap ? &region_.Heightmap->After : nullptr, generations_.Before, generations_.After, layers);
    }

    void Apply(const Side& side, const std::optional<EntryBytes>* wetness, const std::optional<EntryBytes>* heightmap,
               std::optional<uint64_t>& left, std::optional<uint64_t>& restored, LayerList& layers) const {
        const std::shared_ptr<EntryBytes>& exchange = region_.Exchange;
        const PixelRect& rect = region_.Edited.Rect;
        // A fade reading the exchanged bytes as the side before ends here.
        if (exchange && document_.LastFadeOperation && document_.LastFadeOperation->Before == exchange)
            document_.LastFadeOperation.reset();
        Layer* layer = RecordedLayer(layers, region_.Edited.LayerId, region_.Edited.LayerIndex);
        if (!layer) return;
        PutBackSide(*layer, left, restored, [&] {
            if (exchange)
                LayerOps::SwapSubrect(layer->Pixels, *exchange, rect, layer->Width);
            else
                LayerOps::RestoreSubrectInto(layer->Pixels, *side.Pixels, rect, layer->Width);
            if (wetness) LayerOps::RestoreAuxMapInto(*layer, *wetness, rect, layer->Width, layer->Height, false);
            if (heightmap) LayerOps::RestoreAuxMapInto(*layer, *heightmap, rect, layer->Width, layer->Height, true);
            if (side.Params) LayerOps::ApplyParams(*layer, *side.Params);
            document_.MarkLayerPixelsChanged(*layer, rect);
        });
    }

    Region region_;
    Side before_;
    Side after_;
    mutable SideGenerations generations_;
};

// A self-inverse edit of a rectangle of a layer (see ISelfInverseEdit): undo
// and redo both apply it again, to the pixels the layer shows then, which are
// those it left (undo) or found (redo) as the entries after it are undone
// first.
class SelfInverseEntry final : public DocumentEntry {
public:
    // The rectangle's parts one by one, each stored where it stays.
    SelfInverseEntry(Document& document, std::string description, int64_t& bytes, uint64_t layerId, int32_t layerIndex,
                     const PixelRect& rect, std::optional<uint64_t> beforeGeneration,
                     const std::shared_ptr<const ISelfInverseEdit>& edit)
        : DocumentEntry(document, std::move(description), bytes),
          region_{layerId, layerIndex, rect, beforeGeneration},
          edit_(edit),
          generations_{beforeGeneration, std::nullopt} {}

private:
    void UndoChange(LayerList& layers) const override { Apply(generations_.After, generations_.Before, layers); }
    void RedoChange(LayerList& layers) const override { Apply(generations_.Before, generations_.After, layers); }

    void Apply(std::optional<uint64_t>& left, std::optional<uint64_t>& restored, LayerList& layers) const {
        Layer* layer = RecordedLayer(layers, region_.LayerId, region_.LayerIndex);
        const PixelRect& rect = region_.Rect;
        if (!layer || rect.ClampTo(static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)) != rect)
            return;
        PutBackSide(*layer, left, restored, [&] {
            edit_->Apply(*layer, rect);
            document_.MarkLayerPixelsChanged(*layer, rect);
        });
    }

    EditedRect region_;
    std::shared_ptr<const ISelfInverseEdit> edit_;
    mutable SideGenerations generations_;
};

}  // namespace zamo
