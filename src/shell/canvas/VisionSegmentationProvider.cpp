/*
 * Turns a segmentation prompt into one VisionOps call, converting its optional point and box to
 * the library's types and passing on an absent one as an empty optional.
 */
#include "shell/canvas/VisionSegmentationProvider.h"

#include "vision/VisionOps.h"

namespace zamo {

std::vector<uint8_t> VisionSegmentationProvider::Segment(const SegmentationPrompt& prompt) {
    // Used when the prompt has no pixel buffer, so a null one is never dereferenced.
    static const std::vector<uint8_t> none;
    std::optional<SegmentPoint> point;
    if (prompt.Point) point = SegmentPoint{prompt.Point->first, prompt.Point->second};
    std::optional<SegmentBox> box;
    if (prompt.BoxPrompt)
        box = SegmentBox{prompt.BoxPrompt->X, prompt.BoxPrompt->Y, prompt.BoxPrompt->Width, prompt.BoxPrompt->Height};
    return VisionOps::RunObjectSegmentTask("", prompt.Pixels ? *prompt.Pixels : none, prompt.CanvasWidth,
                                           prompt.CanvasHeight, point, box);
}

}  // namespace zamo
