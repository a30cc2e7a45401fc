/*
 * Builds the straight-line contour as a new object on each call, so two results differ when
 * compared by identity.
 */
#include "document/Contours.h"

#include "core/Unicode.h"

namespace zamo::Contours {

ContourPtr LinearContour(std::string_view name) {
    auto contour = std::make_shared<ContourCurve>();
    contour->Name = IsNullOrWhiteSpace(name) ? std::string("Linear") : std::string(name);
    contour->Points = {{0, 0}, {1, 1}};
    return contour;
}

}  // namespace zamo::Contours
