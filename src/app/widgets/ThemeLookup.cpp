#include "app/widgets/ThemeLookup.h"

namespace zamo {

ThemeLookup& ThemeLookup::Instance() {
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

}  // namespace zamo
