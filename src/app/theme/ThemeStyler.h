#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

#include "core/Event.h"
#include "shell/theme/ApplicationResources.h"

namespace zamo {

// Turns the application resources into the look of every widget: the Fusion
// style under our own indicator and focus drawing, one generated style sheet
// and a palette for the whole application. Writes to the resources are
// coalesced, so a theme switch restyles each widget once. Custom-painted
// widgets read the same tokens through ThemeLookup.
class ThemeStyler final : public QObject {
    Q_OBJECT
public:
    // Installs `resources` as the application's and styles qApp with them.
    explicit ThemeStyler(ApplicationResources& resources, QObject* parent = nullptr);
    ~ThemeStyler() override;

    // The family the application font falls back to for emoji.
    static constexpr const char* EmojiFamily = "Noto Color Emoji";

    static QString StyleSheet(const ApplicationResources& resources);
    static QPalette Palette(const ApplicationResources& resources);

    // Applies a pending restyle now instead of on the next event-loop turn.
    void Flush();
    // How often the style sheet was set on the application.
    int StyleSheetApplications() const { return applications_; }
    // The application's style, made by the constructor.
    class ZamoStyle* Style() const {
        return style_;
    }

private:
    void Schedule();
    void ApplyNow();

    ApplicationResources& resources_;
    class ZamoStyle* style_ = nullptr;
    ScopedSubscription resourcesChanged_;
    ScopedSubscription themeChanged_;
    bool pending_ = false;
    int applications_ = 0;
};

}  // namespace zamo
