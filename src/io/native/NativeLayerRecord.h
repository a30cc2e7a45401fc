#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/Layer.h"
#include "io/native/NativeJsonForms.h"
#include "io/native/SvgSceneIdentity.h"

// The layer record of native-file metadata: every property of a Layer under
// its key, and where the layer's blobs lie in the data section. Keys a
// layer does not need are left out (a parent, a colour label, a mask...);
// the keys that later versions added for properties the first ones dropped
// are written only when they differ from a new layer's, so files without
// them read as before.
namespace zamo::NativeJson {

// A blob's place in the data section: bytes from its start, stored length.
struct BlobPlace {
    uint64_t Offset = 0;
    uint64_t Length = 0;
};

struct LayerBlobPlaces {
    BlobPlace Pixels;
    std::optional<BlobPlace> Mask;
    std::optional<BlobPlace> Heightmap;
    std::optional<BlobPlace> WetnessMap;
    // The alpha the layer's effects measure (Layer::EffectShape), written
    // only while it belongs to the pixels.
    std::optional<BlobPlace> EffectShape;
    // A shape's own stroke as its pixels hold it (Layer::ShapeStroke): its
    // share of each pixel, written only while it belongs to the pixels, and
    // the stroke's colour in the record.
    std::optional<BlobPlace> ShapeStroke;
    // The embedded file of a placed graphic, and its size before compression.
    std::optional<BlobPlace> PlacedSource;
    uint64_t PlacedSourceSize = 0;
};

// svgIdentity captures the identity of SVG scenes that carry no stored
// identity text; it may be null.
void WriteLayerRecord(JsonWriter& w, const Layer& layer, const LayerBlobPlaces& places,
                      const ISvgSceneIdentity* svgIdentity);

struct LayerRecord {
    // Everything but the blob contents: Pixels, the mask, the maps and the
    // placed source's data are empty until the blobs are read.
    std::shared_ptr<::zamo::Layer> Layer;
    LayerBlobPlaces Places;
};

// Reads one layer record. A style or effect element that cannot be read is skipped with an import
// note on the layer; so are the text data and shape lists the format lets a
// reader skip. Any other value of the wrong form fails with JsonError (a
// shape without "$type" with NotSupportedError). svgIdentity, when given,
// restores the identity of SVG scenes; it may be null.
LayerRecord ReadLayerRecord(const JsonValue& v, const JsonPath& path, const ISvgSceneIdentity* svgIdentity);

}  // namespace zamo::NativeJson
