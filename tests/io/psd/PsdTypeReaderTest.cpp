#include "io/psd/PsdTypeReader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/Files.h"
#include "core/Unicode.h"
#include "io/psd/EffectDescriptorBytes.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"
#include "io/psd/PsdTextOrigin.h"
#include "io/psd/PsdTypeWriter.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;
using test::Desc;
using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A "TySh" block: the transform (a rotation of 90 degrees when asked), the
// text descriptor with the text and the EngineData, a warp descriptor and
// the box 10, 20, 110, 70.
Bytes TyShBlock(std::u16string_view text, std::optional<std::string_view> engine, uint16_t version = 1,
                std::vector<test::Item> warp = {}) {
    Desc d;
    d.U16(version);
    for (double v : {1.0, 0.0, 0.0, 1.0, 40.0, 60.0}) d.F64(v);
    d.U16(50).U32(16);
    std::vector<test::Item> items = {{"Txt ", test::Text(text)}};
    if (engine) items.push_back({"EngineData", Desc{}.Raw("tdta").U32(uint32_t(engine->size())).Raw(*engine)});
    d.Append(test::Body(items, "TxLr"));
    d.U16(1).U32(16).Append(test::Body(warp, "warp"));
    for (uint32_t v : {10u, 20u, 110u, 70u}) d.U32(v);
    return d.Bytes;
}

TEST(PsdTypeReaderTest, EngineDataSyntax) {
    struct Case {
        const char* What;
        std::string Data;
        std::string Error;  // empty: reads
    };
    const std::vector<Case> cases = {
        {"escaped parenthesis", "<< /S (a\\)b) >>", ""},
        {"balanced inner pair", "<< /S (x(y)z) >>", ""},
        {"string to the end", "<< /S (open", "EngineData dictionary key is invalid at offset 11."},
        {"lone parenthesis last", "<< /S (", "EngineData string is truncated."},
        {"a key without its slash", "<< S 1 >>", "EngineData dictionary key is invalid at offset 3."},
        {"an array cut short", "<< /A [ 1 2", "EngineData array is truncated."},
        {"no value", "<< /A >>", "EngineData token is empty."},
        {"not a dictionary", "[ 1 ]", "EngineData root is not a dictionary."},
        {"nested too deeply",
         std::string(3 * 10000, ' ')
             .replace(0, 0,
                      [] {
                          std::string s;
                          for (int i = 0; i < 10000; ++i) s += "<</A ";
                          return s;
                      }()),
         "EngineData nests too deeply."},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<EngineDataValue> value;
        try {
            value = EngineDataParser::Parse(Ascii(c.Data));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error) << c.What;
    }
    EXPECT_EQ(EngineDataParser::Parse(Ascii("<< /S (a\\)b) >>")).Get("S")->Text, "a)b");
    EXPECT_EQ(EngineDataParser::Parse(Ascii("<< /S (x(y)z) >>")).Get("S")->Text, "x(y)z");
    // A repeated key keeps its first place and its last value; UTF-16 strings
    // start with their byte-order mark.
    const EngineDataValue d =
        EngineDataParser::Parse(Ascii("<< /A 1 /B true /A 2 /N /Name /U (\xFE\xFF\x00h\x00i) >>"s));
    ASSERT_EQ(d.Entries.size(), 4u);
    EXPECT_EQ(d.Entries[0].first, "A");
    EXPECT_EQ(d.Get("A")->Number, 2);
    EXPECT_TRUE(d.Get("B")->Boolean);
    EXPECT_EQ(d.Get("N")->Type, EngineDataValue::Kind::Name);
    EXPECT_EQ(d.Get("N")->Text, "Name");
    EXPECT_EQ(d.Get("U")->Text, "hi");
}

