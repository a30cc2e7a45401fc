#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Numerics.h"
#include "document/DocumentNotes.h"

// Value records the annotation-notes and HDR-toning dialogs build and read.
// Floats compare equal when both are NaN; lists, byte arrays and colours
// compare by identity (the same shared object, or both none), as the dialogs
// hand them on unchanged.
namespace zamo::psd {

// The notes records live with the document that keeps them.
using ::zamo::PsdNote;
using ::zamo::PsdNotes;

namespace PsdHdrToning {

struct HdrtPoint {
    uint16_t Output = 0, Input = 0;
    friend bool operator==(const HdrtPoint&, const HdrtPoint&) = default;
};

struct HdrtRecord {
    uint32_t Version = 3;
    float Exposure = 0;
    uint32_t Method = 0;
    std::string PresetName;
    uint16_t PointCount = 2, CornerCount = 2;
    std::shared_ptr<const std::vector<HdrtPoint>> Points;
    std::shared_ptr<const std::vector<uint8_t>> CornerFlags;
    std::shared_ptr<const std::vector<uint8_t>> Reserved;
    float Float1 = 0;
    uint32_t UInt1 = 1, UInt2 = 0;
    float Float2 = 0;

    const std::string& Name() const { return PresetName; }
    const std::string& Preset() const { return PresetName; }

    friend bool operator==(const HdrtRecord& a, const HdrtRecord& b) {
        return a.Version == b.Version && NanEquals(a.Exposure, b.Exposure) && a.Method == b.Method &&
               a.PresetName == b.PresetName && a.PointCount == b.PointCount && a.CornerCount == b.CornerCount &&
               a.Points == b.Points && a.CornerFlags == b.CornerFlags && a.Reserved == b.Reserved &&
               NanEquals(a.Float1, b.Float1) && a.UInt1 == b.UInt1 && a.UInt2 == b.UInt2 &&
               NanEquals(a.Float2, b.Float2);
    }
};

struct HdrtExtraRecord {
    uint32_t Version = 6, UInt0 = 0;
    float Float1 = 0, Float2 = 0;
    uint32_t UInt1 = 0, UInt2 = 0;
    float Float3 = 0;
    std::shared_ptr<const std::vector<uint8_t>> Reserved6;

    uint32_t VersionNumber() const { return Version; }

    friend bool operator==(const HdrtExtraRecord& a, const HdrtExtraRecord& b) {
        return a.Version == b.Version && a.UInt0 == b.UInt0 && NanEquals(a.Float1, b.Float1) &&
               NanEquals(a.Float2, b.Float2) && a.UInt1 == b.UInt1 && a.UInt2 == b.UInt2 &&
               NanEquals(a.Float3, b.Float3) && a.Reserved6 == b.Reserved6;
    }
};

struct Data {
    HdrtRecord Record;
    std::optional<HdrtExtraRecord> Extra;
    friend bool operator==(const Data&, const Data&) = default;
};

}  // namespace PsdHdrToning

}  // namespace zamo::psd
