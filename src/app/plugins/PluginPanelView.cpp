/*
 * Builds a scrollable column of label and value pairs once, in the constructor; later changes to
 * the rows do not reach it.
 */
#include "app/plugins/PluginPanelView.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

QLabel* Text(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    // QLabel's default format detects rich text, so a plugin's "<b>" would otherwise be
    // interpreted instead of shown.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    return label;
}

}  // namespace

PluginPanelView::PluginPanelView(const std::vector<PluginPanelRow>& rows, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("PluginPanelView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(8, 8, 8, 8);
    if (rows.empty()) {
        QLabel* empty = Text(I18nService::Instance().GetString("Ui.NoData"), content);
        empty->setObjectName(QStringLiteral("PluginPanelEmpty"));
        empty->setStyleSheet(QStringLiteral("color: #808080; margin-top: 4px;"));
        stack->addWidget(empty);
    }
    for (const PluginPanelRow& row : rows) {
        // A grid per row, so each label column is as wide as its own label.
        auto* grid = new QGridLayout;
        QLabel* label = Text(row.Label, content);
        QFont bold = label->font();
        bold.setWeight(QFont::DemiBold);
        label->setFont(bold);
        // The margins make the gaps: 12 to the value on the right, 4 to the next row.
        label->setContentsMargins(0, 0, 12, 4);
        QLabel* value = Text(row.Value, content);
        value->setWordWrap(true);
        grid->addWidget(label, 0, 0, Qt::AlignTop);
        grid->addWidget(value, 0, 1, Qt::AlignTop);
        // The value takes the width the label leaves and wraps within it, which matters because
        // there is no horizontal scroll bar.
        grid->setColumnStretch(1, 1);
        stack->addLayout(grid);
    }
    // The resizable content fills the viewport, so the stretch takes the spare height and keeps
    // the rows together at the top.
    stack->addStretch(1);
    // The scroll area takes ownership of the content widget.
    setWidget(content);
}

}  // namespace zamo
