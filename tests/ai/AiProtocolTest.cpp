/*
 * Checks how a chat session cuts and clears its message list, and which one-line text each kind of
 * failed AI request is turned into. The session tests add messages either through PushUser, which
 * trims as it goes, or straight to the Messages vector, which does not, so that the explicit Trim
 * call has something to cut. The failure tests wrap an exception in an exception_ptr, hand it to
 * Describe with the endpoint, and compare the whole sentence.
 */
#include <gtest/gtest.h>

#include "ai/AiErrors.h"
#include "ai/AiFailure.h"
#include "ai/ChatSession.h"
#include "core/Errors.h"

namespace zamo {
namespace {

std::vector<std::string> Contents(const ChatSession& s) {
    std::vector<std::string> out;
    for (const auto& m : s.Messages) out.push_back(m.Content);
    return out;
}

TEST(ChatSessionTest, TrimKeepsTheFirstMessageAndTheFortyNewest) {
    ChatSession session("sys");
    ASSERT_EQ(session.Messages.size(), 1u);
    EXPECT_EQ(session.Messages[0].Role, "system");
    // The system message and forty pushes make 41, the most a session keeps, so nothing is cut
    // yet. The next push drops "u1" and leaves "u2" as the oldest message after the first.
    for (int i = 1; i <= 40; ++i) session.PushUser("u" + std::to_string(i));
    EXPECT_EQ(session.Messages.size(), 41u);
    session.PushUser("u41");
    ASSERT_EQ(session.Messages.size(), 41u);
    EXPECT_EQ(session.Messages[0].Content, "sys");
    EXPECT_EQ(session.Messages[1].Content, "u2");
    EXPECT_EQ(session.Messages[40].Content, "u41");

    // The first message stays whatever its role.
    session.Messages[0] = AiMessage::User("first");
    // Appending to the vector skips the trimming, so 101 messages are waiting when Trim runs.
    for (int i = 0; i < 60; ++i) session.Messages.push_back(AiMessage::Assistant("a"));
    session.Trim();
    EXPECT_EQ(session.Messages.size(), 41u);
    EXPECT_EQ(session.Messages[0].Content, "first");
}

TEST(ChatSessionTest, TrimDropsToolResultsWhoseCallWasCut) {
    ChatSession session("sys");
    for (int i = 0; i < 4; ++i) session.Messages.push_back(AiMessage::User("old"));
    AiMessage call = AiMessage::Assistant("");
    call.ToolCalls = std::vector<ToolCall>{{"c1", "finish", nullptr}, {"c2", "finish", nullptr}};
    session.Messages.push_back(call);
    session.Messages.push_back(AiMessage::Tool("c1", "r1"));
    session.Messages.push_back(AiMessage::Tool("c2", "r2"));
    // One system message, four old ones, the call, two results and these 38 make 46. Keeping the
    // newest forty would begin at index 6, which is "r1". Both results are dropped as well, so 1 +
    // 38 = 39 remain.
    for (int i = 0; i < 38; ++i) session.Messages.push_back(AiMessage::User("new"));
    ASSERT_EQ(session.Messages.size(), 46u);
    // The plain cut would start at "r1", an answer without its call.
    session.Trim();
    ASSERT_EQ(session.Messages.size(), 39u);
    EXPECT_EQ(session.Messages[0].Content, "sys");
    for (size_t i = 1; i < session.Messages.size(); ++i) EXPECT_EQ(session.Messages[i].Content, "new");
}

TEST(ChatSessionTest, ClearKeepsTheFirstSystemMessageOnly) {
    ChatSession session("one");
    session.Messages.push_back(AiMessage::System("two"));
    session.PushUser("hi");
    session.Clear();
    EXPECT_EQ(Contents(session), (std::vector<std::string>{"one"}));
    // With no system message in front there is nothing to keep, and Clear empties the list.
    session.Messages = {AiMessage::User("x")};
    session.Clear();
    EXPECT_TRUE(session.Messages.empty());
}

TEST(AiFailureTest, DescribesEachKindOfFailure) {
    // The error is taken by value with its own type, because make_exception_ptr stores the static
    // type; a base class parameter would slice off what Describe tells the kinds apart by.
    const auto describe = [](auto error, std::optional<std::string_view> endpoint) {
        return AiFailure::Describe(std::make_exception_ptr(error), endpoint);
    };
    const std::string_view local = "http://127.0.0.1:11434";
    EXPECT_EQ(describe(OperationCanceledError(), local), "the request was cancelled.");
    EXPECT_EQ(describe(HttpTimeoutError("http://127.0.0.1:11434"), local),
              "the service at http://127.0.0.1:11434 did not answer in time.");
    EXPECT_EQ(describe(HttpRequestError("x", 401), local),
              "the endpoint rejected the request (401/403) \u2014 check the API key.");
    EXPECT_EQ(describe(HttpRequestError("x", 403), local),
              "the endpoint rejected the request (401/403) \u2014 check the API key.");
    EXPECT_EQ(describe(HttpRequestError("refused"), local),
              "the endpoint could not be reached (127.0.0.1:11434) \u2014 is the server running?");
    // The port is shown when it is not the scheme's default: 11434 stays in the text above, 443
    // under https does not.
    EXPECT_EQ(describe(HttpRequestError("refused"), "https://api.example.com:443/v1"),
              "the endpoint could not be reached (api.example.com) \u2014 is the server running?");
    // An endpoint that cannot be parsed is quoted as it stands, and a missing one leaves the
    // brackets empty.
    EXPECT_EQ(describe(HttpRequestError("refused"), "not a uri"),
              "the endpoint could not be reached (not a uri) \u2014 is the server running?");
    EXPECT_EQ(describe(HttpRequestError("refused"), std::nullopt),
              "the endpoint could not be reached () \u2014 is the server running?");
    // A server that answered is named as answering, not as unreachable.
    EXPECT_EQ(describe(HttpRequestError("x", 404), local),
              "the endpoint (127.0.0.1:11434) answered HTTP 404 (NotFound) \u2014 check the address and the model.");
    EXPECT_EQ(describe(AiOperationError("AI response exceeded maximum allowed size."), local),
              "the request failed: AI response exceeded maximum allowed size.");
    EXPECT_THROW(AiFailure::Describe(nullptr, local), ArgumentNullError);
}

}  // namespace
}  // namespace zamo
