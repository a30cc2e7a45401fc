#pragma once

// The SVG inspector's compositing section: the clip path, the mask and the
// blend mode of the one selected scene object, each typed or chosen by name.

#include <string>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class SvgInspectorSelection;

class SvgCompositingInspectorViewModel final : public FeatureViewModel {
public:
    SvgCompositingInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);

    void Register(BindingRegistry& registry) override;
    // The section's names, announced after every reload of the inspector.
    void AnnounceSelection();

    // Blank text clears the reference; only a definition of the scene may be
    // named.
    void SetSingleSelectedNodeReference(const std::string& value, bool assignClip);
    // One of the 16 blend tokens, any letter case.
    void SetSingleSelectedBlendMode(const std::string& value);

private:
    const SvgInspectorSelection& selection_;
};

}  // namespace zamo
