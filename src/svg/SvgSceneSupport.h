#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "svg/SvgSceneParser.h"

// Between stored SVG shapes (scene markup plus identity JSON) and their
// users; building scene markup from older flat-path shapes; converting
// between scenes and flat path documents.
namespace zamo::svg {

namespace SvgSceneSupport {
// Normalised scene markup and its identity when the markup needs a scene;
// absent when it is blank, empty or one plain path.
std::optional<std::string> BuildPayloadAndIdentity(std::string_view markup, bool& isScene,
                                                   std::optional<std::string>& identityJson);
std::optional<std::string> CaptureIdentityFromMarkup(std::string_view markup);
std::string SerializeIdentity(const SvgSceneDocument& scene);
SvgSceneParseResult ParseShapeScene(std::optional<std::string_view> markup,
                                    std::optional<std::string_view> identityJson);
bool IsStructuralScene(std::string_view markup);
}  // namespace SvgSceneSupport

namespace SvgSceneMigration {
std::string BuildSceneMarkup(const std::shared_ptr<const SvgPathDocument>& path, const ColorPtr& fill,
                             const ColorPtr& stroke, float strokeWidth, float opacity);
}  // namespace SvgSceneMigration

namespace SvgSceneAdapter {
SvgScenePtr FromPathDocument(const std::shared_ptr<const SvgPathDocument>& path, const SvgSceneStyle* style,
                             std::string name);
bool TryToPathDocument(const SvgSceneDocument& document, std::shared_ptr<const SvgPathDocument>& path);
// A lower-case reason without a final stop when the scene cannot become one
// flat path.
bool TryFlattenToPathDocument(const SvgSceneDocument& document, std::shared_ptr<const SvgPathDocument>& path,
                              std::optional<std::string>& reason);
}  // namespace SvgSceneAdapter

}  // namespace zamo::svg
