/*
 * Runs the OpenAI, Gemini and Ollama clients against a local HTTP server and checks both what they
 * send and what they make of the replies. Each server is given a handler that picks its reply from
 * the path, the method or marker words in the request, so a test steers the outcome through the
 * prompt or the model name. The server records requests in order of arrival, and the tests read
 * them back by index, which makes the order of the calls matter. Failures are compared by their
 * exact message text.
 */
#include <gtest/gtest.h>

#include "ai/AiErrors.h"
#include "ai/FakeHttpServer.h"
#include "ai/VisionServices.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/JsonWriter.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

// A few bytes are enough, since the tests compare payloads byte for byte. The three differ from
// each other, so a swapped image and mask or an echoed input would be noticed.
const std::vector<uint8_t> kImage = {0x89, 'P', 'N', 'G', 1, 2, 3};
const std::vector<uint8_t> kMask = {0x89, 'P', 'N', 'G', 9};
const std::vector<uint8_t> kResult = {0x89, 'P', 'N', 'G', 7, 7};

std::shared_ptr<const HttpClient> Client() { return std::make_shared<const HttpClient>(); }

// A call that succeeds yields "(no error)", so a missing exception shows up as a readable mismatch
// in the comparison.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<test::FormPart> Parts(const RecordedRequest& req) { return test::ParseMultipart(req); }

TEST(OpenAiVisionServiceTest, SendsTheFormAndDecodesTheImage) {
    FakeHttpServer server([](const RecordedRequest& req) {
        if (req.Path() == "/img.png") {
            FakeReply r;
            r.ContentType = "image/png";
            r.Body.assign(kResult.begin(), kResult.end());
            return r;
        }
        if (req.Body.find("by-url") != std::string::npos)
            return FakeReply::Json(R"({"data":[{"url":"http://127.0.0.1:)" +
                                   std::to_string(std::stoi(req.Header("Host").substr(10))) + R"(/img.png"}]})");
        return FakeReply::Json(R"({"data":[{"b64_json":")" + Base64Encode(kResult) + R"("}]})");
    });
    OpenAiVisionService service(Client());
    // The base URL may already end in "/v1/" or lack it; both calls must reach /v1/images/edits
    // without doubling the segment.
    EXPECT_EQ(service.EditImage(server.Url() + "/v1/", "k", kImage, kMask, "", "gpt-image-1", "1024x1024"), kResult);
    EXPECT_EQ(service.EditImage(server.Url(), "k", kImage, kMask, "by-url", "Default", "1536x1024"), kResult);

    const auto requests = server.Requests();
    // Two edits plus the download that the link in the second reply sets off.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Target, "/v1/images/edits");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer k");
    const auto parts = Parts(requests[0]);
    // Parts are checked by position, so adding or reordering a form field in the service means
    // changing the indices here.
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0].Disposition, R"(Content-Disposition: form-data; name="image"; filename="image.png")");
    EXPECT_EQ(parts[0].ContentType, "image/png");
    EXPECT_EQ(parts[0].Value, std::string(kImage.begin(), kImage.end()));
    EXPECT_EQ(parts[1].Disposition, R"(Content-Disposition: form-data; name="mask"; filename="mask.png")");
    // The first call passed an empty prompt, for which the service sends this default text.
    EXPECT_EQ(parts[2].Value,
              "seamlessly remove the foreground object and reconstruct the background texture and lighting");
    EXPECT_EQ(parts[2].ContentType, "text/plain; charset=utf-8");
    EXPECT_EQ(parts[3].Value, "1");
    EXPECT_EQ(parts[4].Value, "1024x1024");
    EXPECT_EQ(parts[5].Value, "b64_json");
    EXPECT_EQ(parts[6].Disposition, R"(Content-Disposition: form-data; name="model")");
    EXPECT_EQ(parts[6].Value, "gpt-image-1");
    // No model part for "Default"; the download goes without the key.
    EXPECT_EQ(requests[1].Target, "/v1/images/edits");
    EXPECT_EQ(Parts(requests[1]).size(), 6u);
    EXPECT_EQ(requests[2].Target, "/img.png");
    EXPECT_FALSE(requests[2].HasHeader("Authorization"));
}

