/*
 * Checks the hooks that ScriptChatModels hands out by running them against a fake HTTP server. A
 * test gives the server a handler that answers by path, builds an endpoint from the server's URL
 * and calls a hook. It then looks at the returned value, at the requests the server recorded, or
 * at the error thrown when the endpoint is refused.
 */
#include "shell/scripting/ScriptChatModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/FakeHttpServer.h"
#include "core/Errors.h"
#include "core/Json.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

TEST(ScriptChatModelsTest, TheWriterAsksTheChatEndpointWithItsMessagesAndNoTools) {
    FakeHttpServer server([](const RecordedRequest& req) {
        // The endpoint's URL carries no path, so the hook has to add /v1/chat/completions itself;
        // any other path gets a 404.
        if (req.Path() != "/v1/chat/completions") return FakeReply::Json("{}", 404);
        return FakeReply::Json(R"({"choices":[{"message":{"role":"assistant","content":"layer Sky"}}]})");
    });
    const ScriptAssistantHooks hooks = ScriptChatModels();
    const ScriptChatFunction chat = hooks.Chat({server.Url(), "local-key", "qwen"});
    const std::vector<ScriptChatMessage> messages{ScriptChatMessage{"system", "You write scripts."},
                                                  ScriptChatMessage{"user", "a sky"}};
    const std::optional<std::string> reply = chat(messages, std::stop_token{});
    EXPECT_EQ(reply, "layer Sky");
    // One question makes one request. The index below relies on it, so this check is fatal.
    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedRequest sent = server.Requests()[0];
    EXPECT_EQ(sent.Header("Authorization"), "Bearer local-key");
    const JsonValue body = ParseJson(sent.Body);
    EXPECT_EQ(body.Find("model")->GetString(), "qwen");
    const std::vector<JsonValue>& sentMessages = body.Find("messages")->Items();
    ASSERT_EQ(sentMessages.size(), 2u);
    EXPECT_EQ(sentMessages[0].Find("role")->GetString(), "system");
    EXPECT_EQ(sentMessages[1].Find("content")->GetString(), "a sky");
    EXPECT_EQ(body.Find("tools"), nullptr);
}

TEST(ScriptChatModelsTest, ModelsComeFromOllamaOrTheOpenAiListByTheBaseUrl) {
    FakeHttpServer server([](const RecordedRequest& req) {
        if (req.Path() == "/Ollama/api/tags") return FakeReply::Json(R"({"models":[{"name":"llava"}]})");
        if (req.Path() == "/v1/models") return FakeReply::Json(R"({"data":[{"id":"gpt-small"}]})");
        return FakeReply::Json("{}", 404);
    });
    const ScriptAssistantHooks hooks = ScriptChatModels();
    // A base ending in /Ollama gets /api/tags appended and the names are read from models[].name.
    // The bare base goes to /v1/models and data[].id.
    EXPECT_EQ(hooks.ListModels({server.Url() + "/Ollama", "", ""}, {}), std::vector<std::string>{"llava"});
    EXPECT_EQ(hooks.ListModels({server.Url(), "k", ""}, {}), std::vector<std::string>{"gpt-small"});
    // A key is never sent in the clear to another machine.
    EXPECT_THROW(hooks.Chat({"http://example.com", "secret", "m"}), ArgumentError);
}

}  // namespace
}  // namespace zamo
