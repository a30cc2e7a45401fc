/*
 * Builds immutable layer comps and swaps an absent visibility map for one shared empty map, so
 * readers can use visibility without a null check, while the other maps stay null to mean not
 * captured.
 */
#include "document/LayerComp.h"

#include <utility>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo {

LayerComp::LayerComp(std::string name, std::shared_ptr<const LayerCompVisibility> visibility,
                     std::shared_ptr<const LayerCompOpacity> opacity,
                     std::shared_ptr<const LayerCompPositions> positions, std::string comment,
                     std::shared_ptr<const LayerCompContentPlaces> contentPlaces)
    : name_(std::move(name)),
      comment_(std::move(comment)),
      visibility_(visibility ? std::move(visibility) : EmptyVisibility()),
      opacity_(std::move(opacity)),
      positions_(std::move(positions)),
      contentPlaces_(std::move(contentPlaces)) {
    // Measures the member because the parameter has already been moved from; exactly
    // MaxCommentUtf16 units still pass.
    if (Utf16Length(comment_) > MaxCommentUtf16)
        throw ZamoException("layer comp comments support at most " + std::to_string(MaxCommentUtf16) +
                            " UTF-16 code units");
}

LayerComp LayerComp::WithComment(std::string comment) const {
    // The copy shares the capture maps with this comp, since they are const; only the strings are
    // copied.
    return LayerComp(name_, visibility_, opacity_, positions_, std::move(comment), contentPlaces_);
}

const std::shared_ptr<const LayerCompVisibility>& LayerComp::EmptyVisibility() {
    static const std::shared_ptr<const LayerCompVisibility> empty = std::make_shared<const LayerCompVisibility>();
    return empty;
}

}  // namespace zamo
