#pragma once

#include "shell/canvas/ISegmentationProvider.h"

namespace zamo {

// The object segmenter of the vision library: the segmentation library when
// it and its model are installed beside the program, else the classical
// colour mask.
class VisionSegmentationProvider final : public ISegmentationProvider {
public:
    std::vector<uint8_t> Segment(const SegmentationPrompt& prompt) override;
};

}  // namespace zamo
