/*
 * Maps a brush style to the path of its icon by picking a file name in a switch and appending it
 * to the Icons prefix. Related styles share one picture, so the result cannot be turned back into
 * a style.
 */
#include "shell/brush/BrushGlyphs.h"

namespace zamo::BrushGlyphs {

std::string ForStyle(BrushStyle style) {
    using S = BrushStyle;
    // Styles without a case of their own, BrushStyle::Default among them, keep this name. Because
    // the switch has a default label, a newly added style also ends up here without a compiler
    // warning about an unhandled value.
    const char* file = "brush.svg";
    switch (style) {
        case S::Star: file = "star.svg"; break;
        case S::Noise:
        case S::Texture:
        case S::Dirt: file = "texture.svg"; break;
        case S::Spray:
        case S::Airbrush: file = "spray.svg"; break;
        case S::Pencil:
        case S::Charcoal: file = "pencil.svg"; break;
        case S::Pen:
        case S::Calligraphy:
        case S::InkPen: file = "pen.svg"; break;
        case S::Oil:
        case S::WetPaint:
        case S::Bristle:
        case S::Mixer:
        case S::Blender:
        case S::Hairy:
        case S::Smudge:
        case S::PaletteKnife:
        case S::DryBrush:
        case S::RoundFan:
        case S::FlatBrush: file = "flat-brush.svg"; break;
        case S::Leaf: file = "leaf.svg"; break;
        case S::Rock: file = "rock.svg"; break;
        case S::Meadow: file = "grass.svg"; break;
        case S::Wood: file = "wood.svg"; break;
        case S::Watercolor: file = "watercolor.svg"; break;
        case S::Marker: file = "marker.svg"; break;
        case S::Sketch:
        case S::Hatch: file = "sketch.svg"; break;
        case S::Glow: file = "glow.svg"; break;
        case S::Crayon: file = "crayon.svg"; break;
        case S::Clouds: file = "cloud.svg"; break;
        case S::Tree: file = "tree.svg"; break;
        case S::Bitmap: file = "import_abr.svg"; break;
        default: break;
    }
    return std::string(Icons) + file;
}

}  // namespace zamo::BrushGlyphs
