#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/settings/WindowPlacementService.h"

namespace zamo {

// A top-level widget as window placement sees it: the screens Qt reports
// (working areas in device pixels), its client size and its position.
// Positions are set only where the platform lets a client place windows,
// which is decided by the platform in use (so X11 under a Wayland session
// still places them).
class QtPlacementWindow final : public IPlacementWindow {
public:
    explicit QtPlacementWindow(QWidget& window);

    std::vector<ScreenInfo> Screens() const override;
    bool CanSetPosition() const override;
    double ClientWidth() const override;
    double ClientHeight() const override;
    int32_t PositionX() const override;
    int32_t PositionY() const override;
    void SetNormalState() override;
    void SetMinimumSize(double width, double height) override;
    void SetSize(double width, double height) override;
    void SetPosition(int32_t x, int32_t y) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace zamo
