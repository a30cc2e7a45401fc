/*
 * Turns the parsed contents of an ABR file into application brush presets, together with a list of
 * warnings about whatever could not be carried over. ImportAbr reads and parses the file, then
 * MapFile picks one of three routes: legacy brushes, modern presets with descriptors, or bare
 * samples. Each route walks its list by index, fills a BrushTip per entry and wraps it in a
 * BrushPreset. The small lookup helpers treat a missing key, a wrong item kind and a null
 * descriptor alike, so the mapping code can chain them and apply its own default. Warnings are
 * labelled from the mapper's current name and index, so both must be set before any step that may
 * warn.
 */
#include "io/abr/AbrMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <unordered_set>

#include "core/Errors.h"
#include "core/Files.h"
#include "io/abr/AbrTipRaster.h"

namespace zamo::abr {
namespace {

using psd::DescriptorStructure;

// Top-level preset keys that raise no "unknown descriptor key" warning. Being listed only silences
// that warning; it does not mean the mapper reads the key. Comparison is exact, so the padding
// blanks in keys such as "Nm  " and "H   " count.
constexpr std::string_view KnownKeyList[] = {"Nm  ",
                                             "Brsh",
                                             "useTipDynamics",
                                             "flipX",
                                             "flipY",
                                             "brushProjection",
                                             "minimumDiameter",
                                             "minimumRoundness",
                                             "tiltScale",
                                             "szVr",
                                             "angleDynamics",
                                             "roundnessDynamics",
                                             "useScatter",
                                             "Spcn",
                                             "Cnt ",
                                             "bothAxes",
                                             "countDynamics",
                                             "scatterDynamics",
                                             "dualBrush",
                                             "brushGroup",
                                             "useTexture",
                                             "TxtC",
                                             "interpretation",
                                             "textureBlendMode",
                                             "textureDepth",
                                             "minimumDepth",
                                             "textureDepthDynamics",
                                             "Txtr",
                                             "textureScale",
                                             "InvT",
                                             "protectTexture",
                                             "textureBrightness",
                                             "textureContrast",
                                             "usePaintDynamics",
                                             "prVr",
                                             "opVr",
                                             "wtVr",
                                             "mxVr",
                                             "useColorDynamics",
                                             "clVr",
                                             "H   ",
                                             "Strt",
                                             "Brgh",
                                             "purity",
                                             "colorDynamicsPerTip",
                                             "Wtdg",
                                             "Nose",
                                             "Rpt ",
                                             "useLegacy",
                                             "useBrushPose",
                                             "overridePoseAngle",
                                             "overridePoseTiltX",
                                             "overridePoseTiltY",
                                             "overridePosePressure",
                                             "brushPosePressure",
                                             "brushPoseTiltX",
                                             "brushPoseTiltY",
                                             "brushPoseAngle",
                                             "toolOptions",
                                             "usePressureOverridesFlow",
                                             "useBrushSize"};

// Built once, on the first call. The views point at string literals, so they stay valid for the
// life of the program.
const std::unordered_set<std::string_view>& KnownKeys() {
    static const std::unordered_set<std::string_view> keys(std::begin(KnownKeyList), std::end(KnownKeyList));
    return keys;
}

// Strips ASCII white space at both ends; text that is blank throughout gives "". NUL is not in the
// set, so text that may carry NULs has to go through TrimNul first.
std::string TrimBlank(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1));
}

// Removes NULs at the end and, if asked, at the start; those in the middle stay. The tests against
// first and last keep text made only of NULs from running past the range, and the result is then
// "".
std::string TrimNul(std::string_view text, bool leading) {
    size_t first = 0, last = text.size();
    if (leading)
        while (first < last && text[first] == '\0') ++first;
    while (last > first && text[last - 1] == '\0') --last;
    return std::string(text.substr(first, last - first));
}

// The text of a text item, trailing NULs removed; nothing for other kinds.
std::optional<std::string> Text(const DescriptorStructure& d, std::string_view key) {
    const std::string* text = d.Get<std::string>(key);
    if (!text) return std::nullopt;
    return TrimNul(*text, false);
}

// Strips NULs from both ends. A missing item and an empty one both come back as "", which the
// sample and pattern lookups treat as "no id given".
std::string TextTrimmedOfNuls(const DescriptorStructure* d, std::string_view key) {
    if (!d) return "";
    const std::string* text = d->Get<std::string>(key);
    return text ? TrimNul(*text, true) : "";
}

// Copies the enum value into a string without trailing NULs, so that it can equal a key of the
// blend mode tables.
std::optional<std::string> EnumText(const DescriptorStructure& d, std::string_view key) {
    const auto* e = d.Get<psd::EnumeratedDescriptor>(key);
    if (!e) return std::nullopt;
    return TrimNul(std::string(e->Enum.begin(), e->Enum.end()), false);
}