TEST(PsdTypeReaderTest, TypeBlocks) {
    const std::string engine =
        "<< /EngineDict << /StyleRun << /RunArray [ << /StyleSheet << /StyleSheetData << /Font 1 /FontSize 36.5 "
        "/Tracking 100 /FauxBold true /FillColor << /Type 1 /Values [ 1 .5 0 0 ] >> >> >> >> << /StyleSheet << "
        "/StyleSheetData "
        "<< /FontSize 12 /Tracking -50 /FillColor << /Values [ 1 0 0 1 ] >> >> >> >> ] /RunLengthArray [ 2 4 ] >> "
        "/ParagraphRun << /RunArray [ << /ParagraphSheet << /Properties << /Justification 2 >> >> >> ] >> >> "
        "/ResourceDict << /FontSet [ << /Name (Arial) >> << /Name (\xFE\xFF\x00G\x00"
        "e\x00o) >> ] >> >>"s;
    const std::vector<test::Item> arc = {{"warpStyle", test::Enum("warpStyle", "warpArc")},
                                         {"warpValue", test::Doub(50)}};
    const TyShParseResult read = TyShParser::Parse(TyShBlock(u"Hello\r\0", engine, 1, arc), "fallback");
    ASSERT_TRUE(read.Text);
    const TextData& t = *read.Text;
    EXPECT_EQ(t.Text, "Hello");
    EXPECT_EQ(t.Font, "Geo");
    EXPECT_EQ(t.Size, 36.5f);
    EXPECT_EQ(t.Color, (Rgba{128, 0, 0, 255}));  // 0.5 x 255 rounds to even
    EXPECT_EQ(t.FontStyle, TextFontStyle::Bold);
    EXPECT_EQ(t.Alignment, TextAlignment::Center);
    EXPECT_EQ(t.LayoutKind, TextLayoutKind::Paragraph);
    EXPECT_EQ(t.X, 40);
    EXPECT_EQ(t.Y, 60);
    EXPECT_EQ(t.BoxWidth, 100);
    EXPECT_EQ(t.BoxHeight, 50);
    EXPECT_EQ(t.Warp.Kind, "warpArc");
    EXPECT_EQ(t.Warp.Bend, 50);
    EXPECT_TRUE(read.IsEditable);
    // Two runs: the second's length counts the return the text ends with.
    ASSERT_EQ(t.StyleRuns.size(), 2u);
    EXPECT_EQ(t.StyleRuns[0].Length, 2);
    EXPECT_EQ(t.StyleRuns[1].Start, 2);
    EXPECT_EQ(t.StyleRuns[1].Length, 3);
    EXPECT_EQ(t.StyleRuns[1].Size, 12);
    EXPECT_EQ(t.StyleRuns[1].Color, (Rgba{0, 0, 255, 255}));
    // The file's tracking is in thousandths of the size, the text's in pixels;
    // a text written keeps its pixels.
    EXPECT_FLOAT_EQ(t.StyleRuns[0].Tracking, 3.65f);
    EXPECT_FLOAT_EQ(t.StyleRuns[1].Tracking, -0.6f);
    TextData spaced;
    spaced.Text = "Spaced";
    spaced.Size = 30;
    spaced.Tracking = 3;
    const Bytes written = PsdTypeWriter::BuildTyShBlock(spaced, "Arial");
    const std::string payload(written.begin(), written.end());
    EXPECT_NE(payload.find("/Tracking 100"), std::string::npos);
    const TyShParseResult back = TyShParser::Parse(written, "");
    ASSERT_TRUE(back.Text);
    EXPECT_NEAR(back.Text->Tracking, 3, 1e-4);
    // What this program wrote before, its engine data opening on one line,
    // held the pixels themselves.
    std::string earlier = payload;
    earlier.replace(earlier.find("<<\n/EngineDict"), 3, "<< ");
    earlier.replace(earlier.find("/Tracking 100"), 13, "/Tracking 3  ");
    const TyShParseResult earlierRead = TyShParser::Parse(Bytes(earlier.begin(), earlier.end()), "");
    ASSERT_TRUE(earlierRead.Text);
    EXPECT_NEAR(earlierRead.Text->Tracking, 3, 1e-4);

    struct Case {
        const char* What;
        Bytes Block;
        bool HasText;
        std::vector<std::string> Diagnostics;
    };
    const std::vector<Case> cases = {
        {"version 2", TyShBlock(u"x", engine, 2), false, {"Unsupported TySh version 2."}},
        {"no EngineData", TyShBlock(u"Hi", std::nullopt), true, {"TySh text descriptor has no EngineData value."}},
        {"bad EngineData", TyShBlock(u"Hi", "<< /A >>"), true, {"EngineData parse failed: EngineData token is empty."}},
        {"runs longer than the text",
         TyShBlock(u"Hi", "<< /StyleRun << /RunArray [ << >> ] /RunLengthArray [ 9 ] >> >>"),
         true,
         {"StyleRun exceeds the UTF-16 text length."}},
    };
    for (const Case& c : cases) {
        const TyShParseResult r = TyShParser::Parse(c.Block, "layer");
        EXPECT_EQ(r.Text.has_value(), c.HasText) << c.What;
        EXPECT_EQ(r.Diagnostics, c.Diagnostics) << c.What;
        EXPECT_FALSE(r.IsEditable) << c.What;
        if (r.Text && c.What == std::string("no EngineData")) {
            EXPECT_EQ(r.Text->Text, "Hi");
            EXPECT_EQ(r.Text->Font, "Arial");
            EXPECT_EQ(r.Text->Size, 24);
            EXPECT_EQ(r.Text->Color, (Rgba{0, 0, 0, 255}));
        }
    }

    // What earlier versions wrote: the descriptor does not read, the text
    // item and the settings spelled out do.
    Bytes legacy = TyShBlock(u"Old", std::nullopt);
    const std::string spelled = "Txt TEXT\0\0\0\x04\0O\0l\0d\0\0 /FontSize 18 /Name (Helvetica)"s;
    legacy.resize(56);
    legacy.insert(legacy.end(), {'?', '?', '?', '?'});
    legacy.insert(legacy.end(), spelled.begin(), spelled.end());
    const TyShParseResult old = TyShParser::Parse(legacy, "");
    ASSERT_TRUE(old.Text);
    EXPECT_EQ(old.Text->Text, "Old");
    EXPECT_EQ(old.Text->Size, 18);
    EXPECT_EQ(old.Text->Font, "Helvetica");
    EXPECT_TRUE(old.IsEditable);
    EXPECT_EQ(old.Diagnostics.back(),
              "Legacy ZAMO TySh payload detected; Photoshop descriptor fields are unavailable.");
}

