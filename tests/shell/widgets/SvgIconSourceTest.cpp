/*
 * Checks the text and geometry steps behind an SVG icon: a source string becomes a resource path,
 * the markup is tinted with a hex colour, and a logical rectangle becomes a device rectangle. The
 * steps share no state; the path matters to Rewrite too, because it decides which accents are
 * replaced.
 */
#include "shell/widgets/SvgIconSource.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

using SvgIconSource::DeviceRect;

TEST(SvgIconSource, SourcesResolveOnlyToAssetResources) {
    // Scheme and host match in any letter case, but only the two hosts listed as resolving do. The
    // path has to start with /Assets/, and a ".." or an empty segment is refused with nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/Assets/Icons/zoomin.svg", ":/Assets/Icons/zoomin.svg"},
        {"avares://Durv.App/Assets/Icons/a.svg", ":/Assets/Icons/a.svg"},
        {"AVARES://zamo.app/Assets/Tooltips/b.svg", ":/Assets/Tooltips/b.svg"},
        {"/etc/passwd", std::nullopt},
        {"/Assets/../../etc/passwd", std::nullopt},
        {"/Assets//x.svg", std::nullopt},
        {"Assets/Icons/a.svg", std::nullopt},
        {"file:///Assets/Icons/a.svg", std::nullopt},
        {"avares://Other.App/Assets/a.svg", std::nullopt},
    };
    for (const auto& [source, path] : cases) EXPECT_EQ(SvgIconSource::ResolveResourcePath(source), path) << source;
}

TEST(SvgIconSource, RewriteTintsCurrentColorAndTooltipAccents) {
    const std::string hex = SvgIconSource::TintHex(0, 0, 255);
    EXPECT_EQ(hex, "#0000FF");
    EXPECT_EQ(SvgIconSource::Rewrite("<?XML version=\"1.0\" encoding=\"UTF-8\"?><svg width=\"16\"><path/></svg>",
                                     "/Assets/Icons/a.svg", hex),
              "<svg width=\"16\" color=\"#0000FF\"><path/></svg>");
    // A root that sets its own colour keeps it.
    EXPECT_EQ(SvgIconSource::Rewrite("<svg color=\"red\"><g fill=\"#4a9eff\"/></svg>", "/Assets/Icons/a.svg", hex),
              "<svg color=\"red\"><g fill=\"#4a9eff\"/></svg>");
    // Tooltip illustrations swap their accent; the object-removal one its white too.
    EXPECT_EQ(SvgIconSource::Rewrite("<svg color=\"red\"><g fill=\"#4a9eff\" stroke=\"rgb(255, 255, 255)\"/></svg>",
                                     "/Assets/Tooltips/Brush.svg", hex),
              "<svg color=\"red\"><g fill=\"#0000FF\" stroke=\"rgb(255, 255, 255)\"/></svg>");
    // The path differs in case from the folder name above and the accent is in capitals, yet both
    // still match.
    EXPECT_EQ(SvgIconSource::Rewrite("<svg color=\"red\"><g fill=\"#4A9EFF\" stroke=\"rgb(255, 255, 255)\"/></svg>",
                                     "/assets/tooltips/AiObjectRemoval.svg", hex),
              "<svg color=\"red\"><g fill=\"#0000FF\" stroke=\"#0000FF\"/></svg>");
    // Only the root start tag changes; a later svg element does not.
    EXPECT_EQ(SvgIconSource::Rewrite("<svg><svg/></svg>", "/Assets/Icons/a.svg", hex),
              "<svg color=\"#0000FF\"><svg/></svg>");
}

TEST(SvgIconSource, DeviceRectanglesLandOnWholePixels) {
    // 3.3 * 1.5 = 4.95 rounds to 5, and 16 * 1.5 is 24.
    EXPECT_EQ(SvgIconSource::SnapToPhysicalPixels(3.3, 0, 16, 16, 1.5), (DeviceRect{5, 0, 24, 24}));
    // Positions exactly half way go to the even pixel: 0.5 to 0 and 2.5 to 2.
    EXPECT_EQ(SvgIconSource::SnapToPhysicalPixels(0.5, 2.5, 10, 10, 1), (DeviceRect{0, 2, 10, 10}));
    // A visible size keeps at least one pixel, whereas the zero width in the next case stays zero.
    EXPECT_EQ(SvgIconSource::SnapToPhysicalPixels(1, 1, 0.2, 0.2, 1), (DeviceRect{1, 1, 1, 1}));
    EXPECT_EQ(SvgIconSource::SnapToPhysicalPixels(1, 1, 0, 4, 2), (DeviceRect{2, 2, 0, 8}));
}

}  // namespace
}  // namespace zamo
