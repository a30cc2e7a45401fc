#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/canvas/CanvasCameraMode.h"
#include "shell/tools/EditorMode.h"

namespace zamo {

class EngineService;
class SvgEditSession;

// One document tab: the open document's engine, the file it came from (none
// for a new document), and the zoom it keeps while another tab is on screen.
class DocumentViewModel {
public:
    DocumentViewModel(std::shared_ptr<EngineService> engine, std::optional<std::string> filePath);

    const std::shared_ptr<EngineService>& Engine() const { return engine_; }
    const std::optional<std::string>& FilePath() const { return filePath_; }
    void SetFilePath(std::optional<std::string> path) { filePath_ = std::move(path); }
    // Whether the document holds changes that are not saved.
    bool IsDirty() const;
    // The document's name as prompts show it: its file's name, else the
    // document's name, else "Untitled".
    std::string DisplayName() const;
    // The tab's label: the display name, with " ●" while there are unsaved
    // changes.
    std::string TabTitle() const;

    // The tab's editing mode and, in SVG edit mode, its open session; each
    // tab keeps both while another tab is on screen.
    EditorMode Mode = EditorMode::Normal;
    std::shared_ptr<SvgEditSession> SvgSession;
    // The session started on a layer made for it, which stays only if the
    // session ends with a change.
    bool SvgSessionOnNewLayer = false;
    // A session is open and has changed its content or its style.
    bool HasPendingSvgEdit() const;

    double CameraZoom = 1.0;
    CanvasCameraMode CameraZoomMode = CanvasCameraMode::Fit;

private:
    std::shared_ptr<EngineService> engine_;
    std::optional<std::string> filePath_;
};

}  // namespace zamo
