/*
 * Builds the table of image filters on first use and turns a JSON parameter object into the
 * arguments a row's functions read. A row ties an id, a menu place and declared parameters to a
 * function that changes a layer; small wrappers bring operations of differing signatures to one
 * shape, and others add a region form, a reach or a colour table. A caller finds a row by its id,
 * has ParseFilterArgs make the arguments for that same row, and passes them to the row's
 * functions. The arguments point at the caller's JSON object without copying it, so the object
 * must outlive them. The list of rows is not changed after it is built; what changes later is the
 * colour table kept for some rows, under that row's own lock.
 */
#include "filter/FilterRows.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/NumberText.h"
#include "filter/AutoAdjustOps.h"
#include "filter/BorderOps.h"
#include "filter/ColorAdjustGraphite.h"
#include "filter/ColorModeOps.h"
#include "filter/DistortOps.h"
#include "filter/FilterOps.h"
#include "filter/FilterSupport.h"
#include "filter/NoisePatternOps.h"
#include "filter/ProceduralBorderOps.h"
#include "filter/ProceduralTextures.h"
#include "filter/QuantizeOps.h"
#include "filter/RegionFilters.h"
#include "filter/StylizeOps.h"
#include "filter/WaveletOps.h"

namespace zamo {

namespace {

using FilterOps::ApplyAddNoise;
using Group = FilterMenuGroup;
using Run = std::function<void(Layer&, const FilterArgs&)>;

// The bounds are recorded with the parameter and not applied when JSON is parsed: ReadValue checks
// the kind and the storage type. A gaussian_blur radius of 900, declared as 0.1 to 250, arrives at
// the operation as 900.
FilterParam Float(std::string_view name, double value, double min, double max, std::string_view key) {
    return {name, FilterParamType::Float, value, min, max, key};
}
FilterParam Int(std::string_view name, double value, double min, double max, std::string_view key) {
    return {name, FilterParamType::Int, value, min, max, key};
}
// Here the bounds are those of the storage type, and ReadValue does hold a JSON value to them.
FilterParam Byte(std::string_view name, double value, std::string_view key) {
    return {name, FilterParamType::Byte, value, 0, 255, key};
}
// Default is a double for every parameter type, so a flag is stored as 1 or 0, and
// FilterArgs::Bool reads anything but 0 as true.
FilterParam Bool(std::string_view name, bool value, std::string_view key) {
    return {name, FilterParamType::Bool, value ? 1.0 : 0.0, 0, 1, key};
}
// The width of a border band in pixels, as the border operations read it.
FilterParam BandSize(double value) { return Int("size", value, 1, 500, "FilterParam.Size"); }

// The label is named by its key and the last field, a literal label, stays empty. bevel_border
// needs the reverse and therefore spells out its place by hand.
FilterMenuPlace At(Group group, int32_t section, int32_t position, std::string_view key) {
    return {group, section, position, key, {}};
}

// For operations without parameters: the arguments are accepted to fit the common signature and
// then dropped.
Run Plain(void (*op)(Layer&)) {
    return [op](Layer& layer, const FilterArgs&) { op(layer); };
}
// An operation that reads the parameter object itself.
Run Whole(void (*op)(Layer&, const JsonValue*)) {
    // The object is null when the caller passed no parameters or something other than a JSON
    // object, so an operation wrapped here has to accept null and supply its own defaults.
    return [op](Layer& layer, const FilterArgs& args) { op(layer, args.Object()); };
}
// The textures share one operation that picks the material by id.
Run Texture(const char* id) {
    // The lambda keeps the pointer and not the text, so id must have static storage, as the
    // literals in BuildRows do.
    return [id](Layer& layer, const FilterArgs& args) { ProceduralTextures::ApplyTexture(layer, id, args.Object()); };
}
// An operation that applies a selection mask itself, on the whole layer.
Run Unmasked(bool (*op)(Layer&, std::span<const uint8_t>, const JsonValue*)) {
    // The empty span takes the place of the selection mask. The operation's bool result is
    // dropped, because Run returns nothing.
    return [op](Layer& layer, const FilterArgs& args) { op(layer, {}, args.Object()); };
}

// A row whose parameters the dispatcher reads.
FilterRow Typed(FilterRow row) {
    // Without this flag ParseFilterArgs leaves the typed values empty, and a read such as
    // args.Float would end in the assertion of FilterArgs::Value. A row may declare parameters
    // without the flag, as box_blur and the borders do; its operation then reads the JSON object
    // itself.
    row.ReadsParams = true;
    return row;
}

// A neighbourhood filter with its region form, which a selection runs on its
// bounds only (reading as far around them as reach says); the whole-layer
// form stays the row's Run.
FilterRow WithRegion(FilterRow row, std::function<void(ConstRgbaView, PixelRect, RgbaView, const FilterArgs&)> region,
                     std::function<int64_t(const FilterArgs&)> reach, std::string_view reachKey) {
    // Region and Reach have to judge the arguments alike: a reach shorter than the distance the
    // region form reads would leave out pixels that the result depends on.
    row.Region = std::move(region);
    row.Reach = std::move(reach);
    row.ReachKey = reachKey;
    return row;
}

// A filter of the whole layer whose pixels each depend only on the pixels
// within the reach of it: its region form runs it on a copy of the region
// grown by the reach (RegionFilters::ThroughLayer). Reach 0 for pointwise ones.
FilterRow Local(FilterRow row, std::function<int64_t(const FilterArgs&)> reach, std::string_view reachKey = {}) {
    // Run and reach are copied into the region form here because row and reach are moved from
    // below; the row must therefore have its Run already. The inner lambda refers to args and run
    // by reference, so it must not be kept beyond the ThroughLayer call.
    auto region = [run = row.Run, reach](ConstRgbaView source, PixelRect rect, RgbaView out, const FilterArgs& args) {
        RegionFilters::ThroughLayer(source, rect, out, reach(args), [&](Layer& layer) { run(layer, args); });
    };
    return WithRegion(std::move(row), std::move(region), std::move(reach), reachKey);
}
// Fits an operation that computes a pixel from that pixel and the arguments. One that uses layer
// coordinates, the layer's size or totals over the layer does not belong here, since the region
// form runs on a copy of the region and would see other values.
FilterRow Pointwise(FilterRow row) {
    return Local(std::move(row), [](const FilterArgs&) { return int64_t{0}; });
}
// For operations that look at the directly adjacent pixels. A 10 x 10 region inside a larger layer
// is run on a 12 x 12 copy, one pixel more on each side.
FilterRow Reach1(FilterRow row) {
    return Local(std::move(row), [](const FilterArgs&) { return int64_t{1}; });
}

using TableOf = std::function<std::optional<std::array<uint8_t, 256>>(const FilterArgs&)>;

// A point operation that is a table of colour bytes for the arguments.
FilterRow WithTable(FilterRow row, TableOf table) {
    // The table is a second way to the result of Run, so the two must agree for the same
    // arguments. The optional result leaves room for a function that has no table for some
    // arguments.
    row.ColourTable = std::move(table);
    return row;
}

// The same, for a table dear to build (levels raises each of its 256 entries
// to a power, about 2.6 us, more than a 64 x 64 selection's lookups): the
// last one built is kept with its parameter object, so that a dialog's
// preview (on a worker) and then its apply, or the same adjustment applied
// again, build it once. A table that costs less than looking one up (a few
// cache lines that an edit of a large layer finds cold, and a lock) is built
// each time.
FilterRow WithKeptTable(FilterRow row, TableOf table) {
    // A slot for one table and the parameters it was built from. Its fields are read and written
    // under Guard.
    struct Kept {
        std::mutex Guard;
        // Tells a slot not yet filled from one filled without a parameter object; Parameters is
        // empty in both cases.
        bool Built = false;
        std::optional<JsonValue> Parameters;
        // An empty result is kept like any other, so a table function that gives none is not asked
        // again for the same parameters.
        std::optional<std::array<uint8_t, 256>> Table;
    };
    // A std::function must be copyable and a mutex is not, so the slot sits behind a shared
    // pointer. Copies of the row then share one slot.
    auto kept = std::make_shared<Kept>();
    return WithTable(std::move(row), [kept, table = std::move(table)](const FilterArgs& args) {
        // The table depends on nothing but the parameter object (the
        // defaults without one).
        const JsonValue* parameters = args.Object();
        {
            // The lock covers the comparison and the copy of the table into the return value, but
            // not the build below. A slow build therefore does not hold up another thread; two
            // threads that both miss build the table twice, and the later one to store it is kept.
            const std::lock_guard lock(kept->Guard);
            // Both sides must have an object or both must lack one before the contents are
            // compared. That order also keeps the empty optional from being dereferenced: without
            // parameters the second test ends at once, and with them the slot is known to hold a
            // value.
            if (kept->Built && kept->Parameters.has_value() == (parameters != nullptr) &&
                (!parameters || *kept->Parameters == *parameters))
                return kept->Table;
        }
        // A copy is needed because the object belongs to the caller and may be changed or gone by
        // the next call.
        std::optional<JsonValue> key = parameters ? std::optional<JsonValue>(*parameters) : std::nullopt;
        std::optional<std::array<uint8_t, 256>> built = table(args);
        // Taken again for the store, so that key and table change together and no reader can match
        // new parameters with an old table.
        const std::lock_guard lock(kept->Guard);
        kept->Built = true;
        kept->Parameters = std::move(key);
        kept->Table = built;
        return built;
    });
}

// A simple or decorative border: its own dialog, its band size.
FilterRow Border(std::string_view id, std::string_view name, FilterMenuPlace menu, void (*op)(Layer&, const JsonValue*),
                 std::vector<FilterParam> params) {
    // Whole passes on the JSON object alone, so the declared parameters describe the dialog's
    // fields and defaults but do not reach the operation. If the object lacks a key, the default
    // written in the row is not filled in for it.
    return {id, name, menu, std::move(params), FilterDialog::Border, Whole(op)};
}

// The order of the calls is the order of the rows in All, while menu order comes from the section
// and position given to At. Ids must be unique, because Find returns the first match and a second
// row with the same id could not be reached. Fields are filled in the order id, name, menu place,
// parameters, dialog, Run.
std::vector<FilterRow> BuildRows() {
    // Sections of the border menu; positions start from 0 again in each one.
    constexpr int32_t Simple = 1, Eroded = 2, Decorative = 3;
    std::vector<FilterRow> rows;
    // Both forms of brightness / contrast are tables of colour bytes.
    const auto brightnessContrast = [](const FilterArgs& args) {
        // The classic form takes the typed values, with the row's defaults filled in. The other
        // form, chosen when use_classic is absent, reads the JSON object itself.
        return args.Bool("use_classic")
                   ? FilterOps::BrightnessContrastTable(args.Float("brightness"), args.Float("contrast"))
                   : ColorAdjustGraphite::BrightnessContrastPsTable(args.Object());
    };
    // Pointwise copies Run, so it has to wrap a row that already has one. The flag from Typed and
    // the table are separate fields and do not depend on that order.
    rows.push_back(WithKeptTable(
        Pointwise(Typed({"brightness_contrast",
                         "Brightness / Contrast",
                         At(Group::ColorAdjust, 0, 0, "Ui.BrightnessContrast"),
                         {Bool("use_classic", false, "FilterParam.UseClassic"),
                          Float("brightness", 0, -150, 150, "FilterParam.Brightness"),
                          Float("contrast", 0, -100, 100, "FilterParam.Contrast")},
                         FilterDialog::Parameters,
                         [brightnessContrast](Layer& layer, const FilterArgs& args) {
                             // Run and the colour table share one lambda, which keeps them in
                             // agreement. Run builds its table anew at every call; the kept one
                             // serves ColourTable.
                             FilterSupport::MapColours(layer, brightnessContrast(args));
                         }})),
        [brightnessContrast](const FilterArgs& args) { return std::optional(brightnessContrast(args)); }));
    // Gives the same table as brightness_contrast without use_classic. No parameters are declared,
    // so Defaults yields an empty object for this row.
    rows.push_back(WithKeptTable(Pointwise({"brightness_contrast_ps",
                                            "Brightness / Contrast (PS)",
                                            {},
                                            {},
                                            FilterDialog::None,
                                            Whole(ColorAdjustGraphite::ApplyBrightnessContrastPs)}),
                                 [](const FilterArgs& args) {
                                     return std::optional(
                                         ColorAdjustGraphite::BrightnessContrastPsTable(args.Object()));
                                 }));
    rows.push_back(Pointwise(Typed(
        {"hue_saturation",
         "Hue / Saturation / Lightness",
         At(Group::ColorAdjust, 0, 1, "Ui.HueSaturation"),
         {Float("hue", 0, -180, 180, "FilterParam.Hue"), Float("saturation", 1, 0, 2, "FilterParam.Saturation"),
          Float("lightness", 0, -1, 1, "FilterParam.Lightness")},
         FilterDialog::Parameters,
         [](Layer& layer, const FilterArgs& args) {
             FilterOps::ApplyHueSaturation(layer, args.Float("hue"), args.Float("saturation"), args.Float("lightness"));
         }})));
    rows.push_back(WithTable(Pointwise({"invert",
                                        "Invert",
                                        At(Group::ColorAdjust, 0, 2, "Ui.InvertColors"),
                                        {},
                                        FilterDialog::None,
                                        Plain(FilterOps::ApplyInvert)}),
                             [](const FilterArgs&) {
                                 // Built once: a selection's invert asks for it at every apply.
                                 static constexpr std::array<uint8_t, 256> Table = [] {
                                     std::array<uint8_t, 256> table{};
                                     // The counter is an int because a uint8_t would wrap from 255
                                     // to 0 and the loop would not end. Entry 0 becomes 255 and
                                     // entry 200 becomes 55.
                                     for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
                                     return table;
                                 }();
                                 return std::optional(Table);
                             }));
    rows.push_back(Pointwise({"grayscale",
                              "Grayscale",
                              At(Group::ColorAdjust, 0, 3, "Ui.Grayscale"),
                              {},
                              FilterDialog::None,
                              Plain(FilterOps::ApplyGrayscale)}));
    rows.push_back({"auto_tone", "Auto Tone", {}, {}, FilterDialog::None, Unmasked(AutoAdjustOps::ApplyAutoTone)});
    rows.push_back(
        {"auto_contrast", "Auto Contrast", {}, {}, FilterDialog::None, Unmasked(AutoAdjustOps::ApplyAutoContrast)});
    rows.push_back({"auto_color", "Auto Color", {}, {}, FilterDialog::None, Unmasked(AutoAdjustOps::ApplyAutoColor)});
    rows.push_back(
        {"reduce_colors", "Reduce Colors", {}, {}, FilterDialog::None, Unmasked(QuantizeOps::ApplyReduceColors)});
    // Runs the same operation as reduce_colors under a second id, so a change to ApplyReduceColors
    // affects both rows.
    rows.push_back({"indexed", "Indexed Color", {}, {}, FilterDialog::None, Unmasked(QuantizeOps::ApplyReduceColors)});
    // The lambda puts an empty mask between the layer and the parameters, as Unmasked does, and
    // Pointwise adds the region form.
    rows.push_back(Pointwise({"bitmap", "Bitmap", {}, {}, FilterDialog::None, [](Layer& layer, const FilterArgs& args) {
                                  ColorModeOps::ApplyBitmap(layer, {}, args.Object());
                              }}));
    rows.push_back(Pointwise({"cmyk", "CMYK Color", {}, {}, FilterDialog::None, [](Layer& layer, const FilterArgs&) {
                                  ColorModeOps::ApplyCmyk(layer, {});
                              }}));
    // The result of LevelsTable is passed on as it comes, whereas CurvesTable's is wrapped in an
    // optional below.
    rows.push_back(WithKeptTable(
        Pointwise({"levels", "Levels", {}, {}, FilterDialog::None, Whole(ColorAdjustGraphite::ApplyLevels)}),
        [](const FilterArgs& args) { return ColorAdjustGraphite::LevelsTable(args.Object()); }));
    rows.push_back(WithKeptTable(
        Pointwise({"curves", "Curves", {}, {}, FilterDialog::None, Whole(ColorAdjustGraphite::ApplyCurves)}),
        [](const FilterArgs& args) { return std::optional(ColorAdjustGraphite::CurvesTable(args.Object())); }));
    rows.push_back(Pointwise(Typed(
        {"vibrance",
         "Vibrance",
         {},
         {Float("vibrance", 0, -1, 1, "FilterParam.Vibrance")},
         FilterDialog::None,
         [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyVibrance(layer, args.Float("vibrance")); }})));
    rows.push_back(Pointwise(Typed(
        {"exposure",
         "Exposure",
         {},
         {Float("exposure", 0, -5, 5, "FilterParam.Exposure")},
         FilterDialog::None,
         [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyExposure(layer, args.Float("exposure")); }})));
    rows.push_back(Pointwise(
        Typed({"posterize",
               "Posterize",
               {},
               {Int("levels", 4, 2, 255, "FilterParam.Levels")},
               FilterDialog::None,
               [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyPosterize(layer, args.Int("levels")); }})));
    // As a Byte this is held to 0 to 255 on parsing: a JSON value of 256 raises an error instead
    // of wrapping to 0.
    rows.push_back(Pointwise(Typed(
        {"threshold",
         "Threshold",
         {},
         {Byte("threshold", 128, "FilterParam.Threshold")},
         FilterDialog::None,
         [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyThreshold(layer, args.Byte("threshold")); }})));
    // This row and others without declared parameters may still take some: the operation looks
    // them up in the JSON object. FindParam and Defaults know nothing of them.
    rows.push_back(Pointwise(
        {"channel_mixer", "Channel Mixer", {}, {}, FilterDialog::None, Whole(ColorAdjustGraphite::ApplyChannelMixer)}));
    rows.push_back(Pointwise({"black_and_white",
                              "Black & White",
                              {},
                              {},
                              FilterDialog::None,
                              Whole(ColorAdjustGraphite::ApplyBlackAndWhite)}));
    rows.push_back(Pointwise({"selective_color",
                              "Selective Color",
                              {},
                              {},
                              FilterDialog::None,
                              Whole(ColorAdjustGraphite::ApplySelectiveColor)}));
    rows.push_back(Pointwise({"gamma_correction",
                              "Gamma Correction",
                              {},
                              {},
                              FilterDialog::None,
                              Whole(ColorAdjustGraphite::ApplyGammaCorrection)}));
    rows.push_back(Pointwise({"extract_channel",
                              "Extract Channel",
                              {},
                              {},
                              FilterDialog::None,
                              Whole(ColorAdjustGraphite::ApplyExtractChannel)}));
    rows.push_back(
        Pointwise({"gradient_map", "Gradient Map", {}, {}, FilterDialog::None, Whole(ColorModeOps::ApplyGradientMap)}));
    // This row and match_color have no Run. Test it before the call, since calling an empty
    // std::function throws std::bad_function_call.
    rows.push_back({"color_lookup", "Color Lookup", {}, {}, FilterDialog::None, nullptr});
    rows.push_back({"match_color", "Match Color", {}, {}, FilterDialog::None, nullptr});
    // The box blur's radius is read leniently (FilterOps::ReadBoxBlurRadius).
    auto boxRadius = [](const FilterArgs& args) {
        return FilterOps::ReadBoxBlurRadius(args.Object() != nullptr, args.Object());
    };
    // The row is not marked Typed, so ParseFilterArgs neither checks the radius nor throws over
    // it. Run, the region form and the reach all take it from boxRadius, which keeps the reach
    // equal to the radius that is blurred with.
    rows.push_back(WithRegion(
        {"box_blur",
         "Box Blur",
         At(Group::Blur, 0, 1, "Ui.BoxBlur_2"),
         {Int("radius", 3, 0, 100, "FilterParam.Radius")},
         FilterDialog::None,
         [boxRadius](Layer& layer, const FilterArgs& args) {
             FilterOps::ApplyBoxBlur(layer, static_cast<uint32_t>(boxRadius(args)));
         }},
        [boxRadius](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            RegionFilters::BoxBlur(source, region, out, static_cast<uint32_t>(boxRadius(args)));
        },
        [boxRadius](const FilterArgs& args) { return int64_t{boxRadius(args)}; }, "radius"));
    // The row is Typed, so the three functions read the same parsed radius, and a radius that is
    // not a number has already thrown in ParseFilterArgs. GaussianReach has to cover the whole
    // distance that RegionFilters::GaussianBlur reads.
    rows.push_back(WithRegion(
        Typed(
            {"gaussian_blur",
             "Gaussian Blur",
             At(Group::Blur, 0, 0, "Ui.GaussianBlur_2"),
             {Float("radius", 2, 0.1, 250, "FilterParam.Radius")},
             FilterDialog::GaussianBlur,
             [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyGaussianBlur(layer, args.Float("radius")); }}),
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            RegionFilters::GaussianBlur(source, region, out, args.Float("radius"));
        },
        [](const FilterArgs& args) { return RegionFilters::GaussianReach(args.Float("radius")); }, "radius"));
    // A streak's samples lie within its distance of the pixel on each axis.
    rows.push_back(WithRegion(
        Typed(
            {"motion_blur",
             "Motion Blur",
             At(Group::Blur, 0, 3, "Ui.MotionBlur_2"),
             {Int("distance", 10, 0, 1000, "FilterParam.Distance"), Float("angle", 0, -180, 180, "FilterParam.Angle")},
             FilterDialog::None,
             [](Layer& layer, const FilterArgs& args) {
                 FilterOps::ApplyMotionBlur(layer, args.Int("distance"), args.Float("angle"));
             }}),
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            RegionFilters::MotionBlur(source, region, out, args.Int("distance"), args.Float("angle"));
        },
        [](const FilterArgs& args) {
            // Parsing does not enforce the declared 0 to 1000, so the reach bounds the distance
            // itself: -20 gives 0, and anything above MaxMotionDistance gives that maximum.
            return int64_t{std::clamp(args.Int("distance"), 0, FilterOps::MaxMotionDistance)};
        },
        {}));
    // Nothing is declared or parsed for the gamma-aware blurs. Run, region form and reach each
    // read the JSON object, so a change in how one of them reads the radius has to be made in the
    // others.
    rows.push_back(WithRegion(
        {"gaussian_blur_gamma",
         "Gaussian Blur (Gamma-Aware)",
         {},
         {},
         FilterDialog::None,
         Whole(ColorModeOps::ApplyGaussianBlurGamma)},
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            ColorModeOps::GaussianBlurGammaRegion(source, region, out, args.Object());
        },
        [](const FilterArgs& args) { return ColorModeOps::GaussianBlurGammaReach(args.Object()); }, {}));
    rows.push_back(WithRegion(
        {"box_blur_gamma",
         "Box Blur (Gamma-Aware)",
         {},
         {},
         FilterDialog::None,
         Whole(ColorModeOps::ApplyBoxBlurGamma)},
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            ColorModeOps::BoxBlurGammaRegion(source, region, out, args.Object());
        },
        [](const FilterArgs& args) { return ColorModeOps::BoxBlurGammaReach(args.Object()); }, {}));
    rows.push_back(WithRegion(
        {"median_filter",
         "Median Filter",
         At(Group::Blur, 0, 4, "Ui.MedianFilter_2"),
         {},
         FilterDialog::None,
         Whole(ColorModeOps::ApplyMedianFilter)},
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            // The fallback radius of 1 appears here and again in the reach below. The two must
            // stay equal, or a selection without a given radius would be filtered with one
            // distance and supplied with neighbours for another.
            RegionFilters::Median(source, region, out, ColorModeOps::GetUInt("radius", 1, args.Object()));
        },
        [](const FilterArgs& args) { return int64_t{ColorModeOps::GetUInt("radius", 1, args.Object())}; }, "radius"));
    rows.push_back(
        Typed({"mosaic",
               "Mosaic",
               {},
               {Int("size", 8, 1, 512, "FilterParam.CellSize")},
               FilterDialog::None,
               [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyMosaic(layer, args.Int("size")); }}));
    rows.push_back({"average",
                    "Average",
                    At(Group::Blur, 0, 2, "Ui.Average_2"),
                    {},
                    FilterDialog::None,
                    Plain(FilterOps::ApplyAverage)});
    // The brush's window is cut at the layer's edges, so a copy of the
    // region grown by the radius paints the region alike.
    rows.push_back(
        Local({"oil_paint",
               "Oil Paint",
               At(Group::Stylize, 0, 0, "Ui.OilPaint_2"),
               {Int("radius", 4, 1, 30, "FilterParam.Radius"), Int("levels", 20, 2, 255, "FilterParam.Levels")},
               FilterDialog::OilPaint,
               Whole(StylizeOps::ApplyOilPaint)},
              [](const FilterArgs& args) { return int64_t{StylizeOps::OilPaintRadius(args.Object())}; }));
    rows.push_back({"crystallize", "Crystallize", {}, {}, FilterDialog::None, Whole(StylizeOps::ApplyCrystallize)});
    rows.push_back({"vignette",
                    "Vignette",
                    At(Group::Stylize, 0, 1, "Ui.Vignette_2"),
                    {},
                    FilterDialog::None,
                    Whole(StylizeOps::ApplyVignette)});
    rows.push_back(Pointwise({"solarize", "Solarize", {}, {}, FilterDialog::None, Whole(StylizeOps::ApplySolarize)}));
    rows.push_back(
        Typed({"pinch",
               "Pinch",
               {},
               {Float("amount", 0.5, -1, 1, "FilterParam.Amount")},
               FilterDialog::None,
               [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyPinch(layer, args.Float("amount")); }}));
    rows.push_back(
        Typed({"twirl",
               "Twirl",
               {},
               {Float("angle", 45, -720, 720, "FilterParam.Angle")},
               FilterDialog::None,
               [](Layer& layer, const FilterArgs& args) { FilterOps::ApplyTwirl(layer, args.Float("angle")); }}));
    rows.push_back(Reach1({"sharpen",
                           "Sharpen",
                           At(Group::Sharpen, 0, 0, "Ui.Sharpen"),
                           {},
                           FilterDialog::None,
                           Plain(FilterOps::ApplySharpen)}));
    rows.push_back(Reach1({"emboss", "Emboss", {}, {}, FilterDialog::None, Plain(FilterOps::ApplyEmboss)}));
    rows.push_back(Reach1({"find_edges",
                           "Find Edges",
                           At(Group::Sharpen, 0, 2, "Ui.FindEdges"),
                           {},
                           FilterDialog::None,
                           Plain(FilterOps::ApplyFindEdges)}));
    rows.push_back(Typed({"add_noise",
                          "Add Noise",
                          {},
                          {Float("amount", 25, 0, 100, "FilterParam.Amount")},
                          FilterDialog::None,
                          [](Layer& layer, const FilterArgs& args) { ApplyAddNoise(layer, args.Float("amount")); }}));
    rows.push_back({"clouds", "Clouds", {}, {}, FilterDialog::None, Whole(ColorModeOps::ApplyClouds)});
    // Dehaze reads each pixel alone: its region form reads the source's rows
    // straight into the result, without a copy of the region to run on.
    rows.push_back(WithRegion(
        {"dehaze", "Dehaze", {}, {}, FilterDialog::None, Whole(StylizeOps::ApplyDehaze)},
        [](ConstRgbaView source, PixelRect rect, RgbaView out, const FilterArgs& args) {
            // Nothing is to be written for an empty region, so the prefetch and the parameter
            // lookup are skipped too.
            if (rect.IsEmpty()) return;
            RegionFilters::PrefetchArea(source, rect);
            // Looked up once before the loop, since the strength is the same for every row of the
            // region.
            const float strength = StylizeOps::DehazeStrength(args.Object());
            // rect is in source coordinates while out starts at 0, hence the subtraction: with Y0
            // = 20, source row 23 goes to row 3 of out. DehazeRow is told to handle rect.Width()
            // pixels, so out must be at least that wide.
            for (int32_t y = rect.Y0; y < rect.Y1; ++y)
                StylizeOps::DehazeRow(source.Row(y, rect.X0, rect.X1).data(), out.Row(y - rect.Y0, 0, out.Width).data(),
                                      static_cast<size_t>(rect.Width()), strength);
        },
        [](const FilterArgs&) { return int64_t{0}; }, {}));
    rows.push_back(
        {"noise_pattern", "Noise Pattern", {}, {}, FilterDialog::None, Whole(NoisePatternOps::ApplyNoisePattern)});
    // The row's id is also the material id handed to ApplyTexture, so renaming a row means
    // renaming the material there. The strings are literals, which lets Texture keep the bare
    // pointer after the loop.
    for (const auto& [id, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"texture_clouds", "Texture: Clouds"},
             {"texture_grass", "Texture: Grass"},
             {"texture_sand", "Texture: Sand"},
             {"texture_dirt", "Texture: Dirt"},
             {"texture_water", "Texture: Water"},
             {"texture_rain", "Texture: Rain"},
             {"texture_stone", "Texture: Stone"},
             {"texture_bricks", "Texture: Bricks"},
             {"texture_wood_oak", "Texture: Wood Oak"},
             {"texture_wood_pine", "Texture: Wood Pine"},
             {"texture_wood_dark", "Texture: Wood Dark"},
             {"texture_metal_steel", "Texture: Metal Steel"},
             {"texture_metal_gold", "Texture: Metal Gold"},
             {"texture_metal_copper", "Texture: Metal Copper"},
             {"texture_linen", "Texture: Linen"},
             {"texture_glass", "Texture: Glass"},
         })
        rows.push_back({id, name, {}, {}, FilterDialog::None, Texture(id)});
    rows.push_back({"sky_replacement",
                    "Sky Replacement",
                    {},
                    {},
                    FilterDialog::None,
                    Whole(ProceduralTextures::ApplySkyReplacement)});
    // The reach follows from the radius alone. The amount scales the effect without bringing in
    // pixels from farther away.
    rows.push_back(WithRegion(
        Typed({"unsharp_mask",
               "Unsharp Mask",
               At(Group::Sharpen, 0, 1, "Ui.UnsharpMask_2"),
               {Float("radius", 1.5, 0.1, 250, "FilterParam.Radius"), Float("amount", 1, 0, 5, "FilterParam.Amount")},
               FilterDialog::UnsharpMask,
               [](Layer& layer, const FilterArgs& args) {
                   FilterOps::ApplyUnsharpMask(layer, args.Float("radius"), args.Float("amount"));
               }}),
        [](ConstRgbaView source, PixelRect region, RgbaView out, const FilterArgs& args) {
            RegionFilters::UnsharpMask(source, region, out, args.Float("radius"), args.Float("amount"));
        },
        [](const FilterArgs& args) { return RegionFilters::GaussianReach(args.Float("radius")); }, "radius"));
    rows.push_back(Border("border", "Border", At(Group::Border, Simple, 0, "Ui.SolidBorder_2"), BorderOps::ApplyBorder,
                          {BandSize(10)}));
    rows.push_back(Border("erode_border", "Erode Border", At(Group::Border, Eroded, 0, "Ui.ErodeBorder_2"),
                          BorderOps::ApplyErodeBorder, {BandSize(10)}));
    rows.push_back(Border("fade_border", "Fade Border", At(Group::Border, Eroded, 1, "Ui.FadeBorder_2"),
                          BorderOps::ApplyFadeBorder,
                          {BandSize(10), Bool("fade_to_transparent", false, "FilterParam.FadeToTransparent")}));
    rows.push_back(Border("irregular_border", "Irregular Border", At(Group::Border, Eroded, 2, "Ui.IrregularBorder_2"),
                          BorderOps::ApplyIrregularBorder, {BandSize(10)}));
    rows.push_back(Border("frame", "Two-Color Frame", At(Group::Border, Simple, 1, "Ui.TwoColorFrame_2"),
                          BorderOps::ApplyFrame, {BandSize(15)}));
    // The place is written out because this entry has a literal label and an empty key, which At
    // cannot express.
    rows.push_back(Border("bevel_border", "3D Bevel Border",
                          {Group::Border, Simple, 2, {}, "3D Bevel / Button\xE2\x80\xA6"}, BorderOps::ApplyBevelBorder,
                          {BandSize(8), Bool("raised", true, "FilterParam.Raised"),
                           Float("intensity", 1, 0.05, 1, "FilterParam.Intensity")}));
    rows.push_back(Border("shadow_border", "Drop Shadow Border", At(Group::Border, Simple, 3, "Ui.DropShadowBorder"),
                          BorderOps::ApplyDropShadowBorder,
                          {BandSize(15), Float("opacity", 0.6, 0.05, 1, "FilterParam.Opacity")}));
    // This row and round_corners have no band size, so FindParam returns null for "size" on them,
    // unlike on the other borders.
    rows.push_back(Border("vignette_border", "Vignette Border", At(Group::Border, Simple, 4, "Ui.VignetteBorder_2"),
                          BorderOps::ApplyVignetteBorder,
                          {Float("radius", 0.7, 0.1, 1.5, "FilterParam.Radius"),
                           Float("feather", 0.4, 0.05, 1.5, "FilterParam.Feather")}));
    rows.push_back(Border("dashed_border", "Dashed Border", At(Group::Border, Simple, 5, "Ui.DashedBorder_2"),
                          BorderOps::ApplyDashedBorder,
                          {BandSize(5), Int("dashLength", 15, 1, 500, "FilterParam.DashLength"),
                           Int("gapLength", 8, 1, 500, "FilterParam.GapLength")}));
    rows.push_back(Border("round_corners", "Round Corners", At(Group::Border, Simple, 6, "Ui.RoundCorners_2"),
                          BorderOps::ApplyCornerRounding, {Int("radius", 25, 0, 1000, "FilterParam.Radius")}));
    // What differs from one decorative border to the next; the loop below adds the shared section
    // and dialog.
    struct Decoration {
        const char* Id;
        const char* Name;
        // The place within the decorative section, independent of the order in the list: the
        // filmstrip is listed sixth but stands at position 14. The list uses 0 to 19 once each, so
        // a new border takes 20 or the others have to be renumbered.
        int32_t Position;
        const char* LabelKey;
        void (*Op)(Layer&, const JsonValue*);
        // The default band width in pixels, a double because BandSize takes one.
        double Size;
    };
    namespace P = ProceduralBorderOps;
    for (const Decoration& d : std::initializer_list<Decoration>{
             {"metallic_border", "Metallic Chrome Border", 0, "Ui.MetallicChrome_2", P::ApplyMetallicBorder, 20},
             {"gold_frame", "Baroque Gold Leaf Frame", 1, "Ui.BaroqueGoldLeafFrame_2", P::ApplyGoldFrame, 24},
             {"floral_border", "Floral Vine Border", 5, "Ui.FloralVineBorder_2", P::ApplyFloralBorder, 28},
             {"nature_motif_border", "Nature & Bug Motif Border", 6, "Ui.NatureBugsMotif_2", P::ApplyNatureMotifBorder,
              28},
             {"art_deco_border", "Art Deco Geometric Border", 7, "Ui.ArtDecoGeometric_2", P::ApplyArtDecoBorder, 24},
             {"filmstrip_border", "35mm Filmstrip Frame", 14, "Ui.35mmFilmstrip_2", P::ApplyFilmstripBorder, 26},
             {"celtic_border", "Celtic Knotwork Border", 9, "Ui.CelticKnotwork_2", P::ApplyCelticBorder, 26},
             {"wood_frame", "Wood Grain Timber Frame", 2, "Ui.WoodGrainTimberFrame_2", P::ApplyWoodFrame, 25},
             {"neon_border", "Neon Glow Cyberpunk Border", 4, "Ui.NeonGlowBorder_2", P::ApplyNeonBorder, 22},
             {"checker_border", "Checkerboard Tile Border", 10, "Ui.CheckerboardTile_2", P::ApplyCheckerBorder, 20},
             {"pearl_border", "Dotted Pearl Border", 16, "Ui.DottedPearl_2", P::ApplyPearlBorder, 20},
             {"stitch_border", "Leather Saddle Stitch Border", 15, "Ui.LeatherStitch_2", P::ApplyStitchBorder, 20},
             {"polka_dot_border", "Polka Dot Border", 11, "Ui.PolkaDot_2", P::ApplyPolkaDotBorder, 22},
             {"ornate_corner_frame", "Baroque Ornate Corner Frame", 18, "Ui.OrnateCornerFrame_2",
              P::ApplyOrnateCornerFrame, 26},
             {"greek_key_border", "Greek Key Meander Border", 8, "Ui.GreekKeyMeander_2", P::ApplyGreekKeyBorder, 24},
             {"halftone_border", "Halftone Pop-Art Border", 12, "Ui.HalftonePopArt_2", P::ApplyHalftoneBorder, 28},
             {"marble_border", "Carrara Marble Stone Border", 3, "Ui.CarraraMarbleBorder_2", P::ApplyMarbleBorder, 25},
             {"lace_border", "Antique Lace Crochet Border", 17, "Ui.AntiqueLace_2", P::ApplyLaceBorder, 24},
             {"wave_border", "Scalloped Wave Border", 19, "Ui.ScallopedWave_2", P::ApplyWaveBorder, 20},
             {"pinstripe_border", "Tuxedo Pinstripe Border", 13, "Ui.TuxedoPinstripe_2", P::ApplyPinstripeBorder, 20},
         })
        rows.push_back(
            Border(d.Id, d.Name, At(Group::Border, Decorative, d.Position, d.LabelKey), d.Op, {BandSize(d.Size)}));
    // Melt and shear declare parameters for their dialog and read the JSON object themselves, so
    // ParseFilterArgs does not check their amounts.
    rows.push_back({"melt",
                    "Melt (Dikey Damlama)",
                    At(Group::Distort, 0, 0, "Ui.Melt"),
                    {Int("amount", 30, 0, 1000, "FilterParam.Amount")},
                    FilterDialog::Distort,
                    Whole(DistortOps::ApplyMelt)});
    rows.push_back(
        {"shear",
         "Shear (Kayd\xC4\xB1rma)",
         At(Group::Distort, 0, 1, "Ui.Shear"),
         {Int("amount", 40, -1000, 1000, "FilterParam.Amount"), Bool("horizontal", true, "FilterParam.Horizontal")},
         FilterDialog::Distort,
         Whole(DistortOps::ApplyShear)});
    rows.push_back(
        {"wavelet_denoise", "Wavelet Denoise", {}, {}, FilterDialog::None, Whole(WaveletOps::ApplyWaveletDenoise)});
    return rows;
}

