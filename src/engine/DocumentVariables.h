#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zamo {

class Engine;

// Replaces the document's variables as one history entry ("Variables") that
// undo and redo swap back; false, with nothing recorded or marked modified,
// when they are the same already.
bool SetDocumentVariables(Engine& engine, std::vector<std::pair<std::string, std::string>> variables);

}  // namespace zamo
