#include "io/kra/KraShapeSvg.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraText.h"
#include "svg/PathData.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgValueParsers.h"
#include "text/TextRenderer.h"

namespace zamo::kra::KraShapeSvg {
namespace {

using KraText::ParseFloat;
using KraText::Words;

constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";

std::string Num(float v) { return FormatFloat(v); }

std::string SvgRoot(int32_t canvasWidth, int32_t canvasHeight, float ppi) {
    const float points = 72 / (std::isfinite(ppi) && ppi > 0 ? ppi : 72.0f);
    return std::string("<svg xmlns='") + SvgNamespace + "' width='" + Num(canvasWidth * points) + "pt' height='" +
           Num(canvasHeight * points) + "pt' viewBox='0 0 " + std::to_string(canvasWidth) + " " +
           std::to_string(canvasHeight) + "'>";
}

// Where the text renderer draws a text below and right of its anchor: the
// raster inset, the ascent of its font and the width of its layout.
struct TextPlacement {
    float Inset = 4;
    float Ascent = 0;
    float Width = 0;

    float AlignmentShift(TextAlignment alignment) const {
        if (alignment == TextAlignment::Center) return Width / 2;
        return alignment == TextAlignment::Right ? Width : 0;
    }
};

// The alignment of the first line, as the layout takes it: its paragraph's.
TextAlignment FirstLineAlignment(const TextData& data) {
    const TextParagraphRun* paragraph = data.FindParagraphRun(0);
    return paragraph ? paragraph->Alignment : data.Alignment;
}

TextPlacement PlacementOf(const TextData& data) {
    static const text::TextRenderer renderer;
    TextPlacement placement;
    placement.Inset = text::TextRenderer::GetRasterInset(data);
    const float size = data.Size >= 1 ? data.Size : 1;
    placement.Ascent = size * 0.8f;
    // Paragraph text aligns within its box.
    placement.Width =
        data.LayoutKind == TextLayoutKind::Paragraph && data.BoxWidth > 0 ? data.BoxWidth : data.UnrotatedW;
    try {
        const text::TextFont font = renderer.ResolveFont(data.Font, static_cast<int32_t>(data.FontStyle), size);
        if (font.Face && font.Face->UnitsPerEm() > 0)
            placement.Ascent =
                static_cast<float>(font.Face->Ascender()) * font.Size / static_cast<float>(font.Face->UnitsPerEm());
        // The raster of a line is 8 pixels wider than its layout.
        if (!(placement.Width > 0) && FirstLineAlignment(data) != TextAlignment::Left)
            placement.Width = std::max(0, renderer.MeasureText(data.Text, data.Font, size, data.FontStyle).first - 8);
    } catch (const Exception&) {
        // Without fonts the text is placed by its size alone.
    }
    return placement;
}

// The text's lines: one line as it is, more as line spans, each back at x
// and a line's advance further down (the leading, else 1.2 times the size).
std::string Lines(const TextData& text, float x) {
    std::vector<std::string_view> lines;
    std::string_view rest = text.Text;
    for (size_t end; (end = rest.find_first_of("\r\n")) != std::string_view::npos;) {
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    lines.push_back(rest);
    if (lines.size() == 1) return EscapeXml(text.Text);
    const float advance = text.Leading > 0 ? text.Leading : 1.2f * (text.Size >= 1 ? text.Size : 1);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += "<tspan x='" + Num(x) + "'" + (i ? " dy='" + Num(advance) + "'" : std::string()) + ">" +
               EscapeXml(lines[i]) + "</tspan>";
    return out;
}

// The characters of a text element: its line spans' on lines of their own.
std::string TextContent(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            if (!text.empty() && child.attribute("x")) text += "\n";
            text += TextContent(child);
        }
    }
    return text;
}

const char* TextAnchor(TextAlignment alignment) {
    if (alignment == TextAlignment::Center) return "middle";
    return alignment == TextAlignment::Right ? "end" : nullptr;
}

std::string Hex(const Rgba& c) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text = "#";
    // Alpha only when it is not opaque, so that plain readers see #rrggbb.
    for (int i = 0; i < (c[3] == 255 ? 3 : 4); ++i) text += {Digits[c[i] >> 4], Digits[c[i] & 15]};
    return text;
}

std::string Paint(const VectorShapeBase& s, bool withFill) {
    std::string text;
    if (withFill) text += s.Fill ? "fill='" + Hex(s.FillColor) + "' " : "fill='none' ";
    return text + "stroke='" + Hex(s.Color) + "' stroke-width='" + Num(s.Stroke) + "' />\n";
}

// The first value when it is smaller, NaN, or the negative of two zeros.
float MinF(float a, float b) {
    if (std::isnan(a) || a < b) return a;
    if (a == b && std::signbit(a)) return a;
    return b;
}

