#pragma once

#include <cstdint>
#include <string>

namespace zamo {

// The kinds of document file the system knows. Durv is the legacy name of
// the native kind.
enum class DocumentFormatKind : int32_t {
    Zamo = 0,
    Durv = 0,
    Psd = 1,
    Kra = 2,
    Gimp = 3,
    PaintNet = 4,
    Raster = 5,
};

// The member name ("Zamo" for 0); an undeclared value gives its decimal number.
std::string ToString(DocumentFormatKind kind);

}  // namespace zamo
