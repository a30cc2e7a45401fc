#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Numerics.h"

namespace zamo {

// A sticky note pinned at a canvas position.
struct PsdNote {
    double X = 0, Y = 0;
    std::string Author, Text;
    // "yyyy-MM-dd HH:mm:ss", UTC.
    std::string Modified;
    // Red, green and blue fractions 0..1.
    std::shared_ptr<const std::array<float, 3>> Color;
    bool Open = false;

    // Floats equal when both are NaN; the colour by identity (the same shared
    // array, or both none), as the dialogs hand it on unchanged.
    friend bool operator==(const PsdNote& a, const PsdNote& b) {
        return NanEquals(a.X, b.X) && NanEquals(a.Y, b.Y) && a.Author == b.Author && a.Text == b.Text &&
               a.Modified == b.Modified && a.Color == b.Color && a.Open == b.Open;
    }
};

// The notes of a document and the bytes of the file's annotation record
// they were read from, carried through unchanged.
struct PsdNotes {
    std::vector<PsdNote> Notes;
    std::optional<std::vector<uint8_t>> Extra;

    PsdNotes() = default;
    explicit PsdNotes(std::vector<PsdNote> notes) : Notes(std::move(notes)) {}
};

// Whether the two lists hold the same notes, colours compared by value.
inline bool SameNoteContent(const PsdNotes& a, const PsdNotes& b) {
    if (a.Notes.size() != b.Notes.size() || a.Extra != b.Extra) return false;
    for (size_t i = 0; i < a.Notes.size(); ++i) {
        const PsdNote& x = a.Notes[i];
        const PsdNote& y = b.Notes[i];
        const bool sameColor = x.Color == y.Color || (x.Color && y.Color && *x.Color == *y.Color);
        if (!NanEquals(x.X, y.X) || !NanEquals(x.Y, y.Y) || x.Author != y.Author || x.Text != y.Text ||
            x.Modified != y.Modified || !sameColor || x.Open != y.Open)
            return false;
    }
    return true;
}

}  // namespace zamo
