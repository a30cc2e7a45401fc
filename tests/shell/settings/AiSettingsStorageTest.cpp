/*
 * Checks how AI settings are split between a settings file and a secret store. Save moves API keys
 * into the store and blanks them in the file, and Load joins the two again. When the store can't
 * be reached, new keys stay in memory for the session. The store and those session keys are shared
 * state outside the fixture, which is why it resets both before and after a test.
 */
#include <gtest/gtest.h>

#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/MemorySecrets.h"
#include "shell/settings/SettingsTestSupport.h"

namespace zamo {
namespace {

namespace Storage = AiSettingsStorage;

using test::MemorySecrets;

class AiSettingsStorageTest : public ::testing::Test {
protected:
    AiSettingsStorageTest() {
        Storage::ResetSessionKeys();
        Storage::SetSecretStore(secrets_);
    }
    // Runs before the members are destroyed, so the storage lets go of the test's store while that
    // still exists.
    ~AiSettingsStorageTest() override {
        Storage::SetSecretStore(nullptr);
        Storage::ResetSessionKeys();
    }
    // Parses the file's text directly, because Load would fill the keys in from the secret store
    // and hide whether the file is blank.
    std::optional<SettingsData> File() {
        auto text = scope_.Store().Read(Storage::SettingsKey);
        return text ? AppSettingsJsonContext::Deserialize<SettingsData>(*text) : std::nullopt;
    }

    test::ScopedMemoryStore scope_;
    std::shared_ptr<MemorySecrets> secrets_ = std::make_shared<MemorySecrets>();
};

// Nothing is corrected here: the index 99 and the trailing slash come back unchanged, also after a
// save, and a key absent from the file keeps its default.
TEST_F(AiSettingsStorageTest, MissingKeysKeepTheirDefaultsAndValuesAreTakenAsTheyStand) {
    scope_.Store().Write(
        Storage::SettingsKey,
        R"({"OllamaModel": "llava:13b", "ComfyUrl": "http://127.0.0.1:8188/", "SelectedInpaintMethodIndex": 99})");
    const auto data = Storage::Load();
    EXPECT_EQ(data.OllamaModel, "llava:13b");
    EXPECT_EQ(data.ComfyUrl, "http://127.0.0.1:8188/");
    EXPECT_EQ(data.SelectedInpaintMethodIndex, 99);
    EXPECT_EQ(data.GeminiModel, "gemini-2.5-flash-image");
    ASSERT_TRUE(Storage::Save(data));
    EXPECT_EQ(Storage::Load().ComfyUrl, "http://127.0.0.1:8188/");
    EXPECT_EQ(Storage::Load().ComfyModel, "");
}

TEST_F(AiSettingsStorageTest, KeysMoveToTheSecretStoreAndAreBlankedInTheFile) {
    scope_.Store().Write(Storage::SettingsKey, R"({"OpenAiApiKey": "sk-legacy", "GeminiApiKey": ""})");
    auto data = Storage::Load();
    EXPECT_EQ(data.OpenAiApiKey, "sk-legacy") << "a key from an older file is still used";
    data.GeminiApiKey = "AIza-new";
    ASSERT_TRUE(Storage::Save(data));
    EXPECT_EQ(File()->OpenAiApiKey, "");
    EXPECT_EQ(File()->GeminiApiKey, "");
    EXPECT_EQ(secrets_->items.at("openai"), "sk-legacy");
    EXPECT_EQ(secrets_->items.at("gemini"), "AIza-new");
    EXPECT_EQ(Storage::Load().GeminiApiKey, "AIza-new");

    data.GeminiApiKey = "";
    data.OpenAiApiKey = "";
    ASSERT_TRUE(Storage::Save(data));
    EXPECT_TRUE(secrets_->items.empty()) << "empty keys remove their items";
    EXPECT_FALSE(Storage::SecretsAreSessionOnly());
}

TEST_F(AiSettingsStorageTest, WithoutASecretServiceKeysLastForTheSessionAndNeverReachTheFile) {
    // Save still writes the rest of the settings in this state; its false result only reports that
    // the new key won't outlast the session.
    secrets_->reachable = false;
    SettingsData data;
    data.GeminiApiKey = "AIza-session";
    EXPECT_FALSE(Storage::Save(data)) << "the key could not be kept";
    EXPECT_TRUE(Storage::SecretsAreSessionOnly());
    EXPECT_EQ(File()->GeminiApiKey, "");
    // Searches the raw text as well, which would also find the key under some other property.
    EXPECT_EQ(scope_.Store().Read(Storage::SettingsKey)->find("AIza-session"), std::string::npos);
    EXPECT_EQ(Storage::Load().GeminiApiKey, "AIza-session") << "still there for this session";

    scope_.Store().Write(Storage::SettingsKey, R"({"OpenAiApiKey": "sk-old"})");
    // Forgets the Gemini key from above, so what Load returns next comes from the file alone.
    Storage::ResetSessionKeys();
    auto legacy = Storage::Load();
    EXPECT_EQ(legacy.OpenAiApiKey, "sk-old");
    // This succeeds although the store is unreachable, since the key is still in the file and
    // nothing is lost.
    EXPECT_TRUE(Storage::Save(legacy));
    EXPECT_EQ(File()->OpenAiApiKey, "sk-old") << "an older file's key is left where it was, not lost";

    Storage::SetSecretStore(nullptr);
    EXPECT_EQ(Storage::Load().OpenAiApiKey, "sk-old");
}

// One number where text is expected rejects the file as a whole: the default URL is used and a
// single notice is left.
TEST_F(AiSettingsStorageTest, AWronglyTypedFileGivesDefaultsAndIsKeptAside) {
    scope_.Store().Write(Storage::SettingsKey, R"({"OllamaUrl": 11434})");
    EXPECT_EQ(Storage::Load().OllamaUrl, "http://localhost:11434");
    EXPECT_EQ(SettingsRecovery::TakeNotices().size(), 1u);
}

}  // namespace
}  // namespace zamo