// Accepts any of four numeric item kinds, since a number may be stored as a plain double, a value
// with a unit, or a 32-bit or large integer. The unit is ignored, so callers must know the scale
// of each key.
std::optional<double> Num(const DescriptorStructure* d, std::string_view key) {
    if (!d) return std::nullopt;
    const psd::DescriptorField* field = d->Find(key);
    if (!field) return std::nullopt;
    double value = 0;
    if (const auto* v = field->As<double>()) {
        value = *v;
    } else if (const auto* u = field->As<psd::UnitFloatStructure>()) {
        value = u->Value;
    } else if (const auto* i = field->As<int32_t>()) {
        value = *i;
    } else if (const auto* l = field->As<psd::FieldLargeInteger>()) {
        value = static_cast<double>(l->Value);
    } else {
        return std::nullopt;
    }
    // An infinity or NaN counts as absent, which lets the caller's default apply and keeps such
    // values out of the later clamps and integer casts.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Clamps before narrowing, because a double beyond the float range has no defined float value. NaN
// needs its own test, as std::clamp would hand it back unchanged.
float ToFiniteFloat(double value) {
    if (std::isnan(value)) return 0.0f;
    constexpr double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// Converts a percentage to a fraction, so 25 becomes 0.25. The result is not limited to 0..1:
// callers clamp it to the range their setting allows.
std::optional<float> Pct(const DescriptorStructure* d, std::string_view key) {
    const auto n = Num(d, key);
    if (!n) return std::nullopt;
    return ToFiniteFloat(*n / 100.0);
}

// Accepts boolean items only; an integer 1 yields nothing rather than true.
std::optional<bool> Bool(const DescriptorStructure* d, std::string_view key) {
    if (!d) return std::nullopt;
    const bool* value = d->Get<bool>(key);
    if (!value) return std::nullopt;
    return *value;
}

// The fallback covers a null descriptor, a missing key and an item of another kind; a stored false
// is returned as false.
bool BoolOr(const DescriptorStructure* d, std::string_view key, bool fallback = false) {
    return Bool(d, key).value_or(fallback);
}

float NumF(const DescriptorStructure* d, std::string_view key) {
    const auto n = Num(d, key);
    return n ? ToFiniteFloat(*n) : 0.0f;
}

float PctF(const DescriptorStructure* d, std::string_view key) { return Pct(d, key).value_or(0.0f); }

// Returns a nested descriptor, or null when it is absent or empty. The pointer is borrowed from
// the parent, so it is good only while the parsed file data lives and stays unchanged.
const DescriptorStructure* Child(const DescriptorStructure* d, std::string_view key) {
    if (!d) return nullptr;
    const auto* item = d->Get<psd::FieldDescriptor>(key);
    return item && item->Value ? item->Value.get() : nullptr;
}

constexpr float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// What mapping one modern preset gives. While Mapped is false the caller drops the preset with a
// warning. The pressure flags travel beside the tip because they belong on the preset.
struct MapResult {
    bool Mapped = false;
    BrushTip Tip;
    bool PressureSize = false;
    bool PressureOpacity = false;
    bool PressureFlow = false;
};

// Holds the state of one mapping run. It keeps a reference to the file data, which must outlive
// it, and copies the set name.
class Mapper {
public:
    Mapper(const AbrFileData& file, std::string_view setName) : file_(file), setName_(setName) {}

    // Moves the warnings out, so call it once, after the mapping. Coming from a set, they are free
    // of duplicates and sorted by text, not by brush order.
    std::set<std::string> TakeWarnings() { return std::move(warnings_); }

    // Maps version 1 and 2 brushes, whose tip is either computed from numbers or a sampled mask. A
    // name that is blank after trimming is replaced by a generated one.
    void MapLegacy(std::vector<BrushPreset>& out) {
        for (size_t i = 0; i < file_.LegacyBrushes.size(); ++i) {
            const AbrLegacyBrush& brush = file_.LegacyBrushes[i];
            index_ = i + 1;
            // A stored spacing of 0 stands for the default of 25 percent; other values are plain
            // percentages, so 30 becomes 0.3.
            const float spacing = brush.SpacingPct == 0 ? 0.25f : static_cast<float>(brush.SpacingPct) / 100.0f;
            std::string name = TrimBlank(brush.Name);
            BrushTip tip;
            std::string fallback;
            if (const auto* computed = std::get_if<AbrComputedTip>(&brush.Tip)) {
                const float hardness = std::clamp(static_cast<float>(computed->HardnessPct) / 100.0f, 0.0f, 1.0f);
                // The floor of 0.01 keeps a stored roundness of 0 from producing a tip with no
                // height at all.
                const float roundness = std::clamp(static_cast<float>(computed->RoundnessPct) / 100.0f, 0.01f, 1.0f);
                tip.Style = BrushStyle::Round;
                tip.Size = static_cast<float>(std::max(computed->Diameter, 1));
                tip.Hardness = hardness;
                tip.Angle = Radians(static_cast<float>(computed->AngleDeg));
                tip.Roundness = roundness;
                tip.Spacing = spacing;
                // The name is built from the clamped fractions, not the stored percentages,
                // because LegacyComputedName compares them with 0.9 and 0.5.
                fallback = AbrMap::LegacyComputedName(computed->Diameter, roundness, hardness);
            } else {
                // The reader keeps computed and sampled tips only; other payloads were warned about there.
                const auto* sampled = std::get_if<AbrSampledTip>(&brush.Tip);
                fallback = "Sampled Brush " + std::to_string(i + 1);
                // Set ahead of the usual place below, because both the empty-data check and
                // ApplySample can warn and would otherwise name the previous brush.
                current_ = name.empty() ? fallback : name;
                if (sampled->Sample.Data.empty()) {
                    Warn("sampled tip", "file has no sample data; brush skipped");
                    // Skipping does not renumber the rest: ids and generated names come from the
                    // position in the file, not from the number of presets already added.
                    continue;
                }
                ApplySample(tip, sampled->Sample, false);
                // The file stores whether edges are smoothed, the tip whether they are hard, hence
                // the negation.
                tip.Aliased = !brush.AntiAlias;
                tip.Spacing = spacing;
            }
            const std::string presetName = name.empty() ? fallback : name;
            current_ = presetName;
            out.push_back(MakePreset(i, presetName, std::move(tip)));
        }
    }

    // Handles a file that carries masks but neither legacy brushes nor presets: each sample with
    // data becomes a preset with default settings. If the second of three samples is empty, the
    // results are "Sampled Brush 1" and "Sampled Brush 3".
    void MapSamplesWithoutSettings(std::vector<BrushPreset>& out) {
        for (size_t i = 0; i < file_.Samples.size(); ++i) {
            index_ = i + 1;
            const std::string name = "Sampled Brush " + std::to_string(i + 1);
            current_ = name;
            const AbrSample& sample = file_.Samples[i];
            if (sample.Data.empty()) {
                Warn("sampled tip", "file has no sample data; brush skipped");
                continue;
            }
            BrushTip tip;
            ApplySample(tip, sample, false);
            tip.Spacing = 0.25f;
            out.push_back(MakePreset(i, name, std::move(tip)));
        }
    }

    // Maps presets that may come with a descriptor, a sample id and a group path, matched by
    // position across parallel lists. The descriptor and group lists may be shorter than the
    // preset list, so each is checked against the index before use.
    void MapModernPresets(std::vector<BrushPreset>& out) {
        for (size_t i = 0; i < file_.Presets.size(); ++i) {
            index_ = i + 1;
            const AbrPreset& preset = file_.Presets[i];
            const DescriptorStructure* descriptor =
                i < file_.PresetDescriptors.size() ? &file_.PresetDescriptors[i] : nullptr;
            // The name is taken from the descriptor, then the parsed preset, then its position,
            // moving on whenever the text is blank. Text removes the trailing NULs before
            // TrimBlank runs; in the other order, blanks in front of a NUL would survive.
            std::string name = descriptor ? TrimBlank(Text(*descriptor, "Nm  ").value_or("")) : "";
            if (name.empty()) name = TrimBlank(preset.Name);
            if (name.empty()) name = "Brush " + std::to_string(i + 1);
            current_ = name;
            MapResult result = descriptor ? MapPreset(*descriptor) : FallbackPreset(preset);
            if (!result.Mapped) {
                // Reached when a preset needs a sample that FindSample cannot supply, from either
                // the descriptor route or the fallback route.
                Warn("sampled tip", "referenced sample is missing from the file; preset skipped");
                continue;
            }
            // This moves the tip out of the result, so the lines below read tip values from
            // mapped.Tip. The pressure flags are separate members and can still be read from the
            // result.
            BrushPreset mapped = MakePreset(i, name, std::move(result.Tip));
            mapped.PressureSizeOverride = result.PressureSize;
            mapped.PressureOpacityOverride = result.PressureOpacity;
            mapped.PressureFlowOverride = result.PressureFlow;
            mapped.Jitter = mapped.Tip.Jitter;
            // The tip holds rotation randomness as a fraction and the preset holds degrees, so 0.5
            // becomes 90.
            mapped.RotationJitter = mapped.Tip.RotationRandom * 180.0f;
            // A file without a hierarchy has no group paths, and the folder then keeps its
            // default.
            if (i < file_.GroupPaths.size()) mapped.Folder = SplitFolder(file_.GroupPaths[i]);
            out.push_back(std::move(mapped));
        }
    }

private:
    // Builds lines such as "Ink" (#3): sampled tip: message, with the name in quotes. Because the
    // set drops equal lines, a repeated problem in one brush is reported once.
    void Warn(std::string_view field, std::string_view message) {
        warnings_.insert("\"" + current_ + "\" (#" + std::to_string(index_) + "): " + std::string(field) + ": " +
                         std::string(message));
    }

    // Fills the fields shared by all three routes. The index is the zero-based file position,
    // whereas warnings show it one-based.
    BrushPreset MakePreset(size_t index, const std::string& name, BrushTip tip) const {
        BrushPreset preset;
        preset.Id = AbrMap::PresetId(setName_, index, name);
        preset.Name = name;
        preset.Source = setName_;
        // Must come before the tip is moved on the next line.
        preset.Style = tip.Style;
        preset.Tip = std::move(tip);
        preset.Builtin = false;
        return preset;
    }

    // Splits a group path at slashes, trims each part and drops blank ones: "Ink/ Fine //Dry"
    // gives "Ink", "Fine" and "Dry".
    static std::vector<std::string> SplitFolder(std::string_view path) {
        std::vector<std::string> parts;
        if (TrimBlank(path).empty()) return parts;
        size_t start = 0;
        // The condition admits start equal to the size, where a path ending in a slash yields one
        // last empty part that is dropped. The next start is then past the end, which stops the
        // loop.
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            std::string part = TrimBlank(path.substr(start, end - start));
            if (!part.empty()) parts.push_back(std::move(part));
            start = end + 1;
        }
        return parts;
    }

    // The sample's mask on the tip; returns the tile's edge.
    float ApplySample(BrushTip& tip, const AbrSample& sample, bool clampEdge) {
        std::vector<std::string> messages;
        AbrSampleTile tile = AbrTipRaster::SampleTile(sample, messages);
        // The rasteriser only collects messages; they are given the current brush's name here.
        for (const std::string& message : messages) Warn("sampled tip", message);
        tip.Style = BrushStyle::Bitmap;
        tip.TipMask = std::move(tile.Mask);
        tip.TipMaskWidth = tile.Width;
        tip.TipMaskHeight = tile.Height;
        // The tile's edge becomes the size until a stored diameter replaces it. Only the
        // descriptor route asks for the clamp to 1..5000.
        tip.Size = clampEdge ? std::clamp(tile.Edge, 1.0f, 5000.0f) : tile.Edge;
        return tile.Edge;
    }

    // Looks a sample up by id. If nothing matches but the file holds exactly one sample, that one
    // is used whatever the id says; with none or several, the result is null. The pointer refers
    // into the file data.
    const AbrSample* FindSample(std::string_view id) const {
        if (!id.empty()) {
            for (const AbrSample& sample : file_.Samples)
                if (sample.Id == id) return &sample;
        }
        return file_.Samples.size() == 1 ? &file_.Samples[0] : nullptr;
    }

    // Ok with a Sample is a bitmap tip, Ok without one is a round tip, and not Ok is a sampled tip
    // whose sample cannot be found.
    struct Shape {
        bool Ok = true;
        const AbrSample* Sample = nullptr;
    };

    // Tells sampled tips from round ones. Either the class id or the mere presence of
    // "sampledData" marks a tip as sampled, so a descriptor with an unexpected class id still
    // finds its mask.
    Shape TipShape(const DescriptorStructure& b) const {
        const std::string classId = TrimNul(std::string(b.ClassId.begin(), b.ClassId.end()), false);
        const bool sampled = classId == "sampledBrush" || b.Find("sampledData") != nullptr;
        if (!sampled) return {};
        const AbrSample* sample = FindSample(TextTrimmedOfNuls(&b, "sampledData"));
        return {sample != nullptr, sample};
    }

    // Serves a preset that has no descriptor. With a matching sample it becomes a bitmap tip. With
    // no match it fails if the file has samples, but if the file has none at all it is kept as a
    // default tip.
    MapResult FallbackPreset(const AbrPreset& preset) {
        MapResult result;
        result.Tip.Spacing = 0.25f;
        if (const AbrSample* sample = FindSample(preset.SampleId)) {
            ApplySample(result.Tip, *sample, false);
        } else if (!file_.Samples.empty()) {
            return result;
        }
        result.Mapped = true;
        return result;
    }

    // Reads one dynamics block: what controls the setting, its jitter, fade length and minimum. A
    // missing block gives the default dynamic, so callers pass the result of Child without
    // checking it.
    BrushDynamic Dynamic(const DescriptorStructure* c, std::string_view label) {
        BrushDynamic dynamic;
        if (!c) return dynamic;
        const double code = Num(c, "bVTy").value_or(0.0);
        // The clamp comes first because casting a double outside the int64 range is undefined. The
        // value is rounded rather than cut, so 2.9999 still counts as 3.
        const auto k = static_cast<int64_t>(std::nearbyint(std::clamp(code, -1e9, 1e9)));
        // The file's control codes and the application's agree from 1 to 4 and then part: 5
        // becomes 6, 6 becomes 7, and both 7 and 8 become 5. Code 7 also warns, since it loses its
        // distinction from 8. Anything else means no control.
        switch (k) {
            case 1:
            case 2:
            case 3:
            case 4: dynamic.Control = static_cast<int32_t>(k); break;
            case 5: dynamic.Control = 6; break;
            case 6: dynamic.Control = 7; break;
            case 7:
                dynamic.Control = 5;
                Warn(std::string(label) + ".bVTy", "initial-rotation control mapped to Rotation");
                break;
            case 8: dynamic.Control = 5; break;
            default: dynamic.Control = 0; break;
        }
        // Jitter has a floor but no ceiling here, because scatter also uses it and may exceed 100
        // percent: 250 stays 2.5.
        dynamic.Jitter = std::max(PctF(c, "jitter"), 0.0f);
        if (const auto steps = Num(c, "fStp"))
            dynamic.FadeSteps = static_cast<int32_t>(std::clamp(*steps, 1.0, 9999.0));
        // Several callers overwrite this minimum with a top-level key and then clamp again.
        dynamic.Minimum = std::clamp(PctF(c, "Mnm "), 0.0f, 1.0f);
        return dynamic;
    }

    // A missing mode falls back to Multiply in silence, while an unrecognised one does so with a
    // warning.
    BrushMaskMode ResolveMaskMode(const std::optional<std::string>& text, std::string_view field) {
        if (!text) return BrushMaskMode::Multiply;
        if (const auto mode = AbrMap::MaskMode(*text)) return *mode;
        Warn(field, "blend mode \"" + *text + "\" is not applied; Multiply stands in");
        return BrushMaskMode::Multiply;
    }

    // Finds the texture by id first and by name only if no id matches, so an id match wins over an
    // equal name elsewhere.
    BrushPattern Pattern(const DescriptorStructure& x) {
        const std::string id = TextTrimmedOfNuls(&x, "Idnt");
        const std::string name = TextTrimmedOfNuls(&x, "Nm  ");
        const AbrPattern* found = nullptr;
        if (!id.empty()) {
            for (const AbrPattern& p : file_.Patterns)
                if (p.Id == id) {
                    found = &p;
                    break;
                }
        }
        if (!found && !name.empty()) {
            for (const AbrPattern& p : file_.Patterns)
                if (p.Name == name) {
                    found = &p;
                    break;
                }
        }
        if (found)
            if (auto tile = AbrTipRaster::PatternTile(*found)) return std::move(*tile);
        // Reached when no pattern matches and also when the matching one yields no tile. The
        // default BrushPattern then takes its place.
        Warn("texture pattern", "\"" + (name.empty() ? id : name) +
                                    "\" is not embedded in the file; a procedural paper texture stands in");
        return BrushPattern{};
    }

    // Returns the first key that holds a number, as a fraction; the order of the list is therefore
    // the order of preference.
    static std::optional<float> First(const DescriptorStructure& t, std::initializer_list<std::string_view> keys) {
        for (const std::string_view key : keys)
            if (const auto value = Pct(&t, key)) return value;
        return std::nullopt;
    }

    // Overwrites only the settings that are stored and leaves the others as passed in.
    static void MixerOptions(const DescriptorStructure& t, BrushMixerSettings& m) {
        const auto wet = First(t, {"wetness", "Wtns", "wet"});
        const auto load = First(t, {"dryness", "load", "Ld  "});
        const auto mix = First(t, {"mix", "mixRatio", "Mx  "});
        // Flow alone does not count as mixer data, since "flow" is also read as the ordinary brush
        // flow from the same descriptor.
        if (!wet && !load && !mix) return;
        m.Wet = std::clamp(wet.value_or(m.Wet), 0.0f, 1.0f);
        m.Load = std::clamp(load.value_or(m.Load), 0.0f, 1.0f);
        m.Mix = std::clamp(mix.value_or(m.Mix), 0.0f, 1.0f);
        m.Flow = std::clamp(Pct(&t, "flow").value_or(m.Flow), 0.0f, 1.0f);
        // The first key holding a boolean decides, even if its value is false; later ones are not
        // consulted.
        for (const std::string_view key : {"sampleMerged", "useAllLayers", "sampleAllLayers", "Mrgd"}) {
            if (const auto value = Bool(&t, key)) {
                m.SampleAllLayers = *value;
                break;
            }
        }
    }

    // Maps a full descriptor section by section. Optional groups are created only when their
    // switch is on, so a null pointer on the tip means the group is off and its stored values were
    // ignored.
    MapResult MapPreset(const DescriptorStructure& d) {
        MapResult result;
        // Only top-level keys are checked; unknown keys inside nested descriptors pass without a
        // warning.
        for (const std::string& key : d.Keys)
            if (!KnownKeys().contains(key)) Warn(key, "unknown descriptor key was ignored");
        BrushTip& tip = result.Tip;
        tip.Spacing = 0.25f;

        // Tip shape.
        if (const DescriptorStructure* b = Child(&d, "Brsh")) {
            const Shape shape = TipShape(*b);
            // Leaves Mapped false, so the caller reports the missing sample and drops the preset.
            if (!shape.Ok) return result;
            if (shape.Sample) {
                ApplySample(tip, *shape.Sample, true);
            } else {
                tip.Style = BrushStyle::Round;
            }
            // Must follow ApplySample: a stored diameter replaces the tile's edge, and without one
            // that edge stays. A 200 pixel tile with a diameter of 45 gives size 45.
            tip.Size = std::clamp(Num(b, "Dmtr").has_value() ? NumF(b, "Dmtr") : tip.Size, 1.0f, 5000.0f);
            if (const auto hardness = Pct(b, "Hrdn")) tip.Hardness = std::clamp(*hardness, 0.0f, 1.0f);
            tip.Angle = Radians(NumF(b, "Angl"));
            tip.Roundness = std::clamp(Pct(b, "Rndn").value_or(1.0f), 0.01f, 1.0f);
            // The limits correspond to 1 and 1000 percent; a missing value means 25 percent.
            tip.Spacing = std::clamp(Pct(b, "Spcn").value_or(0.25f), 0.01f, 10.0f);
            // Only a stored false turns spacing off; a missing key leaves the tip's default.
            if (const auto interval = Bool(b, "Intr"); interval && !*interval) tip.SpacingEnabled = false;
            tip.FlipX = BoolOr(b, "flipX");
            tip.FlipY = BoolOr(b, "flipY");
        }

        if (BoolOr(&d, "useTipDynamics")) {
            auto shape = std::make_shared<BrushShapeDynamics>();
            shape->Enabled = true;
            shape->SizeDynamic = Dynamic(Child(&d, "szVr"), "szVr");
            // The top-level minimum takes precedence over the one inside "szVr": 10 there and 25
            // here give 0.25. Pct does not limit its result, hence the clamp afterwards. Roundness
            // and texture depth follow the same pattern.
            if (const auto minimum = Pct(&d, "minimumDiameter")) shape->SizeDynamic.Minimum = *minimum;
            shape->SizeDynamic.Minimum = std::clamp(shape->SizeDynamic.Minimum, 0.0f, 1.0f);
            shape->AngleDynamic = Dynamic(Child(&d, "angleDynamics"), "angleDynamics");
            shape->RoundnessDynamic = Dynamic(Child(&d, "roundnessDynamics"), "roundnessDynamics");
            if (const auto minimum = Pct(&d, "minimumRoundness")) shape->RoundnessDynamic.Minimum = *minimum;
            shape->RoundnessDynamic.Minimum = std::clamp(shape->RoundnessDynamic.Minimum, 0.0f, 1.0f);
            // These flips come from the preset itself and switch on random flipping, unlike the
            // fixed flips read from "Brsh" above under the same key names.
            shape->FlipXJitter = BoolOr(&d, "flipX");
            shape->FlipYJitter = BoolOr(&d, "flipY");
            shape->TiltScale = std::clamp(PctF(&d, "tiltScale"), 0.0f, 2.0f);
            shape->BrushProjection = BoolOr(&d, "brushProjection");
            tip.ShapeDynamics = std::move(shape);
        }

        if (BoolOr(&d, "useScatter")) {
            auto scattering = std::make_shared<BrushScattering>();
            scattering->Enabled = true;
            scattering->ScatterDynamic = Dynamic(Child(&d, "scatterDynamics"), "scatterDynamics");
            scattering->BothAxes = BoolOr(&d, "bothAxes");
            // Clamped to 1..16 before the cast, which cuts fractions: 3.7 gives 3 and 0 gives 1.
            scattering->Count = static_cast<int32_t>(std::clamp(Num(&d, "Cnt ").value_or(1.0), 1.0, 16.0));
            scattering->CountDynamic = Dynamic(Child(&d, "countDynamics"), "countDynamics");
            // The scatter amount is kept on the tip as well, and has to be copied before the next
            // line moves the pointer away.
            tip.Scatter = scattering->ScatterDynamic.Jitter;
            tip.Scattering = std::move(scattering);
        }

        if (BoolOr(&d, "useTexture")) {
            auto texture = std::make_shared<BrushTexture>();
            texture->Enabled = true;
            texture->TextureEachTip = BoolOr(&d, "TxtC");
            texture->Invert = BoolOr(&d, "InvT");
            texture->Scale = std::clamp(Pct(&d, "textureScale").value_or(1.0f), 0.01f, 10.0f);
            // A stored 75 becomes 0.5, and values beyond 150 either way end at the limits.
            texture->Brightness = std::clamp(NumF(&d, "textureBrightness") / 150.0f, -1.0f, 1.0f);
            texture->Mode = ResolveMaskMode(EnumText(d, "textureBlendMode"), "textureBlendMode");
            texture->Depth =
                Pct(&d, "textureDepth").has_value() ? std::clamp(PctF(&d, "textureDepth"), 0.0f, 1.0f) : 1.0f;
            const float contrast = NumF(&d, "textureContrast");
            // The two sides have different scales: -25 becomes -0.5 and 50 becomes 0.5, so
            // -50..100 covers the whole range from -1 to 1.
            texture->Contrast = std::clamp(contrast < 0 ? contrast / 50.0f : contrast / 100.0f, -1.0f, 1.0f);
            texture->DepthDynamic = Dynamic(Child(&d, "textureDepthDynamics"), "textureDepthDynamics");
            if (const auto minimum = Pct(&d, "minimumDepth")) texture->DepthDynamic.Minimum = *minimum;
            texture->DepthDynamic.Minimum = std::clamp(texture->DepthDynamic.Minimum, 0.0f, 1.0f);
            // Without a "Txtr" block the texture keeps its default pattern and no warning is
            // given.
            if (const DescriptorStructure* x = Child(&d, "Txtr")) texture->Pattern = Pattern(*x);
            tip.Texture = std::move(texture);
        }

        // Read outside the texture block, so the flag is kept even when the texture is off.
        tip.ProtectTexture = BoolOr(&d, "protectTexture");

        // The switch sits inside the nested descriptor, so both the block and its flag are needed.
        if (const DescriptorStructure* u = Child(&d, "dualBrush"); u && BoolOr(u, "useDualBrush")) {
            auto dual = std::make_shared<DualBrushSettings>();
            dual->Enabled = true;
            const DescriptorStructure* ub = Child(u, "Brsh");
            if (ub) {
                const Shape shape = TipShape(*ub);
                // The size for a round second tip that stores no diameter; a sampled one replaces
                // it with its tile's edge.
                float edge = 20.0f;
                if (!shape.Ok) {
                    // Unlike the main tip, a missing sample here does not cost the whole preset.
                    // The second tip keeps its default style and size, and the shape values below
                    // are still read.
                    Warn("dualBrush.Brsh", "referenced tip sample is missing from the file; a round tip stands in");
                } else {
                    if (shape.Sample) {
                        std::vector<std::string> messages;
                        AbrSampleTile tile = AbrTipRaster::SampleTile(*shape.Sample, messages);
                        for (const std::string& message : messages) Warn("sampled tip", message);
                        dual->Style = BrushStyle::Bitmap;
                        dual->TipMask = std::move(tile.Mask);
                        dual->TipMaskWidth = tile.Width;
                        dual->TipMaskHeight = tile.Height;
                        edge = tile.Edge;
                    }
                    dual->Size = std::clamp(Num(ub, "Dmtr").has_value() ? NumF(ub, "Dmtr") : edge, 1.0f, 5000.0f);
                }
                dual->Hardness = Pct(ub, "Hrdn").has_value() ? std::clamp(PctF(ub, "Hrdn"), 0.0f, 1.0f) : 1.0f;
                dual->Roundness = std::clamp(Pct(ub, "Rndn").value_or(1.0f), 0.01f, 1.0f);
                dual->Angle = Radians(NumF(ub, "Angl"));
                dual->Spacing = std::clamp(Pct(ub, "Spcn").value_or(dual->Spacing), 0.01f, 10.0f);
            }
            dual->Mode = ResolveMaskMode(EnumText(*u, "BlnM"), "dualBrush.BlnM");
            dual->Flip = BoolOr(u, "Flip");
            // The tip's own spacing wins. The outer value is used only when "Brsh" is present and
            // has no "Spcn" item.
            if (ub && !ub->Find("Spcn"))
                if (const auto spacing = Pct(u, "Spcn")) dual->Spacing = std::clamp(*spacing, 0.01f, 10.0f);
            // Only the jitter is kept, though the call can still warn about the control code.
            dual->Scatter = Dynamic(Child(u, "scatterDynamics"), "dualBrush.scatterDynamics").Jitter;
            dual->BothAxes = BoolOr(u, "bothAxes");
            dual->Count = static_cast<int32_t>(std::clamp(Num(u, "Cnt ").value_or(1.0), 1.0, 16.0));
            tip.DualBrush = std::move(dual);
        }

        if (BoolOr(&d, "useColorDynamics")) {
            auto color = std::make_shared<BrushColorDynamics>();
            color->Enabled = true;
            color->ApplyPerTip = BoolOr(&d, "colorDynamicsPerTip", true);
            color->HueJitter = std::clamp(PctF(&d, "H   "), 0.0f, 1.0f);
            color->SaturationJitter = std::clamp(PctF(&d, "Strt"), 0.0f, 1.0f);
            color->BrightnessJitter = std::clamp(PctF(&d, "Brgh"), 0.0f, 1.0f);
            color->Purity = std::clamp(PctF(&d, "purity"), -1.0f, 1.0f);
            color->ForegroundBackgroundDynamic = Dynamic(Child(&d, "clVr"), "clVr");
            // A summary of the three jitters for the tip itself: hue 0.1, saturation 0.4 and
            // brightness 0 give true and an amount of 0.4. It has to be taken before the pointer
            // is moved.
            tip.ColorVariant = color->HueJitter > 0 || color->SaturationJitter > 0 || color->BrightnessJitter > 0;
            tip.VariantAmount = std::max({color->HueJitter, color->SaturationJitter, color->BrightnessJitter});
            tip.ColorDynamics = std::move(color);
        }

        if (BoolOr(&d, "usePaintDynamics")) {
            auto transfer = std::make_shared<BrushTransfer>();
            transfer->Enabled = true;
            transfer->OpacityDynamic = Dynamic(Child(&d, "opVr"), "opVr");
            // "prVr" feeds flow and "opVr" opacity; take care not to swap them.
            transfer->FlowDynamic = Dynamic(Child(&d, "prVr"), "prVr");
            transfer->WetnessDynamic = Dynamic(Child(&d, "wtVr"), "wtVr");
            transfer->MixDynamic = Dynamic(Child(&d, "mxVr"), "mxVr");
            tip.Transfer = std::move(transfer);
        }

        if (BoolOr(&d, "useBrushPose")) {
            auto pose = std::make_shared<BrushPose>();
            pose->Enabled = true;
            // Scales a stored range of -100..100 to degrees, so 100 becomes 90 and -50 becomes
            // -45.
            pose->TiltX = std::clamp(NumF(&d, "brushPoseTiltX") * 0.9f, -90.0f, 90.0f);
            pose->TiltY = std::clamp(NumF(&d, "brushPoseTiltY") * 0.9f, -90.0f, 90.0f);
            const double angle = Num(&d, "brushPoseAngle").value_or(0.0);
            // Brings any angle into one positive turn. The inner fmod can be negative, so a turn
            // is added and the remainder taken again: -30 becomes 330, and 750 becomes 30.
            pose->Rotation = static_cast<float>(std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0));
            pose->Pressure =
                Pct(&d, "brushPosePressure").has_value() ? std::clamp(PctF(&d, "brushPosePressure"), 0.0f, 1.0f) : 1.0f;
            // The pose has one tilt switch for both axes, so overriding either axis turns it on.
            pose->OverrideTilt = BoolOr(&d, "overridePoseTiltX") || BoolOr(&d, "overridePoseTiltY");
            pose->OverrideRotation = BoolOr(&d, "overridePoseAngle");
            pose->OverridePressure = BoolOr(&d, "overridePosePressure");
            tip.Pose = std::move(pose);
        }

        tip.Noise = BoolOr(&d, "Nose");
        tip.WetEdges = BoolOr(&d, "Wtdg");
        tip.BuildUp = BoolOr(&d, "Rpt ");

        // Settings saved with the tool. Without this block the tip keeps its default opacity,
        // flow, smoothing, mixer and blend mode, and the pressure flags stay false.
        if (const DescriptorStructure* t = Child(&d, "toolOptions")) {
            if (const auto opacity = Pct(t, "Opct")) tip.Opacity = std::clamp(*opacity, 0.0f, 1.0f);
            if (const auto flow = Pct(t, "flow")) tip.Flow = std::clamp(*flow, 0.0f, 1.0f);
            result.PressureSize = BoolOr(t, "usePressureOverridesSize");
            result.PressureOpacity = BoolOr(t, "usePressureOverridesOpacity");
            result.PressureFlow = BoolOr(t, "usePressureOverridesFlow");
            auto smoothing = std::make_shared<BrushSmoothing>();
            // Smoothing counts as on unless the file says otherwise, but a missing amount is 0.
            smoothing->Enabled = BoolOr(t, "smoothing", true);
            smoothing->Amount =
                Pct(t, "smoothingValue").has_value() ? std::clamp(PctF(t, "smoothingValue"), 0.0f, 1.0f) : 0.0f;
            smoothing->PulledString = BoolOr(t, "smoothingRadiusMode");
            smoothing->CatchUp = BoolOr(t, "smoothingCatchup", true);
            smoothing->CatchUpOnEnd = BoolOr(t, "smoothingCatchupAtEnd", true);
            smoothing->AdjustForZoom = BoolOr(t, "smoothingZoomCompensation", true);
            tip.Smoothing = std::move(smoothing);
            // Works on a copy and stores it as a new object, so settings already shared through
            // the tip's pointer are not altered.
            BrushMixerSettings mixer = tip.Mixer ? *tip.Mixer : BrushMixerSettings{};
            MixerOptions(*t, mixer);
            tip.Mixer = std::make_shared<BrushMixerSettings>(mixer);
            if (const auto mode = EnumText(*t, "Md  ")) {
                if (const auto blend = AbrMap::BlendModeFor(*mode)) {
                    tip.BlendMode = *blend;
                } else {
                    // The tip keeps its default blend mode. A missing "Md  " item does the same
                    // without a warning.
                    Warn("toolOptions.Md  ", "blend mode \"" + *mode + "\" is not applied");
                }
            }
        }
        // Set last, so that an early return reads as failure.
        result.Mapped = true;
        return result;
    }

    // Borrowed, not copied; sample and pattern pointers found during mapping refer into it.
    const AbrFileData& file_;
    std::string setName_;
    std::set<std::string> warnings_;
    // The name shown in warnings. It goes stale as soon as the loops move on, so each iteration
    // sets it anew.
    std::string current_;
    // One-based position shown in warnings.
    size_t index_ = 0;
};

}  // namespace

