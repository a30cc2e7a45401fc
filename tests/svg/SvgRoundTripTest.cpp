#include <gtest/gtest.h>

#include <functional>

#include <pugixml.hpp>

#include "svg/PathData.h"
#include "svg/RawSvg.h"
#include "svg/SvgFixtures.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneIdentity.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {
namespace {

// A path document holding only these subpaths.
SvgPathDocument DocumentOf(SharedList<SvgSubPath> subPaths) {
    SvgPathDocument document;
    document.SubPaths = std::move(subPaths);
    return document;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool WellFormed(const std::string& markup) {
    pugi::xml_document doc;
    return doc.load_string(markup.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
}

// Every fixture parses; the writer's output is well-formed and reaches a
// fixed point on the second write; five cycles multiply no definition.
// Files whose first and second writes differ (by the documented read-back
// changes) are listed.
TEST(SvgRoundTripTest, EveryFixtureReachesAFixedPoint) {
    const auto files = test::SvgFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared SVG fixtures are not present";
    std::vector<std::string> changedOnce;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string input = test::ReadText(file);
        const auto first = SvgSceneParser::Parse(input, SvgMarkupOrigin::Foreign);
        ASSERT_TRUE(first.Scene);
        const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
        ASSERT_TRUE(WellFormed(w1)) << w1;
        const std::string w2 = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w1).Scene);
        const std::string w3 = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w2).Scene);
        EXPECT_EQ(w3, w2);
        std::string cycled = w3;
        for (int i = 0; i < 3; ++i) cycled = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(cycled).Scene);
        EXPECT_EQ(Count(cycled, "<symbol"), Count(w2, "<symbol"));
        EXPECT_EQ(SvgSceneWriter::Compact(
                      SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(SvgSceneWriter::Compact(w2)).Scene)),
                  SvgSceneWriter::Compact(w2));
        if (w1 != w2) changedOnce.push_back(file.lexically_relative(*test::SvgFixtureDir()).string());

        // Identity captured from the stored markup comes back onto it.
        const auto stored = SvgSceneParser::Parse(w2).Scene;
        const std::string json = SvgSceneSupport::SerializeIdentity(*stored);
        const auto restored = SvgSceneSupport::ParseShapeScene(w2, json).Scene;
        EXPECT_EQ(SvgSceneSupport::SerializeIdentity(*restored), json);
    }
    std::string list;
    for (const auto& f : changedOnce) list += "\n  " + f;
    std::cout << files.size() << " files; " << changedOnce.size()
              << " change on their first read-back (documented read-back changes):" << list << "\n";
}

// A root of no width or height draws nothing: its content is kept hidden,
// and a saved copy reads back to the same markup instead of gaining a group
// on every save.
TEST(SvgRoundTripTest, ADocumentOfNoSizeKeepsItsContentHiddenAcrossSaves) {
    for (const char* size : {"width='0' height='10'", "width='10' height='0'"}) {
        SCOPED_TRACE(size);
        const auto first = SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + size +
                                                 " fill='red' opacity='0.5'><rect width='5' height='5'/>"
                                                 "<g><circle r='2'/></g></svg>");
        std::string written = SvgSceneWriter::WriteCore(*first.Scene);
        for (int save = 0; save < 3; ++save) {
            const auto read = SvgSceneParser::Parse(written).Scene;
            std::function<void(const SvgSceneNode&)> hidden = [&](const SvgSceneNode& n) {
                if (n.Kind() == SvgElementKind::Group && !n.AuthoredHidden)
                    for (const auto& child : *static_cast<const SvgGroupSceneNode&>(n).Children) hidden(*child);
                else
                    EXPECT_TRUE(n.AuthoredHidden);
            };
            for (const auto& child : *read->Root->Children) hidden(*child);
            const std::string again = SvgSceneWriter::WriteCore(*read);
            if (save > 0) {
                EXPECT_EQ(again, written);
            }
            written = again;
        }
        EXPECT_EQ(Count(written, "<g"), 2u) << written;
    }
}

