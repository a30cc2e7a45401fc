/*
 * Checks how text layer data turns into JSON and back. One helper writes a record to compact text
 * and the other parses text and reads a record from it; the tests chain the two for a round trip
 * or feed hand-written JSON to the reader alone. The cases cover the default record, a record with
 * runs, effects and a warp, the values that absent or null keys give, and input that must raise a
 * JsonError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Unicode.h"
#include "io/native/NativeJsonTestSupport.h"
#include "io/native/TextDataJson.h"

namespace zamo {
namespace {

using NativeJson::ReadTextData;
using NativeJson::WriteTextData;
using test::JsonOf;
using test::Parsed;

std::string TextJson(const TextData& text) {
    return JsonOf([&](JsonWriter& w) { WriteTextData(w, text); });
}

// When the reader gives nothing, this fails the test but still returns a default record, so later
// checks never touch an empty optional.
TextData Read(const std::string& json) {
    Parsed parsed(json);
    auto text = ReadTextData(parsed.Value(), parsed.Root());
    EXPECT_TRUE(text.has_value());
    return text.value_or(TextData{});
}

TEST(TextDataJson, DefaultRecordIsWrittenExactlyAsStored) {
    EXPECT_EQ(TextJson(TextData{}), test::FixtureText("native/default-text-data.json"));
    // A key absent from the top level means the value of a new record, not zero.
    EXPECT_EQ(Read("{}"), TextData{});
}

TEST(TextDataJson, StyledTextWithRunsReadsBackEqual) {
    TextData text;
    // "é" and "ö" are one UTF-16 unit each, the emoji two.
    text.Text = "H\u00e9llo \U0001F600\nw\u00f6rld";
    // The first word is 5 units, the space 1, the emoji 2, the line break 1 and the last word 5.
    // The run starts below follow from this: the emoji begins at 6 and the second line at 9.
    ASSERT_EQ(Utf16Length(text.Text), 14u);
    text.Font = "DejaVu Sans";
    text.Script = TextScript::Latin;
    text.Size = 48;
    text.Color = {10, 20, 30, 255};
    text.X = 12.5f;
    text.Y = -3;
    text.Angle = 15;
    text.Alignment = TextAlignment::Center;
    text.Orientation = TextOrientation::Vertical;
    text.Effects = {TextEffect{"Warp", 3, "warpArc", 0.5f, 2, 1, 2, 3}};
    text.OffsetX = 1;
    text.OffsetY = 2;
    text.UnrotatedW = 300;
    text.UnrotatedH = 60;
    text.LayoutKind = TextLayoutKind::Paragraph;
    text.BoxWidth = 320;
    text.BoxHeight = std::numeric_limits<float>::infinity();
    text.FontStyle = TextFontStyle::BoldItalic;
    text.Leading = 52;
    text.Tracking = 1.5f;
    text.BaselineShift = -2;
    text.StrokeColor = {1, 2, 3, 4};
    text.StrokeWidth = 2;
    // The emoji's run covers its two code units.
    text.StyleRuns = {
        TextStyleRun{6, 2, "Noto Color Emoji", TextFontStyle::Bold, 60, Rgba{255, 0, 0, 255}, 0.5f, 1, std::nullopt, 3},
        TextStyleRun{9, 5, "", TextFontStyle::Italic, 0, std::nullopt, 0, 0, Rgba{0, 0, 255, 255}, 0}};
    // Eight units from 0 end just before the line break at 8, and the second run starts after it.
    text.ParagraphRuns = {TextParagraphRun{0, 8, TextAlignment::Right, 1, 2, 3, 4, 5, 6},
                          TextParagraphRun{9, 5, TextAlignment::Justify, 0, 0, 10, 0, 0, 0}};
    // NaN is unequal to itself as a plain float, so the last check relies on TextData's own
    // equality.
    text.Warp = {"warpFlag", 50, -10, std::numeric_limits<float>::quiet_NaN()};
    text.FontFallbackUsed = true;
    text.IsEditable = false;
    text.ParseDiagnostics = {"first", "second \"quoted\""};
    text.TyShRaw = std::vector<uint8_t>{0, 1, 2, 250, 255};

    const std::string json = TextJson(text);
    EXPECT_NE(json.find(R"("text":"H\u00E9llo \uD83D\uDE00\nw\u00F6rld")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("size":48,)"), std::string::npos);
    EXPECT_NE(json.find(R"("box_height":"Infinity")"), std::string::npos);
    // The five bytes are AAEC+v8= in base64, and the writer escapes the plus sign.
    EXPECT_NE(json.find(R"("ty_sh_raw":"AAEC\u002Bv8=")"), std::string::npos);
    EXPECT_EQ(Read(json), text);
}

TEST(TextDataJson, ReadRules) {
    // Runs and the warp take zero values for absent keys, the text and its
    // effects the new record's.
    TextData text = Read(R"({"text":"x","style_runs":[{"start":1}],"effects":[{}],"warp":{"bend":5}})");
    EXPECT_EQ(text.Text, "x");
    EXPECT_TRUE(text.IsEditable);
    ASSERT_EQ(text.StyleRuns.size(), 1u);
    EXPECT_EQ(text.StyleRuns[0].Start, 1);
    EXPECT_EQ(text.StyleRuns[0].Size, 0.0f);
    EXPECT_FALSE(text.StyleRuns[0].Color.has_value()) << "an absent run colour means the text's";
    ASSERT_EQ(text.Effects.size(), 1u);
    // An empty effect object is a new effect, while the warp's absent kind is an empty string.
    EXPECT_EQ(text.Effects[0].Kind, "Rotation");
    EXPECT_EQ(text.Warp.Kind, "");
    EXPECT_EQ(text.Warp.Bend, 5.0f);

    EXPECT_EQ(static_cast<int>(Read(R"({"script":12,"alignment":9})").Script), 12);
    // Keys match by exact case, so Text does not fill the text.
    EXPECT_EQ(Read(R"({"text":null,"Text":"y","stroke_color":"AQI="})").Text, "");
    // AQI= holds the two bytes 1 and 2, and the rest become 0. A run's optional colour of that
    // length stays unset instead.
    EXPECT_EQ(Read(R"({"stroke_color":"AQI="})").StrokeColor, (Rgba{1, 2, 0, 0}));
    EXPECT_FALSE(Read(R"({"style_runs":[{"color":"AQI="}]})").StyleRuns[0].Color.has_value());
    EXPECT_TRUE(std::isnan(Read(R"({"size":"NaN"})").Size));

    Parsed null("null");
    EXPECT_FALSE(ReadTextData(null.Value(), null.Root()).has_value());
    // Each holds a value of the wrong sort, such as a name for a number or a fraction for an
    // integer.
    for (const char* json : {R"({"script":"Latin"})", R"({"alignment":"Center"})", R"({"size":"12"})",
                             R"({"start":1,"style_runs":[{"start":1.5}]})", R"({"color":"!"})", R"({"warp":[]})",
                             R"({"is_editable":null})", R"({"effects":{}})", R"([])"}) {
        Parsed parsed(json);
        EXPECT_THROW(ReadTextData(parsed.Value(), parsed.Root()), JsonError) << json;
    }
}

}  // namespace
}  // namespace zamo
