/*
 * Builds the table of plain function pointers through which a plugin reads the canvas size and
 * draws rectangles and lines. An entry checks its arguments, then passes a lambda to OnEngine,
 * which turns the opaque handle back into an Engine and a thrown exception into a status code. The
 * table keeps no document state; the handle given with a call decides which engine is used.
 */
#include "shell/engine/NativeEngineApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"

namespace zamo {

namespace {

// Coordinates a plugin passes in must stay within reach of any document.
constexpr double kMaxCoordinate = 16777216.0;

// The limit is inclusive on both sides, and a float argument widens to double without rounding
// before it is compared.
bool Coordinate(double value) { return std::isfinite(value) && std::abs(value) <= kMaxCoordinate; }
bool Thickness(float value) { return std::isfinite(value) && value >= 0 && value <= 10000; }

// Being noexcept, a thrown exception that got past the catch would end the process, so catch (...)
// must stay the widest handler.
template <class Draw>
ZamoStatus OnEngine(ZamoEngine* handle, Draw&& draw) noexcept {
    if (!handle) return ZAMO_ERR_USER;
    try {
        // The cast checks nothing: the handle must have been made from an Engine pointer.
        draw(*reinterpret_cast<Engine*>(handle));
        return ZAMO_OK;
    } catch (...) {
        return ZAMO_ERR_USER;
    }
}

}  // namespace

const ZamoEngineApi& NativeEngineApi() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that store it.
    static const ZamoEngineApi api = [] {
        ZamoEngineApi table{};
        // The braces zero the table, so an entry not assigned below stays null.
        table.struct_size = sizeof(ZamoEngineApi);
        table.canvas_size = [](ZamoEngine* engine, uint32_t* width, uint32_t* height) -> ZamoStatus {
            if (!width || !height) return ZAMO_ERR_USER;
            // A negative size is raised to 0 before the cast, as -1 would otherwise become
            // 4294967295.
            return OnEngine(engine, [&](Engine& e) {
                *width = uint32_t(std::max(e.GetDocument().Width, 0));
                *height = uint32_t(std::max(e.GetDocument().Height, 0));
            });
        };
        table.draw_rect = [](ZamoEngine* engine, float x1, float y1, float x2, float y2, const uint8_t rgba[4],
                             int32_t fill, float thickness) -> ZamoStatus {
            if (!rgba || !Coordinate(x1) || !Coordinate(y1) || !Coordinate(x2) || !Coordinate(y2) ||
                !Thickness(thickness))
                return ZAMO_ERR_USER;
            return OnEngine(engine, [&](Engine& e) {
                e.Painting().DrawRect(x1, y1, x2, y2, {rgba[0], rgba[1], rgba[2], rgba[3]}, fill != 0, thickness);
            });
        };
        table.draw_line = [](ZamoEngine* engine, float x1, float y1, float x2, float y2, const uint8_t rgba[4],
                             float thickness) -> ZamoStatus {
            if (!rgba || !Coordinate(x1) || !Coordinate(y1) || !Coordinate(x2) || !Coordinate(y2) ||
                !Thickness(thickness))
                return ZAMO_ERR_USER;
            return OnEngine(engine, [&](Engine& e) {
                e.Painting().DrawLine(x1, y1, x2, y2, {rgba[0], rgba[1], rgba[2], rgba[3]}, thickness);
            });
        };
        return table;
    }();
    return api;
}

}  // namespace zamo
