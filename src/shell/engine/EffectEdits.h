#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendIfRanges.h"
#include "document/Document.h"
#include "engine/EffectStack.h"
#include "engine/EngineEffects.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's edits of layer effects, and the flatten and merges
// (EffectEdits.cpp). Each refreshes the presentation and raises Changed when
// it changed the document.
class EffectEdits : public EngineEditFamily<EffectEdits> {
public:
    EffectStack GetLayerEffects(uint64_t layerId) const;
    void PreviewLayerEffects(uint64_t layerId, const EffectStack& effects);
    void CommitLayerEffects(uint64_t layerId, const EffectStack& effects,
                            const std::optional<EngineEffects::EditStart>& start = std::nullopt);
    void CancelLayerEffectsPreview(uint64_t layerId);
    void CommitAllPendingLayerEffectsPreviews();
    void DiscardAllPendingLayerEffectsPreviews();
    bool HasPendingLayerEffectsPreview() const;
    bool ToggleLayerEffects(uint64_t layerId);
    void FlattenLayers();
    bool MergeVisible();
    bool MergeDown(uint64_t upperLayerId);
    // Merges the layers into one raster layer made of their own composite,
    // effects included, as one history entry of that description; refreshes
    // and raises Changed once when merged. Layers clipped to a layer the
    // merge leaves become one layer clipped to it, when all of the merged
    // layers are; a merge of some of them with others is refused. With
    // fadeFrom (some of ids), Edit > Fade can blend the merged layer back
    // towards what those layers alone showed.
    Document::MergeResult MergeLayersByComposite(const std::vector<uint64_t>& ids, std::string name,
                                                 std::string description, const std::vector<uint64_t>& fadeFrom = {});
    static constexpr std::string_view MergeAcrossClippingRefusal =
        "A layer in a clipping mask can only be merged with the other layers of the same clipping mask.";
    // How layers blend and are lit, without history: the layer's blend-if
    // ranges (none: always blends) and the document's global light angle,
    // each when given. A refresh of the whole canvas and one Changed.
    void SetLayerRendering(uint64_t layerId, std::optional<std::optional<BlendIfRanges>> blendIf,
                           std::optional<float> globalLightAngle);

protected:
    EffectEdits() = default;
};

}  // namespace zamo
