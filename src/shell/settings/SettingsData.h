#pragma once

#include <cstdint>

#include "shell/settings/SettingsValues.h"

namespace zamo {

// The record of "ai_settings.json" (the AI provider settings), members in
// file order, with the defaults of a new record.
struct SettingsData {
    NullableString GeminiApiKey = std::string();
    NullableString OpenAiApiKey = std::string();
    NullableString OpenAiBaseUrl = std::string("https://api.openai.com/v1");
    NullableString OllamaUrl = std::string("http://localhost:11434");
    NullableString ComfyUrl = std::string("http://127.0.0.1:8188");
    int32_t SelectedInpaintMethodIndex = 4;
    NullableString GeminiModel = std::string("gemini-2.5-flash-image");
    NullableString OpenAiModel = std::string("gpt-image-1");
    NullableString OllamaModel = std::string("llava");
    NullableString ComfyModel = std::string();
    NullableString AiChatModel = std::string("qwen2.5:7b");
    NullableString AiChatBaseUrl = std::string("http://localhost:11434");
    NullableString AiChatProvider = std::string("Ollama (Local)");
};

}  // namespace zamo
