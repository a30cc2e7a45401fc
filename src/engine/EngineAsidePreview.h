#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/Json.h"
#include "document/Document.h"
#include "document/HistoryManager.h"

namespace zamo {

class Engine;

// A dialog previews an edit that grows the canvas or adds a layer (the
// decorative borders, a new SVG path) with the document's history kept out
// of the way: its steps are recorded aside, so taking the preview back
// undoes exactly them, and keeping it makes them one entry of the document's
// history.
class EngineAsidePreview {
public:
    explicit EngineAsidePreview(Engine& engine) : engine_(engine) {}
    EngineAsidePreview(const EngineAsidePreview&) = delete;
    EngineAsidePreview& operator=(const EngineAsidePreview&) = delete;

    // A border filter run: the canvas grows by Growth on every side from
    // Width x Height first (not at all for 0), the border goes onto a new
    // layer of that name (else onto the active layer), then the filter runs.
    struct BorderRun {
        int32_t Growth = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        std::optional<std::string> NewLayerName;
        std::string FilterId;
        JsonValue Parameters;
    };
    // Runs it with its entries recorded aside; a step that fails leaves the
    // steps before it applied (and aside) and passes the error on.
    void RunBorderAside(const BorderRun& run);
    // Undoes what was recorded aside, newest first, and forgets it; false
    // when nothing was aside.
    bool RevertAside();
    // What was recorded aside becomes one entry of the document's history,
    // named description when it is more than one step.
    void KeepAside(std::string description);
    bool HasAsideSteps() const { return asideHistory_.EntryCount() > 0; }
    // CreateEditableSvgPath with the new layer recorded aside: an SVG edit
    // that started on it and ends without a change takes it back with
    // RevertAside, one that keeps it makes it its entry with KeepAside.
    uint64_t CreateEditableSvgPathAside(const std::string& name, float x1, float y1, float x2, float y2);
    // Forgets what was recorded aside without undoing it, for steps whose
    // layer went another way meanwhile, and when the document is replaced.
    void ForgetAside() { asideHistory_.Clear(); }

private:
    Document& Doc() const;

    Engine& engine_;
    // What is recorded aside until it is taken back or kept.
    HistoryManager<LayerList> asideHistory_{Document::HistoryMaxEntries, std::numeric_limits<int64_t>::max()};
    // Whether the document had unsaved changes before its first step aside:
    // taking the steps back takes the mark back too.
    bool modifiedBeforeAside_ = false;
};

}  // namespace zamo
