#pragma once

#include <string>
#include <string_view>

namespace zamo::ScriptMessages {

// A message of the script editor in the user's language. The parser, the
// runner and the script generator write their messages in English, which the
// generator also hands back to the model; the editor shows them translated:
// the "Execution failed: ", "Line <n>: " and "Line <n>, column <c>: " heads
// and the text after them each by its own entry of the tables, the script's
// own words and numbers as written. A text the tables do not hold (an engine
// failure's detail) shows as it is.
std::string Shown(std::string_view english);

}  // namespace zamo::ScriptMessages
