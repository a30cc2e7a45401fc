#pragma once

#include <cstdint>
#include <string>

namespace zamo {

// The canvas's text editing, as the features around it end or start it
// (offered by the text edit feature).
class ITextEditing {
public:
    // Ends an open text edit as accepted (its own history entry).
    virtual void AcceptTextEdit() = 0;
    // A layer row the user chose: with the text tool, a text layer opens for
    // editing.
    virtual void TextLayerChosen(uint64_t layerId) = 0;
    // A text size the options chose: the open edit takes it (nothing without
    // one).
    virtual void SetEditedTextSize(float size) = 0;
    // A font the options chose: the open edit's selected characters take
    // it, or its whole text without a selection (nothing without an edit).
    virtual void SetEditedTextFont(const std::string& family) = 0;

protected:
    ~ITextEditing() = default;
};

}  // namespace zamo
