#pragma once

#include <string>

namespace zamo::NewDocumentNames {

// The name a new document and its first layer are given, in the interface's
// language ("Unbenannt", "Hintergrund"). The names are stored with the
// document as they are given; English ("Untitled", "Background") where the
// tables are not loaded.
std::string Untitled();
std::string Background();

// A document's name as a view shows it: a blank one, or the English name
// the engine gives the documents it makes itself, reads as Untitled().
std::string Shown(const std::string& name);

}  // namespace zamo::NewDocumentNames
