#pragma once

#include "document/DocumentNotes.h"

namespace zamo {

class Engine;

// Replaces the document's annotation notes as one history entry ("Notes")
// that undo and redo swap back; false, with nothing recorded or marked
// modified, when they hold the same notes already. An empty list with no
// record bytes leaves the document without notes.
bool SetDocumentNotes(Engine& engine, PsdNotes notes);

}  // namespace zamo
