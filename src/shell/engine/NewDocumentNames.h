#pragma once

#include <cstdint>
#include <string>

#include "document/Adjustment.h"

namespace zamo::NewDocumentNames {

// The name a new document and its first layer are given, in the interface's
// language ("Unbenannt", "Hintergrund"). The names are stored with the
// document as they are given; English ("Untitled", "Background") where the
// tables are not loaded.
std::string Untitled();
std::string Background();

// The names of the layers the user adds, numbered ("Ebene 10", "Gruppe 3"),
// and of the layer the text tool types into. The caller counts: the number
// is the layers' count, not read back from their names.
std::string NumberedLayer(int64_t number);
std::string NumberedGroup(int64_t number);
std::string NumberedVectorLayer(int64_t number);
std::string NumberedTextLayer(int64_t number);
std::string TypedTextLayer();
// A new adjustment layer's name after its kind ("Farbton/Sättigung 2"),
// numbered by the layers of that kind.
std::string NumberedAdjustmentLayer(AdjustmentKind kind, int64_t number);

// A document's name as a view shows it: a blank one, or the English name
// the engine gives the documents it makes itself, reads as Untitled().
std::string Shown(const std::string& name);

}  // namespace zamo::NewDocumentNames