// The counterpart of ReadValue: turns a value held as a double into JSON of the kind that
// ReadValue expects for the parameter's type.
JsonValue ValueOf(const FilterParam& param, double value) {
    switch (param.Type) {
        case FilterParamType::Bool: return JsonValue::Bool(value != 0);
        // Narrowed to float before it is written, because ReadValue keeps no more precision than
        // that when the text is read back.
        case FilterParamType::Float: return JsonValue::Number(FormatFloat(static_cast<float>(value)));
        case FilterParamType::Int:
        // The cast drops a fraction toward zero, so 7.9 is written as 7 and -7.9 as -7. Int and
        // Byte parameters thus get text without a decimal point.
        case FilterParamType::Byte: return JsonValue::Number(std::to_string(static_cast<int64_t>(value)));
    }
    return {};
}

// Brings a JSON value to a double, which holds every float, int32 and byte exactly, so one list
// can carry all parameter types. A value of the wrong kind raises an error and does not fall back
// to the default.
double ReadValue(const FilterParam& param, const JsonValue& v) {
    using FilterSupport::ThrowBadNumber;
    using FilterSupport::ThrowWrongKind;
    // Handled before the number check, which the other types share. A flag must be a JSON boolean;
    // the number 1 is not taken for true.
    if (param.Type == FilterParamType::Bool) {
        if (!v.IsBool()) ThrowWrongKind("Boolean", v);
        return v.GetBool() ? 1.0 : 0.0;
    }
    if (!v.IsNumber()) ThrowWrongKind("Number", v);
    switch (param.Type) {
        // The result is rounded to float even though it is returned as a double: 0.1 in the JSON
        // comes back as about 0.10000000149.
        case FilterParamType::Float:
            // Any number, to the nearest float (out of range gives infinity).
            return static_cast<float>(std::strtod(v.NumberText().c_str(), nullptr));
        case FilterParamType::Int: {
            const auto value = v.TryGetInt32();
            // Stops a number that does not fit, such as 3000000000. The dereference below relies
            // on ThrowBadNumber not returning.
            if (!value) ThrowBadNumber();
            return *value;
        }
        case FilterParamType::Byte: {
            const auto value = v.TryGetUInt32();
            // The first test keeps an empty result from being dereferenced by the second. 255
            // passes and 256 does not.
            if (!value || *value > 255) ThrowBadNumber();
            return *value;
        }
        // Already answered above; the case keeps the switch complete for the enum.
        case FilterParamType::Bool: break;
    }
    return param.Default;
}

}  // namespace