TEST(OpenAiVisionServiceTest, FailuresHaveTheirTexts) {
    // The download path is tested first because that request carries no form to search. The other
    // replies depend on a word from the prompt, found anywhere in the multipart body.
    FakeHttpServer server([](const RecordedRequest& req) {
        const std::string& b = req.Body;
        if (req.Path() == "/gone.png") return FakeReply::Json("", 404);
        if (b.find("json-error") != std::string::npos)
            return FakeReply::Json(R"({"error":{"message":"bad size"}})", 400);
        if (b.find("text-error") != std::string::npos) return FakeReply::Json("upstream\nbroke", 500);
        if (b.find("empty") != std::string::npos) return FakeReply::Json(R"({"data":[]})");
        if (b.find("ftp") != std::string::npos) return FakeReply::Json(R"({"data":[{"url":"ftp://x/y.png"}]})");
        if (b.find("remote") != std::string::npos)
            return FakeReply::Json(R"({"data":[{"url":"http://10.0.0.5/y.png"}]})");
        if (b.find("gone") != std::string::npos)
            return FakeReply::Json(R"({"data":[{"url":"http://127.0.0.1:)" + req.Header("Host").substr(10) +
                                   R"(/gone.png"}]})");
        // Two ways to go one byte over the limit of 32 << 20 = 33554432: a declared length of
        // 33554433 with a tiny body, and a chunked body that really is that long. A check of the
        // length header alone would miss the second.
        FakeReply r;
        r.Kind = b.find("declared") != std::string::npos ? FakeReply::Mode::DeclareLength : FakeReply::Mode::Chunked;
        r.DeclaredLength = (32u << 20) + 1;
        r.Body = r.Kind == FakeReply::Mode::Chunked ? std::string((32u << 20) + 1, 'x') : std::string("{}");
        return r;
    });
    OpenAiVisionService service(Client());
    const auto edit = [&](const char* prompt) {
        return ErrorOf([&] { service.EditImage(server.Url(), "k", kImage, kMask, prompt, std::nullopt, "1024x1024"); });
    };
    // The message comes from the JSON error object if there is one, otherwise from the raw body,
    // with its line break turned into a space.
    EXPECT_EQ(edit("json-error"), "OpenAI error (BadRequest): bad size");
    EXPECT_EQ(edit("text-error"), "OpenAI error (InternalServerError): upstream broke");
    EXPECT_EQ(edit("empty"), "OpenAI API returned no image data.");
    EXPECT_EQ(edit("ftp"), "Failed to extract image payload from OpenAI API response.");
    // A server may not send the client to another machine over plain http.
    EXPECT_EQ(edit("remote"), "Failed to extract image payload from OpenAI API response.");
    // This link points back at the server that sent it, so it is followed, and the 404 is reported
    // as a failed download rather than as a missing payload.
    EXPECT_EQ(edit("gone"), "OpenAI image download failed (NotFound).");
    EXPECT_EQ(edit("declared"), "Provider response exceeds the 33554432-byte limit.");
    EXPECT_EQ(edit("chunked"), "Provider response exceeds the 33554432-byte limit.");

    struct Bad {
        std::string_view Url, Key;
        std::vector<uint8_t> Image, Mask;
        const char *Message, *Param;
    };
    // Each row spoils one argument and leaves the others usable, so the reported parameter can
    // only be the spoilt one. The first row shows that a URL of blanks counts as empty.
    const Bad bad[] = {
        {" ", "k", kImage, kMask, "Base URL must not be empty.", "baseUrl"},
        {"http://h", "", kImage, kMask, "API key must not be empty.", "apiKey"},
        {"http://h", "k", {}, kMask, "Image payload must not be empty.", "imagePngBytes"},
        {"http://h", "k", kImage, {}, "Mask payload must not be empty.", "maskPngBytes"},
        {"ftp://h", "k", kImage, kMask, "Base URL must use http or https.", "baseUrl"},
    };
    for (const Bad& b : bad) {
        try {
            service.EditImage(b.Url, b.Key, b.Image, b.Mask, "", std::nullopt, "1024x1024");
            // Without this a call that returns normally would pass unnoticed. An exception of
            // another type, such as a network error, is not caught here and fails the test too.
            ADD_FAILURE() << b.Message;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.Message(), b.Message);
            EXPECT_EQ(e.ParamName(), b.Param);
        }
    }
}

TEST(OpenAiVisionServiceTest, ListsModels) {
    FakeHttpServer server(
        [](const RecordedRequest&) { return FakeReply::Json(R"({"data":[{"id":"gpt-image-1"},{"id":""},{}]})"); });
    OpenAiVisionService service(Client());
    // Entries with an empty or absent id are left out of the list.
    EXPECT_EQ(service.ListModels(server.Url() + "/v1/", "k"), (std::vector<std::string>{"gpt-image-1"}));
    EXPECT_EQ(server.Requests()[0].Target, "/v1/models");
}

