/*
 * Keeps the AI settings in a file and their API keys in the secret store. Load reads the file and
 * then lays the keys over it; Save takes the keys out before writing. When the store cannot be
 * reached, both fall back on sessionKeys. The state is shared by the process and guarded by one
 * mutex.
 */
#include "shell/settings/AiSettingsStorage.h"

#include <map>
#include <mutex>

#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo::AiSettingsStorage {
namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<ISecretStore> secrets;
    std::map<std::string, std::string, std::less<>> sessionKeys;
    bool sessionOnly = false;
};

State& Shared() {
    static State state;
    return state;
}

struct KeyField {
    std::string_view name;
    std::string_view label;
    // A pointer to member, so that Load and Save handle both keys in one loop.
    NullableString SettingsData::*member;
};

constexpr KeyField KeyFields[] = {
    {GeminiSecretName, "Zamo Gemini API key", &SettingsData::GeminiApiKey},
    {OpenAiSecretName, "Zamo OpenAI API key", &SettingsData::OpenAiApiKey},
};

}  // namespace

// Keys held for the session are not moved here; a later Save hands them to the new store.
void SetSecretStore(std::shared_ptr<ISecretStore> store) {
    std::lock_guard lock(Shared().mutex);
    Shared().secrets = std::move(store);
}

SettingsData Load() {
    SettingsData data = SettingsRecovery::LoadRecord<SettingsData>(SettingsKey).value_or(SettingsData{});
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.sessionOnly = false;
    for (const KeyField& field : KeyFields) {
        NullableString& key = data.*field.member;
        try {
            if (!state.secrets) throw SecretStoreUnavailableError("There is no secret store.");
            // A store without an entry leaves the key read from the file.
            if (auto stored = state.secrets->Lookup(field.name)) key = std::move(*stored);
        } catch (const SecretStoreUnavailableError&) {
            if (auto it = state.sessionKeys.find(field.name); it != state.sessionKeys.end()) key = it->second;
            if (key && !key->empty()) state.sessionOnly = true;
        }
    }
    return data;
}

bool Save(const SettingsData& data) {
    const auto previous = SettingsRecovery::LoadRecord<SettingsData>(SettingsKey);
    SettingsData record = data;
    bool stored = true;
    {
        State& state = Shared();
        std::lock_guard lock(state.mutex);
        state.sessionOnly = false;
        for (const KeyField& field : KeyFields) {
            const std::string key = (data.*field.member).value_or("");
            NullableString& written = record.*field.member;
            written = std::string();
            try {
                if (!state.secrets) throw SecretStoreUnavailableError("There is no secret store.");
                if (key.empty()) {
                    state.secrets->Clear(field.name);
                } else {
                    state.secrets->Store(field.name, field.label, key);
                }
                // A copy left here would bring back an old key if the store failed at a later
                // Load.
                state.sessionKeys.erase(std::string(field.name));
            } catch (const SecretStoreUnavailableError&) {
                state.sessionKeys[std::string(field.name)] = key;
                if (!key.empty()) state.sessionOnly = true;
                // A key an older file already held stays as it was: blanking
                // it would lose it at the next start.
                if (previous && (*previous).*field.member == key) written = key;
                // A key k1 already in the file is written again and counts as stored; a new key k2
                // stays in memory and makes Save return false.
                if (!key.empty() && written != key) stored = false;
            }
        }
    }
    // WriteRecord stands first so that && does not skip the file when a key failed.
    return SettingsRecovery::WriteRecord(SettingsKey, record) && stored;
}

bool KeyringAvailable() {
    std::lock_guard lock(Shared().mutex);
    if (!Shared().secrets) return false;
    try {
        // The answer is not used; what counts is whether the call throws.
        Shared().secrets->Lookup(GeminiSecretName);
        return true;
    } catch (const SecretStoreUnavailableError&) {
        return false;
    }
}

bool SecretsAreSessionOnly() {
    std::lock_guard lock(Shared().mutex);
    return Shared().sessionOnly;
}

void ResetSessionKeys() {
    std::lock_guard lock(Shared().mutex);
    Shared().sessionKeys.clear();
    Shared().sessionOnly = false;
}

}  // namespace zamo::AiSettingsStorage
