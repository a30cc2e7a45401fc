/*
 * Turns a brush tip into JSON and back through one shared list of members. Write and Read each set
 * up a visitor, Writer or Reader, and VisitTip calls it with a name and a reference for each
 * setting. Overloads of Put or Get then choose the JSON form from the member's C++ type and go
 * back into VisitSection or VisitDynamic for nested records. Writing follows the visiting order,
 * while reading looks members up by name. The first bad value throws JsonError, so a caller of
 * Read gets a whole tip or none.
 */
#include "shell/brush/BrushTipJson.h"

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "core/Base64.h"

namespace zamo::BrushTipJson {

namespace {

// Each record's members once, in writing order; the same walk serves the
// writer (over const records) and the reader.
template <typename D, typename V>
void VisitDynamic(D& d, V& v) {
    // These strings are the stored names: after a rename, the value in an older file counts as
    // missing and the default stays, with no error. A member left out of the list is neither
    // written nor read.
    v("Curve", d.Curve);
    v("Jitter", d.Jitter);
    v("Control", d.Control);
    v("FadeSteps", d.FadeSteps);
    v("Minimum", d.Minimum);
}

// S is deduced as const when writing and as non-const when reading, so the branches compare the
// type with const removed. Only the branch for the given record is compiled, which lets each one
// name members the others lack.
template <typename S, typename V>
void VisitSection(S& s, V& v) {
    using T = std::remove_const_t<S>;
    if constexpr (std::is_same_v<T, BrushShapeDynamics>) {
        v("SizeDynamic", s.SizeDynamic);
        v("AngleDynamic", s.AngleDynamic);
        v("RoundnessDynamic", s.RoundnessDynamic);
        v("TiltScale", s.TiltScale);
        v("Enabled", s.Enabled);
        v("FlipXJitter", s.FlipXJitter);
        v("FlipYJitter", s.FlipYJitter);
        v("BrushProjection", s.BrushProjection);
    } else if constexpr (std::is_same_v<T, BrushScattering>) {
        v("ScatterDynamic", s.ScatterDynamic);
        v("CountDynamic", s.CountDynamic);
        v("Count", s.Count);
        v("Enabled", s.Enabled);
        v("BothAxes", s.BothAxes);
    } else if constexpr (std::is_same_v<T, BrushPattern>) {
        v("Pixels", s.Pixels);
        v("Kind", s.Kind);
        v("ProceduralStyle", s.ProceduralStyle);
        v("ProceduralSize", s.ProceduralSize);
        v("Seed", s.Seed);
        v("Width", s.Width);
        v("Height", s.Height);
    } else if constexpr (std::is_same_v<T, BrushTexture>) {
        // The pattern is a record of its own, so the visitor comes back to this function for it. A
        // bad width in it is reported as Tip.Texture.Pattern.Width.
        v("Pattern", s.Pattern);
        v("DepthDynamic", s.DepthDynamic);
        v("Scale", s.Scale);
        v("Brightness", s.Brightness);
        v("Contrast", s.Contrast);
        v("Mode", s.Mode);
        v("Depth", s.Depth);
        v("Enabled", s.Enabled);
        v("Invert", s.Invert);
        v("TextureEachTip", s.TextureEachTip);
    } else if constexpr (std::is_same_v<T, DualBrushSettings>) {
        v("TipMask", s.TipMask);
        v("Mode", s.Mode);
        v("Style", s.Style);
        v("TipMaskWidth", s.TipMaskWidth);
        v("TipMaskHeight", s.TipMaskHeight);
        v("Size", s.Size);
        v("Hardness", s.Hardness);
        v("Roundness", s.Roundness);
        v("Angle", s.Angle);
        v("Spacing", s.Spacing);
        v("Scatter", s.Scatter);
        v("Count", s.Count);
        v("Enabled", s.Enabled);
        v("BothAxes", s.BothAxes);
        v("Flip", s.Flip);
    } else if constexpr (std::is_same_v<T, BrushColorDynamics>) {
        v("ForegroundBackgroundDynamic", s.ForegroundBackgroundDynamic);
        v("HueJitter", s.HueJitter);
        v("SaturationJitter", s.SaturationJitter);
        v("BrightnessJitter", s.BrightnessJitter);
        v("Purity", s.Purity);
        v("Enabled", s.Enabled);
        v("ApplyPerTip", s.ApplyPerTip);
    } else if constexpr (std::is_same_v<T, BrushTransfer>) {
        v("OpacityDynamic", s.OpacityDynamic);
        v("FlowDynamic", s.FlowDynamic);
        v("WetnessDynamic", s.WetnessDynamic);
        v("MixDynamic", s.MixDynamic);
        v("Enabled", s.Enabled);
    } else if constexpr (std::is_same_v<T, BrushPose>) {
        v("TiltX", s.TiltX);
        v("TiltY", s.TiltY);
        v("Rotation", s.Rotation);
        v("Pressure", s.Pressure);
        v("Enabled", s.Enabled);
        v("OverrideTilt", s.OverrideTilt);
        v("OverrideRotation", s.OverrideRotation);
        v("OverridePressure", s.OverridePressure);
    } else if constexpr (std::is_same_v<T, BrushSmoothing>) {
        v("Amount", s.Amount);
        v("Enabled", s.Enabled);
        v("PulledString", s.PulledString);
        v("CatchUp", s.CatchUp);
        v("CatchUpOnEnd", s.CatchUpOnEnd);
        v("AdjustForZoom", s.AdjustForZoom);
    } else if constexpr (std::is_same_v<T, BrushSectionLocks>) {
        v("ShapeDynamics", s.ShapeDynamics);
        v("Scattering", s.Scattering);
        v("Texture", s.Texture);
        v("DualBrush", s.DualBrush);
        v("ColorDynamics", s.ColorDynamics);
        v("Transfer", s.Transfer);
        v("Pose", s.Pose);
        v("Noise", s.Noise);
        v("WetEdges", s.WetEdges);
        v("BuildUp", s.BuildUp);
        v("Smoothing", s.Smoothing);
        v("ProtectTexture", s.ProtectTexture);
    } else {
        // Stops the build when a record type without a branch arrives, instead of treating it as
        // mixer settings.
        static_assert(std::is_same_v<T, BrushMixerSettings>);
        v("Wet", s.Wet);
        v("Load", s.Load);
        v("Mix", s.Mix);
        v("Flow", s.Flow);
        v("SampleAllLayers", s.SampleAllLayers);
    }
}

// The order here fixes only the layout of the written text. A new setting needs one line here to
// be both saved and loaded, and a new kind of type also needs a Put and a Get that accept it.
template <typename Tip, typename V>
void VisitTip(Tip& t, V& v) {
    v("Style", t.Style);
    v("Size", t.Size);
    v("Opacity", t.Opacity);
    v("Hardness", t.Hardness);
    v("Spacing", t.Spacing);
    v("Jitter", t.Jitter);
    v("Scatter", t.Scatter);
    v("Angle", t.Angle);
    v("Roundness", t.Roundness);
    v("SprayParticleSize", t.SprayParticleSize);
    v("SprayDensity", t.SprayDensity);
    v("TipMask", t.TipMask);
    v("TipMaskWidth", t.TipMaskWidth);
    v("TipMaskHeight", t.TipMaskHeight);
    v("Flow", t.Flow);
    v("VariantAmount", t.VariantAmount);
    v("Density", t.Density);
    v("RotationRandom", t.RotationRandom);
    v("TimeSizeStart", t.TimeSizeStart);
    v("TimeSizeEnd", t.TimeSizeEnd);
    v("TimeAngleStart", t.TimeAngleStart);
    v("TimeAngleEnd", t.TimeAngleEnd);
    v("SmudgeRate", t.SmudgeRate);
    v("ColorRate", t.ColorRate);
    v("PaintThickness", t.PaintThickness);
    v("ImpastoDepth", t.ImpastoDepth);
    v("ImpastoAngle", t.ImpastoAngle);
    v("ImpastoAltitude", t.ImpastoAltitude);
    v("DepletionRate", t.DepletionRate);
    v("WetnessDeposit", t.WetnessDeposit);
    v("PickupRate", t.PickupRate);
    v("PigmentMix", t.PigmentMix);
    v("StreakPreservation", t.StreakPreservation);
    v("DryingHalfLife", t.DryingHalfLife);
    v("BlendMode", t.BlendMode);
    v("BuildUpRate", t.BuildUpRate);
    v("ColorVariant", t.ColorVariant);
    v("DrawingAngle", t.DrawingAngle);
    v("TimeEnabled", t.TimeEnabled);
    v("SpacingEnabled", t.SpacingEnabled);
    v("FlipX", t.FlipX);
    v("FlipY", t.FlipY);
    v("Aliased", t.Aliased);
    v("Square", t.Square);
    v("Noise", t.Noise);
    v("WetEdges", t.WetEdges);
    v("BuildUp", t.BuildUp);
    v("ProtectTexture", t.ProtectTexture);
    v("ShapeDynamics", t.ShapeDynamics);
    v("Scattering", t.Scattering);
    v("Texture", t.Texture);
    v("DualBrush", t.DualBrush);
    v("ColorDynamics", t.ColorDynamics);
    v("Transfer", t.Transfer);
    v("Pose", t.Pose);
    v("Smoothing", t.Smoothing);
    v("Locks", t.Locks);
    v("Mixer", t.Mixer);
}

// The highest defined value of each enumeration the tip stores.
template <typename E>
constexpr int32_t LastValue() {
    // Reader accepts 0 up to this value, so an enumerator added after the last one is refused on
    // reading until its branch is raised. For BlendMode, 27 loads and 28 throws.
    if constexpr (std::is_same_v<E, BrushStyle>) return static_cast<int32_t>(BrushStyle::FlatBrush);
    if constexpr (std::is_same_v<E, BrushMaskMode>) return static_cast<int32_t>(BrushMaskMode::Height);
    if constexpr (std::is_same_v<E, zamo::BlendMode>) return 27;
}

// Visitor that emits one key and one value per call. For their exact types the non-template Put
// overloads win over the templates, which keeps byte vectors, curves and dynamics from being taken
// for sections.
struct Writer {
    JsonWriter& w;

