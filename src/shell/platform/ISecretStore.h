#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Errors.h"

namespace zamo {

// The secret store could not be reached (no secret service, no session bus)
// or refused the request.
class SecretStoreUnavailableError : public IoError {
public:
    using IoError::IoError;
};

// The desktop's store of secrets (the Secret Service), holding one secret
// under each name. Every operation throws SecretStoreUnavailableError when
// the store cannot be reached; secrets never appear in its messages.
class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // The secret stored under the name; none when there is none.
    virtual std::optional<std::string> Lookup(std::string_view name) = 0;
    // Replaces the secret stored under the name.
    virtual void Store(std::string_view name, std::string_view label, std::string_view secret) = 0;
    // Removes it; nothing happens when there is none.
    virtual void Clear(std::string_view name) = 0;
};

}  // namespace zamo
