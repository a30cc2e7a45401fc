/*
 * Collects what the canvas shows at several stages as PNG images and a text report, and stores
 * them in a new folder. CaptureShownCanvas picks the canvas and hands it to Capture, which has
 * BuildCapture make all the files in memory and then writes them out. BuildCapture adds to the
 * report as it goes through the composite, the bitmap and a fresh rendering of the widget, so that
 * counts of translucent pixels can be compared between stages. Errors thrown on the way end in
 * Capture, which puts them into the status message.
 */
#include "app/canvas/PresentationDiagnostics.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "shell/platform/AppPaths.h"

#include <cmath>
#include <limits>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QSysInfo>
#include <QWidget>

#include <fmt/format.h>

#include "app/canvas/CanvasView.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/EditorContext.h"

namespace zamo::PresentationDiagnostics {

namespace {

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("PNG encoding failed.");
    return bytes;
}

// A QImage built on foreign memory does not own it. The copy gives the result pixels of its own,
// so it no longer depends on the engine's buffer. The caller must make sure that width * height *
// 4 bytes can be read.
QImage RgbaImage(const uint8_t* pixels, uint32_t width, uint32_t height) {
    return QImage(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width) * 4,
                  QImage::Format_RGBA8888)
        .copy();
}

// Rounds up and clamps to 1..INT32_MAX before the cast, since casting a double outside the target
// range is undefined. 801 * 1.25 = 1001.25 becomes 1002, a zero side becomes 1, and NaN fails the
// negated test and also gives 1.
int32_t SaturatedSide(double value) {
    const double rounded = std::ceil(value);
    if (!(rounded >= 1)) return 1;
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

std::string EnvironmentMode() {
    // The first variable that is set wins, even when its value is empty.
    for (const char* name : {"ZAMO_AVALONIA_RENDER_MODE", "DURV_AVALONIA_RENDER_MODE"})
        if (const char* value = std::getenv(name)) return value;
    return "(default)";
}

}  // namespace

CaptureFiles BuildCapture(CanvasView& canvas, EngineService& engine) {
    CaptureFiles files;
    std::string report;
    auto line = [&report](const std::string& text) { report += text + "\n"; };
    // Converting to an explicit UTC offset makes the ISO text carry that offset; a plain local
    // time would be printed without one.
    line("ZAMO presentation capture " + QDateTime::currentDateTime()
                                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                            .toString(Qt::ISODateWithMs)
                                            .toStdString());
    line("os=" + QSysInfo::prettyProductName().toStdString() + " browser=False android=False");
    line("render mode env=" + EnvironmentMode());
    const CanvasCamera& camera = canvas.Controller().Camera();
    line(fmt::format("backend={} zoom={} canvas bounds={}x{}",
                     engine.ActiveBackend() == PreviewBackendKind::SkiaGpu ? "SkiaGpu" : "Cpu", camera.Zoom(),
                     static_cast<double>(canvas.width()), static_cast<double>(canvas.height())));
    const double scaling = canvas.window() ? canvas.window()->devicePixelRatioF() : 1.0;
    line(fmt::format("render scaling={}", scaling));

    // Held in one variable so that size, composite and bitmap are taken from the same frame, even
    // if the engine publishes another one meanwhile. The engine's current data stands in where the
    // frame has none.
    const auto published = engine.PublishedPresentation();
    if (published)
        line(fmt::format("published frame=generation {} revision {} transparentPixels {} size {}x{}",
                         published->PresentationGeneration, published->DocumentRevision,
                         published->TransparentPixelCount, published->Width, published->Height));
    else
        line("published frame=none");

    const auto composite = published && published->Composite ? published->Composite : engine.CompositeBytes();
    const uint32_t w = published ? published->Width : engine.CanvasWidth();
    const uint32_t h = published ? published->Height : engine.CanvasHeight();
    const size_t pixelCount = static_cast<size_t>(w) * h;
    // Guards the alpha loops and the PNG below against reading past the buffer: a 100 x 50 frame
    // needs at least 20000 bytes.
    const bool compositeUsable = composite && pixelCount > 0 && composite->size() >= pixelCount * 4;
    if (compositeUsable) {
        int64_t translucent = 0;
        // The fourth byte of a pixel is its alpha, and the comparison adds 1 for each pixel that
        // is not fully opaque.
        for (size_t i = 0; i < pixelCount; ++i) translucent += (*composite)[i * 4 + 3] != 255;
        files.emplace_back("composite.png", EncodePng(RgbaImage(composite->data(), w, h)));
        line(fmt::format("composite translucent pixels={}", translucent));
    } else {
        line("composite translucent pixels=(no composite)");
    }

    const PresentationBitmapPtr bitmap = published && published->Bitmap ? published->Bitmap : engine.Bitmap();
    if (!bitmap) {
        line("bitmap=none");
    } else {
        // Index i names the same pixel in both buffers only if their sizes agree. Equal sizes also
        // keep the composite reads below within the range checked above.
        const bool compare = compositeUsable && bitmap->Width == w && bitmap->Height == h;
        int64_t translucent = 0, mismatches = 0;
        // Counts no further than the pixel data reaches: a 10 x 10 bitmap with 360 bytes is
        // examined for 90 pixels.
        const size_t count = std::min(static_cast<size_t>(bitmap->Width) * bitmap->Height, bitmap->Pixels.size() / 4);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t alpha = bitmap->Pixels[i * 4 + 3];
            translucent += alpha != 255;
            if (compare) mismatches += alpha != (*composite)[i * 4 + 3];
        }
        line(fmt::format("bitmap size={}x{} format=Rgba8888 translucent pixels={} alpha mismatches vs composite={}",
                         bitmap->Width, bitmap->Height, translucent,
                         compare ? std::to_string(mismatches) : "(sizes differ or no composite)"));
        // A bitmap whose data is too short, or which is empty, is described in the report but gets
        // no image.
        if (count == static_cast<size_t>(bitmap->Width) * bitmap->Height && count > 0)
            files.emplace_back("bitmap.png",
                               EncodePng(RgbaImage(bitmap->Pixels.data(), bitmap->Width, bitmap->Height)));
    }

    const int32_t sw = SaturatedSide(canvas.width() * scaling);
    const int32_t sh = SaturatedSide(canvas.height() * scaling);
    QImage screen(sw, sh, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, render works in logical units and fills the device pixels: a canvas 800
    // wide at a scaling of 1.5 gives an image 1200 wide.
    screen.setDevicePixelRatio(scaling);
    // A new QImage holds uninitialised memory, so it is cleared for the parts the widget does not
    // paint, and for the case where nothing is rendered at all.
    screen.fill(Qt::transparent);
    if (canvas.width() > 0 && canvas.height() > 0) canvas.render(&screen);
    files.emplace_back("screen.png", EncodePng(screen));
    line(fmt::format(
        "screen capture={}x{} (re-rendered through RenderTargetBitmap; compare visually with the live window)", sw,
        sh));
    // Comes last because the stages above are still adding lines to the report.
    files.emplace_back("report.txt", QByteArray::fromStdString(report));
    return files;
}

