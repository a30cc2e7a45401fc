#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "document/PixelRect.h"
#include "document/RgbaView.h"

namespace zamo {

class Layer;
struct FilterRow;

// The built-in filters as data: one row per filter with its id, names, menu
// place, the parameters it reads (type, default, the range a dialog offers,
// label key), whether it asks for them in a dialog, and the operation it runs
// with those parameters parsed once. The dispatcher, the catalogue, the
// Filter menu and the parameter dialog are all read from these rows.

enum class FilterParamType { Float, Int, Byte, Bool };

struct FilterParam {
    std::string_view Name;  // the exact, case-sensitive key of the parameter object
    FilterParamType Type;
    double Default;
    // The range a dialog offers; a parameter object may hold any value the
    // type can carry (the operation clamps where it must).
    double Min;
    double Max;
    std::string_view LabelKey;  // locale table key of the dialog's label
};

// Where a filter takes its parameters from when the user picks it. None runs
// it at once with every default. Parameters is the dialog built from the
// parameter rows; the other kinds name the dialog of the filter's own, which
// shows the parameter dialog until that dialog is built.
enum class FilterDialog { None, Parameters, GaussianBlur, UnsharpMask, OilPaint, Distort, Border };

enum class FilterMenuGroup { None, Blur, Sharpen, ColorAdjust, Stylize, Distort, Border };

// A row's place in the Filter menu: its group, the section within the group
// (a separator stands between sections), its position in the section and its
// label (a locale key, or a literal text where the menu shows one).
struct FilterMenuPlace {
    FilterMenuGroup Group = FilterMenuGroup::None;
    int32_t Section = 0;
    int32_t Position = 0;
    std::string_view LabelKey;
    std::string_view Literal;
};

// The parameter values of one application, read once from the parameter
// object by the row's declarations. Asking for a name the row does not
// declare is a programming error.
class FilterArgs {
public:
    float Float(std::string_view name) const;
    int32_t Int(std::string_view name) const;
    uint8_t Byte(std::string_view name) const;
    bool Bool(std::string_view name) const;
    // The parameter object when the caller's value is one, else null; for the
    // operations that read keys of their own.
    const JsonValue* Object() const { return object_; }

private:
    friend FilterArgs ParseFilterArgs(const FilterRow&, const JsonValue*);
    const double& Value(std::string_view name) const;
    std::vector<std::pair<std::string_view, double>> values_;
    const JsonValue* object_ = nullptr;
};

struct FilterRow {
    std::string_view Id;
    std::string_view Name;  // the English display name of the catalogue
    FilterMenuPlace Menu;
    std::vector<FilterParam> Params;
    FilterDialog Dialog = FilterDialog::None;
    // Null for the two colour lookups, which run only within a selection
    // mask (the masked dispatcher calls them).
    std::function<void(Layer&, const FilterArgs&)> Run;
    // The neighbourhood filters' form over a region of a pixel view (see
    // RegionFilters): within a selection the dispatcher runs it on the
    // selection's bounds only. Null for the filters that work on a layer.
    std::function<void(ConstRgbaView, PixelRect, RgbaView, const FilterArgs&)> Region = {};
    // How far the region form reads beyond a pixel it writes, in pixels (at
    // least its true reach: a copy of the region grown by it filters alike).
    std::function<int64_t(const FilterArgs&)> Reach = {};
    // The point operations of one channel value at a time: the table of
    // colour bytes the arguments give (none where they choose a form that
    // is not one), which a selection applies row by row with its mask.
    std::function<std::optional<std::array<uint8_t, 256>>(const FilterArgs&)> ColourTable = {};
    // The key of the parameter object that is a length in pixels and sets
    // the reach: a preview rendered at a reduced size divides it alike.
    std::string_view ReachKey = {};
    // The row's parameters are the keys the dispatcher reads; otherwise they
    // describe, for the dialog, keys that the operation reads itself from
    // the whole parameter object.
    bool ReadsParams = false;
};

namespace FilterRows {

// The 98 built-in filters in catalogue (menu) order.
const std::vector<FilterRow>& All();
const FilterRow* Find(std::string_view id);
const FilterParam* FindParam(const FilterRow& row, std::string_view name);
// The parameter object of the values, one per parameter of the row in its
// order (integral for the integer types, the float the operation reads for
// a float), and of the row's defaults ({} for a row without parameters).
JsonValue ParametersOf(const FilterRow& row, std::span<const double> values);
JsonValue Defaults(const FilterRow& row);

}  // namespace FilterRows

// Reads the row's parameters from the value (counted only when it is a JSON
// object; a missing key takes its default). A value of the wrong JSON kind
// fails with the JSON reader's wrong-kind error; an int or byte key given a
// number its type cannot hold (a fraction, or out of range) fails with a
// format error; a float key takes any number, to the nearest float.
FilterArgs ParseFilterArgs(const FilterRow& row, const JsonValue* parameters);

}  // namespace zamo
