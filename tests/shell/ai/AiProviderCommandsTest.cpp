/*
 * Runs the AI settings' provider commands end to end and compares the texts and flags they leave
 * behind. Each test points the settings at an in-process HTTP server or at a closed local port,
 * starts a command by its name and waits until it has finished. Results show up in three places:
 * the AI settings themselves, the status line, and the last server error kept by the busy state.
 * Addresses and keys have to be set before the command starts, and one view model often carries
 * several runs in a row, so a later step also proves that the state of an earlier one was
 * replaced.
 */
#include <gtest/gtest.h>

#include "ai/FakeHttpServer.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

// The AI settings' provider commands, run by name as the menus and the
// settings panel run them, against servers of the test's own.
class AiProviderCommandsTest : public ToolsViewModelTest {
protected:
    void SetUp() override { vm_ = MakeViewModel(); }
    AiSettingsViewModel& Ai() { return vm_->Features().AiSettings(); }

    // Looks the command up, requires that it can run, starts it and returns once it is idle again.
    // The ASSERT macros leave only this helper: after a failure here the calling test still goes
    // on to its own expectations.
    void Run(std::string_view name) {
        ICommand* command = vm_->FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        // IsRunning() is reached through IAsyncRelayCommand, so a command of another kind fails
        // here by name.
        auto* async = dynamic_cast<IAsyncRelayCommand*>(command);
        ASSERT_NE(async, nullptr) << name;
        ASSERT_TRUE(command->CanExecute({}));
        command->Execute({});
        // Without this wait the expectations could read the state of a command that is still under
        // way.
        ASSERT_TRUE(ui_.RunUntil([&] { return !async->IsRunning(); }));
    }
    static std::string ClosedUrl() { return "http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort()); }

    std::unique_ptr<MainViewModel> vm_;
};

TEST_F(AiProviderCommandsTest, ConnectingToComfyUiListsItsModels) {
    // Connecting needs two answers: /system_stats shows that the server is up, and the other reply
    // lists the loaders. Two checkpoints and one UNETLoader file make the 3 models of the status
    // text.
    FakeHttpServer comfy([](const RecordedRequest& req) {
        if (req.Path() == "/system_stats") return FakeReply::Json("{}");
        return FakeReply::Json(
            R"({"CheckpointLoaderSimple":{"input":{"required":{"ckpt_name":[["sd15.safetensors","xl.safetensors"]]}}},)"
            R"("UNETLoader":{"input":{"required":{"unet_name":[["flux1.gguf"]]}}}})");
    });
    Ai().SetComfyUrl(comfy.Url());
    Run("ConnectComfyServerCommand");
    EXPECT_EQ(Ai().ComfyStatusText(), "Connected (3 models)");
    EXPECT_TRUE(Ai().IsComfyConnected());
    EXPECT_FALSE(Ai().IsComfyConnecting());
    // UNETLoader files follow the checkpoints and get the "FLUX:" prefix. The first entry of the
    // joined list becomes the selected model.
    EXPECT_EQ(Ai().ComfyModels(), (std::vector<std::string>{"sd15.safetensors", "xl.safetensors", "FLUX:flux1.gguf"}));
    EXPECT_EQ(Ai().SelectedComfyModel(), "sd15.safetensors");

    // The view model is still connected from the first run, so a failed attempt has to clear that
    // flag.
    Ai().SetComfyUrl(ClosedUrl());
    Run("ConnectComfyServerCommand");
    EXPECT_EQ(Ai().ComfyStatusText(), "Server offline or unreachable");
    EXPECT_FALSE(Ai().IsComfyConnected());

    Ai().SetComfyUrl("ftp://example.com");
    Run("ConnectComfyServerCommand");
    EXPECT_EQ(Ai().ComfyStatusText(), "Invalid URL (must start with http:// or https://)");

    // This server passes the /system_stats step, but its reply names neither loader. Being
    // reachable is not enough to count as connected.
    FakeHttpServer empty([](const RecordedRequest& req) {
        return FakeReply::Json(req.Path() == "/system_stats" ? "{}" : R"({"KSampler":{}})");
    });
    Ai().SetComfyUrl(empty.Url());
    Run("ConnectComfyServerCommand");
    EXPECT_EQ(Ai().ComfyStatusText(), "Error: the request failed: Could not find model list in ComfyUI API");
    EXPECT_FALSE(Ai().IsComfyConnected());
}

TEST_F(AiProviderCommandsTest, ModelListsOfTheCloudProviders) {
    // One server plays both providers. OpenAI's key arrives as a bearer token, Gemini's in
    // x-goog-api-key, and the path tells the model lists apart. The key is looked at first, so
    // "bad" gets a 401 whatever the path.
    FakeHttpServer server([](const RecordedRequest& req) {
        if (req.Header("Authorization") == "Bearer bad" || req.Header("x-goog-api-key") == "bad")
            return FakeReply::Json(R"({"error":{"message":"invalid key"}})", 401);
        if (req.Path() == "/v1/models") return FakeReply::Json(R"({"data":[{"id":"gpt-image-1"},{"id":"dall-e-2"}]})");
        return FakeReply::Json(R"({"models":[{"name":"models/gemini-2.0-flash"},{"name":"models/gemini-pro"}]})");
    });
    AiServiceEndpoints endpoints;
    endpoints.GeminiApiRoot = server.Url();
    Ai().SetServiceEndpoints(endpoints);

    // The base address includes /v1 and the command adds /models to it, which gives the /v1/models
    // the server looks for.
    Ai().SetOpenAiBaseUrl(server.Url() + "/v1");
    Ai().SetOpenAiApiKey("k");
    // "custom" is not among the listed models, so the listing moves the selection to the first
    // one. Further down, "gemini-pro" is listed second and stays selected.
    Ai().SetOpenAiModel("custom");
    Run("FetchOpenAiModelsCommand");
    EXPECT_EQ(Ai().OpenAiModels(), (std::vector<std::string>{"gpt-image-1", "dall-e-2"}));
    EXPECT_EQ(Ai().OpenAiModel(), "gpt-image-1");
    EXPECT_EQ(vm_->StatusMessage(), "OpenAI: 2 models listed.");
    EXPECT_FALSE(Ai().IsListingOpenAiModels());

    Ai().SetOpenAiApiKey("bad");
    Run("FetchOpenAiModelsCommand");
    // The busy state keeps this text as it is, while the status line puts "OpenAI error: " in
    // front of it.
    const std::string described = "the request failed: OpenAI error (Unauthorized): invalid key";
    EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), described);
    EXPECT_EQ(vm_->StatusMessage(), "OpenAI error: " + described);

    // A key of blanks counts as no key. The same sentence goes to the status line and to the last
    // server error.
    Ai().SetGeminiApiKey("  ");
    Run("FetchGeminiModelsCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Please enter your Gemini API key first.");
    EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), vm_->StatusMessage());

    Ai().SetGeminiApiKey("g");
    Ai().SetGeminiModel("gemini-pro");
    Run("FetchGeminiModelsCommand");
    // The "models/" in front of each name in the reply is dropped, which is why the chosen
    // "gemini-pro" is found in the list.
    EXPECT_EQ(Ai().GeminiModels(), (std::vector<std::string>{"gemini-2.0-flash", "gemini-pro"}));
    EXPECT_EQ(Ai().GeminiModel(), "gemini-pro");
    EXPECT_EQ(vm_->StatusMessage(), "Gemini: 2 models listed.");
    // A successful listing clears the error that the run with the blank key left.
    EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), std::nullopt);
    // The key went in its header, never in the address.
    for (const auto& req : server.Requests()) {
        EXPECT_EQ(req.Target.find("key="), std::string::npos);
    }

    Ai().SetGeminiApiKey("bad");
    Run("FetchGeminiModelsCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Gemini error: Gemini error (Unauthorized): invalid key");
}

