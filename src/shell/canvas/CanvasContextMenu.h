#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zamo {

class ICommand;

// One entry of a canvas context menu, as the view builds it: a disabled
// header, a separator, or an action whose text is a locale key. An action
// bound to a command runs it and shows its can-execute state; the others
// run their own step. The gesture is shown beside the text only.
struct CanvasMenuItem {
    enum class Kind : int32_t { Action, Separator, Header };
    Kind Type = Kind::Action;
    // The locale key of an action's or a mode header's text.
    std::string TextKey;
    // A header's text as it is shown (a layer's name is not translated).
    std::string Text;
    std::string Gesture;
    bool Checked = false;
    ICommand* Command = nullptr;
    std::function<void()> Run;

    static CanvasMenuItem Separator() {
        CanvasMenuItem item;
        item.Type = Kind::Separator;
        return item;
    }
    // An action that runs its own step.
    static CanvasMenuItem Step(std::string key, std::function<void()> run, bool checked = false) {
        CanvasMenuItem item;
        item.TextKey = std::move(key);
        item.Run = std::move(run);
        item.Checked = checked;
        return item;
    }
};

}  // namespace zamo
