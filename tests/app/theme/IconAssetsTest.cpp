#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "brush/BrushStyle.h"
#include "shell/brush/BrushGlyphs.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSlot.h"
#include "shell/widgets/SvgIconSource.h"

namespace zamo {
namespace {

// Every icon address the program names: the tool and slot tables, the brush
// glyphs, and the "/Assets/Icons/..." literals in the app and shell sources
// (read from the tree, so an icon named in new code without a file fails).
std::set<std::string> NamedIconSources() {
    std::set<std::string> sources;
    for (ToolKind kind : ToolKinds::All()) sources.insert(ToolKinds::IconSource(ToolKinds::IconFile(kind)));
    for (const ToolSlot& slot : ToolSlot::All()) sources.insert(ToolKinds::IconSource(slot.IconFile));
    for (int32_t s = static_cast<int32_t>(BrushStyle::Round); s <= static_cast<int32_t>(BrushStyle::FlatBrush); ++s)
        sources.insert(BrushGlyphs::ForStyle(static_cast<BrushStyle>(s)));
    const std::regex literal(R"((?:avares://Zamo\.App)?/Assets/Icons/[A-Za-z0-9_.-]+\.svg)");
    for (const char* dir : {"src/app", "src/shell"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(ZAMO_SOURCE_DIR) / dir)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string body = text.str();
            for (auto it = std::sregex_iterator(body.begin(), body.end(), literal); it != std::sregex_iterator(); ++it)
                sources.insert(it->str());
        }
    }
    return sources;
}

// The icon as SvgIcon would draw it: resolved, tinted, parsed and painted at
// the toolbox size.
QImage Render(const std::string& source, std::string& why) {
    const auto path = SvgIconSource::ResolveResourcePath(source);
    if (!path) {
        why = "names no resource";
        return {};
    }
    QFile file(QString::fromStdString(*path));
    if (!file.open(QIODevice::ReadOnly)) {
        why = "no resource at " + *path;
        return {};
    }
    const std::string text = SvgIconSource::Rewrite(file.readAll().toStdString(), source, "#FFFFFF");
    QSvgRenderer renderer(QByteArray::fromStdString(text));
    if (!renderer.isValid()) {
        why = "does not parse";
        return {};
    }
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return inked;
}

TEST(IconAssetsTest, EveryNamedIconIsAShippedResourceThatDraws) {
    const std::set<std::string> sources = NamedIconSources();
    // The tables alone name dozens of icons; a scan that found none would
    // make this test vacuous.
    ASSERT_GT(sources.size(), 50u);
    for (const std::string& source : sources) {
        std::string why;
        const QImage image = Render(source, why);
        ASSERT_FALSE(image.isNull()) << source << ": " << why;
        // A glyph, not a dot or a blank: a real outline covers a good part
        // of the face but never all of it.
        const int inked = InkedPixels(image);
        EXPECT_GT(inked, 20) << source;
        EXPECT_LT(inked, 24 * 24 / 2) << source;
    }
}

}  // namespace
}  // namespace zamo
