#pragma once

#include <string>
#include <vector>

#include "ai/AiMessage.h"

namespace zamo {

// The bounded conversation: the first message (the system prompt) and at
// most the 40 newest others.
class ChatSession {
public:
    static constexpr size_t MaxMessages = 41;

    explicit ChatSession(std::string systemPrompt);

    std::vector<AiMessage> Messages;

    void PushUser(std::string text);
    // Keeps the first system message only (none when there is none).
    void Clear();
    // Cuts the oldest messages behind the first. The cut never leaves "tool"
    // messages whose assistant call was cut away: strict endpoints refuse
    // such a history, so those go too.
    void Trim();
};

}  // namespace zamo
