// The AI fill service over a real document: the checks in their order, the
// local methods' texts and undo steps, and the ComfyUI, OpenAI and Gemini
// roads against loopback servers of the test's own.
#include <gtest/gtest.h>

#include <regex>

#include "ai/ComfyManager.h"
#include "ai/FakeHttpServer.h"
#include "ai/VisionServices.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "engine/Engine.h"
#include "io/ImageCodecs.h"
#include "io/png/Crc32.h"
#include "shell/ai/AiPixelService.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;
// Width and height differ, so code that swaps them gives other pixels or sizes and fails.
constexpr uint32_t W = 64, H = 48;
// Ground and Fill differ in each colour channel and are both opaque, so one exact comparison tells
// whether a pixel was kept or replaced.
constexpr Rgba Ground{90, 120, 150, 255};
constexpr Rgba Fill{10, 200, 30, 255};

// Encodes an image of one colour. The bytes are returned as a string because reply bodies are
// strings; building it from iterators keeps the zero bytes inside.
std::string PngOf(uint32_t w, uint32_t h, Rgba c) {
    std::vector<uint8_t> px(size_t{w} * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + int64_t(i));
    const auto png = ImageCodecs::EncodePng(px, int32_t(w), int32_t(h));
    return {png.begin(), png.end()};
}

// A PNG whose header declares 60000 x 60000 pixels and holds none.
std::string HugePngHeader() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Writes one PNG chunk: length, type, data and checksum. The length counts the data without
    // the type, while the checksum covers both.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        // Writes the most significant byte first, as PNG requires: a length of 13 becomes 00 00 00
        // 0D.
        for (int s = 24; s >= 0; s -= 8) png.push_back(char((data.size() >> s) & 0xFF));
        const std::string body = type + data;
        // The caller supplies the starting value of all ones and the final inversion. With a wrong
        // checksum a decoder could reject the file as damaged before looking at its size.
        const uint32_t crc =
            ~Crc32::Append(0xFFFFFFFFu, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        png += body;
        for (int s = 24; s >= 0; s -= 8) png.push_back(char((crc >> s) & 0xFF));
    };
    // The explicit count is needed because the data contains zero bytes; without it the string
    // would end at the first one.
    chunk("IHDR", std::string("\x00\x00\xEA\x60\x00\x00\xEA\x60\x08\x06\x00\x00\x00", 13));
    chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    return png;
}

RgbaImage Decoded(const std::string& bytes) {
    return ImageCodecs::LoadRgba(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "png");
}

// Gives each test a document with one painted layer and a service to fill it. The dispatcher,
// translations, language and engines come from the base fixture; the document and the service are
// held here.
class AiPixelServiceTest : public ToolsViewModelTest {
protected:
    // The language is set first because the tests compare whole message texts. Each pixel of the
    // layer starts as Ground, so any change stands out.
    void SetUp() override {
        language_.Show("en");
        engine_ = engines_.OpenEmpty(W, H);
        for (int32_t y = 0; y < int32_t(H); ++y)
            for (int32_t x = 0; x < int32_t(W); ++x) L().SetPixel(x, y, Ground);
    }
    Layer& L() const { return *engine_->Engine().GetDocument().Layers[0]; }
    const auto& Hist() const { return engine_->Engine().GetDocument().History; }

    // Runs one fill to its end and returns its result. Points are the centres of a brush stroke
    // with the given radius; with nullopt the region comes from the selection mask. The request is
    // taken by value, so a test can change one field of its own copy and run again.
    AiPixelResult Run(AiPixelRequest request, std::optional<Points> points = Points{{20, 20}}, float radius = 3,
                      std::stop_source* stop = nullptr) {
        std::stop_source own;
        Task<AiPixelResult> run = service_->RunInpaintAsync(engine_, std::move(request), std::move(points), radius,
                                                            (stop ? *stop : own).get_token());
        // The task needs the UI dispatcher to finish, so the dispatcher is pumped here; blocking
        // on the result instead would leave its work waiting.
        EXPECT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
        return run.Result();
    }
    // The clients of the service, with a ComfyUI poll that does not wait a
    // second between history requests.
    void MakeService(const std::string& geminiRoot = "http://127.0.0.1:1",
                     HttpClientOptions geminiHttp = HttpClientOptions{}) {
        // Replaces the default service with one whose clients are set up for loopback servers. A
        // test that passes no Gemini address must not use the Gemini method, as the default
        // address is just a placeholder.
        AiPixelClients clients;
        ComfyManager::Options options;
        options.Http = std::make_shared<HttpClient>();
        options.PollDelay = std::chrono::milliseconds(5);
        clients.Comfy = std::make_shared<ComfyManager>(options);
        clients.Gemini = std::make_shared<GeminiVisionService>(std::make_shared<HttpClient>(geminiHttp), geminiRoot);
        service_ = std::make_unique<AiPixelService>(ui_, i18n_, std::move(clients));
    }

