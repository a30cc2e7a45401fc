#pragma once

#include <exception>
#include <string>

#include "shell/main/EditorContext.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class BindingRegistry;

// One feature of the editor (recent files, the dock, the colours…): an
// observable object with its own property and command tables. The root view
// model owns it, re-sends its change notices under the same names and serves
// its names through the one registry, in the order the feature registers them.
class FeatureViewModel : public ViewModelBase {
public:
    explicit FeatureViewModel(EditorContext& context) : context_(context) {}

    // Enters the feature's names into the root's registry: its table
    // properties, computed values, views and commands.
    virtual void Register(BindingRegistry& registry) = 0;
    // Releases what the feature follows outside itself; the main window's
    // close calls it, and the feature answers nothing from outside afterwards.
    virtual void Detach() {}

protected:
    EditorContext& Context() const { return context_; }
    void SetStatusMessage(const std::string& message) { context_.SetStatus(message); }
    // A failure that escaped an asynchronous command goes to the status line.
    void ReportCommandFailure(const std::exception_ptr& error) override;

private:
    EditorContext& context_;
};

}  // namespace zamo
