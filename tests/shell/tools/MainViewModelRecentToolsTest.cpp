#include "shell/brush/BrushCatalog.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

class MainViewModelRecentToolsTest : public test::ToolsViewModelTest {
protected:
    std::shared_ptr<RecentToolsService> Service() {
        return std::make_shared<RecentToolsService>(folder_.Path() / "recent-tools.json");
    }
    test::TempFolder folder_;
};

std::shared_ptr<BrushCardItem> Card(std::string_view name) {
    for (const auto& card : BrushCatalog::All())
        if (card->DisplayName() == name) return card;
    return nullptr;
}

TEST_F(MainViewModelRecentToolsTest, ABrushChipBringsBackItsCardTipAndItsOwnNumbers) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->AttachRecentTools(Service());
    vm->SelectBrushCard(Card("Chalk Tip"));
    vm->SetStrokeSize(80);
    vm->ColorsFeature().SetBrushColor(0xFF112233u);
    vm->RecordRecentTool();
    ASSERT_EQ(vm->RecentTools().size(), 1u);
    const ToolSnapshot chip = vm->RecentTools().front();
    const auto& brush = std::get<BrushPayload>(*chip.Payload);
    EXPECT_EQ(brush.PresetId, std::optional<std::string>("Chalk Tip"));
    EXPECT_EQ(chip.Label, "Art Brush \u00B7 Imported");

    // Another card's extras must not stay under the restored brush.
    vm->SelectBrushCard(Card("Dot Tip"));
    vm->ColorsFeature().SetBrushColor(0xFFFFFFFFu);
    vm->SetCurrentTool(ToolKind::Move);
    vm->RestoreRecentToolCommand().Execute(chip.Id);
    EXPECT_EQ(vm->CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm->BrushCardExtras(), Card("Chalk Tip")->Parameters());
    EXPECT_EQ(vm->StrokeSize(), 80.0f);
    EXPECT_EQ(vm->ColorsFeature().BrushColor(), 0xFF112233u);
    EXPECT_EQ(Tip(engine).TipMask, *Card("Chalk Tip")->Parameters()->TipMask);
    EXPECT_EQ(Tip(engine).Size, 80.0f);
    EXPECT_EQ(vm->RecentTools().size(), 1u) << "restoring records nothing";
}

TEST_F(MainViewModelRecentToolsTest, AnEraserChipKeepsTheEraserAndABareStyleDropsCardExtras) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->AttachRecentTools(Service());
    vm->SelectBrushStyle(BrushStyle::Charcoal);
    vm->SetCurrentTool(ToolKind::Eraser);
    vm->RecordRecentTool();
    const std::string id = vm->RecentTools().front().Id;
    vm->SelectBrushCard(Card("Dot Tip"));
    vm->RestoreRecentTool(id);
    EXPECT_EQ(vm->CurrentTool(), ToolKind::Eraser);
    EXPECT_EQ(vm->BrushStyle(), BrushStyle::Charcoal);
    EXPECT_EQ(vm->BrushCardExtras(), nullptr);
    EXPECT_TRUE(MutableEngine(engine).Eraser);
    EXPECT_TRUE(Tip(engine).TipMask.empty());
}

TEST_F(MainViewModelRecentToolsTest, RetouchChipsCarryTheirOwnSizeAndChipsFollowTheService) {
    auto service = Service();
    auto vm = MakeViewModel();
    vm->AttachRecentTools(service);
    vm->SetCurrentTool(ToolKind::SpotRemoval);
    vm->SetQuickToolSize(33);
    vm->RecordRecentTool();
    const ToolSnapshot chip = vm->RecentTools().front();
    const auto& special = std::get<SpecialPayload>(*chip.Payload);
    EXPECT_EQ(special.Size, 33.0f);
    vm->SetCurrentTool(ToolKind::Brush);
    vm->SetSpotRemovalSize(5);
    vm->RestoreRecentTool(chip.Id);
    EXPECT_EQ(vm->SpotRemovalSize(), 33.0f);
    EXPECT_EQ(vm->StrokeSize(), 33.0f);

    vm->TogglePinRecentTool(chip.Id);
    EXPECT_TRUE(vm->RecentTools().front().Pinned);
    auto restarted = MakeViewModel();
    restarted->AttachRecentTools(Service());
    EXPECT_EQ(restarted->RecentTools(), vm->RecentTools()) << "the pins survive a restart";
    vm->RemoveRecentToolCommand().Execute(chip.Id);
    EXPECT_TRUE(vm->RecentTools().empty());
    vm->RestoreRecentTool("no such chip");
    EXPECT_EQ(vm->CurrentTool(), ToolKind::SpotRemoval);
}

}  // namespace
}  // namespace zamo
