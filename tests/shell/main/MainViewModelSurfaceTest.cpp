/*
 * Walks the view model's property table and holds it against a list of expected names and
 * defaults, then changes each property of a simple kind to see how it notifies. The type text in
 * the table is turned into a Kind, and that Kind picks the template argument for every read and
 * write by name. One test compares existence, uniqueness and literal defaults; the other varies a
 * value, counts its notification, and sets the same value again expecting silence. Types outside
 * the simple kinds are checked for presence but not read or varied.
 */
#include <charconv>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/main/SurfaceReport.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

struct ListedProperty {
    std::string_view Group;
    std::string_view Name;
    std::string_view Type;
    std::string_view Default;
};

// Every ROW line of the included list expands to one initialiser with its trailing comma. ROW has
// to be defined before the include, and is undefined afterwards so that it cannot leak into later
// code.
constexpr ListedProperty Listed[] = {
#define ROW(group, name, type, value) {group, name, type, value},
#include "shell/main/PropertySurfaceExpected.inc"
#undef ROW
};

// Why a group's properties may still be missing: they come with the feature
// that reads them. A group without a reason must be complete.
const std::map<std::string_view, std::string_view> Pending{};

// The simple kinds this walk reads and varies.
enum class Kind { Bool, Double, Float, Int, Unsigned, Text, Other };

// Compares the spelling of the type, so "int" and "int32_t" share a kind. A spelling not named
// here becomes Other and is passed over by both tests.
Kind KindOf(std::string_view type) {
    if (type == "bool") return Kind::Bool;
    if (type == "double") return Kind::Double;
    if (type == "float") return Kind::Float;
    if (type == "int" || type == "int32_t") return Kind::Int;
    if (type == "uint32_t") return Kind::Unsigned;
    if (type == "std::string") return Kind::Text;
    return Kind::Other;
}

// The value as the property tables write a literal default.
std::optional<std::string> Written(const MainViewModel& vm, std::string_view name, Kind kind) {
    std::ostringstream text;
    switch (kind) {
        case Kind::Bool: return *vm.FindProperty<bool>(name) ? "true" : "false";
        case Kind::Double: text << *vm.FindProperty<double>(name); return text.str();
        case Kind::Float: text << *vm.FindProperty<float>(name); return text.str();
        case Kind::Int: return std::to_string(*vm.FindProperty<int32_t>(name));
        case Kind::Text: {
            const std::string& value = *vm.FindProperty<std::string>(name);
            return value.empty() ? "*empty*" : "\"" + value + "\"";
        }
        // Unsigned also ends here, so a uint32_t property is checked for existence but not for its
        // default.
        default: return std::nullopt;
    }
}

// A literal default: a number, true or false, a quoted text or *empty*,
// without a later replacement ("then the stored preference").
bool IsLiteral(std::string_view value) {
    if (value == "true" || value == "false" || value == "*empty*") return true;
    // The second quote must be the last character. "a" passes, while "a" then "b" fails because
    // its second quote sits at index 2. The size check keeps a lone quote from matching itself.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"' && value.find('"', 1) == value.size() - 1)
        return true;
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The number has to fill the whole text: in "1 then the stored one" parsing stops after the 1,
    // so this is false.
    return error == std::errc() && end == value.data() + value.size();
}

// Moves the property off its present value, whatever that is: a bool flips, a number grows by 1, a
// text gains an "x". The kind must match the property's real type, because the lookup result is
// dereferenced unchecked. False tells the caller to skip the property.
bool Vary(MainViewModel& vm, std::string_view name, Kind kind) {
    switch (kind) {
        case Kind::Bool: return vm.SetPropertyByName<bool>(name, !*vm.FindProperty<bool>(name));
        case Kind::Double: return vm.SetPropertyByName<double>(name, *vm.FindProperty<double>(name) + 1.0);
        case Kind::Float: return vm.SetPropertyByName<float>(name, *vm.FindProperty<float>(name) + 1.0f);
        case Kind::Int: return vm.SetPropertyByName<int32_t>(name, *vm.FindProperty<int32_t>(name) + 1);
        case Kind::Unsigned: return vm.SetPropertyByName<uint32_t>(name, *vm.FindProperty<uint32_t>(name) + 1);
        case Kind::Text: return vm.SetPropertyByName<std::string>(name, *vm.FindProperty<std::string>(name) + "x");
        default: return false;
    }
}