// A view box fitted to a root of another shape is written fitted, and read
// back it fits already: saved again and again, it stays where the first
// save put it instead of moving by the fit's rounding each time.
TEST(SvgRoundTripTest, AFittedViewBoxStaysPutAcrossSaves) {
    for (const char* root : {"width='100' height='0.1' viewBox='0 0 200 200'",
                             "width='0.3' height='700' viewBox='5 5 10 10' preserveAspectRatio='xMaxYMax slice'",
                             "width='333' height='77' viewBox='-12.5 3 41 17'"}) {
        SCOPED_TRACE(root);
        const auto first = SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + root +
                                                 "><rect width='5' height='5'/></svg>");
        const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
        std::string written = w1;
        for (int save = 0; save < 5; ++save) written = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(written).Scene);
        EXPECT_EQ(written, w1);
    }
}

// A property the model writes itself and the element also keeps as an
// attribute of its own (text properties given both ways, or inherited and
// repeated) is written once: a tag with an attribute twice is no XML, and
// other programs refuse the file.
TEST(SvgRoundTripTest, AnAttributeIsWrittenOnceWhereverItComesFrom) {
    for (const char* body : {"<text font-variant='small-caps' style='font-variant:small-caps'>AVA</text>",
                             "<g font-variant='small-caps'><text kerning='0'>AVA</text></g>",
                             "<text style='font-variant:small-caps;kerning:0' font-variant='normal'>AVA</text>"}) {
        SCOPED_TRACE(body);
        const auto first =
            SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + body + "</svg>");
        const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
        RawSvgScanReport report;
        RawSvgScanner::Scan(w1, &report);
        EXPECT_TRUE(report.WellFormed) << report.MalformedReason << "\n" << w1;
        EXPECT_EQ(SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w1).Scene), w1);
    }
}

// A nested svg element is written back as one: its viewport is placed and
// cut again by whoever reads the file. Written as a group, it referred to a
// clip path that only the reader had made (other programs drew nothing of
// it, and read back here it was no longer cut).
TEST(SvgRoundTripTest, ANestedViewportIsWrittenAsOne) {
    for (const char* nested :
         {"<svg x='40' y='30' width='80' height='60'><circle cx='50' cy='50' r='90'/></svg>",
          "<svg x='10' y='5' width='50' height='40' viewBox='-10 0 100 40' preserveAspectRatio='xMaxYMin slice' "
          "transform='translate(3 4) scale(2)' clip-path='url(#c)'><rect width='200' height='200'/></svg>",
          "<svg width='50%' height='20' viewBox='0 0 10 10' preserveAspectRatio='none' overflow='visible'>"
          "<rect x='-5' width='30' height='30'/></svg>"}) {
        SCOPED_TRACE(nested);
        const auto first =
            SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                                              "<clipPath id='c'><rect width='150' height='150'/></clipPath>") +
                                  nested + "</svg>");
        const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
        EXPECT_EQ(w1.find("-viewport"), std::string::npos) << w1;
        const auto read = SvgSceneParser::Parse(w1).Scene;
        const auto group = [](const SvgSceneDocument& scene) {
            for (const auto& child : *scene.Root->Children)
                if (const auto* g = dynamic_cast<const SvgGroupSceneNode*>(child.get()); g && g->Viewport) return g;
            return static_cast<const SvgGroupSceneNode*>(nullptr);
        };
        const SvgGroupSceneNode* before = group(*first.Scene);
        const SvgGroupSceneNode* after = group(*read);
        ASSERT_TRUE(before && after) << w1;
        EXPECT_EQ(*after->Viewport, *before->Viewport) << w1;
        EXPECT_EQ(after->Transform, before->Transform) << w1;
        EXPECT_EQ(after->ClipPathId.has_value(), before->ClipPathId.has_value()) << w1;
        EXPECT_EQ(SvgSceneWriter::WriteCore(*read), w1);
    }
}

