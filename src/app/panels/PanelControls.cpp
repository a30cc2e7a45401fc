#include "app/panels/PanelControls.h"

#include <QLabel>

#include "app/widgets/ThemeLookup.h"
#include "core/Errors.h"
#include "shell/MainViewModel.h"

namespace zamo::panel {

QString Tr(const char* key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

void SetPixelSize(QWidget* widget, double size, bool semiBold) {
    QFont font = widget->font();
    font.setPixelSize(static_cast<int>(size + 0.5));
    if (semiBold) font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void Guarded(MainViewModel& vm, const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        vm.SetStatusMessage(DescribeException(std::current_exception()));
    }
}

void SetTextColor(QLabel* label, std::string_view token, const char* fallback) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback))));
    label->setPalette(palette);
}

}  // namespace zamo::panel
