/*
 * Turns the visible vector layers of a document into one SVG text, or embeds the composite as a
 * PNG when no shape could be written. Build walks the layers in list order and hands each shape to
 * TryAppendShape, which tries the structured scene, then the flat path markup, then, in the
 * Flatten profile only, a picture of the shape. All of them append to one shared Export, and a
 * step that returns false has appended nothing, which is what allows the next one to be tried. A
 * scene that is present but cannot be read throws instead and ends the whole export. Scene
 * identifiers get a prefix per shape, because several scenes end up in one file.
 */
#include "engine/SvgExporter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_set>

#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "engine/VectorShapeRasterizer.h"
#include "io/png/PngCodec.h"
#include "io/svg/SvgMarkupReader.h"
#include "svg/PathData.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::SvgExporter {

namespace {

using svg::SvgNumbers::Format;

// The layout of one export: the indent unit, the shape indent (the unit
// twice) and the line end.
struct Layout {
    // For the Optimized profile all three stay empty and the exporter's own markup has no indents
    // or line ends; otherwise S is four spaces.
    std::string I, S, N;
    explicit Layout(SvgExportProfile profile) {
        if (profile != SvgExportProfile::Optimized) {
            I = "  ";
            N = "\n";
        }
        S = I + I;
    }
};

struct Export {
    Layout L;
    SvgExportProfile Profile;
    int32_t Width, Height;
    // The identifier prefixes already given out in this export; SceneIdPrefix checks against them
    // so that no two scenes share one.
    std::set<std::string> Prefixes;
    std::string Out;
};

// An empty value leaves the attribute out altogether, so an unnamed shape or layer gets no
// data-name. Only the value is escaped; the name must already be a valid attribute name.
void AppendEscapedAttribute(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) return;
    out += ' ';
    out += name;
    out += "=\"";
    out += EscapeXml(value);
    out += '"';
}

// Writes the high four bits first: 175 becomes AF.
void AppendHexByte(std::string& out, uint8_t v) {
    constexpr char Digits[] = "0123456789ABCDEF";
    out += Digits[v >> 4];
    out += Digits[v & 15];
}

// The alpha pair is added only when the colour is not opaque: 255, 0, 0, 255 gives #FF0000, and
// with alpha 128 it gives #FF000080.
std::string ColorHex(const Rgba& c) {
    std::string out = "#";
    for (int i = 0; i < 3; ++i) AppendHexByte(out, c[i]);
    if (c[3] != 255) AppendHexByte(out, c[3]);
    return out;
}

// Miter is also the answer for a value the switch does not list, as butt is for the caps below.
std::string_view SvgLineJoinName(svg::SvgLineJoin join) {
    switch (join) {
        case svg::SvgLineJoin::Round: return "round";
        case svg::SvgLineJoin::Bevel: return "bevel";
        default: return "miter";
    }
}

std::string_view SvgLineCapName(svg::SvgLineCap cap) {
    switch (cap) {
        case svg::SvgLineCap::Round: return "round";
        case svg::SvgLineCap::Square: return "square";
        default: return "butt";
    }
}

// Identifies a shape in error messages, falling back to its id when the name is blank.
std::string DescribeShape(const VectorShapeBase& shape) {
    return IsNullOrWhiteSpace(shape.Name) ? shape.ShapeId.ToString() : shape.Name;
}