// What the writer leaves implicit must mean the same to every reader:
// a property a use's content sets itself is written even where its parent
// here has it too (drawn by the use it would inherit the use's instead), a
// default namespace kept from the source is not written (the element would
// leave the SVG namespace), a shape hidden by its visibility keeps it
// (written with display it would no longer bound its group), and a
// definition takes along what it inherited where it stood (its content
// inherits from there, and it is written among the root's definitions).
TEST(SvgRoundTripTest, WhatIsLeftImplicitMeansTheSameOnceSaved) {
    const struct {
        const char* Body;
        const char* Written;
        const char* NotWritten;
    } cases[] = {
        {"<defs><rect id='r' width='5' height='5' fill-opacity='1' stroke='none'/></defs>"
         "<use href='#r' fill-opacity='0' stroke='red'/>",
         "id=\"r\" stroke=\"none\" fill-opacity=\"1\"", nullptr},
        {"<s:g xmlns='http://example.org/other' xmlns:s='http://www.w3.org/2000/svg'>"
         "<s:rect width='5' height='5'/></s:g>",
         "<rect", "example.org"},
        {"<g clip-path='url(#c)'><rect visibility='hidden' width='9' height='9'/></g>", "visibility=\"hidden\"",
         "display"},
        {"<g clip-rule='evenodd' style='fill:red'><clipPath id='c'><path d='M0 0h9v9z'/></clipPath></g>"
         "<rect clip-path='url(#c)' width='9' height='9'/>",
         "<clipPath id=\"c\" clip-rule=\"evenodd\" fill=\"red\">", nullptr},
        {"<g fill='blue' color='red'><g stroke-width='3'><filter id='f'><feFlood flood-color='currentColor'/>"
         "</filter><pattern id='p' stroke='none'/></g></g><rect width='9' height='9' fill='url(#p)' "
         "filter='url(#f)'/>",
         "<filter id=\"f\" color=\"red\">", nullptr},
        {"<g fill='blue' stroke-width='inherit'><g stroke-width='3'><pattern id='p' stroke='none'/></g></g>"
         "<rect width='9' height='9' fill='url(#p)'/>",
         "<pattern id=\"p\" stroke=\"none\" fill=\"blue\" stroke-width=\"3\"", nullptr},
        {"<defs><path id='p' d='M0 0h9v9z' fill='context-stroke' stroke='context-fill'/></defs>"
         "<use href='#p' fill='red' stroke='blue'/>",
         "fill=\"context-stroke\" stroke=\"context-fill\"", nullptr},
        {"<text x='1' y='20' text-decoration='underline' dominant-baseline='middle'>A<tspan "
         "text-decoration='line-through' fill='red' alignment-baseline='baseline'>B</tspan></text>",
         "<tspan text-decoration=\"underline\"><tspan text-decoration=\"line-through\" fill=\"#FF0000\"><tspan>B",
         "<text x=\"1\" y=\"20\" font-size=\"16\" text-decoration"},
        {"<path d='M0 0L9 9' stroke='red' stroke-width='0' marker-end='url(#m)'/>", "stroke-width=\"0\"", nullptr},
        {"<circle r='5' fill='red' color='blue' filter='drop-shadow(1 2)'/>", "color=\"#0000FF\"", nullptr},
        {"<circle r='5' font-size='64' filter='drop-shadow(red .2em 0.3em)'/>", "font-size=\"64\"", nullptr},
        // A turn's tiny cosine is written 0, not -0, whose sign the next
        // read's products lose.
        {"<symbol id='s'><rect width='1' height='1' transform='rotate(90)'/></symbol>",
         "transform=\"matrix(0 1 -1 0 0 0)\"", "-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        const auto first =
            SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + c.Body + "</svg>");
        const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
        EXPECT_NE(w1.find(c.Written), std::string::npos) << w1;
        if (c.NotWritten) {
            EXPECT_EQ(w1.find(c.NotWritten), std::string::npos) << w1;
        }
        EXPECT_EQ(SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w1).Scene), w1);
    }
}

