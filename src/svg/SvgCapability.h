#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "svg/SvgScene.h"

// Which SVG features a scene uses, and what of the authored markup the
// system does not reproduce.
namespace zamo::svg {

struct SvgCapabilityReport {
    // Feature tokens, each once, in ordinal order.
    SharedList<std::string> Features = EmptyList<std::string>();
    SharedList<SvgStructuralLoss> Losses = EmptyList<SvgStructuralLoss>();
    bool IsFullySupported = true;
};

namespace SvgCapability {

// Features of the tree; as losses, the diagnostics without the parser's
// notes for filters that the renderer does apply and for text-path runs
// that it does lay out.
SvgCapabilityReport Describe(const SvgScenePtr& document, const SvgLosses& diagnostics);
// Features only; no losses. Throws ArgumentNullError("document").
SvgCapabilityReport Describe(const SvgScenePtr& document);
void Collect(const SvgSceneNode& node, std::set<std::string>& features);
// The parser's "Filter '…' is not applied" note for a filter resource the
// renderer applies after all, and its notes on "none" and on filter
// functions, which are no references and are drawn.
bool IsAppliedFilterLoss(const std::string& element, const std::string& message, const SvgSceneDocument& document);
// Withdraws one "Text on a path is not laid out" note per text-path run
// that `isRenderable` says is drawn after all, the first notes first.
SvgLosses DropRenderedTextPathLosses(
    const SvgLosses& losses, const SvgSceneDocument& document,
    const std::function<bool(const SvgSceneDocument&, const SvgSceneNode&, const SvgTextRun&)>& isRenderable);

}  // namespace SvgCapability
}  // namespace zamo::svg
