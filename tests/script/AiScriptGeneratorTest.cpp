/*
 * Checks the way from a drawing request to a script: which messages go to the chat model, how its
 * reply is cleaned, and which replies are refused. FakeChat takes the model's place, so a test
 * fixes the reply, runs the generator and then looks at the returned script, the recorded messages
 * or, through FailureOf, the text of the error. The size limit and some cleaning are also tested
 * directly on the generator's static functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "script/AiScriptGenerator.h"
#include "script/ScriptParseException.h"

namespace zamo {
namespace {

// A chat model that answers with a fixed reply and keeps what it was sent.
struct FakeChat {
    std::optional<std::string> Reply;
    std::vector<ScriptChatMessage> Sent;
    ScriptChatFunction Function() {
        // Captures this, so the FakeChat must outlive every generator that holds the function.
        // Each call replaces Sent, which therefore shows the latest request only.
        return [this](const std::vector<ScriptChatMessage>& messages, std::stop_token) {
            Sent = messages;
            return Reply;
        };
    }
};

// Gives the error text for a reply. A reply that is wrongly accepted yields "no failure", so the
// comparison fails with a readable difference.
std::string FailureOf(const std::optional<std::string>& reply) {
    FakeChat chat{reply, {}};
    try {
        AiScriptGenerator(chat.Function()).Generate("a lake", std::nullopt);
    } catch (const InvalidOperationError& e) {
        return e.Message();
    }
    return "no failure";
}

TEST(AiScriptGeneratorTest, SendsTheSystemPromptAndTheRequestWithItsScenarioHint) {
    FakeChat chat{"layer Sky", {}};
    const AiScriptGenerator generator(chat.Function());
    EXPECT_EQ(generator.Generate("a lake", "Landscape"), "layer Sky");
    ASSERT_EQ(chat.Sent.size(), 2u);
    EXPECT_EQ(chat.Sent[0].Role, "system");
    EXPECT_EQ(chat.Sent[0].Content, AiScriptGenerator::SystemPrompt());
    EXPECT_EQ(chat.Sent[1].Role, "user");
    EXPECT_TRUE(chat.Sent[1].Content.starts_with("Draw a landscape painting: build back-to-front"));
    EXPECT_TRUE(chat.Sent[1].Content.ends_with("fading edges.\n\nUser request: a lake"));
    // A hint is added only for a known scenario name: the leading space in " landscape" already
    // prevents the match, and the request then goes out alone.
    for (const std::optional<std::string_view> scenario :
         {std::optional<std::string_view>(" landscape"), std::optional<std::string_view>("(none)"),
          std::optional<std::string_view>()}) {
        generator.Generate("a lake", scenario);
        EXPECT_EQ(chat.Sent[1].Content, "a lake");
    }
    EXPECT_THROW(AiScriptGenerator(ScriptChatFunction{}), ArgumentNullError);
}

TEST(AiScriptGeneratorTest, TheSystemPromptHasItsFixedForm) {
    const std::string& prompt = AiScriptGenerator::SystemPrompt();
    // Pins the length in UTF-16 units, so any change to the prompt that adds or removes text has
    // to be made here as well.
    EXPECT_EQ(Utf16Length(prompt), 4876u);
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 94);
    EXPECT_EQ(prompt.find('\r'), std::string::npos);
    EXPECT_TRUE(prompt.starts_with("You are ZAMO-Script, a code generator for a procedural drawing DSL.\n"));
    EXPECT_TRUE(
        prompt.ends_with("\n\nRESPOND WITH ONLY DSL SCRIPT COMMANDS. No markdown, no backticks, no explanations."));
}

TEST(AiScriptGeneratorTest, CleansFencesAndRefusesWhatIsNotAScript) {
    const struct {
        std::string Reply;
        std::string Script;
    } cleaned[] = {
        {"```dsl\nlayer Sky\nsize 4\n```", "layer Sky\nsize 4"},
        {"  ```script\nlayer Sky\n```  \n", "layer Sky"},
        {"```\nlayer Sky\n```", "layer Sky"},
        {"layer Sky\n```", "layer Sky"},
        {"layer Sky", "layer Sky"},
    };
    for (const auto& c : cleaned) {
        FakeChat chat{c.Reply, {}};
        EXPECT_EQ(AiScriptGenerator(chat.Function()).Generate("x", std::nullopt), c.Script) << c.Reply;
    }
    // The tag is cut although the command follows it without a line break, and only the last of
    // the two closing fences goes.
    EXPECT_EQ(AiScriptGenerator::CleanScriptOutput("```durvlayer A\n```\n```"), "layer A\n```");

    EXPECT_EQ(FailureOf(std::nullopt), "No content in response");
    EXPECT_EQ(FailureOf(" \n\t"), "No content in response");
    // Not blank as received but empty once the fence is cut, hence a different message from the
    // two above.
    EXPECT_EQ(FailureOf("```"), "Provider returned an empty script");
    EXPECT_EQ(FailureOf("```text\nlayer Sky\n```"), "Generated script is invalid: Line 1: unknown command 'text'");
    // 2000000000 still fits an int32_t, so it is the repeat limit that refuses it and not a number
    // overflow.
    EXPECT_EQ(FailureOf("repeat 2000000000 {\n}"),
              "Generated script is invalid: Line 1: repeat count exceeds the limit of 100000");
    FakeChat chat{"draw 1,1", {}};
    try {
        AiScriptGenerator(chat.Function()).Generate("x", std::nullopt);
        ADD_FAILURE();
    } catch (const InvalidOperationError& e) {
        // The parser's own exception has to survive as the inner one; rethrowing it is how its
        // type can be checked.
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), ScriptParseException);
    }
}

TEST(AiScriptGeneratorTest, TheSizeLimitCountsUtf16Units) {
    // A comment line of em dashes: three bytes, one unit each.
    std::string script = "#";
    // Starts at 1 because the "#" already counts as one unit. The script ends at exactly the limit
    // in units but nearly three times that in bytes, so a limit on bytes would refuse it.
    for (size_t i = 1; i < AiScriptGenerator::MaxScriptLength; ++i) script += "\xE2\x80\x94";
    ASSERT_EQ(Utf16Length(script), AiScriptGenerator::MaxScriptLength);
    EXPECT_EQ(AiScriptGenerator::ValidateScriptOutput(script), script);
    EXPECT_EQ(FailureOf(script + "x"), "Generated script exceeds the 512 KiB safety limit");
}

}  // namespace
}  // namespace zamo
