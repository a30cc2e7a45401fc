#include "io/psd/PsdDialogRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zamo::psd {
namespace {

// The dialogs hand lists and colours on unchanged, so two records are the
// same only when they share them; NaN values count as equal.
TEST(PsdDialogRecordsTest, EqualityComparesSharedPartsByIdentityAndNanAsEqual) {
    const auto points = std::make_shared<const std::vector<PsdHdrToning::HdrtPoint>>(
        std::vector<PsdHdrToning::HdrtPoint>{{0, 0}, {255, 255}});
    PsdHdrToning::HdrtRecord a;
    a.PresetName = "Default";
    a.Points = points;
    a.Exposure = std::nanf("");
    PsdHdrToning::HdrtRecord b = a;
    EXPECT_EQ(a, b);
    b.Points = std::make_shared<const std::vector<PsdHdrToning::HdrtPoint>>(*points);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Name(), a.Preset());

    PsdHdrToning::HdrtExtraRecord x, y;
    x.Float3 = y.Float3 = std::nanf("");
    EXPECT_EQ(x, y);
    EXPECT_EQ(x.VersionNumber(), 6u);
    EXPECT_EQ((PsdHdrToning::Data{a, x}), (PsdHdrToning::Data{a, y}));

    const auto yellow = std::make_shared<const std::array<float, 3>>(std::array{1.0f, 0.88f, 0.4f});
    PsdNote note{std::nan(""), 2, "Ann", "Fix this", "2026-12-27 08:00:00", yellow, true};
    PsdNote same = note;
    EXPECT_EQ(note, same);
    same.Color = std::make_shared<const std::array<float, 3>>(*yellow);
    EXPECT_NE(note, same);
    EXPECT_TRUE(PsdNotes().Notes.empty());
    EXPECT_EQ(PsdNotes({note, note}).Notes.size(), 2u);
}

}  // namespace
}  // namespace zamo::psd
