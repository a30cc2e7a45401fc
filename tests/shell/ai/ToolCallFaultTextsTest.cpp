/*
 * Breaks the schema of a probe tool in one way after another and checks how each refusal reads in
 * five languages. Fault() parses the arguments, validates a call against that single tool and
 * returns the English sentence; the test then hands it to the shared I18nService while a
 * ScopedLanguage sets the language. A first table proves that every sentence is translated at all,
 * a second one fixes the exact wording for one fault per language.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ai/AssistantTurn.h"
#include "core/Json.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// A tool with a member of every kind the assistant's schema declares.
JsonDocument ProbeTool() {
    // Only "s" is required, so the other faulty calls send a valid "s" to let the check reach the
    // member they are about. "a" has two rules: [1] is too short, while [1,"2"] is long enough but
    // has a wrong element.
    return JsonDocument::Parse(R"({"type":"function","function":{"name":"probe","parameters":{"type":"object",
        "properties":{"s":{"type":"string"},"n":{"type":"number"},"i":{"type":"integer"},"b":{"type":"boolean"},
        "o":{"type":"object"},"a":{"type":"array","minItems":2,"items":{"type":"number"}},
        "e":{"type":"string","enum":["raster","vector"]}},"required":["s"]}}})");
}

std::string Fault(const std::string& arguments) {
    const std::vector<JsonDocument> tools = [] {
        std::vector<JsonDocument> list;
        list.push_back(ProbeTool());
        return list;
    }();
    ToolCall call{"c0", "probe", std::make_shared<const JsonDocument>(JsonDocument::Parse(arguments))};
    return ValidateToolCall(call, tools);
}

// The checks of the assistant's tool calls are told to the model in English;
// the transcript reads each of them in the user's language (the tables hold
// every sentence the check can write, so a new one without a translation
// fails here).
TEST(ToolCallFaultTextsTest, EveryRefusedCallReadsInEachLanguage) {
    const char* const faults[] = {
        R"({"s":5})",
        R"({"s":"x","n":"5"})",
        R"({"s":"x","i":1.5})",
        R"({"s":"x","b":1})",
        R"({"s":"x","o":[]})",
        R"({"s":"x","a":{}})",
        R"({"s":"x","e":"text"})",
        R"({"s":"x","a":[1]})",
        R"({"s":"x","a":[1,"2"]})",
        R"({})",
        R"([1])",
    };
    I18nService& i18n = I18nService::Instance();
    for (const char* arguments : faults) {
        const std::string english = Fault(arguments);
        SCOPED_TRACE(english);
        // An empty text means the call was accepted, and the row would then test no translation.
        ASSERT_FALSE(english.empty()) << arguments;
        for (const char* language : {"de", "fr", "es", "it", "tr"}) {
            // Lives for one pass of the loop. After the loop the earlier language is back, and
            // there the English sentence must come out unchanged.
            const test::ScopedLanguage shownIn(language);
            const std::string shown = i18n.Translate(english);
            EXPECT_NE(shown, english) << language;
            // The tool's name is a variable part of the sentence and has to be carried into the
            // translation.
            EXPECT_NE(shown.find("probe"), std::string::npos) << language << ": " << shown;
        }
        EXPECT_EQ(i18n.Translate(english), english);
    }

    // The wording is compared whole, with the member filled in. Elements are counted from 0: in
    // [1,"2"] the second one is wrong and is shown as a[1].
    const struct {
        const char* Language;
        const char* Arguments;
        const char* Shown;
    } exact[] = {
        {"de", R"({"s":"x","i":1.5})",
         "Ungültiger Aufruf von probe: \u201Ei\u201C muss eine ganze Zahl sein. Es wurde nichts angewendet."},
        {"fr", R"({"s":"x","a":[1,"2"]})",
         "Appel de probe non valide : \u00AB a[1] \u00BB doit \u00EAtre un nombre. Rien n'a \u00E9t\u00E9 "
         "appliqu\u00E9."},
        {"es", R"({})", "Llamada no v\u00E1lida a probe: \u00ABs\u00BB es obligatorio. No se aplic\u00F3 nada."},
        {"it", R"({"s":"x","e":"text"})",
         "Chiamata di probe non valida: \u00ABe\u00BB non \u00E8 uno dei valori consentiti. Non \u00E8 stato "
         "applicato nulla."},
        {"tr", R"([1])",
         "Ge\u00E7ersiz probe \u00E7a\u011Fr\u0131s\u0131: ba\u011F\u0131ms\u0131z "
         "de\u011Fi\u015Fkenler bir JSON nesnesi olmal\u0131d\u0131r."},
    };
    for (const auto& c : exact) {
        const test::ScopedLanguage shownIn(c.Language);
        EXPECT_EQ(i18n.Translate(Fault(c.Arguments)), c.Shown) << c.Language;
    }
}

}  // namespace
}  // namespace zamo