// A text that ends in line breaks, as Enter at the end leaves it, reads
// back editable from the block this system writes: the runs count the
// breaks and the terminating return, which the text read back no longer
// holds. It came back not editable ("StyleRun exceeds the UTF-16 text
// length."). A run past the text as stored is still refused.
// Every file that styles paragraphs has paragraph runs, point type too: the
// shape the engine data renders tells point from paragraph type, and a
// paragraph's box is the one it renders, placed by the transform.
TEST(PsdTypeReaderTest, TheRenderedShapeTellsPointFromParagraphType) {
    const auto engine = [](const std::string& cookie) {
        return "<< /EngineDict << /ParagraphRun << /RunArray [ ] >> /Rendered << /Shapes << /Children [ << "
               "/ShapeType 0 /Cookie << /Photoshop << " +
               cookie + " >> >> >> ] >> >> >> >>";
    };
    const struct {
        const char* What;
        std::string Cookie;
        TextLayoutKind Kind;
        float X, Y, BoxWidth, BoxHeight;
    } cases[] = {
        {"point", "/ShapeType 0 /PointBase [ 0.0 0.0 ]", TextLayoutKind::Point, 40, 60, 100, 50},
        {"box", "/ShapeType 1 /BoxBounds [ 10.0 -5.0 110.0 45.5 ]", TextLayoutKind::Paragraph, 50, 55, 100, 50.5f},
        // Unreadable bounds leave the block's own box.
        {"box without bounds", "/ShapeType 1", TextLayoutKind::Paragraph, 40, 60, 100, 50},
        {"inverted bounds", "/ShapeType 1 /BoxBounds [ 10.0 0.0 5.0 1.0 ]", TextLayoutKind::Paragraph, 40, 60, 100, 50},
        {"unknown shape", "/ShapeType 7", TextLayoutKind::Paragraph, 40, 60, 100, 50},
    };
    for (const auto& c : cases) {
        const TyShParseResult read = TyShParser::Parse(TyShBlock(u"Hi\r", engine(c.Cookie)), "");
        ASSERT_TRUE(read.Text) << c.What;
        EXPECT_EQ(read.Text->LayoutKind, c.Kind) << c.What;
        EXPECT_EQ(read.Text->X, c.X) << c.What;
        EXPECT_EQ(read.Text->Y, c.Y) << c.What;
        EXPECT_EQ(read.Text->BoxWidth, c.BoxWidth) << c.What;
        EXPECT_EQ(read.Text->BoxHeight, c.BoxHeight) << c.What;
    }

    const std::optional<fs::path> dir = test::PsdFixtureDir();
    if (!dir) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const auto firstText = [&](const char* name) {
        for (const auto& layer :
             PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*dir / name, uint64_t{1} << 28)).Layers)
            if (const auto* text = std::get_if<TextData>(&layer->Data)) return *text;
        ADD_FAILURE() << name;
        return TextData{};
    };
    EXPECT_EQ(firstText("text.psd").LayoutKind, TextLayoutKind::Point);
    const TextData box = firstText("layers/type-layer.psd");
    EXPECT_EQ(box.LayoutKind, TextLayoutKind::Paragraph);
    EXPECT_EQ(box.BoxWidth, 32);
    EXPECT_NEAR(box.BoxHeight, 28.02f, 0.01f);
}

