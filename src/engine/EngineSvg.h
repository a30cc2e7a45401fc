#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "engine/SvgEditSession.h"
#include "io/svg/SvgExportProfile.h"

namespace zamo {

class Engine;

// The SVG side of one engine: SVG files opened as documents of one vector
// layer holding one SVG shape, the document written as SVG, and the SVG edit
// session written back into its layer (previews without history, one history
// step or the opening copies put back at the end).
class EngineSvg {
public:
    explicit EngineSvg(Engine& engine) : engine_(engine) {}
    EngineSvg(const EngineSvg&) = delete;
    EngineSvg& operator=(const EngineSvg&) = delete;

    // An SVG or SVGZ file as a new document of one vector layer holding one
    // SVG shape, its canvas sized by ResolveSvgCanvasSize; no history.
    // Markup without a path that flattens to points fails with
    // "SVG contains no convertible path elements" and changes nothing.
    void ImportSvgDocument(const std::filesystem::path& path);
    void ImportSvgDocument(std::span<const uint8_t> bytes, std::string_view fileName);
    // The declared size, else the view box, else the content bounds, each
    // rounded up into 1..16384; 512 x 512 when nothing gives a size.
    static std::pair<int32_t, int32_t> ResolveSvgCanvasSize(const svg::SvgSceneDocument& scene);
    // Writes the document as SVG ("document_saved" with the profile's
    // name); Modified stays as it was.
    void ExportSvg(const std::filesystem::path& path, SvgExportProfile profile);
    // The document's SVG markup as ExportSvg writes it.
    std::string BuildSvgMarkup(SvgExportProfile profile);
    // A new vector layer holding one empty SVG path shape in the box; one
    // history entry; the new layer's id.
    uint64_t CreateEditableSvgPath(const std::string& name, float x1, float y1, float x2, float y2);
    // A session on the SVG shape at the index of an unlocked vector layer,
    // or null. With allowEmpty false a flat shape without sub-paths is
    // refused. The notes of opening are appended to the diagnostics.
    std::shared_ptr<SvgEditSession> OpenSvgEditSession(uint64_t layerId, int32_t shapeIndex,
                                                       std::vector<std::string>* diagnostics, bool allowEmpty);
    // Writes the session's markup into its layer without history; true when
    // the layer changed.
    bool PreviewSvgEditSession(SvgEditSession& session);
    // Commits the session as one history entry, or with cancel puts the
    // opening shapes back without history.
    SvgSessionEndStatus EndSvgEditSession(SvgEditSession& session, bool cancel);
    // The path of the first path node (in visit order) with a sub-path.
    static std::shared_ptr<const svg::SvgPathDocument> FirstPathInScene(const svg::SvgSceneDocument& scene);
    // The shape a session without a scene stores: the markup in the
    // session's style, its scene refreshed or dropped.
    static VectorShape WriteFlatMarkup(const VectorShape& shape, std::string markup, const SvgEditSession& session);

private:
    // The document the markup opens as, built whole before it replaces the
    // open one.
    static std::unique_ptr<Document> BuildSvgDocument(const std::string& markup, const std::string& name,
                                                      const std::optional<std::filesystem::path>& folder);

    Engine& engine_;
};

}  // namespace zamo
