#include "shell/text/TextEditViewModel.h"

#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER TextEditViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TEXT_EDIT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

TextEditViewModel::TextEditViewModel(EditorContext& context, TextEditHooks hooks)
    : FeatureViewModel(context), hooks_(std::move(hooks)) {}

TextEditViewModel::~TextEditViewModel() = default;

void TextEditViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void TextEditViewModel::EndEdit(Event<>& request, const char* statusKey) {
    const std::shared_ptr<TextEditSession> before = hooks_.Session();
    if (!before) return;
    request();
    if (hooks_.Session() != before) SetStatusMessage(Context().Translations().GetString(statusKey));
}

void TextEditViewModel::AcceptTextEdit() { EndEdit(AcceptRequested, "Code.TextEdit.TextAccepted"); }

void TextEditViewModel::CancelTextEdit() { EndEdit(CancelRequested, "Code.TextEdit.TextEditCancelled"); }

void TextEditViewModel::ApplyTextStyleToSelection() {
    const std::shared_ptr<TextEditSession> session = hooks_.Session();
    if (!session || !session->ApplyCurrentStyleToSelection()) return;
    DraftRequested();
    RequestTextEditorFocus();
}

}  // namespace zamo