// Type this program wrote before it placed text by the file's origin holds
// the text's anchor in its transform, as in its bounds; what it writes now,
// and Photoshop's files, do not.
TEST(PsdTypeReaderTest, BlocksHoldingTheAnchorAreKnown) {
    TextData t;
    t.Text = "Hi";
    t.Font = "Arial";
    t.Size = 20;
    t.X = 30.4f;
    t.Y = 12.6f;
    EXPECT_TRUE(PsdTextOrigin::HoldsAnchor(PsdTypeWriter::BuildTyShBlock(t, "Arial")));
    EXPECT_FALSE(PsdTextOrigin::HoldsAnchor(PsdTypeWriter::BuildTyShBlock(t, "Arial", PointF{34.4f, 36.6f})));
    const std::optional<fs::path> dir = test::PsdFixtureDir();
    if (!dir) GTEST_SKIP() << "the shared PSD fixtures are not present";
    for (const auto& layer :
         PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*dir / "text.psd", uint64_t{1} << 28)).Layers)
        if (const auto* text = std::get_if<TextData>(&layer->Data)) {
            ASSERT_TRUE(text->TyShRaw);
            EXPECT_FALSE(PsdTextOrigin::HoldsAnchor(*text->TyShRaw)) << layer->Name;
        }
}

TEST(PsdTypeReaderTest, TextsEndingInBreaksReadBackEditable) {
    for (const std::string& written : {"Hello"s, "Hello\n"s, "Two\nlines\n\n"s, "Tail\r"s}) {
        SCOPED_TRACE(written);
        TextData text;
        text.Text = written;
        text.Font = "Arial";
        text.Size = 24;
        const TyShParseResult read = TyShParser::Parse(PsdTypeWriter::BuildTyShBlock(text, "Arial"), "layer");
        ASSERT_TRUE(read.Text);
        EXPECT_TRUE(read.IsEditable);
        EXPECT_TRUE(read.Diagnostics.empty()) << read.Diagnostics.front();
        const std::string trimmed = written.substr(0, written.find_last_not_of("\r\n") + 1);
        EXPECT_EQ(read.Text->Text, trimmed);
        ASSERT_EQ(read.Text->StyleRuns.size(), 1u);
        EXPECT_EQ(read.Text->StyleRuns[0].Start, 0);
        EXPECT_EQ(read.Text->StyleRuns[0].Length, static_cast<int32_t>(trimmed.size()));
    }
    for (const char* engine : {"<< /StyleRun << /RunArray [ << >> ] /RunLengthArray [ 6 ] >> >>",
                               "<< /StyleRun << /RunArray [ << >> << >> ] /RunLengthArray [ 3 3 ] >> >>"}) {
        const TyShParseResult past = TyShParser::Parse(TyShBlock(u"Hi\r\r", engine), "layer");
        EXPECT_FALSE(past.IsEditable) << engine;
        EXPECT_EQ(past.Diagnostics, (std::vector<std::string>{"StyleRun exceeds the UTF-16 text length."}));
    }
}

