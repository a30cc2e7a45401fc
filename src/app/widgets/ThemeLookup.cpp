/*
 * Answers colour queries from one process-wide object: the resolver is asked first, the caller's
 * fallback covers the rest, and replacing the resolver or switching the variant emits
 * themeChanged.
 */
#include "app/widgets/ThemeLookup.h"

#include <QString>

#include "shell/widgets/SvgIconSource.h"

namespace zamo {

ThemeLookup& ThemeLookup::Instance() {
    // Allocated once and not deleted, so no destructor runs for it at exit.
    static ThemeLookup* instance = new ThemeLookup;
    return *instance;
}

void ThemeLookup::setResolver(Resolver resolver) {
    resolver_ = std::move(resolver);
    emit themeChanged();
}

void ThemeLookup::setDarkVariant(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit themeChanged();
}

QColor ThemeLookup::color(std::string_view key, const QColor& fallback) const {
    if (resolver_)
        if (std::optional<QColor> c = resolver_(key, dark_)) return *c;
    return fallback;
}

QColor ThemeLookup::iconInk() const {
    const QColor own(
        QLatin1String(SvgIconSource::IconInk.data(), static_cast<qsizetype>(SvgIconSource::IconInk.size())));
    return dark_ ? own : color("TextSecondaryBrush", QColor(0x55, 0x5B, 0x66));
}

}  // namespace zamo
