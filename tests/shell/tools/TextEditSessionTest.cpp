// The text edit's session: the box's text and selection coming in, line
// breaks made single, the style runs following each edit, and the style the
// text options write over the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/tools/TextEditSession.h"

namespace zamo {
namespace {

TextData WithText(std::string text, std::vector<TextStyleRun> runs = {}) {
    TextData data;
    data.Text = std::move(text);
    data.StyleRuns = std::move(runs);
    return data;
}

TextStyleRun StyleRun(int32_t start, int32_t length, std::string font) {
    TextStyleRun run;
    run.Start = start;
    run.Length = length;
    run.Font = std::move(font);
    return run;
}

std::vector<std::string> Notices(TextEditSession& session, const std::function<void()>& change) {
    std::vector<std::string> names;
    ScopedSubscription follow(session.PropertyChanged, [&](std::string_view name) { names.emplace_back(name); });
    change();
    return names;
}

TEST(TextEditSessionTest, EditorTextChangesAnnounceOnceInOrderAndOnlyWhenSomethingChanged) {
    TextEditSession session(1, WithText("a"));
    session.SetPreferredCaretAxis(12.5f);
    bool changed = false;
    EXPECT_EQ(
        Notices(session, [&] { changed = session.ApplyEditorTextChange(u"ab", 2, 2); }),
        (std::vector<std::string>{"Text", "SelectionAnchor", "CaretIndex", "SelectionStart", "PreferredCaretAxis"}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Notices(session, [&] { changed = session.ApplyEditorTextChange(u"ab", 2, 2); }),
              std::vector<std::string>{});
    EXPECT_FALSE(changed);
    // A selection alone is a change too.
    EXPECT_EQ(Notices(session, [&] { changed = session.ApplyEditorTextChange(u"ab", 0, 2); }),
              (std::vector<std::string>{"SelectionAnchor", "SelectionStart", "SelectionLength"}));
}

TEST(TextEditSessionTest, LineBreaksBecomeOneLineFeedAndPositionsMapOntoTheStoredText) {
    const struct {
        std::u16string Box;
        int32_t Caret;
        std::string Text;
        int32_t Stored;
    } cases[] = {
        {u"x\r\ny", 4, "x\ny", 3},
        {u"x\r\ny", 2, "x\ny", 2},  // between CR and LF: after the line feed
        {u"x\ry\r", 4, "x\ny\n", 4},
        {u"ab", 99, "ab", 2},  // out of range is clamped, never a failure
        {u"a\U0001F600b", 2,
         "a\xF0\x9F\x98\x80"
         "b",
         1},                                // never inside a surrogate pair
        {u"e\u0301x", 1, "e\xCC\x81x", 0},  // nor between a letter and its accent
    };
    for (const auto& c : cases) {
        TextEditSession session(1, WithText(""));
        session.ApplyEditorTextChange(c.Box, c.Caret, c.Caret);
        EXPECT_EQ(session.Text(), c.Text);
        EXPECT_EQ(session.CaretIndex, c.Stored) << c.Text;
        EXPECT_EQ(session.SelectionAnchor, c.Stored) << c.Text;
    }
    // A text read with CR LF is stored normalised, its runs moved with it.
    TextEditSession read(1, WithText("ab\r\ncd", {StyleRun(4, 2, "B")}));
    EXPECT_EQ(read.Text(), "ab\ncd");
    ASSERT_EQ(read.ToTextData().StyleRuns.size(), 1u);
    EXPECT_EQ(read.ToTextData().StyleRuns[0].Start, 3);
}

TEST(TextEditSessionTest, StyleRunsFollowTypingDeletingAndReplacing) {
    struct Span {
        int32_t Start, Length;
        std::string Font;
        bool operator==(const Span&) const = default;
    };
    const struct {
        const char* Name;
        int32_t Anchor, Caret;
        const char* Typed;
        std::vector<Span> Runs;
    } cases[] = {
        {"typing where B begins takes B", 5, 5, "x", {{0, 5, "A"}, {5, 6, "B"}}},
        {"typing at the start takes A", 0, 0, "x", {{0, 6, "A"}, {6, 5, "B"}}},
        {"typing at the end takes B", 10, 10, "x", {{0, 5, "A"}, {5, 6, "B"}}},
        {"deleting across both", 2, 7, "", {{0, 2, "A"}, {2, 3, "B"}}},
        {"replacing across both", 2, 7, "x", {{0, 3, "A"}, {3, 3, "B"}}},
    };
    for (const auto& c : cases) {
        TextEditSession session(1, WithText("0123456789", {StyleRun(0, 5, "A"), StyleRun(5, 5, "B")}));
        session.MoveCaretTo(c.Anchor, false);
        session.MoveCaretTo(c.Caret, true);
        if (*c.Typed)
            session.InsertText(c.Typed);
        else
            session.DeleteBackward();
        std::vector<Span> runs;
        for (const TextStyleRun& r : session.ToTextData().StyleRuns) runs.push_back({r.Start, r.Length, r.Font});
        EXPECT_EQ(runs, c.Runs) << c.Name;
    }
    // Without runs typed text makes none.
    TextEditSession plain(1, WithText("abc"));
    plain.InsertText("d");
    EXPECT_TRUE(plain.ToTextData().StyleRuns.empty());
}

TEST(TextEditSessionTest, TheCurrentStyleGoesOverTheSelectionOnly) {
    TextEditSession session(1, WithText("0123456789", {StyleRun(0, 10, "A")}));
    session.SetColor({9, 8, 7, 255});
    session.MoveCaretTo(10, false);
    EXPECT_FALSE(session.ApplyCurrentStyleToSelection()) << "nothing selected";
    session.MoveCaretTo(3, false);
    session.MoveCaretTo(6, true);
    session.SetIsBold(true);
    ASSERT_TRUE(session.ApplyCurrentStyleToSelection());
    const std::vector<TextStyleRun> runs = session.ToTextData().StyleRuns;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::tie(runs[0].Start, runs[0].Length, runs[0].Font), std::tuple(0, 3, std::string("A")));
    EXPECT_EQ(std::tie(runs[1].Start, runs[1].Length), std::tuple(3, 3));
    EXPECT_EQ(runs[1].Style, TextFontStyle::Bold);
    EXPECT_EQ(runs[1].Color, (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(std::tie(runs[2].Start, runs[2].Length, runs[2].Font), std::tuple(6, 4, std::string("A")));
    // Applying the same style again over the same range changes nothing.
    ASSERT_TRUE(session.ApplyCurrentStyleToSelection());
    EXPECT_EQ(session.ToTextData().StyleRuns, runs);
}

// A size for the selection only: each run in it keeps its own style with the
// new size, the selected characters no run holds take the base style with it,
// and everything outside stays as it was.
TEST(TextEditSessionTest, ASizeGoesOverTheSelectedCharactersKeepingTheirStyle) {
    TextEditSession session(1, WithText("0123456789", {StyleRun(2, 3, "A")}));
    session.SetSize(30);
    session.MoveCaretTo(10, false);
    EXPECT_FALSE(session.SetSelectionSize(12)) << "nothing selected";
    session.MoveCaretTo(4, false);
    session.MoveCaretTo(8, true);
    ASSERT_TRUE(session.SetSelectionSize(12));
    EXPECT_EQ(session.Size(), 30) << "the text's own size stays";
    const std::vector<TextStyleRun> runs = session.ToTextData().StyleRuns;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::tie(runs[0].Start, runs[0].Length, runs[0].Font), std::tuple(2, 2, std::string("A")));
    EXPECT_NE(runs[0].Size, 12) << "before the selection";
    EXPECT_EQ(std::tie(runs[1].Start, runs[1].Length, runs[1].Font, runs[1].Size),
              std::tuple(4, 1, std::string("A"), 12.0f));
    EXPECT_EQ(std::tie(runs[2].Start, runs[2].Length, runs[2].Size), std::tuple(5, 3, 12.0f));
    EXPECT_EQ(runs[2].Font, session.Font()) << "the base style";
    EXPECT_FALSE(session.SetSelectionSize(12)) << "the same size again changes nothing";
    ASSERT_TRUE(session.SetSelectionSize(900));
    EXPECT_EQ(session.ToTextData().StyleRuns[1].Size, 512) << "kept within the size range";
}

// The whole text selected (Ctrl+A, then a size) takes the size as its own:
// the bold, the colour and the rest chosen afterwards then reach every
// character, where a run of the old style over all of them hid those changes.
TEST(TextEditSessionTest, ASizeOverTheWholeTextLeavesLaterStyleChangesVisible) {
    for (const bool withRun : {false, true}) {
        SCOPED_TRACE(withRun ? "a sized run inside" : "no runs");
        TextStyleRun sized = StyleRun(2, 3, "A");
        sized.Size = 20;
        TextEditSession session(1, WithText("0123456789", withRun ? std::vector{sized} : std::vector<TextStyleRun>{}));
        session.SetSize(32);
        session.MoveCaretTo(0, false);
        session.MoveCaretTo(10, true);
        ASSERT_TRUE(session.SetSelectionSize(150));
        EXPECT_EQ(session.Size(), 150) << "the size field shows the text's size";
        EXPECT_FALSE(session.SetSelectionSize(150)) << "the same size again changes nothing";
        session.SetIsBold(true);
        session.SetColor({26, 42, 108, 255});

        const TextData data = session.ToTextData();
        EXPECT_EQ(data.Size, 150);
        EXPECT_EQ(data.FontStyle, TextFontStyle::Bold);
        EXPECT_EQ(data.Color, (Rgba{26, 42, 108, 255}));
        if (!withRun) {
            EXPECT_TRUE(data.StyleRuns.empty()) << "no run stands over the text's own style";
        } else {
            ASSERT_EQ(data.StyleRuns.size(), 1u);
            EXPECT_EQ(std::tie(data.StyleRuns[0].Start, data.StyleRuns[0].Length, data.StyleRuns[0].Font,
                               data.StyleRuns[0].Size),
                      std::tuple(2, 3, std::string("A"), 150.0f))
                << "a run keeps its own style and takes the size";
        }
    }
}

// A family for the selection goes over it as a size does: a sized run in it
// keeps its size with the family, the uncovered characters take the base
// style with it, the rest keeps its font; the whole text selected takes it
// as its own font.
TEST(TextEditSessionTest, AFontGoesOverTheSelectedCharactersKeepingTheirStyle) {
    TextStyleRun sized = StyleRun(2, 3, "");
    sized.Size = 20;
    TextEditSession session(1, WithText("0123456789", {sized}));
    session.SetFont("Base");
    session.SetSize(30);
    EXPECT_FALSE(session.SetSelectionFont("Other")) << "nothing selected";
    session.MoveCaretTo(4, false);
    session.MoveCaretTo(8, true);
    ASSERT_TRUE(session.SetSelectionFont("Other"));
    EXPECT_FALSE(session.SetSelectionFont("Other")) << "the same family again changes nothing";
    EXPECT_EQ(session.Font(), "Base") << "the text's own font stays";
    TextData data = session.ToTextData();
    std::string drawn;
    for (int32_t i = 0; i < 10; ++i)
        drawn += data.ResolveStyle(i).Font.substr(0, 1) + std::to_string(static_cast<int>(data.ResolveStyle(i).Size));
    EXPECT_EQ(drawn, "B30B30B20B20O20O30O30O30B30B30");

    session.MoveCaretTo(0, false);
    session.MoveCaretTo(10, true);
    ASSERT_TRUE(session.SetSelectionFont("Third"));
    EXPECT_EQ(session.Font(), "Third");
    data = session.ToTextData();
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(data.ResolveStyle(i).Font, "Third") << i;
    EXPECT_EQ(data.ResolveStyle(3).Size, 20) << "the sized run keeps its size";
}

TEST(TextEditSessionTest, BoldAndItalicComposeTheFontStyle) {
    TextData italic = WithText("a");
    italic.FontStyle = TextFontStyle::Italic;
    TextEditSession session(1, italic);
    EXPECT_EQ(Notices(session, [&] { session.SetIsBold(true); }), (std::vector<std::string>{"FontStyle", "IsItalic"}));
    EXPECT_EQ(session.FontStyle(), TextFontStyle::BoldItalic);
    EXPECT_EQ(Notices(session, [&] { session.SetIsBold(true); }), std::vector<std::string>{});
    EXPECT_EQ(Notices(session, [&] { session.SetIsItalic(false); }), (std::vector<std::string>{"FontStyle", "IsBold"}));
    EXPECT_EQ(session.FontStyle(), TextFontStyle::Bold);
}

TEST(TextEditSessionTest, TheFramesHandlesMoveOnlyTheirOwnLayerWithinTheSizeRange) {
    TextEditSession session(7, WithText("a"));
    EXPECT_FALSE(TextEditSession::ApplyTransform(&session, 8, 1, 2, 30, 0));
    EXPECT_FALSE(TextEditSession::ApplyTransform(nullptr, 7, 1, 2, 30, 0));
    for (const auto& [asked, kept] : {std::pair{0.5f, 1.0f}, {600.0f, 512.0f}, {40.0f, 40.0f}}) {
        ASSERT_TRUE(TextEditSession::ApplyTransform(&session, 7, 1, 2, asked, 15));
        EXPECT_EQ(session.Size(), kept);
    }
    EXPECT_EQ(session.X(), 1);
    EXPECT_EQ(session.Angle(), 15);
}

TEST(TextEditSessionTest, TheFontWarningNamesEachMissingFamilyOnceAndTheSubstitute) {
    const std::vector<std::string> installed{"Inter", "DejaVu Sans"};
    TextData data = WithText("abcdef");
    auto run = [](int32_t start, std::string font) {
        TextStyleRun r;
        r.Start = start;
        r.Length = 1;
        r.Font = std::move(font);
        return r;
    };
    struct Case {
        const char* name;
        std::string font;
        std::vector<std::string> runFonts;
        std::string expected;
    };
    for (const Case& c :
         {Case{"all installed, any case", "inter", {"DEJAVU SANS"}, ""},
          Case{"text and runs", "Foo", {"Bar", "foo", " ", "Inter"}, "Missing: Foo, Bar. Using: Inter."},
          Case{"a run only", "Inter", {"Ghost"}, "Missing: Ghost. Using: Inter."}}) {
        SCOPED_TRACE(c.name);
        data.Font = c.font;
        data.StyleRuns.clear();
        for (size_t i = 0; i < c.runFonts.size(); ++i)
            data.StyleRuns.push_back(run(static_cast<int32_t>(i), c.runFonts[i]));
        EXPECT_EQ(TextEditSession::MissingFontWarning(data, installed, "Inter"), c.expected);
    }
    // A layer drawn with a substitute says so when its edit opens.
    data.FontFallbackUsed = true;
    data.Font = "Gone";
    EXPECT_EQ(TextEditSession(1, data).Warning(), "Fallback font: Gone");
    TextEditSession sized(1, WithText("a"));
    for (const auto& [asked, kept] : {std::pair{0.0f, 1.0f}, {900.0f, 512.0f}, {std::nanf(""), 1.0f}}) {
        sized.SetSize(asked);
        EXPECT_EQ(sized.Size(), kept);
    }
}

}  // namespace
}  // namespace zamo
