/*
 * Supplies the fixed texts around script generation: style hints for known scenarios, the list of
 * scenarios to offer, and an example script. ComposeScenarioPrompt looks a scenario up in the hint
 * table and puts the hint before the request, and AiScriptGenerator::BuildMessages sends the
 * result as the user message. The table and the offered list are kept separately, so a scenario
 * has to be entered in both to be offered and to have an effect.
 */
#include <algorithm>

#include "core/Unicode.h"
#include "script/AiScriptGenerator.h"

namespace zamo::ScriptDefaults {

namespace {

// Both views point at string literals, which live as long as the program, so entries own nothing.
struct ScenarioHint {
    // Must be written in lower case: the lookup lowers the caller's text but not this one, so an
    // entry with a capital would never match.
    std::string_view Name;
    std::string_view Hint;
};

constexpr ScenarioHint Hints[] = {
    {"landscape",
     "Draw a landscape painting: build back-to-front (sky gradient \u2192 distant mountains \u2192 water/ground \u2192 "
     "vegetation \u2192 foreground details). Use gradient for the sky, bezier for natural silhouettes, scatter for "
     "flowers/grass, and pressure ramps for fading edges."},
    {"technical",
     "Draw a technical/engineering illustration: use only solid brushes (default, inkpen, marker), high hardness "
     "(0.8-1.0), no wiggle (0), uniform pressure, straight lines and rect/triangle vector shapes, flat colors, thin "
     "strokes. No textures, no scatter, no gradients."},
    {"vector",
     "Draw a vector-style illustration: prefer vector_layer and triangle commands for shapes, flat solid fills, "
     "minimal strokes, clean geometric composition with 2-4 flat colors, and crisp edges (no textured brushes, no "
     "wiggle)."},
};

}  // namespace

// An unknown scenario is not an error; it gives the same result as none. "Vector" is lowered to
// "vector" and finds its hint, while " vector" keeps its blank and yields the bare request, as
// does "(none)", which has no table entry.
std::string ComposeScenarioPrompt(std::string_view request, std::optional<std::string_view> scenario) {
    if (scenario) {
        const std::string key = ToLowerInvariant(*scenario);
        const auto hint =
            std::find_if(std::begin(Hints), std::end(Hints), [&](const auto& h) { return h.Name == key; });
        // The views are turned into strings first because std::string_view has no operator+ for
        // joining. The label after the blank line marks where the hint stops and the user's own
        // words begin.
        if (hint != std::end(Hints)) return std::string(hint->Hint) + "\n\nUser request: " + std::string(request);
    }
    return std::string(request);
}

const std::vector<std::string>& Scenarios() {
    // The first three names repeat those in Hints and must match them apart from case; a name
    // without an entry would be offered but add no hint.
    static const std::vector<std::string> names{"landscape", "technical", "vector", "(none)"};
    return names;
}

const std::string& SampleScript() {
    // Layers are created from the sky forward, so each later one lies over those before it.
    // Settings carry over between commands: the second bezier of MidMountains names no brush or
    // wiggle and so continues with rock and 4. Reordering or removing lines can therefore change
    // strokes further down. Coordinates are plain pixels, so the rect from 0,380 to 800,600 covers
    // the full width and the lowest 220 rows.
    static const std::string script =
        "# Mountain Lake Landscape — 800×600\n"
        "# Back-to-front drawing\n"
        "\n"
        "layer Sky\n"
        "gradient 0,0 800,400 #4A80C9 #A0D8F0 24\n"
        "\n"
        "brush clouds\n"
        "opacity 0.20\n"
        "size 120\n"
        "hardness 0.05\n"
        "wiggle 4\n"
        "pressure 0.4\n"
        "draw 100,80  280,60  520,70  700,55\n"
        "\n"
        "color #FFF8DC\n"
        "size 160\n"
        "opacity 0.30\n"
        "hardness 0.05\n"
        "circle 660,90\n"
        "\n"
        "layer FarMountains\n"
        "blend multiply\n"
        "\n"
        "brush rock\n"
        "color #7B8FA8\n"
        "size 200\n"
        "opacity 0.30\n"
        "hardness 0.35\n"
        "wiggle 2\n"
        "pressure_start 0.25\n"
        "pressure_end 0.55\n"
        "bezier 0,400 180,220 380,260 480,240 30\n"
        "\n"
        "brush rock\n"
        "color #6B7E9A\n"
        "size 180\n"
        "opacity 0.35\n"
        "hardness 0.40\n"
        "wiggle 3\n"
        "pressure_start 0.30\n"
        "pressure_end 0.60\n"
        "bezier 320,400 520,180 640,240 800,350 30\n"
        "\n"
        "layer MidMountains\n"
        "\n"
        "brush rock\n"
        "color #5A6D85\n"
        "size 170\n"
        "opacity 0.50\n"
        "hardness 0.45\n"
        "wiggle 4\n"
        "pressure_start 0.35\n"
        "pressure_end 0.70\n"
        "bezier 0,420 240,200 500,260 800,400 32\n"
        "\n"
        "color #4A5C73\n"
        "size 140\n"
        "opacity 0.65\n"
        "hardness 0.55\n"
        "pressure_start 0.40\n"
        "pressure_end 0.75\n"
        "bezier 0,400 160,260 360,340 580,380 28\n"
        "\n"
        "layer Lake\n"
        "color #3A7CC3\n"
        "opacity 0.75\n"
        "rect 0,380 800,600\n"
        "\n"
        "layer Shore\n"
        "\n"
        "brush meadow\n"
        "color #4A7A3F\n"
        "size 90\n"
        "opacity 0.85\n"
        "hardness 0.35\n"
        "wiggle 6\n"
        "pressure_start 0.50\n"
        "pressure_end 0.90\n"
        "draw 0,430 180,390 350,415 550,395 750,430\n"
        "\n"
        "layer Ground\n"
        "\n"
        "brush meadow\n"
        "color #3A6B2E\n"
        "size 110\n"
        "opacity 0.80\n"
        "hardness 0.30\n"
        "pressure_start 0.60\n"
        "pressure_end 0.85\n"
        "draw 0,460 800,465\n"
        "\n"
        "brush meadow\n"
        "color #5A8B3E\n"
        "size 35\n"
        "opacity 0.40\n"
        "hardness 0.50\n"
        "wiggle 4\n"
        "draw 0,490 220,475 450,495 650,480 800,492\n"
        "\n"
        "layer Flowers\n"
        "\n"
        "brush bristle\n"
        "size 7\n"
        "opacity 0.90\n"
        "hardness 0.80\n"
        "color #E84060\n"
        "scatter 18 60,460 300,560\n"
        "\n"
        "color #FFD740\n"
        "scatter 14 350,470 600,560\n"
        "\n"
        "color #E86090\n"
        "scatter 12 500,465 700,560";
    return script;
}

}  // namespace zamo::ScriptDefaults
