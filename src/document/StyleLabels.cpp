/*
 * Maps the stored labels of layer-style choice fields to enumeration values and back. A constant
 * table for each enumeration holds its names and a fall-back, and both directions use that table,
 * so a name it returns is matched again when read. Reading differs by field: some ignore ASCII
 * case, some drop spaces first, and others compare the text as it stands. The glow labels use no
 * table and reduce to a yes or no test.
 */
#include "document/StyleLabels.h"

#include <array>
#include <string>

namespace zamo::StyleLabels {

namespace {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, whatever the locale; bytes of non-ASCII UTF-8 text must match
        // exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Removes the space character alone, so a tab or a hyphen still prevents a match. "Chisel Hard"
// becomes "ChiselHard", index 1 of kTechniques.
std::string WithoutSpaces(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != ' ') result += c;
    return result;
}

// The member names of an enumeration whose values run from 0, and the value
// that any unrecognised text means.
template <typename E, size_t N>
struct Vocabulary {
    // The position of a name is its enumerator's value, so reordering the list changes both
    // reading and writing.
    std::array<std::string_view, N> names;
    E fallback;

    template <typename Equal>
    E Find(std::string_view text, Equal equal) const {
        for (size_t i = 0; i < N; ++i)
            if (equal(names[i], text)) return static_cast<E>(i);
        return fallback;
    }
    E FindExact(std::string_view text) const {
        return Find(text, [](std::string_view a, std::string_view b) { return a == b; });
    }

    std::string_view NameOf(E value) const {
        // Widened and signed, so that a negative value is caught before it indexes the array: -1
        // or 5 in kBevelStyles gives "InnerBevel".
        const auto index = static_cast<int64_t>(value);
        return index >= 0 && index < static_cast<int64_t>(N) ? names[index] : names[static_cast<size_t>(fallback)];
    }
};

constexpr Vocabulary<BevelStyle, 5> kBevelStyles{{"InnerBevel", "OuterBevel", "Emboss", "PillowEmboss", "StrokeEmboss"},
                                                 BevelStyle::InnerBevel};
constexpr Vocabulary<Technique, 3> kTechniques{{"Smooth", "ChiselHard", "ChiselSoft"}, Technique::Smooth};
constexpr Vocabulary<Direction, 2> kDirections{{"Up", "Down"}, Direction::Up};
// The fall-back here is the second name, not the first.
constexpr Vocabulary<StrokePosition, 3> kPositions{{"Inside", "Center", "Outside"}, StrokePosition::Center};
constexpr Vocabulary<StrokeFillType, 3> kFillTypes{{"Color", "Gradient", "Pattern"}, StrokeFillType::Color};

}  // namespace

bool IsSofterTechnique(std::string_view label) { return EqualsIgnoreAsciiCase(label, "Softer"); }

bool IsCenterSource(std::string_view label) { return EqualsIgnoreAsciiCase(label, "Center"); }

Direction DirectionFromLabel(std::string_view label) { return kDirections.Find(label, EqualsIgnoreAsciiCase); }

BevelStyle BevelStyleFromLabel(std::string_view label) { return kBevelStyles.FindExact(WithoutSpaces(label)); }

Technique TechniqueFromLabel(std::string_view label) { return kTechniques.FindExact(WithoutSpaces(label)); }

StrokePosition StrokePositionFromLabel(std::string_view label) { return kPositions.FindExact(label); }

StrokeFillType StrokeFillTypeFromLabel(std::string_view label) { return kFillTypes.FindExact(label); }

std::string_view Name(BevelStyle style) { return kBevelStyles.NameOf(style); }
std::string_view Name(Technique technique) { return kTechniques.NameOf(technique); }
std::string_view Name(Direction direction) { return kDirections.NameOf(direction); }
std::string_view Name(StrokePosition position) { return kPositions.NameOf(position); }
std::string_view Name(StrokeFillType fillType) { return kFillTypes.NameOf(fillType); }

std::string_view GlowTechniqueLabel(Technique technique) {
    // Both chisel techniques give "Precise".
    return technique == Technique::Smooth ? "Softer" : "Precise";
}

std::string_view GlowSourceLabel(int32_t source) { return source == 1 ? "Center" : "Edge"; }

}  // namespace zamo::StyleLabels
