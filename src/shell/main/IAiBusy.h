#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace zamo {

// The busy state of one long AI operation at a time, and the last server
// error the window shows: what the AI and filter features share of the
// editor's status.
class IAiBusy {
public:
    virtual const bool& IsAiBusy() const = 0;
    // Enters the busy state labelled label; a cancellable operation gets a
    // new stop token (an empty one otherwise).
    virtual std::stop_token BeginAiBusy(std::string_view label, bool cancellable) = 0;
    virtual void EndAiBusy() = 0;
    // None clears it.
    virtual void SetServerError(std::optional<std::string> message) = 0;

protected:
    ~IAiBusy() = default;
};

}  // namespace zamo
