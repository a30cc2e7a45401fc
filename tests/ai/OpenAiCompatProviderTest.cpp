/*
 * Checks the provider on two levels. The static functions for URLs, request bodies and replies are
 * called directly on text, while complete calls go through a real HTTP client to a fake server on
 * loopback. In the latter the handler often picks its reply from a word in the request body, so
 * the user message steers the case, and the recorded requests show what was sent. Failures are
 * told apart by exception type and often by exact message, so a change of wording breaks these
 * tests too.
 */
#include <gtest/gtest.h>

#include "ai/AiErrors.h"
#include "ai/AiFailure.h"
#include "ai/FakeHttpServer.h"
#include "ai/OpenAiCompatProvider.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

// Ten seconds unless a test asks for less, as the time-out check does with 300 ms.
std::shared_ptr<const HttpClient> Client(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return std::make_shared<const HttpClient>(HttpClientOptions{timeout});
}

// The arguments are parsed here, so they must be valid JSON text, with {} for a call that takes
// none.
ToolCall Call(std::string id, std::string name, std::string args) {
    return {std::move(id), std::move(name), std::make_shared<const JsonDocument>(JsonDocument::Parse(std::move(args)))};
}

TEST(OpenAiCompatProviderTest, ValidatesTheBaseUrl) {
    // Trailing slashes are cut, however many: one here, two in the next line. Paths can then be
    // appended with a single slash.
    EXPECT_EQ(OpenAiCompatProvider::ValidateBaseUrl("http://127.0.0.1:11434/"), "http://127.0.0.1:11434");
    EXPECT_EQ(OpenAiCompatProvider::ValidateBaseUrl("https://h.example//"), "https://h.example");
    // The optional lets the list hold a missing URL beside an empty one. Both must be refused with
    // the same message, which then ends right after the colon and space.
    for (std::optional<std::string_view> bad :
         {std::optional<std::string_view>("ftp://h/x"), std::optional<std::string_view>("localhost:11434"),
          std::optional<std::string_view>(""), std::optional<std::string_view>()}) {
        try {
            OpenAiCompatProvider::ValidateBaseUrl(bad);
            ADD_FAILURE() << "accepted " << bad.value_or("(null)");
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.Message(), "Invalid AI base URL: " + std::string(bad.value_or("")));
        }
    }
}

TEST(OpenAiCompatProviderTest, RequestBodyKeepsTheMemberOrder) {
    AiMessage assistant = AiMessage::Assistant("");
    assistant.ToolCalls = std::vector<ToolCall>{Call("c1", "finish", R"({"summary":"x"})"), Call("c2", "x", "{}")};
    AiMessage withImage = AiMessage::User("look");
    withImage.ImagePngBase64 = "AAAA";
    const std::vector<AiMessage> messages = {AiMessage::System("s"), withImage, assistant, AiMessage::Tool("c1", "ok")};
    EXPECT_EQ(
        OpenAiCompatProvider::BuildRequestBody("m", messages, {}, false),
        R"({"model":"m","messages":[{"role":"system","content":"s"},)"
        R"({"role":"user","content":[{"type":"text","text":"look"},)"
        R"({"type":"image_url","image_url":{"url":"data:image/png;base64,AAAA"}}]},)"
        R"({"role":"assistant","content":"","tool_calls":[)"
        R"({"id":"c1","type":"function","function":{"name":"finish","arguments":"{\u0022summary\u0022:\u0022x\u0022}"}},)"
        R"({"id":"c2","type":"function","function":{"name":"x","arguments":"{}"}}]},)"
        R"({"role":"tool","tool_call_id":"c1","content":"ok"}],"stream":false})");
    std::vector<JsonDocument> tools;
    // The space after the first comma is deliberate input: the tool must appear in the body with
    // its source text unchanged, not written anew. The tools and tool_choice members are absent
    // from the body above, which was built without tools.
    tools.push_back(JsonDocument::Parse(R"({"type":"function", "function":{"name":"t"}})"));
    EXPECT_EQ(OpenAiCompatProvider::BuildRequestBody("m", {}, tools, false),
              R"({"model":"m","messages":[],"stream":false,"tools":[{"type":"function", "function":{"name":"t"}}],)"
              R"("tool_choice":"auto"})");
    AiMessage noArgs = AiMessage::Assistant("");
    // The null stands for a call without arguments. The parser can produce such a call, as the
    // next test shows, but it must not be sent back.
    noArgs.ToolCalls = std::vector<ToolCall>{{"c", "n", nullptr}};
    EXPECT_THROW(OpenAiCompatProvider::BuildRequestBody("m", {noArgs}, {}, false), InvalidOperationError);
}

