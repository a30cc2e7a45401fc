#include "engine/DocumentVariables.h"

#include <memory>

#include "engine/Engine.h"

namespace zamo {

bool SetDocumentVariables(Engine& engine, std::vector<std::pair<std::string, std::string>> variables) {
    Document& doc = engine.MutableDocument();
    if (doc.Variables == variables) return false;
    // A stroke still queued goes into the history before this entry.
    engine.History().CommitPendingStrokeHistory();
    using Variables = std::vector<std::pair<std::string, std::string>>;
    auto before = std::make_shared<const Variables>(doc.Variables);
    auto after = std::make_shared<const Variables>(std::move(variables));
    doc.Variables = *after;
    doc.Modified = true;
    int64_t bytes = 0;
    for (const Variables* list : {before.get(), after.get()})
        for (const auto& [key, value] : *list) bytes += static_cast<int64_t>(key.size() + value.size());
    // The history lives in the document, so its entries cannot outlive it.
    Document* const target = &doc;
    doc.PushAction([target, before](LayerList&) { target->Variables = *before; },
                   [target, after](LayerList&) { target->Variables = *after; }, "Variables", bytes);
    return true;
}

}  // namespace zamo
