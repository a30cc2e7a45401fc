#include <gtest/gtest.h>

#include "svg/RawSvg.h"

namespace zamo::svg {
namespace {

std::string Names(const RawSvgElement& e) {
    std::string s = e.Name;
    if (!e.Children.empty()) {
        s += "(";
        for (size_t i = 0; i < e.Children.size(); ++i) s += (i ? "," : "") + Names(*e.Children[i]);
        s += ")";
    }
    return s;
}

TEST(RawSvgScannerTest, InternalEntitiesOfTheDocumentTypeExpand) {
    const std::string doctype = "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x.dtd' [\n";
    const struct {
        std::string markup;
        const char* tree;
        const char* fill;  // of the first child, "" for none
    } cases[] = {
        {doctype + "<!ENTITY f 'green'>]><svg><rect fill='&f;'/></svg>", "svg(rect)", "green"},
        // Elements inside a value, with '>' in it, and entities naming others.
        {doctype + "<!ENTITY r \"<rect fill='&c;'/><circle/>\"><!ENTITY c 'blue'>]><svg><g>&r;</g>&r;</svg>",
         "svg(g(rect,circle),rect,circle)", ""},
        // The first declaration holds; comments and other declarations are passed over.
        {doctype + "<!-- <!ENTITY f 'red'> --><!ELEMENT svg ANY><!ENTITY f 'a>b'><!ENTITY f 'red'>]>"
                   "<svg><rect fill='&f;'/></svg>",
         "svg(rect)", "a>b"},
        // External and parameter entities are never read; unknown names stay.
        {doctype + "<!ENTITY f SYSTEM 'file:///etc/passwd'><!ENTITY % p 'red'>]><svg><rect fill='&f;&p;'/></svg>",
         "svg(rect)", "&f;&p;"},
        // Comments and character data keep their text.
        {doctype + "<!ENTITY r '<rect/>'>]><svg><!-- &r; --><style><![CDATA[&r;]]></style></svg>", "svg(style)", ""},
        // A document type after the root is no document type.
        {"<svg><!DOCTYPE x [<!ENTITY r '<rect/>'>]>&r;</svg>", "svg", ""},
    };
    for (const auto& c : cases) {
        const auto root = RawSvgScanner::Scan(c.markup);
        ASSERT_TRUE(root) << c.markup;
        EXPECT_EQ(Names(*root), c.tree) << c.markup;
        if (*c.fill) {
            const std::string* fill = root->Children.at(0)->Attribute("fill");
            EXPECT_EQ(fill ? *fill : "", c.fill) << c.markup;
        }
    }
    const auto cdata = RawSvgScanner::Scan(doctype + "<!ENTITY r 'x'>]><svg><style><![CDATA[&r;]]></style></svg>");
    EXPECT_EQ(cdata->Children.at(0)->Text, "&r;");
    // Entities that multiply one another stop growing the document at a
    // bound instead of taking the memory.
    std::string laughs = doctype + "<!ENTITY a0 '<g/>'>";
    for (int i = 1; i < 8; ++i) {
        const std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += prev;
        laughs += "<!ENTITY a" + std::to_string(i) + " '" + value + "'>";
    }
    laughs += "]><svg>&a7;</svg>";
    const auto bounded = RawSvgScanner::Scan(laughs);
    ASSERT_TRUE(bounded);
    EXPECT_GT(bounded->Children.size(), 1000u);
    EXPECT_LT(bounded->Children.size(), (size_t{1} << 20) / 4);
}

TEST(RawSvgScannerTest, ToleratesBrokenMarkup) {
    const struct {
        const char* markup;
        const char* tree;  // "" for no root
    } cases[] = {
        {"", ""},
        {"  \n ", ""},
        {"no tags", ""},
        {"< >", ""},
        {"<?xml version='1.0'?><!DOCTYPE svg><!-- c --><svg/>", "svg"},
        {"<svg><g><rect></g></svg>", "svg(g(rect))"},
        {"<svg><a/><!-- never closed <b/>", "svg(a)"},
        {"<svg/><g><rect/></g>", "svg"},
        {"<svg><text>1 < 2 and 3 > 2</text></svg>", "svg(text(2))"},
        {"<svg><x a='>'/><y/></svg>", "svg(x,y)"},
        {"<svg:svg><svg:rect/></svg:svg>", "svg:svg(svg:rect)"},
        {"text before <svg>", "svg"},
    };
    for (const auto& c : cases) {
        const auto root = RawSvgScanner::Scan(c.markup);
        EXPECT_EQ(root ? Names(*root) : "", c.tree) << c.markup;
    }
    const auto bareLt = RawSvgScanner::Scan("<svg><text>1 < 2 and 3 > 2</text></svg>");
    const auto& text = *bareLt->Children[0];
    EXPECT_EQ(text.Text, "1 ");
    const auto& two = *text.Children[0];
    ASSERT_EQ(two.Attributes.size(), 2u);
    EXPECT_EQ(two.Attributes[0], (std::pair<std::string, std::string>{"and", ""}));
    EXPECT_EQ(two.Attributes[1], (std::pair<std::string, std::string>{"3", ""}));
    EXPECT_EQ(two.Text, " 2");
}

TEST(RawSvgScannerTest, ReportsWhetherTheMarkupIsWellFormedXml) {
    const struct {
        const char* markup;
        const char* fault;  // "" for well-formed markup
    } cases[] = {
        {"<svg/>", ""},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!-- c --><svg a='1' b = \"&amp;&#x41;&#65;\"/>\n", ""},
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\"><svg>&nbsp;</svg>", ""},
        {"<!DOCTYPE svg [<!ENTITY r '<rect/>'>]><svg>&r;</svg>", ""},
        {"<svg><g><![CDATA[ <not a tag> & ]]></g><?pi data?></svg><!-- after --> ", ""},
        {"<svg:svg xmlns:svg='u'><svg:g></svg:g ></svg:svg>", ""},
        {"", "no root element"},
        {"no tags", "text outside the root element"},
        {"<svg><g><rect></g></svg>", "an end tag that does not match its start tag"},
        {"<svg><g>", "an element that is never closed"},
        {"<svg/></svg>", "an end tag without its start tag"},
        {"<svg/><g/>", "content after the root element"},
        {"<svg/>junk", "text outside the root element"},
        {"text before <svg/>", "text outside the root element"},
        {"<svg a=1/>", "an attribute value without quotes"},
        {"<svg a/>", "an attribute without a value"},
        {"<svg a='1'b='2'/>", "attributes not separated by white space"},
        {"<svg a='1' a='2'/>", "an attribute written twice"},
        {"<svg a='<'/>", "a '<' in an attribute value"},
        {"<svg a=\"x/>", "a tag that is never closed"},
        {"<svg><text>1 < 2</text></svg>", "an element name that is no XML name"},
        {"<svg>&nbsp;</svg>", "a reference to an undeclared entity"},
        {"<svg>AT&T</svg>", "an '&' that begins no reference"},
        {"<svg>&#0;</svg>", "a character reference to no XML character"},
        {"<svg>]]></svg>", "\"]]>\" in text"},
        {"<svg><!-- a -- b --></svg>", "\"--\" inside a comment"},
        {"<svg><!-- never closed", "a comment that is never closed"},
        {"<![CDATA[x]]><svg/>", "character data outside the root element"},
        {" <?xml version='1.0'?><svg/>", "an XML declaration that does not open the markup"},
        {"<svg/><!DOCTYPE svg>", "a document type that does not come once before the root element"},
        {"<svg><!ELEMENT x ANY></svg>", "a markup declaration outside a document type"},
        {"<svg>\x01</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg>\xC3</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg>\xC0\xAF</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg>\xED\xA0\x80</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg>\xEF\xBF\xBE</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg>\xF4\x90\x80\x80</svg>", "a character XML does not allow, or bytes that are no UTF-8"},
        {"<svg t='\xC3\xA9'>\xF0\x9F\x98\x80\xE2\x82\xAC\t\r\n</svg>", ""},
    };
    for (const auto& c : cases) {
        RawSvgScanReport report;
        RawSvgScanner::Scan(c.markup, &report);
        EXPECT_EQ(report.WellFormed, *c.fault == '\0') << c.markup;
        EXPECT_EQ(report.MalformedReason, c.fault) << c.markup;
    }
    // The tree is still built from what the scanner could read.
    RawSvgScanReport report;
    const auto root = RawSvgScanner::Scan("<svg><g><path d='M0 0L1 1'></g></svg>", &report);
    EXPECT_FALSE(report.WellFormed);
    ASSERT_TRUE(root);
    EXPECT_EQ(Names(*root), "svg(g(path))");
}

