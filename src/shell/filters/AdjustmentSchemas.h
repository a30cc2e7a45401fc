#pragma once

// What the simple adjustments' dialog shows, as data: one schema per
// adjustment with one slider per parameter, and the filter parameter text
// the sliders' values make.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// One slider: the filter's key, the caption, the range and the value it
// opens at. Step is the number of decimals shown; 0 makes an integer
// parameter, written as a JSON integer. The filter reads the slider's value
// divided by Divisor (a percentage slider of a 0 … 1 key has 100).
struct AdjustmentParam {
    std::string Key;
    std::string Label;
    double Minimum = 0;
    double Maximum = 0;
    double DefaultValue = 0;
    int32_t Step = 0;
    double Divisor = 1;
    friend bool operator==(const AdjustmentParam&, const AdjustmentParam&) = default;
};

struct AdjustmentSchema {
    std::string FilterId;
    std::string Title;
    std::vector<AdjustmentParam> Params;  // in slider order
    friend bool operator==(const AdjustmentSchema&, const AdjustmentSchema&) = default;
};

struct CurvePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// The curves adjustment: its points instead of sliders.
class CurvesSchema {
public:
    CurvesSchema(std::string filterId, std::string title, std::vector<CurvePoint> points)
        : filterId_(std::move(filterId)), title_(std::move(title)), points_(std::move(points)) {}

    const std::string& FilterId() const { return filterId_; }
    const std::string& Title() const { return title_; }
    const std::vector<CurvePoint>& Points() const { return points_; }

    // The schema without sliders.
    AdjustmentSchema AsSchema() const { return {filterId_, title_, {}}; }
    // {"points":[[x,y],...]}: each coordinate clamped to 0 … 255, then
    // rounded half to even.
    static std::string ToJson(const std::vector<CurvePoint>& points);

private:
    std::string filterId_;
    std::string title_;
    std::vector<CurvePoint> points_;
};

namespace AdjustmentSchemas {

const AdjustmentSchema& BrightnessContrast();
const AdjustmentSchema& Levels();
const AdjustmentSchema& HueSaturation();
const AdjustmentSchema& Posterize();
const AdjustmentSchema& Threshold();
const AdjustmentSchema& ReduceColors();
const AdjustmentSchema& BlackAndWhite();
const CurvesSchema& Curves();

// The schema of the filter id (exact, case-sensitive); none for any other.
std::optional<AdjustmentSchema> Find(std::string_view filterId);

// The compact parameter object of the values, one per slider in order; a
// missing value takes its slider's default, surplus ones are ignored. An
// integer parameter is rounded half to even and saturated to 32 bits (not a
// number: 0). A non-finite value of a decimal parameter fails with the JSON
// writer's error.
std::string ToJson(const AdjustmentSchema& schema, const std::vector<double>& values);

AdjustmentSchema Make(std::string filterId, std::string title, std::initializer_list<AdjustmentParam> params);

}  // namespace AdjustmentSchemas

}  // namespace zamo
