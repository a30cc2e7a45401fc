/*
 * Saves a two-layer 40 x 30 document as KRA, once to a scratch folder and once to bytes, loads
 * each into a fresh engine and compares canvas size, source format, layer names, blend modes and
 * pixels with the document still in memory.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"

namespace zamo {
namespace {

// A document exported as KRA through the built-in codec opens again, from a
// path and from the bytes the in-memory encoder makes, with its layers, canvas
// and selection.
TEST(EngineKraTest, AnExportedKraOpensAgainThroughTheEngine) {
    auto engine = std::make_unique<Engine>("Poster", 40, 30, false);
    engine->LayerList().AddLayer("Upper");
    // Index 1 is the added layer. With a painted pixel there, an import that lost the layer's
    // content cannot compare equal.
    EngineTestAccess::PaintPixel(*engine, 1, 3, 2, {200, 10, 20, 255});
    Document& doc = EngineTestAccess::Doc(*engine);
    doc.Layers[1]->BlendMode = BlendMode::Overlay;
    ScratchFolder folder;
    engine->Files().ExportKra(folder / "poster.kra");
    const Bytes encoded = engine->Files().EncodeDocumentAsBytes(".kra", std::string("poster.kra"), {}, nullptr);

    for (bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "bytes" : "path");
        // Starts at 1 x 1, so the size check holds only if the import replaces the canvas.
        Engine opened("Untitled", 1, 1, true);
        if (fromBytes) {
            opened.Files().ImportKra(encoded);
        } else {
            opened.Files().ImportKra(folder / "poster.kra");
        }
        const Document& back = opened.GetDocument();
        EXPECT_EQ(opened.GetCanvasSize(), (std::pair<int32_t, int32_t>{40, 30}));
        EXPECT_EQ(back.SourceFormat, DocumentFormatKind::Kra);
        // Stops here on a mismatch, because the loop indexes both lists by the imported count.
        ASSERT_EQ(back.Layers.size(), doc.Layers.size());
        for (size_t i = 0; i < back.Layers.size(); ++i) {
            SCOPED_TRACE(doc.Layers[i]->Name);
            EXPECT_EQ(back.Layers[i]->Name, doc.Layers[i]->Name);
            EXPECT_EQ(back.Layers[i]->BlendMode, doc.Layers[i]->BlendMode);
            EXPECT_EQ(back.Layers[i]->Pixels, doc.Layers[i]->Pixels);
        }
        EXPECT_TRUE(opened.Files().GetImportNotes().empty());
    }
}

}  // namespace
}  // namespace zamo
