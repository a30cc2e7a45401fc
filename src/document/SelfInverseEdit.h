#pragma once

#include <cstdint>
#include <vector>

#include "document/PixelRect.h"

namespace zamo {

class Layer;

// An edit of a rectangle of a layer's pixels that is its own inverse: applied
// again to the pixels it left, it gives back exactly those it found (a flip
// of the colour bits of the pixels a selection chooses). Its history entry
// keeps the edit rather than the pixels it replaced, and undo and redo apply
// it again.
class ISelfInverseEdit {
public:
    virtual ~ISelfInverseEdit() = default;
    // Applies the edit to the layer's pixels in rect; whether a byte changed.
    virtual bool Apply(Layer& layer, const PixelRect& rect) const = 0;
    // The rows of rect (within the layer), tight, as the edit would leave
    // them; the layer is left as it is.
    virtual std::vector<uint8_t> Applied(const Layer& layer, const PixelRect& rect) const = 0;
    // The bytes the edit holds, which its history entry counts.
    virtual int64_t Bytes() const = 0;
};

}  // namespace zamo
