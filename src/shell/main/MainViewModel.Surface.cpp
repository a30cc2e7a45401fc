// The command palette's properties, the artboard flag and the SVG export
// profile choice.

#include "shell/main/MainViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {

void MainViewModel::RegisterSurface() {
    commandSearchFollow_ = ScopedSubscription(commandSearch_.Changed, [this] { AdoptCommandSearchState(); });
}

// ---- Command palette ----

// The palette ranks: a text that is not empty opens it, and an empty text
// is ranked only while it is open. The properties then read its state back.
void MainViewModel::OnCommandSearchTextChanged(const std::string& text) {
    if (adoptingCommandSearch_) return;
    PushToCommandSearch([&] { commandSearch_.SetText(text); });
}

void MainViewModel::OnIsCommandSearchOpenChanged(bool open) {
    if (adoptingCommandSearch_) return;
    PushToCommandSearch([&] { commandSearch_.SetOpen(open); });
}

void MainViewModel::PushToCommandSearch(const std::function<void()>& change) {
    adoptingCommandSearch_ = true;
    try {
        change();
    } catch (...) {
        adoptingCommandSearch_ = false;
        throw;
    }
    adoptingCommandSearch_ = false;
    AdoptCommandSearchState();
}

void MainViewModel::RefreshCommandSearchResults() {
    PushToCommandSearch([&] {
        commandSearch_.SetText(CommandSearchText());
        commandSearch_.Refresh();
    });
}

void MainViewModel::AdoptCommandSearchState() {
    if (adoptingCommandSearch_) return;
    adoptingCommandSearch_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{adoptingCommandSearch_};
    SetCommandSearchText(commandSearch_.Text());
    SetIsCommandSearchOpen(commandSearch_.IsOpen());
    const auto selected = commandSearch_.Selected();
    if (!selected || *selected >= commandSearch_.Results().size()) return SetSelectedCommandSearchResult(nullptr);
    const CommandSearchEntry& entry = commandSearch_.Results()[*selected];
    // The same row keeps its object, so re-ranking raises nothing for it.
    if (SelectedCommandSearchResult() && *SelectedCommandSearchResult() == entry) return;
    SetSelectedCommandSearchResult(std::make_shared<const CommandSearchEntry>(entry));
}

// ---- Documents and panels ----

void MainViewModel::RefreshIsArtboardDocument() {
    // Artboards of its own besides the default one.
    const auto engine = ActiveEngine();
    SetIsArtboardDocument(engine && engine->Document().Artboards.size() > 1);
}

SvgExportProfile MainViewModel::ResolveSvgExportProfile() const {
    SvgExportProfile profile = SvgExportProfile::Editable;
    if (!SvgExportProfiles::TryParse(SvgExportProfileChoice(), profile)) return SvgExportProfile::Editable;
    return profile;
}

bool MainViewModel::UpdateActiveTextTransform(uint64_t layerId, float x, float y, float size, float angle) {
    return TextEditSession::ApplyTransform(ActiveTextEdit().get(), layerId, x, y, size, angle);
}

}  // namespace zamo