// A linear search is enough, since the rows marked Typed declare at most three parameters. The
// returned reference points into this object and must not be used after it is gone.
const double& FilterArgs::Value(std::string_view name) const {
    for (const auto& [key, value] : values_)
        if (key == name) return value;
    // Reached for an undeclared name or for a row not marked Typed. With assertions compiled out
    // the read yields 0; the static gives the returned reference something that lives on.
    assert(false && "the filter reads a parameter its row does not declare");
    static const double none = 0;
    return none;
}

// These accessors convert without checking the declared type, so read a parameter by the type its
// row gives it: Int on a Float parameter of 2.7 would yield 2, and a value outside the target
// type's range has no defined result.
float FilterArgs::Float(std::string_view name) const { return static_cast<float>(Value(name)); }
int32_t FilterArgs::Int(std::string_view name) const { return static_cast<int32_t>(Value(name)); }
uint8_t FilterArgs::Byte(std::string_view name) const { return static_cast<uint8_t>(Value(name)); }
bool FilterArgs::Bool(std::string_view name) const { return Value(name) != 0; }

// Pass the result to the functions of the same row, because the typed values are looked up by that
// row's parameter names. For a Typed row this can throw, before any pixel is changed.
FilterArgs ParseFilterArgs(const FilterRow& row, const JsonValue* parameters) {
    FilterArgs args;
    // An array, a number or any other JSON that is not an object counts as no parameters at all,
    // without an error.
    args.object_ = parameters && parameters->IsObject() ? parameters : nullptr;
    // The operation of such a row reads the object itself, so its values are not checked here.
    if (!row.ReadsParams) return args;
    args.values_.reserve(row.Params.size());
    for (const FilterParam& param : row.Params) {
        // A duplicate key reads its last occurrence.
        const JsonValue* v = args.object_ ? args.object_->FindLast(param.Name) : nullptr;
        // The default stands in for a missing key only. A key that is present with a JSON null is
        // of the wrong kind and throws. Keys the row does not declare are ignored.
        args.values_.emplace_back(param.Name, v ? ReadValue(param, *v) : param.Default);
    }
    return args;
}

