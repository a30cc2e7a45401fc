#include "io/kra/KraShapeSvg.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "document/Layer.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraText.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdTextOrigin.h"
#include "io/psd/PsdTypeReader.h"
#include "svg/PathData.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgValueParsers.h"
#include "text/TextCanvas.h"
#include "text/TextRenderer.h"

namespace zamo::kra::KraShapeSvg {
namespace {

using KraText::ParseFloat;
using KraText::Words;

constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";

using svg::SvgMatrix;

std::string Num(float v) { return FormatFloat(v); }

std::string SvgRoot(int32_t canvasWidth, int32_t canvasHeight, float ppi, std::string_view namespaces = {}) {
    const float points = 72 / (std::isfinite(ppi) && ppi > 0 ? ppi : 72.0f);
    return std::string("<svg xmlns='") + SvgNamespace + "'" + std::string(namespaces) + " width='" +
           Num(canvasWidth * points) + "pt' height='" + Num(canvasHeight * points) + "pt' viewBox='0 0 " +
           std::to_string(canvasWidth) + " " + std::to_string(canvasHeight) + "'>";
}

// Krita reads a text without its own version mark as one of its older
// releases wrote it: its font size in points at the screen's font
// resolution (a third larger on most desktops), and it warns on opening.
constexpr const char* KritaNamespace = " xmlns:krita='http://krita.org/namespaces/svg/krita'";
constexpr const char* KritaTextVersion = " krita:useRichText='true' krita:textVersion='2'";
// Where the start of a text's baseline is written where the renderer
// places its glyphs rather than where the layout puts it, the layout's is
// kept under this namespace, for reading back.
constexpr const char* ZamoNamespace = " xmlns:zamo='http://zamo.invalid/namespaces/svg'";

// The transform of type read from a PSD file (the six numbers its block
// opens with: the text's axes and its origin on the first baseline); none
// for other text or numbers that do not place it.
std::optional<SvgMatrix> PsdTextTransform(const TextData& text) {
    if (!text.TyShRaw || text.TyShRaw->size() < 50) return std::nullopt;
    double m[6];
    for (size_t i = 0; i < 6; ++i) {
        m[i] = std::bit_cast<double>(LoadU64BE(text.TyShRaw->data() + 2 + 8 * i));
        if (!std::isfinite(m[i]) || std::fabs(m[i]) > 1e7) return std::nullopt;
    }
    if (std::fabs(m[0] * m[3] - m[1] * m[2]) < 1e-9) return std::nullopt;
    SvgMatrix matrix;
    matrix.A = static_cast<float>(m[0]), matrix.B = static_cast<float>(m[1]);
    matrix.C = static_cast<float>(m[2]), matrix.D = static_cast<float>(m[3]);
    matrix.E = static_cast<float>(m[4]), matrix.F = static_cast<float>(m[5]);
    return matrix;
}

// The engine data of type read from a PSD file (its "EngineDict"), where
// its box and its runs' styling live; none for other text or data that
// cannot be read.
std::optional<psd::EngineDataValue> PsdEngineDict(const TextData& text) {
    // The block's version, transform and descriptor versions come first.
    constexpr size_t DescriptorAt = 2 + 6 * 8 + 2 + 4;
    if (!text.TyShRaw || text.TyShRaw->size() <= DescriptorAt) return std::nullopt;
    try {
        psd::SliceCursor cursor(*text.TyShRaw, static_cast<uint32_t>(DescriptorAt));
        const psd::DescriptorStructure descriptor =
            psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {.Named = true, .Lenient = true});
        const auto* raw = descriptor.Get<psd::FieldRawData>("EngineData");
        if (!raw) return std::nullopt;
        psd::EngineDataValue root = psd::EngineDataParser::Parse(raw->Data);
        const psd::EngineDataValue* dict = root.Get("EngineDict");
        if (!dict) return std::nullopt;
        return *dict;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The value under a path of dictionary keys, or null.
const psd::EngineDataValue* At(const psd::EngineDataValue* at, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!at || !(at = at->Get(key))) return nullptr;
    return at;
}

// How large Photoshop sets small capitals, as a share of the size.
constexpr float PsdSmallCapSize = 0.7f;

// The characters as they are shown (Krita draws no capitals of its own):
// those of style runs set in all capitals upper-cased, and those of runs
// in small capitals too, the letters that were not capitals already
// marked (byte by byte) to be set at the small capitals' size.
struct ShownText {
    std::string Text;
    std::vector<uint8_t> Small;
};

ShownText ShownCharacters(const std::string& characters, const psd::EngineDataValue& dict) {
    const psd::EngineDataValue* runs = At(&dict, {"StyleRun", "RunArray"});
    const psd::EngineDataValue* lengths = At(&dict, {"StyleRun", "RunLengthArray"});
    ShownText shown;
    const auto add = [&](std::string_view piece, bool small) {
        shown.Text += piece;
        shown.Small.insert(shown.Small.end(), piece.size(), small ? 1 : 0);
    };
    size_t from = 0;
    for (size_t i = 0;
         runs && lengths && i < runs->Items.size() && i < lengths->Items.size() && from < characters.size(); ++i) {
        const psd::EngineDataValue* length = lengths->Items[i].get();
        const size_t units = length && length->Number > 0 ? static_cast<size_t>(length->Number) : 0;
        const size_t to =
            std::min(characters.size(), Utf16ToUtf8Index(characters, Utf8ToUtf16Index(characters, from) + units));
        const psd::EngineDataValue* caps = At(runs->Items[i].get(), {"StyleSheet", "StyleSheetData", "FontCaps"});
        const std::string_view piece = std::string_view(characters).substr(from, to - from);
        if (caps && caps->Number == 2) {
            add(ToUpperInvariant(piece), false);
        } else if (caps && caps->Number == 1) {
            for (size_t at = 0; at < piece.size();) {
                size_t end = at + 1;
                while (end < piece.size() && (static_cast<unsigned char>(piece[end]) & 0xC0) == 0x80) ++end;
                const std::string_view character = piece.substr(at, end - at);
                const std::string upper = ToUpperInvariant(character);
                add(upper, upper != character);
                at = end;
            }
        } else {
            add(piece, false);
        }
        from = to;
    }
    add(std::string_view(characters).substr(from), false);
    return shown;
}

// Where the text renderer puts a text's first baseline, from its anchor in
// the text's unturned axes: its start (Start) and how far the alignment
// point lies along it (the width of the layout: a centred text's middle).
struct TextPlacement {
    PointF Start{4, 4};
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

const text::TextRenderer& Renderer() {
    static const text::TextRenderer renderer;
    return renderer;
}

TextPlacement PlacementOf(const TextData& data) {
    const text::TextRenderer& renderer = Renderer();
    TextPlacement placement;
    const float size = data.Size >= 1 ? data.Size : 1;
    placement.Start.Y = 4 + size * 0.8f;
    // Paragraph text aligns within its box.
    placement.Width =
        data.LayoutKind == TextLayoutKind::Paragraph && data.BoxWidth > 0 ? data.BoxWidth : data.UnrotatedW;
    try {
        // The renderer's raster holds the anchor at its margin (the stroke's
        // and the warp's reach beyond the 4-pixel inset); a single line's
        // raster is cropped to its ink, so its baseline moves with the ink.
        const float margin = text::TextRenderer::GetRasterInset(data) - 4;
        const PointF origin = renderer.MeasureRunOrigin(data);
        placement.Start = {origin.X - (text::TextRenderer::UsesSimpleRasterPath(data) ? 0 : margin),
                           origin.Y - (text::TextRenderer::UsesSimpleRasterPath(data) ? 0 : margin)};
        if (!(placement.Width > 0) && FirstLineAlignment(data) != TextAlignment::Left)
            placement.Width = renderer.Layout(data).Width;
    } catch (const Exception&) {
        // Without fonts the text is placed by its size alone.
    }
    return placement;
}

// A line's characters, those marked small set at the given size.
std::string LineMarkup(std::string_view line, std::span<const uint8_t> small, float smallSize) {
    std::string out;
    for (size_t at = 0; at < line.size();) {
        size_t end = at;
        while (end < line.size() && small[end] == small[at]) ++end;
        const std::string piece = EscapeXml(line.substr(at, end - at));
        out += small[at] ? "<tspan font-size='" + Num(smallSize) + "'>" + piece + "</tspan>" : piece;
        at = end;
    }
    return out;
}

// The text's lines: one line as it is, more as line spans, each back at x
// and a line's advance further down (the leading, else 1.2 times the size).
// Characters marked small (none when small is empty) are set as small
// capitals.
std::string Lines(const TextData& text, float x, const std::vector<uint8_t>& small = {},
                  const std::vector<float>& advances = {}, const std::vector<std::string>& starts = {}) {
    const std::vector<uint8_t> marks =
        small.size() == text.Text.size() ? small : std::vector<uint8_t>(text.Text.size());
    const float smallSize = PsdSmallCapSize * (text.Size >= 1 ? text.Size : 1);
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t start = 0, end;; start = end + (text.Text.compare(end, 2, "\r\n") == 0 ? 2 : 1)) {
        end = text.Text.find_first_of("\r\n", start);
        lines.emplace_back(start, end == std::string::npos ? text.Text.size() : end);
        if (end == std::string::npos) break;
    }
    const auto line = [&](const std::pair<size_t, size_t>& range) {
        return LineMarkup(std::string_view(text.Text).substr(range.first, range.second - range.first),
                          std::span<const uint8_t>(marks).subspan(range.first, range.second - range.first), smallSize);
    };
    if (lines.size() == 1) return line(lines[0]);
    const float advance = text.Leading > 0 ? text.Leading : 1.2f * (text.Size >= 1 ? text.Size : 1);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += "<tspan x='" + (i < starts.size() ? starts[i] : Num(x)) + "'" +
               (i ? " dy='" + Num(i <= advances.size() ? advances[i - 1] : advance) + "'" : std::string()) + ">" +
               line(lines[i]) + "</tspan>";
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

// The root's view box (or width and height) laid over the canvas.
SvgMatrix RootScale(const pugi::xml_node& root, int32_t canvasWidth, int32_t canvasHeight) {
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
    SvgMatrix scale;
    scale.A = vw > 0 ? static_cast<float>(canvasWidth) / vw : 1;
    scale.D = vh > 0 ? static_cast<float>(canvasHeight) / vh : 1;
    return scale;
}

// The transforms of the element and of every element around it.
SvgMatrix TransformOf(const pugi::xml_node& node) {
    SvgMatrix m;
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent())
        m = svg::SvgTransformParser::Parse(at.attribute("transform").value()) * m;
    return m;
}

// A text's attribute, or its first line span's, where Krita keeps the
// start of the first line.
pugi::xml_attribute TextAttribute(const pugi::xml_node& text, const char* name) {
    if (const pugi::xml_attribute own = text.attribute(name)) return own;
    for (pugi::xml_node child = text.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child.attribute(name);
    return {};
}

}  // namespace

bool WritesShape(const VectorShape& shape) {
    return std::holds_alternative<FreePathShape>(shape) || std::holds_alternative<RectShape>(shape) ||
           std::holds_alternative<CircleShape>(shape) || std::holds_alternative<LineShape>(shape);
}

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

std::string FontFamilyOf(std::string_view name) {
    if (name.find(' ') != std::string_view::npos) return std::string(name);
    const auto withoutSuffix = [](std::string_view part) {
        for (const std::string_view suffix : {"PSMT", "MT", "PS"})
            if (part.size() > suffix.size() && part.ends_with(suffix) &&
                std::islower(static_cast<unsigned char>(part[part.size() - suffix.size() - 1])))
                return part.substr(0, part.size() - suffix.size());
        return part;
    };
    std::string_view family = name;
    if (const size_t dash = name.rfind('-'); dash != std::string_view::npos && dash > 0) {
        const std::string_view style = withoutSuffix(name.substr(dash + 1));
        constexpr std::string_view Plain[] = {"Regular", "Roman",   "Book",       "Normal",     "Bold",
                                              "Italic",  "Oblique", "BoldItalic", "BoldOblique"};
        if (std::find(std::begin(Plain), std::end(Plain), style) == std::end(Plain)) return std::string(name);
        family = name.substr(0, dash);
    }
    return std::string(withoutSuffix(family));
}

// The x of each character of each line of a text whose first line starts
// at x, as the renderer places its glyph's pen (see TextToSvg), where every
// character is one plain ASCII glyph; none otherwise.
std::optional<std::vector<std::string>> PlacedPens(const TextData& text, float x, double shift) {
    try {
        const text::TextLayoutResult layout = Renderer().Layout(text);
        if (!layout.Lines || layout.Lines->empty()) return std::nullopt;
        // The first line starts at x, the others where they start after
        // it; the run starts where the line that starts first does.
        std::optional<float> first;
        for (const text::TextLayoutLine& line : *layout.Lines) {
            if (!line.Clusters || !line.Glyphs || line.Glyphs->size() != line.Clusters->size()) return std::nullopt;
            if (!line.Glyphs->empty()) first = std::min(first.value_or(INFINITY), line.Glyphs->front().X);
        }
        if (!first || !std::isfinite(*first)) return std::nullopt;
        std::vector<std::string> lines;
        for (const text::TextLayoutLine& line : *layout.Lines) {
            std::string pens;
            for (size_t i = 0; i < line.Glyphs->size(); ++i) {
                const text::TextPlacedGlyph& glyph = (*line.Glyphs)[i];
                const std::string& character = (*line.Clusters)[i].Text;
                if (glyph.Cluster != static_cast<int32_t>(i) || character.size() != 1 ||
                    static_cast<unsigned char>(character[0]) >= 0x80 || !std::isfinite(glyph.X))
                    return std::nullopt;
                const double pen = static_cast<double>(x) + (glyph.X - *first);
                pens += (pens.empty() ? "" : " ") +
                        Num(static_cast<float>(text::TextCanvas::PlacedPen(pen + shift) - shift));
            }
            lines.push_back(std::move(pens));
        }
        return lines;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::string TextToSvg(const TextData& text, int32_t canvasWidth, int32_t canvasHeight, float ppi) {
    const TextAlignment alignment = FirstLineAlignment(text);
    std::string anchor;
    if (const char* value = TextAnchor(alignment)) anchor = std::string(" text-anchor='") + value + "'";
    float x = 0, y = 0, start = 0;
    std::string transform, spacing;
    TextData shown = text;
    std::vector<uint8_t> small;
    if (const std::optional<SvgMatrix> m = PsdTextTransform(text)) {
        // Type read from a PSD file is laid out in its own axes, from its
        // origin on the first baseline at the alignment point; paragraph
        // type from its box's top, at the alignment point of its width,
        // with the first baseline a cap height (as the files' own pixels
        // show it, about 0.72 of the size) below. A baseline shift raises
        // the text.
        const std::optional<psd::EngineDataValue> dict = PsdEngineDict(text);
        if (dict) {
            ShownText characters = ShownCharacters(text.Text, *dict);
            shown.Text = std::move(characters.Text);
            small = std::move(characters.Small);
        }
        // The text is set at the size its transform draws it (the engine
        // data's sizes grown by `grown`), so its axes are the transform's
        // without that growth, and what the data measures in its own axes
        // grows with it.
        const float grown = psd::TypeSizeScale(m->C, m->D);
        if (const std::optional<std::array<float, 4>> box = dict ? psd::TypeBox(*dict) : std::nullopt) {
            TextPlacement across;
            across.Width = ((*box)[2] - (*box)[0]) * grown;
            x = (*box)[0] * grown + across.AlignmentShift(alignment);
            y = (*box)[1] * grown + psd::PsdTextOrigin::FirstBaselineInBox * text.ResolveStyle(0).Size;
        }
        y -= text.ResolveStyle(0).BaselineShift;
        // The first run's horizontal scale widens the text's axes; its
        // tracking, in thousandths of the size, spaces the letters. Krita
        // spaces them by the letter spacing as it stands, not widened with
        // the axes.
        const psd::EngineDataValue* sheet = dict ? At(dict->Get("StyleRun"), {"RunArray"}) : nullptr;
        sheet = sheet && !sheet->Items.empty() ? At(sheet->Items[0].get(), {"StyleSheet", "StyleSheetData"}) : nullptr;
        const auto number = [&](const char* key, float otherwise) {
            const psd::EngineDataValue* value = At(sheet, {key});
            return value && std::isfinite(value->Number) ? static_cast<float>(value->Number) : otherwise;
        };
        const float widen = std::clamp(number("HorizontalScale", 1), 0.01f, 100.0f);
        const float tracking = number("Tracking", 0) / 1000 * number("FontSize", text.Size / grown) * grown;
        if (tracking != 0) spacing = " letter-spacing='" + Num(tracking) + "'";
        x /= widen;
        const float alongX = widen / grown;
        transform = " transform='matrix(" + Num(m->A * alongX) + " " + Num(m->B * alongX) + " " + Num(m->C / grown) +
                    " " + Num(m->D / grown) + " " + Num(m->E) + " " + Num(m->F) + ")'";
    } else if (text.TyShRaw) {
        x = text.X, y = text.Y;
    } else {
        const TextPlacement placement = PlacementOf(text);
        start = text.X + placement.Start.X;
        x = start + placement.AlignmentShift(alignment);
        y = text.Y + placement.Start.Y;
        // The renderer lays its raster at whole pixels, the raster's offset
        // from the anchor cut to them, and turns it about the middle of the
        // anchor's pixel.
        const auto cut = [](float offset) {
            return std::isfinite(offset) ? static_cast<float>(Layer::WholePixels(offset)) - offset : 0.0f;
        };
        const float shiftX = cut(text.OffsetX), shiftY = cut(text.OffsetY);
        if (shiftX != 0 || shiftY != 0) transform = "translate(" + Num(shiftX) + " " + Num(shiftY) + ")";
        if (text.Angle != 0 || std::isnan(text.Angle))
            transform += std::string(transform.empty() ? "" : " ") + "rotate(" + Num(text.Angle) + " " +
                         Num(text.X + 0.5f) + " " + Num(text.Y + 0.5f) + ")";
        if (!transform.empty()) transform = " transform='" + transform + "'";
    }
    if (transform.empty() && (text.Angle != 0 || std::isnan(text.Angle)))
        transform = " transform='rotate(" + Num(text.Angle) + " " + Num(text.X) + " " + Num(text.Y) + ")'";
    // The renderer places each glyph's pen on an eighth of a pixel, where
    // Krita lays its glyphs where they fall (the edges of a 20 pixel text
    // lay a twentieth of a pixel apart): an unturned text's baselines, and a
    // left-aligned one's start, are written where the renderer places them.
    std::vector<float> advances;
    std::vector<std::string> starts;
    std::string own;
    float placedX = x, placedY = y;
    if (!text.TyShRaw && text.Angle == 0) {
        const auto cut = [](float offset) {
            return std::isfinite(offset) ? static_cast<double>(Layer::WholePixels(offset)) - offset : 0.0;
        };
        const double shiftX = cut(text.OffsetX), shiftY = cut(text.OffsetY);
        const auto placed = [](double v, double shift) {
            return static_cast<float>(text::TextCanvas::PlacedPen(v + shift) - shift);
        };
        // Each character at its glyph's pen, where every line can be placed
        // so: an aligned text then starts at its pens, its alignment kept
        // beside them for reading back.
        const size_t lines = static_cast<size_t>(std::count(shown.Text.begin(), shown.Text.end(), '\n')) + 1;
        if (alignment == text.Alignment) {
            if (std::optional<std::vector<std::string>> pens = PlacedPens(shown, start, shiftX);
                pens && pens->size() == lines)
                starts = std::move(*pens);
            if (alignment == TextAlignment::Left) placedX = placed(x, shiftX);
            if (!starts.empty() && !anchor.empty()) {
                own = " zamo:anchor='" + std::string(TextAnchor(alignment)) + "'";
                anchor.clear();
            }
        }
        placedY = placed(y, shiftY);
        const double advance = text.Leading > 0 ? text.Leading : 1.2 * (text.Size >= 1 ? text.Size : 1);
        const size_t breaks = static_cast<size_t>(std::count(shown.Text.begin(), shown.Text.end(), '\n'));
        for (size_t i = 1; i <= breaks; ++i)
            advances.push_back(placed(y + static_cast<float>(i * advance), shiftY) -
                               placed(y + static_cast<float>((i - 1) * advance), shiftY));
        if (placedX != x || placedY != y || !starts.empty())
            own = " zamo:x='" + Num(x) + "' zamo:y='" + Num(y) + "'" + own;
    }
    const bool bold = text.FontStyle == TextFontStyle::Bold || text.FontStyle == TextFontStyle::BoldItalic;
    const bool italic = text.FontStyle == TextFontStyle::Italic || text.FontStyle == TextFontStyle::BoldItalic;
    return SvgRoot(canvasWidth, canvasHeight, ppi,
                   own.empty() ? KritaNamespace : std::string(KritaNamespace) + ZamoNamespace) +
           "<text" + KritaTextVersion + " x='" + (starts.empty() ? Num(placedX) : starts[0]) + "' y='" + Num(placedY) +
           "'" + own + " font-family='" + EscapeXml(FontFamilyOf(text.Font)) + "' font-size='" + Num(text.Size) + "'" +
           (bold ? " font-weight='bold'" : "") + (italic ? " font-style='italic'" : "") + " fill='" + Hex(text.Color) +
           "'" + spacing + anchor + transform + ">" + Lines(shown, placedX, small, advances, starts) + "</text></svg>";
}

std::vector<VectorShape> ParseShapes(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight) {
    pugi::xml_document document;
    if (!document.load_buffer(svg.data(), svg.size())) return {};
    const pugi::xml_node root = document.document_element();
    std::vector<VectorShape> shapes;
    try {
        Walk(root, RootScale(root, canvasWidth, canvasHeight), shapes, 0);
    } catch (const std::invalid_argument&) {
        // An unreadable colour spoils the layer's shapes.
        return {};
    }
    return shapes;
}

float TakeFillOpacity(std::vector<uint8_t>& svg) {
    pugi::xml_document document;
    if (!document.load_buffer(svg.data(), svg.size())) return 1;
    pugi::xml_node group;
    for (const pugi::xml_node child : document.document_element().children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = LocalName(child);
        if (name == "defs" || name == "metadata") continue;
        if (group || name != "g") return 1;
        group = child;
    }
    const std::optional<float> opacity = ParseFloat(group.attribute("opacity").value());
    if (!opacity || !std::isfinite(*opacity)) return 1;
    group.remove_attribute("opacity");
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    const std::string unfaded = out.str();
    svg.assign(unfaded.begin(), unfaded.end());
    return std::clamp(*opacity, 0.0f, 1.0f);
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

namespace {

// The renderer lays a text's raster at its offset from the anchor cut to
// whole pixels. An anchor read where that offset is whole (a text written
// where the renderer drew it) would be laid a pixel over by a rounding
// error short of it: such an anchor is moved a hundredth of a pixel into
// the pixel it was drawn at. A text laid out larger than a few canvases is
// left as read rather than drawn for this.
void KeepInsideItsPixel(TextData& text, int32_t canvasWidth, int32_t canvasHeight) {
    try {
        const text::TextLayoutResult layout = Renderer().Layout(text);
        const double area = (static_cast<double>(layout.Width) + 64) * (static_cast<double>(layout.Height) + 64);
        if (!(area <= 4.0 * std::max(canvasWidth, 1) * std::max(canvasHeight, 1))) return;
        const text::TextRasterResult raster = Renderer().RasterizeTextData(text, false);
        const auto inside = [](float& anchor, float origin) {
            const float offset = anchor - origin, whole = std::round(offset);
            const bool below = whole >= 0 ? offset < whole : offset > whole;
            if (std::isfinite(offset) && below && std::abs(offset - whole) < 1e-3f)
                anchor += whole - offset + (whole >= 0 ? 0.01f : -0.01f);
        };
        inside(text.X, raster.OriginX);
        inside(text.Y, raster.OriginY);
    } catch (const Exception&) {
        // Without fonts there is no raster to lay.
    }
}

}  // namespace

std::optional<TextData> ParseText(std::span<const uint8_t> svg, int32_t canvasWidth, int32_t canvasHeight) {
    pugi::xml_document document;
    if (!document.load_buffer(svg.data(), svg.size())) return std::nullopt;
    const pugi::xpath_node found = document.select_node("//*[local-name()='text']");
    const pugi::xml_node node = found.node();
    const pugi::xml_attribute x = TextAttribute(node, "x"), y = TextAttribute(node, "y");
    if (!node || !x || !y || !node.attribute("font-size")) return std::nullopt;
    TextData text;
    text.Text = TextContent(node);
    text.Font = node.attribute("font-family") ? node.attribute("font-family").value() : "Arial";
    const std::optional<Rgba> color = ParseColor(node.attribute("fill") ? node.attribute("fill").value() : "#000000");
    text.Color = color && (*color)[3] != 0 ? *color : Rgba{0, 0, 0, 255};
    const std::string_view weight = node.attribute("font-weight").value();
    const bool bold = weight == "bold" || weight == "bolder" || KraText::ParseInteger(weight).value_or(400) >= 600;
    const std::string_view slant = node.attribute("font-style").value();
    const bool italic = slant == "italic" || slant == "oblique";
    text.FontStyle = bold && italic ? TextFontStyle::BoldItalic
                     : bold         ? TextFontStyle::Bold
                     : italic       ? TextFontStyle::Italic
                                    : TextFontStyle::Regular;
    const pugi::xml_attribute ownAnchor = node.attribute("zamo:anchor");
    const std::string_view anchor = (ownAnchor ? ownAnchor : node.attribute("text-anchor")).value();
    text.Alignment = anchor == "middle" ? TextAlignment::Center
                     : anchor == "end"  ? TextAlignment::Right
                                        : TextAlignment::Left;
    // The start of the first baseline on the canvas, under every transform;
    // the text keeps their turn and their scale along its height (a skew
    // is drawn only by the layer's pixels).
    const SvgMatrix m = RootScale(document.document_element(), canvasWidth, canvasHeight) * TransformOf(node);
    // The layout's own start where it is kept (the file is one of ours).
    const std::optional<float> ownX = ParseFloat(node.attribute("zamo:x").value());
    const std::optional<float> ownY = ParseFloat(node.attribute("zamo:y").value());
    const bool own = ownX && ownY && std::isfinite(*ownX) && std::isfinite(*ownY);
    // A list of positions starts at its first.
    const auto first = [](const pugi::xml_attribute& a) {
        const std::vector<std::string_view> words = Words(a.value(), ',');
        return words.empty() ? 0.0f : ParseFloat(words[0]).value_or(0);
    };
    const svg::SvgPoint start = m.Apply({own ? *ownX : first(x), own ? *ownY : first(y)});
    const float size = ParseFloat(node.attribute("font-size").value()).value_or(12);
    const float scale = std::hypot(m.C, m.D);
    text.Size = scale > 0 ? size * scale : size;
    const double turn = std::atan2(m.B, m.A);
    text.Angle = static_cast<float>(turn * 180 / std::numbers::pi);
    if (std::fabs(text.Angle) < 1e-4f) text.Angle = 0;
    // The layer keeps its layout anchor, which lies up and left of the
    // baseline by the renderer's inset and the font's ascent, in the
    // text's turned axes; the renderer turns the text about the middle of
    // the anchor's pixel.
    const TextPlacement placement = PlacementOf(text);
    const float dx = placement.Start.X + placement.AlignmentShift(text.Alignment) - 0.5f;
    const float dy = placement.Start.Y - 0.5f;
    const float cos = static_cast<float>(std::cos(turn)), sin = static_cast<float>(std::sin(turn));
    text.X = start.X - (cos * dx - sin * dy) - 0.5f;
    text.Y = start.Y - (sin * dx + cos * dy) - 0.5f;
    KeepInsideItsPixel(text, canvasWidth, canvasHeight);
    return text;
}

}  // namespace zamo::kra::KraShapeSvg
