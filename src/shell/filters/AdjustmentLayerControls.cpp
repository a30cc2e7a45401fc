/*
 * Builds, for an adjustment kind, the list of controls its dialog shows, each a set of closures
 * that read and write an AdjustmentLayerState as plain doubles. FormFor picks the builder; the
 * builders assemble their forms from a few small factories and replace single closures where a
 * setting is not a plain integer or a range depends on another control. The closures capture only
 * indices, member pointers and accessors, never a state, so every call works on the state it is
 * given. The gradient map code and the two public table functions read channels through MapEntry,
 * which makes an absent table behave as the identity.
 */
#include "shell/filters/AdjustmentLayerControls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/Numerics.h"

namespace zamo::AdjustmentLayerControls {

namespace {

using State = AdjustmentLayerState;
using Kind = AdjustmentControlKind;
using Field = std::function<int32_t&(Adjustment&)>;

// Rounds before narrowing; in the default rounding mode ties go to the even number, so 2.5 gives 2
// and 3.5 gives 4.
int32_t Whole(double value) { return SaturateToInt32(std::nearbyint(value)); }

// The member a control edits, read through the same accessor it writes.
int32_t Read(const Field& field, const State& state) { return field(const_cast<Adjustment&>(state.Settings)); }

// Range, Options and Enabled stay empty here. The dialog model reads an empty Enabled as always
// enabled and derives a missing range from the kind.
AdjustmentControl Control(Kind kind, std::string key, std::string label, std::function<double(const State&)> get,
                          std::function<void(State&, double)> set) {
    AdjustmentControl c;
    c.Kind = kind;
    c.Key = std::move(key);
    c.Label = std::move(label);
    c.Get = std::move(get);
    c.Set = std::move(set);
    return c;
}

// One accessor returning a reference serves both directions, so a slider cannot read one member
// and write another. An empty field is accepted only as a placeholder: the caller must then
// replace both Get and Set, since calling an empty std::function throws.
AdjustmentControl Slider(std::string key, std::string label, double minimum, double maximum, Field field) {
    AdjustmentControl c = Control(
        Kind::Slider, std::move(key), std::move(label),
        [field](const State& s) { return static_cast<double>(Read(field, s)); },
        [field](State& s, double v) { field(s.Settings) = Whole(v); });
    // A fixed range that ignores the state; forms whose limits follow another control overwrite
    // this closure.
    c.Range = [minimum, maximum](const State&) { return std::pair{minimum, maximum}; };
    return c;
}

// Any value other than 0 turns the flag on, and reading gives back exactly 0 or 1.
AdjustmentControl Switch(std::string key, std::string label, bool Adjustment::*flag) {
    return Control(
        Kind::Switch, std::move(key), std::move(label), [flag](const State& s) { return s.Settings.*flag ? 1.0 : 0.0; },
        [flag](State& s, double v) { s.Settings.*flag = v != 0; });
}

// The value is an index into the options, so their order must agree with what the two closures
// expect.
AdjustmentControl Choice(std::string key, std::string label, std::vector<std::string> options,
                         std::function<double(const State&)> get, std::function<void(State&, double)> set) {
    AdjustmentControl c = Control(Kind::Choice, std::move(key), std::move(label), std::move(get), std::move(set));
    c.Options = std::move(options);
    return c;
}

// The packed 24-bit colour travels as a double, which holds every such integer exactly.
AdjustmentControl Colour(std::string key, std::string label, std::function<double(const State&)> get,
                         std::function<void(State&, double)> set) {
    return Control(Kind::Color, std::move(key), std::move(label), std::move(get), std::move(set));
}

// A choice that only turns the page the sliders show.
AdjustmentControl Page(std::string key, std::string label, std::vector<std::string> options) {
    // Writes Page and leaves Settings alone, so the dialog model finds the settings unchanged
    // after a page turn and sends no preview.
    return Choice(
        std::move(key), std::move(label), std::move(options),
        [](const State& s) { return static_cast<double>(s.Page); }, [](State& s, double v) { s.Page = Whole(v); });
}

// Pack(255, 128, 0) gives 0xFF8000. Each part must already be within 0 to 255, or it spills into
// its neighbour.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
// Undoes Pack for one channel: 0xFF8000 with shift 8 gives 0x80, or 128. The value must not be
// negative, as that has no defined conversion to uint32_t.
uint8_t Channel(double rgb, int shift) { return static_cast<uint8_t>((static_cast<uint32_t>(rgb) >> shift) & 0xFFu); }

// Gives null for a table that is absent or not exactly 256 entries long, so callers can index a
// returned one with any byte. The pointer leads into the adjustment and is good only while that
// table is neither replaced nor destroyed. The channel is 0, 1 or 2 for red, green or blue.
const std::vector<uint8_t>* TableOf(const Adjustment& a, size_t channel) {
    const std::optional<std::vector<uint8_t>>* tables[] = {&a.LutR, &a.LutG, &a.LutB};
    const std::optional<std::vector<uint8_t>>& table = *tables[channel];
    return table && table->size() == 256 ? &*table : nullptr;
}

// Without a usable table the input maps to itself, so an adjustment with no tables reads as a
// black to white ramp.
uint8_t MapEntry(const Adjustment& a, size_t channel, size_t input) {
    const std::vector<uint8_t>* table = TableOf(a, channel);
    return table ? (*table)[input] : static_cast<uint8_t>(input);
}

AdjustmentLayerForm HueSaturation() {
    // With Colorize the three sliders set the colour every pixel takes.
    const auto field = [](int32_t Adjustment::*master, int32_t Adjustment::*colorize) -> Field {
        // The flag is looked at on each call rather than when the form is built, so switching
        // Colorize redirects the same slider at once. The two sets of members are separate, and
        // the values of the set not shown survive the switch.
        return [master, colorize](Adjustment& a) -> int32_t& { return a.Colorize ? a.*colorize : a.*master; };
    };
    AdjustmentLayerForm form{
        "Hue / Saturation",
        {Slider("hue", "Hue", -180, 180, field(&Adjustment::Hue, &Adjustment::ColorizeHue)),
         Slider("saturation", "Saturation", -100, 100, field(&Adjustment::Saturation, &Adjustment::ColorizeSaturation)),
         Slider("lightness", "Lightness", -100, 100, field(&Adjustment::Lightness, &Adjustment::ColorizeLightness)),
         Switch("colorize", "Colorize", &Adjustment::Colorize)}};
    // Positions 0 and 1 are hue and saturation in the list above; reordering that list would give
    // these ranges to the wrong sliders. Lightness keeps -100 to 100 in both modes.
    form.Controls[0].Range = [](const State& s) {
        return s.Settings.Colorize ? std::pair{0.0, 360.0} : std::pair{-180.0, 180.0};
    };
    form.Controls[1].Range = [](const State& s) {
        return s.Settings.Colorize ? std::pair{0.0, 100.0} : std::pair{-100.0, 100.0};
    };
    return form;
}

AdjustmentLayerForm BrightnessContrast() {
    // Brightness is stored as a float, which an int32_t accessor cannot refer to, so the field is
    // left empty and both closures are supplied below.
    AdjustmentControl brightness = Slider("brightness", "Brightness", -150, 150, {});
    // A stored 12.4 shows as 12. The dialog model compares with this rounded value, so setting 12
    // again leaves the 12.4 in place.
    brightness.Get = [](const State& s) { return std::nearbyint(static_cast<double>(s.Settings.Brightness)); };
    brightness.Set = [](State& s, double v) { s.Settings.Brightness = static_cast<float>(Whole(v)); };
    AdjustmentControl contrast = Slider("contrast", "Contrast", -50, 100, {});
    // The older linear formulas take contrast down to -100; the curves stop at -50.
    contrast.Range = [](const State& s) { return std::pair{s.Settings.UseLegacy ? -100.0 : -50.0, 100.0}; };
    contrast.Get = [](const State& s) { return std::nearbyint(static_cast<double>(s.Settings.Contrast)); };
    contrast.Set = [](State& s, double v) { s.Settings.Contrast = static_cast<float>(Whole(v)); };
    AdjustmentControl legacy = Switch("legacy", "Use Legacy", &Adjustment::UseLegacy);
    // Leaving legacy mode also pulls contrast into the narrower range: at -80 it becomes -50,
    // since the slider could no longer show the old value. Turning legacy back on does not bring
    // the -80 back.
    legacy.Set = [](State& s, double v) {
        s.Settings.UseLegacy = v != 0;
        if (!s.Settings.UseLegacy && s.Settings.Contrast < -50) s.Settings.Contrast = -50;
    };
    return {"Brightness / Contrast", {std::move(brightness), std::move(contrast), std::move(legacy)}};
}

AdjustmentLayerForm Vibrance() {
    // The second slider edits VibranceSaturation, not the Saturation member of the hue form,
    // although both controls have the key "saturation".
    return {"Vibrance",
            {Slider("vibrance", "Vibrance", -100, 100, [](Adjustment& a) -> int32_t& { return a.Vibrance; }),
             Slider("saturation", "Saturation", -100, 100,
                    [](Adjustment& a) -> int32_t& { return a.VibranceSaturation; })}};
}

AdjustmentLayerForm BlackWhite() {
    // The order is that of BlackWhiteWeights: the name at index i labels the weight at index i.
    static const char* const colours[] = {"Reds", "Yellows", "Greens", "Cyans", "Blues", "Magentas"};
    AdjustmentLayerForm form{"Black & White", {}};
    for (size_t i = 0; i < 6; ++i)
        form.Controls.push_back(Slider(colours[i], colours[i], -200, 300,
                                       [i](Adjustment& a) -> int32_t& { return a.BlackWhiteWeights[i]; }));
    form.Controls.push_back(Switch("tint", "Tint", &Adjustment::UseTint));
    AdjustmentControl tint = Colour(
        "tint_color", "Tint Color",
        [](const State& s) {
            return static_cast<double>(Pack(s.Settings.TintColor[0], s.Settings.TintColor[1], s.Settings.TintColor[2]));
        },
        [](State& s, double v) {
            s.Settings.TintColor = {Channel(v, 16), Channel(v, 8), Channel(v, 0)};
        });
    // The swatch is disabled while the tint is off, but its colour stays in the settings and
    // returns with the switch.
    tint.Enabled = [](const State& s) { return s.Settings.UseTint; };
    form.Controls.push_back(std::move(tint));
    return form;
}

AdjustmentLayerForm ColorBalance() {
    // Each tonal range's three shifts, shadows first.
    static const char* const ranges[] = {"Shadows", "Midtones", "Highlights"};
    static const char* const axes[] = {"Cyan – Red", "Magenta – Green", "Yellow – Blue"};
    // Pointers to members let one loop reach three separate arrays; their order must match the
    // names in ranges.
    static std::array<int32_t, 3> Adjustment::*const tones[] = {
        &Adjustment::ShadowsBalance, &Adjustment::MidtonesBalance, &Adjustment::HighlightsBalance};
    AdjustmentLayerForm form{"Color Balance", {}};
    for (size_t r = 0; r < 3; ++r)
        for (size_t a = 0; a < 3; ++a) {
            // Serves as key and label alike. Naming the range as well as the axis keeps the nine
            // keys distinct, as each axis occurs three times.
            std::string label = std::string(ranges[r]) + ": " + axes[a];
            // The closure keeps this member pointer and the axis index by value, so r = 1 and a =
            // 2 edits MidtonesBalance[2] long after the loop has ended.
            const auto tone = tones[r];
            form.Controls.push_back(
                Slider(label, label, -100, 100, [tone, a](Adjustment& adj) -> int32_t& { return (adj.*tone)[a]; }));
        }
    form.Controls.push_back(Switch("preserve_luminosity", "Preserve Luminosity", &Adjustment::PreserveLuminosity));
    return form;
}

AdjustmentLayerForm PhotoFilter() {
    // A channel the layer lacks counts as full; any edit of the colour
    // writes all three.
    const auto channel = [](const Adjustment& a, size_t i) -> uint8_t {
        // Covers both a missing colour and one with fewer than three entries.
        return a.FilterColor && a.FilterColor->size() > i ? (*a.FilterColor)[i] : 255;
    };
    const auto full = [channel](Adjustment& a) {
        // The new vector is complete before it replaces the old one, so all three reads still see
        // the previous colour.
        a.FilterColor = std::vector<uint8_t>{channel(a, 0), channel(a, 1), channel(a, 2)};
    };
    AdjustmentLayerForm form{
        "Photo Filter",
        {Colour(
             "filter_color", "Color",
             [channel](const State& s) {
                 return static_cast<double>(
                     Pack(channel(s.Settings, 0), channel(s.Settings, 1), channel(s.Settings, 2)));
             },
             [](State& s, double v) {
                 s.Settings.FilterColor = std::vector<uint8_t>{Channel(v, 16), Channel(v, 8), Channel(v, 0)};
             }),
         Slider("density", "Density", 0, 100, [](Adjustment& a) -> int32_t& { return a.Density; })}};
    // back() is the density slider only at this point; the channel sliders pushed below would take
    // its place.
    form.Controls.back().Get = [](const State& s) {
        // Clamps what is shown, not what is stored: a density of 130 reads as 100 and stays 130
        // until the slider moves to another value.
        return static_cast<double>(std::clamp(s.Settings.Density, 0, 100));
    };
    static const char* const names[] = {"Red", "Green", "Blue"};
    for (size_t i = 0; i < 3; ++i) {
        AdjustmentControl slider = Slider(names[i], names[i], 0, 255, {});
        slider.Get = [channel, i](const State& s) { return static_cast<double>(channel(s.Settings, i)); };
        slider.Set = [full, i](State& s, double v) {
            // Must come before the indexed write, because the colour may be absent or short.
            // Setting green to 40 on a layer without a colour gives 255, 40, 255.
            full(s.Settings);
            (*s.Settings.FilterColor)[i] = static_cast<uint8_t>(std::clamp(Whole(v), 0, 255));
        };
        form.Controls.push_back(std::move(slider));
    }
    form.Controls.push_back(Switch("preserve_luminosity", "Preserve Luminosity", &Adjustment::PreserveLuminosity));
    return form;
}

AdjustmentLayerForm GradientMap() {
    // The strip is for display only, so its value is a constant 0 and setting it does nothing. The
    // closures are still filled in because the dialog model calls Get and Set on controls of every
    // kind.
    AdjustmentControl strip;
    strip.Kind = Kind::Gradient;
    strip.Key = "gradient";
    strip.Label = "Gradient";
    strip.Get = [](const State&) { return 0.0; };
    strip.Set = [](State&, double) {};
    // Each end's colour is the map's own; setting one rebuilds the map from
    // the layer's opening map, so the other end and the middle keep theirs.
    const auto end = [](size_t input) {
        // Returns a getter for one table position; input is captured by value because the getter
        // outlives this call.
        return [input](const State& s) {
            return static_cast<double>(
                Pack(MapEntry(s.Settings, 0, input), MapEntry(s.Settings, 1, input), MapEntry(s.Settings, 2, input)));
        };
    };
    const auto shadows = end(0), highlights = end(255);
    return {"Gradient Map",
            {std::move(strip),
             Colour("shadows", "Shadows", shadows,
                    [highlights](State& s, double v) {
                        // The other end is read from the current settings before they are
                        // replaced, so an earlier change to it is kept. Starting from Opened each
                        // time means that dragging through many colours does not pile up rounding
                        // or clamping losses in the middle entries.
                        s.Settings =
                            WithGradientEnds(s.Opened, static_cast<uint32_t>(v), static_cast<uint32_t>(highlights(s)));
                    }),
             Colour("highlights", "Highlights", highlights, [shadows](State& s, double v) {
                 s.Settings = WithGradientEnds(s.Opened, static_cast<uint32_t>(shadows(s)), static_cast<uint32_t>(v));
             })}};
}

AdjustmentLayerForm ChannelMixer() {
    // The sliders show the output channel chosen, or the grey mix of a
    // monochrome mixer.
    const auto row = [](Adjustment& a, int32_t page) -> std::array<int32_t, 4>& {
        // Returns the live row, so writing an element edits the settings. The clamp keeps a page
        // beyond the three outputs from indexing outside MixerRows; the grey row ignores the page.
        return a.Monochrome ? a.MixerGrayRow : a.MixerRows[static_cast<size_t>(std::clamp(page, 0, 2))];
    };
    AdjustmentControl output = Page("output", "Output Channel", {"Red", "Green", "Blue"});
    // With Monochrome on, the row no longer depends on the page, so choosing an output would have
    // no effect. Page keeps its value meanwhile.
    output.Enabled = [](const State& s) { return !s.Settings.Monochrome; };
    AdjustmentLayerForm form{"Channel Mixer", {std::move(output)}};
    static const char* const sources[] = {"Red", "Green", "Blue", "Constant"};
    for (size_t i = 0; i < 4; ++i) {
        AdjustmentControl slider = Slider(sources[i], sources[i], -200, 200, {});
        slider.Get = [row, i](const State& s) {
            // The cast lets the getter share row with the setter; the element is only read.
            return static_cast<double>(row(const_cast<Adjustment&>(s.Settings), s.Page)[i]);
        };
        slider.Set = [row, i](State& s, double v) { row(s.Settings, s.Page)[i] = Whole(v); };
        form.Controls.push_back(std::move(slider));
    }
    form.Controls.push_back(Switch("monochrome", "Monochrome", &Adjustment::Monochrome));
    return form;
}

AdjustmentLayerForm SelectiveColor() {
    AdjustmentLayerForm form{
        "Selective Color",
        {Page("colors", "Colors",
              {"Reds", "Yellows", "Greens", "Cyans", "Blues", "Magentas", "Whites", "Neutrals", "Blacks"})}};
    // The order matches the second index of SelectiveInks, as the page options above match the
    // first.
    static const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (size_t i = 0; i < 4; ++i) {
        AdjustmentControl slider = Slider(inks[i], inks[i], -100, 100, {});
        slider.Get = [i](const State& s) {
            // Nine colour ranges make 0 to 8 the valid pages. Page 7 with i = 3 shows the black
            // ink of the neutrals.
            return static_cast<double>(s.Settings.SelectiveInks[static_cast<size_t>(std::clamp(s.Page, 0, 8))][i]);
        };
        slider.Set = [i](State& s, double v) {
            s.Settings.SelectiveInks[static_cast<size_t>(std::clamp(s.Page, 0, 8))][i] = Whole(v);
        };
        form.Controls.push_back(std::move(slider));
    }
    // A bool offered as a choice of two: index 1, Absolute, stands for true, and any other index
    // writes false.
    form.Controls.push_back(Choice(
        "method", "Method", {"Relative", "Absolute"},
        [](const State& s) { return s.Settings.SelectiveAbsolute ? 1.0 : 0.0; },
        [](State& s, double v) { s.Settings.SelectiveAbsolute = Whole(v) == 1; }));
    return form;
}

}  // namespace

std::optional<AdjustmentLayerForm> FormFor(AdjustmentKind kind) {
    // Curves and any value without a case leave the switch and give an empty result, which the
    // dialog model's Open answers with null.
    switch (kind) {
        case AdjustmentKind::HueSaturation: return HueSaturation();
        case AdjustmentKind::BrightnessContrast: return BrightnessContrast();
        case AdjustmentKind::Vibrance: return Vibrance();
        case AdjustmentKind::BlackWhite: return BlackWhite();
        case AdjustmentKind::ColorBalance: return ColorBalance();
        case AdjustmentKind::PhotoFilter: return PhotoFilter();
        case AdjustmentKind::GradientMap: return GradientMap();
        case AdjustmentKind::ChannelMixer: return ChannelMixer();
        case AdjustmentKind::SelectiveColor: return SelectiveColor();
        case AdjustmentKind::Curves: break;
    }
    return std::nullopt;
}

Adjustment WithGradientEnds(const Adjustment& opened, uint32_t shadows, uint32_t highlights) {
    // Starts as a full copy, so everything but the three tables carries over. All three are then
    // written, even for a channel that had none.
    Adjustment next = opened;
    std::optional<std::vector<uint8_t>>* tables[] = {&next.LutR, &next.LutG, &next.LutB};
    for (size_t c = 0; c < 3; ++c) {
        // Channels 0, 1 and 2 take shifts 16, 8 and 0, the layout Pack produces.
        const int shift = 16 - 8 * static_cast<int>(c);
        // How far the dark end has to move, possibly downwards, hence the signed double. If entry
        // 0 was 20 and the new shadow is 50, low is 30.
        const double low = static_cast<double>((shadows >> shift) & 0xFFu) - MapEntry(opened, c, 0);
        const double high = static_cast<double>((highlights >> shift) & 0xFFu) - MapEntry(opened, c, 255);
        std::vector<uint8_t> table(256);
        for (size_t i = 0; i < 256; ++i) {
            const double t = static_cast<double>(i) / 255.0;
            // The weights add up to 1, so entry 0 moves by low alone and entry 255 by high alone,
            // landing on the chosen colours. With low 30 and high 0, entry 51 has t = 0.2 and
            // moves by 24, from 100 to 124.
            const double moved = MapEntry(opened, c, i) + low * (1 - t) + high * t;
            // Rounded and clamped before the cast, since a middle entry near black or white can be
            // pushed outside a byte.
            table[i] = static_cast<uint8_t>(std::clamp(std::nearbyint(moved), 0.0, 255.0));
        }
        *tables[c] = std::move(table);
    }
    return next;
}

// A channel without a table contributes its input, so with no tables at all entry 128 is 0x808080.
std::vector<uint32_t> GradientColors(const Adjustment& map) {
    std::vector<uint32_t> colours(256);
    for (size_t i = 0; i < 256; ++i) colours[i] = Pack(MapEntry(map, 0, i), MapEntry(map, 1, i), MapEntry(map, 2, i));
    return colours;
}

}  // namespace zamo::AdjustmentLayerControls