    template <typename T>
    void operator()(const char* name, const T& value) {
        w.Key(name);
        Put(value);
    }

    // JSON has no form for infinity or NaN, and Reader refuses non-finite numbers. Such a setting
    // is saved as 0, so the rest of the tip can still be written and loaded.
    void Put(float v) { w.Float(std::isfinite(v) ? v : 0.0f); }
    void Put(int32_t v) { w.Int(v); }
    void Put(bool v) { w.Bool(v); }
    void Put(const std::vector<uint8_t>& bytes) { w.String(Base64Encode(bytes)); }
    void Put(const BrushResponseCurve& curve) {
        // Points go out in the curve's own order; a curve without points gives an empty array.
        w.StartArray();
        for (const BrushCurvePoint& p : curve.Points()) {
            w.StartObject();
            w.Key("X").Float(p.X);
            w.Key("Y").Float(p.Y);
            w.EndObject();
        }
        w.EndArray();
    }
    void Put(const BrushDynamic& d) {
        // The braces are written here because the visit emits only keys and values.
        w.StartObject();
        VisitDynamic(d, *this);
        w.EndObject();
    }
    // The file holds the number, not the name, so renumbering an enumeration changes the meaning
    // of tips already saved.
    template <typename E>
    requires std::is_enum_v<E>
    void Put(E v) { w.Int(static_cast<int32_t>(v)); }
    template <typename S>
    requires std::is_class_v<S>
    void Put(const S& section) {
        w.StartObject();
        VisitSection(section, *this);
        w.EndObject();
    }
    // S may be a section or the byte vector: the inner Put goes through overload choice again, so
    // shared bytes still become Base64 text. An absent one is written as null, which keeps it
    // apart from an empty one.
    template <typename S>
    void Put(const std::shared_ptr<const S>& section) {
        if (section)
            Put(*section);
        else
            w.Null();
    }
};

// Visitor for one JSON object. It keeps a reference, so the parsed value must outlive it; path is
// the dotted name of that object and is used for errors.
struct Reader {
    const JsonValue& object;
    std::string path;

