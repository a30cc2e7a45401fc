#include "io/native/LayerEffectJson.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Numerics.h"
#include "document/BlendModes.h"
#include "document/StyleLabels.h"
#include "io/native/LayerStyleJson.h"

namespace zamo::NativeJson {

namespace {

// Every property but Kind, Enabled and the two contours, with its key.
template <typename Visit>
void VisitProperties(Visit&& visit) {
    visit("blend_mode", &LayerEffect::BlendMode, &LayerEffect::SetBlendMode);
    visit("color", &LayerEffect::Color, &LayerEffect::SetColor);
    visit("opacity", &LayerEffect::Opacity, &LayerEffect::SetOpacity);
    visit("angle", &LayerEffect::Angle, &LayerEffect::SetAngle);
    visit("distance", &LayerEffect::Distance, &LayerEffect::SetDistance);
    visit("spread", &LayerEffect::Spread, &LayerEffect::SetSpread);
    visit("size", &LayerEffect::Size, &LayerEffect::SetSize);
    visit("noise", &LayerEffect::Noise, &LayerEffect::SetNoise);
    visit("choke", &LayerEffect::Choke, &LayerEffect::SetChoke);
    visit("source", &LayerEffect::Source, &LayerEffect::SetSource);
    visit("style", &LayerEffect::Style, &LayerEffect::SetStyle);
    visit("technique", &LayerEffect::Technique, &LayerEffect::SetTechnique);
    visit("depth", &LayerEffect::Depth, &LayerEffect::SetDepth);
    visit("light_x", &LayerEffect::LightX, &LayerEffect::SetLightX);
    visit("light_y", &LayerEffect::LightY, &LayerEffect::SetLightY);
    visit("light_z", &LayerEffect::LightZ, &LayerEffect::SetLightZ);
    visit("direction", &LayerEffect::Direction, &LayerEffect::SetDirection);
    visit("soften", &LayerEffect::Soften, &LayerEffect::SetSoften);
    visit("altitude", &LayerEffect::Altitude, &LayerEffect::SetAltitude);
    visit("highlight_blend", &LayerEffect::HighlightBlend, &LayerEffect::SetHighlightBlend);
    visit("highlight_color", &LayerEffect::HighlightColor, &LayerEffect::SetHighlightColor);
    visit("highlight_opacity", &LayerEffect::HighlightOpacity, &LayerEffect::SetHighlightOpacity);
    visit("shadow_blend", &LayerEffect::ShadowBlend, &LayerEffect::SetShadowBlend);
    visit("shadow_color", &LayerEffect::ShadowColor, &LayerEffect::SetShadowColor);
    visit("shadow_opacity", &LayerEffect::ShadowOpacity, &LayerEffect::SetShadowOpacity);
    visit("invert", &LayerEffect::Invert, &LayerEffect::SetInvert);
    visit("gradient", &LayerEffect::Gradient, &LayerEffect::SetGradient);
    visit("pattern_id", &LayerEffect::PatternId, &LayerEffect::SetPatternId);
    visit("scale", &LayerEffect::Scale, &LayerEffect::SetScale);
    visit("pattern_name", &LayerEffect::PatternName, &LayerEffect::SetPatternName);
    visit("pattern_source", &LayerEffect::PatternSource, &LayerEffect::SetPatternSource);
    visit("position", &LayerEffect::Position, &LayerEffect::SetPosition);
    visit("fill_type", &LayerEffect::FillType, &LayerEffect::SetFillType);
    visit("use_texture", &LayerEffect::UseTexture, &LayerEffect::SetUseTexture);
    visit("texture_invert", &LayerEffect::TextureInvert, &LayerEffect::SetTextureInvert);
    visit("texture_align", &LayerEffect::TextureAlign, &LayerEffect::SetTextureAlign);
    visit("texture_scale", &LayerEffect::TextureScale, &LayerEffect::SetTextureScale);
    visit("texture_depth", &LayerEffect::TextureDepth, &LayerEffect::SetTextureDepth);
    visit("texture_pattern_id", &LayerEffect::TexturePatternId, &LayerEffect::SetTexturePatternId);
    visit("texture_pattern_name", &LayerEffect::TexturePatternName, &LayerEffect::SetTexturePatternName);
    visit("texture_source", &LayerEffect::TextureSource, &LayerEffect::SetTextureSource);
    visit("range", &LayerEffect::Range, &LayerEffect::SetRange);
    visit("krita_glow", &LayerEffect::KritaGlow, &LayerEffect::SetKritaGlow);
    visit("krita_bevel", &LayerEffect::KritaBevel, &LayerEffect::SetKritaBevel);
    visit("jitter", &LayerEffect::Jitter, &LayerEffect::SetJitter);
    visit("anti_alias", &LayerEffect::AntiAlias, &LayerEffect::SetAntiAlias);
    visit("anti_alias_gloss", &LayerEffect::AntiAliasGloss, &LayerEffect::SetAntiAliasGloss);
    visit("knock_out", &LayerEffect::KnockOut, &LayerEffect::SetKnockOut);
    visit("dither", &LayerEffect::Dither, &LayerEffect::SetDither);
    visit("use_shape", &LayerEffect::UseShape, &LayerEffect::SetUseShape);
    visit("align_with_layer", &LayerEffect::AlignWithLayer, &LayerEffect::SetAlignWithLayer);
    visit("use_global_light", &LayerEffect::UseGlobalLight, &LayerEffect::SetUseGlobalLight);
    visit("offset_horizontal", &LayerEffect::OffsetHorizontal, &LayerEffect::SetOffsetHorizontal);
    visit("offset_vertical", &LayerEffect::OffsetVertical, &LayerEffect::SetOffsetVertical);
}

using KeyList = std::vector<std::string_view>;

struct KindKeys {
    std::string_view kind;
    KeyList keys;
};

// The keys each kind writes after "enabled", in order; other kinds write
// none of their own.
const KeyList& KeysOf(std::string_view kind) {
    static const std::vector<KindKeys> table = {
        {"DropShadow", {"blend_mode", "color", "opacity", "angle", "distance", "spread", "size", "noise", "contour"}},
        {"InnerShadow", {"blend_mode", "color", "opacity", "angle", "distance", "choke", "size", "noise", "contour"}},
        {"OuterGlow", {"blend_mode", "color", "opacity", "spread", "size", "noise", "contour"}},
        {"InnerGlow", {"blend_mode", "color", "opacity", "choke", "size", "noise", "contour", "source"}},
        {"BevelEmboss",
         {"style", "technique", "depth", "direction", "size", "soften", "angle", "altitude", "highlight_blend",
          "highlight_color", "highlight_opacity", "shadow_blend", "shadow_color", "shadow_opacity", "contour"}},
        {"Satin", {"blend_mode", "color", "opacity", "angle", "distance", "size", "invert", "contour"}},
        {"ColorOverlay", {"blend_mode", "color", "opacity"}},
        {"GradientOverlay", {"blend_mode", "opacity", "angle", "scale", "gradient"}},
        {"PatternOverlay", {"blend_mode", "opacity", "scale", "pattern_id"}},
        {"Stroke", {"position", "fill_type", "blend_mode", "opacity", "size", "color"}},
        {"Extrude3D", {"depth", "angle", "light_x", "light_y", "light_z", "color", "opacity"}},
    };
    static const KeyList none;
    for (const KindKeys& row : table)
        if (row.kind == kind) return row.keys;
    return none;
}

bool Contains(const KeyList& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

template <typename E>
constexpr int32_t ChoiceCount = 0;
template <>
constexpr int32_t ChoiceCount<BevelStyle> = 5;
template <>
constexpr int32_t ChoiceCount<Technique> = 3;
template <>
constexpr int32_t ChoiceCount<Direction> = 2;
template <>
constexpr int32_t ChoiceCount<StrokePosition> = 3;
template <>
constexpr int32_t ChoiceCount<StrokeFillType> = 3;

template <typename E>
std::string ChoiceText(E value) {
    const auto n = static_cast<int32_t>(value);
    if (n >= 0 && n < ChoiceCount<E>) return std::string(StyleLabels::Name(value));
    return std::to_string(n);
}

// A member name (exact case) or a decimal number; nothing otherwise.
template <typename E>
std::optional<E> ParseChoice(std::string_view text) {
    for (int32_t n = 0; n < ChoiceCount<E>; ++n)
        if (StyleLabels::Name(static_cast<E>(n)) == text) return static_cast<E>(n);
    int32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return static_cast<E>(n);
}

const LayerEffect& NewEffect() {
    static const LayerEffect effect;
    return effect;
}

template <typename T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return NanEquals(a, b);
    else if constexpr (std::is_same_v<T, PixelSourcePtr>)
        return a == b || (a && b && *a == *b);
    else
        return a == b;
}

void WritePixelSource(JsonWriter& w, const EffectPixelSource& source) {
    w.StartObject();
    w.Key("width").UInt(source.Width);
    w.Key("height").UInt(source.Height);
    // Samples can be large: Base64 keeps them compact, and the style readers
    // take Base64 wherever they take byte arrays.
    w.Key("samples");
    WriteBase64(w, source.Samples);
    w.EndObject();
}

PixelSourcePtr ReadPixelSource(const JsonValue& v, const JsonPath& path) {
    EffectPixelSource source;
    if (const JsonValue* width = v.FindLast("width"))
        source.Width = ReadInteger<uint32_t>(*width, path.Member("width"));
    if (const JsonValue* height = v.FindLast("height"))
        source.Height = ReadInteger<uint32_t>(*height, path.Member("height"));
    if (const JsonValue* samples = v.FindLast("samples"))
        source.Samples = ReadByteNumbers(*samples, path.Member("samples")).value_or(std::vector<uint8_t>{});
    return std::make_shared<const EffectPixelSource>(std::move(source));
}

template <typename T>
void WriteProperty(JsonWriter& w, const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        WriteCompactFloat(w, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.Bool(value);
    } else if constexpr (std::is_same_v<T, Rgba>) {
        WriteByteNumbers(w, value);
    } else if constexpr (std::is_same_v<T, BlendMode>) {
        w.String(BlendModes::Label(value));
    } else if constexpr (std::is_enum_v<T>) {
        w.String(ChoiceText(value));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        w.UInt(static_cast<uint32_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.String(value);
    } else if constexpr (std::is_same_v<T, GradientPtr>) {
        if (value)
            WriteGradient(w, *value);
        else
            w.Null();
    } else {
        static_assert(std::is_same_v<T, PixelSourcePtr>);
        if (value)
            WritePixelSource(w, *value);
        else
            w.Null();
    }
}

// Each element an integer of the 32-bit range, kept as its low eight bits.
Rgba ReadEffectColor(const std::vector<JsonValue>& items, std::string_view key) {
    Rgba color{};
    for (size_t i = 0; i < color.size(); ++i) {
        auto n = items[i].TryGetInt32();
        if (!n)
            throw FormatError("The layer effect colour \"" + std::string(key) +
                              "\" holds a value that is not a 32-bit integer.");
        color[i] = static_cast<uint8_t>(*n);
    }
    return color;
}

// Sets the property from the body's key when it holds the expected kind of
// value; leaves it otherwise.
template <typename T, typename Set>
void ReadProperty(LayerEffect& effect, const JsonValue& body, const JsonPath& path, std::string_view key, Set set) {
    const JsonValue* v = body.FindLast(key);
    if (v == nullptr) return;
    if constexpr (std::is_same_v<T, float>) {
        if (auto f = NarrowedFloat(*v)) (effect.*set)(*f);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v->IsBool()) (effect.*set)(v->GetBool());
    } else if constexpr (std::is_same_v<T, Rgba>) {
        if (v->IsArray() && v->Items().size() == 4) (effect.*set)(ReadEffectColor(v->Items(), key));
    } else if constexpr (std::is_same_v<T, BlendMode>) {
        if (v->IsString()) (effect.*set)(BlendModes::ModeFromLabel(v->GetString()));
    } else if constexpr (std::is_enum_v<T>) {
        if (!v->IsString()) return;
        if (auto choice = ParseChoice<T>(v->GetString())) (effect.*set)(*choice);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (!v->IsNumber()) return;
        auto n = v->TryGetInt64();
        if (!n) throw FormatError("The layer effect key \"source\" holds a value that is not a 64-bit integer.");
        (effect.*set)(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*n))));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v->IsString()) (effect.*set)(v->GetString());
    } else if constexpr (std::is_same_v<T, GradientPtr>) {
        if (v->IsObject()) (effect.*set)(ReadGradient(*v, path.Member(key)));
    } else if constexpr (std::is_same_v<T, ContourPtr>) {
        if (v->IsObject()) (effect.*set)(ReadContour(*v, path.Member(key)));
    } else {
        static_assert(std::is_same_v<T, PixelSourcePtr>);
        if (v->IsObject()) (effect.*set)(ReadPixelSource(*v, path.Member(key)));
    }
}

