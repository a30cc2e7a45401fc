/*
 * Exercises the client for ComfyUI and Ollama, from the workflow text it builds to the images and
 * answers it gets back, with local servers in place of the real ones. Most handlers capture their
 * reply and status by reference, so a test sets those variables and then makes the next call.
 * Failures are compared by their full message, because that is what tells the causes apart. The
 * round trip test joins the single steps: upload image and mask, submit the graph, poll the
 * history, fetch the picture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "ai/AiErrors.h"
#include "ai/ComfyManager.h"
#include "ai/FakeHttpServer.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "io/ImageCodecs.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

// Runs the function and returns the message of what it threw. If nothing was thrown, the fixed
// text takes its place, so a missing error shows up as an ordinary mismatch in the comparison.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The delay between polls is cut to a few milliseconds so that tests which run out of attempts
// stay quick. The client's own limit of ten seconds is far above what a local server needs.
ComfyManager Manager(std::chrono::milliseconds delay = std::chrono::milliseconds(5)) {
    ComfyManager::Options options;
    options.PollDelay = delay;
    options.Http = std::make_shared<const HttpClient>(HttpClientOptions{std::chrono::seconds(10)});
    return ComfyManager(options);
}

// Lists the node ids in the order they stand in the text, so a comparison covers the order of the
// graph as well as its content.
std::vector<std::string> NodeIds(const std::string& workflow) {
    std::vector<std::string> ids;
    const JsonValue root = ParseJson(workflow);
    for (const auto& m : root.Find("prompt")->Members()) ids.push_back(m.Key);
    return ids;
}

TEST(ComfyWorkflowTest, ClassicGraphWithoutMaskPreparation) {
    // The prompt holds quotes, a backslash and a line break to test the escaping. The seed is
    // reduced to its last six digits: 1234567 becomes 234567.
    const std::string w = ComfyManager::BuildInpaintWorkflow("a \"red\" car\\\n", "blur", "in.png", "mask.png",
                                                             "sd15.safetensors", false, 0.75f, {}, 1234567);
    EXPECT_EQ(
        w,
        R"({"prompt":{"3":{"inputs":{"seed":234567,"steps":25,"cfg":7,"sampler_name":"dpmpp_2m","scheduler":"karras",)"
        R"("denoise":0.75,"model":["4",0],"positive":["6",0],"negative":["7",0],"latent_image":["10",0]},)"
        R"("class_type":"KSampler"},"4":{"inputs":{"ckpt_name":"sd15.safetensors"},"class_type":)"
        R"("CheckpointLoaderSimple"},"6":{"inputs":{"text":"a \u0022red\u0022 car\\\n","clip":["4",1]},"class_type":)"
        R"("CLIPTextEncode"},"7":{"inputs":{"text":"blur","clip":["4",1]},"class_type":"CLIPTextEncode"},)"
        R"("8":{"inputs":{"samples":["3",0],"vae":["4",2]},"class_type":"VAEDecode"},"9":{"inputs":{"image":)"
        R"("in.png","upload":"image"},"class_type":"LoadImage"},"12":{"inputs":{"image":"mask.png","channel":"red"},)"
        R"("class_type":"LoadImageMask"},"10":{"inputs":{"pixels":["9",0],"vae":["4",2],"mask":["12",0],)"
        R"("grow_mask_by":8},"class_type":"VAEEncodeForInpaint"},"11":{"inputs":{"images":["8",0],)"
        R"("filename_prefix":"durv_ai"},"class_type":"SaveImage"}}})");
    // The prompt survives escaping.
    EXPECT_EQ(ParseJson(w).Find("prompt")->Find("6")->Find("inputs")->Find("text")->GetString(), "a \"red\" car\\\n");
}

TEST(ComfyWorkflowTest, MaskPreparationAndFluxGraphs) {
    // The model name starts with "flux:" in small letters, which does not select the Flux graph;
    // it goes into the checkpoint loader unchanged. Mask preparation adds nodes 15, 16 and 17.
    const std::string prepared =
        ComfyManager::BuildInpaintWorkflow("p", "n", "i", "m", "flux:x", true, 0.5f, {}, 999999);
    EXPECT_EQ(NodeIds(prepared),
              (std::vector<std::string>{"3", "4", "6", "7", "8", "9", "12", "15", "16", "17", "10", "11"}));
    EXPECT_NE(prepared.find(R"("15":{"class_type":"INPAINT_ExpandMask","inputs":{"mask":["12",0],"grow":6,"blur":7}})"),
              std::string::npos);
    // The encoder now reads the prepared picture from node 17 and the expanded mask from node 15.
    // Its own growth is 0 instead of 8, because node 15 has already grown the mask.
    EXPECT_NE(prepared.find(R"("10":{"inputs":{"pixels":["17",0],"vae":["4",2],"mask":["15",0],"grow_mask_by":0})"),
              std::string::npos);
    EXPECT_NE(prepared.find(R"("ckpt_name":"flux:x")"), std::string::npos);
    // The largest seed that passes through unreduced.
    EXPECT_NE(prepared.find(R"("seed":999999,)"), std::string::npos);

    // The "FLUX:" prefix in capitals selects the other graph and is removed from the name that the
    // loader gets.
    const std::string flux = ComfyManager::BuildInpaintWorkflow("p", "n", "i", "m", "FLUX:f.gguf", false, 0.3f,
                                                                {"t5.sft", "clip_l.sft", "ae.sft"}, 0);
    EXPECT_EQ(NodeIds(flux), (std::vector<std::string>{"1", "2", "3", "4", "13", "5", "6", "7", "8", "9", "10", "11"}));
    EXPECT_NE(flux.find(R"("1":{"inputs":{"unet_name":"f.gguf","weight_dtype":"default"})"), std::string::npos);
    EXPECT_NE(flux.find(R"("2":{"inputs":{"clip_name1":"t5.sft","clip_name2":"clip_l.sft","type":"flux"},)"
                        R"("class_type":"DualCLIPLoader"})"),
              std::string::npos);
    EXPECT_NE(flux.find(R"("guidance":3.5)"), std::string::npos);
    // The denoise value was passed as 0.3f. Widened to a double it would print as 0.300000012 or
    // so, and the text must still read 0.3.
    EXPECT_NE(flux.find(R"("seed":0,"steps":20,"cfg":1,"sampler_name":"euler","scheduler":"simple","denoise":0.3})"),
              std::string::npos);

    struct Clip {
        FluxConfig Config;
        const char* Node;
    };
    // Two different encoder files need the dual loader, as above. If both names are the same, or
    // the first is empty, a single CLIPLoader with the remaining name is used.
    const Clip clips[] = {{{"a", "a", "v"}, R"("clip_name":"a","type":"flux"},"class_type":"CLIPLoader")"},
                          {{"", "b", "v"}, R"("clip_name":"b","type":"flux"},"class_type":"CLIPLoader")"}};
    for (const Clip& c : clips)
        EXPECT_NE(ComfyManager::BuildInpaintWorkflow("p", "n", "i", "m", "FLUX:", false, 1, c.Config, 1).find(c.Node),
                  std::string::npos);
    // A bare prefix still builds a graph, with an empty file name in it; no error is raised at
    // this stage.
    EXPECT_NE(
        ComfyManager::BuildInpaintWorkflow("p", "n", "i", "m", "FLUX:", false, 1, {}, 1).find(R"("unet_name":"")"),
        std::string::npos);
}

TEST(ComfyManagerTest, StatusProbeKeepsTheStatesNoProbeSets) {
    std::atomic<int> status{200};
    FakeHttpServer server([&](const RecordedRequest&) { return FakeReply::Json("{}", status.load()); });
    ComfyManager m = Manager();
    EXPECT_EQ(m.Status(), ComfyConnectionStatus::Disconnected);
    // The slash at the end of the address is removed before the path is added, otherwise the
    // request would go to "//system_stats".
    EXPECT_EQ(m.CheckStatus(server.Url() + "/"), ComfyConnectionStatus::Ready);
    EXPECT_EQ(server.Requests()[0].Target, "/system_stats");
    status = 500;
    EXPECT_EQ(m.CheckStatus(server.Url()), ComfyConnectionStatus::Disconnected);
    // Starting survives a failed probe and Processing a successful one. Both describe something
    // the caller knows and a probe cannot see, so CheckStatus returns them unchanged.
    m.SetStatus(ComfyConnectionStatus::Starting);
    EXPECT_EQ(m.CheckStatus(server.Url()), ComfyConnectionStatus::Starting);
    status = 200;
    m.SetStatus(ComfyConnectionStatus::Processing);
    EXPECT_EQ(m.CheckStatus(server.Url()), ComfyConnectionStatus::Processing);
    m.SetStatus(ComfyConnectionStatus::Ready);
    // Nothing listens on this port, so the connection itself fails. That counts the same as an
    // error status: no longer ready.
    EXPECT_EQ(m.CheckStatus("http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort())),
              ComfyConnectionStatus::Disconnected);
    m.SetStatus(ComfyConnectionStatus::Ready);
    // A malformed address is the caller's mistake and says nothing about the server, so it throws
    // and leaves the status alone. The message repeats the input as given, even if it is all
    // blanks.
    for (const char* bad : {"ftp://h", "relative/path", "   "}) {
        EXPECT_EQ(ErrorOf([&] { m.CheckStatus(bad); }), std::string("Invalid ComfyUI base URL: ") + bad);
        EXPECT_EQ(m.Status(), ComfyConnectionStatus::Ready);
    }
}

TEST(ComfyManagerTest, AssetsFromTheNodeCatalogue) {
    std::string catalogue;
    FakeHttpServer server([&](const RecordedRequest&) { return FakeReply::Json(catalogue); });
    ComfyManager m = Manager();
    // Builds one node's catalogue entry. The list of choices is the first element of an array, so
    // a list ["a"] for ckpt_name ends up as "ckpt_name":[["a"]].
    const auto node = [](const char* input, const char* list) {
        return std::string(R"({"input":{"required":{")") + input + R"(":[)" + list + "]}}}";
    };
    // The number among the checkpoints is skipped. "Load Checkpoint" and CLIPLoader are passed
    // over because CheckpointLoader and DualCLIPLoader already gave a list. Flux and SAM models
    // get a prefix that marks their kind. INPAINT_FillMasked is absent, so the inpaint nodes count
    // as missing: two out of three are not enough.
    catalogue = R"({"CheckpointLoader":)" + node("ckpt_name", R"(["a.ckpt",3,"b.ckpt"])") + R"(,"Load Checkpoint":)" +
                node("ckpt_name", R"(["ignored"])") + R"(,"UNETLoader":)" + node("unet_name", R"(["f1"])") +
                R"(,"DualCLIPLoader":)" + node("clip_name1", R"(["t5","l"])") + R"(,"CLIPLoader":)" +
                node("clip_name", R"(["other"])") + R"(,"SAMModelLoader":)" + node("model_name", R"(["vit"])") +
                R"(,"INPAINT_ExpandMask":{},"INPAINT_MaskedBlur":{},"ColorMatch":{}})";
    ComfyAssets a = m.FetchAssets(server.Url());
    EXPECT_EQ(a.Models, (std::vector<std::string>{"a.ckpt", "b.ckpt", "FLUX:f1", "SAM:vit"}));
    EXPECT_EQ(a.Clips, (std::vector<std::string>{"t5", "l"}));
    EXPECT_FALSE(a.HasInpaintNodes);
    EXPECT_TRUE(a.HasColorMatch);

    // Without the dual loader the names come from CLIPLoader, and the repeated "x" is listed once.
    // Flux models alone are a sufficient model list.
    catalogue = R"({"UNETLoader":)" + node("unet_name", R"(["f1","f2"])") + R"(,"CLIPLoader":)" +
                node("clip_name", R"(["x","x"])") +
                R"(,"INPAINT_ExpandMask":{},"INPAINT_MaskedBlur":{},"INPAINT_FillMasked":{}})";
    a = m.FetchAssets(server.Url());
    EXPECT_EQ(a.Models, (std::vector<std::string>{"FLUX:f1", "FLUX:f2"}));
    EXPECT_EQ(a.Clips, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(a.HasInpaintNodes);

    // Three ways to fail: an object without a known model loader, valid JSON that is not an
    // object, and a body that is not JSON. The last one adds the parser's own words, so its
    // beginning alone is compared.
    catalogue = R"({"KSampler":{}})";
    EXPECT_EQ(ErrorOf([&] { m.FetchAssets(server.Url()); }), "Could not find model list in ComfyUI API");
    catalogue = "[1]";
    EXPECT_EQ(ErrorOf([&] { m.FetchAssets(server.Url()); }), "Unexpected API response");
    catalogue = "<html>";
    EXPECT_TRUE(ErrorOf([&] { m.FetchAssets(server.Url()); }).starts_with("Unexpected API response: "));
}

TEST(ComfyManagerTest, UploadChecksBeforeSending) {
    std::atomic<int> status{200};
    FakeHttpServer server([&](const RecordedRequest&) { return FakeReply::Json("{}", status.load()); });
    ComfyManager m = Manager();
    const std::vector<uint8_t> png = {1, 2, 3};
    // The reply is an empty object that names no file, so the name passed in is returned. The
    // three bytes are no real PNG, which shows that the content is sent without being decoded.
    EXPECT_EQ(m.UploadImage(server.Url(), "durv_in_\u00e9 x.png", png), "durv_in_\u00e9 x.png");
    const auto parts = test::ParseMultipart(server.Requests()[0]);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Disposition,
              "Content-Disposition: form-data; name=\"image\"; filename=\"durv_in_\u00e9 x.png\"; "
              "filename*=utf-8''durv_in_%C3%A9%20x.png");
    EXPECT_EQ(parts[0].ContentType, "image/png");
    EXPECT_EQ(parts[0].Value, "\x01\x02\x03");
    EXPECT_EQ(parts[1].Disposition, R"(Content-Disposition: form-data; name="overwrite")");
    EXPECT_EQ(parts[1].Value, "true");

    EXPECT_EQ(ErrorOf([&] { m.UploadImage(server.Url(), "a.png", {}); }), "Upload payload is empty.");
    // One byte more than 16 MiB.
    const std::vector<uint8_t> huge((16u << 20) + 1, 0);
    EXPECT_EQ(ErrorOf([&] { m.UploadImage(server.Url(), "a.png", huge); }),
              "Upload payload exceeded maximum allowed size.");
    EXPECT_THROW(m.UploadImage(server.Url(), "", png), ArgumentError);
    // Still the one request from the start, so the three refused uploads never reached the server.
    EXPECT_EQ(server.Requests().size(), 1u);
    status = 500;
    EXPECT_EQ(ErrorOf([&] { m.UploadImage(server.Url(), "a.png", png); }), "Upload failed: InternalServerError");
}

TEST(ComfyManagerTest, SubmitAndItsErrorTexts) {
    std::string reply;
    int status = 200;
    FakeHttpServer server([&](const RecordedRequest&) { return FakeReply::Json(reply, status); });
    ComfyManager m = Manager();
    reply = R"({"prompt_id":"p1","number":3})";
    EXPECT_EQ(m.SubmitPrompt(server.Url(), R"({"prompt":{}})"), "p1");
    // The workflow goes out exactly as given, without being parsed and written again.
    EXPECT_EQ(server.Requests()[0].Body, R"({"prompt":{}})");
    struct Case {
        int Status;
        const char* Reply;
        const char* Message;
    };
    // The rows follow the order in which an explanation is looked for: the error's message, then
    // its details, then the node errors, then the error value itself, and the whole body if it is
    // not an object. A success status without a prompt_id is an error too.
    const Case cases[] = {
        {400, R"({"error":{"message":"m"},"node_errors":{}})", "ComfyUI Error (BadRequest): m"},
        {400, R"({"error":{"type":"x","details":"d"},"node_errors":[]})", "ComfyUI Error (BadRequest): d"},
        {400, R"({"node_errors":{"3":{"x":1}}})", R"(ComfyUI Error (BadRequest): {"3":{"x":1}})"},
        {500, R"({"error":true})", "ComfyUI Error (InternalServerError): True"},
        {503, R"([1, 2])", "ComfyUI Error (ServiceUnavailable): [1, 2]"},
        {200, R"({"number":1})", R"(No prompt_id. Response: {"number":1})"},
    };
    for (const Case& c : cases) {
        status = c.Status;
        reply = c.Reply;
        EXPECT_EQ(ErrorOf([&] { m.SubmitPrompt(server.Url(), "{}"); }), c.Message);
    }
    status = 200;
    reply = "not json";
    EXPECT_TRUE(ErrorOf([&] { m.SubmitPrompt(server.Url(), "{}"); }).starts_with("Failed to parse response JSON: "));
}

TEST(ComfyManagerTest, PollingRetriesAndEnds) {
    std::atomic<int> polls{0};
    std::string entry;
    // Polls are numbered from 0. A failAt of -1 never matches, and a readyAt of 1000 is out of
    // reach for the few attempts made here, so the first run never sees a finished job.
    int failAt = -1, readyAt = 1000;
    FakeHttpServer server([&](const RecordedRequest& req) {
        const int n = polls++;
        // A body just over 16 MiB makes this one poll fail while reading, which must not end the
        // wait.
        if (n == failAt) {
            FakeReply r = FakeReply::Json(std::string((16u << 20) + 1, ' '));
            return r;
        }
        if (req.Path() != "/history/p1") return FakeReply::Json("{}", 404);
        // Neither an unreadable answer on even polls nor an empty object on odd ones is final;
        // both mean the job is not there yet.
        if (n < readyAt) return FakeReply::Json(n % 2 ? "{}" : "garbage");
        return FakeReply::Json(R"({"p1":)" + entry + "}");
    });
    ComfyManager m = Manager();
    // The limit works as a number of attempts: three polls are made, and the text says 3s although
    // the short delay makes the wait far shorter.
    EXPECT_EQ(ErrorOf([&] { m.PollHistory(server.Url(), "p1", "11", 3); }), "Inpaint timed out (3s)");
    EXPECT_EQ(polls.load(), 3);

    // Poll 0 is garbage, poll 1 is too large and poll 2 has the entry, so the result arrives
    // within the five attempts. The null subfolder comes back as an empty string.
    polls = 0;
    failAt = 1;
    readyAt = 2;
    entry = R"({"outputs":{"11":{"images":[{"filename":"durv_ai_0001.png","subfolder":null}]}}})";
    EXPECT_EQ(m.PollHistory(server.Url(), "p1", "11", 5),
              (std::pair<std::string, std::string>{"durv_ai_0001.png", ""}));

    struct Case {
        const char* Entry;
        const char* Message;
    };
    // All four entries are final, so each must give its own message and not the timeout. A failed
    // run reports the messages it carries, or a fixed text if there are none. A finished run
    // without an image in the asked node is an error as well.
    const Case cases[] = {
        {R"({"status":{"completed":false,"messages":[["error",{}]]}})", R"(ComfyUI Execution Error: [["error",{}]])"},
        {R"({"status":{"completed":false}})", "ComfyUI Execution Error: Execution failed"},
        {R"({"outputs":{"11":{"images":[]}}})",
         "ComfyUI finished but node '11' (SaveImage) produced no output. Check workflow compatibility."},
        {R"({"status":{"completed":true}})",
         "ComfyUI finished but node '11' (SaveImage) produced no output. Check workflow compatibility."},
    };
    failAt = -1;
    readyAt = 0;
    for (const Case& c : cases) {
        entry = c.Entry;
        EXPECT_EQ(ErrorOf([&] { m.PollHistory(server.Url(), "p1", "11", 2); }), c.Message);
    }

    // A cancellation ends the wait at once.
    ComfyManager slow = Manager(std::chrono::seconds(30));
    // The server would still answer the first poll with the last entry from the table, which ends
    // in a different error. That the cancellation wins shows that the delay comes before the first
    // request, and that it can be interrupted.
    std::stop_source stop;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    EXPECT_THROW(slow.PollHistory(server.Url(), "p1", "11", 120, stop.get_token()), OperationCanceledError);
}

// A ComfyUI stand-in that keeps uploads and "runs" the inpainting graph by
// painting the masked pixels of the uploaded image green.
class FakeComfy {
public:
    FakeComfy() : server_([this](const RecordedRequest& req) { return Handle(req); }) {}
    std::string Url() const { return server_.Url(); }
    std::vector<RecordedRequest> Requests() const { return server_.Requests(); }

private:
    FakeReply Handle(const RecordedRequest& req) {
        // One lock for the whole request, since the uploads, the chosen names and the poll counter
        // are shared by all paths.
        std::lock_guard lock(mutex_);
        if (req.Path() == "/upload/image") {
            const auto parts = test::ParseMultipart(req);
            const std::string& d = parts.at(0).Disposition;
            // Ten is the length of the text searched for, so start is the first character of the
            // name and the next quote ends it. The encoded filename* form that follows is not
            // used.
            const size_t start = d.find("filename=\"") + 10;
            const std::string name = d.substr(start, d.find('"', start) - start);
            uploads_[name] = parts[0].Value;
            return FakeReply::Json(R"({"name":")" + name + R"(","subfolder":"","type":"input"})");
        }
        if (req.Path() == "/prompt") {
            // Copied, because Find points into the parsed document, which is a temporary and gone
            // after this statement.
            const JsonValue graph = *ParseJson(req.Body).Find("prompt");
            // Nodes 9 and 12 load the picture and the mask in the classic graph. The Flux graph
            // has no node 12, so this server can run the classic one alone.
            image_ = graph.Find("9")->Find("inputs")->Find("image")->GetString();
            mask_ = graph.Find("12")->Find("inputs")->Find("image")->GetString();
            // Names that were never uploaded are refused in the form a real error takes. The end
            // of the round trip test depends on this.
            if (!uploads_.count(image_) || !uploads_.count(mask_))
                return FakeReply::Json(R"({"error":{"message":"Invalid image file"},"node_errors":{}})", 400);
            return FakeReply::Json(R"({"prompt_id":"job-7","number":0})");
        }
        if (req.Path() == "/history/job-7") {
            // The first poll finds nothing, so the client has to ask a second time. The counter is
            // not reset between jobs.
            if (historyPolls_++ == 0) return FakeReply::Json("{}");
            return FakeReply::Json(R"({"job-7":{"status":{"completed":true},"outputs":{"11":{"images":[)"
                                   R"({"filename":"durv_ai_00001_.png","subfolder":"out dir","type":"output"}]}}}})");
        }
        if (req.Path() == "/view") {
            // Compared undecoded, so the space in "out dir" must arrive as %20; other spellings
            // get a 404.
            if (req.Target != "/view?filename=durv_ai_00001_.png&subfolder=out%20dir&type=output")
                return FakeReply::Json("{}", 404);
            auto image = LoadPng(uploads_.at(image_));
            const auto mask = LoadPng(uploads_.at(mask_));
            // Steps through the pixels four bytes at a time. A mask pixel counts as set when its
            // red byte is over 127, and alpha is left as it was.
            for (size_t i = 0; i < image.Rgba.size(); i += 4)
                if (mask.Rgba[i] > 127) {
                    image.Rgba[i] = 0;
                    image.Rgba[i + 1] = 200;
                    image.Rgba[i + 2] = 0;
                }
            FakeReply r;
            r.ContentType = "image/png";
            const auto png = ImageCodecs::EncodePng(image.Rgba, image.Width, image.Height);
            r.Body.assign(png.begin(), png.end());
            return r;
        }
        return FakeReply::Json("{}", 404);
    }
    static RgbaImage LoadPng(const std::string& bytes) {
        return ImageCodecs::LoadRgba(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "png");
    }

    std::mutex mutex_;
    std::map<std::string, std::string> uploads_;
    std::string image_, mask_;
    int historyPolls_ = 0;
    // Declared last on purpose: the server starts after the members its handler uses exist, and is
    // destroyed before them.
    FakeHttpServer server_;
};

TEST(ComfyManagerTest, InpaintRoundTrip) {
    constexpr int W = 8, H = 6;
    std::vector<uint8_t> image(W * H * 4), mask(W * H * 4, 0);
    for (int i = 0; i < W * H; ++i) {
        // The green of 20 is far from the 200 that the server paints, so comparing the green byte
        // is enough to tell a changed pixel from an untouched one.
        image[i * 4] = 180;
        image[i * 4 + 1] = 20;
        image[i * 4 + 2] = 40;
        image[i * 4 + 3] = 255;
        mask[i * 4 + 3] = 255;
    }
    // The hole: a 2 x 2 square, white in the mask (read from its red channel).
    for (int y = 2; y < 4; ++y)
        for (int x = 3; x < 5; ++x) mask[(y * W + x) * 4] = mask[(y * W + x) * 4 + 1] = mask[(y * W + x) * 4 + 2] = 255;

    FakeComfy comfy;
    ComfyManager m = Manager();
    // The uploads come first, because the names they return are what the graph refers to.
    const std::string in = m.UploadImage(comfy.Url(), "durv_in_1.png", ImageCodecs::EncodePng(image, W, H));
    const std::string hole = m.UploadImage(comfy.Url(), "durv_mask_1.png", ImageCodecs::EncodePng(mask, W, H));
    const auto bytes = m.ExecuteInpaint(comfy.Url(), "grass", "", in, hole, "sd15.safetensors", 0.8f, {}, false, 42);

    const RgbaImage result = ImageCodecs::LoadRgba(bytes, "png");
    ASSERT_EQ(result.Width, W);
    ASSERT_EQ(result.Height, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The same square as in the mask. Outside it the picture must come back unchanged,
            // which also catches a shifted or mirrored mask.
            const bool inHole = y >= 2 && y < 4 && x >= 3 && x < 5;
            EXPECT_EQ(result.Rgba[(y * W + x) * 4 + 1], inHole ? 200 : 20) << x << "," << y;
        }
    const auto requests = comfy.Requests();
    // Two uploads, the prompt, two polls because the first one found nothing, and the download.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[2].Path(), "/prompt");
    EXPECT_EQ(requests[3].Path(), "/history/job-7");
    EXPECT_EQ(requests[4].Path(), "/history/job-7");
    EXPECT_EQ(requests[5].Path(), "/view");

    // The refusal of the prompt becomes the error of the whole call, so there is no waiting for a
    // job that was never queued.
    EXPECT_EQ(ErrorOf([&] { m.ExecuteInpaint(comfy.Url(), "p", "", "missing.png", hole, "sd15", 0.8f, {}, false, 1); }),
              "ComfyUI Error (BadRequest): Invalid image file");
}

TEST(OllamaInterrogationTest, CleansAnswers) {
    struct Case {
        const char* Answer;
        const char* Clean;
    };
    // A word directly behind the opening fence is taken for a language tag, so "grass" is lost in
    // the second row. Numbered or separate lines are joined with commas and blank ones skipped,
    // but a full stop inside the text stays. Quotes are peeled off layer by layer.
    const Case cases[] = {
        {"```json\ngreen grass\n```", "green grass"},
        {"```grass here```", "here"},
        {"1. brick wall.\n2. wooden fence\n3. sky", "brick wall., wooden fence, sky"},
        {"grass\n\n  stones ", "grass, stones"},
        {"  \"'sandy beach'\"  ", "sandy beach"},
        {"'''\ngravel\n'''", "gravel"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ComfyManager::CleanOllamaResponse(c.Answer), c.Clean) << c.Answer;
}

TEST(OllamaInterrogationTest, AsksTheConfiguredServer) {
    std::string answer = R"({"response":"Silver Car."})";
    int status = 200;
    FakeHttpServer server([&](const RecordedRequest& req) {
        // The model list is fixed and has one entry without a name, which the listing must skip.
        // Other paths get the answer set by the test.
        if (req.Path() == "/api/tags")
            return FakeReply::Json(R"({"models":[{"name":"moondream:latest"},{"x":1},{"name":"LLaVA:13b"}]})");
        return FakeReply::Json(answer, status);
    });
    ComfyManager m = Manager();
    // Slashes at the end of the address are dropped, and a blank model name falls back to the
    // default one seen in the request below.
    m.ConfigureOllama(server.Url() + "//", "  ");
    const std::vector<uint8_t> png = {1, 2, 3};
    // Asking for the subject also lowers the letters and removes the final full stop, which the
    // general cleaning leaves in place.
    EXPECT_EQ(m.OllamaInterrogateSubject(png), "silver car");
    const auto body = ParseJson(server.Requests()[0].Body);
    EXPECT_EQ(body.Members()[0].Key, "model");
    EXPECT_EQ(body.Find("model")->GetString(), "llava-phi3");
    EXPECT_EQ(body.Members()[2].Key, "stream");
    EXPECT_EQ(body.Members()[3].Key, "images");
    EXPECT_EQ(server.Requests()[0].Target, "/api/generate");

    struct Case {
        int Status;
        const char* Reply;
        const char* Message;
    };
    // A failed status quotes the body. In the second row the answer is nothing but quotes, so it
    // is empty once cleaned. In the third the field itself is missing, which has a text of its
    // own.
    const Case cases[] = {
        {404, R"({"error":"model not found"})", R"(Ollama error (NotFound): {"error":"model not found"})"},
        {200, R"({"response":"  ''  "})", "Empty Ollama response"},
        {200, R"({"done":true})", "No 'response' field in Ollama reply"},
    };
    for (const Case& c : cases) {
        status = c.Status;
        answer = c.Reply;
        EXPECT_EQ(ErrorOf([&] { m.OllamaInterrogate(png, "q", 5); }), c.Message);
    }
    // The body is not JSON this time, and the resulting text does not carry the "Ollama error"
    // wording that the 404 row has.
    status = 500;
    answer = "internal";
    const std::string parser = ErrorOf([&] { m.OllamaInterrogate(png, "q", 5); });
    EXPECT_EQ(parser.find("Ollama error"), std::string::npos);

    // The model list comes from the configured server, and the preference
    // order of the fragments decides.
    EXPECT_EQ(m.OllamaListModels(), (std::vector<std::string>{"moondream:latest", "LLaVA:13b"}));
    // It is second in the server's list and written in mixed case, so neither the listed order nor
    // the letter case decides.
    EXPECT_EQ(m.DetectVisionModel(), "LLaVA:13b");
    // With no server to reach, listing and detecting models give an empty result and do not throw,
    // while a question does throw, because its caller needs an answer.
    m.ConfigureOllama("http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort()), std::nullopt);
    EXPECT_TRUE(m.OllamaListModels().empty());
    EXPECT_EQ(m.DetectVisionModel(), std::nullopt);
    EXPECT_THROW(m.OllamaInterrogate(png, "q", 5), AiOperationError);
}

TEST(OllamaInterrogationTest, AQuestionWithoutAnAnswerInTimeSaysSo) {
    FakeHttpServer silent([](const RecordedRequest&) {
        FakeReply r;
        // The request is accepted but no reply follows, so the one-second limit passed below has
        // to end the wait. The error differs from the one for an unreachable server in the test
        // above.
        r.Kind = FakeReply::Mode::NeverAnswer;
        return r;
    });
    ComfyManager m = Manager();
    m.ConfigureOllama(silent.Url(), "llava");
    EXPECT_THROW(m.OllamaInterrogate(std::vector<uint8_t>{1}, "q", 1), HttpTimeoutError);
}

}  // namespace
}  // namespace zamo
