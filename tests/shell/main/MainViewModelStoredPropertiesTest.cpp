/*
 * Checks that settings changed on one view model reach the store and come back in the next one,
 * and that restoring view and autosave preferences writes nothing. The tests look at a value from
 * several sides: the property, the stored record loaded afresh, and the property names collected
 * in changed_. The store is shared through a static host, so a record or a counting store has to
 * be in place before MakeViewModel runs. Two tests let the first view model go out of scope and
 * build a second one on the same store.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shell/ai/AiSettingsViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using MainViewModelStoredPropertiesTest = test::ToolsViewModelTest;

TEST_F(MainViewModelStoredPropertiesTest, StoredAiChoicesSurviveAStartAndALaterEdit) {
    SettingsData stored;
    stored.SelectedInpaintMethodIndex = 7;
    stored.GeminiModel = "gemini-custom";
    stored.OpenAiModel = "dall-e-2";
    stored.OllamaModel = "bakllava";
    stored.ComfyModel = "sdxl.safetensors";
    stored.ComfyUrl = "";
    stored.OllamaUrl = "http://localhost:9000";
    stored.AiChatModel = "chat-7b";
    // The record must be stored before MakeViewModel, since the checks below find the values
    // restored with no load call in between. ASSERT stops the test here, because nothing after it
    // means anything without the record.
    ASSERT_TRUE(AiSettingsStorage::Save(stored));

    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().AiSettings().SelectedInpaintMethodIndex(), 7);
    EXPECT_EQ(vm->Features().AiSettings().GeminiModel(), "gemini-custom");
    EXPECT_EQ(vm->Features().AiSettings().OpenAiModel(), "dall-e-2");
    // The record's OllamaModel comes back under another name, as the property OllamaVisionModel.
    EXPECT_EQ(vm->Features().AiSettings().OllamaVisionModel(), "bakllava");
    EXPECT_EQ(vm->Features().AiSettings().SelectedComfyModel(), std::optional<std::string>("sdxl.safetensors"));
    EXPECT_EQ(vm->Features().AiSettings().OllamaUrl(), "http://localhost:9000");
    EXPECT_EQ(vm->Features().AiSettings().ComfyUrl(), "http://127.0.0.1:8188")
        << "an empty stored URL leaves the default";

    // Any later edit writes back what was restored, not the defaults, and
    // keeps the chat settings that no property holds.
    vm->Features().AiSettings().SetGeminiApiKey("key-1");
    // Load reads the store again, so these checks see what the key edit wrote and not what the
    // view model holds.
    const SettingsData after = AiSettingsStorage::Load();
    EXPECT_EQ(after.SelectedInpaintMethodIndex, 7);
    EXPECT_EQ(after.GeminiModel, "gemini-custom");
    EXPECT_EQ(after.OpenAiModel, "dall-e-2");
    EXPECT_EQ(after.OllamaModel, "bakllava");
    EXPECT_EQ(after.ComfyModel, "sdxl.safetensors");
    EXPECT_EQ(after.AiChatModel, "chat-7b");
    EXPECT_EQ(after.GeminiApiKey, "key-1");

    // Forgetting has to clear both copies of the key. If the stored one stayed, the next start
    // would bring it back.
    vm->Features().AiSettings().ForgetGeminiKeyCommand().Execute({});
    EXPECT_EQ(vm->Features().AiSettings().GeminiApiKey(), "");
    EXPECT_EQ(AiSettingsStorage::Load().GeminiApiKey, "");
    EXPECT_EQ(vm->StatusMessage(), "Gemini API key forgotten and cleared.");
}

TEST_F(MainViewModelStoredPropertiesTest, FillMethodAndComfyEndpointHooks) {
    auto vm = MakeViewModel();
    // The index is stored exactly as given, even a negative one: -3 is saved as -3 while the
    // status line announces the PatchMatch text.
    const struct {
        int32_t Index;
        const char* Status;
    } methods[] = {{12, "Fill method: Ollama Local (VLM + Neural)"},
                   {-3, "Fill method: PatchMatch (Content-Aware)"},
                   {1, "Fill method: Telea (Fast Marching)"}};
    for (const auto& m : methods) {
        // An error is planted before each change, so that the nullopt below proves the change
        // cleared it.
        vm->Features().AiBusy().SetLastServerErrorMessage(std::string("timeout"));
        vm->Features().AiSettings().SetSelectedInpaintMethodIndex(m.Index);
        EXPECT_EQ(vm->StatusMessage(), m.Status) << m.Index;
        EXPECT_EQ(vm->Features().AiBusy().LastServerErrorMessage(), std::nullopt) << m.Index;
        EXPECT_EQ(AiSettingsStorage::Load().SelectedInpaintMethodIndex, m.Index);
    }

    vm->Features().AiSettings().SetIsComfyConnected(true);
    vm->Features().AiSettings().SetSelectedComfyModel(std::string("model-a"));
    // The explicit std::string makes the argument a copy, independent of the property's own
    // storage.
    vm->Features().AiSettings().SetComfyUrl(std::string(vm->Features().AiSettings().ComfyUrl()));
    EXPECT_TRUE(vm->Features().AiSettings().IsComfyConnected()) << "the same URL keeps the connection";
    // Emptied here so that the positions compared below come from the URL change alone.
    changed_.clear();
    vm->Features().AiSettings().SetComfyUrl("http://127.0.0.1:8189");
    EXPECT_FALSE(vm->Features().AiSettings().IsComfyConnected());
    EXPECT_EQ(vm->Features().AiSettings().ComfyStatusText(), "Disconnected - reconnect after URL change");
    EXPECT_EQ(vm->Features().AiSettings().SelectedComfyModel(), std::nullopt);
    EXPECT_EQ(AiSettingsStorage::Load().ComfyUrl, "http://127.0.0.1:8189");
    // The connection's readiness is announced again, before the URL's own change.
    const auto at = [&](const char* name) {
        // A name that was not raised yields changed_.size(). A missing readiness name therefore
        // cannot come before ComfyUrl, and its comparison fails.
        return std::find(changed_.begin(), changed_.end(), name) - changed_.begin();
    };
    EXPECT_LT(at("IsAiProviderReady"), at("ComfyUrl"));
    EXPECT_LT(at("AreAiRetouchToolsAvailable"), at("ComfyUrl"));
}

TEST_F(MainViewModelStoredPropertiesTest, ViewPreferencesPersistAndRestoringWritesNothing) {
    auto counting = std::make_shared<test::CountingStore>();
    SettingsStoreHost::SetCurrent(counting);
    {
        auto vm = MakeViewModel();
        vm->Features().ViewFeature().SetCanvasBackdrop(CanvasBackdrop::Black);
        vm->Features().ViewFeature().SetScrollInvert(true);
        vm->Features().ViewFeature().SetShowLayerNames(true);
        vm->Features().ViewFeature().SetPressureSensitivity(false);
        vm->Features().ViewFeature().SetDebugOverlay(true);
        vm->Features().ToolsFeature().SetIsToolboxHeaderCompact(true);
        // Six setters and six writes: each change is saved at once, not gathered until the view
        // model closes.
        EXPECT_EQ(counting->PreferenceWrites, 6);
    }
    // Read after the first view model is gone, so the comparison below covers just the building of
    // the second.
    const int writes = counting->PreferenceWrites;
    auto restored = MakeViewModel();
    EXPECT_EQ(counting->PreferenceWrites, writes);
    EXPECT_EQ(restored->Features().ViewFeature().CanvasBackdrop(), CanvasBackdrop::Black);
    EXPECT_TRUE(restored->Features().ViewFeature().ScrollInvert());
    EXPECT_TRUE(restored->Features().ViewFeature().ShowLayerNames());
    EXPECT_FALSE(restored->Features().ViewFeature().PressureSensitivity());
    EXPECT_TRUE(restored->Features().ViewFeature().DebugOverlay());
    EXPECT_TRUE(restored->Features().ToolsFeature().IsToolboxHeaderCompact());
    const AppPreferencesData record = AppPreferencesStorage::Load();
    // The record keeps the backdrop as a number; Black is stored as 2.
    EXPECT_EQ(record.CanvasBackdropKind, 2);
    EXPECT_TRUE(record.CompactToolboxHeaders);
}

TEST_F(MainViewModelStoredPropertiesTest, TheAutosaveIntervalIsKeptInRangeSavedAndRestored) {
    auto counting = std::make_shared<test::CountingStore>();
    SettingsStoreHost::SetCurrent(counting);
    {
        auto vm = MakeViewModel();
        // The kept range is 0 to 60: 100 becomes 60, -4 becomes 0 and 7 stays. Each kept value
        // differs from the one before it, so every pass is a real change.
        const struct {
            int32_t Set;
            int32_t Kept;
        } cases[] = {{100, 60}, {-4, 0}, {7, 7}};
        for (const auto& c : cases) {
            changed_.clear();
            vm->SetAutoSaveMinutes(c.Set);
            EXPECT_EQ(vm->AutoSaveMinutes(), c.Kept) << c.Set;
            // A corrected value still gives one notification; listeners are not told of 100 first
            // and 60 afterwards.
            EXPECT_EQ(std::count(changed_.begin(), changed_.end(), "AutoSaveMinutes"), 1) << c.Set;
            EXPECT_EQ(AppPreferencesStorage::Load().AutoSaveMinutes, c.Kept) << c.Set;
        }
        const int writes = counting->PreferenceWrites;
        changed_.clear();
        // 7 is already the current value, so the setter must neither notify nor write.
        vm->SetAutoSaveMinutes(7);
        EXPECT_TRUE(changed_.empty());
        EXPECT_EQ(counting->PreferenceWrites, writes);
    }
    const int writes = counting->PreferenceWrites;
    auto restored = MakeViewModel();
    EXPECT_EQ(restored->AutoSaveMinutes(), 7);
    EXPECT_EQ(counting->PreferenceWrites, writes);
}

}  // namespace
}  // namespace zamo