// The same set name, position and preset name always give the same id, for example
// "abr:Ink:0:Soft". The position keeps presets with equal names in one set apart; changing any of
// the three parts changes the id.
std::string AbrMap::PresetId(std::string_view setName, size_t index, std::string_view presetName) {
    return "abr:" + std::string(setName) + ":" + std::to_string(index) + ":" + std::string(presetName);
}

std::string AbrMap::LegacyComputedName(int32_t diameter, float roundness, float hardness) {
    const char* kind =
        roundness >= 0.9f ? (hardness >= 0.5f ? "Round" : "Soft Round") : (hardness >= 0.5f ? "Flat" : "Soft Flat");
    return std::to_string(std::max(diameter, 1)) + " px " + kind;
}

// Looks up a layer blend mode by its stored key. Several modes appear under both a four-character
// and a long key. The match is exact, including case and padding blanks, so "Hue " and "hue" need
// separate entries. No match gives nothing and leaves the reaction to the caller.
std::optional<BlendMode> AbrMap::BlendModeFor(std::string_view key) {
    struct Entry {
        std::string_view Key;
        BlendMode Mode;
    };
    static constexpr Entry table[] = {
        {"Nrml", BlendMode::Normal},
        {"Dslv", BlendMode::Dissolve},
        {"Drkn", BlendMode::Darken},
        {"Mltp", BlendMode::Multiply},
        {"CBrn", BlendMode::ColorBurn},
        {"LnBr", BlendMode::LinearBurn},
        {"linearBurn", BlendMode::LinearBurn},
        {"DrkC", BlendMode::DarkerColor},
        {"Lghn", BlendMode::Lighten},
        {"Scrn", BlendMode::Screen},
        {"CDdg", BlendMode::ColorDodge},
        {"LnDr", BlendMode::LinearDodge},
        {"linearDodge", BlendMode::LinearDodge},
        {"LghC", BlendMode::LighterColor},
        {"Ovrl", BlendMode::Overlay},
        {"SftL", BlendMode::SoftLight},
        {"softLight", BlendMode::SoftLight},
        {"HrdL", BlendMode::HardLight},
        {"hardLight", BlendMode::HardLight},
        {"VdLt", BlendMode::VividLight},
        {"vividLight", BlendMode::VividLight},
        {"LnLt", BlendMode::LinearLight},
        {"linearLight", BlendMode::LinearLight},
        {"PnLt", BlendMode::PinLight},
        {"pinLight", BlendMode::PinLight},
        {"HrdM", BlendMode::HardMix},
        {"hardMix", BlendMode::HardMix},
        {"Diff", BlendMode::Difference},
        {"Excl", BlendMode::Exclusion},
        {"Sbtr", BlendMode::Subtract},
        {"subtract", BlendMode::Subtract},
        {"Divs", BlendMode::Divide},
        {"divide", BlendMode::Divide},
        {"Hue ", BlendMode::Hue},
        {"hue", BlendMode::Hue},
        {"Sat ", BlendMode::Saturation},
        {"saturation", BlendMode::Saturation},
        {"Colr", BlendMode::Color},
        {"color", BlendMode::Color},
        {"Lum ", BlendMode::Luminosity},
        {"luminosity", BlendMode::Luminosity},
    };
    for (const Entry& entry : table)
        if (entry.Key == key) return entry.Mode;
    return std::nullopt;
}

