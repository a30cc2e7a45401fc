#pragma once

#include <vector>

#include <QScrollArea>

#include "shell/plugins/PluginPanelRow.h"

namespace zamo {

// The rows of a plugin's panel as label and value pairs, from a snapshot
// taken when the panel opens; "(no data)" when there are none. Every text is
// shown as plain text.
class PluginPanelView : public QScrollArea {
    Q_OBJECT
public:
    explicit PluginPanelView(const std::vector<PluginPanelRow>& rows, QWidget* parent = nullptr);
};

}  // namespace zamo
