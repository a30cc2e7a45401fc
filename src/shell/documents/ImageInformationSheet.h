#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "io/inspection/ImageInspectionReport.h"

namespace zamo {

class I18nService;

// The image information dialog's content, built from an inspection report
// without the toolkit: five tabs of blocks that the view lays out, and the
// plain-text report that "Copy to Clipboard" writes.
namespace ImageInformationSheet {

enum class BlockKind {
    Header,       // Text
    Row,          // Label, Value
    TableHeader,  // Cells
    TableRow,     // Cells
    Legend,       // Swatches
    Muted,        // Text
    Paragraph,    // Text (the verdict sentence)
    Bullet,       // Text, shown with a leading "• "
    Histogram,    // the report's channel histograms
};

struct Swatch {
    std::string Label;
    uint32_t Color = 0;  // 0xAARRGGBB
};

struct Block {
    BlockKind Kind = BlockKind::Row;
    std::string Text;
    std::string Label;
    std::string Value;
    std::vector<std::string> Cells;
    std::vector<Swatch> Swatches;
};

struct Tab {
    std::string Title;
    std::vector<Block> Blocks;
};

inline constexpr int TabCount = 5;

// Overview, Histogram, Transparency, Metadata and Application, with the
// labels of the current language. `buildId` fills the Application tab's
// build row when the report has no build label of its own.
std::array<Tab, TabCount> BuildTabs(const ImageInspectionReport& report, const I18nService& i18n, int64_t buildId);

// The whole report as English plain text, lines ended by line feeds (it is
// pasted into bug reports and mails, where one language serves everybody).
std::string BuildReportText(const ImageInspectionReport& report);

// "1023 B", "1.0 KB (1024 bytes)", "1.00 MB (1048576 bytes)".
std::string FormatBytes(int64_t bytes);
// "1,234,567".
std::string FormatLong(int64_t value);
// "2024-05-06 07:08:09 UTC"; `unknown` when absent.
std::string FormatTimestamp(const std::optional<std::chrono::system_clock::time_point>& instant,
                            const std::string& unknown);
// "{w:0.##} × {h:0.##} cm ({w:0.##} × {h:0.##} in)"; `unknown` without a resolution.
std::string FormatPhysical(const ImageFacts& image, const std::string& unknown);
// The detected format, else the upper-cased extension, else `unknown`.
std::string FormatContainer(const std::optional<FileFacts>& file, const std::string& unknown);

}  // namespace ImageInformationSheet

// The report an open image information dialog shows. Its opener hands it
// fuller reports while the dialog is open (first without pixels, then with
// the composite, then with the file's metadata); the view redraws on
// Changed. Once the dialog has closed, later reports are dropped.
class ImageInformationFeed {
public:
    explicit ImageInformationFeed(ImageInspectionReport first) : report_(std::move(first)) {}

    const ImageInspectionReport& Report() const { return report_; }
    bool IsOpen() const { return open_; }
    // Ignored after Close.
    void Apply(ImageInspectionReport report);
    void Close() { open_ = false; }

    Event<> Changed;

private:
    ImageInspectionReport report_;
    bool open_ = true;
};

}  // namespace zamo
