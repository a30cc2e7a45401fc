/*
 * Lists label and value pairs as a form in a floating window and reports its closing through the
 * adapter's DockBackRequested event.
 */
#include "app/dock/PluginPanelWindow.h"

#include <QFormLayout>
#include <QLabel>

#include "app/dock/FloatingPanelWindow.h"

namespace zamo {

std::shared_ptr<IFloatingPanelWindow> OpenPluginPanelWindow(const std::string& title,
                                                            const std::vector<PluginPanelRow>& rows, QWidget* owner) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PluginPanelRows"));
    auto* form = new QFormLayout(content);
    const auto text = [content](const std::string& value) {
        auto* label = new QLabel(QString::fromStdString(value), content);
        // Markup in a row's text is shown as typed, not rendered.
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    for (const PluginPanelRow& row : rows) form->addRow(text(row.Label), text(row.Value));
    // No home is given, so the form is deleted with the window.
    auto* window = new FloatingPanelWindow(QString::fromStdString(title), content, owner);
    auto adapter = std::make_shared<FloatingPanelAdapter>(window);
    // The connection does not keep the adapter alive: once the caller drops the returned pointer,
    // closing the window emits nothing.
    const std::weak_ptr<FloatingPanelAdapter> weak = adapter;
    QObject::connect(window, &FloatingPanelWindow::dockBackRequested, window, [weak] {
        if (const auto shown = weak.lock()) shown->DockBackRequested.Emit();
    });
    window->show();
    return adapter;
}

}  // namespace zamo
