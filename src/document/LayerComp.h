#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A layer comp: a named capture of some per-layer properties (visibility,
// opacity, position), keyed by layer id, that can later be applied back to
// the layers that still exist. A layer of shapes or a text keeps its place
// in its content rather than in its offset: its position is captured as the
// place of that content too.

namespace zamo {

struct LayerCompPosition {
    float OffsetX = 0;
    float OffsetY = 0;

    friend bool operator==(const LayerCompPosition&, const LayerCompPosition&) = default;
};

using LayerCompVisibility = std::map<uint64_t, bool>;
using LayerCompOpacity = std::map<uint64_t, float>;
using LayerCompPositions = std::map<uint64_t, LayerCompPosition>;
// Per layer of shapes or text, where its content lies: every shape's corner,
// or the text's anchor, each plus the layer's offset.
using LayerCompContentPlaces = std::map<uint64_t, std::vector<LayerCompPosition>>;

// Immutable after construction.
class LayerComp {
public:
    static constexpr size_t MaxCommentUtf16 = 255;

    // A comment longer than MaxCommentUtf16 UTF-16 code units throws
    // ZamoException. Absent visibility becomes the shared empty map; absent
    // opacity, positions and content places stay absent. The name is not
    // checked here.
    LayerComp(std::string name, std::shared_ptr<const LayerCompVisibility> visibility,
              std::shared_ptr<const LayerCompOpacity> opacity, std::shared_ptr<const LayerCompPositions> positions,
              std::string comment = {}, std::shared_ptr<const LayerCompContentPlaces> contentPlaces = nullptr);

    // The same comp with another comment (checked as the constructor does).
    LayerComp WithComment(std::string comment) const;

    const std::string& Name() const { return name_; }
    const std::string& Comment() const { return comment_; }
    // Never null.
    const std::shared_ptr<const LayerCompVisibility>& Visibility() const { return visibility_; }
    // Null when not captured.
    const std::shared_ptr<const LayerCompOpacity>& Opacity() const { return opacity_; }
    const std::shared_ptr<const LayerCompPositions>& Positions() const { return positions_; }
    // Where the content of each layer of shapes or text lay; null when not
    // captured.
    const std::shared_ptr<const LayerCompContentPlaces>& ContentPlaces() const { return contentPlaces_; }

    // The one empty visibility map that every comp without visibility shares.
    static const std::shared_ptr<const LayerCompVisibility>& EmptyVisibility();

private:
    std::string name_;
    std::string comment_;
    std::shared_ptr<const LayerCompVisibility> visibility_;
    std::shared_ptr<const LayerCompOpacity> opacity_;
    std::shared_ptr<const LayerCompPositions> positions_;
    std::shared_ptr<const LayerCompContentPlaces> contentPlaces_;
};

}  // namespace zamo