TEST(RawSvgScannerTest, AttributesEntitiesAndText) {
    const auto root = RawSvgScanner::Scan("<svg a=1 b='x y' c d = \"q&quot;\" e='<&amp;>' xlink:href='#h'></svg>");
    ASSERT_TRUE(root);
    const std::vector<std::pair<std::string, std::string>> expected{{"a", "1"},   {"b", "x y"}, {"c", ""},
                                                                    {"d", "q\""}, {"e", "<&>"}, {"xlink:href", "#h"}};
    EXPECT_EQ(root->Attributes, expected);
    EXPECT_EQ(*root->AttributeByLocalName("href"), "#h");
    EXPECT_EQ(root->Attribute("href"), nullptr);
    // A quote inside an unquoted value opens no tag-level quote of its own
    // in the attribute reader: the next quoted value runs to the end.
    // An attribute written twice keeps its first value, however many the
    // element has before it, so that the element is written back once.
    std::string many = "<svg a='1' b='2' a='3'";
    for (int k = 0; k < 40; ++k) many += " n" + std::to_string(k) + "='" + std::to_string(k) + "'";
    many += " n7='again' b='4'/>";
    const auto twice = RawSvgScanner::Scan(many);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->Attributes.size(), 42u);
    EXPECT_EQ(*twice->Attribute("a"), "1");
    EXPECT_EQ(*twice->Attribute("b"), "2");
    EXPECT_EQ(*twice->Attribute("n7"), "7");
    const std::string written = RawSvgWriter::WriteElement(*twice);
    EXPECT_EQ(written.find("a=\"3\""), std::string::npos) << written;
    EXPECT_EQ(written.find("again"), std::string::npos) << written;
    const auto unclosed = RawSvgScanner::Scan("<svg b=x\" c=\"d>");
    ASSERT_EQ(unclosed->Attributes.size(), 2u);
    EXPECT_EQ(unclosed->Attributes[0].second, "x\"");
    EXPECT_EQ(unclosed->Attributes[1].second, "d");

    const struct {
        const char* in;
        const char* out;
    } entities[] = {
        {"&lt;&amp;&#x41;&#65;&nbsp;&", "<&AA&nbsp;&"},
        {"&#x1F600;&#70000;", "&#x1F600;&#70000;"},
        {"&#0;", "\xEF\xBF\xBD"},
        {"&AMP;", "&AMP;"},
        {"&# 66 ;&#+67;", "BC"},
        {"&averyveryverylongname;", "&averyveryverylongname;"},
    };
    for (const auto& e : entities) EXPECT_EQ(RawSvgScanner::DecodeEntities(e.in), e.out) << e.in;

    const auto style = RawSvgScanner::Scan("<style><![CDATA[a&amp;b]]></style>");
    EXPECT_EQ(style->Text, "a&amp;b");
    const auto mixed = RawSvgScanner::Scan("<t>A<b/>C</t>");
    ASSERT_EQ(mixed->Content.size(), 3u);
    EXPECT_EQ(*mixed->Content[0].Text, "A");
    EXPECT_EQ(mixed->Content[1].Element, mixed->Children[0]);
    // Text keeps its place among the children; a tree built by hand, with
    // no mixed content to follow, has its text first.
    EXPECT_EQ(RawSvgWriter::WriteElement(*mixed), "<t>A<b/>C</t>");
    RawSvgElement built;
    built.Name = "t";
    built.Text = "AC";
    built.Children.push_back(std::make_shared<RawSvgElement>(RawSvgElement{"b", {}, {}, "", {}}));
    EXPECT_EQ(RawSvgWriter::WriteElement(built), "<t>AC<b/></t>");
}

