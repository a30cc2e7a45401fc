#pragma once

#include "svg/SvgScene.h"

// Which object of a scene lies under a point, for object picking and the
// eyedropper of the SVG edit mode.
namespace zamo::svg {

struct SvgSceneHit {
    bool Found = false;
    Guid NodeId;
    int Depth = 0;
    // Within the tolerance of the outline (else inside the fill).
    bool OnOutline = false;
    // The distance to the outline for an outline hit, in scene units.
    float Distance = 0;
    friend bool operator==(const SvgSceneHit& a, const SvgSceneHit& b) {
        return a.Found == b.Found && a.NodeId == b.NodeId && a.Depth == b.Depth && a.OnOutline == b.OnOutline &&
               SameFloat(a.Distance, b.Distance);
    }
};

namespace SvgSceneHitTest {
// The deepest shape under the point (the later of equally deep ones);
// a use node (a clone instance) counts as a shape wherever what it draws
// lies under the point. Point and tolerance are in the scene's user units.
// Throws
// ArgumentNullError("document") for a null scene.
SvgSceneHit HitTestObject(const std::shared_ptr<const SvgSceneDocument>& document, SvgPoint point, float tolerance);
}  // namespace SvgSceneHitTest

}  // namespace zamo::svg