// The stored fill method comes back at start, an unknown one as the default.
TEST_F(AiProviderCommandsTest, TheStoredFillMethodIsRestoredWithinTheList) {
    // Pairs of stored and restored index. 7 and 0 lie within the list and come back unchanged; 42
    // and -3 lie outside it and both become 4.
    const std::pair<int32_t, int32_t> cases[] = {{7, 7}, {0, 0}, {42, 4}, {-3, 4}};
    for (const auto& [stored, restored] : cases) {
        // Loading first and changing one field leaves the other stored settings as they were. The
        // view model is made after Save() because the stored index is taken over at start.
        SettingsData data = AiSettingsStorage::Load();
        data.SelectedInpaintMethodIndex = stored;
        ASSERT_TRUE(AiSettingsStorage::Save(data));
        EXPECT_EQ(MakeViewModel()->Features().AiSettings().SelectedInpaintMethodIndex(), restored) << stored;
    }
}

// A server that quotes the key back in its error: the key never reaches the
// error box or the status line.
TEST_F(AiProviderCommandsTest, AFailureQuotingTheKeyIsShownWithTheKeyBlanked) {
    const std::string key = "sk-proj-Secret0123456789";
    FakeHttpServer server([key](const RecordedRequest&) {
        // The literal is split around the key, so the reply stays valid JSON with the key in the
        // middle of its message.
        return FakeReply::Json(R"({"error":{"message":"Incorrect API key provided: )" + key + R"("}})", 401);
    });
    AiServiceEndpoints endpoints;
    endpoints.GeminiApiRoot = server.Url();
    Ai().SetServiceEndpoints(endpoints);
    Ai().SetOpenAiBaseUrl(server.Url() + "/v1");
    Ai().SetOpenAiApiKey(key);
    Ai().SetGeminiApiKey(key);
    for (const char* listing : {"FetchOpenAiModelsCommand", "FetchGeminiModelsCommand"}) {
        Run(listing);
        // An ASSERT, because the next expectations dereference the optional.
        ASSERT_TRUE(vm_->Features().AiBusy().LastServerErrorMessage().has_value()) << listing;
        // The words around the key have to survive: only the key itself turns into ***, so the
        // user can still read what went wrong.
        EXPECT_NE(vm_->Features().AiBusy().LastServerErrorMessage()->find("Incorrect API key provided: ***"),
                  std::string::npos)
            << *vm_->Features().AiBusy().LastServerErrorMessage();
        EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage()->find(key), std::string::npos) << listing;
        EXPECT_EQ(vm_->StatusMessage().find(key), std::string::npos) << listing;
    }
}