float Attr(const pugi::xml_node& node, const char* name, float fallback = 0) {
    return ParseFloat(node.attribute(name).value()).value_or(fallback);
}

std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<Rgba> ParseColor(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text == "none") return Rgba{0, 0, 0, 0};
    if (!text.starts_with('#') || text.size() < 7) return Rgba{0, 0, 0, 255};
    Rgba color{0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() >= 9 ? 4u : 3u); ++i) {
        uint8_t byte = 0;
        const auto [end, error] = std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, byte, 16);
        if (error != std::errc() || end != text.data() + 3 + i * 2) return std::nullopt;
        color[i] = byte;
    }
    return color;
}

float Dimension(std::string_view text) {
    text = Trim(text);
    size_t n = 0;
    while (n < text.size() && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '.' || text[n] == '-'))
        ++n;
    return ParseFloat(text.substr(0, n)).value_or(0);
}

using svg::SvgMatrix;

PointF Map(const SvgMatrix& m, float x, float y) {
    const svg::SvgPoint p = m.Apply({x, y});
    return {p.X, p.Y};
}

bool AxisAligned(const SvgMatrix& m) { return m.B == 0 && m.C == 0; }

// A closed outline of the points under the matrix.
FreePathShape Outline(const VectorShapeBase& base, const SvgMatrix& m, std::span<const svg::SvgPoint> points,
                      bool closed) {
    FreePathShape path;
    static_cast<VectorShapeBase&>(path) = base;
    for (const svg::SvgPoint& p : points) path.Pts.push_back(Map(m, p.X, p.Y));
    path.Closed = closed;
    return path;
}

// The shapes of the element and its descendants, each under the transforms
// of its own and of every enclosing element (m: those above it). Rectangles
// and ellipses that stay axis-aligned keep their kind; turned or skewed ones
// become their outlines.
void Walk(const pugi::xml_node& parent, const SvgMatrix& above, std::vector<VectorShape>& out, int depth) {
    if (depth > 64) return;
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const SvgMatrix m = above * svg::SvgTransformParser::Parse(node.attribute("transform").value());
        Walk(node, m, out, depth + 1);
        const std::string kind = ToLowerInvariant(LocalName(node));
        VectorShapeBase base;
        const std::optional<Rgba> stroke =
            node.attribute("stroke") ? ParseColor(node.attribute("stroke").value()) : Rgba{0, 0, 0, 255};
        const std::optional<Rgba> fill =
            node.attribute("fill") ? ParseColor(node.attribute("fill").value()) : Rgba{255, 255, 255, 255};
        if (!stroke || !fill) throw std::invalid_argument("colour");
        base.Color = *stroke;
        base.FillColor = *fill;
        // Widths scale with the matrix's horizontal factor.
        const float scale = std::hypot(m.A, m.B);
        base.Stroke = node.attribute("stroke-width") ? Attr(node, "stroke-width", 1) * scale : scale;
        const std::string_view fillText = node.attribute("fill").value();
        base.Fill = node.attribute("fill") && fillText != "none";
        if (kind == "rect") {
            const float x = Attr(node, "x"), y = Attr(node, "y"), w = Attr(node, "width"), h = Attr(node, "height");
            if (w <= 0 || h <= 0) continue;
            if (!AxisAligned(m)) {
                const svg::SvgPoint corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                out.emplace_back(Outline(base, m, corners, true));
                continue;
            }
            RectShape rect;
            static_cast<VectorShapeBase&>(rect) = base;
            const PointF a = Map(m, x, y), b = Map(m, x + w, y + h);
            rect.X1 = a.X, rect.Y1 = a.Y, rect.X2 = b.X, rect.Y2 = b.Y;
            out.emplace_back(rect);
        } else if (kind == "circle" || kind == "ellipse") {
            const float rx = kind == "circle" ? Attr(node, "r") : Attr(node, "rx");
            const float ry = kind == "circle" ? Attr(node, "r") : Attr(node, "ry");
            if (rx <= 0 || ry <= 0) continue;
            const float cx = Attr(node, "cx"), cy = Attr(node, "cy");
            if (!AxisAligned(m)) {
                std::vector<svg::SvgPoint> ring;
                for (int i = 0; i < 64; ++i) {
                    const double t = i * std::numbers::pi / 32;
                    ring.push_back(
                        {cx + rx * static_cast<float>(std::cos(t)), cy + ry * static_cast<float>(std::sin(t))});
                }
                out.emplace_back(Outline(base, m, ring, true));
                continue;
            }
            CircleShape circle;
            static_cast<VectorShapeBase&>(circle) = base;
            const PointF a = Map(m, cx - rx, cy - ry), b = Map(m, cx + rx, cy + ry);
            circle.X1 = a.X, circle.Y1 = a.Y, circle.X2 = b.X, circle.Y2 = b.Y;
            out.emplace_back(circle);
        } else if (kind == "line") {
            LineShape line;
            static_cast<VectorShapeBase&>(line) = base;
            const PointF a = Map(m, Attr(node, "x1"), Attr(node, "y1"));
            const PointF b = Map(m, Attr(node, "x2"), Attr(node, "y2"));
            line.X1 = a.X, line.Y1 = a.Y, line.X2 = b.X, line.Y2 = b.Y;
            out.emplace_back(line);
        } else if (kind == "polygon" || kind == "polyline") {
            std::vector<svg::SvgPoint> points;
            for (const std::string_view pair : Words(node.attribute("points").value(), ' ')) {
                const size_t comma = pair.find(',');
                if (comma == std::string_view::npos) continue;
                const std::optional<float> x = ParseFloat(pair.substr(0, comma));
                const std::optional<float> y = ParseFloat(pair.substr(comma + 1));
                if (x && y) points.push_back({*x, *y});
            }
            if (points.size() >= 2) out.emplace_back(Outline(base, m, points, kind == "polygon"));
        } else if (kind == "path") {
            // Each subpath is a free path; curves are followed by their
            // flattened points.
            std::vector<svg::SvgSubPath> subPaths;
            std::vector<std::string> warnings;
            std::optional<std::string> error;
            svg::PathGrammar::TryParse(node.attribute("d").value(), subPaths, warnings, error);
            for (const svg::SvgSubPath& subPath : subPaths) {
                const std::vector<svg::SvgPoint> points = svg::SvgSceneRenderer::FlattenSubPath(subPath);
                if (points.size() >= 2) out.emplace_back(Outline(base, m, points, subPath.Closed));
            }
        }
    }
}

}  // namespace

