#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// What the native codec needs of the SVG scene model to keep the identity of
// scene nodes (ids, names, lock and visibility flags) that scene markup
// cannot hold. The SVG subsystem implements it. Without one, an SVG shape's
// stored identity text travels as it is, and a shape without one gets none.
class ISvgSceneIdentity {
public:
    virtual ~ISvgSceneIdentity() = default;

    // The identity payload of the scene in the markup, as JSON text; nothing
    // when the markup cannot be parsed or holds no scene.
    virtual std::optional<std::string> CaptureIdentityFromMarkup(std::string_view sceneMarkup) const = 0;

    // The markup of the scene after the identity is applied to it; nothing
    // when that changes nothing. Bad markup or identity text fails with
    // JsonError, FormatError or ArgumentError.
    virtual std::optional<std::string> Restore(std::string_view sceneMarkup, std::string_view identityJson) const = 0;
};

}  // namespace zamo