    std::shared_ptr<EngineService> engine_;
    // Built without clients of its own, which is enough for the local methods; tests that talk to
    // a server call MakeService first.
    std::unique_ptr<AiPixelService> service_ = std::make_unique<AiPixelService>(ui_, i18n_);
};

TEST_F(AiPixelServiceTest, ChecksComeInTheirOrder) {
    AiPixelRequest request;
    // The value 9 is no supported method, yet the first two runs complain about the region: the
    // region is checked before the method.
    request.Method = static_cast<InpaintMethod>(9);
    EXPECT_EQ(Run(request, std::nullopt).Message, "AI Inpaint: no masked region - make a selection first");
    EXPECT_EQ(Run(request, Points{}).Message, "AI Inpaint: no masked region - make a selection first");
    // The default stroke supplies a region, so the check of the method is reached now. This
    // failure is read from Error, not from Message.
    const AiPixelResult unsupported = Run(request);
    EXPECT_FALSE(unsupported.Applied);
    EXPECT_EQ(unsupported.Error, "Unsupported inpaint method: 9");
    request.Method = InpaintMethod::Annular;
    std::vector<uint8_t> selection(W * H, 0);
    // Marks the pixel at (5, 5), index 5 * 64 + 5 = 325. The selection gives a valid region
    // without a stroke, which leaves the rule for Annular as the one that fails.
    selection[5 * W + 5] = 255;
    engine_->SetSelectionMask(selection);
    EXPECT_EQ(Run(request, std::nullopt).Message, "Annular Healing can only be used on Spot Removal brush strokes.");
}

TEST_F(AiPixelServiceTest, LocalFillsAreOneLabelledStepAndASoftSelectionBlendsByItsValue) {
    language_.Show("tr");
    // One red pixel in an even area: all its neighbours are Ground, so a fill drawn from them must
    // give exactly Ground.
    L().SetPixel(20, 20, {250, 0, 0, 255});
    // The count before the run is also the index of the entry the run adds, which the checks below
    // use.
    const int32_t entries = Hist().EntryCount();
    AiPixelRequest request;
    request.HistoryDescription = "Leke";
    AiPixelResult result = Run(request);
    EXPECT_TRUE(result.Applied);
    EXPECT_EQ(result.Message, "Inpaint (PatchMatch Content-Aware) başarıyla uygulandı");
    EXPECT_EQ(result.Error, std::nullopt);
    EXPECT_EQ(L().GetPixel(20, 20), Ground);
    ASSERT_EQ(Hist().EntryCount(), entries + 1);
    EXPECT_EQ(Hist().EntryDescription(entries), "Leke");

    // A selection value of 1 takes 1/255 of the fill.
    L().SetPixel(30, 30, {250, 0, 0, 255});
    std::vector<uint8_t> selection(W * H, 0);
    selection[30 * W + 30] = 1;
    engine_->SetSelectionMask(selection);
    // A description of blanks counts as none, so the entry gets the default label "AI Inpaint",
    // which stays English although the message is Turkish.
    request.HistoryDescription = " ";
    request.Method = InpaintMethod::Telea;
    result = Run(request, std::nullopt);
    EXPECT_EQ(result.Message, "Inpaint (Telea Fast Marching) başarıyla uygulandı");
    // Weights the old value by 254 and the fill by 1, with 127 added for rounding. Red gives (250
    // * 254 + 90 + 127) / 255 = 249, green 0 and blue 1.
    const auto blend = [](int before, int fill) { return uint8_t((before * 254 + fill + 127) / 255); };
    EXPECT_EQ(L().GetPixel(30, 30), (Rgba{blend(250, 90), blend(0, 120), blend(0, 150), 255}));
    EXPECT_EQ(Hist().EntryDescription(entries + 1), "AI Inpaint");
}