TEST(GeminiVisionServiceTest, EditsThroughGenerateContentWithTheKeyInAHeader) {
    // Listing is the only GET. For an edit the handler reads the prompt from the first part of the
    // first content entry, so the request must keep that layout or the markers are not found.
    FakeHttpServer server([](const RecordedRequest& req) {
        if (req.Method == "GET")
            return FakeReply::Json(R"({"models":[{"name":"models/gemini-2.0-flash"},{"name":"plain"},{"name":null}]})");
        const JsonValue body = ParseJson(req.Body);
        const std::string text = body.Find("contents")->Items()[0].Find("parts")->Items()[0].Find("text")->GetString();
        if (text.find("TEXTONLY") != std::string::npos)
            return FakeReply::Json(R"({"candidates":[{"content":{"parts":[{"text":"sorry"}]}}]})");
        if (text.find("FAIL") != std::string::npos) return FakeReply::Json(R"({"error":{"message":"quota"}})", 429);
        // A text part comes before the image, so the service has to look past the first part. The
        // reply spells the member inlineData, while the request sends inline_data.
        return FakeReply::Json(R"({"candidates":[{"content":{"parts":[{"text":"x"},{"inlineData":{"data":")" +
                               Base64Encode(kResult) + R"("}}]}}]})");
    });
    GeminiVisionService service(Client(), server.Url());
    // The slash in the key and the space in the model name would both disturb a URL: the key has
    // to travel in a header, and the space has to arrive as %20.
    EXPECT_EQ(service.GenerateVisionEdit("se/cret", kImage, kMask, "", "gemini 2"), kResult);
    // An answer without an image is not an error; it comes back as an empty optional.
    EXPECT_EQ(service.GenerateVisionEdit("k", kImage, kMask, "TEXTONLY", "m"), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { service.GenerateVisionEdit("k", kImage, kMask, "FAIL", "m"); }),
              "Gemini error (TooManyRequests): quota");
    // The "models/" prefix is cut off where present. A null name becomes an empty string here,
    // whereas the OpenAI list drops entries without an id.
    EXPECT_EQ(service.ListModels("k"), (std::vector<std::string>{"gemini-2.0-flash", "plain", ""}));

    const auto requests = server.Requests();
    EXPECT_EQ(requests[0].Target, "/v1beta/models/gemini%202:generateContent");
    EXPECT_EQ(requests[0].Header("x-goog-api-key"), "se/cret");
    EXPECT_EQ(requests[0].Target.find("cret"), std::string::npos);
    const JsonValue body = ParseJson(requests[0].Body);
    const auto& parts = body.Find("contents")->Items()[0].Find("parts")->Items();
    // The order is prompt, image, mask. The prompt given was empty, so the text is the service's
    // own instruction.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(parts[0].Find("text")->GetString().starts_with("Remove the region identified by the white area"));
    EXPECT_EQ(parts[1].Find("inline_data")->Find("mime_type")->GetString(), "image/png");
    EXPECT_EQ(parts[1].Find("inline_data")->Find("data")->GetString(), Base64Encode(kImage));
    EXPECT_EQ(parts[2].Find("inline_data")->Find("data")->GetString(), Base64Encode(kMask));
    EXPECT_EQ(ToJsonText(*body.Find("generationConfig")), R"({"responseModalities":["TEXT","IMAGE"]})");
    // Index 3, since the three edits above came first, the failed one included.
    EXPECT_EQ(requests[3].Target, "/v1beta/models");
    EXPECT_THROW(service.ListModels(" "), ArgumentError);
}

TEST(OllamaVisionServiceTest, AsksOneQuestion) {
    FakeHttpServer server([](const RecordedRequest& req) {
        // The markers are model names in this test, as the body carries the model as well as the
        // prompt.
        if (req.Body.find("broken") != std::string::npos) return FakeReply::Json("model not found", 404);
        if (req.Body.find("silent") != std::string::npos) return FakeReply::Json(R"({"done":true})");
        return FakeReply::Json(R"({"response":"grass"})");
    });
    OllamaVisionService service(Client());
    // The trailing slash of the base URL must not end up doubled in the request path.
    EXPECT_EQ(service.QueryVision(server.Url() + "/", "llava", kImage, "what?"), "grass");
    EXPECT_EQ(server.Requests()[0].Target, "/api/generate");
    // Comparing the whole body pins the member order, the plain Base64 without a data prefix, and
    // "stream":false, which asks for the answer as a single JSON object.
    EXPECT_EQ(server.Requests()[0].Body,
              R"({"model":"llava","prompt":"what?","images":[")" + Base64Encode(kImage) + R"("],"stream":false})");
    // A reply without a "response" member gives an empty string instead of an exception, and an
    // absent prompt is sent as null rather than left out.
    EXPECT_EQ(service.QueryVision(server.Url(), "silent", kImage, std::nullopt), "");
    EXPECT_NE(server.Requests()[1].Body.find(R"("prompt":null)"), std::string::npos);
    EXPECT_EQ(ErrorOf([&] { service.QueryVision(server.Url(), "broken", kImage, "q"); }),
              "Ollama API error (NotFound): model not found");
    EXPECT_EQ(ErrorOf([&] { service.QueryVision(server.Url(), " ", kImage, "q"); }), "Model name must not be empty.");
}

}  // namespace
}  // namespace zamo
