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

// A batch dialog's status line in the user's language. A whole job's
// failure ("Failed: <reason>") has its reason worded as a failure line's
// is, so a reason of our own reads in the language too; an operating
// system's message stays as it came.
std::string LocalizedBatchStatus(std::string_view status);

// A reason of our own in the user's language (a file reader's keyed note, or
// an English text of the tables, also one filled in); any other stays as it is.
std::string LocalizedBatchReason(std::string_view reason);

}  // namespace zamo