std::filesystem::path Capture(CanvasView& canvas, EditorContext& editor, std::filesystem::path root) {
    EngineService* engine = canvas.Engine();
    auto& i18n = I18nService::Instance();
    if (!engine) {
        editor.SetStatus(i18n.GetString("Code.Status.PresentationCaptureTheCanvasHasNoEngineAttached"));
        return {};
    }
    std::filesystem::path folder;
    try {
        // Everything is built before the disk is touched, so a failed encoding leaves no empty
        // folder behind.
        const CaptureFiles files = BuildCapture(canvas, *engine);
        // The capture shows the user's picture: it goes to a folder only its
        // owner can enter, refused when that is a link or someone else's, and
        // each capture gets a folder and files of its own.
        if (root.empty()) {
            const std::optional<std::filesystem::path> state = AppPaths::Process().GetStateDirectory();
            if (!state) throw IoError("There is no state folder for the capture.");
            root = *state / "presentation-captures";
        }
        if (!AppPaths::Process().PreparePrivateFolder(root))
            throw IoError("The capture folder '" + root.string() + "' is not a private folder.");
        // The name resolves no finer than a second, so two captures in quick succession can ask
        // for the same one; hence the call that makes the directory unique.
        folder = CreateUniqueDirectory(
            root, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
        for (const auto& [name, bytes] : files) {
            // A view on the bytes held by files, without a copy; files outlives the loop.
            const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                static_cast<size_t>(bytes.size()));
            // Any result but Moved counts as a failure and abandons the remaining files.
            if (AtomicWriteNewFile(folder / name, data, AtomicWriteOptions{.PrivateMode = true, .BeforeInstall = {}}) !=
                MoveResult::Moved)
                throw IoError("The capture file '" + (folder / name).string() + "' exists already.");
        }
        const std::string arguments[] = {folder.string()};
        editor.SetStatus(i18n.GetString("Code.Status.PresentationCaptureWrittenTo0", arguments));
        return folder;
    } catch (const std::exception& e) {
        const std::string arguments[] = {e.what()};
        editor.SetStatus(i18n.GetString("Code.Status.PresentationCaptureFailed0", arguments));
        return {};
    }
}

std::filesystem::path CaptureShownCanvas(QWidget& within, EditorContext& editor, std::filesystem::path root) {
    CanvasView* shown = CanvasView::Shown(within, editor.ActiveDocument().get());
    if (!shown) {
        editor.SetStatus(editor.Translations().GetString("Code.Status.PresentationCaptureNoVisibleCanvas"));
        return {};
    }
    return Capture(*shown, editor, std::move(root));
}

}  // namespace zamo::PresentationDiagnostics
