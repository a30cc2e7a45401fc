/*
 * Draws a shape's structured scene, or measures it, through an installed renderer, keeping the
 * last parsed scene and the last plan in one slot each. Both paths take the renderer, then get the
 * scene from its slot or by parsing; drawing then does the same for the plan. The renderer and
 * both slots share one mutex, which the functions that touch them lock themselves, so none of
 * these may be called with it held.
 */
#include "vector/SvgSceneCache.h"

#include <mutex>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::vector::VectorOps {

namespace {

struct SceneEntry {
    std::string Markup;
    std::optional<std::string> Identity;
    SvgScenePtr Scene;
};

struct PlanEntry {
    std::string Markup;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Angle = 0;
    SvgPlanPtr Plan;
};

// Held only while an entry is copied or replaced, never while parsing,
// planning or drawing: two threads that miss together both parse, and the
// later store wins.
std::mutex cacheLock;
std::shared_ptr<const ISvgSceneRenderer> installed;
std::optional<SceneEntry> sceneEntry;
std::optional<PlanEntry> planEntry;

// Returns a shared copy, so a renderer that is replaced during a draw stays alive until that draw
// ends.
std::shared_ptr<const ISvgSceneRenderer> Renderer() {
    const std::lock_guard guard(cacheLock);
    return installed;
}

// The call's result, or an empty one when markup it reads turns out not to
// be a scene.
template <typename F>
auto UnlessUnreadable(F&& read) -> decltype(read()) {
    // Only the three error types below count as unreadable markup; others propagate.
    try {
        return read();
    } catch (const FormatError&) {
    } catch (const ArgumentError&) {
    } catch (const InvalidOperationError&) {}
    return {};
}

bool HasScene(const SvgShape& shape) { return shape.Scene && !IsNullOrWhiteSpace(*shape.Scene); }

// The shape's scene from the cache or parsed and stored; null when it does
// not read or is empty, which is not cached.
SvgScenePtr SceneOf(const ISvgSceneRenderer& renderer, const SvgShape& shape) {
    if (SvgScenePtr cached = TryGetCachedScene(*shape.Scene, shape.SceneIdentity)) return cached;
    SvgScenePtr scene = UnlessUnreadable([&] { return renderer.Parse(*shape.Scene, shape.SceneIdentity); });
    if (scene) StoreCachedScene(*shape.Scene, shape.SceneIdentity, scene);
    return scene;
}

}  // namespace

void SetSvgSceneRenderer(std::shared_ptr<const ISvgSceneRenderer> renderer) {
    const std::lock_guard guard(cacheLock);
    installed = std::move(renderer);
    // Entries made by the previous renderer must not reach the new one, which would be handed
    // scenes and plans it did not create.
    sceneEntry.reset();
    planEntry.reset();
}

SvgScenePtr TryGetCachedScene(std::string_view markup, const std::optional<std::string>& identity) {
    const std::lock_guard guard(cacheLock);
    if (!sceneEntry || sceneEntry->Markup != markup || sceneEntry->Identity != identity) return nullptr;
    return sceneEntry->Scene;
}

void StoreCachedScene(std::string_view markup, const std::optional<std::string>& identity, SvgScenePtr scene) {
    // Built before locking, so the markup is copied without holding up other threads.
    SceneEntry entry{std::string(markup), identity, std::move(scene)};
    const std::lock_guard guard(cacheLock);
    sceneEntry = std::move(entry);
    // Plans are matched without the identity text. If the same markup came with a new identity, a
    // kept plan of the old scene would still be found.
    planEntry.reset();
}

SvgPlanPtr TryGetCachedPlan(const SvgShape& shape) {
    const std::lock_guard guard(cacheLock);
    if (!planEntry || !shape.Scene || planEntry->Markup != *shape.Scene) return nullptr;
    const PlanEntry& e = *planEntry;
    if (!(e.X1 == shape.X1 && e.Y1 == shape.Y1 && e.X2 == shape.X2 && e.Y2 == shape.Y2 && e.Angle == shape.Angle))
        return nullptr;
    return e.Plan;
}

void StoreCachedPlan(const SvgShape& shape, SvgPlanPtr plan) {
    PlanEntry entry{shape.Scene.value_or(""), shape.X1, shape.Y1, shape.X2, shape.Y2, shape.Angle, std::move(plan)};
    const std::lock_guard guard(cacheLock);
    planEntry = std::move(entry);
}

bool TryRasterizeScene(Layer& layer, const SvgShape& shape, std::span<const uint8_t> clip) {
    // Rasterize takes no clip mask, so a masked shape drawn this way would also paint outside its
    // mask.
    if (!HasScene(shape) || !clip.empty()) return false;
    const std::shared_ptr<const ISvgSceneRenderer> renderer = Renderer();
    if (!renderer) return false;
    const SvgScenePtr scene = SceneOf(*renderer, shape);
    if (!scene) return false;
    SvgPlanPtr plan = TryGetCachedPlan(shape);
    if (!plan) {
        plan = renderer->BuildPlan(*scene, shape);
        // A null plan is not stored, so it is built again at the next call.
        if (!plan) return false;
        StoreCachedPlan(shape, plan);
    }
    renderer->Rasterize(layer, *plan);
    return true;
}

std::optional<ShapeBox> ScenePaintedBounds(const SvgShape& shape) {
    if (!HasScene(shape)) return std::nullopt;
    const std::shared_ptr<const ISvgSceneRenderer> renderer = Renderer();
    if (!renderer) return std::nullopt;
    const SvgScenePtr scene = SceneOf(*renderer, shape);
    if (!scene) return std::nullopt;
    // Errors of the unreadable kinds give no bounds here, while TryRasterizeScene lets the same
    // kinds through when planning fails.
    return UnlessUnreadable([&] { return renderer->PaintedBounds(*scene, shape); });
}

}  // namespace zamo::vector::VectorOps