// An id given to two definitions, or to a definition and another element,
// names the same one from one save to the next, however the definitions
// stood inside each other: a filter's link followed the first element of
// the id, which the saved order changed, and a definition within another
// came first once saved.
TEST(SvgRoundTripTest, AnIdGivenTwiceNamesTheSameDefinitionAcrossSaves) {
    for (const char* body : {
             "<filter id='l'><filter id='d' href='#f'/></filter><filter id='f'><i id='f'/></filter>",
             "<clipPath id='e'><filter id='d' href='#f'/></clipPath><filter id='f'><i id='f'/></filter>",
             "<clipPath id='l'><filter id='d' href='#f'><s/></filter></clipPath><filter id='f'><symbol id='f'/>"
             "</filter>",
             "<g color-interpolation-filters='sRGB'><filter id='a'><filter id='b' x='0.1'/></filter></g>"
             "<filter id='b' y='0.2' href='#a'/>",
         }) {
        SCOPED_TRACE(body);
        std::string written = SvgSceneWriter::WriteCore(
            *SvgSceneParser::Parse(std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + body + "</svg>",
                                   SvgMarkupOrigin::Foreign)
                 .Scene);
        const std::string second = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(written).Scene);
        for (int save = 0; save < 3; ++save) {
            written = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(written).Scene);
            EXPECT_EQ(written, second) << save;
        }
    }
}

// Groups are known for definitions or symbols by what they are, not by
// their names: a group named "defs" or "symbol" stays a drawn group, and a
// symbol with an id is written once, as a symbol (it was written a second
// time as a hidden group of the same id).
TEST(SvgRoundTripTest, DefinitionsAndSymbolsAreKnownByWhatTheyAre) {
    const auto first = SvgSceneParser::Parse(
        "<svg xmlns='http://www.w3.org/2000/svg'><g id='defs'><rect width='5' height='5'/></g>"
        "<g inkscape:label='symbol' xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape'><circle r='2'/></g>"
        "<defs id='d'><symbol id='s' viewBox='0 0 5 5'><rect width='5' height='5'/></symbol></defs>"
        "<use href='#s' width='10' height='10'/></svg>");
    const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
    EXPECT_EQ(Count(w1, "<g"), 2u) << w1;
    EXPECT_EQ(Count(w1, "id=\"s\""), 1u) << w1;
    EXPECT_EQ(Count(w1, "<symbol id=\"s\""), 1u) << w1;
    EXPECT_EQ(w1.find("<defs>"), std::string::npos) << w1;
    const auto read = SvgSceneParser::Parse(w1).Scene;
    const auto& children = *read->Root->Children;
    ASSERT_GE(children.size(), 3u) << w1;
    EXPECT_TRUE(children[0]->Visible && !IsDefinitionsGroup(*children[0]) && children[0]->Children->size() == 1);
    EXPECT_TRUE(children[1]->Visible && !IsSymbolGroup(*children[1]));
    EXPECT_TRUE(IsSymbolGroup(*children[2]));
    EXPECT_EQ(SvgSceneWriter::WriteCore(*read), w1);

    // A group whose only child is a definitions group writes nothing inside
    // and closes itself, as it reads back; what the definitions hold keeps
    // the stroke width it had where it stood (1, from SVG's start, which the
    // stored form does not start from).
    const std::string held = SvgSceneWriter::WriteCore(
        *SvgSceneParser::Parse("<svg xmlns='http://www.w3.org/2000/svg'><g id='outer' stroke='red'><defs>"
                               "<path id='p' d='M0 0L5 5'/></defs></g><use href='#p'/></svg>",
                               SvgMarkupOrigin::Foreign)
             .Scene);
    EXPECT_NE(held.find("<g id=\"outer\" stroke=\"#FF0000\" stroke-width=\"1\"/>"), std::string::npos) << held;
    EXPECT_NE(held.find("id=\"p\" stroke-width=\"1\""), std::string::npos) << held;
    const std::string again = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(held).Scene);
    EXPECT_EQ(SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(again).Scene), again);
}

