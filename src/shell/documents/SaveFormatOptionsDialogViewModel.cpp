/*
 * Holds the encoder choices for one file format and derives the summary, size estimate and quality
 * hint from them. The constructor turns the extension into Show flags, at most one of which it
 * sets, and the other methods branch on these flags. A setter that changes a value leads to
 * RefreshDerived, which rebuilds the stored texts and announces them; the estimate is computed
 * anew whenever it is read. BuildOptions finally turns the list indexes into encoder values.
 */
#include "shell/documents/SaveFormatOptionsDialogViewModel.h"

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

// No Show flag is set, so BuildOptions returns an untouched ImageSaveOptions.
SaveFormatOptionsDialogViewModel::SaveFormatOptionsDialogViewModel() : heading_(I18n::Get("Ui.FormatOptions")) {}

SaveFormatOptionsDialogViewModel::SaveFormatOptionsDialogViewModel(std::string_view extension,
                                                                   SaveSummaryContext summary)
    : summary_(std::move(summary)) {
    const std::string ext = ToLowerInvariant(extension);
    formatName_ = ToUpperInvariant(ext);
    heading_ = I18n::T("Code.SaveFormatOptions.Heading0", formatName_);
    ShowJpeg = ext == "jpg" || ext == "jpeg";
    ShowPng = ext == "png";
    ShowWebp = ext == "webp";
    ShowTga = ext == "tga";
    ShowPnm = ext == "pnm" || ext == "pbm" || ext == "pgm" || ext == "ppm";
    ShowBmp = ext == "bmp";
    ShowTiff = ext == "tif" || ext == "tiff";
    ShowGif = ext == "gif";
    // Built last, because both texts read the flags, and the headline also needs the format name
    // and the summary.
    headline_ = BuildHeadline();
    qualityHint_ = BuildQualityHint();
}

// A JPEG quality change, for example, leaves the headline as it is, so only the estimate and the
// hint are announced. Each text is stored before its own name goes out, so a listener that reads
// it back gets the new one.
void SaveFormatOptionsDialogViewModel::RefreshDerived() {
    if (std::string headline = BuildHeadline(); headline != headline_) {
        headline_ = std::move(headline);
        PropertyChanged("SummaryHeadline");
    }
    qualityHint_ = BuildQualityHint();
    PropertyChanged("EstimatedSizeText");
    PropertyChanged("QualityHintText");
    PropertyChanged("ShowQualityHint");
}

std::string SaveFormatOptionsDialogViewModel::EstimatedSizeText() const {
    return I18n::T("Code.SaveFormatOptions.Estimate0", FormatByteSize(ComputeEstimateBytes()));
}

// Fills in only the fields of the shown format; the rest keep the defaults of ImageSaveOptions.
ImageSaveOptions SaveFormatOptionsDialogViewModel::BuildOptions() const {
    ImageSaveOptions options;
    if (ShowJpeg) options.JpegQuality = jpegQuality_;
    if (ShowPng) {
        options.PngBitDepth = pngBitDepthIndex_ == 1 ? 16 : 8;
        // The list index is itself the stored color type; an index outside 1..3 falls back to 0,
        // as in WrittenPixelsLabel.
        options.PngColorType = pngColorTypeIndex_ >= 1 && pngColorTypeIndex_ <= 3 ? pngColorTypeIndex_ : 0;
    }
    if (ShowWebp) {
        options.WebpQuality = webpQuality_;
        options.WebpLossless = webpLossless_;
    }
    if (ShowTga) {
        options.TgaBitsPerPixel = tgaBppIndex_ == 0 ? 24 : 32;
        options.TgaRle = tgaRle_ ? 1 : 0;
    }
    if (ShowPnm) options.PnmKind = pnmColorTypeIndex_ == 1 ? 1 : pnmColorTypeIndex_ == 2 ? 2 : 0;
    if (ShowBmp) options.BmpBitsPerPixel = bmpBppIndex_ == 0 ? 24 : 32;
    if (ShowTiff) {
        // List order and stored values differ in the first two places: index 0 stores 1 and index
        // 1 stores 0. An index outside the list stores 1, the same as the first entry.
        constexpr int32_t ByIndex[] = {1, 0, 2, 3};
        options.TiffCompression =
            tiffCompressionIndex_ >= 0 && tiffCompressionIndex_ <= 3 ? ByIndex[tiffCompressionIndex_] : 1;
    }
    return options;
}

