#pragma once

#include <string>
#include <string_view>

namespace zamo {

// A batch's failure line ("<file name>: <reason>") with its reason in the
// user's language: a keyed note of the file readers ("image.ended-early:…")
// is worded from the tables, an English reason the tables hold is
// translated, and any other reason stays as it is. A file name may itself
// hold ": ".
std::string LocalizedBatchFailureLine(std::string_view line);

}  // namespace zamo
