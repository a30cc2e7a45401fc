#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/main/EditorContext.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class BindingRegistry;
class EngineService;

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
    std::string StatusMessageShown() const { return context_.Status(); }
    // The dialog host, or none after saying in the status line that the
    // named dialog needs one.
    IApplicationDialogHost* DialogHostFor(const std::string& name);
    // A flow that awaited a dialog writes nothing to a document closed
    // meanwhile: its resources are already released. Without a document
    // manager (headless view models) every document counts as open.
    bool IsDocumentOpen(const EngineService& service) const;
    // A failure that escaped an asynchronous command goes to the status line.
    void ReportCommandFailure(const std::exception_ptr& error) override;

    // The feature follows the active document for its lifetime: switched runs
    // after another document (or none) became the active one, edited after
    // every change of it; either may be empty.
    void FollowDocument(std::function<void()> switched, std::function<void()> edited);
    // The same for the editor's change notices by name.
    void FollowChanges(std::function<void(std::string_view)> changed);
    // The same for another object's event.
    template <typename... Args>
    void Follow(Event<Args...>& event, typename Event<Args...>::Handler handler) {
        follows_.emplace_back(event, std::move(handler));
    }

private:
    EditorContext& context_;
    std::vector<ScopedSubscription> follows_;
};

}  // namespace zamo
