#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zamo {

// One note an importer left about the document or one of its layers, as the
// user interface lists them after an open.
struct LayerImportNote {
    // The layer the note is about; absent for a note about the document.
    std::optional<uint64_t> LayerId;
    std::optional<std::string> LayerName;
    std::string Note;

    bool IsLayerNote() const { return LayerId.has_value(); }

    // "LayerImportNote { LayerId = 7, LayerName = Sky, Note = ..., IsLayerNote = True }";
    // an absent id or name shows as nothing.
    std::string ToString() const;

    friend bool operator==(const LayerImportNote&, const LayerImportNote&) = default;
};

}  // namespace zamo