// Writes back a copy of the current value; T(...) keeps the setter from being handed a reference
// to the very value it may assign.
template <typename T>
void SetSame(MainViewModel& vm, std::string_view name) {
    vm.SetPropertyByName<T>(name, T(*vm.FindProperty<T>(name)));
}

void Repeat(MainViewModel& vm, std::string_view name, Kind kind) {
    switch (kind) {
        case Kind::Bool: return SetSame<bool>(vm, name);
        case Kind::Double: return SetSame<double>(vm, name);
        case Kind::Float: return SetSame<float>(vm, name);
        case Kind::Int: return SetSame<int32_t>(vm, name);
        case Kind::Unsigned: return SetSame<uint32_t>(vm, name);
        case Kind::Text: return SetSame<std::string>(vm, name);
        default: return;
    }
}

class MainViewModelSurfaceTest : public test::ToolsViewModelTest {};

TEST_F(MainViewModelSurfaceTest, ListedPropertiesExistOnceWithTheirDefaults) {
    auto vm = MakeViewModel();
    std::map<std::string_view, std::string_view> types;
    for (const BoundName* p : test::TableProperties(vm->Bindings()))
        EXPECT_TRUE(types.emplace(p->Name, p->Type).second) << p->Name;
    std::set<std::string_view> names;
    std::map<std::string_view, std::vector<std::string_view>> missing;
    for (const auto& l : Listed) {
        // Catches a name listed twice, as the emplace above catches one bound twice in the view
        // model.
        EXPECT_TRUE(names.insert(l.Name).second) << l.Name;
        auto it = types.find(l.Name);
        if (it == types.end()) {
            // Collected by group and reported together after the loop, so one run shows all the
            // gaps.
            missing[l.Group].push_back(l.Name);
            continue;
        }
        // The status line already carries the notice of the settings store
        // that start-up reports.
        if (l.Name == "StatusMessage" || !IsLiteral(l.Default)) continue;
        const Kind kind = KindOf(it->second);
        const auto value = Written(*vm, l.Name, kind);
        if (!value) continue;
        // Numbers are compared as numbers because their texts may differ: 1.0 prints as "1" here,
        // while a list could spell it "1.0".
        if (kind == Kind::Double || kind == Kind::Float || kind == Kind::Int)
            EXPECT_DOUBLE_EQ(std::stod(*value), std::stod(std::string(l.Default))) << l.Name;
        else
            EXPECT_EQ(*value, l.Default) << l.Name;
    }
    test::ReportMissingByGroup(missing, Pending, "MissingProperties");
}

TEST_F(MainViewModelSurfaceTest, EveryChangeIsAnnouncedOnceAndAnEqualValueNotAtAll) {
    auto vm = MakeViewModel();
    // A swatch set is selected by a name that exists: another name is put
    // back; so is a text run index without a selected text, by the inspector
    // reload the index change makes.
    const std::set<std::string_view> corrected{"SelectedSwatchSet", "SvgSelectedTextRunIndex"};
    size_t walked = 0;
    const std::vector<const BoundName*> properties = test::TableProperties(vm->Bindings());
    for (const BoundName* p : properties) {
        const Kind kind = KindOf(p->Type);
        changed_.clear();
        if (!Vary(*vm, p->Name, kind)) continue;
        ++walked;
        // Corrected names skip just the count; they still take part in the repeat check below.
        if (!corrected.contains(p->Name)) {
            EXPECT_EQ(std::count(changed_.begin(), changed_.end(), p->Name), 1) << p->Name;
        }
        changed_.clear();
        // Repeat reads the value anew, so it also works where the property was corrected after
        // Vary.
        Repeat(*vm, p->Name, kind);
        EXPECT_TRUE(changed_.empty()) << p->Name << " raised " << (changed_.empty() ? "" : changed_.front());
    }
    // Guards against a walk that skips nearly everything and passes without testing. With 101
    // properties at least 51 must have been varied.
    EXPECT_GT(walked, properties.size() / 2);
}

}  // namespace
}  // namespace zamo
