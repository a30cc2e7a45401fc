#include "svg/SvgCapability.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "SvgPathTestUtil.h"
#include "SvgSceneTestUtil.h"
#include "core/Errors.h"
#include "svg/SvgSceneParser.h"

namespace zamo::svg {
namespace {

using test::SceneOf;

std::vector<std::string> Features(const SvgCapabilityReport& r) { return *r.Features; }

TEST(SvgCapabilityTest, FeatureTokensPerNode) {
    auto rect = std::make_shared<SvgRectSceneNode>();
    const auto plain = SvgCapability::Describe(SceneOf({rect}), {});
    EXPECT_EQ(Features(plain), (std::vector<std::string>{"basic-shape", "group"}));
    EXPECT_TRUE(plain.IsFullySupported);
    EXPECT_TRUE(plain.Losses->empty());

    auto straight = std::make_shared<SvgPathSceneNode>();
    straight->Path = test::DocumentOf({test::Square(0, 0, 1)});
    EXPECT_EQ(Features(SvgCapability::Describe(SceneOf({straight}))), (std::vector<std::string>{"group"}));
    auto curved = std::make_shared<SvgPathSceneNode>();
    SvgPathNode a = SvgPathNode::Corner(0, 0);
    a.OutControl = SvgPoint{1, 1};
    curved->Path = test::DocumentOf({test::SubPathOf({a, test::CubicTo(2, 0, 1, 1)})});
    curved->Opacity = 0.5f;
    curved->Transform = SvgMatrix::Rotation(0.3f, 0, 0);
    curved->Style.DashArray = MakeList(std::vector<float>{1, 2});
    curved->Style.LineJoin = SvgLineJoin::Round;
    curved->Style.Fill = SvgPaint::Resource(SvgPaintKind::LinearGradient, "g");
    curved->ClipPathId = "c";
    curved->MaskId = "m";
    curved->BlendMode = SvgBlendMode::Multiply;
    auto use = std::make_shared<SvgUseSceneNode>();
    auto image = std::make_shared<SvgImageSceneNode>();
    auto text = std::make_shared<SvgTextSceneNode>();
    EXPECT_EQ(Features(SvgCapability::Describe(SceneOf({curved, use, image, text}))),
              (std::vector<std::string>{"blend-mode", "clip-path", "curve", "dash", "group", "group-opacity", "image",
                                        "mask", "paint-server", "stroke-shape", "text", "transform", "use"}));
    EXPECT_THROW(SvgCapability::Describe(nullptr), ArgumentNullError);
}

TEST(SvgCapabilityTest, NotesForFiltersTheRendererAppliesAreWithdrawn) {
    auto withFilter = [](const std::string& defs) {
        return SvgSceneParser::Parse("<svg xmlns='http://www.w3.org/2000/svg'><defs>" + defs +
                                     "</defs><rect width='5' height='5' filter='url(#f)'/></svg>");
    };
    struct Case {
        std::string defs;
        bool withdrawn;
    } cases[] = {
        {"<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>", true},
        // An unknown input reads the previous result; a flood colour that
        // does not read has no fallback.
        {"<filter id='f'><feGaussianBlur in='blurred' stdDeviation='2'/></filter>", true},
        {"<filter id='f'><feFlood flood-color='nocolour'/></filter>", false},
        // A region in user units is carried to the layer and applied.
        {"<filter id='f' filterUnits='userSpaceOnUse'><feGaussianBlur stdDeviation='2'/></filter>", true},
        // A filter that is not there hides its element: it is not drawn
        // without it (the broken reference is noted apart).
        {"<filter id='g'><feGaussianBlur stdDeviation='2'/></filter>", true},
        {"<filter id='f'><feImage href='#r'/></filter>", true},
        // A light source is no primitive of its own.
        {"<filter id='f'><feSpotLight/></filter>", false},
    };
    for (const Case& c : cases) {
        const auto parsed = withFilter(c.defs);
        int notes = 0;
        for (const auto& d : parsed.Diagnostics)
            notes += d.ElementName == "filter" && d.Reason.find("is not applied") != std::string::npos;
        ASSERT_EQ(notes, 1) << c.defs;
        const auto report = SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
        int left = 0;
        for (const auto& d : *report.Losses)
            left += d.ElementName == "filter" && d.Reason.find("is not applied") != std::string::npos;
        EXPECT_EQ(left, c.withdrawn ? 0 : 1) << c.defs;
        EXPECT_EQ(report.IsFullySupported, report.Losses->empty());
    }
    // Bounding-box primitive units are drawn too; "none" and filter
    // functions are no references, and nothing is lost with them.
    struct Value {
        std::string filter, defs;
        bool noted;
    } values[] = {
        {"url(#f)", "<filter id='f' primitiveUnits='objectBoundingBox'><feGaussianBlur stdDeviation='0.1'/></filter>",
         false},
        {"none", "", false},
        {"blur(2) grayscale(50%)", "", false},
        // A value that does not read is dropped, as CSS drops it.
        {"blur(-5)", "", false},
        // Each filter of a list is drawn; a url in it that names nothing
        // keeps its own note, and one filter not drawn keeps the list's.
        {"url(#f) url(#f)", "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>", false},
        {"url(#f) grayscale()", "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>", false},
        {"url(#f) url(#missing)", "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>", true},
        {"blur(2) url(#f)", "<filter id='f'><feSpotLight/></filter>", true},
        {"url(#missing)", "", true},
    };
    for (const Value& v : values) {
        const auto parsed =
            SvgSceneParser::Parse("<svg xmlns='http://www.w3.org/2000/svg'><defs>" + v.defs +
                                  "</defs><rect width='5' height='5' filter='" + v.filter + "'/></svg>");
        const auto report = SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
        EXPECT_EQ(!report.Losses->empty(), v.noted) << v.filter;
    }
    // Other elements are never withdrawn by the filter rule.
    const auto parsed = withFilter("<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>");
    EXPECT_FALSE(SvgCapability::IsAppliedFilterLoss(
        "rect", "Filter 'url(#f)' is not applied; the element renders without it", *parsed.Scene));
}

TEST(SvgCapabilityTest, RenderableTextPathRunsWithdrawTheFirstNotes) {
    auto text = std::make_shared<SvgTextSceneNode>();
    SvgTextRun onPath;
    SvgTextPathData path;
    path.Reference = "#p";
    onPath.TextPath = path;
    text->Runs = MakeList(std::vector<SvgTextRun>{onPath, onPath, SvgTextRun{}});
    const auto scene = SceneOf({text});
    const SvgStructuralLoss note{"textPath", "Text on a path is not laid out; the run is not drawn"};
    const SvgStructuralLoss other{"textPath", "Something else"};
    const SvgLosses losses{note, other, note, note};
    const auto always = [](const SvgSceneDocument&, const SvgSceneNode&, const SvgTextRun&) { return true; };
    const auto never = [](const SvgSceneDocument&, const SvgSceneNode&, const SvgTextRun&) { return false; };
    EXPECT_EQ(SvgCapability::DropRenderedTextPathLosses(losses, *scene, always), (SvgLosses{other, note}));
    EXPECT_EQ(SvgCapability::DropRenderedTextPathLosses(losses, *scene, never), losses);
}

TEST(SvgCapabilityTest, ReportsOfParsedFilesKeepOnlyTheTextPathsThatAreNotDrawn) {
    // One run follows a path that exists and is drawn; the other refers to
    // nothing, so its note stays.
    const auto parsed = SvgSceneParser::Parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
        R"(<path id="p" d="M10 50 L90 50"/>)"
        R"(<text><textPath href="#p">drawn</textPath></text><text><textPath href="#q">lost</textPath></text></svg>)",
        SvgMarkupOrigin::Foreign);
    const SvgStructuralLoss note{"textPath", "Text on a path is not laid out; the run is not drawn"};
    ASSERT_EQ(std::count(parsed.Diagnostics.begin(), parsed.Diagnostics.end(), note), 2);
    const auto report = SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
    EXPECT_EQ(std::count(report.Losses->begin(), report.Losses->end(), note), 1);
    EXPECT_FALSE(report.IsFullySupported);
}

}  // namespace
}  // namespace zamo::svg
