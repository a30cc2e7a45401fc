/*
 * Checks the guard that decides whether a filter may edit the active layer, and how it reports a
 * refusal. The fixture attaches a fake host that collects notices, and opens a 4 x 4 document
 * whose layer the tests alter in place. Each check calls the guard, then reads its result, the
 * status line and the collected notices. A refusal always reaches the status line, while the
 * notice depends on there being a document and a dialog host, and both texts follow the chosen
 * language.
 */
#include "engine/Engine.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/FiltersViewModel.h"

namespace zamo {
namespace {

class EditGuardsTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
    }
    // Returns the live layer by reference, so a test can change its lock, type or adjustment and
    // call the guard again without opening another document.
    Layer& OpenDocumentWithOneLayer() {
        auto service = engines_.OpenEmpty(4, 4);
        vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm_->Tabs().OnActiveDocumentChanged();
        return *MutableEngine(service).MutableDocument().ActiveLayerRef();
    }
};

TEST_F(EditGuardsTest, NoDocumentIsReportedWithoutANotice) {
    EXPECT_FALSE(vm_->Features().FiltersFeature().CheckCanEditActiveRasterLayer(false));
    EXPECT_EQ(vm_->StatusMessage(), "No open document");
    EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(EditGuardsTest, LockedAndNonRasterLayersAreRefusedWithTheirNotice) {
    // One state of the layer with the answer expected for it. An empty Status and a null Notice
    // mean that the guard passes and says nothing.
    struct Case {
        bool Locked;
        LayerType Type;
        bool AllowNewLayer;
        bool Passes;
        const char* Status;
        const char* Notice;
        // An adjustment layer: a raster layer whose pixels nothing shows.
        bool Adjusts = false;
    };
    // The lock is looked at before the type, so a locked text layer is reported as locked, not as
    // the wrong type. With AllowNewLayer set neither matters: the locked vector layer passes.
    const Case cases[] = {
        {false, LayerType::Raster, false, true, "", nullptr},
        {true, LayerType::Raster, false, false, "Cannot apply filter: Active layer is locked.",
         "Layer Locked: The active layer is locked and cannot be modified.\nPlease unlock the layer before applying "
         "filters."},
        // A locked text layer gets the lock notice only.
        {true, LayerType::Text, false, false, "Cannot apply filter: Active layer is locked.",
         "Layer Locked: The active layer is locked and cannot be modified.\nPlease unlock the layer before applying "
         "filters."},
        {false, LayerType::Group, false, false, "Cannot apply filter: Active layer is not an editable raster layer.",
         "Invalid Layer Type: Filters can only be applied to raster pixel layers.\nPlease rasterize or select a raster "
         "layer first."},
        {true, LayerType::Vector, true, true, "", nullptr},
        // A filter would change the adjustment layer's pixels, which the
        // image never shows, and say it had applied.
        {false, LayerType::Raster, false, false, "Cannot apply filter: Active layer is not an editable raster layer.",
         "Invalid Layer Type: Filters can only be applied to raster pixel layers.\nPlease rasterize or select a raster "
         "layer first.",
         true},
    };
    Layer& layer = OpenDocumentWithOneLayer();
    for (const Case& c : cases) {
        // Status line and notices outlive a call. Without clearing them, a case that passes would
        // still show the refusal before it.
        vm_->SetStatusMessage("");
        host_.Messages.clear();
        // All cases share one layer, so each pass sets all three properties, including taking off
        // an adjustment, and no case depends on the order of the table.
        layer.Locked = c.Locked;
        layer.Type = c.Type;
        layer.Adjustment = c.Adjusts ? std::optional<Adjustment>(Adjustment{}) : std::nullopt;
        EXPECT_EQ(vm_->Features().FiltersFeature().CheckCanEditActiveRasterLayer(c.AllowNewLayer), c.Passes);
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        if (c.Notice) {
            // Comparing the whole list also proves that there was one notice and not two.
            EXPECT_EQ(host_.Messages, std::vector<std::string>{c.Notice});
        } else {
            EXPECT_TRUE(host_.Messages.empty());
        }
    }
    // The notice is in the user's language, as the status line is.
    language_.Show("de");
    vm_->SetStatusMessage("");
    host_.Messages.clear();
    // The table's last case left an adjustment on the layer. Unlocked, without it and of type
    // Text, the layer can be refused for its type alone.
    layer.Locked = false;
    layer.Adjustment.reset();
    layer.Type = LayerType::Text;
    EXPECT_FALSE(vm_->Features().FiltersFeature().CheckCanEditActiveRasterLayer(false));
    EXPECT_EQ(vm_->StatusMessage(),
              "Filter kann nicht angewendet werden: Die aktive Ebene ist keine bearbeitbare Rasterebene.");
    EXPECT_EQ(host_.Messages, std::vector<std::string>{"Ungültiger Ebenentyp: Filter können nur auf Raster-Pixelebenen "
                                                       "angewendet werden.\nBitte rastern Sie die Ebene oder wählen "
                                                       "Sie zuerst eine Rasterebene aus."});
    host_.Messages.clear();
    // The layer is still of type Text, so this also shows that the lock comes first in the second
    // language.
    layer.Locked = true;
    EXPECT_FALSE(vm_->Features().FiltersFeature().CheckCanEditActiveRasterLayer(false));
    EXPECT_EQ(host_.Messages, std::vector<std::string>{"Ebene gesperrt: Die aktive Ebene ist gesperrt und kann nicht "
                                                       "geändert werden.\nBitte entsperren Sie die Ebene, bevor Sie "
                                                       "Filter anwenden."});
    language_.Show("en");

    // Without a dialog host the refusal is in the status line only.
    host_.DialogHost = false;
    // The German lock notice is still in the list and would make the check for an empty one fail.
    host_.Messages.clear();
    layer.Locked = true;
    EXPECT_FALSE(vm_->Features().FiltersFeature().CheckCanEditActiveRasterLayer(false));
    EXPECT_TRUE(host_.Messages.empty());
}

}  // namespace
}  // namespace zamo
