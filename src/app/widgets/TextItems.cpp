/*
 * Caches the Qt copy of a string list; the returned reference keeps pointing at this object's
 * list, which a differing input rewrites.
 */
#include "app/widgets/TextItems.h"

namespace zamo {

const QStringList& TextItems::Of(const std::vector<std::string>& texts) {
    if (made_ && texts == texts_) return items_;
    texts_ = texts;
    items_.clear();
    items_.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) items_ << QString::fromStdString(text);
    made_ = true;
    return items_;
}

}  // namespace zamo