// Paragraphs end in CR in a type block, as Photoshop's do, one paragraph run
// each; the text breaks its lines with LF. A text of two paragraphs, styled
// across the break, is written so and reads back as it was; a block read
// breaks at CR, LF and CR LF alike, its runs counting a CR LF as two (a
// text holding a CR LF is written as one holding an LF). The block held the
// LF itself, and a file's CR stayed in the text.
TEST(PsdTypeReaderTest, ParagraphsEndInReturnsAndReadBackAsLines) {
    TextData text;
    text.Text = "One\nTwo";
    text.Font = "Arial";
    text.Size = 20;
    TextStyleRun bold;
    bold.Start = 2, bold.Length = 3, bold.Style = TextFontStyle::Bold;
    text.StyleRuns = {bold};
    const Bytes written = PsdTypeWriter::BuildTyShBlock(text, "Arial");
    const std::string payload(written.begin(), written.end());
    const std::string item = "Txt TEXT\0\0\0\x08\0O\0n\0e\0\r\0T\0w\0o\0\r"s;
    EXPECT_NE(payload.find(item), std::string::npos) << "the text item ends each paragraph in CR";
    EXPECT_NE(payload.find("/Text (\xFE\xFF\0O\0n\0e\0\r\0T\0w\0o\0\r)"s), std::string::npos);
    // Style runs: before the bold, the bold across the break, after it with
    // the closing return; paragraph runs: each paragraph with its return.
    const size_t style = payload.find("/RunLengthArray [ 2 3 3 ]");
    ASSERT_NE(style, std::string::npos);
    EXPECT_NE(payload.find("/RunLengthArray [ 4 4 ]", style), std::string::npos);
    const TyShParseResult back = TyShParser::Parse(written, "layer");
    ASSERT_TRUE(back.Text);
    EXPECT_TRUE(back.IsEditable);
    EXPECT_EQ(back.Text->Text, "One\nTwo");
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(back.Text->ResolveStyle(i).Style, i >= 2 && i < 5 ? TextFontStyle::Bold : TextFontStyle::Regular)
            << i;
    TextData crlf = text;
    crlf.Text = "One\r\nTwo";
    crlf.StyleRuns[0].Length = 4;
    EXPECT_EQ(PsdTypeWriter::BuildTyShBlock(crlf, "Arial"), written);

    // Blocks as other programs and this program's earlier writer wrote them:
    // the runs count the text as stored, the return at its end included.
    const auto engine = [](int secondRun) {
        return "<< /StyleRun << /RunArray [ << >> << /StyleSheet << /StyleSheetData << /FontSize 9 >> >> >> ]"
               " /RunLengthArray [ 2 " +
               std::to_string(secondRun) + " ] >> >>";
    };
    struct Case {
        std::u16string Stored;
        int SecondRun;  // from the third unit up to the end
    };
    for (const Case& c : {Case{u"Ab\rcd\r", 5}, Case{u"Ab\ncd\r", 5}, Case{u"Ab\r\ncd\r", 6}}) {
        SCOPED_TRACE(c.SecondRun);
        const TyShParseResult read = TyShParser::Parse(TyShBlock(c.Stored, engine(c.SecondRun)), "layer");
        ASSERT_TRUE(read.Text);
        EXPECT_TRUE(read.IsEditable) << read.Diagnostics.front();
        EXPECT_EQ(read.Text->Text, "Ab\ncd");
        ASSERT_EQ(read.Text->StyleRuns.size(), 2u);
        EXPECT_EQ(read.Text->StyleRuns[1].Start, 2);
        EXPECT_EQ(read.Text->StyleRuns[1].Length, 3);
        EXPECT_EQ(read.Text->StyleRuns[1].Size, 9);
    }
}

