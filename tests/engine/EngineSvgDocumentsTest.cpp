/*
 * Checks how the engine opens, sizes, draws, edits and saves SVG files. Small helpers build markup
 * and pick shapes out of the document, and the tests then drive a real engine through its Svg,
 * Files, Vectors and History parts and read back layers, pixels, events and history entries.
 * Expected pictures are mostly drawn during the run by the scene renderer, so few pixel values are
 * written down. Edit session tests follow a fixed order: open a session, replace its scene or
 * document, preview, then end it with a commit or a cancel. Tests that need files work in a
 * ScratchFolder, and two skip themselves when an outside tool or fixture folder is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Errors.h"
#include "document/VectorShapeExtensions.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "engine/SvgExchange.h"
#include "io/ImageCodecs.h"
#include "io/svg/SvgMarkupReader.h"
#include "svg/SvgFixtures.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneTransformOps.h"
#include "svg/SvgSuiteRender.h"

namespace zamo {
namespace {

// The flat path test spells out its expected markup with this same constant and compares it as a
// whole string, so a change in spacing or quoting here breaks that comparison.
constexpr const char* Ns = "xmlns=\"http://www.w3.org/2000/svg\"";

// Both arguments are pasted in unescaped, so callers pass finished attributes and elements. Empty
// attributes just leave a space before the closing bracket, which is still well-formed XML.
std::string Svg(const std::string& attributes, const std::string& content) {
    return std::string("<svg ") + Ns + " " + attributes + ">" + content + "</svg>";
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Returns a reference into the live document, so it must not be kept across an edit, undo or
// import that may replace the shape. It takes the first shape of the first layer without counting
// them; at() throws when there is none, and std::get throws when the layer is not vector or the
// shape is not SVG.
const SvgShape& OnlyShape(const Engine& engine) {
    const Document& doc = engine.GetDocument();
    return std::get<SvgShape>(std::get<VectorData>(doc.Layers.at(0)->Data).Shapes.at(0));
}

// Returns a copy, unlike OnlyShape, so a test can hold the shapes from before an edit and compare
// them after an undo.
std::vector<VectorShape> ShapesOf(const Engine& engine, size_t layer = 0) {
    return std::get<VectorData>(engine.GetDocument().Layers.at(layer)->Data).Shapes;
}

// Two shapes with their own paints: a gradient fill and a stroked circle.
const std::string Painted =
    Svg("width=\"40\" height=\"30\" viewBox=\"0 0 40 30\"",
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
        "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient></defs>"
        "<rect id=\"r\" x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"url(#g)\"/>"
        "<circle cx=\"30\" cy=\"15\" r=\"6\" fill=\"none\" stroke=\"green\" stroke-width=\"2\"/>");

TEST(EngineSvgDocumentsTest, TheCanvasComesFromTheSizeTheViewBoxOrTheContent) {
    struct Case {
        std::string name, markup;
        int32_t width, height;
    };
    // Offset and fractional on purpose. The content case expects 11 x 7, which is the rectangle's
    // own 10.5 x 6.2 rounded up; measuring from the origin to its far corner at 13.5, 10.2 would
    // give 14 x 11 instead.
    const std::string square = "<rect x=\"3\" y=\"4\" width=\"10.5\" height=\"6.2\"/>";
    const Case cases[] = {
        {"declared size", Svg("width=\"30\" height=\"20\"", square), 30, 20},
        {"rounded up", Svg("width=\"30.1\" height=\"19.01\"", square), 31, 20},
        {"too wide", Svg("width=\"20000\" height=\"5\"", square), 16384, 5},
        {"too narrow", Svg("width=\"0.2\" height=\"5\"", square), 1, 5},
        {"view box only", Svg("viewBox=\"0 0 64 48\"", square), 64, 48},
        {"size beats the view box", Svg("width=\"10\" height=\"8\" viewBox=\"0 0 64 48\"", square), 10, 8},
        {"zero size: content bounds", Svg("width=\"0\" height=\"0\"", square), 11, 7},
        {"nothing at all", Svg("", ""), 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = svg::SvgSceneParser::Parse(c.markup, svg::SvgMarkupOrigin::Foreign);
        EXPECT_EQ(EngineSvg::ResolveSvgCanvasSize(*parsed.Scene), std::make_pair(c.width, c.height));
    }
}

// rsvg-convert sizes its output the same way for files that declare a size
// or a view box.
TEST(EngineSvgDocumentsTest, TheCanvasSizeMatchesRsvgConvert) {
    // The shell's exit status tells whether the tool can be found. A machine without it reports a
    // skip and not a failure.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
    ScratchFolder folder;
    const std::string square = "<rect x=\"3\" y=\"4\" width=\"10\" height=\"6\"/>";
    // No expected sizes are listed because the tool's own output decides them. The inputs cover a
    // fractional width, a fractional view box, a size that disagrees with its view box, and a px
    // unit.
    const std::string files[] = {Svg("width=\"30.4\" height=\"20\"", square), Svg("viewBox=\"0 0 64.2 48\"", square),
                                 Svg("width=\"33\" height=\"21\" viewBox=\"0 0 64 48\"", square),
                                 Svg("width=\"12px\" height=\"9\"", square)};
    for (const std::string& markup : files) {
        SCOPED_TRACE(markup);
        WriteFile(folder / "in.svg", BytesOf(markup));
        // The single quotes keep a scratch path with spaces as one shell argument.
        const std::string command = "rsvg-convert '" + (folder / "in.svg").string() + "' -o '" +
                                    (folder / "out.png").string() + "' 2>/dev/null";
        // Has to stop the test on failure: out.png is reused by each round, so after a failed run
        // the next step could read the picture of the previous markup.
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto drawn = test::ReadPng(folder / "out.png");
        ASSERT_TRUE(drawn);
        const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
        EXPECT_EQ(EngineSvg::ResolveSvgCanvasSize(*parsed.Scene),
                  std::make_pair(static_cast<int32_t>(drawn->Width), static_cast<int32_t>(drawn->Height)));
    }
}

// The three inputs are an empty file, one with text alone, and a path whose data is empty. They
// must end in the same error, so having a path element is not enough without geometry in it.
TEST(EngineSvgDocumentsTest, MarkupWithoutPathsIsRefusedAndTheOpenDocumentStays) {
    const std::string refused[] = {Svg("width=\"10\" height=\"10\"", ""),
                                   Svg("width=\"10\" height=\"10\"", "<text x=\"1\" y=\"5\">no outline</text>"),
                                   Svg("width=\"10\" height=\"10\"", "<path d=\"\"/>")};
    for (const std::string& markup : refused) {
        SCOPED_TRACE(markup);
        // A new engine per round keeps the state comparison independent of what an earlier refused
        // import did.
        auto engine = BusyEngine();
        const EngineState before = EngineState::Of(*engine);
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type leaves the test body, which GoogleTest reports as a failure.
        try {
            engine->Svg().ImportSvgDocument(BytesOf(markup), "empty.svg");
            ADD_FAILURE() << "the import did not fail";
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), "SVG contains no convertible path elements");
        }
        EXPECT_EQ(EngineState::Of(*engine), before);
    }
}

// A 4 x 4 green PNG written into the folder as pixel.png; its colour.
std::vector<uint8_t> WriteGreenPixel(const ScratchFolder& folder) {
    // This is the CSS colour green with full alpha, in RGBA order. It differs from the red used
    // beneath the image, so one pixel tells which of the two was drawn.
    const std::vector<uint8_t> green{0, 128, 0, 255};
    std::vector<uint8_t> pixels;
    // Sixteen copies of four bytes make the 64 bytes that a 4 x 4 RGBA picture needs.
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), green.begin(), green.end());
    WriteFile(folder / "pixel.png", ImageCodecs::EncodePng(pixels, 4, 4));
    return green;
}

// An image the file names by a relative path is read from beside the file
// and the layer draws it; the same markup opened from bytes has no folder
// and draws no image, and a path climbing out of the folder is not read.
TEST(EngineSvgDocumentsTest, AnOpenedFileDrawsTheImagesBesideIt) {
    ScratchFolder folder;
    const std::vector<uint8_t> green = WriteGreenPixel(folder);
    std::filesystem::create_directory(folder / "inner");
    // The red rectangle fills the canvas and the image covers it completely. A green centre
    // therefore means the image was loaded, and a red one means it was left out while the rest of
    // the file still drew.
    const auto markup = [](const std::string& href) {
        return Svg("width=\"8\" height=\"8\"", "<rect width=\"8\" height=\"8\" fill=\"red\"/><image href=\"" + href +
                                                   "\" width=\"8\" height=\"8\"/>");
    };
    // Reads the RGBA bytes of pixel 4, 4. On the 8 pixel wide layer the offset is (4 * 8 + 4) * 4
    // = 144; the cast makes the product a size_t from the start.
    const auto centre = [](const Engine& engine) {
        const auto& layer = *engine.GetDocument().Layers.at(0);
        const size_t at = (static_cast<size_t>(4) * layer.Width + 4) * 4;
        return std::vector<uint8_t>(layer.Pixels.begin() + at, layer.Pixels.begin() + at + 4);
    };
    const std::vector<uint8_t> red{255, 0, 0, 255};
    SvgMarkupReader::Write(markup("pixel.png"), folder / "beside.svg");
    SvgMarkupReader::Write(markup("../pixel.png"), folder / "inner" / "above.svg");
    Engine engine("x", 1, 1, false);
    engine.Svg().ImportSvgDocument(folder / "beside.svg");
    EXPECT_EQ(centre(engine), green);
    // The name passed with the bytes matches the real file, yet it must not be taken as a
    // location: pixel.png does exist in the folder and is still not drawn.
    engine.Svg().ImportSvgDocument(BytesOf(markup("pixel.png")), "beside.svg");
    EXPECT_EQ(centre(engine), red);
    // The picture exists at the place the path points to, one level above inner, so a red centre
    // shows that the path was refused and not that the file was missing.
    engine.Svg().ImportSvgDocument(folder / "inner" / "above.svg");
    EXPECT_EQ(centre(engine), red);
}

// The folder an SVG layer was read from is saved with the document, so the
// layer still finds its images when it is drawn again after a reopen.
TEST(EngineSvgDocumentsTest, AReopenedDocumentDrawsItsSvgLayersImagesAgain) {
    ScratchFolder folder;
    const std::vector<uint8_t> green = WriteGreenPixel(folder);
    SvgMarkupReader::Write(Svg("width=\"8\" height=\"8\"",
                               "<rect width=\"8\" height=\"8\" fill=\"red\"/>"
                               "<image href=\"pixel.png\" width=\"8\" height=\"8\"/>"),
                           folder / "beside.svg");
    {
        // The source engine lives in its own block and is gone before the reopen, so the folder
        // found later can come from the saved document alone.
        Engine source("x", 1, 1, false);
        source.Svg().ImportSvgDocument(folder / "beside.svg");
        source.Files().SaveNative(folder / "kept.zamo");
    }
    Engine engine("y", 1, 1, false);
    engine.Files().LoadNative(folder / "kept.zamo");
    const auto& layer = *engine.GetDocument().Layers.at(0);
    // The shape is checked for its kind and its stored folder before any redraw, so a failure here
    // separates a folder lost in saving from an image that failed to draw.
    const auto shapes = engine.Vectors().GetLayerShapesDirect(layer.Id);
    ASSERT_TRUE(shapes && shapes->size() == 1);
    const auto* shape = std::get_if<SvgShape>(&shapes->front());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->SourceFolder, std::filesystem::absolute(folder / "beside.svg").parent_path().string());
    // Moving the shape away and back draws it anew from its markup.
    engine.Vectors().SetVectorShapeBounds(layer.Id, 0, 1, 1, 9, 9);
    // The bounds return to the full 8 x 8 canvas so that the centre pixel is covered again.
    // Checking pixels straight after the load would prove less, since they could have come from
    // the saved file without the image being read again.
    engine.Vectors().SetVectorShapeBounds(layer.Id, 0, 0, 0, 8, 8);
    const size_t at = (static_cast<size_t>(4) * layer.Width + 4) * 4;
    EXPECT_EQ(std::vector<uint8_t>(layer.Pixels.begin() + at, layer.Pixels.begin() + at + 4), green);
}

// The stored folder comes from the file, so a document kept elsewhere (or
// read from bytes) gets it back only when the linked-file approval agrees.
TEST(EngineSvgDocumentsTest, AStoredSvgFolderOutsideTheDocumentsFolderIsKeptOnlyWhenApproved) {
    ScratchFolder folder;
    WriteGreenPixel(folder);
    SvgMarkupReader::Write(Svg("width=\"8\" height=\"8\"",
                               "<rect width=\"8\" height=\"8\" fill=\"red\"/>"
                               "<image href=\"pixel.png\" width=\"8\" height=\"8\"/>"),
                           folder / "beside.svg");
    // The document goes into a subfolder while the SVG stays one level up, so the SVG's folder is
    // not inside the document's own folder and needs approval.
    const std::filesystem::path elsewhere = folder / "elsewhere" / "kept.zamo";
    std::filesystem::create_directories(elsewhere.parent_path());
    {
        Engine source("x", 1, 1, false);
        source.Svg().ImportSvgDocument(folder / "beside.svg");
        source.Files().SaveNative(elsewhere);
    }
    // The approval callback is handed the canonical path, while the shape gets back the absolute
    // path as it was stored. The two spellings differ when the scratch folder is reached through a
    // symbolic link, so the test compares each with its own form.
    const std::filesystem::path svgFolder = std::filesystem::weakly_canonical(folder / "beside.svg").parent_path();
    // Opens the saved document in a new engine and returns the folder its shape ends up with. An
    // answer of nullopt means that no approval callback is installed at all, which is a different
    // case from a callback that says no.
    auto folderAfterOpen = [&](std::optional<bool> answer, bool fromBytes) {
        Engine engine("y", 1, 1, false);
        std::vector<std::filesystem::path> asked;
        if (answer)
            engine.Files().SetLinkedFileApproval([&](const std::filesystem::path& p) {
                asked.push_back(p);
                return *answer;
            });
        if (fromBytes)
            engine.Files().LoadNative(ReadFileBytes(elsewhere, 1 << 24));
        else
            engine.Files().LoadNative(elsewhere);
        // With a callback the question must come exactly once per load, whatever the answer;
        // without one the list stays empty.
        EXPECT_EQ(asked.size(), answer ? 1u : 0u);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], svgFolder);
        }
        const auto shapes = engine.Vectors().GetLayerShapesDirect(engine.GetDocument().Layers.at(0)->Id);
        return std::get<SvgShape>(shapes->front()).SourceFolder;
    };
    // Loading from bytes gives the engine no document folder to compare with, so both routes are
    // run. Without a callback or with a refusal the folder is dropped, but the document still
    // opens.
    for (const bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "from bytes" : "from its file");
        EXPECT_EQ(folderAfterOpen(std::nullopt, fromBytes), std::nullopt);
        EXPECT_EQ(folderAfterOpen(false, fromBytes), std::nullopt);
        EXPECT_EQ(folderAfterOpen(true, fromBytes),
                  std::filesystem::absolute(folder / "beside.svg").parent_path().string());
    }
}

// An open gives one vector layer holding the file as one SVG shape with its
// scene, without history, and pixels as the scene renderer draws the file.
TEST(EngineSvgDocumentsTest, AnOpenedFileIsOneSvgShapeDrawnWithItsOwnPaints) {
    ScratchFolder folder;
    for (const std::string name : {"drawing.svg", "drawing.svgz"}) {
        SCOPED_TRACE(name);
        SvgMarkupReader::Write(Painted, folder / name);
        auto engine = BusyEngine();
        // Listening starts after the engine is set up, so the exact match on one document_opened
        // event further down counts what the import itself sent.
        const auto events = Listen(*engine);
        engine->Svg().ImportSvgDocument(folder / name);
        const Document& doc = engine->GetDocument();
        EXPECT_EQ(doc.Name, "drawing");
        EXPECT_EQ(doc.Width, 40);
        EXPECT_EQ(doc.Height, 30);
        ASSERT_EQ(doc.Layers.size(), 1u);
        EXPECT_EQ(doc.Layers[0]->Type, LayerType::Vector);
        // Whatever the engine held before must be gone: the opened document starts with no
        // history, no modified mark and an empty stroke cache.
        EXPECT_EQ(doc.History.EntryCount(), 0);
        EXPECT_FALSE(doc.Modified);
        EXPECT_EQ(engine->History().GetStrokeCache().Count(), 0u);
        const SvgShape& shape = OnlyShape(*engine);
        // The markup is kept character for character, and for the svgz file this means the text
        // after unpacking.
        EXPECT_EQ(shape.Svg, Painted);
        ASSERT_TRUE(shape.Scene);
        // The shape spans the whole canvas. The extra parentheses are needed because the
        // preprocessor would otherwise split the macro's arguments at the commas inside the
        // braces.
        EXPECT_EQ((std::array{shape.X1, shape.Y1, shape.X2, shape.Y2}), (std::array{0.0f, 0.0f, 40.0f, 30.0f}));
        ASSERT_EQ(events->Names(), std::vector<std::string>{"document_opened"});
        EXPECT_NE(events->Seen[0].second.find((folder / name).string()), std::string::npos) << events->Seen[0].second;

        const test::RgbaImage expected = test::RenderSvg(Painted, 40, 30);
        const test::RgbaImage drawn{40, 30, doc.Layers[0]->Pixels};
        const test::ImageDifference difference = test::Compare(drawn, expected);
        EXPECT_TRUE(difference.Within(0, 0.5)) << difference.GrossFraction << " " << difference.MeanAbsolute;
        // The gradient runs from red to blue across the square.
        const auto pixel = [&](int x, int y) {
            // Rows are 40 pixels wide with four bytes each, so pixel 3, 12 starts at byte (12 * 40
            // + 3) * 4 = 1932.
            const uint8_t* p = doc.Layers[0]->Pixels.data() + (static_cast<size_t>(y) * 40 + x) * 4;
            return std::array{p[0], p[1], p[2], p[3]};
        };
        // The rectangle runs from x 2 to 22. The middle of column 3 is (3.5 - 2) / 20 = 0.075
        // along the gradient, leaving red near 236, and column 21 is at 0.975 with blue near 249.
        // Both clear the limit of 200 with some room for rounding.
        EXPECT_GT(pixel(3, 12)[0], 200);
        EXPECT_GT(pixel(21, 12)[2], 200);
    }
}

// Suite files open as their scene renderer draws them.
TEST(EngineSvgDocumentsTest, SuiteFilesOpenAsTheRendererDrawsThem) {
    const auto dir = test::SvgFixtureDir();
    // A missing suite skips the test, but one missing file inside a suite that is there counts as
    // a failure below, and the loop goes on to the next file.
    if (!dir) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    const char* files[] = {"paint-servers/pattern/simple-case.svg",
                           "paint-servers/radialGradient/attributes-via-xlink-href-from-linearGradient.svg",
                           "structure/use/self-recursive.svg", "masking/clipPath/clip-path-on-child-with-transform.svg",
                           "structure/g/deeply-nested-groups.svg"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto path = *dir / file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing fixture";
            continue;
        }
        Engine engine("x", 1, 1, false);
        engine.Svg().ImportSvgDocument(path);
        const Document& doc = engine.GetDocument();
        const std::string markup = SvgMarkupReader::Read(path);
        // The reference is drawn at the size the import chose, so this test compares drawing alone
        // and would not notice a wrong canvas size.
        const test::RgbaImage expected =
            test::RenderSvg(markup, static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height));
        const test::RgbaImage drawn{static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height),
                                    doc.Layers.at(0)->Pixels};
        const test::ImageDifference difference = test::Compare(drawn, expected);
        // The scene is stored normalised, which may move a pattern tile's
        // edge by a pixel here and there.
        EXPECT_TRUE(difference.Within(0.005, 0.5)) << difference.GrossFraction << " " << difference.MeanAbsolute;
    }
}

TEST(EngineSvgDocumentsTest, ASavedDocumentReopensAsTheSameDrawing) {
    ScratchFolder folder;
    Engine engine("x", 1, 1, false);
    // The SVG exchange is the one format service supplied; the other slots stay null.
    engine.Files().SetFormatServices({nullptr, nullptr, std::make_shared<const SvgExchange>(), nullptr});
    engine.Svg().ImportSvgDocument(BytesOf(Painted), "painted.svg");
    // A copy of the pixels as first opened, which both reopened files are measured against. The
    // listener is added after the import, so the two events counted at the end belong to the two
    // exports.
    const Bytes pixels = engine.GetDocument().Layers[0]->Pixels;
    const auto events = Listen(engine);
    for (const std::string name : {"again.svg", "again.svgz"}) {
        SCOPED_TRACE(name);
        engine.Svg().ExportSvg(folder / name, SvgExportProfile::Editable);
        // The engine had no unsaved change before the export, and exporting must not create one.
        EXPECT_FALSE(engine.GetDocument().Modified);
        Engine reopened("y", 1, 1, false);
        reopened.Svg().ImportSvgDocument(folder / name);
        const Document& doc = reopened.GetDocument();
        EXPECT_EQ(doc.Width, 40);
        EXPECT_EQ(doc.Height, 30);
        ASSERT_EQ(doc.Layers.size(), 1u);
        const test::ImageDifference difference = test::Compare({40, 30, doc.Layers[0]->Pixels}, {40, 30, pixels});
        EXPECT_TRUE(difference.Within(0, 0.5)) << difference.GrossFraction << " " << difference.MeanAbsolute;
    }
    ASSERT_EQ(events->Seen.size(), 2u);
    EXPECT_EQ(events->Seen[0].first, "document_saved");
    EXPECT_NE(events->Seen[0].second.find("\"profile\":\"Editable\""), std::string::npos) << events->Seen[0].second;
    EXPECT_NE(events->Seen[0].second.find("\"format\":\"svg\""), std::string::npos) << events->Seen[0].second;
}

// The first drawn node of the opened scene (after its defs), moved by the
// scene's own edit.
svg::SvgScenePtr MovedFirstNode(const SvgEditSession& session, float dx) {
    // The session itself is not changed here. The caller gets the moved scene back and has to pass
    // it to ReplaceScene for the edit to count.
    const svg::SvgScenePtr& scene = session.Scene();
    const auto& children = *scene->Root->Children;
    // In Painted the defs element comes first and is passed over, so the rectangle with the
    // gradient is the node that moves.
    const auto drawn =
        std::find_if(children.begin(), children.end(), [](const auto& n) { return n->HasEditableGeometry(); });
    // Handing back the unchanged scene lets the caller go on without a null pointer, and its
    // ReplaceScene then returns false because nothing differs.
    if (drawn == children.end()) {
        ADD_FAILURE() << "no drawn node";
        return scene;
    }
    const Guid id = (*drawn)->NodeId;
    const svg::SvgSceneEditResult moved = svg::SvgSceneTransformOps::Translate(scene, id, dx, 0);
    EXPECT_TRUE(moved.Success);

    return moved.Document;
}

TEST(EngineSvgDocumentsTest, ASceneEditIsPreviewedThenCommittedAsOneUndoableStep) {
    Engine engine("x", 1, 1, false);
    engine.Svg().ImportSvgDocument(BytesOf(Painted), "painted.svg");
    const Document& doc = engine.GetDocument();
    const uint64_t layerId = doc.Layers[0]->Id;
    // Pixels and shapes are copied now because doc refers to the live document, which the preview
    // and the commit change.
    const Bytes openedPixels = doc.Layers[0]->Pixels;
    const std::vector<VectorShape> openedShapes = ShapesOf(engine);

    std::vector<std::string> notes;
    const auto session = engine.Svg().OpenSvgEditSession(layerId, 0, &notes, false);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->Scene());
    EXPECT_EQ(session->HistoryLabel(), "Edit SVG Path");
    // There is no edit yet, so the preview has nothing to draw and returns false.
    EXPECT_FALSE(engine.Svg().PreviewSvgEditSession(*session));

    ASSERT_TRUE(session->ReplaceScene(MovedFirstNode(*session, 10), "Move object"));
    // Offering the current scene again is no change. Its label is dropped too, which shows later
    // when the history entry still reads "Move object".
    EXPECT_FALSE(session->ReplaceScene(session->Scene(), "Nothing"));
    EXPECT_TRUE(engine.Svg().PreviewSvgEditSession(*session));
    // A repeated preview of a state already drawn returns false. The first one changed the layer's
    // pixels but left the history and the modified mark alone.
    EXPECT_FALSE(engine.Svg().PreviewSvgEditSession(*session));
    const Bytes previewed = doc.Layers[0]->Pixels;
    EXPECT_NE(previewed, openedPixels);
    EXPECT_EQ(doc.History.EntryCount(), 0);
    EXPECT_FALSE(doc.Modified);

    // The second argument chooses the ending: false commits and true cancels. The commit must
    // leave the pixels exactly as previewed.
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, false), SvgSessionEndStatus::Applied);
    EXPECT_TRUE(session->IsClosed());
    EXPECT_EQ(doc.History.EntryCount(), 1);
    EXPECT_EQ(doc.History.EntryDescription(0), "Move object");
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(doc.Layers[0]->Pixels, previewed);
    // The stored scene is the edited one, and it draws what was previewed.
    const SvgShape& edited = OnlyShape(engine);
    EXPECT_EQ(edited.Scene, session->CurrentMarkup());
    EXPECT_NE(edited.Scene, std::get<SvgShape>(openedShapes[0]).Scene);

    engine.History().Undo();
    EXPECT_EQ(doc.Layers[0]->Pixels, openedPixels);
    EXPECT_TRUE(VectorShapeExtensions::ContentEquals(ShapesOf(engine)[0], openedShapes[0]));
    engine.History().Redo();
    EXPECT_EQ(doc.Layers[0]->Pixels, previewed);

    // A closed session refuses both endings and further edits, though its scene can still be read,
    // as the last call here does.
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, false), SvgSessionEndStatus::Refused);
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, true), SvgSessionEndStatus::Refused);
    EXPECT_FALSE(session->ReplaceScene(MovedFirstNode(*session, 5)));
}

TEST(EngineSvgDocumentsTest, CancellingPutsTheOpeningShapesBackWithoutHistory) {
    Engine engine("x", 1, 1, false);
    engine.Svg().ImportSvgDocument(BytesOf(Painted), "painted.svg");
    const Document& doc = engine.GetDocument();
    const Bytes openedPixels = doc.Layers[0]->Pixels;
    const auto session = engine.Svg().OpenSvgEditSession(doc.Layers[0]->Id, 0, nullptr, false);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->ReplaceScene(MovedFirstNode(*session, 10)));
    // The preview matters here: without it the layer's pixels would never have changed, and the
    // check that they are restored would prove nothing.
    ASSERT_TRUE(engine.Svg().PreviewSvgEditSession(*session));
    // Applied also reports a cancel that went through, so a caller can't tell commit from cancel
    // by the status.
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, true), SvgSessionEndStatus::Applied);
    EXPECT_EQ(doc.History.EntryCount(), 0);
    EXPECT_EQ(doc.Layers[0]->Pixels, openedPixels);
    EXPECT_EQ(OnlyShape(engine).Scene, std::get<SvgShape>(session->Origin().BaselineShapes()[0]).Scene);
    EXPECT_FALSE(engine.Svg().PreviewSvgEditSession(*session));
}

TEST(EngineSvgDocumentsTest, ACommitWithoutAChangeRecordsNothing) {
    Engine engine("x", 1, 1, false);
    engine.Svg().ImportSvgDocument(BytesOf(Painted), "painted.svg");
    const Document& doc = engine.GetDocument();
    const auto session = engine.Svg().OpenSvgEditSession(doc.Layers[0]->Id, 0, nullptr, false);
    ASSERT_TRUE(session);
    // A selection is accepted as a change of the session but not of the drawing, so the commit
    // finds nothing to record and the document stays unmodified.
    EXPECT_TRUE(session->SetSelectedObjects({session->Scene()->Root->Children->front()->NodeId}));
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, false), SvgSessionEndStatus::NoChanges);
    EXPECT_EQ(doc.History.EntryCount(), 0);
    EXPECT_FALSE(doc.Modified);
}

TEST(EngineSvgDocumentsTest, SessionsOpenOnlyOnAnSvgShapeOfAnUnlockedVectorLayer) {
    Engine engine("x", 40, 30, false);
    engine.Svg().ImportSvgDocument(BytesOf(Painted), "painted.svg");
    // GetDocument gives a const view; adding a shape layer and locking a layer directly need the
    // mutable one.
    Document& doc = EngineTestAccess::Doc(engine);
    const uint64_t svgLayer = doc.Layers[0]->Id;
    RectShape rect;
    rect.X2 = rect.Y2 = 5;
    const uint64_t rectLayer = doc.AddVectorLayerWithShape("Rect", rect, "Add");
    const uint64_t rasterLayer = engine.LayerList().AddLayer("Pixels");

    // Empty shapes are allowed in these calls, so a refusal must come from the index, the kind of
    // layer or shape, or the unknown id. The SVG layer has a single shape, so both 1 and -1 are
    // out of range.
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(svgLayer, 1, nullptr, true));
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(svgLayer, -1, nullptr, true));
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(rectLayer, 0, nullptr, true));
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(rasterLayer, 0, nullptr, true));
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(999, 0, nullptr, true));
    const auto open = engine.Svg().OpenSvgEditSession(svgLayer, 0, nullptr, true);
    ASSERT_TRUE(open);
    // Leaves an edit waiting, so the refused preview further down is due to the lock and not to a
    // lack of changes.
    ASSERT_TRUE(open->ReplaceScene(MovedFirstNode(*open, 3)));

    doc.GetLayerByIdMut(svgLayer)->Locked = true;
    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(svgLayer, 0, nullptr, true));
    // A layer locked after opening refuses the preview and the end, and the
    // session stays open.
    EXPECT_FALSE(engine.Svg().PreviewSvgEditSession(*open));
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*open, false), SvgSessionEndStatus::Refused);
    EXPECT_FALSE(open->IsClosed());
}

// A new editable path starts empty: opening it needs allowEmpty; its first
// path is written in the session's style and recorded on commit.
TEST(EngineSvgDocumentsTest, AFlatPathIsDrawnThroughTheSessionAndStyled) {
    Engine engine("x", 40, 30, false);
    const auto events = Listen(engine);
    const uint64_t id = engine.Svg().CreateEditableSvgPath("Outline", 4, 4, 36, 26);
    const Document& doc = engine.GetDocument();
    ASSERT_EQ(doc.Layers.back()->Id, id);
    EXPECT_EQ(doc.History.EntryCount(), 1);
    EXPECT_EQ(doc.History.EntryDescription(0), "Create SVG Path (Outline)");
    EXPECT_EQ(events->Names(), std::vector<std::string>{"layer_added"});
    // A copy, because the undo at the end is compared with this first markup after the live shape
    // has been rewritten. The engine's first layer stays at index 0, which puts the path at index
    // 1.
    const SvgShape created = std::get<SvgShape>(ShapesOf(engine, 1)[0]);
    EXPECT_EQ(created.Svg, std::string("<svg ") + Ns + " viewBox=\"0 0 100 100\"></svg>");
    EXPECT_EQ(created.Stroke, 2);
    EXPECT_FALSE(created.Fill);

    EXPECT_FALSE(engine.Svg().OpenSvgEditSession(id, 0, nullptr, false));
    const auto session = engine.Svg().OpenSvgEditSession(id, 0, nullptr, true);
    ASSERT_TRUE(session);
    // An empty path has no scene, so this session is edited through ReplaceDocument and
    // ReplaceStyle instead of ReplaceScene.
    EXPECT_FALSE(session->Scene());
    const auto triangle = svg::SvgDocumentParser::Parse(
        std::string("<svg ") + Ns + " viewBox=\"0 0 100 100\"><path d=\"M10 10 L90 10 L50 90 Z\"/></svg>");
    EXPECT_TRUE(session->ReplaceDocument(triangle));
    EXPECT_FALSE(session->ReplaceDocument(triangle));
    SvgShapeStyle red = session->Style();
    red.Fill = true;
    red.FillColor = {255, 0, 0, 255};
    EXPECT_TRUE(session->ReplaceStyle(red));
    EXPECT_TRUE(session->StyleChanged());
    // Widths and opacities that cannot be drawn are stored as none and opaque.
    SvgShapeStyle odd = red;
    odd.Stroke = -3;
    odd.Opacity = NAN;
    // Returns true because the corrected style, with stroke 0 and opacity 1, still differs from
    // the red one. Setting red again afterwards makes that the style the commit writes.
    EXPECT_TRUE(session->ReplaceStyle(odd));
    EXPECT_EQ((std::array{session->Style().Stroke, session->Style().Opacity}), (std::array{0.0f, 1.0f}));
    EXPECT_TRUE(session->ReplaceStyle(red));
    EXPECT_FALSE(session->ReplaceStyle(red));
    EXPECT_EQ(engine.Svg().EndSvgEditSession(*session, false), SvgSessionEndStatus::Applied);
    EXPECT_EQ(doc.History.EntryCount(), 2);
    // None of the edits carried a label, so the history entry gets this general one.
    EXPECT_EQ(doc.History.EntryDescription(1), "Edit path");

    const SvgShape drawn = std::get<SvgShape>(ShapesOf(engine, 1)[0]);
    EXPECT_TRUE(drawn.Fill);
    EXPECT_EQ(drawn.FillColor, (Rgba{255, 0, 0, 255}));
    EXPECT_NE(drawn.Svg.find("<path"), std::string::npos) << drawn.Svg;
    const Layer& layer = *doc.Layers.back();
    // Pixel 20, 12 lies inside the triangle. With the view box's 100 units spread over rows 4 to
    // 26, one unit is 0.22 rows, so row 12 is near unit 39 of a triangle that runs from 10 to 90.
    const uint8_t* centre = layer.Pixels.data() + (static_cast<size_t>(12) * 40 + 20) * 4;
    EXPECT_EQ((std::array{centre[0], centre[3]}), (std::array<uint8_t, 2>{255, 255}));
    // Undoes the commit but not the creation: the layer remains with its empty path, and the same
    // pixel is fully transparent again.
    engine.History().Undo();
    EXPECT_EQ(std::get<SvgShape>(ShapesOf(engine, 1)[0]).Svg, created.Svg);
    EXPECT_EQ(doc.Layers.back()->Pixels[(static_cast<size_t>(12) * 40 + 20) * 4 + 3], 0);
}

TEST(EngineSvgDocumentsTest, SubPathsOfDifferentColoursAreReportedOnce) {
    struct Case {
        std::string paths;
        bool warned;
    };
    // The second case has three different colours, so a note for each differing subpath would give
    // two. Exactly one is expected.
    const Case cases[] = {
        {"<path d=\"M0 0H5V5Z\" fill=\"red\"/><path d=\"M6 0H9V5Z\" fill=\"red\"/>", false},
        {"<path d=\"M0 0H5V5Z\" fill=\"red\"/><path d=\"M6 0H9V5Z\" fill=\"blue\"/>"
         "<path d=\"M0 6H5V9Z\" fill=\"green\"/>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths);
        Engine engine("x", 10, 10, false);
        // Built by hand and added without an import, so the shape holds plain markup and no scene
        // has been set on it.
        SvgShape shape;
        shape.Svg = Svg("viewBox=\"0 0 10 10\"", c.paths);
        shape.X2 = shape.Y2 = 10;
        EngineTestAccess::Doc(engine).AddVectorLayerWithShape("Paths", shape, "Add");
        std::vector<std::string> notes;
        const auto session = engine.Svg().OpenSvgEditSession(engine.GetDocument().Layers.back()->Id, 0, &notes, false);
        ASSERT_TRUE(session);
        // Counts this exact text and not the length of the list, so other notes from opening the
        // session would not upset the result.
        const auto warnings =
            std::count(notes.begin(), notes.end(),
                       "Subpaths use different colours; the whole shape renders with one fill and stroke");
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
    }
}

}  // namespace
}  // namespace zamo
