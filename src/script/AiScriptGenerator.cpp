/*
 * Turns a drawing request into a script through a chat model supplied as a function. Generate
 * builds the messages, hands them to that function and passes the answer to ReadReply, which leads
 * through ValidateScriptOutput to CleanScriptOutput and the script parser. Each stage either gives
 * back its result or throws, so what Generate returns has been cleaned and has parsed without
 * error. The steps around the model call are static and use no generator state, so a reply can be
 * checked without a provider.
 */
#include "script/AiScriptGenerator.h"

#include "core/Errors.h"
#include "core/Unicode.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

namespace zamo {

namespace {

constexpr std::string_view Fence = "```";

}  // namespace

AiScriptGenerator::AiScriptGenerator(ScriptChatFunction provider) : provider_(std::move(provider)) {
    // Tests the member because the parameter has already been moved from. Refusing an empty
    // function here spares Generate a check before its call, which would otherwise throw
    // std::bad_function_call.
    if (!provider_) throw ArgumentNullError("provider");
}

std::string AiScriptGenerator::Generate(std::string_view request, std::optional<std::string_view> scenario,
                                        std::stop_token stop) const {
    // Nothing is caught around the provider call, so its exceptions reach the caller as they are.
    // The stop token is only forwarded: once the provider has returned, a stop request has no
    // effect here.
    return ReadReply(provider_(BuildMessages(request, scenario), stop));
}

std::vector<ScriptChatMessage> AiScriptGenerator::BuildMessages(std::string_view request,
                                                                std::optional<std::string_view> scenario) {
    // The scenario changes just the user message; the system text is the same for every request.
    return {{"system", SystemPrompt()}, {"user", ScriptDefaults::ComposeScenarioPrompt(request, scenario)}};
}

std::string AiScriptGenerator::ReadReply(const std::optional<std::string>& reply) {
    // The null test must come first, since the right side dereferences the reply. A reply of bare
    // fences passes here and is refused later as an empty script.
    if (!reply || IsNullOrWhiteSpace(*reply)) throw InvalidOperationError("No content in response");
    return ValidateScriptOutput(*reply);
}

// Narrows a view over the caller's text and copies only at the end. For example, a fence tagged
// dsl around the line "layer Sky" loses 3 + 3 characters in front and 3 behind, and the last trim
// removes the line breaks left over.
std::string AiScriptGenerator::CleanScriptOutput(std::string_view text) {
    text = Trim(text);
    // The empty tag matches after any fence, so it must stay last: placed earlier, it would win
    // and leave the word dsl or script as the first line. Matching is case-sensitive.
    for (const std::string_view tag : {"dsl", "script", "durv", ""}) {
        // The first test guards the substr, which throws when the text is shorter than the fence.
        if (text.starts_with(Fence) && text.substr(Fence.size()).starts_with(tag)) {
            text.remove_prefix(Fence.size() + tag.size());
            break;
        }
    }
    // Tested apart from the opening fence, so a reply that has only one of the two still loses it.
    if (text.ends_with(Fence)) text.remove_suffix(Fence.size());
    return std::string(Trim(text));
}

std::string AiScriptGenerator::ValidateScriptOutput(std::string_view text) {
    std::string cleaned = CleanScriptOutput(text);
    if (cleaned.empty()) throw InvalidOperationError("Provider returned an empty script");
    // Measured before parsing, so an oversized text never reaches the parser. The limit is 512 *
    // 1024 = 524288 units, and a script of exactly that length is accepted.
    if (Utf16Length(cleaned) > MaxScriptLength)
        throw InvalidOperationError("Generated script exceeds the 512 KiB safety limit");
    try {
        // The parse result is dropped; the call is made for its exception alone. 800 and 600 agree
        // with the coordinate ranges in the system prompt, so the two must change together.
        ScriptParser::ParseDslScript(cleaned, 800, 600);
    } catch (const ScriptParseException& e) {
        // Only parse errors are translated, with the parse exception kept as the inner one; other
        // exception types pass through unchanged.
        throw InvalidOperationError("Generated script is invalid: " + e.Message(), std::current_exception());
    }
    return cleaned;
}

const std::string& AiScriptGenerator::SystemPrompt() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The adjacent literals join without separators, so each prompt line needs its own
    // newline escape.
    static const std::string prompt =
        "You are ZAMO-Script, a code generator for a procedural drawing DSL.\n"
        "Output ONLY valid ZAMO-Script DSL commands with no explanation, no markdown, no code fences.\n"
        "\n"
        "Available commands:\n"
        "- layer Name — create raster layer\n"
        "- vector_layer Name — create vector layer\n"
        "- select_layer Name\n"
        "- layer_opacity N — layer opacity 0..1\n"
        "- brush STYLE — round, square, pencil, inkpen, charcoal, watercolor, marker, oil, airbrush, spray, clouds, "
        "dirt, tree, meadow, rock, bristle, leaf, wetpaint, sketch, hatch, calligraphy, blender, mixer, glow, crayon\n"
        "- color #RRGGBB — set foreground color\n"
        "- size N — brush size in pixels (1..500)\n"
        "- opacity N — 0..1\n"
        "- hardness N — 0..1\n"
        "- flow N — 0..2\n"
        "- pressure N / pressure_start N / pressure_end N — 0..1\n"
        "- wiggle N — per-point jitter\n"
        "- draw x1,y1 x2,y2 ... — multi-point stroke (coords in pixels)\n"
        "- line x1,y1 x2,y2\n"
        "- rect x1,y1 x2,y2 — filled rectangle in CURRENT color\n"
        "- fill x1,y1 x2,y2 — alias for rect\n"
        "- circle cx,cy — single brush dab\n"
        "- triangle x1,y1 x2,y2 x3,y3 — vector triangle\n"
        "- bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]\n"
        "- scatter N x,y w,h [size] — golden-angle scatter\n"
        "- gradient x1,y1 x2,y2 #hex1 #hex2 ... N\n"
        "- set key=value key=value — multi-set (color=, brush=, size=, opacity=, hardness=, flow=, pressure=, "
        "wiggle=)\n"
        "- var name value — declare variables, reference as $name\n"
        "- repeat N { ... } — loop with $i (index), $n (count)\n"
        "- blend MODE — normal, multiply, overlay, screen, softlight, hardlight, darken, lighten, colordodge, "
        "colorburn, difference, exclusion, etc.\n"
        "- # comment — ignored\n"
        "\n"
        "Golden rules:\n"
        "1. Create a layer BEFORE drawing on it.\n"
        "2. Use brush BEFORE draw/line/bezier.\n"
        "3. Drawing commands operate on the CURRENT layer and CURRENT brush state.\n"
        "4. Coordinates are pixel values (0..800 width, 0..600 height).\n"
        "5. Use gradient for smooth skies and backgrounds.\n"
        "6. Use scatter for grass, flowers, stars, foliage.\n"
        "7. Use bezier/curve for smooth natural lines.\n"
        "8. Build scenes back-to-front: sky → background → midground → foreground.\n"
        "\n"
        "Brush density & opacity characteristics (choose carefully):\n"
        "- SOLID / OPAQUE BRUSHES (crisp details, solid trunks, branches, base shapes, fills, clear lines):\n"
        "  default (perfect solid round), oil (solid oil paint, good for bold trees/mountains/strokes),\n"
        "  inkpen (ultra-sharp ink, solid), marker (semi-sharp, solid), calligraphy, pencil\n"
        "- TEXTURED / TRANSLUCENT / DRY BRUSHES (sparse/faint textures, very low default flow; need\n"
        "  repeated strokes or large sizes to be visible. DO NOT use these for solid base structures!):\n"
        "  bristle (very dry, streaky, translucent hair bristles — beautiful for fur or dry grass\n"
        "  highlights, but extremely faint for solid trunks!), watercolor (very wet, soft, low opacity),\n"
        "  clouds (ultra-soft, low opacity), airbrush (soft spray, translucent), glow (soft light spray),\n"
        "  meadow/leaf/tree (scattered textured stamps)\n"
        "If you use a translucent/dry brush like bristle or watercolor for a tree trunk or branch, it\n"
        "will render as a faint ghost. Always use oil or default for trunks/stems first to build a\n"
        "solid base, then overlay bristle or leaf for fine textures!\n"
        "\n"
        "State-leak trap (CRITICAL):\n"
        "ZAMO-Script is a state machine. Properties like flow, spacing, wiggle, opacity, size, and\n"
        "hardness do NOT reset when changing layers or brushes.\n"
        "- TRAP: If you set flow=0.08 or wiggle=10 for clouds, then switch to brush oil for a tree\n"
        "  without resetting, the tree will paint with massive gaps and jitter.\n"
        "- CURE: ALWAYS explicitly reset properties using `set` before starting a new asset type:\n"
        "  set flow=1.0 wiggle=0 hardness=0.9 opacity=1.0 size=30\n"
        "\n"
        "Layer depth order (Z-index / stack order) — layers render bottom-to-top; create background\n"
        "layers first:\n"
        "1. Sky/Sun/Clouds (deep background)\n"
        "2. Lake/Water (flat base)\n"
        "3. FarMountains/MidMountains (behind lake shore)\n"
        "4. Shore/Meadow (ground level overlapping water)\n"
        "5. Trees/Bushes (mid-to-foreground)\n"
        "6. Grass/Flowers/Birds (foreground details)\n"
        "\n"
        "Spacing & solid fills: for solid connected paint strokes (trunks, branches, fills), keep\n"
        "spacing low and flow high — set `flow 1.0` or higher, or explicitly reset properties to\n"
        "prevent beaded strokes.\n"
        "\n"
        "Painting tips:\n"
        "- Back-to-front: sky → mountains → water → ground → trees → details → highlights\n"
        "- Use pressure ramps for fading strokes (landscape silhouettes)\n"
        "- Use wiggle for organic/natural look (3-8px ideal)\n"
        "- Use low hardness (0.05-0.15) for soft effects like clouds, glow\n"
        "- Use high hardness (0.5-0.9) for crisp details like ink, trees\n"
        "- Gradient for sky/background washes; scatter for flowers, stars, texture;\n"
        "  bezier for curved mountains/hills\n"
        "\n"
        "Color examples:\n"
        "Sky blue: #87CEEB, #A0D8F0, #4A80C9\n"
        "Water: #3A7CC3, #5A9CD8\n"
        "Green: #4A7A3F, #1E4D12, #3A6B2E, #5A8B3E\n"
        "Mountain: #7B8FA8, #5A6D85, #4A5C73\n"
        "Brown: #4A3018, #8B7355\n"
        "Flower: #E84060, #FFD740, #E86090\n"
        "Snow: #FFFFFF, #FFFEF0\n"
        "\n"
        "RESPOND WITH ONLY DSL SCRIPT COMMANDS. No markdown, no backticks, no explanations.";
    return prompt;
}

}  // namespace zamo
