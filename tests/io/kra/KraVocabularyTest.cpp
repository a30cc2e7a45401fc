/*
 * Pins the lookups that turn strings from a KRA file into the program's own terms: composite op
 * ids to blend modes and back, profile names to transfers, and import notes to sentences, impacts
 * and labels. The tests share no state. The larger ones walk a table and trace the input string,
 * so a failure names its row.
 */
#include <gtest/gtest.h>

#include "io/kra/KraColorProfile.h"
#include "io/kra/KraCompositeOpVocabulary.h"
#include "io/kra/KraImportNotes.h"
#include "io/kra/KraImporter.h"

namespace zamo::kra {
namespace {

// A false result still sets a usable mode: "add" gives LinearDodge as a substitute, and an id with
// no counterpart gives Normal. Callers can therefore use the mode either way and treat the result
// as whether it was exact.
TEST(KraVocabularyTest, CompositeOpsResolveIgnoringCaseAndSpace) {
    struct Case {
        const char* id;
        BlendMode mode;
        bool exact;
    };
    // Case and outer spaces are ignored, but separators aren't dropped in general: "linear-burn"
    // and "linearburn" both resolve, while "hard mix" doesn't match "hard_mix". An empty id counts
    // as an exact Normal.
    const Case cases[] = {
        {"LINEAR_Burn", BlendMode::LinearBurn, true},   {"  linear-burn ", BlendMode::LinearBurn, true},
        {"linearburn", BlendMode::LinearBurn, true},    {"", BlendMode::Normal, true},
        {"add", BlendMode::LinearDodge, false},         {"inverse_subtract", BlendMode::LinearBurn, false},
        {"greater", BlendMode::Normal, false},          {"no such op", BlendMode::Normal, false},
        {"hard_mix", BlendMode::HardMix, true},         {"hard mix", BlendMode::Normal, false},
        {"pass through", BlendMode::PassThrough, true}, {"svg:luminosity", BlendMode::Luminosity, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // No row expects Dissolve, so a call that left mode unwritten would fail.
        BlendMode mode = BlendMode::Dissolve;
        EXPECT_EQ(KraCompositeOpVocabulary::TryResolve(c.id, mode), c.exact);
        EXPECT_EQ(mode, c.mode);
    }
    // This lookup also ignores case and outer spaces. "greater" is reported as known here although
    // TryResolve can only offer Normal for it.
    EXPECT_TRUE(KraCompositeOpVocabulary::IsKnownRegistryOpOutsideVocabulary(" Greater"));
    EXPECT_FALSE(KraCompositeOpVocabulary::IsKnownRegistryOpOutsideVocabulary("multiply"));
    // Several ids may read as one mode, but just one is written: "hard_mix" also resolves to
    // HardMix, yet this is the id that goes out.
    EXPECT_EQ(KraCompositeOpVocabulary::KritaIdForOrNormal(BlendMode::HardMix), "hard_mix_photoshop");
    EXPECT_EQ(KraCompositeOpVocabulary::KritaIdForOrNormal(BlendMode::Difference), "diff");
    EXPECT_EQ(KraCompositeOpVocabulary::KritaIdForOrNormal(BlendMode::PassThrough), "pass through");
    // A value outside the modes gets "normal" rather than an empty id.
    EXPECT_EQ(KraCompositeOpVocabulary::KritaIdForOrNormal(static_cast<BlendMode>(99)), "normal");
    // Every mode's identifier resolves back to it.
    for (int32_t m = 0; m <= 27; ++m) {
        BlendMode mode{};
        EXPECT_TRUE(KraCompositeOpVocabulary::TryResolve(
            KraCompositeOpVocabulary::KritaIdForOrNormal(static_cast<BlendMode>(m)), mode));
        // A mode without an id of its own would be written as "normal" and come back as Normal, so
        // this comparison catches it. The loop stops at 27, and a mode numbered higher needs the
        // bound raised to be covered.
        EXPECT_EQ(static_cast<int32_t>(mode), m);
    }
}

TEST(KraVocabularyTest, ProfilesAreTrimmedAndCaseSensitive) {
    // The trailing space is removed before the lookup, but case counts, so the name starting with
    // "SRGB" below isn't known.
    EXPECT_EQ(KraColorProfile::TransferFor("sRGB IEC61966-2.1 "), KraProfileTransfer::SrgbIdentity);
    EXPECT_TRUE(KraColorProfile::IsKnown("sRGB IEC61966-2.1 "));
    EXPECT_FALSE(KraColorProfile::IsKnown("SRGB IEC61966-2.1"));
    // A blank name is empty once trimmed and matches no profile.
    EXPECT_FALSE(KraColorProfile::IsKnown(" "));
    EXPECT_EQ(KraColorProfile::TransferFor("sRGB-elle-V2-g10.icc"), KraProfileTransfer::LinearToSrgb);
    EXPECT_EQ(KraColorProfile::TransferFor("Chemical proof"), KraProfileTransfer::Unsupported);
    // Names without a conversion don't all end alike: "Chemical proof" is Unsupported, while
    // "unknown" is treated as sRGB and its values are left as they are.
    EXPECT_EQ(KraColorProfile::TransferFor("unknown"), KraProfileTransfer::SrgbIdentity);
    EXPECT_EQ(KraImporter::LinearToSrgb(0), 0);
    // 139 / 255 is about 0.545, which the sRGB curve lifts to about 0.764, or 194.9 of 255. The
    // result must be rounded, as truncating would give 194.
    EXPECT_EQ(KraImporter::LinearToSrgb(139), 195);
    EXPECT_EQ(KraImporter::LinearToSrgb(255), 255);
}

// A note is a key, a colon and a detail, and "->" splits the detail in two where the sentence
// needs two parts. Describe, Impact and ShortLabel each read the same string, so a new key has to
// be handled in all three.
TEST(KraVocabularyTest, NotesReadAsSentences) {
    struct Case {
        std::string note;
        std::string sentence;
        ImportLossImpact impact;
        std::optional<std::string> label;
    };
    // Text without a key must come through word for word, with Content as its impact and no label.
    const std::string untouched = "An importer's note that has no key.";
    // The rows include the odd shapes. A remark in brackets moves behind the full stop, a detail
    // without "->" fills both places ("odd" for "odd"), and an empty detail leaves empty quotes.
    // Keys are case-sensitive, so the upper-case note is returned unchanged, and a blank note
    // becomes an empty sentence.
    const Case cases[] = {
        {"kra.blend.substituted:pass through->Normal (pass-through is group-only)",
         "Blend mode \"pass through\" is not supported; using Normal. (pass-through is group-only)",
         ImportLossImpact::Content, "Blend mode"},
        {"kra.blend.substituted:add->LinearDodge", "Blend mode \"add\" is not supported; using LinearDodge.",
         ImportLossImpact::Content, "Blend mode"},
        {"kra.blend.substituted:odd", "Blend mode \"odd\" is not supported; using odd.", ImportLossImpact::Content,
         "Blend mode"},
        {"kra.blend.unrecognized:zap->Normal", "Unrecognised blend mode \"zap\" in the file; using Normal.",
         ImportLossImpact::Content, "Blend mode"},
        {"kra.profile.unsupported:Chemical proof",
         "Colour profile \"Chemical proof\" is not supported; colours in the imported layers are not colour-corrected.",
         ImportLossImpact::Content, "Colour profile"},
        {"kra.profile.assumed-srgb:",
         "Colour profile \"\" is not recognised; sRGB was assumed, so colours may differ slightly.",
         ImportLossImpact::Content, "Colour profile"},
        {"kra.selection.inactive:sel",
         "Selection \"sel\" exists in the file but is not the active selection, so it was not imported.",
         ImportLossImpact::Information, "Selection"},
        {"kra.selection.missing-payload:sel", "Selection \"sel\" has no readable pixel data and was not imported.",
         ImportLossImpact::Information, "Selection"},
        {"kra.styles.damaged:d/annotations/layerstyles.asl",
         "The layer styles in \"d/annotations/layerstyles.asl\" are damaged; the layers whose styles could not be "
         "read were imported without them.",
         ImportLossImpact::Content, "Layer style"},
        {"kra.styles.missing:1234-ab",
         "Layer style \"1234-ab\" is not in the file's style library; the layer was imported without it.",
         ImportLossImpact::Content, "Layer style"},
        {"kra.mask.missing:Mask 1", "Mask \"Mask 1\" has no pixel data in the file and was not imported.",
         ImportLossImpact::Content, "Pixels"},
        {"kra.mask.pass-through:Group 1",
         "The mask of pass-through group \"Group 1\" is not drawn by the program that wrote the file; it was "
         "imported switched off.",
         ImportLossImpact::Information, "Pixels"},
        {"kra.generator.unsupported:Sky->gradient",
         "Fill layer \"Sky\" uses the generator \"gradient\", which cannot be drawn; it was imported empty.",
         ImportLossImpact::Content, "Pixels"},
        {"kra.generator.pattern-missing:Canvas->01_canvas.png",
         "Fill layer \"Canvas\" draws the pattern \"01_canvas.png\", which is not in the file; it was imported "
         "empty.",
         ImportLossImpact::Content, "Pixels"},
        {"kra.adjustment.unsupported:blur->0",
         "Unsupported KRA adjustment filter 'blur' (version 0); imported as a pass-through layer.",
         ImportLossImpact::Content, "Adjustment"},
        {"kra.adjustment.unparsed:Tint->Bad curve",
         "KRA adjustment layer 'Tint': Bad curve; imported as a pass-through layer.", ImportLossImpact::Content,
         "Adjustment"},
        {untouched, untouched, ImportLossImpact::Content, std::nullopt},
        {"KRA.BLEND.SUBSTITUTED:x->y", "KRA.BLEND.SUBSTITUTED:x->y", ImportLossImpact::Content, std::nullopt},
        {"  ", "", ImportLossImpact::Content, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(KraImportNotes::Describe(c.note), c.sentence);
        // Content is also the answer for notes with no recognised key. In this table only the two
        // selection notes and the pass-through mask are Information.
        EXPECT_EQ(KraImportNotes::Impact(c.note), c.impact);
        // The optionals are compared whole, so an empty label would not pass for a missing one.
        EXPECT_EQ(KraImportNotes::ShortLabel(c.note), c.label);
    }
}

}  // namespace
}  // namespace zamo::kra