// The user changed the address while a connection attempt ran: its answer is
// about the old server and must not mark the new one connected.
TEST_F(AiProviderCommandsTest, AComfyReplyForAnAddressChangedMeanwhileIsDropped) {
    // This server would answer with success and one model, so the empty list at the end shows that
    // the reply was dropped.
    FakeHttpServer comfy([](const RecordedRequest& req) {
        if (req.Path() == "/system_stats") return FakeReply::Json("{}");
        return FakeReply::Json(R"({"CheckpointLoaderSimple":{"input":{"required":{"ckpt_name":[["old.ckpt"]]}}}})");
    });
    Ai().SetComfyUrl(comfy.Url());
    // Run() would wait for the end of the attempt. The address has to change between Execute() and
    // the wait, so the steps are written out here.
    ICommand* connect = vm_->FindCommand("ConnectComfyServerCommand");
    auto* async = dynamic_cast<IAsyncRelayCommand*>(connect);
    ASSERT_NE(async, nullptr);
    connect->Execute({});
    Ai().SetComfyUrl(ClosedUrl());
    ASSERT_TRUE(ui_.RunUntil([&] { return !async->IsRunning(); }));
    // This text belongs to the address change, and the late reply must not overwrite it.
    EXPECT_EQ(Ai().ComfyStatusText(), "Disconnected - reconnect after URL change");
    EXPECT_FALSE(Ai().IsComfyConnected());
    // Dropping the reply must still end the connecting state, or it would stay on after the
    // command is done.
    EXPECT_FALSE(Ai().IsComfyConnecting());
    EXPECT_TRUE(Ai().ComfyModels().empty());
}