TEST(OpenAiCompatProviderTest, ParsesRepliesStrictly) {
    const auto parse = [](std::string text) {
        return OpenAiCompatProvider::ParseOpenAiResponse(JsonDocument::Parse(std::move(text)));
    };
    // The calls differ in form: arguments as a string, arguments as an object without an id, no
    // name at all, and a null name without arguments.
    AiResponse r = parse(R"({"choices":[{"message":{"content":null,"reasoning":"r2","reasoning_content":"r1",
        "tool_calls":[{"id":"a","function":{"name":"create_layer","arguments":"{\"name\":\"x\"}"}},
                      {"function":{"name":"finish","arguments":{"summary":1.50}}},
                      {"id":"b","function":{"arguments":"{}"}},
                      {"id":"c","function":{"name":null}}]}}],
        "usage":{"prompt_tokens":12}})");
    EXPECT_FALSE(r.Content);
    // With both members present reasoning_content wins; reasoning counts when it stands alone, as
    // checked further down.
    EXPECT_EQ(r.Reasoning, "r1");
    // Four calls go in and three come out. The one with id b has no name member and is dropped,
    // while the null name of c is kept as an empty string, so c ends up at index 2.
    ASSERT_EQ(r.ToolCalls.size(), 3u);
    EXPECT_EQ(r.ToolCalls[0].Id, "a");
    EXPECT_EQ(r.ToolCalls[0].Arguments->Root().Find("name")->GetString(), "x");
    EXPECT_EQ(r.ToolCalls[1].Id, "");
    // An object given as is keeps its own copy, number text included.
    EXPECT_EQ(r.ToolCalls[1].Arguments->Source(), R"({"summary":1.50})");
    EXPECT_EQ(r.ToolCalls[2].Name, "");
    EXPECT_FALSE(r.ToolCalls[2].Arguments);
    // Counters that the reply leaves out read as zero. Without a usage object there is no usage
    // value at all.
    EXPECT_EQ(r.Usage, (AiUsage{12, 0, 0}));

    EXPECT_FALSE(parse(R"({"choices":[]})").Usage);
    EXPECT_EQ(parse(R"({"choices":[{"message":{"reasoning":"only"}}]})").Reasoning, "only");
    // An empty string is not a JSON document, so it fails instead of counting as no arguments.
    EXPECT_THROW(parse(R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"x","arguments":""}}]}}]})"),
                 JsonError);
    EXPECT_THROW(parse(R"({"choices":[3]})"), JsonError);
    EXPECT_THROW(parse(R"({"choices":[{"message":{"tool_calls":[{"id":5,"function":{"name":"x"}}]}}]})"), JsonError);
    // A count that is a number but not a whole one raises FormatError, unlike the wrong JSON types
    // above.
    EXPECT_THROW(parse(R"({"usage":{"total_tokens":1.5}})"), FormatError);
}

// A server that answers status 200 with an error instead of choices has
// failed, and says why in its own words.
TEST(OpenAiCompatProviderTest, AnErrorInASuccessfulReplyIsAFailure) {
    // The reason comes from error.message, or from error itself when that is a string. An object
    // without a message falls back to a fixed text.
    const struct {
        const char* Reply;
        const char* Reason;
    } cases[] = {
        {R"({"error":{"message":"model 'x' not found","type":"invalid_request_error"}})", "model 'x' not found"},
        {R"({"error":"context length exceeded"})", "context length exceeded"},
        {R"({"error":{"code":500}})", "unknown error"},
    };
    for (const auto& c : cases) {
        FakeHttpServer server([&](const RecordedRequest&) { return FakeReply::Json(c.Reply); });
        OpenAiCompatProvider provider(server.Url(), "", "m", Client());
        try {
            provider.Complete({AiMessage::User("hello")}, {}, {});
            ADD_FAILURE() << c.Reply << " was taken as an answer";
        } catch (const AiOperationError& e) {
            EXPECT_STREQ(e.what(), c.Reason);
        }
    }
    // An error beside the choices, or a null one, leaves the answer as it is.
    const auto parse = [](std::string text) {
        return OpenAiCompatProvider::ParseOpenAiResponse(JsonDocument::Parse(std::move(text)));
    };
    EXPECT_EQ(parse(R"({"error":null,"choices":[{"message":{"content":"hi"}}]})").Content, "hi");
    EXPECT_EQ(parse(R"({"error":"x","choices":[{"message":{"content":"hi"}}]})").Content, "hi");
}

