/*
 * Checks how the notes left by an import become a notice for the user. Each note is a key with a
 * detail after a colon, tied to a layer or to the whole document. The dialog model takes a format
 * label and such notes, picks the vocabulary from the label, groups equal losses and builds the
 * title, summary, rows and copyable details. The tests compare these texts with the importers' own
 * sentences, repeat the wording checks in other languages, and finally run the command against a
 * host that can silence the notice.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "io/FileReadNotes.h"
#include "io/kra/KraImportNotes.h"
#include "io/psd/PsdImportNotes.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The id identifies the layer, and the name may be empty; the notice then makes up a name such as
// "Layer 3".
LayerImportNote OnLayer(uint64_t id, std::string name, std::string note) {
    return {id, std::move(name), std::move(note)};
}
// With neither id nor name the note belongs to the document, and its row reads "Document".
LayerImportNote OnDocument(std::string note) { return {std::nullopt, std::nullopt, std::move(note)}; }

// Returns the place column in row order, so a single comparison checks both grouping and sorting.
std::vector<std::string> Wheres(const ImportDegradationDialogViewModel& model) {
    std::vector<std::string> wheres;
    for (const ImportNoteRow& row : model.Notes) wheres.push_back(row.Where);
    return wheres;
}

// Grouping starts at three notes of the same category. The details may differ, as with Dissolve,
// Hue and Lum here, and each keeps its own line in the expanded list.
TEST(ImportDegradationNotice, SameLossOnThreeLayersIsOneGroupAndTwoStayApartButAdjacent) {
    const ImportDegradationDialogViewModel three(
        "Photoshop (PSD)",
        {OnLayer(1, "Sky", "psd.blend.substituted:Dissolve"), OnDocument("psd.depth.reduced:16 bits"),
         OnLayer(2, "Sea", "psd.blend.substituted:Hue"), OnLayer(3, "", "psd.blend.substituted:Lum")});
    ASSERT_EQ(Wheres(three), (std::vector<std::string>{"Blend mode \u2014 3 layers", "Document"}));
    const ImportNoteRow& group = three.Notes.front();
    EXPECT_EQ(
        group.What,
        "Blend mode: same loss on 3 layers \u2014 the rendered result may differ. Expand for the per-layer list.");
    EXPECT_EQ(group.Detail,
              "Layer \u201CSky\u201D: " + PsdImportNotes::Describe("psd.blend.substituted:Dissolve") +
                  "\nLayer \u201CSea\u201D: " + PsdImportNotes::Describe("psd.blend.substituted:Hue") +
                  "\nLayer \u201CLayer 3\u201D: " + PsdImportNotes::Describe("psd.blend.substituted:Lum"));
    // The count covers layers only: of the four notes one is about the document, so the sentence
    // says 3.
    EXPECT_EQ(three.Summary,
              "Photoshop (PSD) can express more than ZAMO stores, so 3 layers were imported with a substitution. The "
              "layers are still present and editable.");
    // Copy details lists every note, never grouped.
    EXPECT_EQ(std::count(three.DetailsText.begin(), three.DetailsText.end(), '\n'), 3);
    EXPECT_NE(three.DetailsText.find("Document: " + PsdImportNotes::Describe("psd.depth.reduced:16 bits")),
              std::string::npos);

    // The document note is given between A and B, yet B moves up beside A. Two equal losses are
    // thus kept together without being merged.
    const ImportDegradationDialogViewModel two(
        "Photoshop (PSD)", {OnLayer(1, "A", "psd.blend.substituted:x"), OnDocument("psd.color.assumed-rgb:Lab"),
                            OnLayer(2, "B", "psd.blend.substituted:y")});
    EXPECT_EQ(Wheres(two), (std::vector<std::string>{"Layer \u201CA\u201D", "Layer \u201CB\u201D", "Document"}));
}

TEST(ImportDegradationNotice, BucketsSplitByImpactAndSummariesCountDistinctLayers) {
    // Smart Object notes of two impacts on one layer: three of one kind group,
    // the other stays alone; the summary counts one layer.
    const ImportDegradationDialogViewModel model(
        "Photoshop (PSB)",
        {OnLayer(7, "Logo", "psd.smartobject.rasterized:a"), OnLayer(7, "Logo", "psd.smartobject.warp-unapplied:b"),
         OnLayer(7, "Logo", "psd.smartobject.link-missing:c"), OnLayer(7, "Logo", "psd.smartobject.source-raw:d")});
    EXPECT_EQ(Wheres(model), (std::vector<std::string>{"Smart Object \u2014 3 layers", "Layer \u201CLogo\u201D"}));
    // A group takes the impact of its notes, and that impact selects the closing phrase: here the
    // pixels are unchanged, whereas the blend mode group warns that the result may differ.
    EXPECT_EQ(model.Notes.front().Impact, ImportLossImpact::Editability);
    EXPECT_NE(model.Notes.front().What.find("the rendered pixels are unchanged, but editability or metadata was lost"),
              std::string::npos);
    EXPECT_NE(model.Summary.find("so 1 layer was imported"), std::string::npos);

    // With no layer note there is no layer to count, so a different summary sentence is used that
    // names only the format.
    const ImportDegradationDialogViewModel documentOnly("Krita (KRA)", {OnDocument("kra.profile.unsupported:CMYK")});
    EXPECT_EQ(documentOnly.Summary, "Some document-level state in this Krita (KRA) file could not be carried over.");
}

TEST(ImportDegradationNotice, TheLabelPicksTheVocabulary) {
    struct Case {
        const char* Path;
        const char* Label;
        DocumentFormatKind Format;
    };
    // The extension is matched without regard to case, and PSD and PSB differ in label but share
    // one vocabulary. The other labels, including the one for an unrecognised extension, resolve
    // to the KRA vocabulary.
    for (const Case& c :
         {Case{"/a/x.PSD", "Photoshop (PSD)", DocumentFormatKind::Psd},
          Case{"/a/x.psb", "Photoshop (PSB)", DocumentFormatKind::Psd},
          Case{"/a/x.kra", "Krita (KRA)", DocumentFormatKind::Kra}, Case{"/a/x.durv", "ZAMO", DocumentFormatKind::Kra},
          Case{"/a/x.png", "This file format", DocumentFormatKind::Kra}}) {
        EXPECT_EQ(ImportNotePresenter::FormatLabelForPath(c.Path), c.Label);
        EXPECT_EQ(ImportNotePresenter::ResolveFormat(c.Label), c.Format) << c.Label;
    }
    // A PSD note under the KRA vocabulary reads as its sentence, without a
    // category.
    const ImportDegradationDialogViewModel other(
        "Krita (KRA)", {OnLayer(1, "A", "psd.blend.substituted:x"), OnLayer(2, "B", "psd.blend.substituted:x"),
                        OnLayer(3, "C", "psd.blend.substituted:x")});
    // Grouping needs a category. The KRA vocabulary has none for this key, so even three identical
    // losses stay three rows.
    EXPECT_EQ(other.Notes.size(), 3u);
    EXPECT_EQ(other.Notes.front().What, PsdImportNotes::Describe("psd.blend.substituted:x"));
    // A note of blanks alone gives an empty text, not a sentence with an empty detail.
    EXPECT_EQ(ImportNotePresenter::Describe("psd", "  "), "");
    EXPECT_EQ(PsdImportNotes::Impact(""), ImportLossImpact::Content);
    EXPECT_EQ(kra::KraImportNotes::ShortLabel("kra.selection.inactive:"), "Selection");
    EXPECT_EQ(kra::KraImportNotes::Impact("kra.selection.missing-payload:x"), ImportLossImpact::Information);
    EXPECT_FALSE(PsdImportNotes::ShortLabel("psd.unknown.key:x"));
    // The importer's own function hands an unknown key back unchanged. Hiding the key behind a
    // general sentence is done one level up, in ImportNotePresenter, which the next test covers.
    EXPECT_EQ(PsdImportNotes::Describe("psd.unknown.key:x"), "psd.unknown.key:x");
}

// A keyed note that neither importer's table knows (a newer version's, kept
// in a file) never shows its key: its detail is put in a sentence of the
// interface's language. A note that is no key (an older file's English) is
// shown as it was written.
TEST(ImportDegradationNotice, AnUnknownKeyReadsAsASentenceOfTheInterfacesLanguage) {
    test::ScopedLanguage language("en");
    for (const char* code : {"en", "de", "es", "fr", "it", "tr"}) {
        SCOPED_TRACE(code);
        language.Switch(code);
        // Looked up after the switch, because the sentence has to belong to the language being
        // checked.
        const std::string sentence = I18n::Get("Code.ImportNotice.UnknownNote0");
        for (const DocumentFormatKind format : {DocumentFormatKind::Psd, DocumentFormatKind::Kra}) {
            // Only the part after the colon may show: from "psd.future-thing.lost:Sky -> 3" the
            // user sees "Sky -> 3" inside the sentence.
            const std::string shown = ImportNotePresenter::Describe(format, "psd.future-thing.lost:Sky -> 3");
            EXPECT_EQ(shown.find("psd.future-thing"), std::string::npos) << shown;
            EXPECT_EQ(shown, ImportNoteVocabulary::Fill(sentence, std::vector<std::string>{"Sky -> 3"}));
            // An empty detail must take its parentheses with it, or the sentence would end in an
            // empty pair.
            const std::string bare = ImportNotePresenter::Describe(format, "kra.future.lost:");
            EXPECT_EQ(bare.find("kra.future"), std::string::npos) << bare;
            EXPECT_EQ(bare.find(" ("), std::string::npos) << bare;
            // A colon alone does not make a note a key. This one comes back whole, while "x.y:z"
            // below is treated as an unknown key with the detail z.
            EXPECT_EQ(ImportNotePresenter::Describe(format, "Layer: an old note."), "Layer: an old note.");
        }
    }
    language.Switch("de");
    EXPECT_EQ(ImportNotePresenter::Describe(DocumentFormatKind::Kra, "x.y:z"),
              "Ein Teil der Datei konnte nicht genau importiert werden (z).");
}

// The notice reads in the interface's language: its head, summary and rows,
// and every sentence of both importers and of the image and native readers,
// with the file's own names and details kept as they are. The notes themselves keep their English keys.
TEST(ImportDegradationNotice, TheNoticeAndEveryImporterSentenceSpeakTheInterfacesLanguage) {
    // Pairs a table of keys with the format it is shown under and with the function that gives the
    // reference English sentence for a note.
    struct Vocabulary {
        DocumentFormatKind Format;
        std::span<const ImportNoteVocabulary::Entry> Entries;
        std::string (*English)(std::string_view);
    };
    // The file readers' table is run under the KRA format, so that format has to know their notes
    // in addition to its own.
    const Vocabulary vocabularies[] = {
        {DocumentFormatKind::Psd, PsdImportNotes::Vocabulary(), PsdImportNotes::Describe},
        {DocumentFormatKind::Kra, kra::KraImportNotes::Vocabulary(), kra::KraImportNotes::Describe},
        {DocumentFormatKind::Kra, FileReadNotes::Vocabulary(), FileReadNotes::Describe},
    };
    test::ScopedLanguage language("en");
    for (const Vocabulary& vocabulary : vocabularies) {
        for (const ImportNoteVocabulary::Entry& entry : vocabulary.Entries) {
            // The invented detail contains an arrow, and the German check looks only for the half
            // before it. A sentence that puts the two halves in different places therefore still
            // passes.
            const std::string note = std::string(entry.Prefix) + "Sky->Zq9";
            SCOPED_TRACE(note);
            language.Switch("en");
            const std::string english = ImportNotePresenter::Describe(vocabulary.Format, note);
            // The presenter's English text has to equal the importer's own sentence, so the two
            // sources cannot drift apart unnoticed.
            EXPECT_EQ(english, vocabulary.English(note));
            // An entry without a category must give no label at all, not an empty one, since the
            // label decides whether notes can be grouped.
            EXPECT_EQ(ImportNotePresenter::ShortLabel(vocabulary.Format, note),
                      entry.Category.empty() ? std::nullopt : std::optional<std::string>(entry.Category));
            language.Switch("de");
            const std::string german = ImportNotePresenter::Describe(vocabulary.Format, note);
            // A key without a German translation would show the English sentence and fail here.
            EXPECT_NE(german, english);
            EXPECT_NE(german.find("Sky"), std::string::npos) << german;
            // A note without its detail reads without the parenthesis.
            const std::string bare = ImportNotePresenter::Describe(vocabulary.Format, entry.Prefix);
            // An opening brace would mean that a placeholder was left unfilled when the detail is
            // empty.
            EXPECT_EQ(bare.find("{"), std::string::npos) << bare;
            // Only the PSD sentences are held to having no parenthesis left when the detail is
            // empty.
            if (vocabulary.Format == DocumentFormatKind::Psd) {
                EXPECT_EQ(bare.find(" ("), std::string::npos) << bare;
            }
            // Every category has its own word (Turkish has none that is also English).
            language.Switch("tr");
            if (!entry.Category.empty()) {
                EXPECT_NE(ImportNotePresenter::ShortLabel(vocabulary.Format, note), std::string(entry.Category));
            }
        }
    }

    language.Switch("de");
    const ImportDegradationDialogViewModel german(
        "Photoshop (PSD)",
        {OnLayer(1, "Sky", "psd.blend.substituted:Dissolve"), OnDocument("psd.depth.reduced:16 bits"),
         OnLayer(2, "Sea", "psd.blend.substituted:Hue"), OnLayer(3, "", "psd.blend.substituted:Lum")});
    const ImportDegradationDialogViewModel unknown("This file format", {OnDocument("psd.depth.reduced:16 bits")});
    // Both models were built in German and are read after switching back to English. The German
    // texts below therefore show that the wording is fixed when the model is constructed, and does
    // not follow later language changes.
    language.Switch("en");
    EXPECT_EQ(german.Title, "Einige Inhalte konnten nicht exakt importiert werden");
    EXPECT_EQ(german.Summary,
              "Photoshop (PSD) kann mehr ausdrücken, als ZAMO speichert, daher wurden 3 Ebenen mit einem Ersatz "
              "importiert. Die Ebenen sind weiterhin vorhanden und bearbeitbar.");
    // Has to stop the test on failure, because the checks below index the first two rows.
    ASSERT_EQ(Wheres(german), (std::vector<std::string>{"Füllmethode \u2014 3 Ebenen", "Dokument"}));
    EXPECT_EQ(german.Notes[0].What,
              "Füllmethode: gleicher Verlust auf 3 Ebenen \u2014 das gezeichnete Ergebnis kann abweichen. Aufklappen "
              "für die Liste der Ebenen.");
    // Only the sentence is translated: the detail "16 bits" comes from the file and stays as
    // written.
    EXPECT_EQ(german.Notes[1].What, "Die Farbtiefe wurde auf 8 Bit pro Kanal verringert (von 16 bits).");
    const std::string sentence = "Die Füllmethode wurde durch die nächstliegende ersetzt, die ZAMO kennt (";
    // Names are set in German quotation marks, and the unnamed layer gets its substitute name in
    // German too, while Dissolve, Hue and Lum stay as the file gave them.
    EXPECT_EQ(german.Notes[0].Detail, "Ebene \u201ESky\u201C: " + sentence + "Dissolve).\nEbene \u201ESea\u201C: " +
                                          sentence + "Hue).\nEbene \u201EEbene 3\u201C: " + sentence + "Lum).");
    EXPECT_EQ(german.DetailsText.substr(0, german.DetailsText.find('\n')),
              "Ebene \u201ESky\u201C: " + sentence + "Dissolve).");
    // The label for an unrecognised format is itself a phrase, so it has to be translated as well,
    // unlike a format name such as "Photoshop (PSD)".
    EXPECT_NE(unknown.Summary.find("Dieses Dateiformat"), std::string::npos) << unknown.Summary;
}

// Connects the test host to the view model, so that a notice ends up in host_.ImportNotices, where
// it can be counted and read.
class ImportNoticeFlowTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
    }
};

TEST_F(ImportNoticeFlowTest, TheNoticeShowsOnlyForNotesAndCanBeSilencedForTheSession) {
    auto plain = engines_.OpenEmpty(2, 2);
    // A document without import notes must not reach the host at all, so its list stays empty.
    vm_->Features().FilesFeature().ShowImportDegradationNoticeAsync("/a/x.psd", plain);
    EXPECT_TRUE(host_.ImportNotices.empty());

    auto noted = engines_.OpenEmpty(2, 2);
    const std::vector<std::string> notes{"psd.depth.reduced:16 bits per channel"};
    // Puts the note directly into the engine as its stored text, so no real PSD file has to be
    // imported. It names no layer and so shows up as a document note.
    MutableEngine(noted).Files().RebuildImportNotes(notes);
    ASSERT_TRUE(noted->HasImportNotes());
    // The host will answer the next notice with the wish to see no more of them. That first notice
    // is still shown, and the wish takes effect from the following call.
    host_.SuppressNotices = true;
    vm_->Features().FilesFeature().ShowImportDegradationNoticeAsync("/a/x.psd", noted);
    ASSERT_EQ(host_.ImportNotices.size(), 1u);
    EXPECT_EQ(host_.ImportNotices.front()->Notes.front().Where, "Document");
    // Same document and same notes as before, so only the remembered choice can keep the count at
    // 1.
    vm_->Features().FilesFeature().ShowImportDegradationNoticeAsync("/a/x.psd", noted);
    EXPECT_EQ(host_.ImportNotices.size(), 1u);
}

}  // namespace
}  // namespace zamo
