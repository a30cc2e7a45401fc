#pragma once

#include <string>

#include "document/DocumentFormatKind.h"

namespace zamo {

// The member name ("Zamo" for 0); an undeclared value gives its decimal number.
std::string ToString(DocumentFormatKind kind);

}  // namespace zamo
