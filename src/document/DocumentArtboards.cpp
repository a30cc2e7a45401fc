/*
 * Adds and removes artboards and makes both edits undoable. Each edit copies the artboard list
 * first, changes the document directly, and then hands the copy to a shared helper that pushes an
 * undo and a redo step. Those steps replace the whole list but touch only the layers recorded as
 * moved. Bad sizes throw and refused removals return false, in both cases before this code changes
 * the lists or layers.
 */
#include <algorithm>
#include <cstdint>

#include "core/Errors.h"
#include "document/Document.h"

namespace zamo {
namespace {

// One layer moved to another artboard.
struct ArtboardChange {
    uint64_t LayerId;
    // Absent stands for the default artboard, the first in the list, whose layers carry no id.
    std::optional<Guid> Old;
    std::optional<Guid> New;
};

// Records an artboard edit the caller has made: the artboard lists before
// and after and the layers that changed artboard.
void PushArtboardEntry(Document& doc, std::vector<Artboard> before, std::vector<ArtboardChange> changes,
                       std::string description) {
    struct Record {
        std::vector<Artboard> Before;
        std::vector<Artboard> After;
        std::vector<ArtboardChange> Changes;
    };
    // The after side is read from the document here, so the edit must already be in place when
    // this runs. Both steps share this one record.
    auto record = std::make_shared<const Record>(Record{std::move(before), doc.Artboards, std::move(changes)});
    // The steps keep a bare pointer, so the document must outlive them.
    Document* target = &doc;
    auto apply = [target, record](bool undo, LayerList& layers) {
        target->Artboards = undo ? record->Before : record->After;
        for (const ArtboardChange& change : record->Changes) {
            auto layer = std::find_if(layers.begin(), layers.end(),
                                      [&](const auto& candidate) { return candidate->Id == change.LayerId; });
            // A layer that is no longer in the list is skipped.
            if (layer != layers.end()) (*layer)->ArtboardId = undo ? change.Old : change.New;
        }
    };
    doc.PushAction([apply](LayerList& layers) { apply(true, layers); },
                   [apply](LayerList& layers) { apply(false, layers); }, std::move(description), 0);
    doc.Modified = true;
}

int32_t ArtboardExtent(uint32_t size, const char* name) {
    // Without the upper check, 2147483648 would turn negative in the cast below.
    if (size == 0 || size > static_cast<uint32_t>(INT32_MAX))
        throw ArgumentOutOfRangeError(name, "Artboard bounds must be positive.");
    return static_cast<int32_t>(size);
}

}  // namespace

Guid Document::AddArtboard(std::string name, int32_t x, int32_t y, uint32_t width, uint32_t height) {
    const int32_t w = ArtboardExtent(width, "width");
    const int32_t h = ArtboardExtent(height, "height");
    std::vector<Artboard> before = Artboards;
    Artboard artboard;
    artboard.Name = name;
    artboard.X = x;
    artboard.Y = y;
    artboard.Width = w;
    artboard.Height = h;
    // Read before the artboard is moved into the list.
    const Guid id = artboard.Id;
    Artboards.push_back(std::move(artboard));
    PushArtboardEntry(*this, std::move(before), {}, "Add Artboard: " + name);
    return id;
}

bool Document::RemoveArtboard(const Guid& id, std::optional<Guid> targetId) {
    ValidateArtboards();
    const auto removed =
        std::find_if(Artboards.begin(), Artboards.end(), [&](const Artboard& artboard) { return artboard.Id == id; });
    // The last artboard can't be removed.
    if (removed == Artboards.end() || Artboards.size() == 1) return false;

    std::optional<Guid> moveTo;
    if (targetId) {
        const bool known = std::any_of(Artboards.begin(), Artboards.end(),
                                       [&](const Artboard& artboard) { return artboard.Id == *targetId; });
        if (*targetId == id || !known) return false;
        // Layers of the default artboard carry no id.
        if (*targetId != Artboards.front().Id) moveTo = targetId;
    }

    std::vector<Artboard> before = Artboards;
    std::vector<ArtboardChange> changes;
    for (const auto& layer : Layers) {
        // A layer without an id compares unequal here, so it is neither changed nor recorded.
        if (layer->ArtboardId != id) continue;
        changes.push_back({layer->Id, layer->ArtboardId, moveTo});
        layer->ArtboardId = moveTo;
    }
    // Built before the erase, which invalidates the iterator.
    const std::string description = "Remove Artboard: " + removed->Name;
    Artboards.erase(removed);
    PushArtboardEntry(*this, std::move(before), std::move(changes), description);
    return true;
}

}  // namespace zamo
