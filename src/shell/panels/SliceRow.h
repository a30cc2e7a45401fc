#pragma once

#include <string>

#include "document/DocumentSlices.h"

namespace zamo {

// One row of the Slices panel: a slice the document declares.
struct SliceRow {
    DocumentSlice Slice;
    // The slice's name, or "(slice ID)" for an unnamed one.
    std::string DisplayName;
    std::string TypeText;

    int Id() const { return Slice.SliceId; }
    int X() const { return Slice.Left; }
    int Y() const { return Slice.Top; }
    int Width() const { return Slice.Right - Slice.Left > 0 ? Slice.Right - Slice.Left : 0; }
    int Height() const { return Slice.Bottom - Slice.Top > 0 ? Slice.Bottom - Slice.Top : 0; }
    // "10,20 · 100x50".
    std::string BoundsText() const;
    // "image", "no-image", "table", or "type N".
    static std::string DescribeType(int sliceType);
    friend bool operator==(const SliceRow& a, const SliceRow& b) {
        return a.Slice == b.Slice && a.DisplayName == b.DisplayName && a.TypeText == b.TypeText;
    }
};

}  // namespace zamo
