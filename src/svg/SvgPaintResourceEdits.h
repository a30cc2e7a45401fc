#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "svg/SvgScene.h"

// What the gradient, pattern and marker edits share: fresh resource ids,
// the shared-resource test, writing a resource into a scene and pointing
// the selection at it, and the number and content forms of the markup.
namespace zamo::svg::SvgPaintResourceEdits {

// The base word, else the base followed by 2, 3, …: the first id that is
// neither a resource nor the markup id of a node (either would make
// url(#id) ambiguous in written SVG).
std::string FreshResourceId(const SvgSceneDocument& document, const std::string& base);
// Whether a node outside the selection uses the resource through `uses`.
bool IsReferencedOutside(const SvgSceneDocument& document, const std::vector<Guid>& selection,
                         const std::function<bool(const SvgSceneNode&)>& uses);
// Fill or stroke (or marker slot) uses the id.
bool PaintUses(const SvgSceneNode& node, const std::string& id);
// The scene with `resource` under its id (replaced in place or appended)
// and every selected node passed through `change`; a refusal when a
// selected node is missing.
SvgSceneEditResult WriteAndPoint(const SvgScenePtr& document, const std::vector<Guid>& selection,
                                 const SvgPaintResource& resource, const std::function<void(SvgSceneNode&)>& change);
SvgSceneEditResult Refuse(const SvgScenePtr& document, std::string reason);
// "0.######" (or the given number of decimals) and "matrix(a b c d e f)".
std::string Num(float value, int decimals = 6);
std::string FormatMatrix(const SvgMatrix& m, int decimals = 6);
// The content nodes as the child markup of a pattern or marker resource.
SharedList<std::string> SerializeContent(const SvgNodeList& content);
std::shared_ptr<const AttributeMap> Attributes(std::vector<std::pair<std::string, std::string>> entries);

inline const char* kNothingSelected = "Nothing is selected to edit";
inline const char* kNotInScene = "The selected object is not in the scene";

}  // namespace zamo::svg::SvgPaintResourceEdits
