/*
 * Words the smart-selection tools according to whether this host can run the bundled neural model.
 * Each text tests the same flag at the time of the call and nothing is cached, so a change to
 * Allowed shows the next time a text is asked for. SmartSelectUsageNote goes through the
 * translation service, while the others return their English text directly.
 */
#include "shell/main/HostCapabilities.h"

#include "shell/i18n/I18nService.h"

namespace zamo {

// Title and description test the same flag, so "(local)" in the title goes with the heuristic
// description.
std::string HostCapabilities::SmartSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "Smart Object Select (AI)" : "Smart Object Select (local)";
}

std::string HostCapabilities::SmartSelectToolDescription() const {
    return CanUseLocalNeuralModels()
               ? "Local MobileSAM neural object segmentation and AI vision tools with interactive pink overlay."
               : "Local heuristic object selection (flood-fill on click, background statistics on a box) with the "
                 "interactive pink overlay. This host cannot run the bundled MobileSAM neural model.";
}

std::string HostCapabilities::SmartSelectUsageNote() const {
    // Written in English and looked up like every other text, so each
    // language gets its own wording.
    return i18n_.Translate(CanUseLocalNeuralModels()
                               ? "\u2022 Click or box: selects the object automatically with the MobileSAM neural "
                                 "network (highlighted in pink)."
                               : "\u2022 Click or box: selects the object with a local heuristic method (highlighted "
                                 "in pink). This host cannot run the MobileSAM neural network.");
}

std::string HostCapabilities::AiSelectionToolTip() const {
    return CanUseLocalNeuralModels()
               ? "AI selection tools. Click or drag on the canvas; the bundled MobileSAM model segments the object."
               : "Local heuristic object selection. Click or drag on the canvas; this host cannot run the bundled "
                 "MobileSAM model, so selection uses fast local colour/edge analysis instead.";
}

std::string HostCapabilities::VisionSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "AI Vision Select" : "Vision Select (local)";
}

}  // namespace zamo