void WriteContourValue(JsonWriter& w, const ContourPtr& contour) {
    if (contour)
        WriteContour(w, *contour);
    else
        w.Null();
}

}  // namespace

void WriteEffect(JsonWriter& w, const LayerEffect& effect) {
    const bool bevel = effect.Kind() == "BevelEmboss";
    const KeyList& rowKeys = KeysOf(effect.Kind());
    w.StartObject();
    w.Key(effect.Kind());
    w.StartObject();
    w.Key("enabled").Bool(effect.Enabled());
    for (std::string_view rowKey : rowKeys) {
        w.Key(rowKey);
        if (rowKey == "contour") {
            WriteContourValue(w, bevel ? effect.GlossContour() : effect.Contour());
            continue;
        }
        VisitProperties([&](std::string_view key, auto get, auto) {
            if (key == rowKey) WriteProperty(w, (effect.*get)());
        });
    }
    VisitProperties([&](std::string_view key, auto get, auto) {
        if (Contains(rowKeys, key) || SameValue((effect.*get)(), (NewEffect().*get)())) return;
        w.Key(key);
        WriteProperty(w, (effect.*get)());
    });
    const ContourPtr& other = bevel ? effect.Contour() : effect.GlossContour();
    if (!bevel && effect.Contour() && !Contains(rowKeys, "contour")) {
        w.Key("contour");
        WriteContour(w, *effect.Contour());
    }
    if (other) {
        w.Key(bevel ? "plain_contour" : "gloss_contour");
        WriteContour(w, *other);
    }
    w.EndObject();
    w.EndObject();
}