TEST_F(AiPixelServiceTest, ComfyUiFillUploadsImageAndMaskAndResamplesTheResult) {
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> uploads;  // name, bytes
    // Plays the whole ComfyUI exchange: readiness, two uploads, a queued prompt, its history, and
    // the image for any other path. The id in the prompt reply must match the history path, or the
    // client would poll for another job.
    FakeHttpServer comfy([&](const RecordedRequest& req) {
        if (req.Path() == "/system_stats") return FakeReply::Json("{}");
        if (req.Path() == "/upload/image") {
            std::string name, bytes;
            for (const FormPart& part : ParseMultipart(req))
                if (part.Disposition.find("name=\"image\"") != std::string::npos) {
                    // Skips the 10 characters of the filename prefix, so the name runs from there
                    // to the closing quote.
                    const auto at = part.Disposition.find("filename=\"") + 10;
                    name = part.Disposition.substr(at, part.Disposition.find('"', at) - at);
                    bytes = part.Value;
                }
            const std::lock_guard guard(lock);
            uploads.emplace_back(name, bytes);
            return FakeReply::Json(R"({"name":"x"})");
        }
        if (req.Path() == "/prompt") return FakeReply::Json(R"({"prompt_id":"p1"})");
        if (req.Path() == "/history/p1")
            return FakeReply::Json(R"({"p1":{"outputs":{"11":{"images":[{"filename":"o.png","subfolder":""}]}}}})");
        FakeReply image;
        image.ContentType = "image/png";
        // Half the canvas size, 32 x 24, so the service must scale the reply up before it can copy
        // pixels from it.
        image.Body = PngOf(W / 2, H / 2, Fill);
        return image;
    });
    MakeService();
    AiPixelRequest request;
    request.Method = InpaintMethod::AiComfy;
    request.ComfyUrl = comfy.Url();
    request.Model = "sd15.safetensors";
    const AiPixelResult result = Run(request, Points{{20, 20}}, 3);
    EXPECT_EQ(result.Message, "AI Inpaint: applied successfully with ComfyUI.");
    EXPECT_EQ(L().GetPixel(20, 20), Fill);
    // This pixel is 4 to the right of the centre and outside the radius of 3. The reply is Fill
    // everywhere, so Ground here shows that the mask limits what is written.
    EXPECT_EQ(L().GetPixel(24, 20), Ground);

    // Asserted before indexing. The image is uploaded first and the mask second, and the checks
    // below rely on that order.
    ASSERT_EQ(uploads.size(), 2u);
    const std::regex name("^durv_(in|mask)_[0-9a-f]+\\.png$");
    EXPECT_TRUE(std::regex_match(uploads[0].first, name)) << uploads[0].first;
    EXPECT_EQ(uploads[1].first.rfind("durv_mask_", 0), 0u);
    const RgbaImage mask = Decoded(uploads[1].second);
    ASSERT_EQ(mask.Width, int32_t(W));
    // The mask has the size of the canvas, so canvas coordinates index it directly. White marks
    // the hole and black the part to keep, both opaque.
    const auto maskAt = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &mask.Rgba[(size_t{y} * W + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(maskAt(20, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(maskAt(0, 0), (Rgba{0, 0, 0, 255}));

    request.Model.clear();
    EXPECT_EQ(Run(request).Message, "ComfyUI error: Please choose a ComfyUI model.");
    // The model is still empty here, but the message is about the server: readiness is checked
    // before the model.
    request.ComfyUrl = "http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort());
    EXPECT_EQ(Run(request).Message, "ComfyUI error: ComfyUI server is not ready: Disconnected");
}

TEST_F(AiPixelServiceTest, OpenAiGetsOnlyTheRegionAroundTheHoleWithATransparentMask) {
    std::vector<RecordedRequest> seen;
    FakeHttpServer openAi([&](const RecordedRequest&) {
        return FakeReply::Json(R"({"data":[{"b64_json":")" +
                               Base64Encode(std::span(reinterpret_cast<const uint8_t*>(PngOf(8, 8, Fill).data()),
                                                      PngOf(8, 8, Fill).size())) +
                               R"("}]})");
    });
    MakeService();
    AiPixelRequest request;
    request.Method = InpaintMethod::AiOpenAi;
    request.OpenAiBaseUrl = openAi.Url() + "/v1";
    EXPECT_EQ(Run(request).Message, "OpenAI error: the OpenAI API key is empty.");
    // An empty key must be caught locally, before any request goes out.
    EXPECT_TRUE(openAi.Requests().empty());

    request.OpenAiApiKey = "sk-test";
    // The 8 x 8 reply is scaled to the crop, and the pixels of the hole are taken from it.
    EXPECT_EQ(Run(request, Points{{1, 1}}, 1).Message, "AI Inpaint: applied successfully with OpenAI Cloud.");
    ASSERT_EQ(openAi.Requests().size(), 1u);
    // A hole at (0..2, 0..2) pads by 32 and ends at 40: a 40 x 40 crop.
    std::string size;
    for (const FormPart& part : ParseMultipart(openAi.Requests()[0])) {
        if (part.Disposition.find("name=\"size\"") != std::string::npos) size = part.Value;
        if (part.Disposition.find("name=\"mask\"") != std::string::npos) {
            const RgbaImage mask = Decoded(part.Value);
            EXPECT_EQ(mask.Width, 40);
            EXPECT_EQ(mask.Height, 40);
            // Looks at the alpha byte, the fourth of each pixel. Transparent marks the part to
            // repaint and opaque the part to keep, unlike the black and white mask sent to
            // ComfyUI.
            EXPECT_EQ(mask.Rgba[(1 * 40 + 1) * 4 + 3], 0);
            EXPECT_EQ(mask.Rgba[(30 * 40 + 30) * 4 + 3], 255);
        }
    }
    EXPECT_EQ(size, "1024x1024");
    EXPECT_EQ(L().GetPixel(1, 1), Fill);
    // Inside the 40 x 40 crop that was sent, but outside the hole, so it must keep its colour.
    EXPECT_EQ(L().GetPixel(30, 30), Ground);
}

