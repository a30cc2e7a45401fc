#pragma once

#include <memory>
#include <string_view>

#include "shell/platform/ISecretStore.h"
#include "shell/settings/SettingsData.h"

namespace zamo {

// "ai_settings.json": the AI providers' endpoints, models and fill method,
// through the settings store, taken as they stand (nothing is trimmed or
// range-checked). An unparsable file is kept aside (SettingsRecovery).
//
// The two API keys live only in the secret store, under the names "gemini"
// and "openai"; the file holds "" for both. A key still found in an older
// file is used until the next save moves it into the secret store. When no
// secret store can be reached, keys are kept in memory for the session only
// and never written to the file (a key already in an older file is left
// there as it was, not removed), and SecretsAreSessionOnly() says so.
namespace AiSettingsStorage {

inline constexpr std::string_view SettingsKey = "ai_settings.json";
inline constexpr std::string_view GeminiSecretName = "gemini";
inline constexpr std::string_view OpenAiSecretName = "openai";

// The secret store in use; none (the default until the platform installs
// one) means no secret store can be reached.
void SetSecretStore(std::shared_ptr<ISecretStore> store);

// The stored record with the keys filled in; the defaults when nothing is
// stored or it cannot be read or parsed. Never fails.
SettingsData Load();
// Moves the keys to the secret store and writes the rest; false when the
// file could not be written or a key could not be stored.
bool Save(const SettingsData& data);

// Whether a secret store can be reached now (asks it).
bool KeyringAvailable();
// Whether the last Load or Save found no secret store while it had a key to
// keep, so the keys last for this session only.
bool SecretsAreSessionOnly();
// Forgets the keys kept in memory (for tests and a fresh session).
void ResetSessionKeys();

}  // namespace AiSettingsStorage
}  // namespace zamo
