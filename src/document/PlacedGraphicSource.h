#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/PlacedGraphicPlacement.h"

namespace zamo {

enum class PlacedGraphicSourceKind : int32_t {
    Unknown = 0,
    Psd = 1,
    Psb = 2,
    Png = 3,
    Jpeg = 4,
    Pdf = 5,
    PostScript = 6,
};

// A layer's own copy of its placed source: embedded bytes or a link. Both
// texts come from the imported file and are untrusted: neither is a safe
// path component without checking.
struct PlacedGraphicSourceBinding {
    // File name of the source (also used for its extension).
    std::string FileName;
    // The embedded source file; empty for a linked source.
    std::vector<uint8_t> Data;
    // Path of the linked file; empty for an embedded source.
    std::string LinkPath;
};

// The copy of a placed source the engine hands out.
struct PlacedGraphicSource {
    PlacedGraphicPlacement Placement;
    std::string FileName;
    std::vector<uint8_t> Data;
    // Recognised from the bytes.
    PlacedGraphicSourceKind Kind = PlacedGraphicSourceKind::Unknown;

    // The bytes are kept with the layer but not rendered by the system.
    bool IsRawOnly() const {
        return Kind == PlacedGraphicSourceKind::Unknown || Kind == PlacedGraphicSourceKind::Psb ||
               Kind == PlacedGraphicSourceKind::Pdf || Kind == PlacedGraphicSourceKind::PostScript;
    }
};

}  // namespace zamo
