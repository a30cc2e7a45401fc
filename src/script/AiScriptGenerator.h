#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// Writes scripts with a chat model: the request goes out with a system
// prompt that teaches the model the language; the reply is cleaned of code
// fences and proved by parsing it. The result is text for the user to read
// and run, never actions run on its own.

namespace zamo {

struct ScriptChatMessage {
    // "system" or "user".
    std::string Role;
    std::string Content;
    bool operator==(const ScriptChatMessage&) const = default;
};

// Sends the messages to a chat model (offering it no tools, with the
// provider's own model settings) and gives the reply's text, none when the
// reply had no text. Provider failures are thrown to the caller unchanged.
using ScriptChatFunction =
    std::function<std::optional<std::string>(const std::vector<ScriptChatMessage>& messages, std::stop_token stop)>;

class AiScriptGenerator {
public:
    // The limit of a generated script, in UTF-16 units after cleaning.
    static constexpr size_t MaxScriptLength = 512 * 1024;

    // ArgumentNullError("provider") for an empty function.
    explicit AiScriptGenerator(ScriptChatFunction provider);

    // Sends the request and returns the validated script.
    std::string Generate(std::string_view request, std::optional<std::string_view> scenario,
                         std::stop_token stop = {}) const;

    // The messages sent for a request: the system prompt, then the request
    // with its scenario hint.
    static std::vector<ScriptChatMessage> BuildMessages(std::string_view request,
                                                        std::optional<std::string_view> scenario);
    // The script of a reply (InvalidOperationError "No content in response"
    // for none or blanks), validated.
    static std::string ReadReply(const std::optional<std::string>& reply);
    static std::string CleanScriptOutput(std::string_view text);
    // The cleaned text, or InvalidOperationError naming why it is refused.
    static std::string ValidateScriptOutput(std::string_view text);
    static const std::string& SystemPrompt();

private:
    ScriptChatFunction provider_;
};

namespace ScriptDefaults {

// The request behind the hint of a known scenario (compared lower-cased,
// not trimmed), or the request alone.
std::string ComposeScenarioPrompt(std::string_view request, std::optional<std::string_view> scenario);
// The scenarios offered, "(none)" last.
const std::vector<std::string>& Scenarios();
// The built-in example: a mountain lake landscape for an 800 x 600 canvas.
const std::string& SampleScript();

}  // namespace ScriptDefaults

}  // namespace zamo
