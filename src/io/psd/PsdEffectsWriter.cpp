#include "io/psd/PsdEffectsWriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Numerics.h"
#include "io/psd/PsdDescriptorWriter.h"
#include "io/psd/PsdEffectFields.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdEffectsWriter {

namespace {

// One pattern id for both the bevel texture and the pattern overlay.
constexpr const char* DefaultPatternId = "b4d43394-d71c-11e5-b1ae-a548a96ef5f9";
constexpr const char* DefaultPatternName = "Default/orangeslices";

using Descriptor = DescriptorWriter;

double OpacityPct(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<double>(std::clamp(x, 0.0f, 1.0f)) * 100.0;
}

double PctToF64(float x) { return std::clamp(static_cast<double>(x), 0.0, 100.0); }

// Degrees as a unit float, as the authoring application stores them: a
// long loses the fraction, and reads back without its sign.
double AngleDegrees(float a) { return std::isfinite(a) ? static_cast<double>(a) : 0.0; }

double Clamped(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

void Color(Descriptor& d, std::string_view key, const Rgba& c) {
    d.ObjectItem(key, "RGBC", 3);
    d.Doub("Rd  ", c[0]);
    d.Doub("Grn ", c[1]);
    d.Doub("Bl  ", c[2]);
}

void Contour(Descriptor& d, std::string_view key) {
    d.ObjectItem(key, "ShpC", 2);
    d.Text("Nm  ", std::string("Linear") + '\0');
    d.List("Crv ", 2);
    for (double v : {0.0, 255.0}) {
        d.Object("CrPt", 2);
        d.Doub("Hrzn", v);
        d.Doub("Vrtc", v);
    }
}

void Pattern(Descriptor& d, const std::string& id, const std::string& name) {
    d.ObjectItem("Ptrn", "Ptrn", 3);
    d.Text("Nm  ", name.empty() ? DefaultPatternName : name);
    d.Text("Idnt", id.empty() ? DefaultPatternId : id);
    d.ObjectItem("phase", "Pnt ", 2);
    d.Doub("Hrzn", 0);
    d.Doub("Vrtc", 0);
}

// A noise gradient's object: its settings as they were read.
void NoiseGradient(Descriptor& d, std::string_view key, const GradientNoise& noise) {
    d.ObjectItem(key, "Grdn", 9);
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
    for (const auto& [name, percents] : {std::pair{"Mnm ", &noise.Minimum}, std::pair{"Mxm ", &noise.Maximum}}) {
        d.List(name, static_cast<uint32_t>(percents->size()));
        for (int32_t percent : *percents) d.LongItem(percent);
    }
}

// The gradient object as files written by other programs hold it: a custom
// stops form, midpoints in percent and stop opacities in percent; a noise
// gradient in its own form.
void Gradient(Descriptor& d, std::string_view key, const GradientDef& g) {
    if (g.Noise) return NoiseGradient(d, key, *g.Noise);
    d.ObjectItem(key, "Grdn", 5);
    d.Text("Nm  ", "Custom");
    d.Enum("GrdF", "GrdF", "CstS");
    d.Doub("Intr", 4096);
    d.List("Clrs", static_cast<uint32_t>(g.ColorStops.size()));
    const std::vector<int32_t> colourMidpoints =
        DescriptorAccessors::StopMidpointsFromSpans(g.ColorStopMidpoints, g.ColorStops.size());
    for (size_t i = 0; i < g.ColorStops.size(); ++i) {
        d.Object("Clrt", 4);
        Color(d, "Clr ", g.ColorStops[i].Color);
        d.Enum("Type", "Clry", "UsrS");
        d.Long("Lctn", static_cast<int32_t>(g.ColorStops[i].Location));
        d.Long("Mdpn", colourMidpoints[i]);
    }
    const size_t transparency = std::max<size_t>(g.TransparencyStops.size(), 1);
    d.List("Trns", static_cast<uint32_t>(transparency));
    const std::vector<int32_t> transparencyMidpoints =
        DescriptorAccessors::StopMidpointsFromSpans(g.TransparencyStopMidpoints, transparency);
    for (size_t i = 0; i < transparency; ++i) {
        const GradientTransparencyStop stop =
            g.TransparencyStops.empty() ? GradientTransparencyStop{0, 255} : g.TransparencyStops[i];
        d.Object("TrnS", 3);
        d.UntF("Opct", "#Prc", stop.Opacity * 100.0 / 255.0);
        d.Long("Lctn", static_cast<int32_t>(stop.Location));
        d.Long("Mdpn", transparencyMidpoints[i]);
    }
}

std::string_view GradientForm(const GradientDef* g) { return g && g->GradientType == 1 ? "Rdl " : "Lnr "; }

bool Writes(std::string_view kind) {
    static constexpr std::string_view Kinds[] = {"DropShadow",     "InnerShadow", "OuterGlow",    "InnerGlow",
                                                 "BevelEmboss",    "Satin",       "ColorOverlay", "GradientOverlay",
                                                 "PatternOverlay", "Stroke"};
    return std::find(std::begin(Kinds), std::end(Kinds), kind) != std::end(Kinds);
}

void Common(Descriptor& d, const LayerEffect& e) {
    d.Bool("enab", e.Enabled());
    d.Enum("Md  ", "BlnM", BlendKey(e.BlendMode()));
    d.UntF("Opct", "#Prc", OpacityPct(e.Opacity()));
}

void WriteEffect(Descriptor& d, const LayerEffect& e) {
    const std::string& kind = e.Kind();
    static const GradientDef Empty;
    const GradientDef& gradient = e.Gradient() ? *e.Gradient() : Empty;
    if (kind == "DropShadow" || kind == "InnerShadow") {
        const bool drop = kind == "DropShadow";
        d.ObjectItem(drop ? "DrSh" : "IrSh", drop ? "DrSh" : "IrSh", 12);
        Common(d, e);
        Color(d, "Clr ", e.Color());
        d.Bool("uglg", false);
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Dstn", "#Pxl", e.Distance());
        d.UntF("Ckmt", "#Pxl", drop ? e.Spread() : e.Choke());
        d.UntF("blur", "#Pxl", e.Size());
        d.UntF("Nose", "#Prc", PctToF64(e.Noise()));
        d.Bool("AntA", e.AntiAlias());
        Contour(d, "TrnS");
    } else if (kind == "OuterGlow" || kind == "InnerGlow") {
        const bool outer = kind == "OuterGlow";
        d.ObjectItem(outer ? "OrGl" : "IrGl", outer ? "OrGl" : "IrGl", 11);
        Common(d, e);
        Color(d, "Clr ", e.Color());
        if (outer)
            d.Enum("GlwT", "BETE", e.Technique() == Technique::ChiselHard ? "PrBL" : "SfBL");
        else
            d.Enum("glwS", "IGSr", e.Source() == 1 ? "SrcC" : "SrcE");
        d.UntF("blur", "#Pxl", e.Size());
        d.UntF("Ckmt", "#Pxl", outer ? e.Spread() : e.Choke());
        d.Bool("AntA", e.AntiAlias());
        Contour(d, "TrnS");
        d.UntF("Nose", "#Prc", PctToF64(e.Noise()));
        d.UntF("Inpr", "#Prc", PctToF64(e.Range()));
    } else if (kind == "BevelEmboss") {
        d.ObjectItem("ebbl", "ebbl", 28);
        d.Bool("enab", e.Enabled());
        d.Enum("hglM", "BlnM", BlendKey(e.HighlightBlend()));
        Color(d, "hglC", e.HighlightColor());
        d.UntF("hglO", "#Prc", OpacityPct(e.HighlightOpacity()));
        d.Enum("sdwM", "BlnM", BlendKey(e.ShadowBlend()));
        Color(d, "sdwC", e.ShadowColor());
        d.UntF("sdwO", "#Prc", OpacityPct(e.ShadowOpacity()));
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
        d.Bool("uglg", false);
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Lald", "#Ang", e.Altitude());
        d.UntF("srgR", "#Prc", Clamped(e.Depth(), 0, 1000));
        d.UntF("blur", "#Pxl", e.Size());
        d.Enum("bvlD", "BESs", e.Direction() == Direction::Up ? "In  " : "Out ");
        Contour(d, "TrnS");
        d.Bool("antialiasGloss", e.AntiAliasGloss());
        d.UntF("Sftn", "#Pxl", e.Soften());
        d.Bool("useShape", e.UseShape());
        Contour(d, "MpgS");
        d.Bool("AntA", e.AntiAlias());
        d.UntF("Inpr", "#Prc", 0);
        d.Bool("useTexture", e.UseTexture());
        d.Bool("InvT", e.TextureInvert());
        d.Bool("Algn", e.TextureAlign());
        d.UntF("Scl ", "#Prc", Clamped(e.TextureScale(), 1, 1000));
        d.UntF("textureDepth", "#Prc", Clamped(e.TextureDepth(), 0, 1000));
        Pattern(d, e.TexturePatternId(), e.TexturePatternName());
    } else if (kind == "Satin") {
        d.ObjectItem("ChFX", "ChFX", 10);
        Common(d, e);
        Color(d, "Clr ", e.Color());
        d.UntF("lagl", "#Ang", e.Angle());
        d.UntF("Dstn", "#Pxl", e.Distance());
        d.UntF("blur", "#Pxl", e.Size());
        Contour(d, "MpgS");
        d.Bool("Invr", e.Invert());
        d.Bool("AntA", e.AntiAlias());
    } else if (kind == "ColorOverlay") {
        d.ObjectItem("SoFi", "SoFi", 4);
        Common(d, e);
        Color(d, "Clr ", e.Color());
    } else if (kind == "GradientOverlay") {
        d.ObjectItem("GrFl", "GrFl", 10);
        Common(d, e);
        d.UntF("Angl", "#Ang", AngleDegrees(e.Angle()));
        d.Enum("Type", "GrdT", GradientForm(e.Gradient().get()));
        d.Bool("Rvrs", e.Invert());
        d.Bool("Algn", e.AlignWithLayer());
        d.UntF("Scl ", "#Prc", PctToF64(e.Scale()));
        d.ObjectItem("Ofst", "Pnt ", 2);
        d.UntF("Hrzn", "#Prc", e.OffsetHorizontal());
        d.UntF("Vrtc", "#Prc", e.OffsetVertical());
        Gradient(d, "Grad", gradient);
    } else if (kind == "PatternOverlay") {
        d.ObjectItem("patternFill", "patternFill", 6);
        Common(d, e);
        d.Bool("Algn", e.AlignWithLayer());
        d.UntF("Scl ", "#Prc", e.Scale() > 0 ? static_cast<double>(e.Scale()) : 100.0);
        Pattern(d, e.PatternId(), e.PatternName());
    } else if (kind == "Stroke") {
        const StrokeFillType fill = e.FillType();
        const uint32_t count = fill == StrokeFillType::Color ? 7 : fill == StrokeFillType::Gradient ? 11 : 9;
        d.ObjectItem("FrFX", "FrFX", count);
        d.Bool("enab", e.Enabled());
        d.Enum("Styl", "FStl",
               e.Position() == StrokePosition::Inside    ? "InsF"
               : e.Position() == StrokePosition::Outside ? "OutF"
                                                         : "CtrF");
        d.Enum("PntT", "FrFl",
               fill == StrokeFillType::Gradient  ? "GrFl"
               : fill == StrokeFillType::Pattern ? "PtFl"
                                                 : "SClr");
        d.Enum("Md  ", "BlnM", BlendKey(e.BlendMode()));
        d.UntF("Opct", "#Prc", OpacityPct(e.Opacity()));
        d.UntF("Sz  ", "#Pxl", e.Size());
        Color(d, "Clr ", e.Color());
        if (fill == StrokeFillType::Gradient) {
            d.UntF("Angl", "#Ang", AngleDegrees(e.Angle()));
            d.Enum("Type", "GrdT", GradientForm(e.Gradient().get()));
            d.Bool("Rvrs", e.Invert());
            Gradient(d, "Grad", gradient);
        } else if (fill == StrokeFillType::Pattern) {
            d.UntF("Scl ", "#Prc", e.Scale() > 0 ? static_cast<double>(e.Scale()) : 100.0);
            Pattern(d, e.PatternId(), e.PatternName());
        }
    }
}

}  // namespace

std::string BlendKey(BlendMode mode) {
    static constexpr const char* Keys[] = {
        "Nrml", "Dslv", "Drkn", "Mltp", "CBrn", "LBrn", "DKrC", "Lghn", "Scrn", "CDdg", "LDdg", "LtCl", "Ovrl", "SftL",
        "HrdL", "VvdL", "LnrL", "PnLt", "HrdM", "Dffc", "Xclu", "Subt", "ClcD", "H   ", "Strt", "Clr ", "Lmns", "Nrml"};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < 28 ? Keys[i] : "Nrml";
}

std::vector<uint8_t> WriteLfx2Block(const Layer& layer) {
    PsdWriter w;
    Descriptor d(w);
    uint32_t written = 0;
    for (const auto& effect : layer.Effects)
        if (effect && Writes(effect->Kind())) ++written;
    w.WriteU32(0);
    w.WriteU32(16);
    d.ObjectBody("null", 2 + written);
    d.UntF("Scl ", "#Prc", 100.0);
    d.Bool("masterFXSwitch", true);
    for (const auto& effect : layer.Effects)
        if (effect && Writes(effect->Kind())) WriteEffect(d, *effect);
    return w.Take();
}

}  // namespace zamo::psd::PsdEffectsWriter