    // Static, so Read can call it before a Reader exists. It does not return, which is why callers
    // use the value straight after their check. A bad size gives "The value at Tip.Size is not a
    // finite number."
    [[noreturn]] static void Fail(const std::string& at, const char* what) {
        throw JsonError(std::string("The value at ") + at + " is not " + what + ".", at);
    }

    template <typename T>
    void operator()(const char* name, T& value) {
        // Only an absent member is skipped. One present as null goes on to Get, where a bool
        // refuses it and a shared section becomes null.
        const JsonValue* member = object.FindLast(name);
        if (member != nullptr) Get(*member, path + "." + name, value);
    }

    static void Get(const JsonValue& v, const std::string& at, float& out) {
        const std::optional<float> f = v.TryGetFloat();
        if (!f || !std::isfinite(*f)) Fail(at, "a finite number");
        out = *f;
    }
    static void Get(const JsonValue& v, const std::string& at, int32_t& out) {
        const std::optional<int32_t> i = v.TryGetInt32();
        if (!i) Fail(at, "a 32-bit integer");
        out = *i;
    }
    static void Get(const JsonValue& v, const std::string& at, bool& out) {
        if (!v.IsBool()) Fail(at, "true or false");
        out = v.GetBool();
    }
    static void Get(const JsonValue& v, const std::string& at, std::vector<uint8_t>& out) {
        if (!v.IsString()) Fail(at, "Base64 text");
        std::optional<std::vector<uint8_t>> bytes = Base64Decode(v.GetString());
        if (!bytes) Fail(at, "Base64 text");
        out = std::move(*bytes);
    }
    static void Get(const JsonValue& v, const std::string& at, BrushResponseCurve& out) {
        // The count is tested before any point is built; a list of exactly MaxPoints is still
        // accepted.
        if (!v.IsArray() || v.Items().size() > BrushResponseCurve::MaxPoints) Fail(at, "a list of curve points");
        std::vector<BrushCurvePoint> points;
        for (const JsonValue& item : v.Items()) {
            if (!item.IsObject()) Fail(at, "a list of curve points");
            BrushCurvePoint point;
            // Points carry no index in the path, so a bad X in the first or the last one reads the
            // same, as in Tip.ShapeDynamics.SizeDynamic.Curve.X. A point without X or Y keeps that
            // coordinate's default.
            Reader r{item, at};
            r("X", point.X);
            r("Y", point.Y);
            points.push_back(point);
        }
        out = BrushResponseCurve(std::move(points));
    }
    static void Get(const JsonValue& v, const std::string& at, BrushDynamic& out) {
        if (!v.IsObject()) Fail(at, "an object");
        Reader r{v, at};
        VisitDynamic(out, r);
    }
    template <typename E>
    requires std::is_enum_v<E>
    static void Get(const JsonValue& v, const std::string& at, E& out) {
        const std::optional<int32_t> i = v.TryGetInt32();
        // The range is tested on the integer before the cast, so an undefined value does not reach
        // the tip.
        if (!i || *i < 0 || *i > LastValue<E>()) Fail(at, "a defined enumeration value");
        out = static_cast<E>(*i);
    }
    template <typename S>
    requires std::is_class_v<S>
    static void Get(const JsonValue& v, const std::string& at, S& out) {
        if (!v.IsObject()) Fail(at, "an object");
        Reader r{v, at};
        VisitSection(out, r);
    }
    template <typename S>
    static void Get(const JsonValue& v, const std::string& at, std::shared_ptr<const S>& out) {
        if (v.IsNull()) {
            out = nullptr;
            return;
        }
        // Filled while still mutable, then stored as a pointer to const. The new S supplies
        // defaults for members the file lacks, and out keeps its old pointer if Get throws.
        auto section = std::make_shared<S>();
        Get(v, at, *section);
        out = std::move(section);
    }
};

}  // namespace

void Write(JsonWriter& writer, const BrushTip& tip) {
    // Writes a complete value, so the writer must stand where a value may go, such as after a key.
    Writer w{writer};
    writer.StartObject();
    VisitTip(tip, w);
    writer.EndObject();
}

BrushTip Read(const JsonValue& value, const std::string& path) {
    // Tested here because Reader looks members up without checking that it was given an object.
    if (!value.IsObject()) Reader::Fail(path, "an object");
    BrushTip tip;
    Reader r{value, path};
    VisitTip(tip, r);
    return tip;
}

}  // namespace zamo::BrushTipJson
