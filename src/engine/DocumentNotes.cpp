#include "engine/DocumentNotes.h"

#include <memory>

#include "engine/Engine.h"

namespace zamo {

bool SetDocumentNotes(Engine& engine, PsdNotes notes) {
    Document& doc = engine.MutableDocument();
    static const PsdNotes none;
    if (SameNoteContent(doc.Notes ? *doc.Notes : none, notes)) return false;
    // A stroke still queued goes into the history before this entry.
    engine.History().CommitPendingStrokeHistory();
    std::shared_ptr<const PsdNotes> before = doc.Notes;
    std::shared_ptr<const PsdNotes> after;
    if (!notes.Notes.empty() || notes.Extra) after = std::make_shared<const PsdNotes>(std::move(notes));
    doc.Notes = after;
    doc.Modified = true;
    int64_t bytes = 0;
    for (const PsdNotes* list : {before.get(), after.get()}) {
        if (!list) continue;
        for (const PsdNote& note : list->Notes)
            bytes += static_cast<int64_t>(sizeof(PsdNote) + note.Author.size() + note.Text.size());
        if (list->Extra) bytes += static_cast<int64_t>(list->Extra->size());
    }
    // The history lives in the document, so its entries cannot outlive it.
    Document* const target = &doc;
    doc.PushAction([target, before](LayerList&) { target->Notes = before; },
                   [target, after](LayerList&) { target->Notes = after; }, "Notes", bytes);
    return true;
}

}  // namespace zamo