// A text styled in parts is written with a style run for each stretch of
// one style, its fonts in the font set, and reads back drawing each
// character as before, its outline too; a text of one style keeps its one
// run.
TEST(PsdTypeReaderTest, StyleRunsAreWrittenAndReadBack) {
    TextData text;
    text.Text = "Big and small\nend";
    text.Font = "DejaVu Sans";
    text.Size = 20;
    text.Color = {20, 40, 200, 255};
    text.Tracking = 2;
    text.StrokeWidth = 2;
    text.StrokeColor = {255, 0, 0, 255};
    const auto run = [](int32_t start, int32_t length, float size, TextFontStyle style, Rgba color) {
        TextStyleRun r;
        r.Start = start, r.Length = length, r.Size = size, r.Style = style, r.Color = color;
        return r;
    };
    TextStyleRun serif = run(8, 5, 0, TextFontStyle::Italic, {0, 0, 0, 255});
    serif.Font = "DejaVu Serif";
    serif.Color.reset();
    serif.BaselineShift = 3;
    serif.StrokeWidth = 3.5f;
    serif.StrokeColor = Rgba{0, 0, 255, 128};
    text.StyleRuns = {run(0, 3, 32, TextFontStyle::Bold, {220, 10, 10, 255}), serif,
                      run(14, 3, 0, TextFontStyle::BoldItalic, {0, 150, 0, 255})};
    const Bytes written = PsdTypeWriter::BuildTyShBlock(text, "DejaVuSans");
    const std::string payload(written.begin(), written.end());
    EXPECT_NE(payload.find("/RunLengthArray [ 3 5 5 1 4 ]"), std::string::npos);
    const TyShParseResult read = TyShParser::Parse(written, "layer");
    ASSERT_TRUE(read.Text);
    EXPECT_TRUE(read.IsEditable);
    for (int32_t i = 0; i < static_cast<int32_t>(text.Text.size()); ++i) {
        SCOPED_TRACE(i);
        const ResolvedTextStyle want = text.ResolveStyle(i), got = read.Text->ResolveStyle(i);
        EXPECT_EQ(got.Font, i >= 8 && i < 13 ? "DejaVu Serif" : "DejaVuSans");
        EXPECT_EQ(got.Style, want.Style);
        EXPECT_FLOAT_EQ(got.Size, want.Size);
        EXPECT_EQ(got.Color, want.Color);
        EXPECT_NEAR(got.Tracking, want.Tracking, 1e-4);
        EXPECT_FLOAT_EQ(got.BaselineShift, want.BaselineShift);
        EXPECT_FLOAT_EQ(got.StrokeWidth, want.StrokeWidth);
        EXPECT_EQ(got.StrokeColor, want.StrokeColor);
    }

    text.StyleRuns.clear();
    const std::string plain = [&] {
        const Bytes bytes = PsdTypeWriter::BuildTyShBlock(text, "DejaVuSans");
        return std::string(bytes.begin(), bytes.end());
    }();
    EXPECT_NE(plain.find("/RunLengthArray [ 18 ]"), std::string::npos);
    EXPECT_NE(plain.find("/FontSet [ << /Name ("), std::string::npos);
    EXPECT_EQ(plain.find("DejaVu Serif"), std::string::npos);
    for (const float width : {0.0f, 1.5f}) {
        SCOPED_TRACE(width);
        text.StrokeWidth = width;
        const TyShParseResult outlined = TyShParser::Parse(PsdTypeWriter::BuildTyShBlock(text, "DejaVuSans"), "layer");
        ASSERT_TRUE(outlined.Text);
        EXPECT_FLOAT_EQ(outlined.Text->StrokeWidth, width);
        EXPECT_EQ(outlined.Text->StrokeColor, text.StrokeColor);
    }
}

// Every type layer of the fixtures against psd_tools: the text, the first
// run's size, the justification code, the style run lengths and a font of
// the font set.
TEST(PsdTypeReaderTest, FixturesMatchPsdTools) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    int compared = 0;
    std::vector<std::string> differences;
    ForEachListedFixture(files, "psd_text.py", [&](const ListedFixture& fixture) {
        const fs::path& path = fixture.Path;
        const std::vector<std::string>& theirs = fixture.Listing;
        std::vector<const Layer*> texts;
        for (const Layer* layer : fixture.Leaves)
            if (layer->Type == LayerType::Text) texts.push_back(layer);
        if (texts.size() != theirs.size()) {
            differences.push_back(path.filename().string() + ": " + std::to_string(texts.size()) +
                                  " text layers, psd_tools " + std::to_string(theirs.size()));
            return;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            const Layer& layer = *texts[i];
            const TextData& t = std::get<TextData>(layer.Data);
            // The file ends its paragraphs in CR, which our text holds as LF.
            std::string text;
            for (char c : t.Text) text += c == '\n' ? std::string("\\r") : std::string(1, c);
            static const int Codes[] = {0, 2, 1, 3};
            std::ostringstream ours;
            ours << layer.Name << '|' << text << '|' << t.Size << '|' << Codes[static_cast<int>(t.Alignment)] << '|';
            for (size_t r = 0; r < t.StyleRuns.size(); ++r)
                ours << (r ? "," : "") << t.StyleRuns[r].Length + (r + 1 == t.StyleRuns.size() ? 1 : 0);
            const std::string& line = theirs[i];
            const std::string mine = ours.str();
            // The fonts: ours must be one of the set psd_tools lists last.
            const std::string fonts = "," + line.substr(line.rfind('|') + 1) + ",";
            const std::string head = line.substr(0, line.rfind('|', line.rfind('|') - 1));
            ++compared;
            if (mine != head || fonts.find("," + t.Font + ",") == std::string::npos)
                differences.push_back(path.filename().string() + ":\n  ours " + mine + " font " + t.Font +
                                      "\n  psd_tools " + line);
            if (!t.IsEditable)
                differences.push_back(path.filename().string() + " '" + layer.Name + "' is not editable");
        }
    });
    EXPECT_GE(compared, 10);
    std::string all;
    for (const auto& d : differences) all += d + "\n";
    EXPECT_TRUE(differences.empty()) << all;
}

}  // namespace
}  // namespace zamo::psd
