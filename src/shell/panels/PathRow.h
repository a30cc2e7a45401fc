#pragma once

#include <string>

#include "document/DocumentPaths.h"

namespace zamo {

// One row of the Paths panel: a path the document declares.
struct PathRow {
    DocumentPath Path;
    // The path's name, or "(working path N)" for an unnamed one.
    std::string DisplayName;
    // The row's place in the list, from 1: the N an unnamed path is shown with.
    int Number = 0;
    int ContourCount = 0;
    int KnotCount = 0;
    bool IsClipping = false;

    std::string KindText() const { return Path.IsWorkingPath ? "Working" : "Saved"; }
    std::string FlagText() const { return Path.IsWorkingPath ? "working" : "saved"; }
    friend bool operator==(const PathRow&, const PathRow&) = default;
};

}  // namespace zamo
