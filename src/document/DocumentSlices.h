/*
 * Holds the slices of a document and their group as plain values, with strings and lists owned by
 * the records. Each record exposes its fields as one tuple of references through Tie, and the
 * tuple of the group takes in the whole slice list.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/RecordSupport.h"

namespace zamo {

// One slice of the PSD slices resource, members in the order of the file.
struct DocumentSlice {
    int32_t SliceId = 0;
    int32_t GroupId = 0;
    int32_t Origin = 0;
    // The layer the slice is based on.
    std::optional<int32_t> AssociatedId;
    std::string Name;
    int32_t SliceType = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    std::string Url;
    std::string Target;
    std::string Message;
    std::string AltTag;
    bool CellIsHtml = false;
    std::string CellText;
    int32_t HorizontalAlign = 0;
    int32_t VerticalAlign = 0;

    // The references are valid only while the slice lives, and a field left out here is missing
    // from the tuple.
    auto Tie() const {
        return std::tie(SliceId, GroupId, Origin, AssociatedId, Name, SliceType, Left, Top, Right, Bottom, Url, Target,
                        Message, AltTag, CellIsHtml, CellText, HorizontalAlign, VerticalAlign);
    }
    ZAMO_VALUE_RECORD(DocumentSlice)
};

struct DocumentSlices {
    int32_t Version = 0;
    std::string GroupName;
    // Each edge is optional by itself, so an absent edge stays distinct from one at 0.
    std::optional<int32_t> GroupLeft;
    std::optional<int32_t> GroupTop;
    std::optional<int32_t> GroupRight;
    std::optional<int32_t> GroupBottom;
    std::vector<DocumentSlice> Slices;

    auto Tie() const { return std::tie(Version, GroupName, GroupLeft, GroupTop, GroupRight, GroupBottom, Slices); }
    ZAMO_VALUE_RECORD(DocumentSlices)
};

}  // namespace zamo
