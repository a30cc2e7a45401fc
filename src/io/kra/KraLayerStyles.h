#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Layer.h"
#include "document/LayerEffect.h"
#include "document/LayerStyles.h"
#include "document/PixelRect.h"

namespace zamo::kra {

// Krita lays a linear or reflected gradient overlay aligned with its layer from the
// centre pixel of the box of the layer's pixels (the one left of and above
// the middle of an even side), moved by the offsets' whole percents of the
// box's sides, cut towards zero to whole pixels,
// out along the angle as far as the scale takes the half of the
// box's span (over its edges) at that angle, and rounds both ends to whole
// pixels; this system lays it from the centre of its frame's first pixel to
// that of its last, unrounded. On a long, thin layer Krita's rounded ends
// turn it (87 degrees on a 200 x 30 layer draws at 86.2).
namespace KraGradientPlacement {

// An overlay's angle (degrees), scale and offsets (percent).
struct Placement {
    float Angle = 0;
    float Scale = 100;
    float OffsetHorizontal = 0;
    float OffsetVertical = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// Where reading an overlay's placement back as Krita lays it would not give
// its own, its own is written beside it under this key, for reading back.
inline constexpr const char* OwnPlacementKey = "zamoPlce";
inline constexpr const char* OwnPlacementClass = "zamoPlacement";

// Whether Krita lays a gradient of this GradientStyle between two ends so:
// a linear or a reflected one.
bool LaysBetweenEnds(uint32_t gradientStyle);
// Whether Krita places an overlay of this kind so: a linear or reflected
// one aligned with its layer.
bool Applies(const LayerEffect& overlay);

// The placement that draws here on the frame as Krita draws the given one
// on the box (both in the same pixels: the frame this system lays the
// overlay on, the box of the pixels Krita lays it on); the given one where
// it cannot be told.
Placement AsDrawnHere(const Placement& krita, const PixelRect& frame, const PixelRect& box);
// The placement Krita must be given on the box to draw an overlay laid here
// on the frame at the given one as closely as its whole-pixel ends can: the
// ends nearest this system's over the box's pixels; the given one where
// Krita's rounding of it lies as near or it cannot be told.
Placement AsKritaDraws(const Placement& own, const PixelRect& frame, const PixelRect& box);
// Where the ends of a gradient given to Krita lie along the gradient drawn
// here (0 at its first end, 1 at its last): Krita is given the stops drawn
// between them.
struct Span {
    double First = 0, Last = 1;
    friend bool operator==(const Span&, const Span&) = default;
};
// Where Krita's whole-pixel ends of a linear overlay, given the placement
// AsKritaDraws chooses, lie along this system's: 0 and 1 unless AsKritaDraws
// chose ends that lie nearer this system's with the stops placed between
// those places (nearer by more than half: Krita's rounding turned, moved or
// stretched the span, as on long, thin layers), so that Krita draws the
// stops where they lie here.
Span LinearSpan(const Placement& own, const PixelRect& frame, const PixelRect& box);
// Krita draws a reflected gradient again, mirrored, past its ends, where this
// system holds its last colour: how far the box's farthest pixel lies from
// the middle of the overlay as Krita lays it, in its half spans (at most 1
// where its ends lie beyond the box).
double ReflectedReach(const Placement& p, const PixelRect& box);
// The placement Krita must be given for an overlay of the GradientStyle laid
// here at the given one: AsKritaDraws for a linear one; for a reflected one
// the whole-pixel ends that, with the stops placed along them (see
// SpanForKrita), draw nearest this system's over the box, past the box's
// farthest pixels where its own ends lie inside it (Krita draws a reflected
// gradient again, mirrored, past its ends) and turned less than Krita's
// rounding of its own placement turns it; the given one otherwise.
Placement ForKrita(const Placement& own, uint32_t gradientStyle, const PixelRect& frame, const PixelRect& box);
// Where the ends of the placement ForKrita chooses lie along this system's
// gradient: LinearSpan for a linear one; for a reflected one 0 at its
// middle and, at its ends, as far out as they are long against its own.
Span SpanForKrita(const Placement& own, uint32_t gradientStyle, const PixelRect& frame, const PixelRect& box);

}  // namespace KraGradientPlacement

// One style of a KRA document's layer-style library: the uuid by which
// layers name it and its effects in file order.
struct KraAslStyleEntry {
    std::string Uuid;
    std::vector<std::shared_ptr<LayerEffect>> Effects;
    // The placements overlays of this system were made with (the file is
    // one of ours), by their index in Effects; each effect holds the
    // placement written for Krita until its layer's box is known.
    std::map<size_t, KraGradientPlacement::Placement> OwnPlacements;

