/*
 * Adds one item without text per mode, then hands FollowLanguage a relabelling pass that finds
 * each item's name from its stored number, so item order doesn't matter.
 */
#include "app/widgets/BlendModeItems.h"

#include <QComboBox>

#include "app/mvvm/ViewModelBinding.h"
#include "shell/i18n/BlendModeNames.h"

namespace zamo {

void FillBlendModes(QComboBox* box, const std::vector<BlendMode>& modes) {
    for (BlendMode mode : modes) box->addItem(QString(), static_cast<int>(mode));
    Binding::FollowLanguage(box, [box] {
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, Binding::ToQt(BlendModeText(static_cast<BlendMode>(box->itemData(i).toInt()))));
    });
}

}  // namespace zamo
