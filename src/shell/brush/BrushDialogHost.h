#pragma once

#include <memory>
#include <string>

#include "shell/brush/BrushNameDialogModel.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class BrushDynamicsViewModel;

// The prompts of the brush library: the desktop shows its dialogs, tests
// answer with scripted ones.
class IBrushDialogHost {
public:
    virtual ~IBrushDialogHost() = default;
    // The "Save Brush" prompt over `model`; completes once it closes, with
    // the outcome in the model.
    virtual Task<bool> AskBrushName(std::shared_ptr<BrushNameDialogModel> model) = 0;
    // "Delete the brush '<name>'?"; true when the user confirms.
    virtual Task<bool> ConfirmDeleteBrush(std::string name) = 0;
    // The brush tip and dynamics editor over the dynamics
    // session (not modal); completes once the editor closes.
    virtual Task<> ShowBrushDynamics(BrushDynamicsViewModel& dynamics) = 0;
};

}  // namespace zamo