    bool IsUsable() const { return !Uuid.empty() && !Effects.empty(); }
};

// What a layer-style library held: the usable styles and whether any part
// of it (a style record, its descriptors, styles the count promised) was cut
// short or unreadable.
struct KraAslLibrary {
    std::vector<KraAslStyleEntry> Styles;
    bool Damaged = false;
};

namespace KraEffectReader {

// The bytes of a "layerstyles.asl" archive entry. Throws
// psd::LayerEffectParseError ("ASL data too short", "Invalid ASL signature",
// "ASL truncated before numStyles") when the header is unusable; past it a
// damaged style ends the reading with the styles before it. Styles without
// effects are left out.
std::vector<KraAslStyleEntry> ParseAslStyles(std::span<const uint8_t> data);
// The same reading, telling whether it met damage past the header.
KraAslLibrary ReadAslStyles(std::span<const uint8_t> data);

}  // namespace KraEffectReader

// The sizes Krita must be given to draw an effect as it is drawn here, and
// back (fx/KritaEffectSizes.h).
namespace KraEffectSize {

// The size Krita must be given to draw an effect of this kind and size as
// it is drawn here; the size itself for the kinds it draws alike.
float AsKritaDraws(std::string_view kind, float size);
// The size that draws here as Krita draws an effect of the given size.
float AsDrawnHere(std::string_view kind, float kritaSize);

}  // namespace KraEffectSize

// Krita moves a drop or inner shadow by whole pixels otherwise than this
// system: by the offset of its distance's whole pixels, rounded half away
// from zero, where this system rounds the offset of the distance itself
// half to even (a shadow of distance 2.6 at angle 0 moves 2 pixels there and
// 3 here, one of 5 at 60 degrees 3 pixels across there and 2 here).
namespace KraShadowOffset {

struct Placement {
    float Angle = 0;
    float Distance = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// Where the angle and distance written for Krita are not the shadow's own,
// its own are written beside them under these keys, for reading back.
inline constexpr const char* OwnAngleKey = "zamoLagl";
inline constexpr const char* OwnDistanceKey = "zamoDstn";

// An angle and distance that Krita moves a shadow by as far as it is moved
// here: the given ones where the two move it alike, else the direction of
// the pixels moved here at the nearest whole distance.
Placement AsKritaDraws(float angle, float distance);
// An angle and distance that move a shadow here as far as Krita moves it for
// the given ones: the given ones where the two move it alike, else the whole
// pixels Krita moves it by.
Placement AsDrawnHere(float angle, float distance);

}  // namespace KraShadowOffset

// Krita draws a reflected gradient (an overlay's or a stroke's) from its
// last stop at the centre line out to its first at the ends, where this
// system draws it from the first stop at the centre: the two match with the
// reverse flag turned.
namespace KraGradientDirection {

// The reverse flag Krita must be given to draw a gradient of this
// GradientStyle as it is drawn here with the given one; turning it back is
// the same question, so a flag read from a file goes through it too.
bool ReverseAsKritaDraws(uint32_t gradientType, bool reverse);

// The GradientStyle an overlay record draws in: a type inside its gradient
// wins over the record's own.
uint32_t StyleOf(const GradientOverlayStyle& overlay);

// Whether the layer has a gradient overlay or gradient stroke (an effect or
// a style record, switched on) in the diamond style, which Krita draws as a
// linear one and has no other style or setting to draw alike.
bool DrawsDiamond(const Layer& layer);

// A diamond overlay or stroke of this system is written with this key beside
// its style; one read without it (the file is Krita's) draws linear, as
// Krita draws it.
inline constexpr const char* OwnDiamondKey = "zamoDmnd";

}  // namespace KraGradientDirection

// Krita keeps a glow's strength in a byte that overflows past the glow's
// range, so the strength starts over from none there (the corners of an
// inner glow of range 50 %, the rim of an outer glow of a narrow range go
// unlit, rings follow further in), runs an inner glow's gradient as an outer
// glow's and draws every inner glow softly, whatever its technique. A glow
// read from a file draws so unless its object holds the range it was written
// with (the file is one of ours).
namespace KraGlowRange {

inline constexpr const char* OwnRangeKey = "zamoRnge";
// Where a glow of ours is written with the parameters Krita draws closest
// to it (KraGlowFit), its own opacity, spread and size are kept in an object
// under this key.
inline constexpr const char* OwnGlowKey = "zamoGlow";
inline constexpr const char* OwnGlowClass = "zamoGlowParameters";
// A glow of one colour given Krita as a gradient (its opacity carrying the
// strength) keeps its colour under this key.
inline constexpr const char* OwnColorKey = "zamoGlwC";

}  // namespace KraGlowRange

// Krita lights a bevel's flat face as a highlight whatever the altitude and
// its slopes in bands that saturate (EmbossRelief::GenerateKritaBevel); a
// bevel read from a file draws so unless its object holds this key (the
// file is one of ours).
namespace KraBevelRelief {

inline constexpr const char* OwnBevelKey = "zamoBevl";
// Where a bevel of ours is written with the relief Krita draws closest to
// it (KraBevelFit), its own relief is kept in an object under this key.
inline constexpr const char* OwnReliefKey = "zamoRlef";
inline constexpr const char* OwnReliefClass = "zamoRelief";

}  // namespace KraBevelRelief

// Krita runs straight from stop to stop, where this system eases each span
// between two stops of different values; it takes a colour and an opacity at
// each place a stop lies, and draws nothing before the first stop, where
// this system goes on with the first value.
namespace KraGradientSmoothing {

// Where the stops a gradient was made of are written beside the stops given
// to Krita, for reading back.
inline constexpr const char* OwnGradientKey = "zamoGrad";

// The gradient with stops sampled from this system's curve between its own,
// close enough that Krita's straight runs between them fall within a level
// of it, colour and opacity at the same places (unless the opacity is one)
// from 0 to 4096; none where it adds none (no span of two values, stops at
// both ends, a noise gradient).
std::optional<GradientDef> AsKritaDraws(const GradientDef& gradient);
// A gradient of a Krita file as one that draws here as Krita draws it:
// straight runs, clear before the first stop.
GradientDef AsDrawnHere(const GradientDef& gradient);

}  // namespace KraGradientSmoothing

// Krita spans the gradient of a stroke aligned with its layer over the box of
// the layer's pixels, where this system spans it over that box widened by
// the part of the stroke outside it: at one scale Krita's runs the steeper.
namespace KraStrokeGradient {

// The scale Krita must be given to span a gradient stroke of this system
// (its position and size as drawn here) over a layer whose pixels' box is
// width x height as far as it spans here; the scale itself for any other
// stroke. Chosen so that turning it back gives the stroke's own scale.
float AsKritaDraws(const LayerEffect& stroke, int64_t width, int64_t height);
// The scale that spans a stroke here as far as Krita spans it at the
// stroke's scale.
float AsDrawnHere(const LayerEffect& stroke, int64_t width, int64_t height);

}  // namespace KraStrokeGradient

// Krita tiles a pattern overlay from minus the top-left corner of its
// layer's pixels that are not clear, whatever the overlay's phase and
// alignment (it reads neither), while this system tiles it from the layer's
// origin moved by the phase.
namespace KraPatternPlacement {

// The box of the pixels with some alpha in an RGBA image, leaving out those
// a mask of the same size hides wholly; none when all are clear. Krita takes
// its corner from what the layer shows through its mask.
std::optional<PixelRect> InkBox(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                std::span<const uint8_t> mask = {});
// A pattern and the scale it is drawn at.
struct PlacedPattern {
    PixelSourcePtr Pattern;
    float Scale = 100;
};

// The overlay's pattern as Krita must be given it: at a scale that gives
// whole tiles of whole pixels, unturned, it is the tile drawn here at that
// scale, written at 100 % (Krita filters a scaled pattern otherwise); and
// turned so that, tiled as Krita tiles it over a layer whose ink box starts
// at inkLeft, inkTop (canvas pixels), its tiles fall where this system's
// overlay puts them on a layer at originX, originY. The overlay's own
// pattern and scale when they already do.
PlacedPattern AsKritaTilesIt(const LayerEffect& overlay, int32_t inkLeft, int32_t inkTop, float originX, float originY);

}  // namespace KraPatternPlacement

}  // namespace zamo::kra
