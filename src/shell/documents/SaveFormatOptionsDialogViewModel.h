#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Event.h"
#include "io/ImageSaveOptions.h"
#include "shell/documents/FileCommandHost.h"

namespace zamo {

// The encoder settings of the one format being written, with a one-line
// summary, a rough size estimate and a hint about quality. Every dialog
// starts from the defaults; nothing is remembered between saves.
class SaveFormatOptionsDialogViewModel {
public:
    SaveFormatOptionsDialogViewModel();
    // The extension is matched in lower case, as given (no dot, no blanks).
    explicit SaveFormatOptionsDialogViewModel(std::string_view extension, SaveSummaryContext summary = {});

    const std::string& FormatName() const { return formatName_; }
    const std::string& Heading() const { return heading_; }
    const SaveSummaryContext& Summary() const { return summary_; }
    const std::string& SummaryHeadline() const { return headline_; }
    bool ShowJpeg = false, ShowPng = false, ShowWebp = false, ShowTga = false, ShowPnm = false, ShowBmp = false,
         ShowTiff = false, ShowGif = false;

    // The editable options; a change to another value announces its name,
    // then the headline when it changed, the estimate and the hint.
    int32_t JpegQuality() const { return jpegQuality_; }
    void SetJpegQuality(int32_t value) { Set(jpegQuality_, value, "JpegQuality"); }
    int32_t PngBitDepthIndex() const { return pngBitDepthIndex_; }
    void SetPngBitDepthIndex(int32_t value) { Set(pngBitDepthIndex_, value, "PngBitDepthIndex"); }
    int32_t PngColorTypeIndex() const { return pngColorTypeIndex_; }
    void SetPngColorTypeIndex(int32_t value) { Set(pngColorTypeIndex_, value, "PngColorTypeIndex"); }
    int32_t WebpQuality() const { return webpQuality_; }
    void SetWebpQuality(int32_t value) { Set(webpQuality_, value, "WebpQuality"); }
    bool WebpLossless() const { return webpLossless_; }
    void SetWebpLossless(bool value) { Set(webpLossless_, value, "WebpLossless"); }
    int32_t TgaBppIndex() const { return tgaBppIndex_; }
    void SetTgaBppIndex(int32_t value) { Set(tgaBppIndex_, value, "TgaBppIndex"); }
    bool TgaRle() const { return tgaRle_; }
    void SetTgaRle(bool value) { Set(tgaRle_, value, "TgaRle"); }
    int32_t PnmColorTypeIndex() const { return pnmColorTypeIndex_; }
    void SetPnmColorTypeIndex(int32_t value) { Set(pnmColorTypeIndex_, value, "PnmColorTypeIndex"); }
    int32_t BmpBppIndex() const { return bmpBppIndex_; }
    void SetBmpBppIndex(int32_t value) { Set(bmpBppIndex_, value, "BmpBppIndex"); }
    int32_t TiffCompressionIndex() const { return tiffCompressionIndex_; }
    void SetTiffCompressionIndex(int32_t value) { Set(tiffCompressionIndex_, value, "TiffCompressionIndex"); }

    bool ShowSummary() const { return summary_.HasSize(); }
    // "≈ 1.9 MB (estimate)".
    std::string EstimatedSizeText() const;
    const std::string& QualityHintText() const { return qualityHint_; }
    bool ShowQualityHint() const { return !qualityHint_.empty(); }

    ImageSaveOptions BuildOptions() const;
    int64_t ComputeEstimateBytes() const;
    static std::string FormatByteSize(int64_t bytes);
    // "PNG · 800 × 600 px · GrayA/16": the size and the channels and bits a
    // channel the file will hold with the options as they are set.
    std::string BuildHeadline() const;
    std::string WrittenPixelsLabel() const;
    std::string BuildQualityHint() const;

    Event<std::string_view> PropertyChanged;

private:
    template <typename T>
    void Set(T& field, T value, std::string_view name) {
        if (field == value) return;
        field = value;
        PropertyChanged(name);
        RefreshDerived();
    }
    void RefreshDerived();

    std::string formatName_;
    std::string heading_;
    SaveSummaryContext summary_;
    std::string headline_;
    std::string qualityHint_;
    int32_t jpegQuality_ = 92;
    int32_t pngBitDepthIndex_ = 0;
    int32_t pngColorTypeIndex_ = 0;
    int32_t webpQuality_ = 92;
    bool webpLossless_ = false;
    int32_t tgaBppIndex_ = 1;
    bool tgaRle_ = false;
    int32_t pnmColorTypeIndex_ = 0;
    int32_t bmpBppIndex_ = 1;
    int32_t tiffCompressionIndex_ = 0;
};

}  // namespace zamo
