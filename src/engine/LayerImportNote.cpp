/*
 * Joins the note's fields into one line of text, testing the optional id before it is read.
 */
#include "engine/LayerImportNote.h"

namespace zamo {

std::string LayerImportNote::ToString() const {
    return "LayerImportNote { LayerId = " + (LayerId ? std::to_string(*LayerId) : std::string()) +
           ", LayerName = " + LayerName.value_or("") + ", Note = " + Note +
           ", IsLayerNote = " + (IsLayerNote() ? "True" : "False") + " }";
}

}  // namespace zamo