TEST_F(AiPixelServiceTest, ServerRepliesThatAreNoUsableImageFailInWords) {
    std::string body;
    // The handler reads body by reference, so each assignment below sets the reply to the next
    // run.
    FakeHttpServer gemini([&](const RecordedRequest&) { return FakeReply::Json(body); });
    MakeService(gemini.Url());
    AiPixelRequest request;
    request.Method = InpaintMethod::AiGemini;
    request.GeminiApiKey = "g-key";
    body = R"({"candidates":[{"content":{"parts":[{"text":"I cannot draw."}]}}]})";
    EXPECT_EQ(Run(request).Message,
              "Gemini error: The 'gemini-2.0-flash' model returned no image pixels. (Note: for image generation you "
              "can choose an Imagen-3 model, or OpenAI / ComfyUI / local LaMa)");
    // Wraps bytes as inline image data in a well-formed reply, so that the failure comes from the
    // bytes and not from the JSON.
    const auto inline_ = [](const std::string& bytes) {
        return R"({"candidates":[{"content":{"parts":[{"inline_data":{"mime_type":"image/png","data":")" +
               Base64Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) + R"("}}]}}]})";
    };
    body = inline_("not an image at all");
    EXPECT_EQ(Run(request).Message, "Gemini error: the server's reply is not an image.");
    // The header alone must be enough to refuse: at four bytes a pixel, 60000 x 60000 would take
    // 14.4 billion bytes.
    body = inline_(HugePngHeader());
    EXPECT_EQ(Run(request).Message, "Gemini error: the server's image is too large (60000 × 60000).");
    EXPECT_EQ(L().GetPixel(20, 20), Ground);
}

