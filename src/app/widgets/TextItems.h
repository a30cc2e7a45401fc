#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace zamo {

// A list of texts as combo box items, converted again only when the list
// changes: the font boxes list every family of the desktop (thousands on
// some) and the panels refresh them after each key typed into a text. The
// same items come back as one shared list, which SetComboItems knows is
// already shown without comparing its texts.
class TextItems {
public:
    const QStringList& Of(const std::vector<std::string>& texts);

private:
    std::vector<std::string> texts_;
    QStringList items_;
    bool made_ = false;
};

}  // namespace zamo