namespace FilterRows {

const std::vector<FilterRow>& All() {
    // Initialisation of a local static is thread-safe, so the first calls may come from several
    // threads at once. The vector is const afterwards, which keeps references and pointers to its
    // rows valid.
    static const std::vector<FilterRow> rows = BuildRows();
    return rows;
}

// Matches the id exactly, including case, and returns null for an unknown one. The pointer refers
// to the shared table, so the caller must not free it.
const FilterRow* Find(std::string_view id) {
    for (const FilterRow& row : All())
        if (row.Id == id) return &row;
    return nullptr;
}

// Finds declared parameters only. median_filter, for one, reads a radius from the JSON but
// declares none, so the result for it is null.
const FilterParam* FindParam(const FilterRow& row, std::string_view name) {
    for (const FilterParam& param : row.Params)
        if (param.Name == name) return &param;
    return nullptr;
}

// Pairs values with parameters by position, so they must come in the order of row.Params. They are
// converted to each parameter's type but not held to its bounds.
JsonValue ParametersOf(const FilterRow& row, std::span<const double> values) {
    assert(values.size() == row.Params.size());
    std::vector<JsonMember> members;
    members.reserve(row.Params.size());
    // Bounded by both lengths, so with assertions compiled out a short list writes fewer members
    // instead of reading past its end: three parameters and two values give two members.
    for (size_t i = 0; i < row.Params.size() && i < values.size(); ++i)
        members.push_back({std::string(row.Params[i].Name), ValueOf(row.Params[i], values[i])});
    return JsonValue::Object(std::move(members));
}

// Goes through ParametersOf so that defaults are written just as edited values are. For posterize
// the object holds levels with 4; a row that declares nothing gives an empty object.
JsonValue Defaults(const FilterRow& row) {
    std::vector<double> values;
    for (const FilterParam& param : row.Params) values.push_back(param.Default);
    return ParametersOf(row, values);
}

}  // namespace FilterRows

}  // namespace zamo
