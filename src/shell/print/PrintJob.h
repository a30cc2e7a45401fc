#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/print/ContactSheet.h"
#include "engine/print/PrintLayout.h"
#include "io/RgbaImage.h"
#include "shell/print/PrintDestination.h"

namespace zamo {

// A print job as pages of placed images and texts, in points on the
// oriented sheet, ready for any printing back end to draw.
struct PrintJobImage {
    std::shared_ptr<const RgbaImage> Image;
    PrintRect Source;  // the part of the image drawn, in image pixels
    PrintRect Target;  // where it goes on the sheet
};

struct PrintJobText {
    std::string Text;
    PrintRect Box;  // centred in it, elided when wider
    double FontSizePt = 10;
};

struct PrintJobPage {
    std::vector<PrintJobImage> Images;
    std::vector<PrintJobText> Texts;
};

struct PrintJob {
    std::string Title;
    PrintPaper Paper;  // as defined, before the orientation turns it
    PrintOrientation Orientation = PrintOrientation::Portrait;
    double Resolution = 300;  // pixels per inch the images are sent at
    std::vector<PrintJobPage> Pages;
    PrintDestination Destination;

    // The sheet as it lies, in points.
    PrintPaper Sheet() const { return Paper.Oriented(Orientation); }
};

// One contact sheet entry: the caption and the decoded image.
struct ContactSheetImage {
    std::string Caption;
    std::shared_ptr<const RgbaImage> Image;
};

namespace PrintJobs {

// One page with the document placed as the layout says (only the part the
// crop keeps) and the caption, when not blank, under the image.
PrintJob ForDocument(std::string title, std::shared_ptr<const RgbaImage> image, const PrintSettings& settings,
                     const PrintLayoutRequest& request, const PrintLayout& layout, const std::string& caption);
// The layout's pages with every image's thumbnail in its cell and, when the
// sheet has captions, its caption in the cell's band.
PrintJob ForContactSheet(std::string title, const ContactSheetLayout& layout,
                         const std::vector<ContactSheetImage>& images, bool captions, double fontSizePt);

// The image shrunk by the largest whole factor that keeps it at least
// `width` × `height` (averaging each block, weighted by alpha), so a sheet
// of large photos holds thumbnails rather than the photos; the image itself
// when it is not twice that size.
std::shared_ptr<const RgbaImage> ReduceForThumbnail(std::shared_ptr<const RgbaImage> image, int32_t width,
                                                    int32_t height);

}  // namespace PrintJobs

}  // namespace zamo