std::string ShapesToSvg(const std::vector<VectorShape>& shapes, int32_t canvasWidth, int32_t canvasHeight, float ppi) {
    std::string svg = SvgRoot(canvasWidth, canvasHeight, ppi) + "\n";
    for (const VectorShape& shape : shapes) {
        if (const auto* path = std::get_if<FreePathShape>(&shape)) {
            std::string d;
            for (size_t i = 0; i < path->Pts.size(); ++i)
                d += (i ? "L " : "M ") + Num(path->Pts[i].X) + " " + Num(path->Pts[i].Y) + " ";
            if (path->Closed) d += "Z ";
            svg += "  <path d='" + d + "' " + Paint(*path, true);
        } else if (const auto* rect = std::get_if<RectShape>(&shape)) {
            svg += "  <rect x='" + Num(MinF(rect->X1, rect->X2)) + "' y='" + Num(MinF(rect->Y1, rect->Y2)) +
                   "' width='" + Num(std::fabs(rect->X2 - rect->X1)) + "' height='" +
                   Num(std::fabs(rect->Y2 - rect->Y1)) + "' " + Paint(*rect, true);
        } else if (const auto* circle = std::get_if<CircleShape>(&shape)) {
            // Written with both radii, so an ellipse stays an ellipse.
            svg += "  <ellipse cx='" + Num((circle->X1 + circle->X2) * 0.5f) + "' cy='" +
                   Num((circle->Y1 + circle->Y2) * 0.5f) + "' rx='" + Num(std::fabs(circle->X2 - circle->X1) * 0.5f) +
                   "' ry='" + Num(std::fabs(circle->Y2 - circle->Y1) * 0.5f) + "' " + Paint(*circle, true);
        } else if (const auto* line = std::get_if<LineShape>(&shape)) {
            svg += "  <line x1='" + Num(line->X1) + "' y1='" + Num(line->Y1) + "' x2='" + Num(line->X2) + "' y2='" +
                   Num(line->Y2) + "' " + Paint(*line, false);
        }
    }
    return svg + "</svg>";
}

std::string TextToSvg(const TextData& text, int32_t canvasWidth, int32_t canvasHeight, float ppi) {
    std::string rotation;
    if (text.Angle != 0 || std::isnan(text.Angle))
        rotation = " transform='rotate(" + Num(text.Angle) + " " + Num(text.X) + " " + Num(text.Y) + ")'";
    const TextPlacement placement = PlacementOf(text);
    const TextAlignment alignment = FirstLineAlignment(text);
    std::string anchor;
    if (const char* value = TextAnchor(alignment)) anchor = std::string(" text-anchor='") + value + "'";
    // Type read from a PSD file keeps that format's origin: on the first
    // baseline, at the alignment point.
    const bool psdOrigin = text.TyShRaw.has_value();
    const float x = psdOrigin ? text.X : text.X + placement.Inset + placement.AlignmentShift(alignment);
    const float y = psdOrigin ? text.Y : text.Y + placement.Inset + placement.Ascent;
    return SvgRoot(canvasWidth, canvasHeight, ppi) + "<text x='" + Num(x) + "' y='" + Num(y) + "' font-family='" +
           EscapeXml(text.Font) + "' font-size='" + Num(text.Size) + "' fill='" + Hex(text.Color) + "'" + anchor +
           rotation + ">" + Lines(text, x) + "</text></svg>";
}

