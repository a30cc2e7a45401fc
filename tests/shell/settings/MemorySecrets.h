/*
 * Keeps secrets in a public map that tests can fill or inspect directly, with every operation
 * first passing through one reachability check.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform/ISecretStore.h"

namespace zamo::test {

// A secret store in memory that can be switched off.
class MemorySecrets final : public ISecretStore {
public:
    std::map<std::string, std::string, std::less<>> items;
    bool reachable = true;

    std::optional<std::string> Lookup(std::string_view name) override {
        Check();
        auto it = items.find(name);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    void Store(std::string_view name, std::string_view, std::string_view secret) override {
        Check();
        items[std::string(name)] = secret;
    }
    void Clear(std::string_view name) override {
        Check();
        items.erase(std::string(name));
    }

private:
    // Separates two outcomes: an unreachable store throws, while a reachable one without the name
    // returns an empty optional from Lookup and lets Clear do nothing.
    void Check() const {
        if (!reachable) throw SecretStoreUnavailableError("no secret service");
    }
};

}  // namespace zamo::test