TEST(OpenAiCompatProviderTest, CompletesAgainstAServer) {
    FakeHttpServer server([](const RecordedRequest&) {
        return FakeReply::Json(R"({"choices":[{"message":{"content":"hi"}}],"usage":{"prompt_tokens":3,)"
                               R"("completion_tokens":4,"total_tokens":7}})");
    });
    // The added slash must not double up in the request path, which is checked below.
    OpenAiCompatProvider keyed(server.Url() + "/", "k", "llama", Client());
    const AiResponse r = keyed.Complete({AiMessage::User("hello")}, {}, {});
    EXPECT_EQ(r.Content, "hi");
    EXPECT_EQ(r.Usage, (AiUsage{3, 4, 7}));
    OpenAiCompatProvider open(server.Url(), "", "llama", Client());
    open.Complete({AiMessage::User("hello")}, {}, {});

    // The server records a request before it answers, so both are in the list once the calls have
    // returned, in the order they were made.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer k");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].Body, R"({"model":"llama","messages":[{"role":"user","content":"hello"}],"stream":false})");
    // An empty key means that no header is sent, not one with an empty token.
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
}

TEST(OpenAiCompatProviderTest, RefusesToSendAKeyInTheClearToAnotherHost) {
    // The check is made on construction, before anything is sent. It takes all three conditions to
    // fail: plain http, a key and a host that is not local. Each line below lifts one of them.
    EXPECT_THROW(OpenAiCompatProvider("http://api.example.com", "k", "m", Client()), ArgumentError);
    EXPECT_NO_THROW(OpenAiCompatProvider("http://api.example.com", "", "m", Client()));
    EXPECT_NO_THROW(OpenAiCompatProvider("https://api.example.com", "k", "m", Client()));
    EXPECT_NO_THROW(OpenAiCompatProvider("http://localhost:1234", "k", "m", Client()));
}

TEST(OpenAiCompatProviderTest, CapsTheReplyAtSixteenMebibytes) {
    // Builds a valid reply of exactly the given size. The head is 50 bytes and the closing quote
    // and brace are 2, so a total of 16777216 needs 16777164 filler characters.
    const auto padded = [](size_t total) {
        const std::string head = R"({"choices":[{"message":{"content":"big"}}],"pad":")";
        return head + std::string(total - head.size() - 2, 'a') + "\"}";
    };
    // A fixed reply announces its size in a header, but a chunked one does not, so there the limit
    // can only be found by counting what arrives.
    for (const auto kind : {FakeReply::Mode::Fixed, FakeReply::Mode::Chunked}) {
        FakeHttpServer server([&](const RecordedRequest& req) {
            // The limit itself, 16777216 bytes, must still pass, and one byte more must fail. The
            // word in the user message selects which size is sent.
            FakeReply r =
                FakeReply::Json(padded(req.Body.find("exact") != std::string::npos ? (16u << 20) : (16u << 20) + 1));
            r.Kind = kind;
            return r;
        });
        OpenAiCompatProvider provider(server.Url(), "", "m", Client());
        EXPECT_EQ(provider.Complete({AiMessage::User("exact")}, {}, {}).Content, "big");
        try {
            provider.Complete({AiMessage::User("over")}, {}, {});
            ADD_FAILURE() << "no size failure";
        } catch (const AiOperationError& e) {
            EXPECT_STREQ(e.what(), "AI response exceeded maximum allowed size.");
        }
    }
}

