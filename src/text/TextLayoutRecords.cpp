/*
 * Gathers the caret positions of a layout and writes the layout records as diagnostic text. Each
 * ToString turns its members into strings and passes them to Record, which sets the common form.
 * Member lists appear by their size, except that a layout result also spells out its caret
 * indices, which it gets from CaretIndices.
 */
#include "text/TextLayoutRecords.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/NumberText.h"

namespace zamo::text {

// Neighbouring lines of wrapped text share an index: a line ending at 5 and the next one starting
// at 5 both have a stop there. Sorting first brings such duplicates together, since std::unique
// removes only adjacent ones. Null lists add nothing.
std::vector<int32_t> TextLayoutResult::CaretIndices() const {
    std::vector<int32_t> indices;
    if (Lines)
        for (const TextLayoutLine& line : *Lines)
            if (line.CaretStops)
                for (const TextCaretStop& stop : *line.CaretStops) indices.push_back(stop.SourceIndex);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

namespace {

// Members X = 1 and Y = 2 of P give "P { X = 1, Y = 2 }", and no members give "P { }". Values go
// in as they are, without quotes or escapes, so the output is for reading and not for parsing.
std::string Record(const char* name, std::initializer_list<std::pair<const char*, std::string>> members) {
    std::string out = std::string(name) + " {";
    bool first = true;
    for (const auto& [key, value] : members) {
        out += first ? " " : ", ";
        out += std::string(key) + " = " + value;
        first = false;
    }
    return out + " }";
}

std::string F(float v) { return FormatFloat(v); }
std::string I(int32_t v) { return std::to_string(v); }

// A null list reads the same as an empty one, "[0 items]".
template <typename List>
std::string Items(const std::shared_ptr<List>& list) {
    return "[" + std::to_string(list ? list->size() : 0) + " items]";
}

}  // namespace

std::string TextLayoutCluster::ToString() const {
    return Record("TextLayoutCluster", {{"SourceStart", I(SourceStart)},
                                        {"SourceEnd", I(SourceEnd)},
                                        {"Text", Text},
                                        {"X", F(X)},
                                        {"Y", F(Y)},
                                        {"Advance", F(Advance)}});
}

std::string TextCaretStop::ToString() const {
    return Record(
        "TextCaretStop",
        {{"SourceIndex", I(SourceIndex)}, {"X", F(X)}, {"Y", F(Y)}, {"Width", F(Width)}, {"Height", F(Height)}});
}

// Glyphs is left out here just as it is in operator==.
std::string TextLayoutLine::ToString() const {
    return Record("TextLayoutLine", {{"SourceStart", I(SourceStart)},
                                     {"SourceEnd", I(SourceEnd)},
                                     {"X", F(X)},
                                     {"Y", F(Y)},
                                     {"Width", F(Width)},
                                     {"Height", F(Height)},
                                     {"Clusters", Items(Clusters)},
                                     {"CaretStops", Items(CaretStops)}});
}

std::string TextLayoutResult::ToString() const {
    std::string carets = "[";
    // A size above 1 means that an index already follows the bracket, so only later ones get a
    // comma: 0 and 5 give "[0, 5]".
    for (int32_t index : CaretIndices()) carets += (carets.size() > 1 ? ", " : "") + std::to_string(index);
    return Record("TextLayoutResult", {{"Width", F(Width)},
                                       {"Height", F(Height)},
                                       {"HasOverflow", HasOverflow ? "True" : "False"},
                                       {"Lines", Items(Lines)},
                                       {"CaretIndices", carets + "]"}});
}

std::string TextSelectionRect::ToString() const {
    return Record("TextSelectionRect", {{"X", F(X)}, {"Y", F(Y)}, {"Width", F(Width)}, {"Height", F(Height)}});
}

std::string TextFontResolution::ToString() const {
    return Record("TextFontResolution", {{"RequestedName", RequestedName},
                                         {"ResolvedName", ResolvedName},
                                         {"FallbackUsed", FallbackUsed ? "True" : "False"}});
}

}  // namespace zamo::text
