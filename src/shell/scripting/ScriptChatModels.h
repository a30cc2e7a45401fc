#pragma once

#include "shell/scripting/ScriptPanelViewModel.h"

namespace zamo {

// The script writer's chat model over the assistant's OpenAI-compatible
// client: a chat of system and user messages with no tools, and the model
// list of an Ollama server (a base URL with "11434" or "ollama" in it) or of
// an OpenAI-compatible one.
ScriptAssistantHooks ScriptChatModels();

}  // namespace zamo
