#pragma once

#include <memory>

#include "shell/BrushNameDialogModel.h"
#include "shell/Task.h"

namespace zamo {

// The prompts of the brush library: the desktop shows its dialogs, tests
// answer with scripted ones.
class IBrushDialogHost {
public:
    virtual ~IBrushDialogHost() = default;
    // The "Save Brush" prompt over `model`; completes once it closes, with
    // the outcome in the model.
    virtual Task<bool> AskBrushName(std::shared_ptr<BrushNameDialogModel> model) = 0;
};

}  // namespace zamo
