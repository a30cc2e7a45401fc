/*
 * Checks the view model behind the save options dialog: its size estimate, headline, hints, change
 * notifications, translated texts and the save options it builds. A model takes a file extension
 * and, optionally, a summary context with the picture's size, alpha and mode label; option setters
 * then change what the getters return. The tables build a fresh model for each row, so a setting
 * made in one row cannot reach the next.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/Unicode.h"
#include "shell/documents/SaveFormatOptionsDialogViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The label stays "RGB/8" even with alpha, so a headline that says RGBA/8 for such a context
// cannot have copied it.
SaveSummaryContext Sized(uint32_t width, uint32_t height, bool alpha = true) { return {width, height, alpha, "RGB/8"}; }

TEST(SaveFormatOptions, EstimatesFollowTheFormatAndItsSettings) {
    struct Case {
        const char* Extension;
        uint32_t Width, Height;
        std::function<void(SaveFormatOptionsDialogViewModel&)> Set;
        int64_t Bytes;
        const char* Text;
    };
    const auto none = [](SaveFormatOptionsDialogViewModel&) {};
    // Byte counts are a raw size times a factor for the format. For example, the BMP row at 24
    // bits is 10 x 10 x 3 = 300 with no header added, GIF is 100 one-byte pixels at 60 percent =
    // 60, and QOI is 400 raw bytes halved = 200. The PBM row packs 100 one-bit pixels into 12.5
    // bytes, rounded up to 13.
    const Case cases[] = {
        {"jpg", 1920, 1080, none, 2027980, "\u2248 1.9 MB (estimate)"},
        {"png", 1000, 1000,
         [](auto& m) {
             // Depth index 1 is 16 bits and colour index 2 is grey: 1,000,000 pixels x 2 bytes,
             // halved, gives 1,000,000 bytes, and divided by 1024 that reads 976.6 KB.
             m.SetPngBitDepthIndex(1);
             m.SetPngColorTypeIndex(2);
         },
         1000000, "\u2248 976.6 KB (estimate)"},
        {"pbm", 100, 1, [](auto& m) { m.SetPnmColorTypeIndex(2); }, 13, "\u2248 13 B (estimate)"},
        {"pbm", 1, 1, [](auto& m) { m.SetPnmColorTypeIndex(2); }, 1, "\u2248 1 B (estimate)"},
        {"webp", 100, 100,
         [](auto& m) {
             // The low quality must not shrink a lossless estimate: 100 x 100 x 4 = 40,000 raw
             // bytes at 60 percent stays 24,000.
             m.SetWebpLossless(true);
             m.SetWebpQuality(5);
         },
         24000, nullptr},
        {"tga", 10, 10, [](auto& m) { m.SetTgaRle(true); }, 240, nullptr},
        {"bmp", 10, 10, [](auto& m) { m.SetBmpBppIndex(0); }, 300, nullptr},
        {"tiff", 10, 10, [](auto& m) { m.SetTiffCompressionIndex(3); }, 300, nullptr},
        {"gif", 10, 10, none, 60, nullptr},
        {"qoi", 10, 10, none, 200, nullptr},
        {"png", 0, 10, none, 0, "\u2248 0 B (estimate)"},
    };
    for (const Case& c : cases) {
        SaveFormatOptionsDialogViewModel model(c.Extension, Sized(c.Width, c.Height));
        c.Set(model);
        EXPECT_EQ(model.ComputeEstimateBytes(), c.Bytes) << c.Extension << " " << c.Width;
        // Rows with a null text check the byte count alone.
        if (c.Text) {
            EXPECT_EQ(model.EstimatedSizeText(), c.Text);
        }
    }
    // A summary without alpha counts three channels.
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("tif", Sized(10, 10, false)).ComputeEstimateBytes(), 180);
}

TEST(SaveFormatOptions, HeadlineHintAndNotifications) {
    SaveFormatOptionsDialogViewModel png("png", Sized(800, 600));
    EXPECT_EQ(png.Heading(), "PNG Options");
    EXPECT_EQ(png.SummaryHeadline(), "PNG \u00B7 800 \u00D7 600 px \u00B7 RGBA/8");
    EXPECT_EQ(png.QualityHintText(), "Lossless (Deflate) \u00B7 size varies with image content");
    // One zero dimension is enough to reduce the headline to the format name.
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("png", Sized(0, 600)).SummaryHeadline(), "PNG");
    // WebP says what its file holds: the alpha kept, eight bits a channel.
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("webp", Sized(800, 600)).SummaryHeadline(),
              "WEBP \u00B7 800 \u00D7 600 px \u00B7 RGBA/8");
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("webp", {8, 6, false, "Gray/16"}).SummaryHeadline(),
              "WEBP \u00B7 8 \u00D7 6 px \u00B7 RGB/8");

    // The extension matches whatever its case, and the long spelling counts as JPEG too.
    SaveFormatOptionsDialogViewModel jpeg("JPEG", Sized(10, 10));
    EXPECT_TRUE(jpeg.ShowJpeg);
    std::vector<std::string> heard;
    // The handler is called during the setter, so the list is complete when it returns. The
    // subscription needs a name: a temporary would end at the semicolon and hear nothing.
    ScopedSubscription listening(jpeg.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    jpeg.SetJpegQuality(50);
    // The order is part of the check. SummaryHeadline is absent because quality does not change
    // what the headline says.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"JpegQuality", "EstimatedSizeText", "QualityHintText", "ShowQualityHint"}));
    EXPECT_EQ(jpeg.QualityHintText(), "Quality 50/100 \u00B7 lower quality writes a smaller file");
    heard.clear();
    // Setting the value it already has must raise nothing.
    jpeg.SetJpegQuality(50);
    EXPECT_TRUE(heard.empty());

    // Without a context there is no picture to summarise, so the summary stays hidden while the
    // hint still works.
    SaveFormatOptionsDialogViewModel webp("webp");
    webp.SetWebpLossless(true);
    EXPECT_EQ(webp.QualityHintText(), "Lossless \u00B7 no quality control, larger file");
    EXPECT_FALSE(webp.ShowSummary());
    EXPECT_FALSE(SaveFormatOptionsDialogViewModel("bmp").ShowQualityHint());
}

// The headline says what the file will hold with the options as they are
// set, not the document's own mode: a grey or 16-bit document in a JPEG is
// RGB/8, a PNG follows its colour type and depth, a 24-bit TGA or BMP drops
// the alpha. A change of option that changes it announces it.
TEST(SaveFormatOptions, TheHeadlineSaysWhatTheFileWillHold) {
    struct Case {
        const char* Extension;
        std::function<void(SaveFormatOptionsDialogViewModel&)> Set;
        const char* Label;
    };
    const auto none = [](SaveFormatOptionsDialogViewModel&) {};
    const Case cases[] = {
        {"jpg", none, "RGB/8"},
        {"png", none, "RGBA/8"},
        {"png",
         [](auto& m) {
             // Colour index 2 gives Gray and depth index 1 gives 16, hence "Gray/16"; the rows
             // below change the colour alone and stay at 8 bits.
             m.SetPngColorTypeIndex(2);
             m.SetPngBitDepthIndex(1);
         },
         "Gray/16"},
        {"png", [](auto& m) { m.SetPngColorTypeIndex(3); }, "GrayA/8"},
        {"png", [](auto& m) { m.SetPngColorTypeIndex(1); }, "RGB/8"},
        {"tga", [](auto& m) { m.SetTgaBppIndex(0); }, "RGB/8"},
        {"bmp", none, "RGBA/8"},
        {"pbm", [](auto& m) { m.SetPnmColorTypeIndex(2); }, "Bitmap/1"},
        {"pgm", [](auto& m) { m.SetPnmColorTypeIndex(1); }, "Gray/8"},
        {"tif", none, "RGBA/8"},
        {"gif", none, "Indexed/8"},
        {"qoi", none, "Gray/16"},
    };
    for (const Case& c : cases) {
        // The document is "Gray/16" with alpha, which differs from what most rows expect. QOI is
        // the row where the document's own label comes through unchanged.
        SaveFormatOptionsDialogViewModel model(c.Extension, {8, 6, true, "Gray/16"});
        c.Set(model);
        EXPECT_EQ(model.SummaryHeadline(), ToUpperInvariant(c.Extension) + " \u00B7 8 \u00D7 6 px \u00B7 " + c.Label)
            << c.Extension << " " << c.Label;
    }
    SaveFormatOptionsDialogViewModel png("png", Sized(10, 10));
    std::vector<std::string> heard;
    ScopedSubscription listening(png.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    png.SetPngColorTypeIndex(1);
    // Unlike JPEG quality, the colour type alters the headline, so SummaryHeadline is announced
    // right after the property itself.
    EXPECT_EQ(heard, (std::vector<std::string>{"PngColorTypeIndex", "SummaryHeadline", "EstimatedSizeText",
                                               "QualityHintText", "ShowQualityHint"}));
}

// The dialog's heading (its window title too), the size estimate and the
// hints read in the user's language; the figures stay as they are.
TEST(SaveFormatOptions, TextsFollowTheLanguage) {
    // Held in an optional so that German can be ended in the middle of the test.
    std::optional<test::ScopedLanguage> german;
    german.emplace("de");
    SaveFormatOptionsDialogViewModel jpeg("jpg", Sized(1920, 1080));
    SaveFormatOptionsDialogViewModel png("png", Sized(10, 10));
    SaveFormatOptionsDialogViewModel webp("webp", Sized(10, 10));
    webp.SetWebpLossless(true);
    // The strings are copied while German is active; getters called after the reset would answer
    // in the restored language.
    const std::string texts[] = {jpeg.Heading(),         jpeg.EstimatedSizeText(),
                                 jpeg.QualityHintText(), png.QualityHintText(),
                                 webp.QualityHintText(), SaveFormatOptionsDialogViewModel().Heading()};
    german.reset();
    EXPECT_EQ(texts[0], "JPG-Optionen");
    // The number keeps its decimal point, although German writes a comma.
    EXPECT_EQ(texts[1], "\u2248 1.9 MB (geschätzt)");
    EXPECT_EQ(texts[2], "Qualität 92/100 \u00B7 geringere Qualität ergibt eine kleinere Datei");
    EXPECT_EQ(texts[3], "Verlustfrei (Deflate) \u00B7 Größe hängt vom Bildinhalt ab");
    EXPECT_EQ(texts[4], "Verlustfrei \u00B7 keine Qualitätseinstellung, größere Datei");
    EXPECT_EQ(texts[5], "Formatoptionen");
    // A model made after the reset reads English again.
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("jpg").Heading(), "JPG Options");
}

TEST(SaveFormatOptions, OptionsSetOnlyTheFormatsOwnFields) {
    SaveFormatOptionsDialogViewModel tiff("tif");
    // Pairs of dialog index and written value. The first two are swapped, so the index cannot be
    // written directly, and 9 is out of range and gives the same value as index 0.
    const std::pair<int32_t, int32_t> compression[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {9, 1}};
    for (const auto& [index, written] : compression) {
        tiff.SetTiffCompressionIndex(index);
        EXPECT_EQ(tiff.BuildOptions().TiffCompression, written) << index;
    }
    // A TIFF model leaves the JPEG field empty.
    EXPECT_FALSE(tiff.BuildOptions().JpegQuality);

    SaveFormatOptionsDialogViewModel png("png");
    png.SetPngBitDepthIndex(1);
    png.SetPngColorTypeIndex(7);  // out of range: the default entry
    const ImageSaveOptions options = png.BuildOptions();
    EXPECT_EQ(options.PngBitDepth, 16);
    EXPECT_EQ(options.PngColorType, 0);
    EXPECT_FALSE(options.TgaBitsPerPixel);

    SaveFormatOptionsDialogViewModel tga("tga");
    // An untouched TGA model still writes its defaults, 32 bits and no RLE.
    EXPECT_EQ(tga.BuildOptions().TgaBitsPerPixel, 32);
    EXPECT_EQ(tga.BuildOptions().TgaRle, 0);
    EXPECT_EQ(SaveFormatOptionsDialogViewModel("ppm").BuildOptions().PnmKind, 0);
    // A dot or a blank matches no format: nothing is set.
    for (const char* odd : {".png", "JPEG ", "gif"}) {
        // "gif" is in this list for another reason: the format is known, as its estimate shows,
        // but it fills none of the fields checked here.
        const ImageSaveOptions none = SaveFormatOptionsDialogViewModel(odd).BuildOptions();
        EXPECT_FALSE(none.PngBitDepth || none.JpegQuality || none.TiffCompression) << odd;
    }
    EXPECT_FALSE(SaveFormatOptionsDialogViewModel(".png").ShowPng);
}

}  // namespace
}  // namespace zamo
