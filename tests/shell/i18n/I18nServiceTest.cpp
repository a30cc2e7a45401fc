/*
 * Checks how interface texts are found, filled in and translated, from single helpers up to the
 * shipped tables. The fixture's service reads small made-up tables from a fake asset source and a
 * temporary program folder, so the tests can show which source wins, what falls back to English
 * and what is reported. Later tests use the embedded tables, partly through the process-wide
 * service. Its language is shared state, so tests that change it put English back or use a scoped
 * language. Counted texts run through several tests: the number decides between a form for one and
 * a form for several.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>

#include <unistd.h>

#include "core/Errors.h"
#include "core/Json.h"
#include "engine/print/ContactSheet.h"
#include "shell/i18n/CompositeFormat.h"
#include "shell/i18n/FilledTextTemplates.h"
#include "shell/i18n/I18nService.h"
#include "shell/i18n/PanelTitles.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/platform/Trace.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/svg/SvgDocumentPropertiesDialogModel.h"

namespace zamo {
namespace {

using test::FakeEnvironment;
using test::TempFolder;
using test::WriteText;

// Assets by address; an entry "!" fails to open.
class FakeAssets final : public IAssetSource {
public:
    // std::less<> allows a lookup by string_view without building a string first.
    std::map<std::string, std::string, std::less<>> Files;
    std::optional<std::string> Read(std::string_view address) const override {
        auto it = Files.find(address);
        if (it == Files.end()) return std::nullopt;
        // An asset that exists but fails to open throws, while an unknown address gives no value.
        // The service has to cope with both, and only the first is worth a report.
        if (it->second == "!") throw IoError("the asset cannot be opened");
        return it->second;
    }
};

// A table may be embedded under either of two addresses. The App one is tried before the Editor
// one, as the test with broken tables shows.
std::string App(const char* code) { return std::string("avares://Zamo.App/Assets/Locales/") + code + ".json"; }
std::string Editor(const char* code) { return std::string("avares://Zamo.Editor/Assets/Locales/") + code + ".json"; }

class I18nServiceTest : public ::testing::Test {
protected:
    I18nServiceTest() {
        // The folder starts out empty, so the fake assets supply the tables until a test writes a
        // file under locales.
        env_.ProgramFolder = program_.Path();
        // The English table holds awkward entries on purpose: values that are not texts, two keys
        // with the same text "Saved", and a second group "ui" that differs from "Ui" only in
        // letter case.
        assets_.Files[App("en")] = R"({
            "Language": "English",
            "Ui": {"Accept": "Accept", "Greeting": "Hello {0}, you have {1} layers", "Cancel": "Cancel",
                   "Count": 3, "List": ["x"], "Flag": true, "Nothing": null},
            "Code": {"Status": {"Saved": "Saved", "SavedAlso": "Saved", "Zoom": "Zoom {0}%",
                                "LayerMovedTo": "Layer {0} moved to {1}"},
                     "Panel": {"Brushes": "🎨 Brushes", "LayerStyle": "Layer Style"},
                     "Zone": {"Hidden": "Hidden"}},
            "ui": {"accept": "Accept!"}
        })";
        // The German table has gaps to fall back from: no "Zoom", no "LayerStyle", an empty
        // "Cancel", a greeting that asks for an argument {2} nobody passes, and a key that English
        // lacks.
        assets_.Files[App("de")] = R"({
            "Language": "Deutsch",
            "Ui": {"Accept": "Übernehmen", "Cancel": "", "Greeting": "Hallo {0}, {2}"},
            "Code": {"Status": {"Saved": "Gespeichert", "SavedAlso": "Auch gespeichert",
                                "LayerMovedTo": "Ebene {0} nach {1} verschoben"},
                     "Panel": {"Brushes": "🎨 Pinsel"}},
            "Extra": "Nur deutsch"
        })";
        // The trace sink belongs to the process, so the earlier one is kept for the destructor to
        // put back.
        previousSink_ = Trace::SetSink([this](std::string_view line) { trace_.emplace_back(line); });
        service_.PropertyChanged.Subscribe([this](std::string_view name) { changed_.emplace_back(name); });
        service_.LanguageChanged.Subscribe([this] { ++languageChanges_; });
    }
    // The sink installed by the constructor captures this fixture and must be gone before its
    // members are.
    ~I18nServiceTest() override { Trace::SetSink(std::move(previousSink_)); }

    TempFolder program_;
    FakeEnvironment env_;
    FakeAssets assets_;
    // Built from env_ and assets_, so it has to be declared after them. It keeps using them: a
    // test can edit a table and see the change at the next SetLanguage.
    I18nService service_{env_, assets_};
    std::vector<std::string> trace_, changed_;
    int languageChanges_ = 0;
    Trace::Sink previousSink_;
};

TEST_F(I18nServiceTest, GetStringLooksUpFormatsAndFallsBack) {
    service_.Initialize("de");
    const std::string args2[] = {"Ana", "4"};
    const std::string args1[] = {"Ana"};
    EXPECT_EQ(service_.GetString(""), "");
    EXPECT_EQ(service_.GetString("  "), "");
    // An unknown key is returned as it is, which makes a missing text visible and gives tests a
    // way to detect one.
    EXPECT_EQ(service_.GetString("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(service_.GetString("ui.ACCEPT"), "Übernehmen");        // keys ignore letter case
    EXPECT_EQ(service_.GetString("Ui.Cancel"), "Cancel");            // an empty translation shows English
    EXPECT_EQ(service_.GetString("Code.Status.Zoom"), "Zoom {0}%");  // no arguments: braces stay
    const std::string fifty[] = {"50"};
    EXPECT_EQ(service_.GetString("Code.Status.Zoom", fifty), "Zoom 50%");
    EXPECT_EQ(service_.GetString("Ui.Greeting", args2), "Hallo {0}, {2}");  // {2} has no argument: unformatted
    // A single argument does not fill {0} either. Formatting is all or nothing, so the template
    // comes back whole.
    EXPECT_EQ(service_.GetString("Ui.Greeting", args1), "Hallo {0}, {2}");
    EXPECT_EQ(service_.GetString("Extra"), "Nur deutsch");
    EXPECT_EQ(service_["Language"], "Deutsch");
    // Numbers, arrays, booleans and nulls are no texts; a later duplicate key wins.
    EXPECT_EQ(service_.GetString("Ui.Count"), "Ui.Count");
    // Returning the key shows that the entry was treated as absent and not turned into text.
    EXPECT_EQ(service_.GetString("Ui.List"), "Ui.List");
    EXPECT_EQ(service_.GetString("Ui.Flag"), "Ui.Flag");
    service_.SetLanguage("en");
    // "Ui.Accept" and "ui.accept" are one key when case is ignored, and the later entry replaced
    // "Accept".
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Accept!");
    EXPECT_EQ(service_.GetString("Ui.Greeting", args2), "Hello Ana, you have 4 layers");
}

TEST_F(I18nServiceTest, ResourcesAndStatusTranslationsKeepEmptyTranslations) {
    service_.Initialize("de");
    const auto& resources = *service_.LocaleResources();
    // The raw dictionary keeps the empty German text, whereas GetString shows the English one for
    // the same key.
    EXPECT_EQ(*resources.Find("Ui.Cancel"), "");
    EXPECT_EQ(*resources.Find("Ui.Accept"), "Übernehmen");
    EXPECT_EQ(*resources.Find("Extra"), "Nur deutsch");
    // German has no such key, so the dictionary has been filled up from the English table.
    EXPECT_EQ(*resources.Find("Code.Panel.LayerStyle"), "Layer Style");
    // Translate goes from the English text to the current language, not from a key, and it too
    // keeps the empty translation.
    EXPECT_EQ(service_.Translate("Cancel"), "");
    // Two keys with one English text: the later one in table order wins.
    EXPECT_EQ(service_.Translate("Saved"), "Auch gespeichert");
    EXPECT_EQ(service_.Translate("saved"), "saved");  // exact text only
    EXPECT_EQ(service_.Translate("Zoom {0}%"), "Zoom {0}%");
    EXPECT_EQ(service_.Translate(""), "");
    EXPECT_EQ(service_.Translate("Unknown status"), "Unknown status");

    auto first = service_.LocaleResources();
    service_.SetLanguage("en");
    EXPECT_NE(service_.LocaleResources(), first);  // one dictionary, replaced
    // The German dictionary had an empty text here, so the new one was built afresh and not laid
    // over the old.
    EXPECT_EQ(*service_.LocaleResources()->Find("Ui.Cancel"), "Cancel");
    EXPECT_EQ(service_.Translate("Saved"), "Saved");
}

TEST_F(I18nServiceTest, SetLanguageNotifiesOnlyWhenTheCodeChanges) {
    service_.LoadFallbackStrings();
    service_.SetLanguage("");
    // An empty code stands for English. The code has not changed, so no property notice is raised,
    // but LanguageChanged is raised for the reload.
    EXPECT_EQ(service_.CurrentLanguage(), "en");
    EXPECT_TRUE(changed_.empty());
    EXPECT_EQ(languageChanges_, 1);

    service_.SetLanguage("de");
    // The three names are expected in this order; the two Item names announce that the indexer's
    // texts have changed along with the code.
    EXPECT_EQ(changed_, (std::vector<std::string>{"CurrentLanguage", "Item[]", "Item"}));
    EXPECT_EQ(languageChanges_, 2);

    // The same language again reloads its table, with no property notification.
    assets_.Files[App("de")] = R"({"Ui": {"Accept": "Annehmen"}})";
    changed_.clear();
    service_.SetLanguage("de");
    EXPECT_TRUE(changed_.empty());
    EXPECT_EQ(languageChanges_, 3);
    // Proves that the table was read again after the edit above and not served from an earlier
    // load.
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Annehmen");

    // A code without a table keeps English and is still the current language.
    service_.SetLanguage("pt");
    EXPECT_EQ(service_.CurrentLanguage(), "pt");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Accept!");
    EXPECT_EQ(service_.Translate("Saved"), "Saved");
}

TEST_F(I18nServiceTest, TablesComeFromBesideTheProgramNeverFromTheWorkingFolder) {
    WriteText(program_.Path() / "locales" / "de.json", R"({"Ui": {"Accept": "Vom Programmordner"}})");
    TempFolder working;
    // French exists only in the working folder, so if that folder were searched, this text would
    // appear further down.
    WriteText(working.Path() / "locales" / "fr.json", R"({"Ui": {"Accept": "Planted"}})");
    WriteText(working.Path() / "locales" / "de.json", R"({"Ui": {"Accept": "Planted"}})");
    const auto previous = std::filesystem::current_path();
    // The current folder is shared by the whole process. It is put back at the end, while the
    // temporary folder still exists.
    std::filesystem::current_path(working.Path());
    service_.Initialize("de");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Vom Programmordner");  // replaces the embedded table whole
    // "Extra" is in the embedded German table but not in the file. Getting the key back shows that
    // the two are not merged.
    EXPECT_EQ(service_.GetString("Extra"), "Extra");
    service_.SetLanguage("fr");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Accept!");
    std::filesystem::current_path(previous);
}

TEST_F(I18nServiceTest, CodesMustBeTwoLowerCaseLetters) {
    // From the locales folder, "../x" would lead to this file. It exists so that reading it would
    // be noticed.
    WriteText(program_.Path() / "x.json", R"({"Ui": {"Accept": "Escaped"}})");
    // Tables are planted under the upper-case name both on disk and in the assets, so the English
    // text below cannot come from a mere lack of a file.
    WriteText(program_.Path() / "locales" / "DE.json", R"({"Ui": {"Accept": "Upper"}})");
    assets_.Files[App("DE")] = R"({"Ui": {"Accept": "Upper"}})";
    service_.LoadFallbackStrings();
    for (const char* code : {"../x", "DE", "deu", "d"}) {
        service_.SetLanguage(code);
        // A refused code is still stored as the current language; only its table is not loaded.
        EXPECT_EQ(service_.CurrentLanguage(), code);
        EXPECT_EQ(service_.GetString("Ui.Accept"), "Accept!") << code;
    }
}

TEST_F(I18nServiceTest, BrokenTablesAreReportedAndTheNextSourceIsTried) {
    // This file is found before the embedded table but cannot be parsed, so the search goes on to
    // the asset.
    WriteText(program_.Path() / "locales" / "de.json", "{ not json");
    service_.Initialize("de");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Übernehmen");
    ASSERT_EQ(trace_.size(), 1u);
    // Only the start is compared, because the parser's own message follows it.
    EXPECT_TRUE(trace_[0].starts_with("[i18n] Failed to load locale 'de' from '" +
                                      (program_.Path() / "locales" / "de.json").string() + "': "))
        << trace_[0];

    trace_.clear();
    assets_.Files[App("it")] = "!";
    // The App table for Italian fails to open, so this second address has to supply the text.
    assets_.Files[Editor("it")] = R"({"Ui": {"Accept": "Accetta"}})";
    // The JSON stops in the middle. No other source has Spanish, so the English text remains.
    assets_.Files[App("es")] = R"({"Ui": {"Accept": )";
    service_.SetLanguage("it");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Accetta");
    service_.SetLanguage("es");
    EXPECT_EQ(service_.GetString("Ui.Accept"), "Accept!");
    // One report for each broken source: Italian succeeded from its second address and adds no
    // further line.
    ASSERT_EQ(trace_.size(), 2u);
    EXPECT_EQ(trace_[0], "[i18n] Failed to load locale 'it' from '" + App("it") + "': the asset cannot be opened");
    EXPECT_TRUE(trace_[1].starts_with("[i18n] Failed to load locale 'es' from '" + App("es") + "': "));
}

TEST_F(I18nServiceTest, PanelTitles) {
    service_.Initialize("de");
    // The table's text is "🎨 Pinsel"; the title drops the leading picture.
    EXPECT_EQ(PanelTitles::Resolve("Brushes", service_), "Pinsel");
    EXPECT_EQ(PanelTitles::Resolve("LayerStyle", service_), "Layer Style");
    // An unknown panel shows its full key, prefix included, as GetString does for a missing text.
    EXPECT_EQ(PanelTitles::Resolve("Unknown", service_), "Code.Panel.Unknown");
    EXPECT_EQ(PanelTitles::Zone("Hidden", service_), "Hidden");
}

TEST(PanelTitles, StripLeadingPictograph) {
    // The leading symbols go only when a letter or digit follows somewhere: "★☆ !" stays whole,
    // since nothing readable would be left. A title that starts with a letter or digit is not cut.
    // The "clat" literal is split off because a hex escape would take the c as one more digit.
    struct Case {
        const char* title;
        const char* stripped;
    } cases[] = {
        {"\xF0\x9F\x8E\xA8 Brushes", "Brushes"},            // 🎨, a surrogate pair
        {"\xE2\x9A\x99\xEF\xB8\x8F Settings", "Settings"},  // ⚙ with a variation selector
        {"Layer Style", "Layer Style"},
        {"3D Extrude", "3D Extrude"},
        {"\xC3\x89"
         "clat",
         "\xC3\x89"
         "clat"},
        {"\xE2\x98\x85\xE2\x98\x86 !", "\xE2\x98\x85\xE2\x98\x86 !"},  // symbols only: unchanged
        {"", ""},
        {"  \xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // other letters count
        {"\xCA\xB0"
         "x",
         "\xCA\xB0"
         "x"},  // a modifier letter
    };
    for (const auto& c : cases) EXPECT_EQ(PanelTitles::StripLeadingPictograph(c.title), c.stripped) << c.title;
}

TEST(CompositeFormat, FillsOnlyPlaceholdersThatFit) {
    const std::string two[] = {"a", "b"};
    // No value means that the text could not be filled: an index past the two arguments, a
    // negative or overflowing index, a format or alignment part, or an unpaired brace. Doubled
    // braces stand for single ones, so "{{0}} {0}" gives "{0} a".
    struct Case {
        const char* format;
        std::optional<std::string> result;
    } cases[] = {
        {"{0} and {1}", "a and b"},
        {"{1}{0}{1}", "bab"},
        {"{0}", "a"},  // extra arguments are fine
        {"{{0}} {0}", "{0} a"},
        {"}}", "}"},
        {"{2}", std::nullopt},
        {"{-1}", std::nullopt},
        {"{0:F2}", std::nullopt},
        {"{0,5}", std::nullopt},
        {"{}", std::nullopt},
        {"{0", std::nullopt},
        {"0}", std::nullopt},
        {"{99999999999999999999}", std::nullopt},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.format, two), c.result) << c.format;
}

TEST(LanguageOption, TextFormAndEquality) {
    // The exact spelling with braces and field names is part of the expectation.
    EXPECT_EQ((LanguageOption{"en", "English"}).ToString(), "LanguageOption { Code = en, DisplayName = English }");
    EXPECT_EQ((LanguageOption{"en", "English"}), (LanguageOption{"en", "English"}));
    // Codes are compared with their letter case, unlike the keys of the tables.
    EXPECT_NE((LanguageOption{"en", "English"}), (LanguageOption{"EN", "English"}));
}

// A text the code filled in from a table's template is translated through
// the template, its values kept; templates that would match texts they were
// not written for are not used.
TEST(FilledTextTemplates, TranslateTheTextsFilledInFromThem) {
    FilledTextTemplates templates;
    templates.Add("Layer mask on {0} will be applied.", "Ebenenmaske auf {0} wird angewendet.");
    // The German text swaps the placeholders. Values are carried over by index, not by position.
    templates.Add("Blend mode {0} on {1} stays.", "{1}: Füllmethode {0} bleibt.");
    templates.Add("Moved {0} to {1}", "{0} nach {1} verschoben");
    templates.Add("{0} layers will be merged.", "{0} Ebenen werden zusammengeführt.");
    templates.Add("{0} px", "{0} Pixel");                  // too little fixed text
    templates.Add("Linked {0}{1} together", "verknüpft");  // placeholders side by side
    templates.Add("Zoom {0:N1} percent now", "Zoom");      // a format after the index
    // Begins with the same words as the first template, so a text can match both.
    templates.Add("Layer mask on {0} will be applied. Again {1}.", "Maske {0}, {1}.");
    // The templates are sealed after the last Add and before the first Translate.
    templates.Seal();
    // The first value ends at the earliest place where the following fixed text fits: "Moved a to
    // b to c" splits into "a" and "b to c". A value may not be empty, and fixed text must match to
    // the last character.
    const struct {
        const char* Text;
        std::optional<std::string> Expected;
    } cases[] = {
        {"Layer mask on \"Sky\" will be applied.", "Ebenenmaske auf \"Sky\" wird angewendet."},
        {"Blend mode \"Multiply\" on \"Ink\" stays.", "\"Ink\": Füllmethode \"Multiply\" bleibt."},
        {"Moved a to b to c", "a nach b to c verschoben"},
        {"12 layers will be merged.", "12 Ebenen werden zusammengeführt."},
        // The more specific template wins where both match.
        {"Layer mask on x will be applied. Again y.", "Maske x, y."},
        {"Layer mask on  will be applied.", std::nullopt},  // an empty value
        {"Layer mask on x will be applied", std::nullopt},  // the end differs
        {"40 px", std::nullopt},
        {"Linked ab together", std::nullopt},
        {"Zoom 5 percent now", std::nullopt},
        {"Nothing like it", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(templates.Translate(c.Text), c.Expected) << c.Text;
}

TEST_F(I18nServiceTest, FilledStatusTextsAreTranslatedThroughTheirTemplates) {
    service_.Initialize("de");
    // No table holds this sentence. It is matched to "Layer {0} moved to {1}", which yields "Sky"
    // and "3" for the German template.
    EXPECT_EQ(service_.Translate("Layer Sky moved to 3"), "Ebene Sky nach 3 verschoben");
    EXPECT_EQ(service_.Translate("Hello Ana, you have 4 layers"), "Hello Ana, you have 4 layers")
        << "the German text's placeholders do not fit: left English";
    service_.SetLanguage("en");
    // In English the filled text matches its own template and must come back unchanged.
    EXPECT_EQ(service_.Translate("Layer Sky moved to 3"), "Layer Sky moved to 3");
}

// A counted text the code wrote in English ("error(s)") is shown in the
// form its number takes in each language: the number is the one before the
// counted word, French words none as one, and a value that is no whole
// number takes the form for several.
TEST(CountedTexts, TakeTheFormOfTheirNumberInEachLanguage) {
    TempFolder program;
    FakeEnvironment env;
    // Points the program folder at an empty temporary folder, so that only the fake assets below
    // can supply tables.
    env.ProgramFolder = program.Path();
    FakeAssets assets;
    // The "Counted" branch repeats a key's path and holds the forms "One" and "Other" below it.
    // "Plain" has no entry there and therefore keeps its "(s)" wording.
    assets.Files[App("en")] = R"({
        "Batch": {"Done": "Finished with {0} error(s).", "Wrote": "Wrote {0} of {1} document(s).",
                  "Plain": "Kept {0} file(s) aside."},
        "Counted": {"Batch": {
            "Done": {"One": "Finished with {0} error.", "Other": "Finished with {0} errors."},
            "Wrote": {"One": "Wrote {0} of {1} document.", "Other": "Wrote {0} of {1} documents."}}}})";
    // "Wrote" has no plain German text, and its form for several is empty, so German can word it
    // only when the count is one.
    assets.Files[App("de")] = R"({
        "Batch": {"Done": "Mit {0} Fehler(n) beendet.", "Plain": "{0} Datei(en) beiseitegelegt."},
        "Counted": {"Batch": {
            "Done": {"One": "Mit {0} Fehler beendet.", "Other": "Mit {0} Fehlern beendet."},
            "Wrote": {"One": "{0} von {1} Dokument geschrieben.", "Other": ""}}}})";
    // French has counted forms but no plain text, which shows that the forms alone are enough for
    // a translation.
    assets.Files[App("fr")] = R"({"Counted": {"Batch": {
        "Done": {"One": "Terminé avec {0} erreur.", "Other": "Terminé avec {0} erreurs."}}}})";
    I18nService service(env, assets);
    // The deciding number is the one before the marked word: in "Wrote 3 of 1 document(s)." it is
    // 1, so the singular is used although 3 documents are named. -1 and "many" take the form for
    // several.
    const struct {
        const char* Language;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"en", "Finished with 1 error(s).", "Finished with 1 error."},
        {"en", "Finished with 7 error(s).", "Finished with 7 errors."},
        {"en", "Finished with 0 error(s).", "Finished with 0 errors."},
        {"en", "Wrote 1 of 3 document(s).", "Wrote 1 of 3 documents."},
        {"en", "Wrote 3 of 1 document(s).", "Wrote 3 of 1 document."},
        {"de", "Finished with 1 error(s).", "Mit 1 Fehler beendet."},
        {"de", "Finished with 12 error(s).", "Mit 12 Fehlern beendet."},
        {"de", "Finished with many error(s).", "Mit many Fehlern beendet."},
        {"de", "Finished with -1 error(s).", "Mit -1 Fehlern beendet."},
        // A form the language leaves empty falls back to English.
        {"de", "Wrote 2 of 4 document(s).", "Wrote 2 of 4 documents."},
        {"de", "Wrote 2 of 1 document(s).", "2 von 1 Dokument geschrieben."},
        {"de", "Kept 3 file(s) aside.", "3 Datei(en) beiseitegelegt."},
        {"fr", "Finished with 0 error(s).", "Terminé avec 0 erreur."},
        {"fr", "Finished with 1 error(s).", "Terminé avec 1 erreur."},
        {"fr", "Finished with 2 error(s).", "Terminé avec 2 erreurs."},
    };
    for (const auto& c : cases) {
        service.Initialize(c.Language);
        EXPECT_EQ(service.Translate(c.Text), c.Expected) << c.Language << ": " << c.Text;
    }
    // Filled by key, a counted text takes the same forms; its English source
    // stays as written.
    service.Initialize("de");
    const std::vector<std::string> one{"1"}, two{"2"}, three{"3", "1"}, blank{""};
    // The plain German text would give "1 Fehler(n)"; the counted form is preferred over it as
    // soon as arguments are given.
    EXPECT_EQ(service.GetString("Batch.Done", one), "Mit 1 Fehler beendet.");
    EXPECT_EQ(service.GetString("Batch.Done", two), "Mit 2 Fehlern beendet.");
    // An empty argument is not a whole number, so the form for several is used, and the two spaces
    // around the empty value remain.
    EXPECT_EQ(service.GetString("Batch.Done", blank), "Mit  Fehlern beendet.");
    // The count is the second argument, 1, and not the 3 in front of it.
    EXPECT_EQ(service.GetString("Batch.Wrote", three), "3 von 1 Dokument geschrieben.");
    // Without arguments there is no number to choose a form by, so the plain template is returned
    // with its placeholder.
    EXPECT_EQ(service.GetString("Batch.Done"), "Mit {0} Fehler(n) beendet.");
    EXPECT_EQ(service.GetEnglishString("Batch.Done", one), "Finished with 1 error(s).");
    // CountIndex gives the number of the placeholder before the first word marked "(s)" or "(es)".
    // In the second example that is {1} for "model(s)", although a later word is marked too.
    // Without a marked word it is the first placeholder in the text, hence 2 in the last example.
    EXPECT_EQ(FilledTextTemplates::CountIndex("Resource '{0}' is used by {1} object(s): {2}"), 1u);
    EXPECT_EQ(FilledTextTemplates::CountIndex("{0}: {1} model(s) listed, {2} loss(es)"), 1u);
    EXPECT_EQ(FilledTextTemplates::CountIndex("Saving with {0} known loss(es): {1}"), 0u);
    EXPECT_EQ(FilledTextTemplates::CountIndex("{2} things, {1} more"), 2u);
}

// The shipped English table: the keys the shell uses, in the form the
// tables require.
TEST(EnglishTable, HoldsTheShellsKeysInTheirForm) {
    FakeEnvironment env;  // no program folder: the embedded table
    I18nService service(env, EmbeddedAssetSource::Instance());
    service.Initialize("en");
    EXPECT_EQ(service.SupportedLanguages().size(), 6u);
    EXPECT_EQ(service.SupportedLanguages()[1], (LanguageOption{"tr",
                                                               "T\xC3\xBCrk\xC3\xA7"
                                                               "e"}));
    EXPECT_EQ(service.GetString("Language"), "English");
    // The table text keeps its picture; the panel title below is the same entry with the picture
    // removed.
    EXPECT_EQ(service.GetString("Code.Panel.Brushes"), "\xF0\x9F\x8E\xA8 Brushes");
    EXPECT_EQ(PanelTitles::Resolve("Brushes", service), "Brushes");
    EXPECT_EQ(PanelTitles::Resolve("ToolSettings", service), "Settings");
    EXPECT_EQ(PanelTitles::Resolve("Canvas", service), "Canvas");
    EXPECT_EQ(PanelTitles::Zone("Left1Top", service), "Left Dock 1 (Top)");
    EXPECT_EQ(PanelTitles::Zone("Floating", service), "Floating Window");
    // A missing key would come back as itself, so a text that differs from its key proves that the
    // entry exists.
    for (const char* id :
         {"AiChat", "Brushes", "Canvas", "Color", "Filters", "Histogram", "History", "Layers", "LayerStyle", "Paths",
          "Properties", "Resources", "Slices", "ToolSettings", "SvgInspector", "SvgObjects", "SvgSource", "Navigator"})
        EXPECT_NE(service.GetString(std::string("Code.Panel.") + id), std::string("Code.Panel.") + id) << id;
    EXPECT_EQ(service.Translate(SettingsStoreHost::SessionOnlyNotice), SettingsStoreHost::SessionOnlyNotice);

    // A status key is the English text's words in PascalCase, letters and
    // digits only, cut to 48 characters.
    auto keyOf = [](const std::string& text) {
        // Other characters end a word and are dropped, and the next letter or digit starts a new
        // one. "Layer {0} moved to {1}" gives "Layer0MovedTo1": the digits inside the braces stay,
        // the braces go.
        std::string key;
        bool wordStart = true;
        // Read as unsigned char because isalnum and toupper are undefined for the negative values
        // that bytes above 127 can have as plain char.
        for (unsigned char c : text) {
            if (!std::isalnum(c)) {
                wordStart = true;
                continue;
            }
            // Only the first letter of a word is changed; capitals later in the word keep their
            // case.
            key += static_cast<char>(wordStart ? std::toupper(c) : c);
            wordStart = false;
        }
        // Cut after the whole key is built, so a long key can end inside a word, as one ending in
        // "2Artboar" does further down.
        return key.substr(0, 48);
    };
    // Parsed directly from the asset, because the check needs the status keys themselves with
    // their letter case, not a lookup by key.
    const auto table = ParseJson(
        *EmbeddedAssetSource::Instance().Read(std::string(EmbeddedAssetSource::AddressPrefix) + "Locales/en.json"));
    for (const auto& member : table.Find("Code")->Find("Status")->Members())
        EXPECT_EQ(member.Key, keyOf(member.Value.GetString()));
}

// The texts the code words in English for a view (a dialog's title, a list's
// entries, the contact sheet's refusals with their numbers) read in the
// interface's language.
TEST(ShownTexts, TheCodesOwnWordingReadsInTheInterfacesLanguage) {
    // Returns the message of the expected exception. If nothing is thrown, the placeholder text
    // has no translation and the row fails.
    const auto refusal = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const ZamoException& error) {
            return std::string(error.what());
        }
        return std::string("no refusal");
    };
    ContactSheetRequest negative;
    // Automatic spacing is off, so the two given values are used. They appear in the message as
    // -150 and 75, which is 300 to the unit.
    negative.AutoSpacing = false;
    negative.HorizontalSpacingUnits = -0.5;
    negative.VerticalSpacingUnits = 0.25;
    // The English texts come from the code that words them, not from copies, so a change of
    // wording there without a matching table entry fails here.
    const struct {
        std::string English;
        const char* Language;
        const char* Shown;
    } cases[] = {
        {refusal([] { ContactSheet::CreateLayout(0, ContactSheetRequest{}); }), "de",
         "Kontaktabzug: keine Bilder zum Platzieren."},
        {refusal([&] { ContactSheet::CreateLayout(3, negative); }), "es",
         "Hoja de contactos: el espaciado no puede ser negativo (se recibi\u00f3 -150 \u00d7 75)."},
        {refusal([] { ContactSheet::CreateLayout(3, ContactSheetRequest{}).FitThumbnail(false, 0, 10); }), "it",
         "Provino: una sorgente di miniatura di 0\u00d710 px non \u00e8 una dimensione finita e positiva."},
        {PathNumberDialogViewModel(PathNumberOperation::Simplify, 1).Title(), "fr", "Simplifier le trac\u00e9"},
        {std::string(SvgDocumentPropertiesDialogModel::BackdropChoices[2]), "tr", "D\u00fcz siyah"},
    };
    for (const auto& c : cases) {
        // Sets the language of the process-wide service for this row only.
        const test::ScopedLanguage language(c.Language);
        EXPECT_EQ(I18nService::Instance().Translate(c.English), c.Shown) << c.English;
    }
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// The shipped tables word each count in the number's form: "1 page", "3
// pages", as the features fill them by key; a clause counted by another
// number (the position-locked layers) takes its own form.
TEST(CountedTables, EveryLanguageWordsTheCountInItsForm) {
    // French uses the singular for 0 as well as 1, so it has "0 page" where English has "0 pages".
    // Turkish keeps the same noun after every number shown here.
    const struct {
        const char* Language;
        const char* Key;
        int64_t Count;
        const char* Expected;
    } cases[] = {
        {"en", "Code.Print.ContactSheetPages", 1, "1 page"},
        {"en", "Code.Print.ContactSheetPages", 3, "3 pages"},
        {"en", "Code.Print.ContactSheetPages", 0, "0 pages"},
        {"fr", "Code.Print.ContactSheetPages", 0, "0 page"},
        {"fr", "Code.Print.ContactSheetPages", 2, "2 pages"},
        {"de", "Code.Print.ContactSheetPages", 1, "1 Seite"},
        {"de", "Code.Print.ContactSheetPages", 5, "5 Seiten"},
        {"es", "Code.Print.ContactSheetPages", 2, "2 p\u00e1ginas"},
        {"it", "Code.Print.ContactSheetPages", 1, "1 pagina"},
        {"it", "Code.Print.ContactSheetPages", 4, "4 pagine"},
        {"tr", "Code.Print.ContactSheetPages", 1, "1 sayfa"},
        {"tr", "Code.Print.ContactSheetPages", 4, "4 sayfa"},
        {"en", "Code.Status.0ObjectSSelected", 1, "1 object selected"},
        {"en", "Code.Status.0Elements", 1, "1 element"},
        {"de", "Code.Status.0Elements", 1, "1 Element"},
        {"en", "Code.Texts.MinutesAgo", 1, "1 minute ago"},
        {"de", "Code.Texts.HoursAgo", 2, "vor 2 Stunden"},
        {"en", "Code.SvgSummary.Losses", 1, "1 loss"},
        {"en", "Code.SvgSummary.Losses", 2, "2 losses"},
        {"en", "Code.Status.ArtboardRemoved0Artboards", 1, "Artboard removed (1 artboard)"},
        {"fr", "Code.Status.ArtboardRemoved0Artboards", 0, "Plan de travail supprim\u00e9 (0 plan de travail)"},
        {"es", "Code.Status.ArtboardAdded0Artboards", 2, "Mesa de trabajo a\u00f1adida (2 mesas de trabajo)"},
        {"fr", "Code.Status.Imported0BrushesFrom12", 0, "0 pinceau import\u00e9 depuis \u00ab set.abr \u00bb."},
        {"en", "Code.LayerComps.Loaded", 1, "Loaded 1 layer comp."},
        {"it", "Code.LayerComps.Loaded", 3, "Caricate 3 composizioni di livelli."},
        {"en", "Code.Counts.SelectedPixels", 1, "1 pixel"},
        {"es", "Code.Counts.SelectedPixels", 1, "1 p\u00edxel seleccionado"},
        {"fr", "Code.Counts.ObjectAreas", 0, "0 zone d'objet"},
        {"de", "Code.Counts.ObjectAreas", 1, "1 Objektbereich"},
        {"en", "Code.Status.0KnownLossEs", 1, "1 known loss"},
        {"de", "Code.Status.0KnownLossEs", 1, "1 bekannter Verlust"},
        {"it", "Code.Status.0KnownLossEs", 2, "2 perdite note"},
    };
    I18nService& i18n = I18nService::Instance();
    for (const auto& c : cases) {
        i18n.Initialize(c.Language);
        // Copied into a string for the ends_with test. The brushes text takes a name and one more
        // text after its count; the others take the count alone.
        const std::string key = c.Key;
        const std::string shown =
            key.ends_with("BrushesFrom12") ? I18n::T(key, c.Count, "set.abr", "") : I18n::T(key, c.Count);
        EXPECT_EQ(shown, c.Expected) << c.Language << " " << c.Key << " " << c.Count;
    }
    // A count after another number is the one marked in the English text.
    const struct {
        const char* Language;
        int64_t Frames;
        const char* Expected;
    } timeline[] = {
        {"en", 1, "FPS: 24  Duration: 1 frame"},
        {"en", 24, "FPS: 24  Duration: 24 frames"},
        {"de", 1, "FPS: 24  Dauer: 1 Bild"},
        {"tr", 7, "FPS: 24  S\u00fcre: 7 kare"},
    };
    for (const auto& c : timeline) {
        i18n.Initialize(c.Language);
        // The fixed 24 comes first in the text, yet the frames decide the form: one frame must
        // read "1 frame" although 24 stands before it.
        EXPECT_EQ(I18n::T("Ui.TimelineFps0Duration1", 24, c.Frames), c.Expected) << c.Language << " " << c.Frames;
    }
    // The artboards a new document is made with: the third number counts.
    const struct {
        const char* Language;
        int64_t Artboards;
        const char* Counted;
    } artboards[] = {
        {"en", 1, " with 1 artboard (canvas"},           {"en", 2, " with 2 artboards (canvas"},
        {"de", 1, " mit 1 Zeichenfl\u00e4che erstellt"}, {"it", 1, " con 1 tavola da disegno (la"},
        {"fr", 3, " avec 3 plans de travail (le"},
    };
    for (const auto& c : artboards) {
        i18n.Initialize(c.Language);
        const std::string shown =
            I18n::T("Code.Status.NewDocument01ArtboardDocumentCreatedWith2Artboar", 1920, 1080, c.Artboards);
        // Only the counted clause is looked for, since the rest of the sentence does not vary with
        // the number of artboards.
        EXPECT_NE(shown.find(c.Counted), std::string::npos) << shown;
    }
    // Aligned layers and position-locked ones each in their own form.
    const struct {
        const char* Language;
        int64_t Moved, Locked;
        const char* Expected;
    } aligned[] = {
        {"en", 1, 2, "Aligned 1 layer; 2 position-locked layers stayed in place"},
        {"en", 3, 1, "Aligned 3 layers; 1 position-locked layer stayed in place"},
        {"de", 2, 1, "2 Ebenen ausgerichtet; 1 Ebene mit gesperrter Position blieb an ihrem Platz"},
        {"fr", 1, 3, "1 calque align\u00e9 ; 3 calques \u00e0 position verrouill\u00e9e sont rest\u00e9s en place"},
    };
    for (const auto& c : aligned) {
        i18n.Initialize(c.Language);
        // The sentence has two counts, and one call can follow only one of them. The clause about
        // the moved layers is therefore worded first in its own form and then passed as argument 0
        // to the whole sentence, whose form follows the locked count. With 1 and 2 this gives
        // "Aligned 1 layer" and then "2 position-locked layers".
        const std::string moved[] = {std::to_string(c.Moved)};
        const std::string parts[] = {i18n.GetPlural("Counted.Code.Status.Aligned0LayerS", c.Moved, moved),
                                     std::to_string(c.Locked)};
        EXPECT_EQ(
            i18n.GetPlural("Counted.Code.Status.Aligned0LayerS1PositionLockedLayerSStayedInPlace", c.Locked, parts),
            c.Expected)
            << c.Language;
    }
    // The service is shared by the process, and other tests expect to read English.
    i18n.Initialize("en");
}

// The assistant reports its own actions in English, as the model reads
// them; the transcript shows them in the user's language, counts in their form.
TEST(I18nServiceAssistantTest, TheAssistantsReportsReadInTheLanguageWithCountsInTheirForm) {
    // The reports are matched against English templates, and their values are carried over: 'star'
    // takes the quotation marks of the German or French text, while 0.5 keeps its point in German.
    // "1 points" has no "(s)" mark and still gets its singular.
    const struct {
        const char* Language;
        const char* Report;
        const char* Expected;
    } cases[] = {
        {"en", "Drew template 'star' with 1 component(s).", "Drew template 'star' with 1 component."},
        {"en", "Drew template 'star' with 4 component(s).", "Drew template 'star' with 4 components."},
        {"de", "Drew template 'star' with 1 component(s).", "Vorlage \u201Estar\u201C mit 1 Bestandteil gezeichnet."},
        {"fr", "Drew template 'star' with 0 component(s).",
         "Mod\u00e8le \u00ab star \u00bb dessin\u00e9 avec 0 \u00e9l\u00e9ment."},
        {"en", "Added vector path with 1 points.", "Added vector path with 1 point."},
        {"it", "Painted stroke with 5 points.", "Tratto con 5 punti dipinto."},
        {"es", "Layer 'Sky' not found; nothing deleted.",
         "No se encontr\u00f3 la capa \u00abSky\u00bb; no se elimin\u00f3 nada."},
        {"tr", "Layer 'Sky' is now hidden.", "'Sky' katman\u0131 art\u0131k gizli."},
        {"de", "Set layer 'Sky' opacity to 0.5.", "Deckkraft der Ebene \u201ESky\u201C auf 0.5 gesetzt."},
    };
    I18nService& i18n = I18nService::Instance();
    for (const auto& c : cases) {
        i18n.Initialize(c.Language);
        EXPECT_EQ(i18n.Translate(c.Report), c.Expected) << c.Language << " " << c.Report;
    }
    // Leaves the process-wide service in English for the tests that run after this one.
    i18n.Initialize("en");
}

}  // namespace
}  // namespace zamo
