#pragma once

#include <functional>
#include <string_view>

namespace zamo {

// The diagnostic trace output: short technical lines ("[i18n] ...", failures
// caught at command boundaries) meant for developers, never for the user.
// Lines go to standard error unless a sink is installed.
namespace Trace {

using Sink = std::function<void(std::string_view line)>;

// Writes one line (without its line end). Safe from any thread.
void Write(std::string_view line);

// Replaces the sink (an empty one restores standard error) and returns the
// previous one.
Sink SetSink(Sink sink);

}  // namespace Trace
}  // namespace zamo
