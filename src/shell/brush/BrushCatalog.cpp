/*
 * Holds the built-in brush cards as one table and turns it into the card objects that callers
 * share. The first call of All() walks the rows of Cards() in order, has Build() make a parameter
 * object for the rows that carry explicit settings, and keeps the finished list for the life of
 * the program. CategoryFor() sorts an item into a filter category by its style, or as custom. Its
 * answers have to match the spelling in Categories(), because the two are tied only by equal
 * string literals.
 */
#include "shell/brush/BrushCatalog.h"

#include <optional>

namespace zamo::BrushCatalog {
namespace {

using S = BrushStyle;

// The settings a table row states outright. Size and hardness have to be given; the others are
// optional so that a row can leave a setting unstated, which is different from stating zero. The
// order of the members matters, because Plain, Oval and BitmapTip fill the first ones by position.
struct Explicit {
    float Size;
    float Hardness;
    std::optional<float> Opacity{};
    std::optional<float> Flow{};
    std::optional<float> Roundness{};
    // In degrees: the angled oval uses 45 and the upright chisel tip 90. The plain oval leaves it
    // empty.
    std::optional<float> Angle{};
    std::optional<float> Spacing{};
    std::optional<float> Density{};
};

// One table row. The rows are brace-initialised by position, so a new member belongs at the end
// with a default; put in the middle, it would shift the values of the rows that reach past it. The
// text members are bare pointers, which is enough because the table fills them with string
// literals.
struct Card {
    const char* DisplayName;
    const char* Title;
    S Style;
    const char* Description;
    // The card this one is a variation of, given by that card's DisplayName and not its Title: the
    // watercolour wash says "Water", not "Watercolor". Nothing here checks the name, so renaming a
    // base card means changing its variations too. Null marks a card that is not a variation.
    const char* BaseBrush = nullptr;
    // Hardness comes before size. Both are floats, so swapping them in a row still compiles.
    // "Graphite" with 0.8f, 1.4f has hardness scale 0.8 and size scale 1.4, matching its softer,
    // broader description.
    float HardnessScale = 1.0f;
    float SizeScale = 1.0f;
    // Rows that set this leave both scales at 1.0f, so a variation is described either by scales
    // or by its own settings, not by a mix of the two.
    std::optional<Explicit> Parameters{};
    // Set by the dot, chalk and canvas stamps. The "Imported" card has the same bitmap style but
    // leaves this empty.
    std::optional<BrushTipTextureKind> TipTexture{};
};

// Makes a new parameter object for each call and hands it out as const, so holders of the card can
// share it without changing it. Settings the row left out keep the value BrushCardParameters
// starts with. For example, Oval(34, 45, nullopt, 45) writes size 34, hardness 45 and roundness
// 45, and touches nothing else.
std::shared_ptr<const BrushCardParameters> Build(const Explicit& e) {
    auto p = std::make_shared<BrushCardParameters>();
    p->Size = e.Size;
    p->Hardness = e.Hardness;
    // The test asks whether a value is present, not whether it is non-zero, so a stated opacity of
    // 0 would still be copied. The same holds for the settings below.
    if (e.Opacity) p->Opacity = *e.Opacity;
    if (e.Flow) p->Flow = *e.Flow;
    if (e.Roundness) p->Roundness = *e.Roundness;
    if (e.Angle) p->Angle = *e.Angle;
    if (e.Spacing) p->Spacing = *e.Spacing;
    if (e.Density) p->Density = *e.Density;
    return p;
}

// Variations with their own parameters.
Explicit Plain(float size, float hardness, float opacity, float flow) {
    // Relies on Explicit declaring size, hardness, opacity and flow first and in this order.
    // Plain(30, 0, 60, 50) of the "Airy" card means size 30, hardness 0, opacity 60, flow 50.
    return Explicit{size, hardness, opacity, flow};
}
// Hardness is the last argument here, unlike in Plain. Oval(36, 20, 90.0f, 65) is size 36,
// roundness 20, angle 90, hardness 65. An empty angle is passed through as empty, so Build leaves
// the default angle alone.
Explicit Oval(float size, float roundness, std::optional<float> angle, float hardness) {
    Explicit e{size, hardness};
    e.Roundness = roundness;
    e.Angle = angle;
    return e;
}
// The stamps differ only in size and spacing; hardness and density are fixed at 100 for all of
// them. BitmapTip(40, 60) gives a stamp of size 40 with spacing 60.
Explicit BitmapTip(float size, float spacing) {
    Explicit e{size, 100.0f};
    e.Spacing = spacing;
    e.Density = 100.0f;
    return e;
}

// The order of the rows is the catalogue order that All() passes on. A variation follows its base
// card somewhere later in the list. Its style may differ from the base's: "Smooth" is based on
// "Default" but has the soft round style, and CategoryFor goes by the style.
const std::vector<Card>& Cards() {
    static const std::vector<Card> cards{
        {"Pen", "Pen", S::Pen,
         "A crisp, pressure-sensitive line with a firm edge. Good for clean line art, lettering and any mark that "
         "must stay sharp."},
        {"Pencil", "Pencil", S::Pencil,
         "A fine graphite line with a slight grain. Use it for loose sketches, construction lines and light "
         "shading."},
        {"Graphite", "Graphite Stick", S::Pencil,
         "A broader, softer graphite mark for quick tonal blocks. Lay in values with the side of the stick before "
         "refining with the pencil.",
         "Pencil", 0.8f, 1.4f},
        {"Default", "Default Brush", S::Default,
         "General-purpose mark with a balanced edge and steady flow. It is the brush to start a sketch with because "
         "it neither builds texture nor drags pigment, so what you draw is what you get. Use it for blocking in "
         "shapes and for any work where the brush itself should stay out of the way."},
        {"Smooth", "Default Smooth", S::SoftRound,
         "The default brush with a soft edge. It blends into what is below and suits gentle shading and glazes.",
         "Default", 1.0f, 1.0f, Plain(30, 20, 100, 100)},
        {"Hard", "Default Hard", S::HardRound,
         "The default brush with a hard edge. Use it for flat shapes, clean masks and crisp silhouettes.", "Default",
         1.0f, 1.0f, Plain(30, 100, 100, 100)},
        {"10 px", "Default Small", S::Default, "A small default brush for details, outlines and touch-ups.", "Default",
         1.0f, 1.0f, Plain(10, 70, 100, 100)},
        {"60 px", "Default Large", S::Default, "A large default brush for blocking in big areas and backgrounds.",
         "Default", 1.0f, 1.0f, Plain(60, 70, 100, 100)},
        {"Airy", "Default Air", S::Default,
         "A light, soft default brush at reduced opacity and flow. It builds tone gradually, stroke over stroke.",
         "Default", 1.0f, 1.0f, Plain(30, 0, 60, 50)},
        {"Round", "Round Brush", S::Round,
         "A classic round tip with a moderately soft edge. A dependable all-rounder for painting and inking."},
        {"Square", "Square Brush", S::Square,
         "A square tip with a firm edge. Use it for pixel-like blocks, hard-edged fills and geometric marks."},
        {"Hard Round", "Hard Round Brush", S::HardRound,
         "A round tip with a hard edge and full coverage. Good for flat colour, masks and clean edges."},
        {"Soft Round", "Soft Round Brush", S::SoftRound,
         "A round tip with a wide, soft falloff. Use it for airbrushed shading, glows and smooth transitions."},
        {"Soft Grap", "Soft Graphite", S::SoftRound,
         "A very soft, slightly larger round for smudgy graphite tones and gentle gradients.", "Soft Round", 0.5f,
         1.15f},
        {"Oval", "Oval Brush", S::Round,
         "An elliptical tip that thickens and thins with direction. Good for expressive strokes and foliage.", "Round",
         1.0f, 1.0f, Oval(34, 45, std::nullopt, 45)},
        {"Oval Angled", "Angled Oval Brush", S::Round,
         "An elliptical tip turned at 45 degrees, for calligraphic swells in brush lettering.", "Round", 1.0f, 1.0f,
         Oval(34, 40, 45.0f, 50)},
        {"Flat Tip", "Flat Chisel Tip", S::Round,
         "A narrow chisel tip held upright: broad one way, thin the other. Use it for chisel lettering and crisp "
         "planes.",
         "Round", 1.0f, 1.0f, Oval(36, 20, 90.0f, 65)},
        {"Ink", "Ink Pen", S::InkPen,
         "A smooth inking pen whose width follows pressure. Made for comic inks and confident contour lines."},
        {"Callig.", "Calligraphy", S::Calligraphy,
         "A flat nib held at 45 degrees, so the line swells and thins with direction. Use it for lettering and "
         "decorative strokes."},
        {"Marker", "Marker", S::Marker,
         "A felt marker with even, slightly translucent coverage that darkens where strokes overlap. Good for "
         "design sketches and flat colour."},
        {"Sketch", "Sketch", S::Sketch,
         "A loose, scratchy line that feels like quick pencil work. Use it for gesture drawings and thumbnails."},
        {"Hatch", "Hatch", S::Hatch,
         "Lays parallel hatching along the stroke. Build shading the way an engraver would, layer over layer."},
        {"Noise", "Noise", S::Noise,
         "A speckled tip that scatters fine grain through the dab. Adds tooth and breaks up flat areas."},
        {"Noise Grain", "Noise Grain", S::Noise, "A larger, softer noise tip for grainy washes and worn surfaces.",
         "Noise", 0.85f, 1.25f},
        {"Granular", "Granular", S::Noise,
         "A small noise tip with a tight grain, for sand, stone and fine surface detail.", "Noise", 0.9f, 0.85f},
        {"Texture", "Texture", S::Texture,
         "Paints through a surface texture, so the paper shows through the stroke. Good for dry media looks."},
        {"Tex. Grain", "Texture Grain", S::Texture, "A broader, softer textured tip for rough fills and aged surfaces.",
         "Texture", 0.85f, 1.3f},
        {"Oil", "Oil Paint", S::Oil,
         "A loaded oil brush that lays opaque paint with visible bristle marks. Use it for painterly blocking and "
         "thick colour."},
        {"Oil Thick", "Thick Oil", S::Oil, "A heavier, harder oil brush that lays dense impasto-like strokes.", "Oil",
         1.35f, 1.2f},
        {"Charcoal", "Charcoal", S::Charcoal,
         "A dusty, broken charcoal line with rich darks. Good for expressive drawing and tonal studies."},
        {"Char. Stick", "Charcoal Stick", S::Charcoal, "A softer, wider charcoal stick for smudgy masses of tone.",
         "Charcoal", 0.7f, 1.3f},
        {"Vine", "Vine Charcoal", S::Charcoal, "A thin, hard vine charcoal for light, erasable construction lines.",
         "Charcoal", 1.25f, 0.85f},
        {"Wood", "Wood Grain", S::Wood,
         "Draws streaks of wood grain along the stroke. Use it for planks, furniture and bark-like surfaces."},
        {"Water", "Watercolor", S::Watercolor,
         "A translucent watercolour wash with darker pooled edges. Layer it for glazes and soft colour."},
        {"Water Wash", "Watercolor Wash", S::Watercolor,
         "A wide, very soft watercolour wash for skies and backgrounds.", "Water", 0.6f, 1.3f},
        {"Air", "Airbrush", S::Airbrush,
         "A fine spray that builds up softly where you linger. Use it for smooth gradients and subtle shading."},
        {"Crayon", "Crayon", S::Crayon,
         "A waxy crayon that catches the grain of the paper. Good for playful textures and children's-book looks."},
        {"Soft Past", "Soft Pastel", S::Crayon, "A broader, softer pastel for velvety strokes of colour.", "Crayon",
         0.55f, 1.25f},
        {"Wet", "Wet Paint", S::WetPaint,
         "Wet paint that mixes with the colour already on the canvas and dries over time. Use it for blended, "
         "natural-media painting."},
        {"Wet Edge", "Wet Edge", S::WetPaint,
         "Wet paint with a firmer, darker edge, like a stroke that has started to dry.", "Wet", 1.3f, 1.05f},
        {"Bristle", "Bristle", S::Bristle,
         "A bristle brush whose separate hairs leave streaks in the paint. Good for visible, directional strokes."},
        {"Mixer", "Mixer", S::Mixer,
         "Picks up the colours under the brush and mixes them with the paint it carries. Use it to blend and "
         "push colour around."},
        {"Blender", "Blender", S::Blender,
         "Smooths and blends existing colours without adding new paint. Use it to soften transitions."},
        {"Lift Blender", "Lift Blender", S::Blender, "A softer, wider blender that lifts and spreads colour gently.",
         "Blender", 0.6f, 1.2f},
        {"Palette K", "Palette Knife", S::PaletteKnife,
         "Scrapes and drags paint like a palette knife, leaving sharp-edged smears. Good for bold textures."},
        {"Hairy", "Hairy Brush", S::Hairy,
         "Simulates individual hairs that splay and trail with the stroke. Use it for expressive, organic marks."},
        {"Dry Brush", "Dry Brush", S::DryBrush,
         "A nearly dry brush that skips across the surface and leaves broken streaks. Good for weathered looks and "
         "texture."},
        {"Dry Line", "Dry Line", S::DryBrush, "A thinner, firmer dry brush for scratchy lines and hair.", "Dry Brush",
         1.2f, 0.7f},
        {"Round Fan", "Round Fan Brush", S::RoundFan, "A fan of bristles for foliage, grass and soft textured blends."},
        {"Flat Brush", "Flat Brush", S::FlatBrush,
         "A flat brush for broad, even strokes with crisp sides. Good for planes and architecture."},
        {"Leaf", "Leaf Scatter", S::Leaf,
         "Scatters leaves of varied size, angle and colour along the stroke. Use it for foliage and autumn ground."},
        {"Rock", "Rock Texture", S::Rock,
         "Paints craggy rock texture with natural variation. Good for cliffs, stones and rough terrain."},
        {"Meadow", "Meadow Grass", S::Meadow,
         "Sprouts blades of grass along the stroke. Use it for meadows, lawns and field edges."},
        {"Glow", "Glow", S::Glow,
         "A soft, luminous tip that brightens what it touches. Good for light sources, magic and neon."},
        {"Clouds", "Clouds", S::Clouds,
         "Builds soft, billowing cloud shapes with gentle colour variation. Use it for skies and smoke."},
        {"Cloud", "Cloud", S::Clouds,
         "A wandering cloud tip: every dab is nudged by a seeded random offset, so the soft puffs drift and clump "
         "into irregular cloud shapes rather than a uniform band. Deterministic per stroke, so the same stroke "
         "redraws identically. Best for wispy cumulus, smoke and atmospheric haze built up in layers.",
         "Clouds", 1.0f, 0.8f},
        {"Dirt", "Dirt and Speckle", S::Dirt,
         "Spatters specks of dirt and grime. Use it to age surfaces and add grit."},
        {"Tree", "Tree Bark", S::Tree,
         "Paints the furrowed texture of tree bark. Good for trunks, roots and old wood."},
        {"Imported", "Imported Brush Tip", S::Bitmap,
         "Paints with a custom bitmap tip loaded from an imported brush preset. The stamp is repeated along the "
         "stroke at the current spacing, so any greyscale or colour image can become a brush. Use it for bespoke "
         "textures and signature marks."},
        {"Dot Tip", "Bitmap Dot Tip", S::Bitmap,
         "A soft round bitmap stamp used through the bitmap-tip path. It repeats a soft dot along the stroke, which "
         "reads as a sprayed or stippled mark and is the starting point for a custom imported tip.",
         nullptr, 1.0f, 1.0f, BitmapTip(40, 60), BrushTipTextureKind::SoftDot},
        {"Chalk Tip", "Chalk Bitmap Tip", S::Bitmap,
         "A grainy chalk stamp whose broken coverage lets the ground show through. Good for chalkboard and pastel "
         "looks.",
         nullptr, 1.0f, 1.0f, BitmapTip(46, 45), BrushTipTextureKind::Chalk},
        {"Canvas Tip", "Canvas Bitmap Tip", S::Bitmap,
         "A stamp with a woven canvas pattern, for painted surfaces with visible weave.", nullptr, 1.0f, 1.0f,
         BitmapTip(52, 40), BrushTipTextureKind::Canvas},
    };
    return cards;
}

}  // namespace

// The list is built on the first call, and the language guarantees that this happens once even if
// several threads arrive together. Callers cannot add or remove cards through the const reference,
// but the items themselves are not const and are shared, so a change made to one is seen by
// everybody who holds it.
const std::vector<std::shared_ptr<BrushCardItem>>& All() {
    static const std::vector<std::shared_ptr<BrushCardItem>> items = [] {
        std::vector<std::shared_ptr<BrushCardItem>> built;
        for (const Card& card : Cards()) {
            // A row without settings passes a null parameter pointer rather than an object full of
            // defaults, so the two cases stay distinguishable. The base name is tested first
            // because building a std::string from a null pointer is undefined.
            built.push_back(std::make_shared<BrushCardItem>(
                card.Style, card.DisplayName, card.Title, card.Description, card.HardnessScale, card.SizeScale,
                card.Parameters ? Build(*card.Parameters) : nullptr,
                card.BaseBrush != nullptr ? std::optional<std::string>(card.BaseBrush) : std::nullopt, false,
                std::nullopt, card.TipTexture));
        }
        return built;
    }();
    return items;
}

// The span only points at the strings, so the vector has to be static to outlive the call. "All"
// is a filter choice and not a category of a card: CategoryFor never returns it, while each of the
// other nine names is returned for some item.
std::span<const std::string> Categories() {
    static const std::vector<std::string> categories{"All",    "Basic",   "Sketch", "Ink",   "Paint",
                                                     "Nature", "Texture", "Effect", "Mixer", "Custom"};
    return categories;
}

std::string CategoryFor(const BrushCardItem& item) {
    // Tested before the style, so a custom brush with the oil style is listed under "Custom" and
    // not under "Paint".
    if (item.IsCustom()) {
        return "Custom";
    }
    switch (item.Style()) {
        case S::Noise:
        case S::Texture:
        case S::Dirt:
        case S::Bitmap: return "Texture";
        case S::Pencil:
        case S::Pen:
        case S::Charcoal:
        case S::Sketch:
        case S::Hatch: return "Sketch";
        case S::Calligraphy:
        case S::InkPen: return "Ink";
        case S::Oil:
        case S::Wood:
        case S::Watercolor:
        case S::Marker:
        case S::Airbrush:
        case S::Crayon:
        case S::WetPaint:
        case S::Bristle:
        case S::Hairy:
        // No row of the table uses this style; the case covers items created elsewhere.
        case S::Smudge:
        case S::PaletteKnife:
        case S::DryBrush:
        case S::RoundFan:
        case S::FlatBrush: return "Paint";
        case S::Leaf:
        case S::Rock:
        case S::Meadow:
        case S::Clouds:
        case S::Tree: return "Nature";
        case S::Glow: return "Effect";
        case S::Mixer:
        case S::Blender: return "Mixer";
        // Takes the default, round, square, hard round and soft round styles of the table. A style
        // added to the enum without a case above also lands here, and the default label keeps
        // compilers from warning about it under the usual switch checks.
        default: return "Basic";
    }
}

}  // namespace zamo::BrushCatalog
