#include <gtest/gtest.h>

#include "ai/AiErrors.h"
#include "shell/ai/AiFailureText.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The sentence a failed chat send, model list or provider test shows reads
// in the user's language, with the host and the status it names.
TEST(AiFailureTextTest, TheSentenceReadsInTheUsersLanguage) {
    const std::string endpoint = "http://127.0.0.1:11434";
    const std::exception_ptr failures[] = {
        std::make_exception_ptr(HttpRequestError("connection refused")),
        std::make_exception_ptr(HttpRequestError("status", 500)),
        std::make_exception_ptr(HttpRequestError("status", 401)),
        std::make_exception_ptr(OperationCanceledError()),
        std::make_exception_ptr(HttpTimeoutError("http://127.0.0.1:11434")),
    };
    std::vector<std::string> german;
    {
        const test::ScopedLanguage language("de");
        for (const std::exception_ptr& failure : failures) german.push_back(AiFailureText(failure, endpoint));
    }
    EXPECT_EQ(german[0], "der Endpunkt ist nicht erreichbar (127.0.0.1:11434) \u2014 läuft der Server?");
    EXPECT_EQ(german[1],
              "der Endpunkt (127.0.0.1:11434) antwortete mit HTTP 500 (InternalServerError) \u2014 prüfen Sie die "
              "Adresse und das Modell.");
    EXPECT_EQ(german[2], "der Endpunkt hat die Anfrage abgelehnt (401/403) \u2014 prüfen Sie den API-Schlüssel.");
    EXPECT_EQ(german[3], "die Anfrage wurde abgebrochen.");
    EXPECT_NE(german[4].find("127.0.0.1:11434"), std::string::npos);
    EXPECT_EQ(german[4].find("did not answer"), std::string::npos);
    // English is the sentence as the AI library words it.
    EXPECT_EQ(AiFailureText(failures[0], endpoint),
              "the endpoint could not be reached (127.0.0.1:11434) \u2014 is the server running?");
}

}  // namespace
}  // namespace zamo
