#pragma once

#include "shell/platform/ISecretStore.h"

namespace zamo {

// The secret store over libsecret and the desktop's Secret Service: one item
// per name in the default collection, with the schema "org.zamo.AiKey" and
// the attribute "provider" holding the name. Calls block on D-Bus; an
// absent session bus or secret service (or a locked store the user does
// not open) is reported as SecretStoreUnavailableError.
class LibSecretStore final : public ISecretStore {
public:
    std::optional<std::string> Lookup(std::string_view name) override;
    void Store(std::string_view name, std::string_view label, std::string_view secret) override;
    void Clear(std::string_view name) override;
};

}  // namespace zamo
