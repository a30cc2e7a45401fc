/*
 * Builds Qt painter paths from path data, given directly or looked up by icon key.
 */
#include "app/theme/IconPath.h"

#include "shell/theme/IconGeometries.h"

namespace zamo {

QPainterPath ToPainterPath(std::string_view pathData) {
    QPainterPath path;
    for (const PathStep& s : IconGeometries::Parse(pathData)) {
        const auto& a = s.Args;
        switch (s.Op) {
            case 'M': path.moveTo(a[0], a[1]); break;
            case 'L': path.lineTo(a[0], a[1]); break;
            // Two control points come first, then the end point; the curve starts where the
            // previous step ended.
            case 'C': path.cubicTo(a[0], a[1], a[2], a[3], a[4], a[5]); break;
            case 'Z': path.closeSubpath(); break;
        }
    }
    return path;
}

QPainterPath IconGeometry(std::string_view key) {
    const auto data = IconGeometries::PathData(key);
    return data ? ToPainterPath(*data) : QPainterPath();
}

}  // namespace zamo
