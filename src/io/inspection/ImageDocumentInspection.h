#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/Layer.h"
#include "io/inspection/FileInspection.h"
#include "io/inspection/ImageInspectionReport.h"

namespace zamo::ImageDocumentInspection {

// The information report of an open document: its declared values, the
// statistics of the composite (when one is given: the dialog first opens
// without it), the alpha of every layer, the application facts and the file
// inspection when there is one. A composite shorter than width x height x 4
// fails as CompositeInspection does; a short layer buffer only adds a note.
ImageInspectionReport Build(const std::string& documentName, int32_t width, int32_t height, ColorMode colorMode,
                            BitsPerChannel bitsPerChannel, const LayerList& layers, float resolutionPpi,
                            std::span<const uint8_t> composite, const FileInspection* file,
                            const ApplicationFacts* application);

// The sentence saying whether the transparency checkerboard is drawn and why.
std::string DescribeTransparencyVerdict(const ImageInspectionReport& report);

// The report with the file inspection merged in; the same report without one.
ImageInspectionReport MergeFileInspection(const ImageInspectionReport& report, const FileInspection* file);

}  // namespace zamo::ImageDocumentInspection