// Multiplies the pixel count by bytes per pixel and a fixed factor for the format; nothing is
// encoded. A JPEG of 800 by 600 at quality 92 gives 1,440,000 * 0.326 = 469,440 bytes, shown as
// "458.4 KB". Without a known size the result is 0.
int64_t SaveFormatOptionsDialogViewModel::ComputeEstimateBytes() const {
    if (!summary_.HasSize()) return 0;
    // Widened before multiplying: 50,000 by 50,000 pixels is 2.5 billion, more than a signed
    // 32-bit product can hold.
    const int64_t px = static_cast<int64_t>(summary_.Width) * static_cast<int64_t>(summary_.Height);
    if (px <= 0) return 0;
    const int64_t ch = summary_.HasAlpha ? 4 : 3;
    const auto scaled = [](int64_t product, double factor) {
        return SaturateToInt64(static_cast<double>(product) * factor);
    };
    if (ShowJpeg) return scaled(px * 3, jpegQuality_ * 0.003 + 0.05);
    if (ShowPng) {
        // Bytes per pixel at eight bits a channel: RGB 3, Gray 1, GrayA 2, otherwise RGBA 4.
        // Sixteen bits double it below.
        const int64_t bpp = pngColorTypeIndex_ == 1 ? 3 : pngColorTypeIndex_ == 2 ? 1 : pngColorTypeIndex_ == 3 ? 2 : 4;
        return scaled(px * bpp * (pngBitDepthIndex_ == 1 ? 2 : 1), 0.5);
    }
    if (ShowWebp) return scaled(px * ch, webpLossless_ ? 0.6 : webpQuality_ * 0.0022 + 0.04);
    if (ShowTga) return scaled(px * (tgaBppIndex_ != 0 ? 4 : 3), tgaRle_ ? 0.6 : 1.0);
    if (ShowPnm) {
        // Eight pixels share a byte, rounded up: 10 pixels take 2 bytes.
        if (pnmColorTypeIndex_ == 2) return std::max<int64_t>(1, (px + 7) / 8);
        return pnmColorTypeIndex_ == 1 ? px : px * 3;
    }
    if (ShowBmp) return px * (bmpBppIndex_ != 0 ? 4 : 3);
    if (ShowTiff) return scaled(px * ch, tiffCompressionIndex_ == 1 ? 1.0 : tiffCompressionIndex_ == 3 ? 0.75 : 0.6);
    if (ShowGif) return scaled(px, 0.6);
    return scaled(px * ch, 0.5);
}

// Units are powers of 1024: 1023 stays "1023 B" and 1536 becomes "1.5 KB".
std::string SaveFormatOptionsDialogViewModel::FormatByteSize(int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1048576) return FormatFixed(static_cast<double>(bytes) / 1024.0, 1) + " KB";
    return FormatFixed(static_cast<double>(bytes) / 1048576.0, 1) + " MB";
}

std::string SaveFormatOptionsDialogViewModel::WrittenPixelsLabel() const {
    // What the file holds, whatever the document's own mode and depth: the
    // encoders write eight bits a channel (a PNG sixteen when asked), and
    // keep or drop the alpha as the options choose.
    if (ShowJpeg) return "RGB/8";
    if (ShowPng) {
        constexpr const char* Types[] = {"RGBA", "RGB", "Gray", "GrayA"};
        // Has to choose the type the way BuildOptions does, or the headline would name channels
        // the file does not get. The check also keeps the index inside the table.
        const int32_t type = pngColorTypeIndex_ >= 1 && pngColorTypeIndex_ <= 3 ? pngColorTypeIndex_ : 0;
        return std::string(Types[type]) + (pngBitDepthIndex_ == 1 ? "/16" : "/8");
    }
    if (ShowWebp) return summary_.HasAlpha ? "RGBA/8" : "RGB/8";
    if (ShowTga) return tgaBppIndex_ == 0 ? "RGB/8" : "RGBA/8";
    if (ShowBmp) return bmpBppIndex_ == 0 ? "RGB/8" : "RGBA/8";
    if (ShowPnm) return pnmColorTypeIndex_ == 1 ? "Gray/8" : pnmColorTypeIndex_ == 2 ? "Bitmap/1" : "RGB/8";
    if (ShowTiff) return "RGBA/8";
    if (ShowGif) return "Indexed/8";
    // Reached when no format flag is set; the document's own label is then the only one available.
    return summary_.ColorModeLabel;
}

std::string SaveFormatOptionsDialogViewModel::BuildHeadline() const {
    // Without a size the headline is just the format name, with no separators.
    if (!summary_.HasSize()) return formatName_;
    return formatName_ + " \u00B7 " + std::to_string(summary_.Width) + " \u00D7 " + std::to_string(summary_.Height) +
           " px \u00B7 " + WrittenPixelsLabel();
}

std::string SaveFormatOptionsDialogViewModel::BuildQualityHint() const {
    if (ShowJpeg) return I18n::T("Code.SaveFormatOptions.Quality0", std::to_string(jpegQuality_));
    if (ShowWebp)
        return webpLossless_ ? I18n::Get("Code.SaveFormatOptions.LosslessWebp")
                             : I18n::T("Code.SaveFormatOptions.Quality0", std::to_string(webpQuality_));
    if (ShowPng) return I18n::Get("Code.SaveFormatOptions.LosslessPng");
    // Formats without a hint return an empty text, which makes ShowQualityHint false.
    return std::string();
}

}  // namespace zamo
