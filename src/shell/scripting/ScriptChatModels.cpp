/*
 * Builds the hooks through which the script editor reaches a chat model. Chat turns an endpoint
 * into a function that sends a conversation, ListModels asks for model names, and both pass the
 * stop token on to the provider.
 */
#include "shell/scripting/ScriptChatModels.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "ai/OpenAiCompatProvider.h"

namespace zamo {
namespace {

bool IsOllama(std::string_view baseUrl) {
    std::string lower(baseUrl);
    // The unsigned char parameter matters, as std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("11434") != std::string::npos || lower.find("ollama") != std::string::npos;
}

}  // namespace

ScriptAssistantHooks ScriptChatModels() {
    ScriptAssistantHooks hooks;
    hooks.Chat = [](const ScriptChatEndpoint& endpoint) -> ScriptChatFunction {
        auto provider =
            std::make_shared<OpenAiCompatProvider>(endpoint.BaseUrl, endpoint.ApiKey, endpoint.Model, nullptr);
        // The returned function shares ownership of the provider, which therefore lives as long as
        // any copy of it.
        return [provider](const std::vector<ScriptChatMessage>& messages, std::stop_token stop) {
            std::vector<AiMessage> chat;
            chat.reserve(messages.size());
            // Any role other than "system" goes out as a user message.
            for (const ScriptChatMessage& m : messages)
                chat.push_back(m.Role == "system" ? AiMessage::System(m.Content) : AiMessage::User(m.Content));
            return provider->Complete(chat, {}, stop).Content;
        };
    };
    hooks.ListModels = [](const ScriptChatEndpoint& endpoint, std::stop_token stop) {
        return IsOllama(endpoint.BaseUrl)
                   ? OpenAiCompatProvider::FetchOllamaModels(endpoint.BaseUrl, nullptr, stop)
                   : OpenAiCompatProvider::FetchOpenAiModels(endpoint.BaseUrl, endpoint.ApiKey, nullptr, stop);
    };
    return hooks;
}

}  // namespace zamo
