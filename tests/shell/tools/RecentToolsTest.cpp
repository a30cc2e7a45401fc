/*
 * Checks the recent tools list at three levels: the texts a single snapshot derives from its
 * fields, the order and limit the service keeps while recording and pinning, and the file it loads
 * from and saves to. The fingerprint ties them together, since recording uses it to decide whether
 * a snapshot is a new entry or an update, and it becomes the Id that pinning and removing look up.
 * Each test works on files in a directory of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Errors.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/tools/RecentToolsService.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

ToolSnapshot Brush(float size, ToolKind tool = ToolKind::Brush) {
    ToolSnapshot s;
    s.Tool = tool;
    s.Label = "Art Brush \u00B7 Round";
    BrushPayload p;
    p.Size = size;
    s.Payload = p;
    return s;
}

// The tolerance alone tells two fills apart, so each different value passed here makes a separate
// entry.
ToolSnapshot Fill(uint8_t tolerance) {
    ToolSnapshot s;
    s.Tool = ToolKind::FloodFill;
    s.Label = "Flood Fill";
    s.Payload = FillPayload{tolerance};
    return s;
}

std::vector<std::string> Ids(const RecentToolsService& service) {
    std::vector<std::string> ids;
    for (const auto& s : service.Snapshots()) ids.push_back(s.Id);
    return ids;
}

class RecentToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. Leftovers are removed but the
        // directory is not created, which is left to the service when it saves.
        dir_ = fs::temp_directory_path() / ("zamo-recent-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path File() const { return dir_ / "recent-tools.json"; }
    fs::path dir_;
};

TEST_F(RecentToolsTest, FingerprintsChipCodesAndTooltips) {
    EXPECT_EQ(Fill(32).Fingerprint(), "fill|32");
    ToolSnapshot move;
    EXPECT_EQ(move.Fingerprint(), "tool|Move");
    move.Payload.reset();
    EXPECT_EQ(move.Fingerprint(), "tool|Move");
    // Numbers are rounded to two decimals, so 12.345 reads 12.35. Sizes that differ by less than
    // the rounding, such as 12.345 and 12.346, therefore share one entry.
    EXPECT_EQ(Brush(12.345f).Fingerprint(), "brush|Round|-|12.35|1.00|0.80|1.00|0.00|False|0.00");
    // The tool is not part of a brush fingerprint.
    EXPECT_EQ(Brush(5, ToolKind::Eraser).Fingerprint(), Brush(5).Fingerprint());

    ToolSnapshot transform;
    transform.Tool = ToolKind::Transform;
    EXPECT_EQ(transform.ChipCode(), "Ct");
    transform.Tool = ToolKind::Eyedropper;
    EXPECT_EQ(transform.ChipCode(), "I");
    transform.Tool = ToolKind::Recolor;
    EXPECT_EQ(transform.ChipCode(), "RE");
    transform.Tool = ToolKind::AiObjectRemoval;
    EXPECT_EQ(transform.ChipCode(), "AI");
    // A brush snapshot takes its chip code and label from the brush style, not from the tool or
    // its Label.
    ToolSnapshot wet = Brush(10);
    std::get<BrushPayload>(*wet.Payload).Style = BrushStyle::WetPaint;
    EXPECT_EQ(wet.ChipCode(), "WT");
    EXPECT_EQ(wet.ChipLabel(), "Wet Paint");
    EXPECT_EQ(ToolSnapshot::CompactCode("  "), "??");
    EXPECT_EQ(ToolSnapshot::CompactCode(" x "), "X");
    // A style value without a name falls back to its number.
    EXPECT_EQ(ToolSnapshot::BrushStyleCode(static_cast<BrushStyle>(99)), "99");

    ToolSnapshot gradient;
    gradient.Tool = ToolKind::Gradient;
    gradient.Label = "Gradient";
    gradient.Fg = {255, 255, 255, 255};
    // Two bytes instead of four: the missing blue is read as 0, giving #010200 in the tooltip.
    gradient.Bg = {1, 2};
    gradient.Payload = GradientPayload{1, 0.5f};
    EXPECT_EQ(gradient.TooltipText(), "Gradient\nradial \u00B7 50% \u00B7 #FFFFFF \u2192 #010200");
    gradient.Payload = GradientPayload{2, 0.5f};
    EXPECT_NE(gradient.TooltipText().find("linear"), std::string::npos);
    // Missing colour channels become 0 but a missing alpha becomes 255, so a short colour still
    // shows as opaque.
    gradient.Fg = {9};
    EXPECT_EQ(gradient.SwatchRgba(), (std::array<uint8_t, 4>{9, 0, 0, 255}));
}

TEST_F(RecentToolsTest, RecordingKeepsOneEntryPerFingerprintAndTheLimit) {
    RecentToolsService service(File());
    service.Record(Brush(5));
    service.Record(Fill(1));
    // Same fingerprint as the first brush, so it replaces that entry and moves to the front with
    // its own tool and colours.
    ToolSnapshot eraser = Brush(5, ToolKind::Eraser);
    eraser.Fg = {1, 2, 3, 255};
    service.Record(eraser);
    ASSERT_EQ(service.Snapshots().size(), 2u);
    EXPECT_EQ(service.Snapshots()[0].Tool, ToolKind::Eraser);
    EXPECT_EQ(service.Snapshots()[0].Fg, (std::vector<uint8_t>{1, 2, 3, 255}));

    // Twelve new fills on top of two entries make 14 fingerprints, of which the limit keeps 10,
    // newest first.
    for (int i = 0; i < 12; ++i) service.Record(Fill(static_cast<uint8_t>(10 + i)));
    EXPECT_EQ(service.Snapshots().size(), 10u);
    EXPECT_EQ(service.Snapshots().front().Id, "fill|21");

    // Pinning moves an entry forward, so index 9 names a different one each round. If it stayed in
    // place, the same entry would be pinned, unpinned and pinned again, leaving one pin instead of
    // three.
    for (int i = 0; i < 3; ++i) service.TogglePin(service.Snapshots()[9].Id);
    const auto pinned = std::count_if(service.Snapshots().begin(), service.Snapshots().end(),
                                      [](const ToolSnapshot& s) { return s.Pinned; });
    EXPECT_EQ(pinned, 3);
    service.Record(Fill(99));
    EXPECT_EQ(service.Snapshots().size(), 10u);
    // A new entry goes in behind the three pins, and an unpinned one makes room for it.
    EXPECT_EQ(service.Snapshots()[3].Id, "fill|99");
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(service.Snapshots()[i].Pinned);
}

TEST_F(RecentToolsTest, PinsComeFirstAndPinnedEntriesUpdateInPlace) {
    std::vector<ToolSnapshot> list;
    for (int i = 0; i < 10; ++i) {
        ToolSnapshot s = Fill(static_cast<uint8_t>(i));
        s.Id = s.Fingerprint();
        s.Pinned = true;
        list.push_back(s);
    }
    RecentToolsService service(File());
    service.LoadFrom(list);
    int changes = 0;
    // Subscribed after LoadFrom, so the count covers the recording alone. Changed fires even
    // though the new entry finds no room among ten pins.
    service.Changed.Subscribe([&] { ++changes; });
    service.Record(Fill(50));
    EXPECT_EQ(service.Snapshots().size(), 10u);  // dropped at once
    EXPECT_EQ(changes, 1);

    // Updating a pinned entry takes the new label but keeps its position and pin, though the
    // incoming snapshot was never pinned.
    ToolSnapshot again = Fill(3);
    again.Label = "newer";
    service.Record(again);
    EXPECT_EQ(service.Snapshots()[3].Label, "newer");
    EXPECT_TRUE(service.Snapshots()[3].Pinned);

    RecentToolsService three(dir_ / "three.json");
    ToolSnapshot loose = Fill(70);
    loose.Id = loose.Fingerprint();
    three.LoadFrom({list[0], list[1], list[2], loose});
    three.Record(Fill(70));
    // Unpinning puts fill|0 behind the remaining pins but ahead of the older unpinned entry.
    three.TogglePin("fill|0");
    EXPECT_EQ(Ids(three), (std::vector<std::string>{"fill|1", "fill|2", "fill|0", "fill|70"}));
    EXPECT_FALSE(three.Snapshots()[2].Pinned);
    three.Remove("fill|70");
    // An unknown id is ignored, so four entries minus one leaves three.
    three.Remove("absent");
    EXPECT_EQ(three.Snapshots().size(), 3u);
}

TEST_F(RecentToolsTest, TheFileRoundTripsAndRefusesMalformedContent) {
    {
        RecentToolsService service(File());
        service.Record(Fill(7));
        ToolSnapshot brush = Brush(12.5f);
        std::get<BrushPayload>(*brush.Payload).PresetId = "Oil";
        brush.WhenUnix = 1700000000;
        service.Record(brush);
    }
    const std::string text = test::ReadText(File());
    EXPECT_NE(text.find(R"("Fg":"AAAA/w==","Bg":"/////w==")"), std::string::npos);
    EXPECT_NE(text.find(R"("Payload":{"$type":"fill","Tolerance":7})"), std::string::npos);
    // A second service reads the file back in the saved order, so the brush recorded last comes
    // first.
    RecentToolsService reloaded(File());
    ASSERT_EQ(reloaded.Snapshots().size(), 2u);
    EXPECT_EQ(std::get<BrushPayload>(*reloaded.Snapshots()[0].Payload).PresetId, std::optional<std::string>("Oil"));
    EXPECT_EQ(reloaded.Snapshots()[0].WhenUnix, 1700000000u);
    EXPECT_EQ(reloaded.Snapshots()[1].Fingerprint(), "fill|7");

    // Each count is how many entries survive loading. The "$type" must come first in a payload,
    // and wrong types, undefined styles or a tolerance beyond 8 bits leave nothing. An extra field
    // is tolerated, and an undefined tool number costs one entry of the two.
    const std::vector<std::pair<const char*, size_t>> cases{
        {R"([{"Id":"a","Tool":10,"Payload":{"Tolerance":3,"$type":"fill"}}])", 0},
        {R"([{"Id":"a","Tool":10,"Payload":{"$type":"paint"}}])", 0},
        {R"([{"Id":"a","Tool":"10"}])", 0},
        {R"([{"Id":"a","Fg":"not base64!"}])", 0},
        {R"({"Id":"a"})", 0},
        {"null", 0},
        {"[1,", 0},
        {R"([{"Id":"a","Tool":5,"Extra":1}])", 1},
        {R"([{"Id":"a","Tool":99},{"Id":"b","Tool":5}])", 1},
        {R"([{"Id":"a","Tool":7,"Payload":{"$type":"brush","Style":77}}])", 0},
        {R"([{"Id":"a","Tool":7,"Payload":{"$type":"brush","Style":24,"Size":3.5}}])", 1},
        {R"([{"Id":"a","Tool":10,"Payload":{"$type":"fill","Tolerance":300}}])", 0},
    };
    for (const auto& [json, count] : cases) {
        test::WriteText(File(), json);
        // Loading happens in the constructor, so each case needs a new service, and bad content
        // must give an empty list instead of an exception.
        RecentToolsService service(File());
        EXPECT_EQ(service.Snapshots().size(), count) << json;
    }
    // A path of blanks is the one input here that throws.
    EXPECT_THROW(RecentToolsService(fs::path("  ")), ArgumentNullError);
}

}  // namespace
}  // namespace zamo
