#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class EngineService;
class LayerEffect;

// The display label of an effect kind ("BevelEmboss" reads "Bevel & Emboss");
// an unknown kind reads as itself.
std::string LayerEffectLabelFor(std::string_view kind);
// The same in the user's language; an unknown kind still reads as itself.
std::string LocalizedLayerEffectLabel(std::string_view kind);

// The layer style editor behind its effect rows: the draft it edits.
class ILayerStyleRowOwner {
public:
    virtual ~ILayerStyleRowOwner() = default;
    virtual bool HasLayerEffect(std::string_view kind) const = 0;
    virtual bool IsLayerEffectEnabled(std::string_view kind) const = 0;
    virtual void SetLayerEffectRowEnabled(std::string_view kind, bool enabled) = 0;
    virtual void ToggleLayerEffectRow(std::string_view kind) = 0;
    virtual bool IsBevelChildEnabled(std::string_view childKind) const = 0;
    virtual void SetBevelChildEnabled(std::string_view childKind, bool enabled) = 0;
};

// One effect kind as a row: under a layer's row in the layers panel (whether
// the layer holds an effect of this kind and whether it is on; switching it
// changes the layer in the document as one history entry), or in the layer
// style editor's list, where it reads and edits the editor's draft.
class LayerStyleEffectRowViewModel : public ViewModelBase {
public:
    LayerStyleEffectRowViewModel(EngineService* engine, uint64_t layerId, std::string kind, std::string label);
    // An editor row; `children` are the sub-rows' kinds ("Contour", "Texture").
    LayerStyleEffectRowViewModel(ILayerStyleRowOwner& owner, std::string kind, std::string label,
                                 std::vector<std::string> children);

    const std::string& Kind() const { return kind_; }
    const std::string& Label() const { return label_; }
    uint64_t LayerId() const { return layerId_; }
    // False once the layer has left the document.
    bool HasEffect() const;
    // The first effect of this kind is on; false without one.
    bool IsEnabled() const;
    // Switches the first effect of this kind ("Layer Effects"); nothing
    // without one.
    void SetIsEnabled(bool value);
    // "−" (minus sign) while the effect is held, else "+".
    std::string AddRemoveGlyph() const;
    // An editor row removes the effect of its kind or adds a new one; a
    // layer row does nothing.
    void AddOrRemove();
    const std::vector<std::string>& Children() const { return children_; }
    bool IsChildEnabled(std::string_view child) const;
    void SetChildEnabled(std::string_view child, bool enabled);
    // Announces HasEffect, IsEnabled, AddRemoveGlyph and the children.
    void Refresh();

private:
    const LayerEffect* FirstEffect() const;

    EngineService* engine_ = nullptr;
    ILayerStyleRowOwner* owner_ = nullptr;
    uint64_t layerId_ = 0;
    std::vector<std::string> children_;
    std::string kind_;
    std::string label_;
};

}  // namespace zamo
