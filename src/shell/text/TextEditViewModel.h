#pragma once

// The commands of the text edit on the canvas: accept, cancel and the text
// options' style written over the selected text. The canvas that holds the
// edit records or restores the layer; these commands ask it to, report the
// outcome and hand the keyboard to the text input box.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {

#define ZAMO_TEXT_EDIT_COMMANDS(C)                                                          \
    C(RelayCommand<>, ApplyTextStyleToSelectionCommand, ApplyTextStyleToSelection, nullptr) \
    C(RelayCommand<>, AcceptTextEditCommand, AcceptTextEdit, nullptr)                       \
    C(RelayCommand<>, CancelTextEditCommand, CancelTextEdit, nullptr)

// It offers its ending and starting of an edit (ITextEditing); with the
// text tool (IToolSelection) the layer row chosen (ILayerSelection) opens.
class TextEditViewModel final : public FeatureViewModel, public ITextEditing {
public:
    explicit TextEditViewModel(EditorContext& context);
    ~TextEditViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_TEXT_EDIT_COMMANDS, TextEditViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool IsTextEditing() const { return Session() != nullptr; }
    // The open edit, or null.
    std::shared_ptr<TextEditSession> Session() const { return Context().OpenTextEdit(); }
    // The families the text box offers: the installed ones with the open
    // edit's font and its runs' fonts (installed or not), without case
    // duplicates, sorted ignoring case.
    std::vector<std::string> TextFontOptions(std::vector<std::string> installed) const;
    // The family a font name of the edit stands for, as the font boxes list
    // it: a face's PostScript name from a PSD file ("Inter-Regular") reads as
    // its family ("Inter"); a name no family has stays as it is.
    std::string FontFamilyShown(const std::string& font) const;
    // Draws the open edit into its layer again after an option changed.
    void RedrawTextEdit() { DraftRequested(); }
    // Nothing without an open edit.
    void AcceptTextEdit() override;
    void CancelTextEdit();
    void ApplyTextStyleToSelection();
    void RequestTextEditorFocus() { TextEditorFocusRequested(); }
    // Opens a text layer for editing on the active document's canvas.
    void BeginTextEditLayer(uint64_t layerId) { BeginLayerRequested(layerId); }
    // A layer row the user chose: with the text tool, a text layer opens.
    void TextLayerChosen(uint64_t layerId) override;
    // The size the options bar and the text box give an edit: the selected
    // characters take it when the edit has a selection, else the whole
    // text. The first redraws the edit; the second only writes the session.
    void SetEditedTextSize(float size) override;
    // The options bar's font, the same way.
    void SetEditedTextFont(const std::string& family) override;
    static void ApplyTextSize(TextEditSession& session, float size);

    // Heard by the canvas holding the edit: record it as one history entry,
    // put the layer back, draw the session into the layer again.
    // The canvas that ends the edit says how.
    Event<TextEditEnd&> AcceptRequested;
    Event<> CancelRequested;
    Event<> DraftRequested;
    // The text input box takes the keyboard.
    Event<> TextEditorFocusRequested;
    // Heard by the active document's canvas, which opens the layer.
    Event<uint64_t> BeginLayerRequested;

private:
    bool IsTextLayer(uint64_t layerId) const;
    bool TextToolActive() const;
};

}  // namespace zamo