// A root whose view box is stretched to another shape keeps saying so.
TEST(SvgRoundTripTest, AStretchedRootStaysStretched) {
    const auto first = SvgSceneParser::Parse(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 200' "
        "preserveAspectRatio='none'><rect width='5' height='5'/></svg>");
    const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
    EXPECT_NE(w1.find("preserveAspectRatio=\"none\""), std::string::npos) << w1;
    const auto read = SvgSceneParser::Parse(w1).Scene;
    EXPECT_EQ(read->ViewBox, first.Scene->ViewBox);
    EXPECT_EQ(SvgSceneWriter::WriteCore(*read), w1);
    // One fitted to its size has the size's shape, and says nothing.
    const auto fitted = SvgSceneParser::Parse(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 200'/>");
    EXPECT_EQ(SvgSceneWriter::WriteCore(*fitted.Scene).find("preserveAspectRatio"), std::string::npos);
}

// A resource's child that writes as nothing (outside the SVG namespace) is
// not kept as an empty line, which read back as a filter without content
// and changed the file on its second save.
TEST(SvgRoundTripTest, AResourceChildOutsideTheNamespaceIsNotKept) {
    const auto first = SvgSceneParser::Parse(
        "<svg xmlns='http://www.w3.org/2000/svg'><filter id='f'><feOffset xmlns='http://example.com/x' dx='2'/>"
        "</filter><rect width='5' height='5' filter='url(#f)'/></svg>");
    const std::string w1 = SvgSceneWriter::WriteCore(*first.Scene);
    EXPECT_NE(w1.find("<filter id=\"f\"/>"), std::string::npos) << w1;
    EXPECT_EQ(SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w1).Scene), w1);
}

// The flat reader and writer over the same files: well-formed output that
// reads back to itself; and every path data text of the suite written and
// read again to the same nodes.
TEST(SvgRoundTripTest, FlatDocumentsAndPathDataOfEveryFixture) {
    const auto files = test::SvgFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared SVG fixtures are not present";
    size_t paths = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string input = test::ReadText(file);
        const std::string w1 = SvgDocumentWriter::Write(*SvgDocumentParser::Parse(input));
        ASSERT_TRUE(WellFormed(w1)) << w1;
        const std::string w2 = SvgDocumentWriter::Write(*SvgDocumentParser::Parse(w1));
        EXPECT_EQ(SvgDocumentWriter::Write(*SvgDocumentParser::Parse(w2)), w2);

        const auto root = RawSvgScanner::Scan(input);
        if (!root) continue;
        std::vector<const RawSvgElement*> stack{root.get()};
        while (!stack.empty()) {
            const RawSvgElement* e = stack.back();
            stack.pop_back();
            for (const auto& c : e->Children) stack.push_back(c.get());
            const std::string* d = e->Attribute("d");
            if (!d) continue;
            std::vector<SvgSubPath> first, again;
            std::vector<std::string> warnings;
            std::optional<std::string> error;
            if (!PathGrammar::TryParse(*d, first, warnings, error)) continue;
            ++paths;
            const std::string written = PathWriter::WritePathData(DocumentOf(MakeList(first)));
            ASSERT_TRUE(PathGrammar::TryParse(written, again, warnings, error)) << written;
            ASSERT_EQ(first.size(), again.size()) << *d;
            for (size_t i = 0; i < first.size(); ++i) {
                const auto& a = *first[i].Nodes;
                const auto& b = *again[i].Nodes;
                // A curved closing segment comes back with its end node.
                ASSERT_GE(b.size(), a.size()) << *d;
                for (size_t j = 0; j < a.size(); ++j) {
                    const float tolerance = 0.0005f + 1e-6f * std::fabs(a[j].Point.X) + 1e-6f * std::fabs(a[j].Point.Y);
                    EXPECT_NEAR(a[j].Point.X, b[j].Point.X, tolerance) << *d;
                    EXPECT_NEAR(a[j].Point.Y, b[j].Point.Y, tolerance) << *d;
                }
            }
        }
    }
    EXPECT_GT(paths, 100u);
}

}  // namespace
}  // namespace zamo::svg