// The modes a texture or second tip can use, a narrower set than BlendModeFor accepts: "Scrn" is a
// blend mode there but gives nothing here, and ResolveMaskMode then uses Multiply.
std::optional<BrushMaskMode> AbrMap::MaskMode(std::string_view key) {
    struct Entry {
        std::string_view Key;
        BrushMaskMode Mode;
    };
    static constexpr Entry table[] = {
        {"Mltp", BrushMaskMode::Multiply},
        {"Sbtr", BrushMaskMode::Subtract},
        {"Drkn", BrushMaskMode::Darken},
        {"Ovrl", BrushMaskMode::Overlay},
        {"CDdg", BrushMaskMode::ColorDodge},
        {"CBrn", BrushMaskMode::ColorBurn},
        {"linearBurn", BrushMaskMode::LinearBurn},
        {"hardMix", BrushMaskMode::HardMix},
        {"linearHeight", BrushMaskMode::LinearHeight},
        {"Hght", BrushMaskMode::Height},
        {"height", BrushMaskMode::Height},
    };
    for (const Entry& entry : table)
        if (entry.Key == key) return entry.Mode;
    return std::nullopt;
}

// A null file throws. The three routes exclude one another: legacy brushes take precedence over
// presets, and samples become brushes of their own only when both lists are empty.
AbrImport AbrMap::MapFile(const AbrFileData* file, std::string_view setName) {
    if (!file) throw ArgumentNullError("file");
    AbrImport result;
    result.Version = file->Version;
    // The parser's warnings come first, in their own order, followed by the mapper's sorted ones.
    result.Warnings = file->Warnings;
    Mapper mapper(*file, setName);
    if (!file->LegacyBrushes.empty()) {
        mapper.MapLegacy(result.Presets);
    } else if (!file->Presets.empty()) {
        mapper.MapModernPresets(result.Presets);
    } else {
        mapper.MapSamplesWithoutSettings(result.Presets);
    }
    for (const std::string& warning : mapper.TakeWarnings()) result.Warnings.push_back(warning);
    return result;
}

// Reads, parses and maps in one call. Nothing is caught here, so a file the parser rejects as a
// whole reaches the caller as an exception, while damaged records only show up in the result's
// warnings.
AbrImport ImportAbr(const std::filesystem::path& path, std::string_view setName) {
    // Brush files are a few megabytes; the cap keeps a wrong pick from filling memory.
    const std::vector<uint8_t> bytes = ReadFileBytes(path, uint64_t{1} << 30);
    const AbrFileData file = AbrFile::Parse(bytes);
    return AbrMap::MapFile(&file, setName);
}

}  // namespace zamo::abr