TEST(OpenAiCompatProviderTest, TransportFailuresHaveTheirKinds) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort());
    OpenAiCompatProvider unreachable(closed, "", "m", Client());
    try {
        unreachable.Complete({}, {}, {});
        ADD_FAILURE();
    } catch (const HttpRequestError& e) {
        // No reply came, so there is no status to report; the failing server further down does
        // give one.
        EXPECT_FALSE(e.StatusCode());
        EXPECT_EQ(
            AiFailure::Describe(std::current_exception(), closed),
            "the endpoint could not be reached (" + AiFailure::HostText(closed) + ") \u2014 is the server running?");
    }

    FakeHttpServer statuses([](const RecordedRequest& req) {
        // The status is chosen by looking for 401 in the request body, which is why the loop below
        // sends the number as the user message.
        return FakeReply::Json(R"({"error":{"message":"no"}})", req.Body.find("401") != std::string::npos ? 401 : 500);
    });
    OpenAiCompatProvider failing(statuses.Url(), "secret-key", "m", Client());
    for (int status : {401, 500}) {
        try {
            failing.Complete({AiMessage::User(std::to_string(status))}, {}, {});
            ADD_FAILURE();
        } catch (const HttpRequestError& e) {
            EXPECT_EQ(e.StatusCode(), status);
            // The key went out with the request but must not turn up in the error text.
            EXPECT_EQ(std::string(e.what()).find("secret-key"), std::string::npos);
        }
    }

    // Serves both the time-out and the cancel check. Its connections stay open until the server is
    // destroyed at the end of the test.
    FakeHttpServer silent([](const RecordedRequest&) {
        FakeReply r;
        r.Kind = FakeReply::Mode::NeverAnswer;
        return r;
    });
    // No answer in time is no cancel: the error names the server's address
    // and nothing of the path.
    OpenAiCompatProvider slow(silent.Url() + "/v1", "", "m", Client(std::chrono::milliseconds(300)));
    try {
        slow.Complete({}, {}, {});
        ADD_FAILURE() << "no time-out";
    } catch (const HttpTimeoutError& e) {
        EXPECT_EQ(e.Address(), silent.Url());
        EXPECT_EQ(std::string(e.what()), "The service at " + silent.Url() + " did not answer in time.");
    }

    std::stop_source stop;
    OpenAiCompatProvider patient(silent.Url(), "", "m", Client());
    // The pause gives the call time to get under way, and 100 ms is far below this client's ten
    // seconds, so the stop comes before the time-out. The thread is declared after the stop source
    // it refers to, so it is joined before that source goes away.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    EXPECT_THROW(patient.Complete({}, {}, stop.get_token()), OperationCanceledError);
}

TEST(OpenAiCompatProviderTest, ListsModels) {
    FakeHttpServer server([](const RecordedRequest& req) {
        // The two listings differ in path and shape: names under models here, ids under data in
        // the next branch.
        if (req.Path() == "/api/tags")
            return FakeReply::Json(R"({"models":[{"name":"llava"},{"name":3},{"size":1},{"name":"qwen"}]})");
        if (req.Path() == "/v1/models") return FakeReply::Json(R"({"data":[{"id":"a"},{"id":""},{"x":1}]})");
        return FakeReply::Json("{}", 404);
    });
    // Entries whose name is a number or missing are skipped without failing the whole list.
    EXPECT_EQ(OpenAiCompatProvider::FetchOllamaModels(server.Url(), nullptr, {}),
              (std::vector<std::string>{"llava", "qwen"}));
    // An empty id is still a string and is kept; only the entry without one is left out.
    EXPECT_EQ(OpenAiCompatProvider::FetchOpenAiModels(server.Url() + "/", "k", nullptr, {}),
              (std::vector<std::string>{"a", ""}));
    // Index 1 is the second fetch, the one that was given a key.
    EXPECT_EQ(server.Requests()[1].Header("Authorization"), "Bearer k");
    EXPECT_THROW(OpenAiCompatProvider::FetchOllamaModels("nope", nullptr, {}), ArgumentError);
}

}  // namespace
}  // namespace zamo
