#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"

namespace zamo::AiTools {

// The 21 function descriptions offered to the chat model, in the OpenAI
// function-calling form; each element is its own parsed document.
std::vector<JsonDocument> CanvasTools();

// The system prompt: canvas size, coordinate convention and a brush size
// guide scaled to the shorter canvas side, then `trailing`.
std::string SystemPrompt(uint32_t width, uint32_t height, std::string_view trailing);

}  // namespace zamo::AiTools
