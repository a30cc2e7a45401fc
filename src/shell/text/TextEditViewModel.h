#pragma once

// The commands of the text edit on the canvas: accept, cancel and the text
// options' style written over the selected text. The canvas that holds the
// edit records or restores the layer; these commands ask it to, report the
// outcome and hand the keyboard to the text input box.

#include <functional>
#include <memory>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class TextEditSession;

#define ZAMO_TEXT_EDIT_COMMANDS(C)                                                          \
    C(RelayCommand<>, ApplyTextStyleToSelectionCommand, ApplyTextStyleToSelection, nullptr) \
    C(RelayCommand<>, AcceptTextEditCommand, AcceptTextEdit, nullptr)                       \
    C(RelayCommand<>, CancelTextEditCommand, CancelTextEdit, nullptr)

struct TextEditHooks {
    // The open edit, or null.
    std::function<std::shared_ptr<TextEditSession>()> Session;
};

class TextEditViewModel final : public FeatureViewModel {
public:
    TextEditViewModel(EditorContext& context, TextEditHooks hooks);
    ~TextEditViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_TEXT_EDIT_COMMANDS, TextEditViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool IsTextEditing() const { return hooks_.Session() != nullptr; }
    // Nothing without an open edit.
    void AcceptTextEdit();
    void CancelTextEdit();
    void ApplyTextStyleToSelection();
    void RequestTextEditorFocus() { TextEditorFocusRequested(); }

    // Heard by the canvas holding the edit: record it as one history entry,
    // put the layer back, draw the session into the layer again.
    Event<> AcceptRequested;
    Event<> CancelRequested;
    Event<> DraftRequested;
    // The text input box takes the keyboard.
    Event<> TextEditorFocusRequested;

private:
    // Asks the canvas to end the edit; the status (a locale key) when it did.
    void EndEdit(Event<>& request, const char* statusKey);
    TextEditHooks hooks_;
};

}  // namespace zamo
