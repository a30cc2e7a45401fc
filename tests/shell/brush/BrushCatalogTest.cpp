/*
 * Checks the built-in brush cards from their raw data up to the text shown for them: ids, default
 * parameters, generated tip masks, categories, icons and translations. Most tests fetch a finished
 * card by name from BrushCatalog, while hand-built BrushCardItem objects cover styles and flags
 * that the test sets itself. The last two tests leave the catalogue and look at
 * BrushCardParameters, which turns an engine BrushTip into card units and decides which optional
 * sections are worth keeping. The text test switches the language of the shared I18nService, so it
 * sets English itself before comparing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/Errors.h"
#include "shell/brush/BrushCardDefaults.h"
#include "shell/brush/BrushCardTexts.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushGlyphs.h"
#include "shell/brush/BrushTipTextures.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// A linear search by display name that throws on a miss, so a misspelt name ends the test with a
// message and no null is dereferenced. The returned reference points into the catalogue's own
// item, which is why tests can bind references to its parameters.
const BrushCardItem& Card(const std::string& name) {
    for (const auto& item : BrushCatalog::All()) {
        if (item->DisplayName() == name) return *item;
    }
    throw std::runtime_error("no card " + name);
}

TEST(BrushCatalogTest, TheCatalogHoldsSixtyTwoCardsKeyedByTheirNames) {
    const auto& all = BrushCatalog::All();
    // ASSERT stops here on a wrong size, before front() and back() are called on what could be an
    // empty list.
    ASSERT_EQ(all.size(), 62u);
    std::set<std::string> ids;
    for (const auto& item : all) {
        EXPECT_EQ(item->Id(), item->DisplayName());
        EXPECT_FALSE(item->IsCustom());
        EXPECT_FALSE(item->Description().empty()) << item->DisplayName();
        ids.insert(item->Id());
    }
    // The set drops duplicates, so 62 ids left over from 62 cards proves that no two cards share
    // one.
    EXPECT_EQ(ids.size(), 62u);
    EXPECT_EQ(all.front()->DisplayName(), "Pen");
    EXPECT_EQ(all.back()->DisplayName(), "Canvas Tip");
    EXPECT_EQ(Card("Soft Grap").BaseBrush(), std::optional<std::string>("Soft Round"));
    EXPECT_EQ(BrushCatalog::Categories().size(), 10u);
    EXPECT_EQ(BrushCatalog::Categories().front(), "All");
    EXPECT_EQ(BrushCatalog::Categories().back(), "Custom");
}

TEST(BrushCatalogTest, DefaultCardsOfStylesAndScaledVariations) {
    // With null parameters the card has to build its record from the style, and scales of 1 leave
    // the style's own numbers visible.
    const BrushCardItem calligraphy(BrushStyle::Calligraphy, "C", "C", "", 1.0f, 1.0f, nullptr, std::nullopt, false,
                                    std::string());
    EXPECT_EQ(calligraphy.Id(), "C");
    const auto& c = *calligraphy.Parameters();
    EXPECT_FLOAT_EQ(c.Size, 30);
    EXPECT_FLOAT_EQ(c.Hardness, 95);
    // Card angles are in degrees; the engine tip holds radians, as the FromTip test shows.
    EXPECT_FLOAT_EQ(c.Angle, 45);
    EXPECT_FLOAT_EQ(c.Roundness, 15);
    EXPECT_FLOAT_EQ(c.Spacing, 25);
    EXPECT_FLOAT_EQ(c.Jitter, 0);

    const auto& graphite = *Card("Graphite").Parameters();
    EXPECT_FLOAT_EQ(graphite.Hardness, 76);
    EXPECT_FLOAT_EQ(graphite.Size, 42);

    const auto& cloud = *Card("Cloud").Parameters();
    EXPECT_FLOAT_EQ(cloud.Size, 24);
    EXPECT_FLOAT_EQ(cloud.Hardness, 15);
    // Units are mixed within one record: Jitter and Scatter are fractions, so 0.9 is 90 %, while
    // Hardness and VariantAmount are written as 15 and 35.
    EXPECT_FLOAT_EQ(cloud.Jitter, 0.9f);
    EXPECT_FLOAT_EQ(cloud.Scatter, 0.5f);
    EXPECT_TRUE(cloud.ColorVariant);
    EXPECT_FLOAT_EQ(cloud.VariantAmount, 35);

    const auto& leaf = *Card("Leaf").Parameters();
    EXPECT_FLOAT_EQ(leaf.RotationRandom, 1.0f);
    EXPECT_FLOAT_EQ(leaf.VariantAmount, 40);

    // Explicit parameters start from a new record: its hardness default stays
    // where the card does not set it, and the scales are 1.
    const auto& airy = *Card("Airy").Parameters();
    EXPECT_FLOAT_EQ(airy.Opacity, 60);
    EXPECT_FLOAT_EQ(airy.Flow, 50);
    EXPECT_FLOAT_EQ(airy.Hardness, 0);
    const auto& oval = *Card("Oval Angled").Parameters();
    EXPECT_FLOAT_EQ(oval.Angle, 45);
    EXPECT_FLOAT_EQ(oval.Roundness, 40);
    EXPECT_FLOAT_EQ(oval.Spacing, 25);
    EXPECT_TRUE(oval.SpacingEnabled);
    EXPECT_FLOAT_EQ(oval.TimeSizeStart, 1);
}

TEST(BrushCatalogTest, BitmapTipCardsCarryTheGeneratedMask) {
    const auto& dot = *Card("Dot Tip").Parameters();
    // The mask is dereferenced in the next lines, so a null one must end the test here.
    ASSERT_NE(dot.TipMask, nullptr);
    ASSERT_EQ(dot.TipMask->size(), 1024u);
    EXPECT_EQ(dot.TipMaskWidth, 32);
    EXPECT_EQ(dot.TipMaskHeight, 32);
    // The mask is stored row by row: row 15, column 15 is index 15 * 32 + 15 = 495. This is next
    // to the centre, which for 32 cells lies between 15 and 16.
    EXPECT_EQ((*dot.TipMask)[15 * 32 + 15], 253);
    // The four corners are indices 0, 31, 31 * 32 = 992 and 1023. They must be fully empty, or the
    // stamp would show a square edge.
    for (size_t corner : {0u, 31u, 31u * 32u, 1023u}) {
        EXPECT_EQ((*dot.TipMask)[corner], 0);
    }
    EXPECT_FLOAT_EQ(dot.Spacing, 60);

    // The parameters handed to the constructor keep no mask.
    auto given = std::make_shared<const BrushCardParameters>();
    // The constructor must copy the given record before adding the Chalk mask. Records are shared
    // through pointers, so writing into the given one would hand this card's tip to its other
    // holders.
    const BrushCardItem item(BrushStyle::Bitmap, "T", "T", "", 1, 1, given, std::nullopt, false, std::nullopt,
                             BrushTipTextureKind::Chalk);
    EXPECT_EQ(given->TipMask, nullptr);
    EXPECT_NE(item.Parameters(), given);
    EXPECT_EQ(*item.Parameters()->TipMask, BrushTipTextures::Chalk());

    EXPECT_FLOAT_EQ(BrushTipTextures::Hash(0, 0), 0.0f);
    // A kind value without its own generator falls back to the soft dot and does not throw.
    EXPECT_EQ(BrushTipTextures::Generate(static_cast<BrushTipTextureKind>(7)), BrushTipTextures::SoftDot());
    const auto canvas = BrushTipTextures::Canvas();
    EXPECT_EQ(canvas[0], 0);
    EXPECT_GT(canvas[16 * 32 + 16], 150);
}

TEST(BrushCatalogTest, CategoriesAndIcons) {
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Wood")), "Paint");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Callig.")), "Ink");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Glow")), "Effect");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Imported")), "Texture");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Blender")), "Mixer");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Tree")), "Nature");
    EXPECT_EQ(BrushCatalog::CategoryFor(Card("Pen")), "Sketch");
    // Smudge as an ordinary card lands in "Paint"; the next card has the same style but the custom
    // flag set, and the flag wins over the style.
    const BrushCardItem smudge(BrushStyle::Smudge, "S", "S", "");
    EXPECT_EQ(BrushCatalog::CategoryFor(smudge), "Paint");
    const BrushCardItem custom(BrushStyle::Smudge, "S", "S", "", 1, 1, nullptr, std::nullopt, true);
    EXPECT_EQ(BrushCatalog::CategoryFor(custom), "Custom");
    // A style number outside the known ones still gets a category, "Basic". The icon lookup below
    // treats 77 alike and returns the Default style's icon.
    const BrushCardItem odd(static_cast<BrushStyle>(77), "S", "S", "");
    EXPECT_EQ(BrushCatalog::CategoryFor(odd), "Basic");

    EXPECT_EQ(BrushGlyphs::ForStyle(BrushStyle::Default), "avares://Zamo.App/Assets/Icons/brush.svg");
    EXPECT_EQ(BrushGlyphs::ForStyle(BrushStyle::Meadow), "avares://Zamo.App/Assets/Icons/grass.svg");
    EXPECT_EQ(BrushGlyphs::ForStyle(BrushStyle::Bitmap), "avares://Zamo.App/Assets/Icons/import_abr.svg");
    EXPECT_EQ(BrushGlyphs::ForStyle(static_cast<BrushStyle>(77)), "avares://Zamo.App/Assets/Icons/brush.svg");
}

// The keys are formed from the ids at run time, so the table check cannot
// see them: the English table must match the catalogue card for card.
TEST(BrushCatalogTest, CardTextsComeFromTheTablesAndFollowTheLanguage) {
    // The service is one instance for the process, so the language left by an earlier test would
    // leak in without this call.
    I18nService& i18n = I18nService::Instance();
    i18n.Initialize("en");
    std::set<std::string> keys;
    for (const auto& item : BrushCatalog::All()) {
        // insert().second is false for a key already seen. Ids that differ just in spaces or dots
        // could end up with the same key and share their texts.
        EXPECT_TRUE(keys.insert(BrushCardTexts::KeyOf(*item)).second) << item->Id();
        EXPECT_EQ(i18n.GetString(BrushCardTexts::KeyOf(*item) + ".Name"), item->DisplayName());
        EXPECT_EQ(i18n.GetString(BrushCardTexts::KeyOf(*item) + ".Title"), item->Title());
        EXPECT_EQ(i18n.GetString(BrushCardTexts::KeyOf(*item) + ".Description"), item->Description());
    }
    // Forming a key drops spaces and dots and capitalises the next word: "10 px" gives 10Px and
    // "Char. Stick" gives CharStick.
    EXPECT_EQ(BrushCardTexts::KeyOf(Card("10 px")), "Ui.Brushes.10Px");
    EXPECT_EQ(BrushCardTexts::KeyOf(Card("Char. Stick")), "Ui.Brushes.CharStick");

    // Named "Pen" like a built-in card on purpose: a lookup by name alone would wrongly translate
    // it.
    const BrushCardItem custom(BrushStyle::Round, "Pen", "My Pen", "Mine", 1.0f, 1.0f, nullptr, std::nullopt, true,
                               std::string("user-1"));
    const test::ScopedLanguage language("de");
    EXPECT_EQ(BrushCardTexts::Name(Card("Pencil")), "Bleistift");
    EXPECT_EQ(BrushCardTexts::Title(Card("Graphite")), "Graphitstift");
    // substr counts bytes. The first 20 are plain ASCII, so the cut cannot split a UTF-8
    // character, and the rest of the sentence may change freely.
    EXPECT_EQ(BrushCardTexts::Description(Card("Hard")).substr(0, 20), "Der Standardpinsel m");
    EXPECT_EQ(Card("Pencil").Id(), "Pencil") << "the id stays English";
    EXPECT_EQ(BrushCardTexts::Name(custom), "Pen") << "a user's card keeps the name it was given";
    EXPECT_EQ(BrushCardTexts::Title(custom), "My Pen");
}

TEST(BrushCardParametersTest, FromTipKeepsChangedOrEnabledSectionsAndNoTimeDynamics) {
    BrushTip tip;
    tip.Size = 12;
    tip.Opacity = 0.5f;
    // Half of pi in radians must arrive as 90 degrees, just as opacity 0.5 arrives as 50 percent.
    tip.Angle = std::numbers::pi_v<float> / 2;
    // The tip has a mask size but no pixels: the size is carried over while the card's mask stays
    // null.
    tip.TipMaskWidth = 9;
    tip.TipMaskHeight = 7;
    tip.TimeEnabled = true;
    BrushShapeDynamics enabledDefault;
    enabledDefault.Enabled = true;
    tip.ShapeDynamics = std::make_shared<const BrushShapeDynamics>(enabledDefault);
    // An untouched section that is not enabled carries no information, so FromTip leaves it null.
    // The texture below is kept without being enabled because its depth differs.
    tip.Scattering = std::make_shared<const BrushScattering>();
    BrushTexture changed;
    changed.Depth = 0.5f;
    tip.Texture = std::make_shared<const BrushTexture>(changed);
    tip.Smoothing = std::make_shared<const BrushSmoothing>();
    BrushMixerSettings mixer;
    mixer.Wet = 0.9f;
    tip.Mixer = std::make_shared<const BrushMixerSettings>(mixer);

    const auto p = BrushCardParameters::FromTip(tip);
    EXPECT_FLOAT_EQ(p->Size, 12);
    EXPECT_FLOAT_EQ(p->Opacity, 50);
    EXPECT_FLOAT_EQ(p->Angle, 90);
    EXPECT_EQ(p->TipMask, nullptr);
    EXPECT_EQ(p->TipMaskWidth, 9);
    EXPECT_EQ(p->TipMaskHeight, 7);
    EXPECT_FALSE(p->TimeEnabled);
    ASSERT_NE(p->ShapeDynamics, nullptr);
    EXPECT_NE(p->ShapeDynamics, tip.ShapeDynamics);  // a clone
    EXPECT_EQ(p->Scattering, nullptr);
    ASSERT_NE(p->Texture, nullptr);
    EXPECT_FLOAT_EQ(p->Texture->Depth, 0.5f);
    EXPECT_EQ(p->Smoothing, nullptr);
    ASSERT_NE(p->Mixer, nullptr);
    EXPECT_FLOAT_EQ(p->Mixer->Wet, 0.9f);

    BrushCardParameters base;
    base.Size = 77;
    base.Pose = std::make_shared<const BrushPose>();
    // The sections are replaced as a set, not merged: the base's own Pose disappears because the
    // tip supplies none worth keeping. Plain values such as Size 77 stay, although the tip has 12.
    const auto replaced = base.WithSectionsFrom(tip);
    EXPECT_FLOAT_EQ(replaced->Size, 77);
    EXPECT_EQ(replaced->Pose, nullptr);
    EXPECT_NE(replaced->ShapeDynamics, nullptr);
}

TEST(BrushCardParametersTest, SectionDefaultsAndEquality) {
    BrushShapeDynamics shape;
    shape.Enabled = true;
    // Enabled is ignored for this section, so FromTip has to test the flag separately to keep an
    // enabled default.
    EXPECT_TRUE(BrushCardParameters::IsDefault(shape));
    shape.SizeDynamic.Curve.SetPoints({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    // The middle point lies on the diagonal and changes nothing in the shape. The expectation
    // defers to IsLinear, so both methods must agree on such a curve.
    EXPECT_EQ(BrushCardParameters::IsDefault(shape), shape.SizeDynamic.Curve.IsLinear());
    shape.SizeDynamic.Curve.SetPoints({{0, 0}, {0.5f, 0.9f}, {1, 1}});
    EXPECT_FALSE(BrushCardParameters::IsDefault(shape));
    BrushSmoothing smoothing;
    smoothing.Enabled = false;
    // For smoothing the flag does count: a fresh one is dropped by FromTip, so switching it off is
    // a change that must be kept.
    EXPECT_FALSE(BrushCardParameters::IsDefault(smoothing));
    BrushPose pose;
    // NaN compares unequal to any number, so a pose holding it cannot pass for a default.
    pose.Pressure = std::nanf("");
    EXPECT_FALSE(BrushCardParameters::IsDefault(pose));
    BrushTexture texture;
    texture.Pattern.Pixels = {1};
    EXPECT_FALSE(BrushCardParameters::IsDefault(texture));

    BrushCardParameters a;
    a.Size = std::nanf("");
    BrushCardParameters b = a;
    // Equality must treat two NaN sizes as equal, unlike the built-in float comparison; otherwise
    // a record would differ from its own copy.
    EXPECT_EQ(a, b);
    b.ShapeDynamics = std::make_shared<const BrushShapeDynamics>();
    EXPECT_NE(a, b);
    a.ShapeDynamics = std::make_shared<const BrushShapeDynamics>();
    EXPECT_NE(a, b);  // sections compare by identity
    a.ShapeDynamics = b.ShapeDynamics;
    EXPECT_EQ(a, b);

    BrushCardItem item(BrushStyle::Round, "R", "R", "");
    // A card must keep a parameter record at any time, so null is refused.
    EXPECT_THROW(item.ReplaceParameters(nullptr), ArgumentNullError);
}

}  // namespace
}  // namespace zamo
