// The selected layer's name, size and visibility as the properties panel
// shows them.

#include "shell/main/MainViewModel.h"
#include "document/BlendModes.h"

namespace zamo {

// The result is a reference, so with nothing selected it has to point at something that outlives
// the call; the static empty string serves that case.
const std::string& MainViewModel::SelectedLayerName() const {
    static const std::string none;
    const auto* row = SelectedLayer();
    return row ? row->Name() : none;
}

// Gives for example "800×600", and an empty string when no layer is selected.
std::string MainViewModel::SelectedLayerSize() const {
    const auto* row = SelectedLayer();
    if (!row) return {};
    return std::to_string(row->Width()) + "\u00D7" + std::to_string(row->Height());
}

bool MainViewModel::SelectedLayerVisible() const {
    const auto* row = SelectedLayer();
    return row && row->Visible();
}

// Writing the value the layer already has changes nothing and raises no notification.
void MainViewModel::SetSelectedLayerVisible(bool visible) {
    auto* row = SelectedLayer();
    if (!row || row->Visible() == visible) return;
    row->SetVisible(visible);
    OnPropertyChanged("SelectedLayerVisible");
}

// The list is filled on the first call and shared by later ones, so the returned reference stays
// valid.
const std::vector<BlendMode>& MainViewModel::BlendModeOptions() {
    static const std::vector<BlendMode> options(BlendModes::All.begin(), BlendModes::All.end());
    return options;
}

}  // namespace zamo