// No answer in time is a failure naming the server, not a cancel.
TEST_F(AiPixelServiceTest, AServerThatNeverAnswersIsNamedAndTheLayerStays) {
    FakeHttpServer silent([](const RecordedRequest&) {
        FakeReply r;
        r.Kind = FakeReply::Mode::NeverAnswer;
        return r;
    });
    // A time limit of 300 milliseconds keeps the test short, as the server holds the request open
    // without replying.
    MakeService(silent.Url(), HttpClientOptions{std::chrono::milliseconds(300)});
    AiPixelRequest request;
    request.Method = InpaintMethod::AiGemini;
    request.GeminiApiKey = "g-key";
    // A copy of the bytes, not a reference, so that it still holds the old state after the run.
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const AiPixelResult result = Run(request);
    EXPECT_FALSE(result.Applied);
    EXPECT_EQ(result.Message, "Gemini error: the service at " + silent.Url() + " did not answer in time.");
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

// A server that is not running, or that drops the connection midway, is
// named with the sentence the assistant uses, in the user's language; the
// HTTP library's English words reached the status line as they were.
TEST_F(AiPixelServiceTest, AServerNotRunningOrGoneMidwayIsNamedInTheUsersLanguage) {
    FakeHttpServer dropping([](const RecordedRequest& r) {
        // Readiness must succeed, or the run would end with the "not ready" message and never
        // reach the broken reply.
        if (r.Path() == "/system_stats") return FakeReply::Json("{}");
        FakeReply cut = FakeReply::Json("{}");
        cut.Kind = FakeReply::Mode::DeclareLength;
        // Promises 4096 bytes while the body has 2, so the client sees the connection end in the
        // middle of the reply.
        cut.DeclaredLength = 4096;
        return cut;
    });
    MakeService();
    language_.Show("de");
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    const auto host = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    AiPixelRequest comfy;
    comfy.Method = InpaintMethod::AiComfy;
    comfy.ComfyUrl = dropping.Url();
    comfy.Model = "m";
    EXPECT_EQ(Run(comfy).Message, "ComfyUI-Fehler: der Endpunkt ist nicht erreichbar (" + host(dropping.Port()) +
                                      ") \xE2\x80\x94 l\xC3\xA4uft der Server?");
    AiPixelRequest openAi;
    openAi.Method = InpaintMethod::AiOpenAi;
    openAi.OpenAiApiKey = "sk-test";
    const int closed = FakeHttpServer::ClosedPort();
    openAi.OpenAiBaseUrl = "http://" + host(closed) + "/v1";
    // The host and port are taken from the base URL, without the scheme and the "/v1" path.
    EXPECT_EQ(Run(openAi).Message, "OpenAI-Fehler: der Endpunkt ist nicht erreichbar (" + host(closed) +
                                       ") \xE2\x80\x94 l\xC3\xA4uft der Server?");
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

TEST_F(AiPixelServiceTest, CancellingDuringASlowServerLeavesTheLayer) {
    FakeHttpServer slow([](const RecordedRequest&) {
        FakeReply r;
        r.Kind = FakeReply::Mode::NeverAnswer;
        return r;
    });
    MakeService();
    AiPixelRequest request;
    request.Method = InpaintMethod::AiComfy;
    request.ComfyUrl = slow.Url();
    request.Model = "m";
    std::stop_source stop;
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    // Started directly and not through Run, because the test has to act while the task is still
    // going.
    Task<AiPixelResult> run = service_->RunInpaintAsync(engine_, request, Points{{20, 20}}, 3, stop.get_token());
    // The dispatcher has nothing to run while the request hangs: wait here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the server has recorded a request, so the stop arrives during the exchange and
    // not before it. The deadline keeps a run that sends nothing from hanging the test.
    while (slow.Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(slow.Requests().empty());
    stop.request_stop();
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    // A cancel by the user leaves as an exception, while a server that times out gives a result
    // with a message; callers must handle both.
    EXPECT_THROW(run.Result(), OperationCanceledError);
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

TEST_F(AiPixelServiceTest, SelectionAnalysisAsksAboutTheObjectAndItsSurroundings) {
    std::mutex lock;
    std::vector<std::string> prompts;
    std::vector<RgbaImage> images;
    // Answers two questions, told apart by the word "texture" in the prompt, and keeps each prompt
    // and image at the same index. The lock keeps the two lists in step if requests overlap.
    FakeHttpServer ollama([&](const RecordedRequest& req) {
        const JsonDocument doc = JsonDocument::Parse(req.Body);
        const std::string prompt = doc.Root().Find("prompt")->GetString();
        const auto png = Base64Decode(doc.Root().Find("images")->Items()[0].GetString());
        const std::lock_guard guard(lock);
        prompts.push_back(prompt);
        images.push_back(ImageCodecs::LoadRgba(*png, "png"));
        return FakeReply::Json(prompt.find("texture") != std::string::npos ? R"({"response":"grey granite"})"
                                                                           : R"({"response":"red ball"})");
    });
    // A layer moved left past the canvas: the analysis reads the canvas
    // frame, never the layer's pixels past their end.
    L().OffsetX = -8;
    std::vector<uint8_t> selection(W * H, 0);
    // Selects x 30 to 35 and y 20 to 23. Grown by 16, that is x 14 to 51 and y 4 to 39, which
    // gives the 38 x 36 expected below.
    for (uint32_t y = 20; y < 24; ++y)
        for (uint32_t x = 30; x < 36; ++x) selection[y * W + x] = 255;
    engine_->SetSelectionMask(selection);
    auto run = service_->AnalyzeSelectionAsync(engine_, ollama.Url(), "llava", {});
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    // The surroundings come first and the object second, whichever request arrived first.
    EXPECT_EQ(run.Result(), (std::pair<std::string, std::string>{"grey granite", "red ball"}));
    ASSERT_EQ(images.size(), 2u);
    // The box grown by 16 on every side: 38 x 36; in the holed image the
    // object is painted out, opaque, and the rest is the object image's.
    for (const RgbaImage& image : images) {
        EXPECT_EQ(image.Width, 38);
        EXPECT_EQ(image.Height, 36);
    }
    // The order of the two requests is not fixed, so the prompt decides which image is which.
    const bool subjectFirst = prompts[0].find("texture") == std::string::npos;
    const RgbaImage& object = images[subjectFirst ? 0 : 1];
    const RgbaImage& holed = images[subjectFirst ? 1 : 0];
    // Column 16, row 18 of the crop is canvas (30, 22), inside the object. Its alpha must be 255:
    // the object is painted over, not cut out.
    EXPECT_EQ(holed.Rgba[(size_t{18} * 38 + 16) * 4 + 3], 255);
    // Compares the top row, 38 pixels of 4 bytes. It lies above the object, so both images must
    // agree there.
    EXPECT_TRUE(std::equal(holed.Rgba.begin(), holed.Rgba.begin() + 4 * 38, object.Rgba.begin()));

    // A selection no value of which is above 128 asks nothing.
    std::fill(selection.begin(), selection.end(), 128);
    engine_->SetSelectionMask(selection);
    auto faint = service_->AnalyzeSelectionAsync(engine_, ollama.Url(), "llava", {});
    ASSERT_TRUE(ui_.RunUntil([&] { return faint.IsCompleted(); }));
    EXPECT_EQ(faint.Result(), (std::pair<std::string, std::string>{}));
    // Still the two requests of the first analysis, so the faint selection sent none.
    EXPECT_EQ(ollama.Requests().size(), 2u);
}

TEST(AiPixelRegionTest, RegionSizeAndResampling) {
    std::vector<uint8_t> hole(1000 * 1000, 0);
    hole[0] = 1;
    // A hole of one pixel at the corner plus 32 of padding reaches 33, and the region ends at 40,
    // a multiple of 8. Without a hole, as in the next check, the region is the image cut down to
    // such multiples: 30 x 20 gives 24 x 16.
    EXPECT_EQ(AiPixelService::ComputeHoleRoi(hole, 1000, 1000), (AiPixelService::Roi{0, 0, 40, 40}));
    EXPECT_EQ(AiPixelService::ComputeHoleRoi(std::vector<uint8_t>(30 * 20, 0), 30, 20),
              (AiPixelService::Roi{0, 0, 24, 16}));
    const std::pair<uint32_t, const char*> sizes[] = {
        {1300, "1024x1024"}, {1301, "1536x1024"}, {770, "1024x1024"}, {769, "1024x1536"}};
    // The height is 1000, so the width sets the ratio. Up to 1.3 counts as square and 1.301 is
    // wide; on the other side the limit is 1 / 1.3, about 0.7692, so 770 is square and 769 is
    // tall.
    for (const auto& [w, size] : sizes) EXPECT_EQ(AiPixelService::PickOpenAiSize(w, 1000), size) << w;
    // 2 x 1 to 4 x 2, nearest neighbour.
    const std::vector<uint8_t> two{1, 2, 3, 4, 5, 6, 7, 8};
    // Target columns 0 and 1 read source column 0, and 2 and 3 read column 1; both target rows
    // read the single source row. Pixels are copied whole, with no mixing of values.
    const std::vector<uint8_t> up = AiPixelService::ResampleRgba(two, 2, 1, 4, 2);
    EXPECT_EQ(up, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8,
                                        1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace zamo::test
