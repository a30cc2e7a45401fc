/*
 * Checks how text data finds the style and paragraph run for a character, fills the gaps in a run
 * from the layer's own values, and compares whole records. Run positions count UTF-16 code units
 * while the text is stored as UTF-8, so ResolveStyleAtByte has to convert a byte offset before the
 * lookup. FindStyleRun and ResolveStyle take the code unit index directly. The equality tests
 * treat runs, effects and raw bytes as values and require equal records to hash alike.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "document/TextData.h"

namespace zamo {
namespace {

// Leaving the font empty means the run sets none, so resolving falls back to the layer's font.
TextStyleRun StyleRun(int32_t start, int32_t length, std::string font = {}) {
    TextStyleRun run;
    run.Start = start;
    run.Length = length;
    run.Font = std::move(font);
    return run;
}

TEST(TextDataTest, Defaults) {
    const TextData text;
    EXPECT_EQ(text.Text, "");
    EXPECT_EQ(text.Size, 0);
    EXPECT_TRUE(text.IsEditable);
    EXPECT_EQ(text.Warp.Kind, "");
    EXPECT_TRUE(text.Effects.empty() && text.StyleRuns.empty() && text.ParagraphRuns.empty() &&
                text.ParseDiagnostics.empty());
    EXPECT_FALSE(text.TyShRaw.has_value());
    EXPECT_EQ(text.Color, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(TextEffect().Kind, "Rotation");
    EXPECT_EQ(TextStyleRun().Color, (Rgba{0, 0, 0, 0}));
}

TEST(TextDataTest, FirstCoveringRunWins) {
    TextData text;
    // A run covers Start up to but not including Start + Length. Indexes 3 and 4 lie in both of
    // the first two runs and go to the first in list order; index 5 is past its end and goes to
    // the second. Runs of zero or negative length cover nothing.
    text.StyleRuns = {StyleRun(0, 5, "first"), StyleRun(3, 5, "second"), StyleRun(10, 0, "empty"),
                      StyleRun(12, -3, "negative"), StyleRun(INT32_MAX - 1, 10, "far")};
    struct Case {
        int32_t index;
        const char* font;  // null: no run
    };
    const Case cases[] = {
        {0, "first"},
        {4, "first"},
        {5, "second"},
        {7, "second"},
        {8, nullptr},
        {10, nullptr},
        {11, nullptr},
        {-1, nullptr},
        // Start + Length passes the 32-bit range; the run still ends after it.
        {INT32_MAX - 1, "far"},
        {INT32_MAX, "far"},
    };
    for (const Case& c : cases) {
        const TextStyleRun* run = text.FindStyleRun(c.index);
        // The pointer is tested before the font is read, so a lookup that finds no run fails the
        // check instead of dereferencing null.
        if (c.font)
            EXPECT_TRUE(run && run->Font == c.font) << c.index;
        else
            EXPECT_EQ(run, nullptr) << c.index;
    }

    TextParagraphRun left{0, 4, TextAlignment::Left};
    TextParagraphRun right{2, 6, TextAlignment::Right};
    text.ParagraphRuns = {left, right};
    // Paragraph runs follow the same rule: 3 lies in both 0 to 3 and 2 to 7 and takes the first, 5
    // only in the second, and 8 is just past its end.
    EXPECT_EQ(text.FindParagraphRun(3)->Alignment, TextAlignment::Left);
    EXPECT_EQ(text.FindParagraphRun(5)->Alignment, TextAlignment::Right);
    EXPECT_EQ(text.FindParagraphRun(8), nullptr);
}

TEST(TextDataTest, ResolveStyleTakesWhatTheRunSets) {
    TextData text;
    text.Text = "Hello world";
    text.Font = "Serif";
    text.FontStyle = TextFontStyle::Italic;
    text.Size = 0.5f;
    text.Color = {10, 20, 30, 255};
    text.Tracking = 3;
    text.StrokeColor = {1, 1, 1, 255};
    text.StrokeWidth = 2;

    // The helper leaves Size, StrokeWidth, Tracking and both colours at their defaults, so this
    // run shows which defaults count as unset and which are applied as they stand.
    TextStyleRun bold = StyleRun(0, 5);
    bold.Style = TextFontStyle::Bold;  // Size 0 and StrokeWidth 0: the layer's
    TextStyleRun inherit = StyleRun(6, 5, "Mono");
    inherit.Color.reset();
    inherit.StrokeColor.reset();
    inherit.Size = 20;
    inherit.StrokeWidth = 4;
    text.StyleRuns = {bold, inherit};

    // Index 5 is the space between the runs 0 to 4 and 6 to 10, so the layer's values apply. The
    // layer's size of 0.5 comes out as 1, the smallest size resolved here.
    const ResolvedTextStyle outside = text.ResolveStyle(5);
    EXPECT_EQ(outside,
              (ResolvedTextStyle{"Serif", TextFontStyle::Italic, 1, {10, 20, 30, 255}, 3, 0, {1, 1, 1, 255}, 2}));

    // A run's own transparent colour is used as given; only an absent one falls back.
    const ResolvedTextStyle underBold = text.ResolveStyle(1);
    EXPECT_EQ(underBold, (ResolvedTextStyle{"Serif", TextFontStyle::Bold, 1, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, 2}));

    // Both colours are absent and come from the layer, while size 20 and stroke width 4 are the
    // run's own. Style and tracking have no unset value: the run's Regular and 0 replace the
    // layer's Italic and 3.
    const ResolvedTextStyle underInherit = text.ResolveStyle(7);
    EXPECT_EQ(underInherit,
              (ResolvedTextStyle{"Mono", TextFontStyle::Regular, 20, {10, 20, 30, 255}, 0, 0, {1, 1, 1, 255}, 4}));
}

TEST(TextDataTest, RunsCountUtf16CodeUnits) {
    TextData text;
    // The bytes are a at 0, the accented e at 1 and 2, the emoji at 3 to 6 and b at 7. The literal
    // is split before b because b is a hex digit and would otherwise be read as part of the last
    // escape.
    text.Text =
        "a\xC3\xA9\xF0\x9F\x98\x80"
        "b";  // a, e acute, an emoji (two code units), b
    TextStyleRun emoji = StyleRun(2, 2, "Emoji");
    TextStyleRun last = StyleRun(4, 1, "Last");
    text.StyleRuns = {emoji, last};
    EXPECT_EQ(text.ResolveStyleAtByte(0).Font, "");
    EXPECT_EQ(text.ResolveStyleAtByte(1).Font, "");       // e acute, unit 1
    EXPECT_EQ(text.ResolveStyleAtByte(3).Font, "Emoji");  // the emoji, units 2 and 3
    EXPECT_EQ(text.ResolveStyleAtByte(7).Font, "Last");   // b, unit 4
    EXPECT_EQ(text.ResolveStyleAtByte(8).Font, "");       // past the end
}

TEST(TextDataTest, EqualityComparesContent) {
    TextData text;
    text.Text = "Title";
    text.StyleRuns = {StyleRun(0, 2, "Sans")};
    text.Effects = {TextEffect{}};
    text.TyShRaw = std::vector<uint8_t>{1, 2};

    // Lists and bytes are values here: a deep copy holding equal runs is equal.
    TextData copy = text;
    EXPECT_EQ(copy, text);
    EXPECT_EQ(copy.Hash(), text.Hash());

    struct Change {
        const char* what;
        void (*apply)(TextData&);
    };
    // Emptied and absent raw bytes are separate entries because an optional holding an empty list
    // is not the same as one holding nothing.
    const Change changes[] = {
        {"run font", [](TextData& t) { t.StyleRuns[0].Font = "Serif"; }},
        {"run colour absent", [](TextData& t) { t.StyleRuns[0].Color.reset(); }},
        {"effect angle", [](TextData& t) { t.Effects[0].Angle = 5; }},
        {"warp", [](TextData& t) { t.Warp.Kind = "arc"; }},
        {"raw bytes emptied", [](TextData& t) { t.TyShRaw->clear(); }},
        {"raw bytes absent", [](TextData& t) { t.TyShRaw.reset(); }},
        {"diagnostics", [](TextData& t) { t.ParseDiagnostics.push_back("note"); }},
        {"fallback flag", [](TextData& t) { t.FontFallbackUsed = true; }},
    };
    for (const Change& change : changes) {
        // Each change starts from a fresh copy, so one entry cannot hide behind the difference
        // left by another.
        TextData changed = text;
        change.apply(changed);
        EXPECT_NE(changed, text) << change.what;
    }

    TextData nan = text;
    // A plain float comparison would make this record unequal to its own copy. Here NaN matches
    // NaN, and the hash has to agree with that.
    nan.Size = std::numeric_limits<float>::quiet_NaN();
    const TextData nanCopy = nan;
    EXPECT_EQ(nan, nanCopy);
    EXPECT_EQ(nan.Hash(), nanCopy.Hash());
}

}  // namespace
}  // namespace zamo
