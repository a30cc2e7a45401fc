/*
 * Compares repeated text layout with layout from scratch. One renderer lays out a text, the text
 * is edited and laid out again by that same renderer, and the result is checked value by value
 * against a copy that starts without stored layouts. The first test makes single edits at chosen
 * places in wrapped text and across paragraph breaks; the second types at a caret under several
 * layout settings and also compares the raster. The order matters: unless the same renderer has
 * laid out the earlier text, there is nothing to reuse and the comparison shows nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "text/TextTestFonts.h"

// A text laid out again after an edit takes what the edit left as it was
// from the renderer's recent layouts; the result must be exactly what a
// renderer that never saw the text before gives: every line, cluster,
// caret stop and glyph, and the raster.

namespace zamo::text {
namespace {

const std::filesystem::path DejaVu = "/usr/share/fonts/truetype/dejavu";

// Starts from an empty font set, so the layouts depend on the two faces loaded here and not on
// what else the machine has installed.
TextRenderer DejaVuRenderer() {
    TextRenderer renderer(TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("DejaVu Sans", test::ReadFontBytes(DejaVu / "DejaVuSans.ttf"));
    renderer.Fonts().LoadFontStyle("DejaVu Sans", TextFontStyle::Bold,
                                   test::ReadFontBytes(DejaVu / "DejaVuSans-Bold.ttf"));
    return renderer;
}

// Builds a repeatable ASCII text, so a byte offset is also a character offset. As 7 and 16 share
// no factor, each run of 16 indices visits all 16 words once, and i / 16 shifts the next run by
// one: i = 0, 1, 2 give "layers", "and", "shadow", while i = 16 gives (112 + 1) % 16 = 1, "brush".
std::string Words(int count) {
    static const char* words[] = {"layers", "brush", "the",  "canvas", "of",      "painted", "AVAT",   "and",
                                  "colour", "with",  "soft", "edges",  "glazing", "over",    "shadow", "Tyre."};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += words[(i * 7 + i / 16) % 16];
    }
    return text;
}

TextData Box(std::string text) {
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 15;
    data.Color = {20, 20, 20, 255};
    data.LayoutKind = TextLayoutKind::Paragraph;
    data.BoxWidth = 260;
    data.Tracking = 0.5f;
    data.Text = std::move(text);
    return data;
}

// Equal in every value, the glyphs included.
void ExpectSameLayout(const TextLayoutResult& a, const TextLayoutResult& b, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.HasOverflow, b.HasOverflow);
    // ASSERT leaves this helper when the line counts differ, which keeps the loop from indexing
    // past the shorter result. It does not end the calling test, so the remaining edits are still
    // checked.
    ASSERT_EQ(a.Lines->size(), b.Lines->size());
    for (size_t i = 0; i < a.Lines->size(); ++i) {
        const TextLayoutLine& x = (*a.Lines)[i];
        const TextLayoutLine& y = (*b.Lines)[i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(x.SourceStart, y.SourceStart);
        EXPECT_EQ(x.SourceEnd, y.SourceEnd);
        EXPECT_EQ(x.X, y.X);
        EXPECT_EQ(x.Y, y.Y);
        EXPECT_EQ(x.Width, y.Width);
        EXPECT_EQ(x.Height, y.Height);
        // Clusters and caret stops are held through pointers; the dereference compares their
        // contents, as two separate layouts need not share storage.
        EXPECT_EQ(*x.Clusters, *y.Clusters);
        EXPECT_EQ(*x.CaretStops, *y.CaretStops);
        ASSERT_EQ(x.Glyphs->size(), y.Glyphs->size());
        for (size_t g = 0; g < x.Glyphs->size(); ++g) {
            const TextPlacedGlyph& p = (*x.Glyphs)[g];
            const TextPlacedGlyph& q = (*y.Glyphs)[g];
            // Positions are compared with plain ==, without a tolerance: a reused line that
            // differs from a fresh one in the last bit of a float counts as a failure.
            EXPECT_TRUE(p.Face == q.Face && p.Size == q.Size && p.GlyphId == q.GlyphId && p.Cluster == q.Cluster &&
                        p.X == q.X && p.Y == q.Y)
                << "glyph " << g;
        }
    }
}

struct Edit {
    const char* name;
    // Where, in UTF-8 bytes of the text before, how much is removed and what
    // stands there after.
    size_t at;
    size_t remove;
    std::string insert;
};

// Lays out `before`, applies the edit, lays out again with the same
// renderer and with a copy that keeps no layouts.
void CheckEdit(const TextRenderer& renderer, TextData data, const Edit& edit) {
    // The returned layout is not needed. The call puts the text as it was before the edit among
    // the renderer's recent layouts, for the second call to draw on.
    renderer.Layout(data);
    // `data` is this function's own copy, so the caller's text stays unedited and its offsets hold
    // for the next edit. `at` may equal the text's size, which appends; beyond that
    // std::string::replace throws.
    data.Text.replace(edit.at, edit.remove, edit.insert);
    const TextLayoutResult again = renderer.Layout(data);
    const TextRenderer fresh = renderer;
    ExpectSameLayout(again, fresh.Layout(data), edit.name);
}

TEST(TextRelayoutTest, AnEditLaysOutAsAFreshLayoutWould) {
    // GTEST_SKIP returns from the test, so no renderer is built from a font file that is absent.
    if (!std::filesystem::exists(DejaVu / "DejaVuSans.ttf")) GTEST_SKIP() << "DejaVu Sans is not installed";
    const TextRenderer renderer = DejaVuRenderer();
    const TextData base = Box(Words(200));
    // Laid out by a temporary copy, which leaves the shared renderer without this text until the
    // first CheckEdit.
    const TextLayoutResult layout = TextRenderer(renderer).Layout(base);
    ASSERT_GT(layout.Lines->size(), 10u);
    // Byte offsets of a line's start, middle and end (ASCII text).
    const TextLayoutLine& line = (*layout.Lines)[5];
    const auto lineStart = static_cast<size_t>(line.SourceStart), lineEnd = static_cast<size_t>(line.SourceEnd);
    const size_t middle = (lineStart + lineEnd) / 2;
    const size_t lastLineStart = static_cast<size_t>(layout.Lines->back().SourceStart);
    // All offsets refer to the unedited base text. The inserts of multi-byte characters go between
    // two ASCII bytes, so no edit splits a UTF-8 sequence.
    const Edit edits[] = {
        {"insert at the text's start", 0, 0, "x"},
        {"insert at a line's start", lineStart, 0, "e"},
        {"insert in a line's middle", middle, 0, "e"},
        {"insert at a line's end", lineEnd, 0, "e"},
        {"insert at the text's end", base.Text.size(), 0, "s"},
        {"delete at a line's start", lineStart, 1, ""},
        {"delete in a line's middle", middle, 1, ""},
        {"delete at a line's end", lineEnd - 1, 1, ""},
        {"delete the text's last character", base.Text.size() - 1, 1, ""},
        {"a long word pushes words to the next lines", middle, 0, "uninterruptedlyextendedword"},
        {"deleting a word pulls the next line's first word back", lineStart, 7, ""},
        {"a space that lets a line break", middle, 0, " "},
        {"kerning pairs meet across the edit", middle, 0, "AV"},
        {"replace a run of words", lineStart, 40, "Tyre AVAT"},
        {"a hard return splits the paragraph", middle, 0, "\n"},
        {"a CR LF splits it", middle, 0, "\r\n"},
        {"an empty last paragraph", base.Text.size(), 0, "\n"},
        {"an edit in the last line", lastLineStart + 2, 0, "k"},
        {"another script in a word", middle, 0, "\xce\xb1\xce\xb2"},
        {"right-to-left text", middle, 0, " \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d "},
        {"a combining mark joins the grapheme before", middle, 0, "\xcc\x81"},
        {"delete everything", 0, base.Text.size(), ""},
    };
    for (const Edit& edit : edits) CheckEdit(renderer, base, edit);

    // Edits in a text of several paragraphs, and joining two of them.
    TextData paragraphs = Box(Words(60) + "\n" + Words(50) + "\r\n\n" + Words(40));
    // The first '\n' ends the first paragraph, so `second` is the offset where the second one
    // starts and second - 1 is the break itself, whose removal joins the two.
    const size_t second = paragraphs.Text.find('\n') + 1;
    const Edit multi[] = {
        {"insert in the second paragraph", second + 30, 0, "e"},
        {"delete the break between two paragraphs", second - 1, 1, ""},
        {"delete in the first paragraph", 20, 3, ""},
        {"type into the empty paragraph", paragraphs.Text.find("\n\n") + 1, 0, "z"},
    };
    // "\n\n" matches the '\n' of the CR LF and the one after it; one past the match is the empty
    // paragraph between them.
    for (const Edit& edit : multi) CheckEdit(renderer, paragraphs, edit);
}

TEST(TextRelayoutTest, TypingAndLayoutSettingsKeepTheFreshLayout) {
    if (!std::filesystem::exists(DejaVu / "DejaVuSans.ttf")) GTEST_SKIP() << "DejaVu Sans is not installed";
    const TextRenderer renderer = DejaVuRenderer();
    struct Setting {
        const char* name;
        // Changes the box text in place before typing starts. The lambdas capture nothing, which
        // is what lets them convert to a plain function pointer.
        void (*apply)(TextData&);
    };
    const Setting settings[] = {
        {"box text", [](TextData&) {}},
        {"centred box text", [](TextData& d) { d.Alignment = TextAlignment::Center; }},
        {"right-aligned point text",
         [](TextData& d) {
             d.LayoutKind = TextLayoutKind::Point;
             d.Alignment = TextAlignment::Right;
         }},
        {"leading and a box height",
         [](TextData& d) {
             d.Leading = 3;
             d.BoxHeight = 120;
         }},
        {"mixed fonts",
         [](TextData& d) {
             d.StyleRuns.push_back({10, 30, "", TextFontStyle::Bold, 20});
         }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        TextData data = Box(Words(120) + "\n" + Words(30));
        setting.apply(data);
        // A caret typing a word with a space after it, one character a
        // layout, and pressing backspace twice.
        size_t caret = data.Text.size() / 3;
        // Each key is a flag and a character: true inserts the character at the caret, false is a
        // backspace and ignores it. Nine inserts and two backspaces make eleven layouts per
        // setting and leave "wrappin" in the text.
        std::vector<std::pair<bool, char>> keys;
        // Going through std::string leaves out the literal's terminating zero, which would
        // otherwise be typed as a tenth character.
        for (char c : std::string("wrapping ")) keys.emplace_back(true, c);
        keys.emplace_back(false, 0);
        keys.emplace_back(false, 0);
        for (const auto& [type, c] : keys) {
            // The caret sits after the last typed character: inserting advances it afterwards,
            // erasing steps back first and removes the character it then points at.
            if (type)
                data.Text.insert(caret++, 1, c);
            else
                data.Text.erase(--caret, 1);
            const TextLayoutResult typed = renderer.Layout(data);
            // A new copy for each key, so the fresh side has not seen even the previous keystroke,
            // while `renderer` has seen them all. In the trace '<' marks a backspace.
            ExpectSameLayout(typed, TextRenderer(renderer).Layout(data), std::string("after ") + (type ? c : '<'));
        }
        // Drawn by the renderer that has just laid out this very text, against a copy that has to
        // lay it out first, so a difference that reaches the pixels shows here.
        const TextRasterResult raster = renderer.RasterizeTextData(data, true);
        const TextRasterResult fresh = TextRenderer(renderer).RasterizeTextData(data, true);
        EXPECT_EQ(raster.Width, fresh.Width);
        EXPECT_EQ(raster.Height, fresh.Height);
        EXPECT_TRUE(raster.Pixels == fresh.Pixels);
    }
}

}  // namespace
}  // namespace zamo::text
