/*
 * Builds small scene trees in memory, so a test can hand nodes straight to the code it checks
 * without parsing markup.
 */
#pragma once

#include <memory>
#include <vector>

#include "svg/SvgScene.h"

namespace zamo::svg::test {

inline std::shared_ptr<SvgRectSceneNode> RectNode(float x, float y, float w, float h) {
    auto r = std::make_shared<SvgRectSceneNode>();
    r->X = x, r->Y = y, r->Width = w, r->Height = h;
    return r;
}

inline std::shared_ptr<SvgGroupSceneNode> GroupOf(std::vector<SvgNodePtr> children) {
    auto g = std::make_shared<SvgGroupSceneNode>();
    g->Children = MakeList(std::move(children));
    return g;
}

inline SvgScenePtr SceneOf(std::vector<SvgNodePtr> children, std::vector<SvgPaintResource> resources = {}) {
    auto scene = std::make_shared<SvgSceneDocument>();
    scene->Root = GroupOf(std::move(children));
    // The map is created even when no resources are passed, so Resources is set in every scene
    // built here.
    auto map = std::make_shared<SvgResourceMap>();
    for (auto& r : resources) map->Set(r.Id, r);
    scene->Resources = map;
    return scene;
}

}  // namespace zamo::svg::test
