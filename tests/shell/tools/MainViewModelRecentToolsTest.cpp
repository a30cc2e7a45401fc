/*
 * Checks that a recorded tool chip brings its tool, brush tip, size and colour back to the view
 * model, and for the brush and eraser also to the engine. Each test attaches a service, records a
 * chip, changes the live settings to something else and then restores by the chip's id, so a value
 * that comes back can only have come from the chip. The chips are kept in a JSON file in a
 * temporary folder, which is how one test plays a restart with a second view model. Attaching
 * comes before recording, because the chip list is read through the attached service.
 */
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class MainViewModelRecentToolsTest : public test::ToolsViewModelTest {
protected:
    // Makes a new service over the same file on each call, so a second call sees what an earlier
    // service has written there.
    std::shared_ptr<RecentToolsService> Service() {
        return std::make_shared<RecentToolsService>(folder_.Path() / "recent-tools.json");
    }
    test::TempFolder folder_;
};

// Gives nullptr for a name the catalog lacks. The tests dereference the result, so the names they
// use must match a card's display name exactly.
std::shared_ptr<BrushCardItem> Card(std::string_view name) {
    for (const auto& card : BrushCatalog::All())
        if (card->DisplayName() == name) return card;
    return nullptr;
}

TEST_F(MainViewModelRecentToolsTest, ABrushChipBringsBackItsCardTipAndItsOwnNumbers) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->Features().ToolsFeature().Recent().AttachRecentTools(Service());
    vm->Features().BrushFeature().SelectBrushCard(Card("Chalk Tip"));
    vm->Features().BrushFeature().SetStrokeSize(80);
    vm->Features().ColorsFeature().SetBrushColor(0xFF112233u);
    vm->Features().ToolsFeature().Recent().RecordRecentTool();
    ASSERT_EQ(vm->Features().ToolsFeature().Recent().RecentTools().size(), 1u);
    // The chip is copied because its id and payload are still needed after the live settings and
    // the list have moved on; brush below refers into this copy.
    const ToolSnapshot chip = vm->Features().ToolsFeature().Recent().RecentTools().front();
    const auto& brush = std::get<BrushPayload>(*chip.Payload);
    EXPECT_EQ(brush.PresetId, std::optional<std::string>("Chalk Tip"));
    EXPECT_EQ(chip.Label, "Art Brush \u00B7 Imported");

    // Another card's extras must not stay under the restored brush.
    vm->Features().BrushFeature().SelectBrushCard(Card("Dot Tip"));
    // White and the Move tool differ from what was recorded, so the checks below fail if the
    // restore skips the colour or the tool.
    vm->Features().ColorsFeature().SetBrushColor(0xFFFFFFFFu);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    vm->Features().ToolsFeature().Recent().RestoreRecentToolCommand().Execute(chip.Id);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm->Features().BrushFeature().BrushCardExtras(), Card("Chalk Tip")->Parameters());
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 80.0f);
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0xFF112233u);
    // The view model's values are not enough: the engine's tip must have received the mask and
    // size too.
    EXPECT_EQ(Tip(engine).TipMask, *Card("Chalk Tip")->Parameters()->TipMask);
    EXPECT_EQ(Tip(engine).Size, 80.0f);
    EXPECT_EQ(vm->Features().ToolsFeature().Recent().RecentTools().size(), 1u) << "restoring records nothing";
}

TEST_F(MainViewModelRecentToolsTest, AnEraserChipKeepsTheEraserAndABareStyleDropsCardExtras) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->Features().ToolsFeature().Recent().AttachRecentTools(Service());
    vm->Features().BrushFeature().SelectBrushStyle(BrushStyle::Charcoal);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    vm->Features().ToolsFeature().Recent().RecordRecentTool();
    const std::string id = vm->Features().ToolsFeature().Recent().RecentTools().front().Id;
    // This leaves card extras in place. The chip was recorded with a plain style, so restoring it
    // has to clear them, down to an empty mask in the engine.
    vm->Features().BrushFeature().SelectBrushCard(Card("Dot Tip"));
    vm->Features().ToolsFeature().Recent().RestoreRecentTool(id);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);
    EXPECT_EQ(vm->Features().BrushFeature().BrushStyle(), BrushStyle::Charcoal);
    EXPECT_EQ(vm->Features().BrushFeature().BrushCardExtras(), nullptr);
    EXPECT_TRUE(MutableEngine(engine).Eraser);
    EXPECT_TRUE(Tip(engine).TipMask.empty());
}

TEST_F(MainViewModelRecentToolsTest, RetouchChipsCarryTheirOwnSizeAndChipsFollowTheService) {
    auto service = Service();
    auto vm = MakeViewModel();
    vm->Features().ToolsFeature().Recent().AttachRecentTools(service);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::SpotRemoval);
    vm->Features().ToolsFeature().SetQuickToolSize(33);
    vm->Features().ToolsFeature().Recent().RecordRecentTool();
    const ToolSnapshot chip = vm->Features().ToolsFeature().Recent().RecentTools().front();
    const auto& special = std::get<SpecialPayload>(*chip.Payload);
    EXPECT_EQ(special.Size, 33.0f);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    // The live size is now 5 while the chip holds 33, so reading 33 after the restore proves that
    // the chip's own size won.
    vm->Features().ToolsFeature().SetSpotRemovalSize(5);
    vm->Features().ToolsFeature().Recent().RestoreRecentTool(chip.Id);
    EXPECT_EQ(vm->Features().ToolsFeature().SpotRemovalSize(), 33.0f);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 33.0f);

    vm->Features().ToolsFeature().Recent().TogglePinRecentTool(chip.Id);
    EXPECT_TRUE(vm->Features().ToolsFeature().Recent().RecentTools().front().Pinned);
    // The first view model is still alive here, so the pin must already be in the file right after
    // the toggle and not wait for a shutdown.
    auto restarted = MakeViewModel();
    restarted->Features().ToolsFeature().Recent().AttachRecentTools(Service());
    EXPECT_EQ(restarted->Features().ToolsFeature().Recent().RecentTools(),
              vm->Features().ToolsFeature().Recent().RecentTools())
        << "the pins survive a restart";
    vm->Features().ToolsFeature().Recent().RemoveRecentToolCommand().Execute(chip.Id);
    EXPECT_TRUE(vm->Features().ToolsFeature().Recent().RecentTools().empty());
    // An unknown id is ignored: the tool stays the one the earlier restore had set.
    vm->Features().ToolsFeature().Recent().RestoreRecentTool("no such chip");
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::SpotRemoval);
}

}  // namespace
}  // namespace zamo
