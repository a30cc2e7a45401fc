/*
 * Turns finished layouts into print jobs and shrinks images for contact sheets. The layouts
 * measure in pixels at a print resolution while a job's sheet is in points, so both builders
 * multiply by 72 / resolution; source rectangles stay in image pixels. ForDocument makes one page,
 * and ForContactSheet spreads its entries over the pages the layout asks for. Neither sets the
 * job's Destination, which is left to the caller. ReduceForThumbnail is a separate step, to be run
 * on an image before it is put in a sheet's entries.
 */
#include "shell/print/PrintJob.h"

#include <algorithm>
#include <cstdint>

#include "core/Unicode.h"

namespace zamo::PrintJobs {

namespace {

constexpr double CaptionFontPt = 10;
constexpr double CaptionGapPt = 4;

// Scales position and size alike: at 300 pixels per inch the factor is 0.24, so x = 150 becomes 36
// points.
PrintRect Scaled(const PrintRect& r, double factor) {
    return PrintRect{r.X * factor, r.Y * factor, r.Width * factor, r.Height * factor};
}

}  // namespace

PrintJob ForDocument(std::string title, std::shared_ptr<const RgbaImage> image, const PrintSettings& settings,
                     const PrintLayoutRequest& request, const PrintLayout& layout, const std::string& caption) {
    PrintJob job;
    job.Title = std::move(title);
    job.Paper = settings.Paper();
    job.Orientation = settings.Orientation();
    job.Resolution = request.Resolution;
    const double pointsPerPixel = 72.0 / request.Resolution;
    // Rendered pixels back to document pixels: the crop is in the scaled image.
    const double sx = double(request.DocumentWidthPx) / layout.RenderedWidthPx;
    // The rendered size must not be zero. A 3000 pixel wide document rendered at 1500 gives sx =
    // 2, so a crop at 100, 1200 wide, reads from 200, 2400 wide. The image is expected to have the
    // request's document size, since the source is worked out from that and not from the image.
    const double sy = double(request.DocumentHeightPx) / layout.RenderedHeightPx;
    const PrintRect& crop = layout.CropRect;
    PrintJobPage page;
    // The placement is already in points and belongs to the whole rendered image, so the crop's
    // offset is added to find where the kept part lands. A placement of -36 with a crop starting
    // at 150 pixels (36 points at 300 per inch) puts it at 0.
    page.Images.push_back(PrintJobImage{
        std::move(image), PrintRect{crop.X * sx, crop.Y * sy, crop.Width * sx, crop.Height * sy},
        PrintRect{layout.PlacementX + crop.X * pointsPerPixel, layout.PlacementY + crop.Y * pointsPerPixel,
                  crop.Width * pointsPerPixel, crop.Height * pointsPerPixel}});
    const std::string_view text = Trim(caption);
    if (!text.empty()) {
        // The oriented sheet, so that width and height are the right way round for landscape.
        const PrintPaper sheet = job.Sheet();
        const double margin = request.MarginsUnits * PrintLayoutCalculator::PointsPerUnit(request.Units);
        // Measured from the whole rendered image: placed at 36 and 2400 pixels high at 300 per
        // inch, it ends at 612, so the caption starts at 616. On a sheet 792 high the 15 point box
        // starts no lower than 777, and there it may overlap the image.
        const double bottom = layout.PlacementY + layout.RenderedHeightPx * pointsPerPixel + CaptionGapPt;
        const double height = CaptionFontPt * 1.5;
        // Under the image, kept on the sheet when the image reaches its foot.
        const double top = std::min(bottom, sheet.Height - height);
        page.Texts.push_back(
            PrintJobText{std::string(text), PrintRect{margin, top, sheet.Width - 2 * margin, height}, CaptionFontPt});
    }
    job.Pages.push_back(std::move(page));
    return job;
}

PrintJob ForContactSheet(std::string title, const ContactSheetLayout& layout,
                         const std::vector<ContactSheetImage>& images, bool captions, double fontSizePt) {
    PrintJob job;
    job.Title = std::move(title);
    const double pointsPerPixel = 72.0 / layout.Resolution();
    // The page's pixel size becomes the paper, so 2400 pixels at 300 per inch are 576 points.
    // Orientation keeps its default.
    job.Paper = PrintPaper{std::nullopt, layout.PageWidthPx() * pointsPerPixel, layout.PageHeightPx() * pointsPerPixel};
    job.Resolution = layout.Resolution();
    // All pages exist before the loop, because a slot names its page by index.
    job.Pages.resize(layout.PageCount());
    // Bounded by both counts, so neither the layout nor the list is asked for an entry it lacks.
    // Each entry's Image must be set, as its size is read at once.
    const int32_t count = std::min<int32_t>(layout.ImageCount(), static_cast<int32_t>(images.size()));
    for (int32_t i = 0; i < count; ++i) {
        const ContactSheetImage& entry = images[i];
        const ContactSheetSlot slot = layout.Place(i, entry.Image->Width, entry.Image->Height);
        PrintJobPage& page = job.Pages[slot.Page];
        page.Images.push_back(
            PrintJobImage{entry.Image, PrintRect{0, 0, double(entry.Image->Width), double(entry.Image->Height)},
                          Scaled(PrintRect{slot.ImageX, slot.ImageY, double(slot.ImageWidth), double(slot.ImageHeight)},
                                 pointsPerPixel)});
        if (captions && layout.CaptionHeight() > 0)
            page.Texts.push_back(
                PrintJobText{entry.Caption,
                             Scaled(PrintRect{slot.CellX, slot.CaptionY, layout.CellWidth(), layout.CaptionHeight()},
                                    pointsPerPixel),
                             fontSizePt});
    }
    return job;
}

std::shared_ptr<const RgbaImage> ReduceForThumbnail(std::shared_ptr<const RgbaImage> image, int32_t width,
                                                    int32_t height) {
    // Whole division takes the tighter side: 1000 × 700 for 200 × 150 gives min(5, 4) = 4 and a
    // 250 × 175 result. An image smaller than the target gives 0 and is returned as it is.
    const int32_t factor = std::min(image->Width / std::max(1, width), image->Height / std::max(1, height));
    if (factor < 2) return image;
    // Columns and rows left over at the right and bottom edge are dropped: with a factor of 4, a
    // width of 1003 gives 250 and leaves out 3.
    const int32_t w = image->Width / factor, h = image->Height / factor;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    const size_t stride = static_cast<size_t>(image->Width) * 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // A pixel adds up to 255 × 255 to a colour sum, so a block of 258 × 258 could already
            // exceed 32 bits.
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int32_t dy = 0; dy < factor; ++dy) {
                const uint8_t* p = image->Rgba.data() + (static_cast<size_t>(y) * factor + dy) * stride +
                                   static_cast<size_t>(x) * factor * 4;
                for (int32_t dx = 0; dx < factor; ++dx, p += 4) {
                    r += uint64_t{p[0]} * p[3];
                    g += uint64_t{p[1]} * p[3];
                    b += uint64_t{p[2]} * p[3];
                    a += p[3];
                }
            }
            uint8_t* o = out.data() + (static_cast<size_t>(y) * w + x) * 4;
            const uint64_t n = static_cast<uint64_t>(factor) * factor;
            // A fully transparent block keeps the zeros the buffer started with, which also avoids
            // dividing by zero. Otherwise colour is divided by the alpha sum: one opaque red pixel
            // among three transparent ones stays at red 255, while alpha becomes (255 + 2) / 4 =
            // 64.
            if (a > 0) {
                o[0] = static_cast<uint8_t>((r + a / 2) / a);
                o[1] = static_cast<uint8_t>((g + a / 2) / a);
                o[2] = static_cast<uint8_t>((b + a / 2) / a);
            }
            o[3] = static_cast<uint8_t>((a + n / 2) / n);
        }
    return std::make_shared<const RgbaImage>(std::move(out), w, h);
}

}  // namespace zamo::PrintJobs
