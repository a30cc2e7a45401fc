/*
 * Checks the shell's tool tables through their static lookups: which kinds are offered and in what
 * order, the slot and settings section behind a kind, its texts and icon names, and the predicates
 * that group kinds. Expected values are literals, so a change to the tables needs a matching
 * change here. The lookups treat a kind outside the catalog differently: ToolKinds falls back to a
 * text, ToolCatalog::Get throws, and ResolveSettingsKind answers None.
 */
#include <gtest/gtest.h>

#include <set>

#include "brush/BrushStyle.h"
#include "core/Errors.h"
#include "shell/tools/ToolCatalog.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolOption.h"
#include "shell/tools/ToolSlot.h"

namespace zamo {
namespace {

using K = ToolKind;

TEST(ToolCatalogTest, TheOfferedKindsLeaveOutTheAnchorKindsAndPuppetWarp) {
    const auto all = ToolKinds::All();
    // Asserted rather than expected, because the lines below index up to 60 and would read past
    // the end of a shorter list.
    ASSERT_EQ(all.size(), 61u);
    EXPECT_EQ(all[56], K::Transform);
    EXPECT_EQ(all[57], K::PerspectiveCrop);
    EXPECT_EQ(all[58], K::MagneticLasso);
    EXPECT_EQ(all[59], K::Symmetry);
    EXPECT_EQ(all[60], K::LensCorrection);
    const std::set<K> offered(all.begin(), all.end());
    for (K absent : {K::SvgAddAnchor, K::SvgDeleteAnchor, K::SvgConvertAnchor, K::SvgFreeform, K::PuppetWarp}) {
        EXPECT_FALSE(offered.contains(absent)) << ToolKinds::MemberName(absent);
        EXPECT_THROW(ToolCatalog::Get(absent), KeyNotFoundError);
    }
    const auto descriptors = ToolCatalog::All();
    ASSERT_EQ(descriptors.size(), 61u);
    // Descriptors must follow the order of the offered kinds, so the same index means the same
    // tool in both lists.
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(descriptors[i].Kind, all[i]);
    }
}

// A slot of -1 marks a kind that is in the catalog but belongs to no toolbar position, since the
// slot indexes run from 0 to 30. Several kinds may share one slot, as PolygonSelect and
// MagneticLasso do with slot 2.
TEST(ToolCatalogTest, DescriptorsCarryTheirSlotAndSettingsSection) {
    struct Case {
        K Kind;
        int32_t Slot;
        ToolSettingsKind Settings;
    };
    const Case cases[] = {
        {K::Move, 0, ToolSettingsKind::None},
        {K::PolygonSelect, 2, ToolSettingsKind::Selection},
        {K::MagneticLasso, 2, ToolSettingsKind::Selection},
        {K::EllipseSelect, 1, ToolSettingsKind::Selection},
        {K::Symmetry, 29, ToolSettingsKind::None},
        {K::Polygon, -1, ToolSettingsKind::Vector},
        {K::Star, -1, ToolSettingsKind::Vector},
        {K::PerspectiveCrop, -1, ToolSettingsKind::None},
        {K::Brush, 6, ToolSettingsKind::Brush},
        {K::Pen, 7, ToolSettingsKind::Brush},
        {K::Gradient, 12, ToolSettingsKind::Gradient},
        {K::Text, 13, ToolSettingsKind::Text},
        {K::Recolor, 10, ToolSettingsKind::Retouch},
        {K::CloneStamp, 24, ToolSettingsKind::Retouch},
        {K::SmartSelect, 27, ToolSettingsKind::Ai},
        {K::FlowchartDelay, 28, ToolSettingsKind::Vector},
        {K::VectorCylinder, 23, ToolSettingsKind::Vector},
        {K::LensCorrection, 30, ToolSettingsKind::None},
    };
    for (const Case& c : cases) {
        const ToolDescriptor& d = ToolCatalog::Get(c.Kind);
        EXPECT_EQ(d.SlotIndex, c.Slot) << ToolKinds::MemberName(c.Kind);
        EXPECT_EQ(d.SettingsKind, c.Settings) << ToolKinds::MemberName(c.Kind);
    }
    // These two kinds make ToolCatalog::Get throw, so code that may meet them has to ask
    // ResolveSettingsKind instead.
    EXPECT_EQ(ToolCatalog::ResolveSettingsKind(K::SvgAddAnchor), ToolSettingsKind::None);
    EXPECT_EQ(ToolCatalog::ResolveSettingsKind(K::SvgFreeform), ToolSettingsKind::None);
}

TEST(ToolCatalogTest, TextsIconsAndFallbacks) {
    EXPECT_EQ(ToolKinds::Label(K::PuppetWarp), "PuppetWarp");
    // A value that matches no enumerator still gets a label, its number as text, while its
    // shortcut is empty and its symbol a bullet.
    EXPECT_EQ(ToolKinds::Label(static_cast<K>(99)), "99");
    EXPECT_EQ(ToolKinds::Shortcut(static_cast<K>(99)), "");
    EXPECT_EQ(ToolKinds::Symbol(static_cast<K>(-1)), "\u2022");
    EXPECT_EQ(ToolKinds::IconFile(static_cast<K>(66)), "star");
    EXPECT_EQ(ToolKinds::Symbol(K::Recolor), "\u2022");
    EXPECT_EQ(ToolKinds::Symbol(K::Lasso), "\U0001FAA2");
    EXPECT_EQ(ToolKinds::IconFile(K::VectorStar), "star");
    EXPECT_EQ(ToolKinds::IconFile(K::PolygonSelect), "lasso");
    // Two kinds can read the same, so a label can't serve as a key for a kind.
    EXPECT_EQ(ToolKinds::Label(K::Polygon), ToolKinds::Label(K::VectorPolygon));
    EXPECT_EQ(ToolKinds::Shortcut(K::Transform), "Ctrl+T");
    EXPECT_EQ(ToolCatalog::Get(K::FloodFill).IconSource(), "avares://Zamo.App/Assets/Icons/bucket.svg");
    // A display name may differ from the enumerator: Smudge reads "Oil Smudge", whereas Watercolor
    // keeps its own name.
    EXPECT_EQ(BrushStyleDisplayName(BrushStyle::Smudge), "Oil Smudge");
    EXPECT_EQ(BrushStyleDisplayName(BrushStyle::Bitmap), "Imported");
    EXPECT_EQ(BrushStyleDisplayName(BrushStyle::Star), "Star Sparkle");
    EXPECT_EQ(BrushStyleDisplayName(BrushStyle::Watercolor), "Watercolor");
}

TEST(ToolCatalogTest, TooltipsTitlesAndImages) {
    // The shortcut is added in parentheses when there is one; without it the label stands alone,
    // with no empty brackets.
    EXPECT_EQ(ToolOption{K::Brush}.Tooltip(), "Art Brush (B)");
    EXPECT_EQ(ToolOption{K::MagicWand}.Tooltip(), "Magic Wand");
    EXPECT_EQ(ToolOption{K::Spray}.Tooltip(), "Spray");
    EXPECT_EQ(ToolOption{K::PolygonSelect}.Tooltip(), "Polygon Select");
    EXPECT_EQ(ToolOption{K::Symmetry}.FeaturedImage(), "avares://Zamo.App/Assets/Tooltips/Symmetry.svg");
    EXPECT_EQ(ToolOption{K::MagicWand}.FeaturedImage(), "avares://Zamo.App/Assets/Tooltips/MagicWand.svg");
    const auto slots = ToolSlot::All();
    ASSERT_EQ(slots.size(), 31u);
    EXPECT_EQ(slots[1].Title(), "Rect Selection (M)");
    // A slot's title is its own text, not that of each tool in it: Symmetry also sits in slot 29.
    EXPECT_EQ(slots[29].Title(), "Transform (Ctrl+T)");
    EXPECT_EQ(slots[6].Title(), "Brush (B)");
    EXPECT_TRUE(slots[2].HasSubTools());
    EXPECT_FALSE(slots[0].HasSubTools());
    ASSERT_EQ(slots[28].Tools->size(), 14u);
    EXPECT_EQ(slots[28].Tools->back(), K::FlowchartOffPageConnector);
    EXPECT_EQ(slots[23].IconSource(), "avares://Zamo.App/Assets/Icons/vector_gear.svg");
    // Because Index equals the position, a descriptor's SlotIndex can index this list directly
    // once -1 has been ruled out.
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].Index, static_cast<int32_t>(i));
    }
}

