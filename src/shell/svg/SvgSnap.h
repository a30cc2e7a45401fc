#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Guid.h"
#include "document/DocumentGuides.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgSnapSettings.h"
#include "svg/SvgPath.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgCanvasMapping;

struct SvgSnapResult {
    float X = 0, Y = 0;
    SvgSnapMode Mode = SvgSnapMode::None;
    bool Snapped() const { return Mode != SvgSnapMode::None; }
    friend bool operator==(const SvgSnapResult& a, const SvgSnapResult& b) {
        return svg::SameFloat(a.X, b.X) && svg::SameFloat(a.Y, b.Y) && a.Mode == b.Mode;
    }
};

// A vertical guide is x = Position from y = ReferenceMin to ReferenceMax; a
// horizontal one y = Position from x = ReferenceMin to ReferenceMax.
struct SvgAlignmentGuide {
    float Position = 0;
    bool IsVertical = false;
    float ReferenceMin = 0, ReferenceMax = 0;
    friend bool operator==(const SvgAlignmentGuide& a, const SvgAlignmentGuide& b) {
        return svg::SameFloat(a.Position, b.Position) && a.IsVertical == b.IsVertical &&
               svg::SameFloat(a.ReferenceMin, b.ReferenceMin) && svg::SameFloat(a.ReferenceMax, b.ReferenceMax);
    }
};
std::string ToString(const SvgAlignmentGuide& guide);

// The snapped left and top of a moving box, and at most one vertical then
// one horizontal guide.
struct SvgObjectSnapResult {
    float X = 0, Y = 0;
    std::vector<SvgAlignmentGuide> Guides;
    friend bool operator==(const SvgObjectSnapResult& a, const SvgObjectSnapResult& b) {
        return svg::SameFloat(a.X, b.X) && svg::SameFloat(a.Y, b.Y) && a.Guides == b.Guides;
    }
};

// The canvas-side references of a point snap. Grid steps, the canvas extent
// and the guides are canvas pixels; with a frame they are taken into the
// shape's user space through it (and left out for a turned placement, where
// a canvas line is no user-space axis line); without one user space is
// canvas space.
struct SvgSnapReferences {
    float GridStep = 0;
    int ExcludedSubPath = -1, ExcludedNode = -1;
    float CanvasMaxX = 0, CanvasMaxY = 0;
    const std::vector<DocumentGuide>* Guides = nullptr;
    const SvgCanvasMapping* Frame = nullptr;
};

namespace SvgSnap {

// The point-snap sources the held keys ask for: Shift anchors and canvas,
// Control or Meta the grid, Alt nothing; limited by the settings.
SvgSnapMode ResolveModes(KeyModifiers modifiers, bool snappingEnabled, const SvgSnapSettings& settings);

// One point, each axis on its own, within the radius (the settings' distance
// when set, else the tolerance); equal distances go to the later candidate.
SvgSnapResult Snap(const svg::SvgPathDocument& document, float userX, float userY, float tolerance, SvgSnapMode modes,
                   const SvgSnapSettings& settings, const SvgSnapReferences& references = {});

// A moving box lined up, by its left, centre or right (top, centre, bottom),
// with the guides (user space) and the other visible editable objects.
SvgObjectSnapResult SnapObjects(const svg::SvgScenePtr& document, float movingLeft, float movingTop, float movingRight,
                                float movingBottom, float tolerance, const std::vector<Guid>* excluded,
                                const SvgSnapSettings& settings, const std::vector<DocumentGuide>* guides = nullptr);

}  // namespace SvgSnap
}  // namespace zamo
