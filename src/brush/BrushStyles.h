#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brush/DabOps.h"
#include "brush/IRng.h"
#include "document/Point2.h"
#include "document/Rgba.h"

// The procedural brush styles: each turns one dab of a stroke into a cluster
// of marks (a watercolour pool, oil bristles, a tree, pebbles, hatching...).
//
// Every style paints into the target through the dab kernels, or writes the
// pixels itself (crayon, square), honouring the target's selection mask; with
// eraser set its marks remove alpha instead. x, y is the dab centre (pixel
// (i, j) has its centre at (i, j)), size the dab diameter after dynamics,
// pressure the effective pressure 0..1, opacity the dab opacity 0..1 and angle
// radians. D = size x pressure is the working diameter; most styles draw
// nothing when D < 0.5.
//
// Random details come from the calling thread's brush generator (Brng), drawn
// one value at a time in a fixed order per dab, so a seeded generator
// reproduces a stroke exactly. Star and crayon draw nothing at random: their
// variation comes from the position hash, so the same spot looks the same.
// The caller's colour is never changed.
namespace zamo::BrushStyles {

using DabOps::DabTarget;

// The two points a sketch stroke remembers: the last dab positions, in layer
// pixels. The editing engine owns it and empties it when a stroke begins.
using SketchTrail = std::vector<PointF>;

// ---- Watercolour ----

struct WatercolorDetails {
    int32_t Blooms = 0;
    int32_t Specks = 0;
    // 0 or 1.
    int32_t Washes = 0;
};

// How many blooms, specks and washes a dab of working diameter D gets. Draws
// once (for the wash) only when D > 25.
WatercolorDetails WatercolorDetailCounts(IRng& rng, float diameter, float density);

// A translucent pool that picks up the canvas colour under it, with blooms,
// granulation specks and, on large dabs, sometimes a faint wash; every mark a
// round dab. Draws 4 + 5 blooms + 5 specks + 4 washes values, plus one when
// D > 25.
void DrawWatercolorBrushWithRng(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                                float pressure, float opacity, float hardness, float density, IRng& rng);

// ---- Paint mixing ----

// A row of bristle strokes along the angle in the brush colour mixed 72 % of
// the way from the canvas colour under the dab.
void DrawOilBrushOriented(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                          float pressure, float opacity, float angle);
// A soft blob in a colour mixed 68 % of the way from the canvas, with up to
// two drips running down the image on dabs above 8 pixels.
void DrawWetpaintBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                       float pressure, float opacity, float hardness);
// One disc in a colour mixed 38 % of the way from the canvas colour.
void DrawMixerBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                    float pressure, float opacity, float hardness);
// A colourless smudge: every pixel inside the dab moves towards the mean of
// its 3 x 3 neighbourhood as it was before the dab, on all four channels.
void DrawBlenderBrush(const DabTarget& target, float x, float y, float size, float pressure, float opacity);

// ---- Tree ----

// A leaning trunk growing up the image from the dab, two to four branches and
// a cluster of leaves on each; erasing, the crown is erased as blobs.
void DrawTreeBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness);

// ---- Dry media ----

// A grainy base with rotated chunks and thin streaks along the angle.
void DrawCharcoalBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                       float pressure, float opacity, float hardness, float angle);
// A grainy base with 6 to 28 broken streaks along the angle.
void DrawDryBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                  float pressure, float opacity, float hardness, float angle, float density);
// A disc whose coverage is broken up by a paper grain hashed from the dab
// position; lighter pressure shows more paper.
void DrawCrayonBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness);
// A grain base and three pencil lines back to the previous dab of the trail;
// appends the dab to the trail, which keeps the last two positions.
void DrawSketchBrush(const DabTarget& target, const Rgba& colour, bool eraser, SketchTrail& trail, float x, float y,
                     float size, float pressure, float opacity, float hardness);
// Four diagonal hatching lines of one-pixel dabs inside the dab's disc.
void DrawHatchBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                    float pressure, float opacity, float hardness, float angle);

// ---- Nature ----

// A flattened ring of 3 to 6 leaves (at density 1); with variant set each leaf
// takes its own varied colour.
void DrawLeafBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float amount, float density, bool variant);
// One leaf of the given length centred at (cx, cy), its midrib along the
// angle turned by a quarter turn.
void DrawLeafShape(const DabTarget& target, const Rgba& colour, bool eraser, float cx, float cy, float length,
                   float angle, float opacity);
// A polyline whose width grows linearly from its first point to its last.
void DrawCurveChain(const DabTarget& target, std::span<const PointF> points, const Rgba& colour, bool eraser,
                    float startWidth, float endWidth, float opacity);
// Tufts of curved grass blades leaning within a radian of straight up.
void DrawMeadowBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float amount, float density, bool variant);
// Three to six rounded pebbles scattered over the dab.
void DrawRockBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness);
// Horizontal dirt streaks and sub-pixel specks.
void DrawDirtBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float amount, float density, bool variant);
// A fixed cloud of four soft puffs.
void DrawCloudsBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness);
// Seven wavy grain lines along the angle; the wave follows the dab's y.
void DrawWoodBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float angle);

// ---- Shapes ----

// A golden-angle cluster of star stamps with slightly shifted hues, all
// derived from the position hash. The tip's roundness and density shape the
// stars and their size variation.
void DrawStarBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness, float angle, float roundness, float density);
// An axis-aligned square with a hardness fall-off, written pixel by pixel.
void DrawSquareBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                     float pressure, float opacity, float hardness);
// A halo, a body and, unless erasing, an opaque white core.
void DrawGlowBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity);

// ---- Bristle ----

// The bristles of a dab of working diameter D: round(D / 2.5) within 4..18.
int32_t BristleCount(float diameter);
// Short parallel hair strokes along the angle, each ending in a fine tip.
void DrawBristleBrushOriented(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                              float pressure, float opacity, float angle);
// The bristles of one path segment as unbroken parallel lines; consecutive
// segments line up while size and pressure stay the same.
void DrawBristleSegment(const DabTarget& target, const Rgba& colour, bool eraser, float x0, float y0, float x1,
                        float y1, float size, float pressure, float opacity);

}  // namespace zamo::BrushStyles