TEST(ToolCatalogTest, Equality) {
    EXPECT_EQ(ToolOption{K::Crop}, ToolOption{K::Crop});
    EXPECT_NE(ToolOption{K::Crop}, ToolOption{K::Move});
    auto tools = std::make_shared<const std::vector<K>>(std::vector<K>{K::Move});
    const ToolSlot a(0, "Move", "move", "d", tools);
    // Copies the kinds into a second vector. The slots then differ although their contents match,
    // so slot equality compares the shared pointer and not the elements.
    const ToolSlot b(0, "Move", "move", "d", std::make_shared<const std::vector<K>>(*tools));
    EXPECT_EQ(a, ToolSlot(0, "Move", "move", "d", tools));
    EXPECT_NE(a, b);
    const ToolSlot empty(0, "x", "y", "z", std::make_shared<const std::vector<K>>());
    EXPECT_THROW(empty.Primary(), ArgumentOutOfRangeError);
    EXPECT_EQ(ToolCatalog::Get(K::Move), (ToolDescriptor{K::Move, 0, ToolSettingsKind::None}));
}

TEST(ToolCatalogTest, Predicates) {
    EXPECT_TRUE(ToolCatalog::Get(K::Text).HasMeaningfulColor());
    EXPECT_TRUE(ToolCatalog::Get(K::Recolor).HasMeaningfulColor());
    EXPECT_TRUE(ToolCatalog::Get(K::FlowchartDecision).HasMeaningfulColor());
    EXPECT_FALSE(ToolCatalog::Get(K::Eyedropper).HasMeaningfulColor());
    // CloneStamp and Recolor both have Retouch settings but differ here, so the colour answer
    // can't be derived from the settings section alone.
    EXPECT_FALSE(ToolCatalog::Get(K::CloneStamp).HasMeaningfulColor());
    EXPECT_FALSE(ToolCatalog::Get(K::SmartPatch).HasMeaningfulColor());
    EXPECT_TRUE(ToolKinds::IsStrokeTool(K::FloodFill));
    // Being a stroke tool doesn't imply having a stroke size: FloodFill is the first without the
    // second.
    EXPECT_FALSE(ToolKinds::UsesStrokeSize(K::FloodFill));
    EXPECT_TRUE(ToolKinds::UsesStrokeSize(K::Ellipse));
    EXPECT_FALSE(ToolKinds::UsesStrokeSize(K::Polygon));
    EXPECT_TRUE(ToolKinds::IsShape(K::CustomShape));
    EXPECT_FALSE(ToolKinds::IsShape(K::Recolor));
    EXPECT_FALSE(ToolKinds::IsShape(K::EllipseSelect));
    EXPECT_FALSE(ToolKinds::IsShape(K::CloneStamp));
    EXPECT_TRUE(ToolKinds::IsRasterTool(K::CloneStamp));
    EXPECT_TRUE(ToolKinds::IsRasterTool(K::RedEyeRemoval));
    EXPECT_FALSE(ToolKinds::IsRasterTool(K::SmartSelect));
    EXPECT_TRUE(ToolKinds::IsAiFamilyTool(K::SpotRemoval));
    // SpotRemoval belongs to the AI family yet needs no provider, so family membership must not
    // decide whether a provider is asked for.
    EXPECT_FALSE(ToolKinds::RequiresAiProvider(K::SpotRemoval));
    EXPECT_TRUE(ToolKinds::RequiresAiProvider(K::AiObjectRemoval));
    EXPECT_TRUE(ToolKinds::IsRemovalTool(K::SmartPatch));
    EXPECT_FALSE(ToolKinds::IsRemovalTool(K::SmartSelect));
    EXPECT_TRUE(ToolKinds::IsTransform(K::Transform));
    EXPECT_FALSE(ToolKinds::IsTransform(K::Symmetry));
}

}  // namespace
}  // namespace zamo
