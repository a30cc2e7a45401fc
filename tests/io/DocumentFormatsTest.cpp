/*
 * Pins the tables that map a file extension to a document kind, to a codec and to whether save
 * options exist. The first tests run rows of text and expected kind through one helper, once as
 * bare extensions and once as paths. The codec test then holds the two tables against each other,
 * so a change to an extension in one of them alone can fail here. No state passes between the
 * tests.
 */
#include <gtest/gtest.h>

#include "io/DocumentFormats.h"
#include "io/FileFormats.h"
#include "io/ImageSaveOptions.h"

namespace zamo {
namespace {

struct KindCase {
    const char* Text;
    std::optional<DocumentFormatKind> Kind;
};

void ExpectKind(const KindCase& c, const std::optional<FormatCapabilities>& row) {
    SCOPED_TRACE(c.Text);
    // Both sides must agree on whether there is a row before either is dereferenced. A failure
    // returns from this helper only, so the caller's loop still runs its other cases.
    ASSERT_EQ(row.has_value(), c.Kind.has_value());
    if (row) {
        EXPECT_EQ(row->Kind, *c.Kind);
    }
}

TEST(DocumentFormats, ExtensionsSelectTheirRow) {
    // Case and leading dots do not matter, so .PSD and ..png find their rows. Text of only dots or
    // blanks finds none, and a blank inside the text is not removed.
    const KindCase cases[] = {
        {".PSD", DocumentFormatKind::Psd},
        {"..png", DocumentFormatKind::Raster},
        {"psb", DocumentFormatKind::Psd},
        {"DURV", DocumentFormatKind::Zamo},
        {"zamo", DocumentFormatKind::Zamo},
        {"kra", DocumentFormatKind::Kra},
        {"pdn", DocumentFormatKind::PaintNet},
        {"dds", DocumentFormatKind::Raster},
        {"exr", std::nullopt},
        {"avif", std::nullopt},
        {"svg", std::nullopt},
        {"svgz", std::nullopt},
        {"zamo-enc", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"...", std::nullopt},
        {"p ng", std::nullopt},
    };
    for (const KindCase& c : cases) ExpectKind(c, DocumentFormats::FromExtension(c.Text));
}

TEST(DocumentFormats, PathsUseTheTextFromTheLastDot) {
    // The last dot of dir.psd/file belongs to the directory, so psd must not be taken for the
    // file's extension.
    const KindCase cases[] = {
        {"x.dq", DocumentFormatKind::Zamo},   {"/a.b/photo.JPEG", DocumentFormatKind::Raster},
        {".png", DocumentFormatKind::Raster}, {"a.tar.gz", std::nullopt},
        {"noextension", std::nullopt},        {"dir.psd/file", std::nullopt},
        {"trailing.", std::nullopt},          {"scene.svg", std::nullopt},
        {"image.exr", std::nullopt},          {"", std::nullopt},
    };
    for (const KindCase& c : cases) ExpectKind(c, DocumentFormats::FromPath(c.Text));
}

TEST(DocumentFormats, RowsCarryTheirCapabilities) {
    const auto gimp = DocumentFormats::FromExtension("xcf");
    ASSERT_TRUE(gimp);
    EXPECT_EQ(gimp->Kind, DocumentFormatKind::Gimp);
    // A placeholder is still found by its extension, so a row coming back does not by itself mean
    // that layers can be written.
    EXPECT_TRUE(gimp->IsPlaceholder);
    EXPECT_FALSE(gimp->CanWriteLayers);

    const auto zamo = DocumentFormats::FromExtension("dq");
    ASSERT_TRUE(zamo);
    EXPECT_EQ(ToString(*zamo),
              "FormatCapabilities { Kind = Zamo, DisplayName = Zamo, Extensions = [zamo, durv, dq], "
              "CanWriteLayers = True, IsPlaceholder = False }");

    const auto raster = DocumentFormats::FromExtension("png");
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->DisplayName, "Raster image");
    // The count and both ends of the list are fixed here, so adding a raster extension means
    // updating this number.
    EXPECT_EQ(raster->Extensions.size(), 17u);
    EXPECT_EQ(raster->Extensions.front(), "png");
    EXPECT_EQ(raster->Extensions.back(), "dds");
    EXPECT_FALSE(raster->CanWriteLayers);
    EXPECT_FALSE(raster->IsPlaceholder);
}

TEST(DocumentFormats, KindNamesUseTheCurrentMemberName) {
    EXPECT_EQ(ToString(DocumentFormatKind::Durv), "Zamo");
    EXPECT_EQ(ToString(DocumentFormatKind::PaintNet), "PaintNet");
    // A value outside the enumeration prints as its number instead of failing.
    EXPECT_EQ(ToString(static_cast<DocumentFormatKind>(42)), "42");
}

// Open and save pick their codec by these rows: every layered document
// format of the kind table has a layered codec, and anything else goes to
// the raster codecs.
TEST(FileFormats, ExtensionsPickTheirCodec) {
    const std::pair<const char*, FileCodec> cases[] = {
        {"zamo", FileCodec::Native}, {".DURV", FileCodec::Native}, {"dq", FileCodec::Native},
        {"PSD", FileCodec::Psd},     {"psb", FileCodec::Psd},      {"kra", FileCodec::Kra},
        {"svg", FileCodec::Svg},     {"..svgz", FileCodec::Svg},   {"png", FileCodec::Raster},
        {"exr", FileCodec::Raster},  {"", FileCodec::Raster},      {"zamo-enc", FileCodec::Raster},
    };
    for (const auto& [extension, codec] : cases)
        EXPECT_EQ(FileFormats::ForExtension(extension).Codec, codec) << extension;
    EXPECT_EQ(FileFormats::ForPath("/a.b/scene.SVG").Codec, FileCodec::Svg);
    // Where DocumentFormats finds no row for this path, the codec lookup falls back to Raster.
    EXPECT_EQ(FileFormats::ForPath("dir.psd/file").Codec, FileCodec::Raster);
    for (const FileFormatRow& row : FileFormats::All())
        for (std::string_view extension : row.Extensions) {
            const auto kind = DocumentFormats::FromExtension(extension);
            // An extension without a document row counts as not layered, so the Layered flag of a
            // codec row that lists one must be false.
            EXPECT_EQ(kind && kind->CanWriteLayers, row.Layered) << extension;
        }
}

TEST(ImageSaveOptions, OnlyFormatsWithADialogHaveOptions) {
    for (const char* extension :
         {"GIF", "jpg", "JPEG", "png", "webp", "bmp", "tga", "tif", "tiff", "pnm", "pbm", "pgm", "ppm"})
        EXPECT_TRUE(ImageSaveOptions::HasOptionsFor(extension)) << extension;
    // Unlike FromExtension, this lookup takes no leading dot: png has options and .png has none.
    for (const char* extension : {"qoi", "ico", ".png", "hdr", "exr", ""})
        EXPECT_FALSE(ImageSaveOptions::HasOptionsFor(extension)) << extension;
}

}  // namespace
}  // namespace zamo