std::vector<VectorShape> ParseShapes(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight) {
    pugi::xml_document document;
    if (!document.load_buffer(svg.data(), svg.size())) return {};
    const pugi::xml_node root = document.document_element();
    float vw = 0, vh = 0;
    if (EqualsIgnoreCase(LocalName(root), "svg")) {
        const char* box =
            root.attribute("viewBox") ? root.attribute("viewBox").value() : root.attribute("viewbox").value();
        const std::vector<std::string_view> pieces = Words(box, ' ');
        if (pieces.size() >= 4) {
            vw = ParseFloat(pieces[2]).value_or(0);
            vh = ParseFloat(pieces[3]).value_or(0);
        }
        if (!(vw > 0 && vh > 0)) {
            vw = Dimension(root.attribute("width").value());
            vh = Dimension(root.attribute("height").value());
        }
    }
    const float sx = vw > 0 ? static_cast<float>(canvasWidth) / vw : 1;
    const float sy = vh > 0 ? static_cast<float>(canvasHeight) / vh : 1;
    std::vector<VectorShape> shapes;
    try {
        SvgMatrix scale;
        scale.A = sx, scale.D = sy;
        Walk(root, scale, shapes, 0);
    } catch (const std::invalid_argument&) {
        // An unreadable colour spoils the layer's shapes.
        return {};
    }
    return shapes;
}

std::vector<uint8_t> RenderSvg(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight) {
    auto layer = Layer::NewVector("svg", static_cast<uint32_t>(canvasWidth), static_cast<uint32_t>(canvasHeight));
    const std::string_view markup(reinterpret_cast<const char*>(svg.data()), svg.size());
    const svg::SvgSceneParseResult parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
    if (!parsed.Scene) return std::move(layer->Pixels);
    const svg::SvgMatrix placement = svg::SvgSceneRenderer::BuildPlacementTransform(
        parsed.Scene.get(), 0, 0, static_cast<float>(canvasWidth), static_cast<float>(canvasHeight), 0);
    // Only what the file itself holds is drawn: no image is looked up
    // outside it.
    if (const auto plan = svg::SvgSceneRenderer::BuildPlan(parsed.Scene.get(), placement))
        svg::SvgSceneRasterizer::Rasterize(*layer, *plan);
    return std::move(layer->Pixels);
}

std::optional<TextData> ParseText(std::span<const uint8_t> svg) {
    pugi::xml_document document;
    if (!document.load_buffer(svg.data(), svg.size())) return std::nullopt;
    const pugi::xpath_node found = document.select_node("//*[local-name()='text']");
    const pugi::xml_node node = found.node();
    if (!node || !node.attribute("x") || !node.attribute("y") || !node.attribute("font-size")) return std::nullopt;
    TextData text;
    text.Text = TextContent(node);
    text.Font = node.attribute("font-family") ? node.attribute("font-family").value() : "Arial";
    text.Size = ParseFloat(node.attribute("font-size").value()).value_or(12);
    text.X = Attr(node, "x");
    text.Y = Attr(node, "y");
    const std::optional<Rgba> color = ParseColor(node.attribute("fill") ? node.attribute("fill").value() : "#000000");
    text.Color = color && (*color)[3] != 0 ? *color : Rgba{0, 0, 0, 255};
    const std::string_view transform = node.attribute("transform").value();
    if (transform.starts_with("rotate(")) {
        const std::vector<std::string_view> pieces = Words(transform.substr(7), ' ');
        if (!pieces.empty()) text.Angle = ParseFloat(pieces[0]).value_or(0);
    }
    const std::string_view anchor = node.attribute("text-anchor").value();
    text.Alignment = anchor == "middle" ? TextAlignment::Center
                     : anchor == "end"  ? TextAlignment::Right
                                        : TextAlignment::Left;
    // SVG places the baseline; the layer keeps its layout anchor.
    const TextPlacement placement = PlacementOf(text);
    text.X -= placement.Inset + placement.AlignmentShift(text.Alignment);
    text.Y -= placement.Inset + placement.Ascent;
    return text;
}

}  // namespace zamo::kra::KraShapeSvg