std::shared_ptr<LayerEffect> ReadEffect(const JsonValue& v, const JsonPath& path) {
    if (!v.IsObject()) path.Fail(v, "Expected externally-tagged effect object");
    if (v.Members().empty()) path.Fail(v, "Unknown LayerEffect variant");
    const JsonMember& tagged = v.Members().front();
    const JsonPath bodyPath = path.Member(tagged.Key);
    const JsonValue& body = tagged.Value;
    if (!body.IsObject()) bodyPath.Fail(body, "Expected an object for the layer effect's payload");

    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(tagged.Key);
    ReadProperty<bool>(*effect, body, bodyPath, "enabled", &LayerEffect::SetEnabled);
    VisitProperties([&](std::string_view key, auto get, auto set) {
        using T = std::decay_t<decltype((effect.get()->*get)())>;
        ReadProperty<T>(*effect, body, bodyPath, key, set);
    });
    const bool bevel = tagged.Key == "BevelEmboss";
    ReadProperty<ContourPtr>(*effect, body, bodyPath, "contour",
                             bevel ? &LayerEffect::SetGlossContour : &LayerEffect::SetContour);
    ReadProperty<ContourPtr>(*effect, body, bodyPath, bevel ? "plain_contour" : "gloss_contour",
                             bevel ? &LayerEffect::SetContour : &LayerEffect::SetGlossContour);
    return effect;
}

}  // namespace zamo::NativeJson
