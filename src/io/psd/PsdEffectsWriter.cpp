/*
 * Turns a layer's effects into the bytes of an "lfx2" block. WriteLfx2Block groups the effects by
 * kind, writes the descriptor's head and hands each effect to WriteEffect, which picks the branch
 * for its kind and emits the items through small helpers for colours, contours, patterns and
 * gradients. Everything goes through one DescriptorWriter into one PsdWriter, so the order of the
 * calls is the order in the file. Objects and lists state their item count before their items, so
 * a change to what a helper or branch writes must be matched in the count given by its caller.
 */
#include "io/psd/PsdEffectsWriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Numerics.h"
#include "io/psd/PsdDescriptorWriter.h"
#include "io/psd/PsdEffectFields.h"
#include "io/psd/PsdPatternBlock.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdEffectsWriter {

namespace {

using Descriptor = DescriptorWriter;

// Takes a fraction and gives a percentage: 0.5 becomes 50 and 1.7 becomes 100. NaN is caught first
// because std::clamp would hand it back unchanged.
double OpacityPct(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<double>(std::clamp(x, 0.0f, 1.0f)) * 100.0;
}

// The value is already a percentage, so it is only limited, not scaled: 150 becomes 100.
double PctToF64(float x) { return std::clamp(static_cast<double>(x), 0.0, 100.0); }

// Degrees as a unit float, as the authoring application stores them: a
// long loses the fraction, and reads back without its sign.
double AngleDegrees(float a) { return std::isfinite(a) ? static_cast<double>(a) : 0.0; }

// The percentage of an opacity byte, raised by an ulp where needed so that a
// reader converting it back with a truncation gets the same byte.
double BytePct(uint8_t opacity) {
    // For example 51 gives 51 * 100 / 255 = 20. Where rounding leaves the way back just under the
    // byte, a truncating reader would get the next lower one, so the loop steps up by single
    // representable values; 200 is only the direction of the step.
    double pct = opacity * 100.0 / 255.0;
    while (pct / 100.0 * 255.0 < opacity) pct = std::nextafter(pct, 200.0);
    return pct;
}

// NaN takes the lower bound, so a bevel's texture scale falls to 1 and its depth to 0.
double Clamped(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

// One item for the enclosing object, whatever it holds inside. The channels are written as the
// model has them, without scaling.
void Color(Descriptor& d, std::string_view key, const Rgba& c) {
    d.ObjectItem(key, "RGBC", 3);
    d.Doub("Rd  ", c[0]);
    d.Doub("Grn ", c[1]);
    d.Doub("Bl  ", c[2]);
}

// A contour as files hold it: its name with the terminating zero the
// authoring application writes, its points on the 0..255 scale; the linear
// one where the effect has none.
void Contour(Descriptor& d, std::string_view key, const ContourPtr& contour = nullptr) {
    // A contour without points counts as none: its name is dropped as well and the linear one is
    // written.
    const bool own = contour && !contour->Points.empty();
    d.ObjectItem(key, "ShpC", 2);
    d.Text("Nm  ", (own ? contour->Name : std::string("Linear")) + '\0');
    if (!own) {
        d.List("Crv ", 2);
        // The straight line needs just its two ends, (0, 0) and (255, 255).
        for (double v : {0.0, 255.0}) {
            d.Object("CrPt", 2);
            d.Doub("Hrzn", v);
            d.Doub("Vrtc", v);
        }
        return;
    }
    d.List("Crv ", static_cast<uint32_t>(contour->Points.size()));
    for (const PointF& p : contour->Points) {
        d.Object("CrPt", 2);
        // Model points are fractions, so an X of 0.5 is stored as 127.5.
        d.Doub("Hrzn", static_cast<double>(p.X) * 255.0);
        d.Doub("Vrtc", static_cast<double>(p.Y) * 255.0);
    }
}

// The pattern's reference and, beside it in the effect, the phase of its
// tiles: two items.
void Pattern(Descriptor& d, const std::string& id, const std::string& name, double phaseX = 0, double phaseY = 0) {
    // Callers must add two to their object's count for this call, one for "Ptrn" and one for
    // "phase".
    d.ObjectItem("Ptrn", "Ptrn", 2);
    d.Text("Nm  ", PsdPatternBlock::WrittenPatternName(name));
    d.Text("Idnt", PsdPatternBlock::WrittenPatternId(id));
    d.ObjectItem("phase", "Pnt ", 2);
    d.Doub("Hrzn", phaseX);
    d.Doub("Vrtc", phaseY);
}

}  // namespace

// A noise gradient's object: its settings as they were read.
void NoiseGradientObject(Descriptor& d, const GradientNoise& noise) {
    // Opens the object without a key. Where it is an item of another object, the caller writes the
    // key first, as Gradient does.
    d.Object("Grdn", 9);
    d.Text("Nm  ", "Custom");
    d.Enum("GrdF", "GrdF", "ClNs");
    d.Bool("ShTr", noise.AddTransparency);
    d.Bool("VctC", noise.RestrictColors);
    d.Enum("ClrS", "ClrS",
           noise.Model == GradientNoiseModel::Hsb   ? "HSBl"
           : noise.Model == GradientNoiseModel::Lab ? "LbCl"
                                                    : "RGBC");
    d.Long("RndS", noise.Seed);
    d.Long("Smth", noise.Roughness);
    // Both lists take their length from the model, and the pairs hold pointers so that the values
    // are not copied.
    for (const auto& [name, percents] : {std::pair{"Mnm ", &noise.Minimum}, std::pair{"Mxm ", &noise.Maximum}}) {
        d.List(name, static_cast<uint32_t>(percents->size()));
        for (int32_t percent : *percents) d.LongItem(percent);
    }
}

namespace {

// The gradient object as files written by other programs hold it: a custom
// stops form, midpoints in percent and stop opacities in percent; a noise
// gradient in its own form.
void Gradient(Descriptor& d, std::string_view key, const GradientDef& g) {
    // A noise gradient takes precedence: any colour or transparency stops beside it are not
    // written.
    if (g.Noise) {
        d.Key(key);
        return NoiseGradientObject(d, *g.Noise);
    }
    // The five items are the name, the form, "Intr" and the two stop lists. The noise form above
    // has nine, but either way the gradient is one item of the effect.
    d.ObjectItem(key, "Grdn", 5);
    d.Text("Nm  ", "Custom");
    d.Enum("GrdF", "GrdF", "CstS");
    d.Doub("Intr", 4096);
    d.List("Clrs", static_cast<uint32_t>(g.ColorStops.size()));
    // The model keeps midpoints per span between stops while the file wants one on every stop, so
    // the conversion is told the stop count and its result is indexed by stop.
    const std::vector<int32_t> colourMidpoints =
        DescriptorAccessors::StopMidpointsFromSpans(g.ColorStopMidpoints, g.ColorStops.size());
    for (size_t i = 0; i < g.ColorStops.size(); ++i) {
        d.Object("Clrt", 4);
        Color(d, "Clr ", g.ColorStops[i].Color);
        d.Enum("Type", "Clry", "UsrS");
        d.Long("Lctn", static_cast<int32_t>(g.ColorStops[i].Location));
        d.Long("Mdpn", colourMidpoints[i]);
    }
    // A gradient without transparency stops still gets one, built from {0, 255} below. The
    // midpoints are asked for with this raised count, so that index 0 exists for it too.
    const size_t transparency = std::max<size_t>(g.TransparencyStops.size(), 1);
    d.List("Trns", static_cast<uint32_t>(transparency));
    const std::vector<int32_t> transparencyMidpoints =
        DescriptorAccessors::StopMidpointsFromSpans(g.TransparencyStopMidpoints, transparency);
    for (size_t i = 0; i < transparency; ++i) {
        const GradientTransparencyStop stop =
            g.TransparencyStops.empty() ? GradientTransparencyStop{0, 255} : g.TransparencyStops[i];
        d.Object("TrnS", 3);
        d.UntF("Opct", "#Prc", BytePct(stop.Opacity));
        d.Long("Lctn", static_cast<int32_t>(stop.Location));
        d.Long("Mdpn", transparencyMidpoints[i]);
    }
}

// No gradient is treated as type 0, and a type outside the four named cases gives "Lnr ".
std::string_view GradientForm(const GradientDef* g) {
    switch (static_cast<GradientStyle>(g ? g->GradientType : 0)) {
        case GradientStyle::Radial: return "Rdl ";
        case GradientStyle::Angle: return "Angl";
        case GradientStyle::Reflected: return "Rflc";
        case GradientStyle::Diamond: return "Dmnd";
        default: return "Lnr ";
    }
}

// Where a gradient overlay's or a gradient stroke's gradient lies.
void GradientPlacement(Descriptor& d, const LayerEffect& e) {
    // Six items in all, with the offset point counted as one. The gradient overlay's 11 and the
    // gradient stroke's 14 include them.
    d.UntF("Angl", "#Ang", AngleDegrees(e.Angle()));
    d.Enum("Type", "GrdT", GradientForm(e.Gradient().get()));
    d.Bool("Rvrs", e.Invert());
    d.Bool("Algn", e.AlignWithLayer());
    // The editor's range, which reaches past the authoring application's 150 %.
    d.UntF("Scl ", "#Prc", Clamped(e.Scale(), 0, 1000));
    d.ObjectItem("Ofst", "Pnt ", 2);
    d.UntF("Hrzn", "#Prc", e.OffsetHorizontal());
    d.UntF("Vrtc", "#Prc", e.OffsetVertical());
}

// Effects are filtered here before they are counted. A kind added to this list needs a branch in
// WriteEffect as well, else the descriptor would announce an item that never follows.
bool Writes(std::string_view kind) {
    static constexpr std::string_view Kinds[] = {"DropShadow",     "InnerShadow", "OuterGlow",    "InnerGlow",
                                                 "BevelEmboss",    "Satin",       "ColorOverlay", "GradientOverlay",
                                                 "PatternOverlay", "Stroke"};
    return std::find(std::begin(Kinds), std::end(Kinds), kind) != std::end(Kinds);
}

// Three items, included in the counts of the callers. Bevels and strokes write their own instead:
// a bevel has separate highlight and shadow modes, and a stroke puts its style and paint type
// between the switch and the mode.
void Common(Descriptor& d, const LayerEffect& e) {
    d.Bool("enab", e.Enabled());
    d.Enum("Md  ", "BlnM", BlendKey(e.BlendMode()));
    d.UntF("Opct", "#Prc", OpacityPct(e.Opacity()));
}

// One effect's object, under its key or, as an item of its kind's list,
// without one.
void WriteEffect(Descriptor& d, const LayerEffect& e, bool listItem) {
    const std::string& kind = e.Kind();
    // Outside a list the class id serves as the key too, so a single drop shadow is stored as
    // "DrSh" of class "DrSh".
    const auto open = [&](std::string_view classId, uint32_t count) {
        if (listItem)
            d.Object(classId, count);
        else
            d.ObjectItem(classId, classId, count);
    };
    // Static, so that the reference below stays valid for an effect without a gradient.
    static const GradientDef Empty;
    const GradientDef& gradient = e.Gradient() ? *e.Gradient() : Empty;
    if (kind == "DropShadow" || kind == "InnerShadow") {
        const bool drop = kind == "DropShadow";
        // Three common items, the colour and eight more make 12; "layerConceals" at the end makes
        // a drop shadow's 13.
        open(drop ? "DrSh" : "IrSh", drop ? 13 : 12);
        Common(d, e);
        Color(d, "Clr ", e.Color());
        d.Bool("uglg", e.UseGlobalLight());
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Dstn", "#Pxl", e.Distance());
        // Spread and choke share one key: which of the two it means follows from the kind of
        // effect.
        d.UntF("Ckmt", "#Pxl", drop ? e.Spread() : e.Choke());
        d.UntF("blur", "#Pxl", e.Size());
        d.UntF("Nose", "#Prc", PctToF64(e.Noise()));
        d.Bool("AntA", e.AntiAlias());
        Contour(d, "TrnS", e.Contour());
        if (drop) d.Bool("layerConceals", e.KnockOut());
    } else if (kind == "OuterGlow" || kind == "InnerGlow") {
        // A glow is filled with its gradient where it has one: the
        // authoring application then writes the gradient in place of the
        // colour, and both kinds carry the technique.
        const bool outer = kind == "OuterGlow";
        // A gradient that has no colours falls back to the solid colour. Either choice is a single
        // item, so the count does not depend on it.
        const bool gradientFill = e.Gradient() && e.Gradient()->HasColors();
        open(outer ? "OrGl" : "IrGl", outer ? 13 : 14);
        Common(d, e);
        if (gradientFill)
            Gradient(d, "Grad", *e.Gradient());
        else
            Color(d, "Clr ", e.Color());
        d.Enum("GlwT", "BETE", e.Technique() == Technique::ChiselHard ? "PrBL" : "SfBL");
        // This item, which only inner glows have, is the difference between 13 and 14.
        if (!outer) d.Enum("glwS", "IGSr", e.Source() == 1 ? "SrcC" : "SrcE");
        d.UntF("blur", "#Pxl", e.Size());
        d.UntF("Ckmt", "#Pxl", outer ? e.Spread() : e.Choke());
        d.Bool("AntA", e.AntiAlias());
        Contour(d, "TrnS", e.Contour());
        d.UntF("Nose", "#Prc", PctToF64(e.Noise()));
        d.UntF("ShdN", "#Prc", PctToF64(e.Jitter()));
        d.UntF("Inpr", "#Prc", PctToF64(e.Range()));
        d.Bool("Rvrs", e.Invert());
    } else if (kind == "BevelEmboss") {
        // The shape contour and the texture's pattern only where the bevel
        // has them, as the authoring application leaves them out.
        const bool shaped = e.Contour() != nullptr;
        // A pattern or phase that is set but switched off still counts, so turning the texture off
        // does not lose it. "useTexture" below carries the switch itself.
        const bool textured = e.UseTexture() || !e.TexturePatternId().empty() || !e.TexturePatternName().empty() ||
                              e.OffsetHorizontal() != 0 || e.OffsetVertical() != 0;
        // The optional parts must be known before the object opens. A bevel with a shape contour
        // and a texture has 26 + 1 + 2 = 29 items, as Pattern writes two.
        open("ebbl", 26 + (shaped ? 1 : 0) + (textured ? 2 : 0));
        d.Bool("enab", e.Enabled());
        d.Enum("hglM", "BlnM", BlendKey(e.HighlightBlend()));
        Color(d, "hglC", e.HighlightColor());
        d.UntF("hglO", "#Prc", OpacityPct(e.HighlightOpacity()));
        d.Enum("sdwM", "BlnM", BlendKey(e.ShadowBlend()));
        Color(d, "sdwC", e.ShadowColor());
        d.UntF("sdwO", "#Prc", OpacityPct(e.ShadowOpacity()));
        // Chisel hard and chisel soft have their own values; any other technique is written as the
        // smooth "SfBL".
        d.Enum("bvlT", "bvlT",
               e.Technique() == Technique::ChiselHard   ? "PrBL"
               : e.Technique() == Technique::ChiselSoft ? "Slmt"
                                                        : "SfBL");
        const BevelStyle style = e.Style();
        d.Enum("bvlS", "BESl",
               style == BevelStyle::OuterBevel     ? "OtrB"
               : style == BevelStyle::Emboss       ? "Embs"
               : style == BevelStyle::PillowEmboss ? "PlEb"
               : style == BevelStyle::StrokeEmboss ? "strokeEmboss"
                                                   : "InrB");
        d.Bool("uglg", e.UseGlobalLight());
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Lald", "#Ang", e.Altitude());
        d.UntF("srgR", "#Prc", Clamped(e.Depth(), 0, 1000));
        d.UntF("blur", "#Pxl", e.Size());
        d.Enum("bvlD", "BESs", e.Direction() == Direction::Up ? "In  " : "Out ");
        // The gloss contour is written even when the effect has none, as the linear one, and so
        // belongs to the fixed 26. The shape contour is the optional one.
        Contour(d, "TrnS", e.GlossContour());
        d.Bool("antialiasGloss", e.AntiAliasGloss());
        d.UntF("Sftn", "#Pxl", e.Soften());
        d.Bool("useShape", e.UseShape());
        // Depends on the contour being there, not on the "useShape" switch, so a contour that is
        // switched off is kept.
        if (shaped) Contour(d, "MpgS", e.Contour());
        d.Bool("AntA", e.AntiAlias());
        d.UntF("Inpr", "#Prc", 0);
        d.Bool("useTexture", e.UseTexture());
        d.Bool("InvT", e.TextureInvert());
        d.Bool("Algn", e.TextureAlign());
        d.UntF("Scl ", "#Prc", Clamped(e.TextureScale(), 1, 1000));
        d.UntF("textureDepth", "#Prc", Clamped(e.TextureDepth(), 0, 1000));
        // The texture's phase is its own; a pattern overlay's lies in the
        // layer's reference point.
        if (textured)
            Pattern(d, e.TexturePatternId(), e.TexturePatternName(), e.OffsetHorizontal(), e.OffsetVertical());
    } else if (kind == "Satin") {
        // Three common items, the colour and six more.
        open("ChFX", 10);
        Common(d, e);
        Color(d, "Clr ", e.Color());
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Dstn", "#Pxl", e.Distance());
        d.UntF("blur", "#Pxl", e.Size());
        Contour(d, "MpgS", e.Contour());
        d.Bool("Invr", e.Invert());
        d.Bool("AntA", e.AntiAlias());
    } else if (kind == "ColorOverlay") {
        open("SoFi", 4);
        Common(d, e);
        Color(d, "Clr ", e.Color());
    } else if (kind == "GradientOverlay") {
        // Three common items, six for the placement, then the dither switch and the gradient.
        open("GrFl", 11);
        Common(d, e);
        GradientPlacement(d, e);
        d.Bool("Dthr", e.Dither());
        Gradient(d, "Grad", gradient);
    } else if (kind == "PatternOverlay") {
        open("patternFill", 7);
        Common(d, e);
        d.Bool("Algn", e.AlignWithLayer());
        // A scale of zero or below, or NaN, is written as the neutral 100 percent.
        d.UntF("Scl ", "#Prc", e.Scale() > 0 ? static_cast<double>(e.Scale()) : 100.0);
        Pattern(d, e.PatternId(), e.PatternName());
    } else if (kind == "Stroke") {
        const StrokeFillType fill = e.FillType();
        // Seven items are shared by the three fills. A gradient adds six for its placement and one
        // for itself (14); a pattern adds its scale and the two items of Pattern (10).
        const uint32_t count = fill == StrokeFillType::Color ? 7 : fill == StrokeFillType::Gradient ? 14 : 10;
        open("FrFX", count);
        d.Bool("enab", e.Enabled());
        d.Enum("Styl", "FStl",
               e.Position() == StrokePosition::Inside    ? "InsF"
               : e.Position() == StrokePosition::Outside ? "OutF"
                                                         : "CtrF");
        d.Enum("PntT", "FrFl",
               fill == StrokeFillType::Gradient  ? "GrFl"
               : fill == StrokeFillType::Pattern ? "Ptrn"
                                                 : "SClr");
        d.Enum("Md  ", "BlnM", BlendKey(e.BlendMode()));
        d.UntF("Opct", "#Prc", OpacityPct(e.Opacity()));
        d.UntF("Sz  ", "#Pxl", e.Size());
        // Written for gradient and pattern strokes as well, so the colour is part of the shared
        // seven.
        Color(d, "Clr ", e.Color());
        if (fill == StrokeFillType::Gradient) {
            GradientPlacement(d, e);
            Gradient(d, "Grad", gradient);
        } else if (fill == StrokeFillType::Pattern) {
            d.UntF("Scl ", "#Prc", e.Scale() > 0 ? static_cast<double>(e.Scale()) : 100.0);
            Pattern(d, e.PatternId(), e.PatternName());
        }
    }
}

}  // namespace

// The table is indexed by the enumerator's value, so its 28 entries must follow the order of
// BlendMode, like those of BlendModeToPsdKey in the exporter. A value outside the table also gives
// "Nrml".
std::string BlendKey(BlendMode mode) {
    static constexpr const char* Keys[] = {
        "Nrml", "Dslv", "Drkn", "Mltp", "CBrn", "LBrn", "DKrC", "Lghn", "Scrn", "CDdg", "LDdg", "LtCl", "Ovrl", "SftL",
        "HrdL", "VvdL", "LnrL", "PnLt", "HrdM", "Dffc", "Xclu", "Subt", "ClcD", "H   ", "Strt", "Clr ", "Lmns", "Nrml"};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < 28 ? Keys[i] : "Nrml";
}

// Works in two passes, since the head needs the number of entries: the first groups the effects,
// the second writes them. When no effect qualifies, the result is still a descriptor with its two
// leading items.
std::vector<uint8_t> WriteLfx2Block(const Layer& layer) {
    // Each kind once, where its first effect lies: several shadows, colour
    // or gradient overlays or strokes as their kind's list; of the other
    // kinds a descriptor holds one, the first.
    static constexpr std::pair<std::string_view, std::string_view> Lists[] = {{"DropShadow", "dropShadowMulti"},
                                                                              {"InnerShadow", "innerShadowMulti"},
                                                                              {"ColorOverlay", "solidFillMulti"},
                                                                              {"GradientOverlay", "gradientFillMulti"},
                                                                              {"Stroke", "frameFXMulti"}};
    // Runs parallel to kinds: entries[i] holds the effects of kinds[i] in layer order. The
    // pointers are borrowed from the layer. Shadow, stroke, shadow gives two entries, the first
    // with both shadows.
    std::vector<std::vector<const LayerEffect*>> entries;
    std::vector<std::string_view> kinds;
    for (const auto& effect : layer.Effects) {
        if (!effect || !Writes(effect->Kind())) continue;
        const auto seen = std::find(kinds.begin(), kinds.end(), effect->Kind());
        if (seen == kinds.end()) {
            kinds.push_back(effect->Kind());
            entries.push_back({effect.get()});
        } else {
            entries[static_cast<size_t>(seen - kinds.begin())].push_back(effect.get());
        }
    }
    PsdWriter w;
    Descriptor d(w);
    w.WriteU32(0);
    w.WriteU32(16);
    // Counts kinds, not effects, plus the two items written next: two shadows and a stroke make 2
    // + 2 = 4.
    d.ObjectBody("null", 2 + static_cast<uint32_t>(entries.size()));
    d.UntF("Scl ", "#Prc", 100.0);
    d.Bool("masterFXSwitch", true);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto list =
            std::find_if(std::begin(Lists), std::end(Lists), [&](const auto& l) { return l.first == kinds[i]; });
        // A lone effect is written as a plain keyed object even where its kind has a list. Two
        // satins, a kind without one, end in the other branch, which writes the first only.
        if (entries[i].size() > 1 && list != std::end(Lists)) {
            d.List(list->second, static_cast<uint32_t>(entries[i].size()));
            for (const LayerEffect* effect : entries[i]) WriteEffect(d, *effect, true);
        } else {
            WriteEffect(d, *entries[i].front(), false);
        }
    }
    return w.Take();
}

}  // namespace zamo::psd::PsdEffectsWriter
