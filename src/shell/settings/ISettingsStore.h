#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The small key/value text store behind the settings files, the recent-files
// list and the recovery drafts. No operation throws: Read answers none and
// Write and Delete answer false when they fail.
//
// A key is a plain file name: one that is empty, "." or "..", or holds a
// path separator ('/' or '\') or a NUL is refused by every operation (Read
// answers none, Write and Delete false), so no key reaches outside the store.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // Whether stored data survives the process.
    virtual bool IsPersistent() const = 0;
    // The stored text, or none when nothing is stored under the key or it
    // cannot be read.
    virtual std::optional<std::string> Read(std::string_view key) = 0;
    virtual bool Write(std::string_view key, std::string_view payload) = 0;
    // Removes the key; true also when nothing was stored.
    virtual bool Delete(std::string_view key) = 0;
};

bool IsValidSettingsKey(std::string_view key);

}  // namespace zamo
