/*
 * Builds messages tagged with their role and keeps a conversation within its bound. A session
 * starts with the system prompt at index 0, and PushUser calls Trim after adding a message.
 * Messages is public, so what is appended to it directly is bounded only at the next Trim.
 */
#include "ai/ChatSession.h"

#include <algorithm>

namespace zamo {

namespace {
AiMessage Make(std::string role, std::string content) {
    AiMessage m;
    m.Role = std::move(role);
    m.Content = std::move(content);
    return m;
}
}  // namespace

AiMessage AiMessage::User(std::string text) { return Make("user", std::move(text)); }
AiMessage AiMessage::Assistant(std::string text) { return Make("assistant", std::move(text)); }
AiMessage AiMessage::System(std::string text) { return Make("system", std::move(text)); }
AiMessage AiMessage::Tool(std::string toolCallId, std::string content) {
    AiMessage m = Make("tool", std::move(content));
    m.ToolCallId = std::move(toolCallId);
    return m;
}

ChatSession::ChatSession(std::string systemPrompt) { Messages.push_back(AiMessage::System(std::move(systemPrompt))); }

void ChatSession::PushUser(std::string text) {
    Messages.push_back(AiMessage::User(std::move(text)));
    Trim();
}

void ChatSession::Clear() {
    const auto it =
        std::find_if(Messages.begin(), Messages.end(), [](const AiMessage& m) { return m.Role == "system"; });
    if (it == Messages.end()) {
        Messages.clear();
        return;
    }
    // The copy has to come before clear(), which destroys the element the iterator points at.
    AiMessage system = *it;
    Messages.clear();
    Messages.push_back(std::move(system));
}

void ChatSession::Trim() {
    if (Messages.size() <= MaxMessages) return;
    // With 45 messages the cut starts at index 5, so 1 to 4 go and 41 remain, or fewer when tool
    // messages follow the cut.
    auto cut = Messages.end() - static_cast<ptrdiff_t>(MaxMessages - 1);
    while (cut != Messages.end() && cut->Role == "tool") ++cut;
    Messages.erase(Messages.begin() + 1, cut);
}

}  // namespace zamo