TEST_F(AiProviderCommandsTest, TheProviderTestFollowsTheFillMethod) {
    // "LLaVA" is installed and "llava" is asked for, so names are matched without regard to case.
    // "bakllava" must not pass as installed just because it contains "llava".
    FakeHttpServer ollama([](const RecordedRequest& req) {
        if (req.Path() == "/api/tags") return FakeReply::Json(R"({"models":[{"name":"LLaVA"},{"name":"qwen"}]})");
        return FakeReply::Json("{}", 404);
    });
    const std::string closed = ClosedUrl();
    // An empty Url or Model keeps the value of an earlier row; an empty OpenAiKey is really set.
    struct Case {
        int32_t Method;
        std::string Url, Model, OpenAiKey;
        std::string Status;
        bool Reachable;
    };
    const Case cases[] = {
        {8, ollama.Url(), "llava", "", "Connected. 'llava' is available. AI tools are enabled.", true},
        {8, ollama.Url(), "bakllava", "", "Connected, but 'bakllava' is not installed. Run 'ollama pull bakllava'.",
         false},
        {8, closed, "llava", "", "No response from " + closed + ". Start the server with 'ollama serve'.", false},
        {6, "", "", "", "No OpenAI API key set.", false},
        {6, "", "", "k", "OpenAI key is set for https://api.openai.com/v1. AI tools are enabled.", false},
        {0, "", "", "", "This method runs locally and needs no provider.", false},
    };
    for (const Case& c : cases) {
        Ai().SetSelectedInpaintMethodIndex(c.Method);
        if (!c.Url.empty()) Ai().SetOllamaUrl(c.Url);
        if (!c.Model.empty()) Ai().SetOllamaVisionModel(c.Model);
        Ai().SetOpenAiApiKey(c.OpenAiKey);
        Run("TestAiProviderConnectionCommand");
        EXPECT_EQ(Ai().AiProviderStatusText(), c.Status);
        // Reachable is compared for method 8 alone; in the other rows its value has no meaning.
        // Note that a server which answers but lacks the model counts as false too.
        if (c.Method == 8) {
            EXPECT_EQ(Ai().OllamaReachable(), c.Reachable) << c.Model;
        }
    }
}

TEST_F(AiProviderCommandsTest, VisionAnalyticsSummarisesTheLocalServers) {
    // One server stands for both local services, told apart by path: /system_stats for ComfyUI and
    // /api/tags for Ollama.
    FakeHttpServer servers([](const RecordedRequest& req) {
        if (req.Path() == "/system_stats") return FakeReply::Json("{}");
        if (req.Path() == "/api/tags")
            return FakeReply::Json(R"({"models":[{"name":"moondream:1.8b"},{"name":"llama3"},{"name":"llava:7b"}]})");
        return FakeReply::Json("{}", 404);
    });
    AiServiceEndpoints endpoints;
    // The summary asks the address in the endpoints, not the one that SetComfyUrl() sets in the
    // connection tests.
    endpoints.LocalComfyUrl = servers.Url();
    Ai().SetServiceEndpoints(endpoints);
    Ai().SetOllamaUrl(servers.Url());
    Run("VisionAnalyticsCommand");
    // Three models are counted, and "llava:7b" is named although "moondream:1.8b" stands before it
    // in the reply.
    EXPECT_EQ(vm_->StatusMessage(), "Vision \u2014 ComfyUI: Ready, Ollama: 3 models, vision: llava:7b");

    // The same view model runs again with both servers gone, so nothing from the first summary may
    // linger.
    endpoints.LocalComfyUrl = ClosedUrl();
    Ai().SetServiceEndpoints(endpoints);
    Ai().SetOllamaUrl(ClosedUrl());
    Run("VisionAnalyticsCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Vision \u2014 ComfyUI: Disconnected, Ollama: 0 models, no vision model");
}

}  // namespace
}  // namespace zamo::test
