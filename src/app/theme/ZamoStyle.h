#pragma once

#include <functional>

#include <QProxyStyle>

namespace zamo {

// Fusion with the editor's own check box indicator (a 12 px rounded box,
// accent-filled with a white glyph when checked or indeterminate, an accent
// border under the pointer, half opacity when disabled) and its two-ring
// focus frame. Colours come from the application resources.
class ZamoStyle final : public QProxyStyle {
public:
    ZamoStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    // Told of every widget the style polishes (restyling costs one polish per
    // widget; the benchmarks and tests watch it).
    std::function<void(QWidget*)> PolishObserver;
};

}  // namespace zamo