// `boxScale` is the scale of a path shape's view box onto its box: the
// canvas strokes the shape in canvas pixels and scales its dashes by it,
// so the stroke does not grow with the transform (a width written under it
// would) and the dashes are written scaled.
void AppendPaint(std::string& out, const VectorShapeBase& shape, const svg::SvgStyle* style,
                 std::optional<float> boxScale = std::nullopt) {
    // Colours, stroke width and opacity come from the shape itself; the parsed style contributes
    // only the line join, the cap and the dashes. A missing fill has to be written as none,
    // because SVG fills with black by default.
    out += shape.Fill ? " fill=\"" + ColorHex(shape.FillColor) + "\"" : std::string(" fill=\"none\"");
    if (shape.Stroke > 0) {
        out += " stroke=\"" + ColorHex(shape.Color) + "\" stroke-width=\"" + Format(shape.Stroke) + "\"";
        if (boxScale) out += " vector-effect=\"non-scaling-stroke\"";
        if (style && style->Stroke) {
            out += " stroke-linejoin=\"" + std::string(SvgLineJoinName(style->LineJoin)) + "\"";
            out += " stroke-linecap=\"" + std::string(SvgLineCapName(style->LineCap)) + "\"";
            if (!style->DashArray->empty()) {
                out += " stroke-dasharray=\"";
                for (size_t i = 0; i < style->DashArray->size(); ++i) {
                    if (i) out += ' ';
                    // A dash of 4 in a view box 100 wide, shown in a box 200 wide, has a scale of
                    // 2 and is written as 8. Without a box scale the dashes go out unchanged.
                    out += Format((*style->DashArray)[i] * boxScale.value_or(1.0f));
                }
                out += '"';
            }
        } else {
            // Free paths, which pass no style, and markup whose style has no stroke get round
            // joins and caps.
            out += " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        }
    }
    if (shape.Opacity < 1) out += " opacity=\"" + Format(std::clamp(shape.Opacity, 0.0f, 1.0f)) + "\"";
}

// The angle is in radians; a turn too small to matter is treated as none, which saves a rotate
// part in the transform.
bool Rotated(const VectorShapeBase& shape) { return std::fabs(shape.Angle) > 0.000001f; }

// "rotate(deg cx cy)" about the box centre, in single precision as the
// canvas turns the shape.
std::string RotatePart(const VectorShapeBase& shape, const ShapeBox& box) {
    const float degrees = shape.Angle * 180.0f / 3.1415927f;
    return "rotate(" + Format(degrees) + " " + Format((box.X1 + box.X2) * 0.5f) + " " +
           Format((box.Y1 + box.Y2) * 0.5f) + ")";
}

// The box's placement of a view box: rotated like the canvas shape, then
// translated and scaled onto the box, the view box's origin moved to 0.
std::string BuildTransform(const VectorShapeBase& shape, const ShapeBox& box, const svg::SvgViewBox& viewBox) {
    // The lower limit of 0.001 on both sides keeps the division defined and the scale above zero
    // for a box or view box without extent.
    const float sx = std::max(0.001f, box.X2 - box.X1) / std::max(0.001f, viewBox.Width);
    const float sy = std::max(0.001f, box.Y2 - box.Y1) / std::max(0.001f, viewBox.Height);
    std::string t;
    t.reserve(96);
    if (Rotated(shape)) t += RotatePart(shape, box) + " ";
    t += "translate(" + Format(box.X1) + " " + Format(box.Y1) + ") ";
    t += "scale(" + Format(sx) + " " + Format(sy) + ") ";
    // SVG applies the parts from right to left, so this shift must come last in the text. With a
    // view box from 5, 100 wide, and a box from 10 to 210, x = 55 becomes 50, then 100 by the
    // scale of 2, then 110: the middle of one lands on the middle of the other.
    if (!(viewBox.MinX == 0) || !(viewBox.MinY == 0))
        t += "translate(" + Format(-viewBox.MinX) + " " + Format(-viewBox.MinY) + ") ";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Builds the prefix from the first eight hex digits of the shape id, after an "s" because an XML
// identifier may not begin with a digit. If 1a2b3c4d has been used, the next scene gets
// s1a2b3c4d-2-, then s1a2b3c4d-3-.
std::string SceneIdPrefix(Export& e, const Guid& id) {
    std::string hex;
    for (const char c : id.ToString())
        if (c != '-') hex += c;
    const std::string base = "s" + hex.substr(0, 8) + "-";
    std::string prefix = base;
    for (int n = 2; e.Prefixes.count(prefix); ++n) prefix = base + std::to_string(n) + "-";
    e.Prefixes.insert(prefix);
    return prefix;
}

// Returns false only when the shape has no scene. A scene that fails to parse or holds no objects
// becomes an InvalidOperationError naming the shape, with the parse error kept as its cause, so
// the export does not quietly fall back to the flat markup.
bool TryAppendSceneShape(Export& e, const SvgShape& shape) {
    if (!shape.Scene || IsNullOrWhiteSpace(*shape.Scene)) return false;
    const std::string description = DescribeShape(shape);
    const std::string lead = "The scene payload of shape '" + description + "' could not be ";
    svg::SvgScenePtr scene;
    try {
        std::optional<std::string_view> identity;
        if (shape.SceneIdentity) identity = *shape.SceneIdentity;
        scene = svg::SvgSceneSupport::ParseShapeScene(*shape.Scene, identity).Scene;
    } catch (const FormatError& error) {
        throw InvalidOperationError(lead + "parsed for export: " + error.what(), std::current_exception());
    } catch (const ArgumentError& error) {
        throw InvalidOperationError(lead + "parsed for export: " + error.what(), std::current_exception());
    } catch (const InvalidOperationError& error) {
        throw InvalidOperationError(lead + "parsed for export: " + error.what(), std::current_exception());
    }
    if (!scene || scene->Root->Children->empty())
        throw InvalidOperationError(lead + "exported because it contains no objects.");
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    // This group replaces the scene's own svg root, whose view box mapping would otherwise be
    // lost; the transform carries it instead.
    e.Out += e.L.S + "<g transform=\"" + BuildTransform(shape, box, scene->ViewBox) + "\"";
    AppendEscapedAttribute(e.Out, "data-name", shape.Name);
    e.Out += ">" + e.L.N;
    const std::string written = svg::SvgSceneWriter::Write(*scene, !e.L.N.empty());
    // Keeps what lies between the end of the first tag and the last closing svg tag, so a nested
    // svg element stays whole. Throwing here after the group was opened does no harm, because the
    // exception leaves Build and the unfinished text is discarded.
    const size_t open = written.find('>');
    const size_t close = written.rfind("</svg>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw InvalidOperationError(lead + "exported: its serialized form had no svg root.");
    std::string_view inner = std::string_view(written).substr(open + 1, close - open - 1);
    // The group's line end has just been written, so a leading one from the scene would leave an
    // empty line.
    if (!inner.empty() && inner.front() == '\n') inner.remove_prefix(1);
    e.Out += RenameSceneIdentifiers(inner, SceneIdPrefix(e, shape.ShapeId));
    e.Out += e.L.S + "</g>" + e.L.N;
    return true;
}

// One path element can carry only one join, cap and dash list, so the first styled sub-path speaks
// for all. The pointer belongs to the document, which the caller must keep alive.
const svg::SvgStyle* FirstSubPathStyle(const svg::SvgPathDocument& document) {
    for (const auto& sub : *document.SubPaths)
        if (sub.Style) return sub.Style.get();
    return nullptr;
}

// Unlike a broken scene, markup that cannot be read or has no sub-paths is no error here: false
// lets TryAppendShape go on to the raster picture when the profile allows it.
bool TryAppendSvgShape(Export& e, const SvgShape& shape) {
    std::shared_ptr<const svg::SvgPathDocument> document;
    try {
        std::vector<std::string> diagnostics;
        document = svg::SvgDocumentParser::Parse(shape.Svg, &diagnostics);
    } catch (const FormatError&) {
        return false;
    } catch (const ArgumentError&) {
        return false;
    }
    if (!document || document->SubPaths->empty()) return false;
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    e.Out += e.L.S + "<path transform=\"" + BuildTransform(shape, box, document->ViewBox) + "\" d=\"" +
             EscapeXml(svg::PathWriter::WritePathData(*document)) + "\"";
    // Compares the widths alone, since a dash list takes a single factor, and uses 1 when the view
    // box has no width to divide by.
    const float boxScale = document->ViewBox.Width > 0 ? std::fabs(shape.X2 - shape.X1) / document->ViewBox.Width : 1;
    AppendPaint(e.Out, shape, FirstSubPathStyle(*document), boxScale);
    AppendEscapedAttribute(e.Out, "data-name", shape.Name);
    e.Out += "/>" + e.L.N;
    return true;
}

// The image is linked through xlink:href, so the text depends on the xlink namespace that Build
// declares on the root element.
void AppendImage(std::string& out, int32_t x, int32_t y, int32_t w, int32_t h, std::span<const uint8_t> rgba) {
    const auto png = PngCodec::EncodeWithOptions(rgba, w, h, nullptr);
    out += "<image x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" xlink:href=\"data:image/png;base64," + Base64Encode(png) + "\"/>";
}

bool TryAppendRasterFallback(Export& e, const SvgShape& shape) {
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    // Half the stroke lies outside the outline, and one more pixel leaves room for soft edges. A
    // stroke of 4 gives a pad of 3, so a box from 10 to 20 is drawn from 7 to 23.
    const float pad = std::max(0.0f, shape.Stroke) * 0.5f + 1;
    // The box comes from the file: what lies beyond the canvas is cut off,
    // so a huge box never asks for a huge buffer.
    const int32_t x0 = std::max(0, SaturateToInt32(std::floor(box.X1 - pad)));
    const int32_t y0 = std::max(0, SaturateToInt32(std::floor(box.Y1 - pad)));
    const int32_t x1 = std::min(e.Width, SaturateToInt32(std::ceil(box.X2 + pad)));
    const int32_t y1 = std::min(e.Height, SaturateToInt32(std::ceil(box.Y2 + pad)));
    // A shape wholly off the canvas leaves no area; it is not written and not counted.
    if (x0 >= x1 || y0 >= y1) return false;
    const int32_t w = x1 - x0, h = y1 - y0;
    auto layer = Layer::NewVector("flatten-raster", static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    // The copy is shifted so that the corner x0, y0 becomes the origin of the small layer; the
    // image is then placed at x0, y0, which puts the shape back where it was.
    SvgShape moved = shape;
    moved.X1 -= static_cast<float>(x0);
    moved.X2 -= static_cast<float>(x0);
    moved.Y1 -= static_cast<float>(y0);
    moved.Y2 -= static_cast<float>(y0);
    try {
        VectorShapeRasterizer::Shared()->RasterizeShape(*layer, VectorShape(std::move(moved)), std::nullopt);
    } catch (const FormatError&) {
        // Markup that does not read draws nothing; the image keeps its place.
    } catch (const ArgumentError&) {}
    e.Out += e.L.S;
    AppendImage(e.Out, x0, y0, w, h, layer->Pixels);
    e.Out += e.L.N;
    return true;
}

void AppendFreePathData(std::string& out, const FreePathShape& path) {
    // Marks the first point written, not the first in the list, so the data still starts with M
    // when leading points are skipped: a NaN point, then 1 2 and 3 4, gives "M 1 2 L 3 4".
    bool first = true;
    for (const PointF p : path.Pts) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        out += first ? "M " : " L ";
        out += Format(p.X) + " " + Format(p.Y);
        first = false;
    }
    if (path.Closed) out += " Z";
}

bool TryAppendFreePath(Export& e, const FreePathShape& path) {
    if (path.Pts.size() < 2) return false;
    e.Out += e.L.S + "<path";
    // The points are already canvas coordinates, so rotation is the only transform needed, and the
    // stroke needs no protection from scaling.
    if (Rotated(path))
        e.Out += " transform=\"" + RotatePart(path, VectorShapeExtensions::NormalizedBounds(path)) + "\"";
    e.Out += " d=\"";
    AppendFreePathData(e.Out, path);
    e.Out += "\"";
    AppendPaint(e.Out, path, nullptr);
    AppendEscapedAttribute(e.Out, "data-name", path.Name);
    e.Out += "/>" + e.L.N;
    return true;
}

bool TryAppendShape(Export& e, const VectorShape& shape) {
    if (const auto* svgShape = std::get_if<SvgShape>(&shape)) {
        // The order sets the preference: the scene keeps the most structure, the flat path less,
        // and the picture none. Shapes that are neither SVG nor free paths return false and are
        // left out.
        if (TryAppendSceneShape(e, *svgShape) || TryAppendSvgShape(e, *svgShape)) return true;
        return e.Profile == SvgExportProfile::Flatten && TryAppendRasterFallback(e, *svgShape);
    }
    if (const auto* path = std::get_if<FreePathShape>(&shape)) return TryAppendFreePath(e, *path);
    return false;
}

void AppendEmbeddedComposite(Export& e, std::span<const uint8_t> composite) {
    // Without pixels or canvas area nothing is embedded, and the result is a valid but empty svg
    // element.
    if (composite.empty() || e.Width <= 0 || e.Height <= 0) return;
    e.Out += e.L.I;
    AppendImage(e.Out, 0, 0, e.Width, e.Height, composite);
    e.Out += e.L.N;
}

}  // namespace

std::string Build(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> composite,
                  SvgExportProfile profile, int32_t& exportedCount) {
    // Negative sizes become 0 here, so the root element and the clipping in the raster fallback
    // never see one.
    Export e{Layout(profile), profile, std::max(0, width), std::max(0, height), {}, {}};
    e.Out.reserve(4096);
    const std::string w = std::to_string(e.Width), h = std::to_string(e.Height);
    e.Out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
             "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">" + e.L.N;
    exportedCount = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer* layer = layers[i].get();
        if (!layer || !layer->Visible) continue;
        const auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data || data->Shapes.empty()) continue;
        // The number is the layer's place in the list, so skipped layers leave gaps: with the
        // second of three hidden, the ids are layer-0 and layer-2. The group is written even if
        // none of its shapes turn out to be writable.
        e.Out += e.L.I + "<g id=\"layer-" + std::to_string(i) + "\"";
        AppendEscapedAttribute(e.Out, "data-name", layer->Name);
        e.Out += ">" + e.L.N;
        for (const auto& shape : data->Shapes)
            if (TryAppendShape(e, shape)) ++exportedCount;
        e.Out += e.L.I + "</g>" + e.L.N;
    }
    // The count covers the whole document, so a single written shape in one layer is enough to
    // keep the composite out.
    if (exportedCount == 0) AppendEmbeddedComposite(e, composite);
    e.Out += "</svg>" + e.L.N;
    // The text is a member of a local object, which a plain return would copy; the move avoids
    // that.
    return std::move(e.Out);
}

