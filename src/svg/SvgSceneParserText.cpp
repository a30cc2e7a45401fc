#include "core/Unicode.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneParserDetail.h"
#include "svg/SvgTextOnPath.h"

namespace zamo::svg::SvgSceneParserDetail {

namespace {

std::optional<std::string> AttributeText(const RawSvgElement& e, std::string_view name) {
    if (const std::string* v = e.Attribute(name)) return *v;
    return std::nullopt;
}

std::optional<SvgWritingDirection> ReadTextDirection(const RawSvgElement& e) {
    const auto v = PropertyValue(e, "direction");
    if (!v) return std::nullopt;
    const std::string t = ToLowerInvariant(SvgTrim(*v));
    if (t == "rtl") return SvgWritingDirection::RightToLeft;
    if (t == "ltr") return SvgWritingDirection::LeftToRight;
    return std::nullopt;
}

// The text of an element and all its descendants in document order; a
// styled descendant sets `overrides`.
void CollectTextPathContent(const RawSvgElement& e, std::string& text, bool& overrides, bool isRoot) {
    if (!isRoot) {
        static const char* typography[] = {"font-family", "font-size", "font-weight", "font-style", "letter-spacing"};
        bool styled = HasPresentation(e);
        for (const char* n : typography) styled = styled || e.Attribute(n) != nullptr;
        overrides = overrides || styled;
    }
    for (const auto& c : e.Content) {
        if (c.Text)
            text += *c.Text;
        else if (c.Element)
            CollectTextPathContent(*c.Element, text, overrides, false);
    }
}

// The typography a span or text path sets for its run.
void ReadRunTypography(const RawSvgElement& e, SvgTextRun& run) {
    run.FontFamily = AttributeText(e, "font-family");
    run.FontWeight = AttributeText(e, "font-weight");
    run.FontStyle = AttributeText(e, "font-style");
    run.FontSize = OptionalNumberProperty(e, "font-size");
    run.LetterSpacing = OptionalNumberProperty(e, "letter-spacing");
    run.Direction = ReadTextDirection(e);
}

SvgTextRun BuildTextPathRun(const RawSvgElement& e, const SvgSceneStyle& textStyle, SvgLosses& d) {
    SvgTextRun run;
    SvgTextPathData path;
    const std::string* href = e.Attribute("href");
    if (!href) href = e.Attribute("xlink:href");
    if (!href || href->empty())
        d.push_back({"textPath", "Text on a path has no reference; the run cannot be placed"});
    else
        path.Reference = *href;
    if (const std::string* offset = e.Attribute("startOffset")) {
        std::string_view t = SvgTrim(*offset);
        if (!t.empty() && t.back() == '%') {
            path.StartOffsetIsPercent = true;
            t.remove_suffix(1);
        }
        float v = 0;
        if (SvgNumbers::TryParse(t, v)) {
            path.StartOffset = v;
        } else {
            d.push_back({"textPath", "startOffset '" + *offset + "' is not a number; the run starts at the beginning"});
        }
    }
    path.Method = AttributeText(e, "method");
    path.Spacing = AttributeText(e, "spacing");
    int keyword = 0;
    if (path.Method && !SvgTextOnPath::TryParseMethod(path.Method, keyword))
        d.push_back({"textPath", "method '" + *path.Method +
                                     "' is not supported; the authored value is kept and the run is not laid out"});
    if (path.Spacing && !SvgTextOnPath::TryParseSpacing(path.Spacing, keyword))
        d.push_back({"textPath", "spacing '" + *path.Spacing +
                                     "' is not supported; the authored value is kept and the run is not laid out"});
    std::string text;
    bool overrides = false;
    CollectTextPathContent(e, text, overrides, true);
    if (overrides)
        d.push_back(
            {"textPath", "A span inside textPath declares overrides; the segment carries the textPath's own style"});
    d.push_back({"textPath", "Text on a path is not laid out; the run is not drawn"});
    run.Text = std::move(text);
    run.TextPath = std::move(path);
    if (HasPresentation(e)) run.Style = ReadStyle(e, textStyle, d);
    ReadRunTypography(e, run);
    return run;
}

SvgTextRun BuildSpanRun(const RawSvgElement& e, const SvgSceneStyle& textStyle, SvgLosses& d) {
    SvgTextRun run;
    run.Text = e.Text;
    run.X = OptionalNumberProperty(e, "x");
    run.Y = OptionalNumberProperty(e, "y");
    run.Dx = NumberProperty(e, "dx");
    run.Dy = NumberProperty(e, "dy");
    if (HasPresentation(e)) run.Style = ReadStyle(e, textStyle, d);
    ReadRunTypography(e, run);
    return run;
}

}  // namespace

std::shared_ptr<SvgTextSceneNode> BuildText(const RawSvgElement& e, const SvgSceneStyle& textStyle, SvgLosses& d) {
    std::vector<SvgTextRun> runs;
    for (const auto& c : e.Content) {
        if (c.Text) {
            SvgTextRun run;
            run.Text = *c.Text;
            runs.push_back(std::move(run));
        } else if (c.Element->Name == "tspan") {
            runs.push_back(BuildSpanRun(*c.Element, textStyle, d));
        } else if (c.Element->Name == "textPath") {
            runs.push_back(BuildTextPathRun(*c.Element, textStyle, d));
        }
    }
    auto node = std::make_shared<SvgTextSceneNode>();
    node->Runs = MakeList(std::move(runs));
    node->FontFamily = AttributeText(e, "font-family").value_or("");
    node->FontSize = NumberProperty(e, "font-size", 16);
    node->FontWeight = AttributeText(e, "font-weight").value_or("normal");
    node->FontStyle = AttributeText(e, "font-style").value_or("normal");
    node->LetterSpacing = NumberProperty(e, "letter-spacing");
    node->LineHeight = NumberProperty(e, "line-height");
    node->X = NumberProperty(e, "x");
    node->Y = NumberProperty(e, "y");
    const std::string* anchor = e.Attribute("text-anchor");
    node->TextAnchor = anchor && *anchor == "middle" ? SvgTextAnchor::Middle
                       : anchor && *anchor == "end"  ? SvgTextAnchor::End
                                                     : SvgTextAnchor::Start;
    node->Direction = ReadTextDirection(e).value_or(SvgWritingDirection::LeftToRight);
    return node;
}

}  // namespace zamo::svg::SvgSceneParserDetail
