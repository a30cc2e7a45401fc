/*
 * Turns requests to open, end or restyle a text edit into events for the canvas, and reports how
 * an edit ended in the status line. The open session is fetched from the context on each call and
 * not kept here, so a null session is the normal "no edit" case. Option changes write the session
 * first and then raise DraftRequested, since the redraw reads the session. Accept and cancel
 * compare Session() before and after their event, which relies on the canvas ending the edit while
 * the event is being raised.
 */
#include "shell/text/TextEditViewModel.h"

#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "text/FontRegistry.h"
#include "text/TextRenderer.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER TextEditViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TEXT_EDIT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

TextEditViewModel::TextEditViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<ITextEditing>(*this);
    // Switching to the text tool with a text layer chosen opens it.
    FollowChanges([this](std::string_view name) {
        // TextToolActive asks for the tool afresh, so leaving the text tool passes the name test
        // but opens nothing.
        if (name != "CurrentTool" || !TextToolActive()) return;
        // Looked up at each change; without a layer selection the id becomes 0, which IsTextLayer
        // rejects.
        const ILayerSelection* layers = Context().Find<ILayerSelection>();
        if (const uint64_t id = layers ? layers->SelectedLayerId() : 0; IsTextLayer(id)) BeginTextEditLayer(id);
    });
}

bool TextEditViewModel::TextToolActive() const {
    const IToolSelection* tools = Context().Find<IToolSelection>();
    return tools && tools->CurrentTool() == ToolKind::Text;
}

TextEditViewModel::~TextEditViewModel() = default;

void TextEditViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void TextEditViewModel::AcceptTextEdit() {
    // Holding the shared pointer keeps the old session alive during the event, so a new session
    // cannot reuse its address and pass for the same one below.
    const std::shared_ptr<TextEditSession> before = Session();
    if (!before) return;
    // Handed over by reference: a canvas that discards empty text or deletes the layer overwrites
    // it, otherwise Accepted stands.
    TextEditEnd end = TextEditEnd::Accepted;
    AcceptRequested(end);
    // The same session still being open means the edit did not end, so no status is shown.
    if (Session() == before) return;
    // Indexed by the numeric value of TextEditEnd, so the order here must match the enum and a new
    // value needs its own entry.
    static constexpr const char* Statuses[] = {"Code.TextEdit.TextAccepted", "Code.TextEdit.EmptyDiscarded",
                                               "Code.TextEdit.EmptyLayerDeleted"};
    SetStatusMessage(Context().Translations().GetString(Statuses[static_cast<size_t>(end)]));
}

void TextEditViewModel::CancelTextEdit() {
    const std::shared_ptr<TextEditSession> before = Session();
    if (!before) return;
    CancelRequested();
    if (Session() != before) SetStatusMessage(Context().Translations().GetString("Code.TextEdit.TextEditCancelled"));
}

// The list is taken by value and extended with names that may already be in it; SortedFontFamilies
// does the final merging and sorting.
std::vector<std::string> TextEditViewModel::TextFontOptions(std::vector<std::string> installed) const {
    if (const std::shared_ptr<TextEditSession> session = Session()) {
        installed.push_back(FontFamilyShown(session->Font()));
        for (const TextStyleRun& run : session->ToTextData().StyleRuns) installed.push_back(FontFamilyShown(run.Font));
    }
    return ToolSettingsText::SortedFontFamilies(installed);
}

std::string TextEditViewModel::FontFamilyShown(const std::string& font) const {
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine || font.empty()) return font;
    const text::FontRegistry& fonts = engine->GetTextRenderer().Fonts();
    // Tested before resolving, so a name that the registry does not know comes back unchanged.
    if (!fonts.FindFamily(font)) return font;
    return fonts.ResolveFontFamily(font).ResolvedName;
}

bool TextEditViewModel::IsTextLayer(uint64_t layerId) const {
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    // Id 0 stands for no layer; for others, having text data is what makes a layer a text layer.
    return layerId != 0 && engine && engine->GetTextLayerData(layerId).has_value();
}

void TextEditViewModel::TextLayerChosen(uint64_t layerId) {
    if (!TextToolActive() || !IsTextLayer(layerId)) return;
    // The row of the text being edited is chosen as its layer comes and goes.
    if (const std::shared_ptr<TextEditSession> open = Session(); open && open->LayerId() == layerId) return;
    BeginTextEditLayer(layerId);
}

void TextEditViewModel::SetEditedTextSize(float size) {
    const std::shared_ptr<TextEditSession> session = Session();
    if (!session) return;
    ApplyTextSize(*session, size);
    DraftRequested();
}

void TextEditViewModel::SetEditedTextFont(const std::string& family) {
    const std::shared_ptr<TextEditSession> session = Session();
    if (!session || family.empty()) return;
    // Only the selected characters take the family when there is a
    // selection, as they take a size.
    bool changed = false;
    if (session->HasSelection()) {
        changed = session->SetSelectionFont(family);
    } else {
        // Compared before SetFont, because afterwards the two names would be equal and the redraw
        // would be skipped.
        changed = session->Font() != family;
        session->SetFont(family);
    }
    if (changed) DraftRequested();
}

void TextEditViewModel::ApplyTextSize(TextEditSession& session, float size) {
    if (session.HasSelection())
        session.SetSelectionSize(size);
    else
        session.SetSize(size);
}

void TextEditViewModel::ApplyTextStyleToSelection() {
    const std::shared_ptr<TextEditSession> session = Session();
    // When the session reports that nothing was applied, there is neither a redraw nor a change of
    // keyboard focus.
    if (!session || !session->ApplyCurrentStyleToSelection()) return;
    DraftRequested();
    RequestTextEditorFocus();
}

}  // namespace zamo