// The markup is complete before the writer is called, so an export that throws does not touch the
// target file. A result of 0 means that no shape was written as such.
int32_t Save(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> composite,
             const std::filesystem::path& path, SvgExportProfile profile) {
    if (path.empty()) throw ArgumentNullError("path");
    int32_t count = 0;
    const std::string markup = Build(layers, width, height, composite, profile, count);
    SvgMarkupReader::Write(markup, path);
    return count;
}

namespace {

constexpr std::string_view IdOpen = "id=\"";

bool IsMarkupSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// An `id="` that is an attribute of its own: at the start of the text or
// after white space, not the end of a longer name such as marker-mid.
bool OpensIdAttribute(std::string_view text, size_t at) {
    // The position must not lie beyond the end of the text, or compare throws; both callers keep
    // to that.
    return text.compare(at, IdOpen.size(), IdOpen) == 0 && (at == 0 || IsMarkupSpace(text[at - 1]));
}

size_t NextIdAttribute(std::string_view text, size_t from) {
    // After a match that is only the tail of a longer name, the search resumes one character
    // further on.
    for (size_t at = text.find(IdOpen, from); at != std::string_view::npos; at = text.find(IdOpen, at + 1))
        if (OpensIdAttribute(text, at)) return at;
    return std::string_view::npos;
}

// What ends a local reference's fragment.
bool EndsFragment(char c) { return c == '"' || c == '\'' || c == ')' || IsMarkupSpace(c); }

// A "#" whose left neighbour, past white space, is the start of the text,
// a quote or an opening parenthesis.
bool IsLocalFragment(std::string_view text, size_t hash) {
    // Walks left over white space, so both url(#a) and url( #a) are accepted. A quoted colour such
    // as #FF0000 is accepted too, which is why the caller also looks the fragment up among the
    // known identifiers.
    size_t i = hash;
    while (i > 0) {
        const char c = text[i - 1];
        if (IsMarkupSpace(c)) {
            --i;
            continue;
        }
        return c == '"' || c == '\'' || c == '(';
    }
    return true;
}

}  // namespace

