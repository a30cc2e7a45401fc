/*
 * Describes the slider adjustments as constant data and turns slider values into the JSON
 * parameters the filters read. Each adjustment has an accessor that builds its schema once, on the
 * first call, and hands out the same object from then on. Find looks a schema up by id, and ToJson
 * walks its parameters in order beside the values. Curves stands apart, with points in place of
 * sliders and a writer of its own.
 */
#include "shell/filters/AdjustmentSchemas.h"

#include <algorithm>
#include <cmath>

#include "core/JsonWriter.h"
#include "core/Numerics.h"

namespace zamo {

namespace {

// With named literals off, NaN and infinity make the writer fail instead of appearing as text that
// is not valid JSON.
JsonWriteOptions Strict() {
    JsonWriteOptions options;
    options.NamedFloatLiterals = false;
    return options;
}

}  // namespace

std::string CurvesSchema::ToJson(const std::vector<CurvePoint>& points) {
    JsonWriter out(Strict());
    out.StartObject().Key("points").StartArray();
    for (const CurvePoint& point : points) {
        out.StartArray();
        // Clamping comes first, so 300 is written as 255 and -3 as 0. Halves go to the even
        // neighbour: 63.5 and 64.5 both become 64.
        for (double v : {point.X, point.Y}) out.Int(static_cast<int64_t>(std::nearbyint(std::clamp(v, 0.0, 255.0))));
        out.EndArray();
    }
    out.EndArray().EndObject();
    return out.Take();
}

namespace AdjustmentSchemas {

AdjustmentSchema Make(std::string filterId, std::string title, std::initializer_list<AdjustmentParam> params) {
    return {std::move(filterId), std::move(title), std::vector<AdjustmentParam>(params)};
}

const AdjustmentSchema& BrightnessContrast() {
    static const AdjustmentSchema schema =
        Make("brightness_contrast", "Brightness / Contrast",
             {{"brightness", "Brightness", -100, 100, 0, 0}, {"contrast", "Contrast", -100, 100, 0, 0}});
    return schema;
}

const AdjustmentSchema& Levels() {
    static const AdjustmentSchema schema = Make("levels", "Levels",
                                                {{"in_min", "Input Black", 0, 1, 0, 2},
                                                 {"in_max", "Input White", 0, 1, 1, 2},
                                                 {"gamma", "Gamma", 0.1, 3, 1, 2}});
    return schema;
}

const AdjustmentSchema& HueSaturation() {
    // The filter adds lightness on its 0 … 1 scale; the slider is in percent.
    static const AdjustmentSchema schema = Make("hue_saturation", "Hue / Saturation",
                                                {{"hue", "Hue", -180, 180, 0, 1},
                                                 {"saturation", "Saturation", 0, 2, 1, 2},
                                                 {"lightness", "Lightness", -100, 100, 0, 1, 100}});
    return schema;
}

const AdjustmentSchema& Posterize() {
    static const AdjustmentSchema schema = Make("posterize", "Posterize", {{"levels", "Levels", 2, 64, 4, 0}});
    return schema;
}

const AdjustmentSchema& Threshold() {
    static const AdjustmentSchema schema = Make("threshold", "Threshold", {{"threshold", "Threshold", 0, 255, 128, 0}});
    return schema;
}

const AdjustmentSchema& ReduceColors() {
    static const AdjustmentSchema schema =
        Make("reduce_colors", "Reduce Colors", {{"colors", "Color Count", 2, 256, 64, 0}});
    return schema;
}

const AdjustmentSchema& BlackAndWhite() {
    static const AdjustmentSchema schema = Make("black_and_white", "Black & White",
                                                {{"reds", "Reds", -200, 300, 40, 0},
                                                 {"yellows", "Yellows", -200, 300, 60, 0},
                                                 {"greens", "Greens", -200, 300, 40, 0},
                                                 {"cyans", "Cyans", -200, 300, 60, 0},
                                                 {"blues", "Blues", -200, 300, 20, 0},
                                                 {"magentas", "Magentas", -200, 300, 80, 0}});
    return schema;
}

const CurvesSchema& Curves() {
    static const CurvesSchema schema("curves", "Curves", {{0, 0}, {64, 64}, {192, 192}, {255, 255}});
    return schema;
}

std::optional<AdjustmentSchema> Find(std::string_view filterId) {
    // A new slider schema is found only once its accessor is added to this list. The caller gets a
    // copy, not the shared object.
    for (const AdjustmentSchema* schema : {&BrightnessContrast(), &Levels(), &HueSaturation(), &Posterize(),
                                           &Threshold(), &ReduceColors(), &BlackAndWhite()})
        if (schema->FilterId == filterId) return *schema;
    // Curves has a type of its own, so it is converted to a schema with an empty parameter list.
    if (filterId == Curves().FilterId()) return Curves().AsSchema();
    return std::nullopt;
}

std::string ToJson(const AdjustmentSchema& schema, const std::vector<double>& values) {
    JsonWriter out(Strict());
    out.StartObject();
    for (size_t i = 0; i < schema.Params.size(); ++i) {
        const AdjustmentParam& param = schema.Params[i];
        // Defaults are in slider units like the values, so both are divided: a lightness of 25
        // with divisor 100 is written as 0.25.
        const double value = (i < values.size() ? values[i] : param.DefaultValue) / param.Divisor;
        out.Key(param.Key);
        // Step decides the JSON type, not the value: a gamma of 1 still goes through Double, while
        // a threshold of 127.5 is rounded to the integer 128.
        if (param.Step != 0)
            out.Double(value);
        else
            out.Int(SaturateToInt32(std::nearbyint(value)));
    }
    out.EndObject();
    return out.Take();
}

}  // namespace AdjustmentSchemas

}  // namespace zamo
