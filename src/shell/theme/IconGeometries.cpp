/*
 * Keeps the icon outlines as path text and parses such text into steps in one pass from left to
 * right. Parse's helpers share one read position, and bad input throws, so a caller gets the
 * complete list or none.
 */
#include "shell/theme/IconGeometries.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace zamo::IconGeometries {

namespace {

constexpr std::pair<std::string_view, std::string_view> Icons[] = {
    {"BrushIcon", "M 4 20 L 8 20 L 20 8 C 21 7 21 6 20 5 L 19 4 C 18 3 17 3 16 4 L 4 16 L 4 20 Z"},
    {"EraserIcon",
     "M 17.5 4.5 C 18.5 5.5 18.5 7 17.5 8 L 15.5 10 L 14 8.5 L 16 6.5 L 17.5 8 Z M 3 17.5 L 3 21 L 15 21 L 15 "
     "19.5 L 8.5 19.5 L 13.5 14.5 L 9.5 10.5 Z"},
    {"FillIcon", "M 19 12 L 12 19 L 4 11 L 11 4 Z M 2 20 L 22 20 L 22 22 L 2 22 Z"},
    {"PickIcon", "M 3 21 L 6 21 L 20 7 C 21 6 21 5 20 4 L 19 3 C 18 2 17 2 16 3 L 3 16 L 3 21 Z"},
    {"EyeVisibleIcon",
     "M 12 4.5 C 7 4.5 2.7 7.6 1 12 C 2.7 16.4 7 19.5 12 19.5 C 17 19.5 21.3 16.4 23 12 C 21.3 7.6 17 4.5 12 4.5 "
     "Z M 12 17 C 9.2 17 7 14.8 7 12 C 7 9.2 9.2 7 12 7 C 14.8 7 17 9.2 17 12 C 17 14.8 14.8 17 12 17 Z M 12 9 C "
     "10.3 9 9 10.3 9 12 C 9 13.7 10.3 15 12 15 C 13.7 15 15 13.7 15 12 C 15 10.3 13.7 9 12 9 Z"},
    {"LockIcon",
     "M 4 8 L 4 5 C 4 3 5 2 7 2 C 9 2 10 3 10 5 L 10 8 L 11 8 C 12 8 13 9 13 10 L 13 17 C 13 18 12 19 11 19 L 3 "
     "19 C 2 19 1 18 1 17 L 1 10 C 1 9 2 8 3 8 L 4 8 Z M 5 8 L 9 8 L 9 5 C 9 4 8 3 7 3 C 6 3 5 4 5 5 L 5 8 Z"},
    {"ChevronDownIcon", "M 1 2 L 4 5 L 7 2"},
};

[[noreturn]] void Invalid() { throw FormatError("Invalid path data."); }

}  // namespace

// The views point at string literals, so a result stays valid for the whole run.
std::optional<std::string_view> PathData(std::string_view key) {
    for (const auto& [k, data] : Icons)
        if (k == key) return data;
    return std::nullopt;
}

std::vector<PathStep> Parse(std::string_view data) {
    std::vector<PathStep> steps;
    size_t i = 0;
    // The cast matters: isspace and isdigit are undefined for negative char values.
    auto skip = [&] {
        while (i < data.size() && (std::isspace(static_cast<unsigned char>(data[i])) || data[i] == ',')) ++i;
    };
    // Takes the longest run of number characters and leaves its validity to ParseFloatInvariant.
    // Numbers therefore need a separator: "1-2" is one run, not two numbers.
    auto number = [&] {
        skip();
        const size_t start = i;
        while (i < data.size() && (std::isdigit(static_cast<unsigned char>(data[i])) || data[i] == '.' ||
                                   data[i] == '-' || data[i] == '+' || data[i] == 'e' || data[i] == 'E'))
            ++i;
        const std::optional<double> v = ParseFloatInvariant(data.substr(start, i - start));
        // An empty run means that a letter or the end of the text stands where a coordinate is
        // due.
        if (start == i || !v || !std::isfinite(*v)) Invalid();
        return *v;
    };
    char op = 0;
    // Skipping after each step too lets trailing blanks end the loop; empty text gives no steps.
    for (skip(); i < data.size(); skip()) {
        const char c = data[i];
        if (c == 'M' || c == 'L' || c == 'C' || c == 'Z') {
            op = c;
            ++i;
        } else if (op == 0 || op == 'Z') {
            // Coordinates need a command to repeat. Z takes no numbers, so repeating it would
            // never advance the position and the loop would not end.
            Invalid();
        }
        PathStep step{op, {}};
        const int count = op == 'C' ? 6 : op == 'Z' ? 0 : 2;
        // Arguments the command does not use stay 0, so equal steps compare equal. Example: "M 0 0
        // 5 5" gives M (0, 0), then L (5, 5).
        for (int k = 0; k < count; ++k) step.Args[k] = number();
        steps.push_back(step);
        // Coordinates after a move continue as lines.
        if (op == 'M') op = 'L';
    }
    return steps;
}

}  // namespace zamo::IconGeometries
