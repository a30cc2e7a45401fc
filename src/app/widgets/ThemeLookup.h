#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <QColor>
#include <QObject>

namespace zamo {

// Where custom-painted widgets find the theme's colours by key. The theme
// code installs a resolver and announces changes; until it does, every key
// gives the widget's own fallback colour.
class ThemeLookup final : public QObject {
    Q_OBJECT
public:
    using Resolver = std::function<std::optional<QColor>(std::string_view key, bool darkVariant)>;

    static ThemeLookup& Instance();

    void setResolver(Resolver resolver);
    void setDarkVariant(bool dark);
    bool isDarkVariant() const { return dark_; }
    QColor color(std::string_view key, const QColor& fallback) const;
    // The ink of the interface icons: their own on a dark theme, the
    // secondary text colour on a light one, where theirs would not show.
    QColor iconInk() const;
    // Raised after a theme is applied; widgets repaint.
    void announceThemeChanged() { emit themeChanged(); }

signals:
    void themeChanged();

private:
    Resolver resolver_;
    bool dark_ = true;
};

}  // namespace zamo
