#pragma once

#include <optional>
#include <string>

namespace zamo {

class EngineService;

// The file the save picker offers for a document: its own name (the stem of
// the file it has, else the document's name), in the format it came from
// while that format keeps everything the document holds, else in the
// layered native format.
struct SaveTargetSuggestion {
    std::string FileName;
    // Lower case, without the dot.
    std::string Extension;

    // canSaveNative says whether the native format is offered; without it a
    // layered document is offered as PSD.
    static SaveTargetSuggestion For(const EngineService& service, const std::optional<std::string>& path,
                                    bool canSaveNative);
};

}  // namespace zamo
