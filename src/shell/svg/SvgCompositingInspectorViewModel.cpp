/*
 * Binds the clip path, mask and blend mode of the single selected SVG object to named properties.
 * Getters look the node up through the shared selection at every read, so no copy of its state is
 * held here. Setters validate the text, change a clone of the node, and hand the session a scene
 * with that clone in place. Only when the session accepts it are the preview refreshed and the
 * edit announced; the outcome goes to the status line.
 */
#include "shell/svg/SvgCompositingInspectorViewModel.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "svg/SvgSceneOps.h"

namespace zamo {

// The selection is kept by reference, so it must outlive this view model.
SvgCompositingInspectorViewModel::SvgCompositingInspectorViewModel(EditorContext& context,
                                                                   const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

void SvgCompositingInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    // Built on the first registration and then shared. The loop casts 0 to 15, so the blend mode
    // enum must keep its 16 values contiguous from zero.
    static const SharedStringList blendModes = [] {
        std::vector<std::string> tokens;
        for (int32_t mode = 0; mode < 16; ++mode)
            tokens.emplace_back(svg::SvgBlendModeToken(static_cast<svg::SvgBlendMode>(mode)));
        return std::make_shared<const std::vector<std::string>>(std::move(tokens));
    }();
    registry.AddComputed("SvgBlendModeOptions", [] { return V(*blendModes); });
    registry.AddComputed("CanEditSvgObjectCompositing", [this] {
        const auto session = selection_.SceneSession();
        return V(session && session->SelectedObjects().size() == 1);
    });
    // A value that is not a string reads as empty text, which for the clip path and mask means
    // clearing the reference.
    auto text = [](const BindingValue& value) {
        const auto* s = std::get_if<std::string>(&value);
        return s ? *s : std::string();
    };
    registry.AddComputed(
        "SvgObjectClipPath",
        [this] {
            // A node without a clip path and the lack of a single selected node both show as empty
            // text.
            const svg::SvgNodePtr node = selection_.SingleNode();
            return V(node ? node->ClipPathId.value_or("") : std::string());
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedNodeReference(text(value), true); });
    registry.AddComputed(
        "SvgObjectMask",
        [this] {
            const svg::SvgNodePtr node = selection_.SingleNode();
            return V(node ? node->MaskId.value_or("") : std::string());
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedNodeReference(text(value), false); });
    registry.AddComputed(
        "SvgObjectBlendMode",
        [this] {
            const svg::SvgNodePtr node = selection_.SingleNode();
            // Without a single node the Normal token is shown, so the property still holds one of
            // the listed options.
            return V(std::string(svg::SvgBlendModeToken(node ? node->BlendMode : svg::SvgBlendMode::Normal)));
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedBlendMode(text(value)); });
}

// These names must match those given in Register. The option list is left out because it does not
// change after it is built.
void SvgCompositingInspectorViewModel::AnnounceSelection() {
    for (std::string_view name :
         {"CanEditSvgObjectCompositing", "SvgObjectClipPath", "SvgObjectMask", "SvgObjectBlendMode"})
        OnPropertyChanged(name);
}

void SvgCompositingInspectorViewModel::SetSingleSelectedNodeReference(const std::string& value, bool assignClip) {
    const auto session = selection_.SceneSession();
    const svg::SvgNodePtr node = selection_.SingleNode();
    if (!session || !node) return;
    std::optional<std::string> id;
    if (!Trim(value).empty()) id = std::string(Trim(value));
    // Only a definition of the scene may be named: a typed id would
    // otherwise dangle, or carry markup into the written file.
    if (id) {
        const svg::SvgClipResource* definition = session->Scene()->Clips->Find(*id);
        // The comparison refuses the wrong kind in both directions: a mask when assigning a clip
        // path (true == true), and a clip path when assigning a mask (false == false).
        if (!definition || definition->IsMask == assignClip) {
            SetStatusMessage(I18n::T(
                assignClip ? "Code.Status.NoClipPathNamed0InThisDocument" : "Code.Status.NoMaskNamed0InThisDocument",
                *id));
            return;
        }
    }
    // The edit goes onto a clone, and the node the current scene holds is not written to. An empty
    // id resets the field, which is how a reference is cleared.
    const std::shared_ptr<svg::SvgSceneNode> copy = node->Clone();
    (assignClip ? copy->ClipPathId : copy->MaskId) = id;
    // A false result returns before the preview and the notification, so followers are not told of
    // an edit that did not happen.
    if (!session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(session->Scene(), node->NodeId, copy),
                               assignClip ? "Set clip path" : "Set mask")) {
        SetStatusMessage("Nothing changed");
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    if (id)
        SetStatusMessage(I18n::T(assignClip ? "Code.Status.ClipPathSetTo0" : "Code.Status.MaskSetTo0", *id));
    else
        SetStatusMessage(I18n::T(assignClip ? "Code.Status.ClipPathCleared" : "Code.Status.MaskCleared"));
}

void SvgCompositingInspectorViewModel::SetSingleSelectedBlendMode(const std::string& value) {
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().size() != 1) return;
    // The normalised token serves the lookup, the edit's label and the success message: " Multiply
    // " is looked up as "multiply". The failure message quotes the text as it was typed.
    const std::string token = ToLowerInvariant(Trim(value));
    const std::optional<svg::SvgBlendMode> mode = svg::SvgBlendModeFromToken(token);
    if (!mode) {
        SetStatusMessage(I18n::T("Code.Status.0IsNotASupportedBlendMode", value));
        return;
    }
    // Fetched only once the token is known to be valid, so a bad token is reported first; the null
    // test must precede the clone.
    const svg::SvgNodePtr node = selection_.SingleNode();
    if (!node) return;
    const std::shared_ptr<svg::SvgSceneNode> copy = node->Clone();
    copy->BlendMode = *mode;
    // Same sequence as for the references: replace, then preview, then notify, with an early
    // return when the session reports no change.
    if (!session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(session->Scene(), node->NodeId, copy),
                               "Set blend mode to " + token)) {
        SetStatusMessage("Nothing changed");
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    SetStatusMessage(I18n::T("Code.Status.BlendMode0", token));
}

}  // namespace zamo