TEST(RawSvgScannerTest, MarkupInTheEncodingItsDeclarationNamesIsReadAsUtf8) {
    const struct {
        const char* markup;
        const char* text;
    } cases[] = {
        {"<?xml version='1.0' encoding='Windows-1251'?><t>\xCF\xF0 \xEC\xE8\xF0</t>",
         "\xD0\x9F\xD1\x80 \xD0\xBC\xD0\xB8\xD1\x80"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>caf\xE9</t>", "caf\xC3\xA9"},
        // UTF-8, and an encoding the system does not know, stay as written.
        {"<?xml version='1.0' encoding='UTF-8'?><t>\xD0\x9F</t>", "\xD0\x9F"},
        {"<?xml version='1.0' encoding='no-such-encoding'?><t>\xCF</t>", "\xCF"},
        // A byte the encoding has no character for is the replacement
        // character, and reading goes on.
        {"<?xml version='1.0' encoding='Windows-1251'?><t>a\x98"
         "b</t>",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        const auto root = RawSvgScanner::Scan(c.markup);
        ASSERT_TRUE(root) << c.markup;
        EXPECT_EQ(root->Text, c.text) << c.markup;
    }
}

TEST(RawSvgScannerTest, BoundsNestingAndSizes) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<g>";
    deep += "<rect/>";
    for (int i = 0; i < 100000; ++i) deep += "</g>";
    deep += "<after/>";
    RawSvgScanReport report;
    const auto root = RawSvgScanner::Scan("<svg>" + deep + "</svg>", &report);
    ASSERT_TRUE(root);
    EXPECT_TRUE(report.DepthExceeded);
    size_t depth = 0;
    for (const RawSvgElement* e = root.get(); !e->Children.empty(); e = e->Children[0].get()) ++depth;
    EXPECT_EQ(depth + 1, 256u);  // the root counts as a level
    // The closing tags of the dropped levels do not close the kept ones.
    EXPECT_EQ(root->Children.back()->Name, "after");
    EXPECT_FALSE(RawSvgWriter::WriteElement(*root).empty());

    RawSvgLimits small;
    small.MaxAttributeLength = 4;
    small.MaxTextLength = 3;
    RawSvgScanReport sizes;
    const auto limited = RawSvgScanner::Scan("<svg d='123456' e='12'>abcd</svg>", &sizes, small);
    EXPECT_EQ(limited->Attributes.size(), 1u);
    EXPECT_TRUE(limited->Text.empty());
    EXPECT_TRUE(sizes.AttributeTooLong);
    EXPECT_TRUE(sizes.TextTooLong);
}

TEST(RawSvgWriterTest, EscapesAndDropsInvalidNames) {
    RawSvgElement e;
    e.Name = "rect";
    e.Attributes = {{"title", "a<b&\"c'"}, {"bad\"name", "x"}, {"on", "1"}};
    EXPECT_EQ(RawSvgWriter::WriteElement(e), "<rect title=\"a&lt;b&amp;&quot;c'\" on=\"1\"/>");
    e.Text = "1 < 2 \"q\"";
    EXPECT_EQ(RawSvgWriter::WriteElement(e), "<rect title=\"a&lt;b&amp;&quot;c'\" on=\"1\">1 &lt; 2 \"q\"</rect>");
    // An element whose only children go unwritten closes itself, as it
    // reads back, so that a second write gives the same markup.
    RawSvgElement g;
    g.Name = "g";
    auto bad = std::make_shared<RawSvgElement>();
    bad->Name = "no name";
    g.Children.push_back(bad);
    EXPECT_EQ(RawSvgWriter::WriteElement(g), "<g/>");
    const auto read = RawSvgScanner::Scan(RawSvgWriter::WriteElement(g));
    ASSERT_TRUE(read);
    EXPECT_EQ(RawSvgWriter::WriteElement(*read), "<g/>");
}

// Text and values read leniently keep bytes that are no UTF-8 and controls
// XML does not allow; written, each becomes U+FFFD, and what is written is
// XML, while the characters XML allows, in every UTF-8 length, stay.
TEST(RawSvgWriterTest, WritesOnlyCharactersXmlAllows) {
    RawSvgElement e;
    e.Name = "text";
    e.Attributes = {{"a", "x\xFFy\x01z"}, {"b", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\t"}};
    e.Text =
        "1\xC3(2\xED\xA0\x80 3\xEF\xBF\xBE"
        "4\xC0\xAF\r\n";
    const std::string written = RawSvgWriter::WriteElement(e);
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(written, "<text a=\"x" + r + "y" + r + "z\" b=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\t\">1" + r + "(2" +
                           r + r + r + " 3" + r + r + r + "4" + r + r + "\r\n</text>");
    RawSvgScanReport report;
    RawSvgScanner::Scan(written, &report);
    EXPECT_TRUE(report.WellFormed) << report.MalformedReason;
}

}  // namespace
}  // namespace zamo::svg
