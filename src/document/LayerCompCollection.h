#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/LayerComp.h"
#include "document/LayerCompApplyReport.h"

namespace zamo {

// The layer comps of one document, in capture order. Capturing and applying
// record no history entry and never mark the document modified.
class LayerCompCollection {
public:
    static constexpr size_t MaxComps = 64;
    static constexpr size_t MaxNameUtf16 = 128;

    const std::vector<std::shared_ptr<const LayerComp>>& Comps() const { return comps_; }

    // Records the requested properties of every layer, bottom to top, as a new
    // comp appended to the collection. Throws ZamoException for a bad name, a
    // full collection or a long comment (checked in that order), and
    // ArgumentError when two layers share an id; a failed capture leaves the
    // collection unchanged.
    std::shared_ptr<const LayerComp> Capture(std::string name, const Document& document, bool captureVisibility,
                                             bool capturePositions, bool captureOpacity, std::string comment = {});

    // Sets the comp's values on the layers that still exist (the first layer
    // of an id); marks the document dirty when anything was applied. The
    // content places are left to the caller, which draws the content again
    // where it moves it.
    static LayerCompApplyReport Apply(const LayerComp& comp, Document& document);

    // Where a layer of shapes or a text shows its content: its offset plus
    // the text's anchor or each shape's corner; none for a layer whose offset
    // alone places it (and for a layer without shapes).
    static std::optional<std::vector<LayerCompPosition>> ContentPlacesOf(const Layer& layer);
    // How far the layer's content must move to lie where it was captured:
    // only when the whole content was moved alike (a shape moved, added or
    // removed on its own is no move of the layer); none otherwise, and
    // none when it lies there still.
    static std::optional<LayerCompPosition> ContentShift(const std::vector<LayerCompPosition>& captured,
                                                         const Layer& layer);

    // Throws ZamoException for a blank name or one longer than MaxNameUtf16
    // UTF-16 code units.
    static void ValidateName(std::string_view name);

private:
    std::vector<std::shared_ptr<const LayerComp>> comps_;
};

}  // namespace zamo
