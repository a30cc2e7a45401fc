#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/Layer.h"
#include "document/VectorShape.h"
#include "document/VectorShapeExtensions.h"

// SVG shapes that carry structured scene markup are drawn through the SVG
// library's scene renderer. That library sits above this one, so it reaches
// here through a renderer the program installs at start-up; until then SVG
// shapes draw their flat path. One parsed scene and one render plan are
// kept, so that an SVG shape redrawn unchanged (region redraws, previews of
// other edits) is neither parsed nor planned again.
namespace zamo::vector {

class ISvgSceneRenderer {
public:
    // A parsed scene and a render plan, opaque here; both are immutable and
    // may be drawn from several threads at once.
    struct Scene {
        virtual ~Scene() = default;
    };
    struct Plan {
        virtual ~Plan() = default;
    };

    virtual ~ISvgSceneRenderer() = default;
    // The scene of the markup with the node identities of the JSON; null when
    // its root group is empty. Markup that does not read fails with a format,
    // argument or invalid-operation error.
    virtual std::shared_ptr<const Scene> Parse(std::string_view markup,
                                               const std::optional<std::string>& identity) const = 0;
    // The scene's view box placed onto the shape's box and turned by its
    // angle; null when the plan draws nothing.
    virtual std::shared_ptr<const Plan> BuildPlan(const Scene& scene, const SvgShape& shape) const = 0;
    virtual void Rasterize(Layer& layer, const Plan& plan) const = 0;
    // What the placed scene paints, padded for its strokes; none when that
    // is not finite.
    virtual std::optional<ShapeBox> PaintedBounds(const Scene& scene, const SvgShape& shape) const = 0;
};

namespace VectorOps {

using SvgScenePtr = std::shared_ptr<const ISvgSceneRenderer::Scene>;
using SvgPlanPtr = std::shared_ptr<const ISvgSceneRenderer::Plan>;

// Installs the renderer for every thread and empties both caches; null
// removes it.
void SetSvgSceneRenderer(std::shared_ptr<const ISvgSceneRenderer> renderer);

// Draws the shape's scene and returns true; false, drawing nothing, when the
// shape has no scene markup, a clip mask is given, no renderer is installed,
// or the scene does not read, is empty or plans to nothing. Errors of
// planning and drawing propagate.
bool TryRasterizeScene(Layer& layer, const SvgShape& shape, std::span<const uint8_t> clip);

// What the shape's scene paints (the scene part of its rendered bounds),
// through the scene cache; none when it has no scene that reads.
std::optional<ShapeBox> ScenePaintedBounds(const SvgShape& shape);

// The one-entry caches. A scene is found by its markup and identity text, a
// plan by the shape's scene markup and its X1, Y1, X2, Y2 and Angle (a NaN
// never matches). Storing a scene empties the plan entry. Entries are
// compared by content, so a copy of an unchanged shape finds them too.
SvgScenePtr TryGetCachedScene(std::string_view markup, const std::optional<std::string>& identity);
void StoreCachedScene(std::string_view markup, const std::optional<std::string>& identity, SvgScenePtr scene);
SvgPlanPtr TryGetCachedPlan(const SvgShape& shape);
void StoreCachedPlan(const SvgShape& shape, SvgPlanPtr plan);

}  // namespace VectorOps
}  // namespace zamo::vector
