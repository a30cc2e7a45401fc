#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/BlendIfRanges.h"
#include "engine/EffectStack.h"

namespace zamo {

class Document;
class Engine;
class Layer;

// The layer effects of one document. The style editor edits a private copy
// of a layer's effects, previews it live (no history) and commits or cancels
// it. No two of the layer, the pending previews, the history and the editor
// ever hold the same effect object.
class EngineEffects {
public:
    // How the edited layer blended and the document was lit when a style
    // edit began: the editor changes both in place, and the edit's step
    // takes them back together with the effects.
    struct EditStart {
        std::optional<BlendIfRanges> BlendIf;
        float GlobalLightAngle = 120;
    };

public:
    explicit EngineEffects(Engine& engine) : engine_(engine) {}
    EngineEffects(const EngineEffects&) = delete;
    EngineEffects& operator=(const EngineEffects&) = delete;

    // A deep copy: every effect, colour, contour and gradient copied; gloss
    // contours, pixel sources and strings shared (they are immutable).
    static EffectStack CloneLayerEffects(const EffectStack& effects);
    // A copy of the layer's current (maybe previewed) list; empty for an
    // unknown id.
    EffectStack GetLayerEffects(uint64_t layerId) const;
    // Shows the list on the layer without history; the first preview of a
    // layer remembers the list it had. Nothing for an unknown or locked layer.
    void PreviewLayerEffects(uint64_t layerId, const EffectStack& effects);
    // One "Layer Effects" step from the remembered (or current) list to this
    // one, and from the start's blend-if and global light (when given) to
    // the current ones; sets Modified. Nothing for an unknown or locked layer.
    void CommitLayerEffects(uint64_t layerId, const EffectStack& effects,
                            const std::optional<EditStart>& start = std::nullopt);
    // Back to the remembered list, without history.
    void CancelLayerEffectsPreview(uint64_t layerId);
    // Before a save, an export or asset generation: commits every pending
    // preview; ids whose layer is gone are dropped.
    void CommitAllPendingLayerEffectsPreviews();
    // When a document closes without saving.
    void DiscardAllPendingLayerEffectsPreviews();
    bool HasPendingLayerEffectsPreview() const { return !pendingPreviews_.empty(); }
    // Turns every effect and style of the layer off while any is on, else
    // all on; returns the new state, false for an unknown id. No history.
    bool ToggleLayerEffects(uint64_t layerId);
    // Forgets the pending previews of a document that is being replaced,
    // without touching its layers.
    void ForgetPendingPreviews() { pendingPreviews_.clear(); }

private:
    // The layer's effect output is stale: its cache dropped, the whole
    // canvas recomposited, its property generation bumped.
    void InvalidateLayerEffectsPreview(Layer& layer, uint64_t layerId);
    // Records a whole-layer step from before to the layer as it is now, and
    // from one global light angle to the other.
    void PushLayerEffectsStep(const Layer& before, const Layer& after, std::pair<float, float> globalLight);

    Document& Doc() const;

    Engine& engine_;
    // Per layer id, in order of first preview: the list it had before.
    std::vector<std::pair<uint64_t, EffectStack>> pendingPreviews_;
};

}  // namespace zamo