// Works in two passes, because a reference may come before the element it names: the first
// collects the identifiers, the second copies the text and inserts the prefix. The collected views
// point into the text, which must stay alive throughout.
std::string RenameSceneIdentifiers(std::string_view text, std::string_view prefix) {
    std::vector<std::string_view> ids;
    std::unordered_set<std::string_view> known;
    for (size_t at = NextIdAttribute(text, 0); at != std::string_view::npos;) {
        const size_t start = at + IdOpen.size();
        const size_t end = text.find('"', start);
        if (end == std::string_view::npos) break;
        const std::string_view id = text.substr(start, end - start);
        // An identifier that occurs twice is listed once; the list serves only to estimate the
        // space to reserve below.
        if (!id.empty() && known.insert(id).second) ids.push_back(id);
        at = NextIdAttribute(text, end + 1);
    }
    if (ids.empty()) return std::string(text);
    // A reference is renamed when its whole fragment, up to the quote,
    // parenthesis or white space that ends it, is one of the identifiers.
    const auto referencesKnown = [&](size_t from) {
        size_t end = from;
        while (end < text.size() && !EndsFragment(text[end])) ++end;
        return end > from && known.count(text.substr(from, end - from)) > 0;
    };
    std::string out;
    out.reserve(text.size() + prefix.size() * ids.size());
    for (size_t i = 0; i < text.size();) {
        // Only the prefix is inserted here; the identifier itself is copied by the following
        // rounds. With the prefix s1a2b3c4d- and the identifier a, url(#a) becomes
        // url(#s1a2b3c4d-a), while #ab stays as it is unless ab is an identifier too.
        if (OpensIdAttribute(text, i)) {
            out += IdOpen;
            out += prefix;
            i += IdOpen.size();
        } else if (text[i] == '#' && IsLocalFragment(text, i) && referencesKnown(i + 1)) {
            out += '#';
            out += prefix;
            ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace zamo::SvgExporter
