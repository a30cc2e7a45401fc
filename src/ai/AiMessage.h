#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Json.h"

namespace zamo {

// One function call requested by the model. Arguments own their parsed
// document (null when the reply gave none), so they outlive the reply.
struct ToolCall {
    std::string Id;
    std::string Name;
    std::shared_ptr<const JsonDocument> Arguments;
};

struct AiMessage {
    std::string Role = "user";
    std::string Content;
    std::optional<std::string> ImagePngBase64;
    std::optional<std::vector<ToolCall>> ToolCalls;
    std::optional<std::string> ToolCallId;

    static AiMessage User(std::string text);
    static AiMessage Assistant(std::string text);
    static AiMessage System(std::string text);
    static AiMessage Tool(std::string toolCallId, std::string content);
};

struct AiUsage {
    int32_t PromptTokens = 0;
    int32_t CompletionTokens = 0;
    int32_t TotalTokens = 0;
    friend bool operator==(const AiUsage&, const AiUsage&) = default;
};

struct AiResponse {
    std::optional<std::string> Content;
    std::optional<std::string> Reasoning;
    std::vector<ToolCall> ToolCalls;
    std::optional<AiUsage> Usage;
};

// A chat endpoint. Complete blocks until the reply is read; callers run it
// off the user-interface thread. Failures are raised and worded by
// AiFailure::Describe.
class IAiProvider {
public:
    virtual ~IAiProvider() = default;
    virtual AiResponse Complete(const std::vector<AiMessage>& messages, const std::vector<JsonDocument>& tools,
                                std::stop_token cancel) = 0;
};

}  // namespace zamo
