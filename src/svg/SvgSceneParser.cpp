#include "svg/SvgSceneParser.h"

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <tuple>

#include "svg/PathData.h"
#include "svg/RawSvg.h"
#include "svg/SvgCssStylesheet.h"
#include "svg/SvgFilters.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgImageSource.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneParserDetail.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {

using namespace SvgSceneParserDetail;

namespace {

bool IsResourceElement(std::string_view n) {
    return n == "desc" || n == "mask" || n == "title" || n == "filter" || n == "marker" || n == "pattern" ||
           n == "clipPath" || n == "metadata" || n == "linearGradient" || n == "radialGradient";
}

bool IsPaintResource(std::string_view n) {
    return n == "mask" || n == "filter" || n == "marker" || n == "symbol" || n == "pattern" || n == "clipPath" ||
           n == "linearGradient" || n == "radialGradient";
}

// SVG elements that draw something the scene does not.
bool IsUndrawnSvgElement(std::string_view n) {
    return n == "foreignObject" || n == "font" || n == "font-face" || n == "glyph" || n == "missing-glyph" ||
           n == "altGlyph" || n == "altGlyphDef" || n == "tref";
}

// A url() paint reads as a linear gradient until the resources are known;
// then its kind follows the element it names (a pattern, a radial gradient).
bool ResolvePaintKind(SvgPaint& paint, const SvgResourceMap& resources) {
    if (!paint.IsResourceBacked() || !paint.ResourceId) return false;
    const SvgPaintResource* resource = resources.Find(*paint.ResourceId);
    if (!resource) return false;
    SvgPaintKind kind = paint.Kind;
    if (resource->ElementKind == "pattern")
        kind = SvgPaintKind::Pattern;
    else if (resource->ElementKind == "radialGradient")
        kind = SvgPaintKind::RadialGradient;
    else if (resource->ElementKind == "linearGradient")
        kind = SvgPaintKind::LinearGradient;
    if (kind == paint.Kind) return false;
    paint.Kind = kind;
    return true;
}

bool ResolvePaintKinds(SvgSceneStyle& style, const SvgResourceMap& resources) {
    const bool fill = ResolvePaintKind(style.Fill, resources);
    const bool stroke = ResolvePaintKind(style.Stroke, resources);
    return fill || stroke;
}

// The node, or a copy whose paints (its own, its text runs', its
// descendants') name their resources by the right kind.
SvgNodePtr WithResolvedPaintKinds(const SvgNodePtr& node, const SvgResourceMap& resources) {
    SvgSceneStyle style = node->Style;
    bool changed = ResolvePaintKinds(style, resources);
    std::vector<SvgNodePtr> children;
    children.reserve(node->Children->size());
    for (const SvgNodePtr& child : *node->Children) {
        children.push_back(WithResolvedPaintKinds(child, resources));
        changed = changed || children.back() != child;
    }
    std::optional<std::vector<SvgTextRun>> runs;
    if (const auto* text = dynamic_cast<const SvgTextSceneNode*>(node.get())) {
        runs = *text->Runs;
        bool anyRun = false;
        for (SvgTextRun& run : *runs)
            if (run.Style && ResolvePaintKinds(*run.Style, resources)) anyRun = true;
        if (!anyRun) runs.reset();
        changed = changed || anyRun;
    }
    if (!changed) return node;
    const std::shared_ptr<SvgSceneNode> copy = node->Clone();
    copy->Style = style;
    if (!node->Children->empty()) copy->Children = MakeList(std::move(children));
    if (runs) static_cast<SvgTextSceneNode&>(*copy).Runs = MakeList(std::move(*runs));
    return copy;
}

bool IsLeafName(std::string_view n) {
    return n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "polyline" ||
           n == "polygon" || n == "image" || n == "use" || n == "text";
}

// Pre-order over the whole raw tree.
template <class F>
void WalkRaw(const RawSvgElement& root, F&& f) {
    std::vector<const RawSvgElement*> stack{&root};
    while (!stack.empty()) {
        const RawSvgElement* e = stack.back();
        stack.pop_back();
        f(*e);
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it) stack.push_back(it->get());
    }
}

// Pre-order over the whole raw tree, each element given with the elements
// it stands in, outermost first.
template <class F>
void WalkRawWithAncestors(const RawSvgElement& root, F&& f) {
    std::vector<std::pair<const RawSvgElement*, size_t>> stack{{&root, 0}};
    std::vector<const RawSvgElement*> path;
    while (!stack.empty()) {
        const auto [e, depth] = stack.back();
        stack.pop_back();
        path.resize(depth);
        f(*e, std::span<const RawSvgElement* const>(path));
        path.push_back(e);
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it) stack.emplace_back(it->get(), depth + 1);
    }
}

// The properties a definition's content inherits from where the definition
// stands (SVG's inherited presentation properties).
constexpr std::string_view InheritedProperties[] = {"clip-rule",
                                                    "color",
                                                    "color-interpolation",
                                                    "color-interpolation-filters",
                                                    "color-rendering",
                                                    "direction",
                                                    "dominant-baseline",
                                                    "fill",
                                                    "fill-opacity",
                                                    "fill-rule",
                                                    "font-family",
                                                    "font-size",
                                                    "font-size-adjust",
                                                    "font-stretch",
                                                    "font-style",
                                                    "font-variant",
                                                    "font-weight",
                                                    "image-rendering",
                                                    "kerning",
                                                    "letter-spacing",
                                                    "marker-start",
                                                    "marker-mid",
                                                    "marker-end",
                                                    "paint-order",
                                                    "shape-rendering",
                                                    "stroke",
                                                    "stroke-dasharray",
                                                    "stroke-dashoffset",
                                                    "stroke-linecap",
                                                    "stroke-linejoin",
                                                    "stroke-miterlimit",
                                                    "stroke-opacity",
                                                    "stroke-width",
                                                    "text-anchor",
                                                    "text-rendering",
                                                    "visibility",
                                                    "word-spacing",
                                                    "writing-mode"};

struct Viewport {
    std::optional<SvgViewBox> ViewBox;
    std::optional<float> Width, Height;
};

std::optional<float> TryReadLength(const std::string* value) {
    if (!value) return std::nullopt;
    std::string_view t = SvgTrim(*value);
    if (t.size() >= 2 && AsciiEqualsIgnoreCase(t.substr(t.size() - 2), "px")) t.remove_suffix(2);
    float v = 0;
    if (!SvgNumbers::TryParse(t, v)) return std::nullopt;
    return v;
}

// The root's width or height: a number, in px, or in em and ex of the
// root's font size; other units and percentages give no size.
std::optional<float> RootLength(const std::string* value, float fontSize) {
    if (!value) return std::nullopt;
    const std::string_view t = SvgTrim(*value);
    if (t.size() > 2 &&
        (AsciiEqualsIgnoreCase(t.substr(t.size() - 2), "em") || AsciiEqualsIgnoreCase(t.substr(t.size() - 2), "ex")))
        return ReadTextLength(t, fontSize);
    return TryReadLength(value);
}

Viewport ReadViewport(const RawSvgElement& root, SvgLosses& d) {
    Viewport vp;
    if (const std::string* vb = root.Attribute("viewBox"); vb && !SvgIsBlank(*vb)) {
        const auto n = SvgDocumentParser::ReadNumbers(*vb);
        if (n.size() == 4 && n[2] > 0 && n[3] > 0)
            vp.ViewBox = SvgViewBox{n[0], n[1], n[2], n[3]};
        else
            d.push_back({"viewBox", "Malformed viewBox '" + *vb + "'"});
    }
    const auto size = PropertyValue(root, "font-size");
    const float fontSize =
        size && SvgTrim(*size) != "inherit" ? ReadFontSize(*size, UnsetParentFontSize).value_or(16) : 16;
    vp.Width = RootLength(root.Attribute("width"), fontSize);
    vp.Height = RootLength(root.Attribute("height"), fontSize);
    return vp;
}

constexpr std::string_view SvgNamespace = "http://www.w3.org/2000/svg";

// Elements are known by their local names in the SVG namespace: a prefix
// bound to it is dropped ("svg:rect" is a rect), and an element of another
// namespace gets its name in Clark's form ("{uri}rect"), which no element
// of ours has. A document that binds no default namespace reads as SVG, and
// one whose root binds another is read as SVG throughout, as it was meant.
void NormalizeNamespaces(RawSvgElement& root) {
    struct Scope {
        std::string Default;
        std::map<std::string, std::string, std::less<>> Prefixes;
    };
    // Only elements that declare a namespace open a scope of their own.
    const std::string* rootNamespace = root.Attribute("xmlns");
    const std::string svg = rootNamespace ? *rootNamespace : std::string(SvgNamespace);
    std::vector<Scope> scopes{{svg, {}}};
    std::vector<std::pair<RawSvgElement*, size_t>> work{{&root, 0}};
    while (!work.empty()) {
        auto [e, index] = work.back();
        work.pop_back();
        const bool declares = std::any_of(e->Attributes.begin(), e->Attributes.end(), [](const auto& a) {
            return a.first == "xmlns" || a.first.rfind("xmlns:", 0) == 0;
        });
        if (declares) {
            Scope scope = scopes[index];
            for (const auto& [name, value] : e->Attributes) {
                if (name == "xmlns")
                    scope.Default = value;
                else if (name.rfind("xmlns:", 0) == 0)
                    scope.Prefixes[name.substr(6)] = value;
            }
            scopes.push_back(std::move(scope));
            index = scopes.size() - 1;
        }
        const Scope& scope = scopes[index];
        const size_t colon = e->Name.find(':');
        if (colon != std::string::npos) {
            const auto it = scope.Prefixes.find(std::string_view(e->Name).substr(0, colon));
            if (it != scope.Prefixes.end() && (it->second == SvgNamespace || it->second == svg))
                e->Name = e->Name.substr(colon + 1);
        } else if (!scope.Default.empty() && scope.Default != SvgNamespace && scope.Default != svg) {
            e->Name = "{" + scope.Default + "}" + e->Name;
        }
        for (const auto& child : e->Children) work.emplace_back(child.get(), index);
    }
}

// A stop colour of currentColor is the colour in effect where the stop
// stands, and "inherit" its gradient's stop-color; both are written out as
// colours before the gradients are read, which see the stops alone. A
// filter primitive's currentColor is written out the same way.
void ResolveStopColors(RawSvgElement& root) {
    std::vector<std::pair<RawSvgElement*, std::string>> work{{&root, "black"}};
    while (!work.empty()) {
        auto [e, inherited] = work.back();
        work.pop_back();
        std::string color = std::move(inherited);
        if (auto own = PropertyValue(*e, "color"); own && SvgTrim(*own) != "inherit" && !SvgIsBlank(*own))
            color = std::string(SvgTrim(*own));
        const bool gradient = e->Name == "linearGradient" || e->Name == "radialGradient";
        for (const auto& child : e->Children) {
            if (gradient && child->Name == "stop") {
                std::string stopColor = color;
                if (auto own = PropertyValue(*child, "color"); own && !SvgIsBlank(*own))
                    stopColor = std::string(SvgTrim(*own));
                const auto value = PropertyValue(*child, "stop-color");
                const std::string_view v = value ? SvgTrim(*value) : std::string_view();
                std::optional<std::string> resolved;
                if (AsciiEqualsIgnoreCase(v, "currentColor")) resolved = stopColor;
                if (v == "inherit") resolved = PropertyValue(*e, "stop-color").value_or("black");
                // The attribute is what the gradient reads first.
                if (resolved) child->SetAttribute("stop-color", *resolved);
            }
            // Filter primitives read their flood and light colours alike.
            if (child->Name.starts_with("fe"))
                for (const char* name : {"flood-color", "lighting-color"})
                    if (const auto value = PropertyValue(*child, name);
                        value && AsciiEqualsIgnoreCase(SvgTrim(*value), "currentColor")) {
                        const auto own = PropertyValue(*child, "color");
                        child->SetAttribute(name, own && !SvgIsBlank(*own) && SvgTrim(*own) != "inherit"
                                                      ? std::string(SvgTrim(*own))
                                                      : color);
                    }
            work.emplace_back(child.get(), color);
        }
    }
}

class Parser {
public:
    Parser(SvgLosses& d) : d_(d) {}

    SvgScenePtr Run(RawSvgElement& root, const SvgSceneStyle& initialStyle) {
        const Viewport vp = ReadViewport(root, d_);
        viewportWidth_ = vp.ViewBox ? vp.ViewBox->Width : vp.Width.value_or(100);
        viewportHeight_ = vp.ViewBox ? vp.ViewBox->Height : vp.Height.value_or(100);
        NormalizeNamespaces(root);
        SvgCssStylesheet::Apply(root, d_);
        ResolveStopColors(root);
        SvgTextInherited initialText;
        initialText.ViewportWidth = viewportWidth_;
        initialText.ViewportHeight = viewportHeight_;
        CollectTextInheritance(root, initialText, initialStyle, textInheritance_, faces_);
        root_ = &root;
        CollectResources(root);
        CollectClips(root, initialStyle);
        std::map<std::string, SvgFilterDefinition> filters;
        for (const auto& [id, res] : *resources_)
            if (res.ElementKind == "filter") filters.emplace(id, SvgFilterParser::Parse(res, d_));
        std::set<const SvgFilterDefinition*> usedFilters;
        WalkRaw(root, [&](const RawSvgElement& e) {
            const std::string* f = e.Attribute("filter");
            if (!f || f->empty()) return;
            const auto note = [&](std::string_view reference) {
                d_.push_back({"filter reference", "Filter reference '" + std::string(reference) +
                                                      "' names no filter definition in this document"});
            };
            const auto items = SvgFilterReference::SplitList(*f);
            if (!items || items->size() < 2) {
                if (const SvgFilterDefinition* used = SvgFilterReference::Resolve(*f, filters))
                    usedFilters.insert(used);
                else
                    note(*f);
                return;
            }
            std::string id;
            for (const std::string_view item : *items)
                if (SvgFilterReference::TryParseId(item, id)) {
                    if (const auto found = filters.find(id); found != filters.end())
                        usedFilters.insert(&found->second);
                    else
                        note(item);
                }
        });
        // An image a used filter would draw but may not read.
        for (const SvgFilterDefinition* used : usedFilters)
            for (const auto& p : *used->Primitives)
                if (p.Kind == SvgFilterPrimitiveKind::Image && p.Href && !p.Href->empty() && (*p.Href)[0] != '#')
                    if (const auto refused = SvgImageSource::RefusalReason(*p.Href))
                        d_.push_back({"feImage", "Image '" + *p.Href + "' is not drawn: " + *refused});
        ReportScripts(root);
        // Images that are never read, wherever they stand: in the content,
        // a mask, a marker or a pattern alike.
        WalkRaw(root, [&](const RawSvgElement& e) {
            if (e.Name != "image") return;
            const std::string* href = Href(e);
            if (!href || href->empty()) return;
            if (const auto refused = SvgImageSource::RefusalReason(*href))
                d_.push_back({"image", "Image '" + *href + "' is not drawn: " + *refused});
        });
        WalkRaw(root, [&](const RawSvgElement& e) {
            if (e.Name != "use") return;
            const std::string* href = Href(e);
            if (!href || href->empty() || (*href)[0] != '#') return;
            const std::string id = href->substr(1);
            usedIds_.insert(id);
            // The size each use gives what it draws, kept while the uses
            // of one id agree on it.
            const auto w = ViewportLength(e.Attribute("width"), viewportWidth_);
            const auto h = ViewportLength(e.Attribute("height"), viewportHeight_);
            const std::pair<float, float> given{w.value_or(viewportWidth_), h.value_or(viewportHeight_)};
            const auto [it, first] = useSizes_.emplace(id, given);
            if (!first && it->second != given) it->second.reset();
        });
        const ColorPtr rootColor = ReadCurrentColor(root);
        const SvgSceneStyle rootStyle = ReadStyle(root, initialStyle, d_);
        // The root's font size is what em lengths in its content count from.
        fontSizes_.push_back(OwnFontSize(root));
        std::vector<SvgNodePtr> children;
        for (const auto& child : root.Children)
            if (!IsResourceElement(child->Name) || HoldsUsedContent(*child))
                InterpretInto(*child, rootStyle, rootColor, children);

        auto group = std::make_shared<SvgGroupSceneNode>();
        group->Name = "Document";
        for (SvgNodePtr& child : children) child = WithResolvedPaintKinds(child, *resources_);
        group->Children = MakeList(std::move(children));
        auto scene = std::make_shared<SvgSceneDocument>();
        scene->Width = vp.Width;
        scene->Height = vp.Height;
        scene->Root = group;
        scene->Resources = resources_;
        scene->Clips = clips_;
        if (vp.ViewBox) {
            scene->ViewBox = FitRootViewBox(*vp.ViewBox, vp, root);
        } else if (vp.Width && vp.Height && *vp.Width > 0 && *vp.Height > 0) {
            scene->ViewBox = {0, 0, *vp.Width, *vp.Height};
        } else {
            const SvgBounds b = SvgSceneGeometry::GetBounds(*scene);
            const float w = b.MaxX - b.MinX, h = b.MaxY - b.MinY;
            if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) scene->ViewBox = {b.MinX, b.MinY, w, h};
        }
        // The root's background colour fills its view box under the
        // content, as a shape of its own that stays when the file is saved.
        if (const auto background = PropertyValue(root, "background-color")) {
            const ColorPtr color = SvgColorParser::Parse(*background);
            if (color && (*color)[3] > 0) {
                auto rect = std::make_shared<SvgRectSceneNode>();
                rect->Name = "Background";
                rect->X = scene->ViewBox.MinX;
                rect->Y = scene->ViewBox.MinY;
                rect->Width = scene->ViewBox.Width;
                rect->Height = scene->ViewBox.Height;
                rect->Style.Fill = SvgPaint::Solid(*color);
                auto withBackground = *group->Children;
                withBackground.insert(withBackground.begin(), std::move(rect));
                group->Children = MakeList(std::move(withBackground));
            }
        }
        // After the view box: content the root hides still sizes it.
        if (auto own = RootGroup(root, rootStyle, rootColor)) {
            own->Children = group->Children;
            group->Children = MakeList(std::vector<SvgNodePtr>{std::move(own)});
        }
        // A root of no width or height draws nothing. The document keeps
        // that size, which hides its content again when the saved file is
        // read: a group of its own to hide it would be one more on every
        // save.
        if ((vp.Width && !(*vp.Width > 0)) || (vp.Height && !(*vp.Height > 0))) {
            std::vector<SvgNodePtr> hidden;
            for (const SvgNodePtr& child : *group->Children) hidden.push_back(Hidden(*child, true));
            group->Children = MakeList(std::move(hidden));
        }
        return scene->Normalized();
    }

private:
    // What the root element itself does to its content (a clip path, a
    // mask, opacity, a filter, a blend mode, conditions that fail) is a
    // group of its own inside the document; null when it does none of
    // these. A root sized to nothing hides its content without one.
    std::shared_ptr<SvgGroupSceneNode> RootGroup(const RawSvgElement& root, const SvgSceneStyle& style,
                                                 const ColorPtr& color) {
        auto group = std::make_shared<SvgGroupSceneNode>();
        CommonFields(*group, root, style, color);
        group->Name = ReadName(root, "svg");
        // Its id and transform stay the document's.
        group->SvgId.reset();
        group->Transform = SvgMatrix::Identity();
        group->BlendMode = ReadBlendMode(root);
        if (!ReadConditionsHold(root)) group->AuthoredHidden = true;
        const bool filtered = group->ExtraAttributes && group->ExtraAttributes->Find("filter");
        if (!group->ClipPathId && !group->MaskId && !(group->Opacity < 1) && !group->AuthoredHidden && !filtered &&
            group->BlendMode == SvgBlendMode::Normal && !group->Isolated)
            return nullptr;
        return group;
    }

    // A view box of another shape than the width and height it is drawn
    // at is fitted as preserveAspectRatio says: the box is widened (meet)
    // or narrowed (slice) to their shape about the aligned edge, so that
    // drawing it over the whole width and height scales it evenly.
    static SvgViewBox FitRootViewBox(const SvgViewBox& box, const Viewport& vp, const RawSvgElement& root) {
        if (!vp.Width || !vp.Height || !(*vp.Width > 0 && *vp.Height > 0)) return box;
        const SvgMatrix fit = FitViewport(box, *vp.Width, *vp.Height, root);
        if (!(fit.A > 0 && fit.D > 0) || fit.A != fit.D) return box;
        const SvgViewBox fitted{-fit.E / fit.A, -fit.F / fit.D, *vp.Width / fit.A, *vp.Height / fit.D};
        // A box of the viewport's shape already, to within the digits a
        // saved file keeps, stays as it is: fitted again, the rounding of
        // the fit moved it a little on every save.
        constexpr float Close = 1e-5f;
        if (std::abs(fitted.Width - box.Width) <= Close * std::abs(box.Width) &&
            std::abs(fitted.Height - box.Height) <= Close * std::abs(box.Height))
            return box;
        return fitted;
    }

    // Event handlers and script links are kept as markup but never run;
    // saying so lets the user see what an exported file would carry.
    void ReportScripts(const RawSvgElement& root) {
        WalkRaw(root, [&](const RawSvgElement& e) {
            for (const auto& [name, value] : e.Attributes) {
                const bool handler = name.size() > 2 && AsciiStartsWithIgnoreCase(name, "on");
                const bool link = AsciiStartsWithIgnoreCase(SvgTrim(value), "javascript:") &&
                                  (name == "href" || e.AttributeByLocalName("href") == &value);
                if (handler || link)
                    d_.push_back({e.Name, "Script in attribute '" + name + "' is kept as markup and never run"});
            }
        });
    }

    // The element's id when it can key a definition; otherwise null, noted.
    template <class V>
    const std::string* UsableId(const RawSvgElement& e, const char* noIdReason, const OrderedMap<V>& taken) {
        const std::string* id = e.Attribute("id");
        if (!id || id->empty()) {
            d_.push_back({e.Name, noIdReason});
            return nullptr;
        }
        if (taken.Contains(*id)) {
            d_.push_back({e.Name, "Duplicate id '" + *id + "'; the first definition is used"});
            return nullptr;
        }
        return id;
    }

    // The definitions by id. Those that stand inside another definition are
    // taken after all the others: a saved file writes each definition among
    // the root's and, within the markup of the one it stood in, again, so
    // an id given twice keeps naming the same definition from one save to
    // the next (in document order the copy within another came first once
    // saved, and it was the other definition the id named before).
    void CollectResources(const RawSvgElement& root) {
        auto map = std::make_shared<SvgResourceMap>();
        std::vector<const RawSvgElement*> nested;
        WalkRawWithAncestors(root, [&](const RawSvgElement& e, std::span<const RawSvgElement* const> ancestors) {
            if (!IsPaintResource(e.Name)) return;
            if (std::any_of(ancestors.begin(), ancestors.end(),
                            [](const RawSvgElement* a) { return IsPaintResource(a->Name); })) {
                nested.push_back(&e);
                return;
            }
            CollectResource(root, e, ancestors, *map);
        });
        // One inside another definition is also written within that one's
        // markup, as it stands there: it takes nothing along.
        for (const RawSvgElement* e : nested) CollectResource(root, *e, {}, *map);
        resources_ = map;
    }

    void CollectResource(const RawSvgElement& root, const RawSvgElement& e,
                         std::span<const RawSvgElement* const> ancestors, SvgResourceMap& map) {
        const std::string* id = UsableId(e, "Paint resource has no id and cannot be referenced", map);
        if (!id) return;
        SvgPaintResource res;
        res.Id = *id;
        res.ElementKind = e.Name;
        auto attrs = std::make_shared<AttributeMap>();
        std::vector<std::string> markup;
        if (e.Name == "filter") {
            InheritFilter(root, e, *attrs, markup);
        } else {
            for (const auto& [n, v] : e.Attributes) attrs->Set(n, v);
            for (const auto& c : e.Children) KeepMarkup(markup, *c);
        }
        TakeInheritedProperties(e, ancestors, *attrs);
        res.Attributes = attrs;
        res.ChildMarkup = MakeList(std::move(markup));
        map.Set(*id, std::move(res));
    }

    // Written among the file's definitions, a definition stands nowhere
    // else: what it inherited where it stood (from `ancestors`, nearest
    // last) goes with it. A filter's primitives take only colours from it.
    static void TakeInheritedProperties(const RawSvgElement& e, std::span<const RawSvgElement* const> ancestors,
                                        AttributeMap& attrs) {
        const bool filter = e.Name == "filter";
        for (const std::string_view name : InheritedProperties) {
            if (filter && name != "color" && name != "color-interpolation-filters") continue;
            if (PropertyValue(e, name)) continue;
            for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
                if (auto value = PropertyValue(**it, name);
                    value && !AsciiEqualsIgnoreCase(SvgTrim(*value), "inherit")) {
                    attrs.Set(std::string(name), std::move(*value));
                    break;
                }
        }
    }

    // A child of a resource as markup the writer puts back; one that writes
    // as nothing (an element outside the SVG namespace) is not kept, so that
    // a saved copy does not read back without it.
    static void KeepMarkup(std::vector<std::string>& markup, const RawSvgElement& child) {
        std::string written = RawSvgWriter::WriteElement(child);
        if (!written.empty()) markup.push_back(std::move(written));
    }

    // A filter takes from the filter its href names, and on through that
    // one's, the attributes it does not set itself and, while it has none,
    // the primitives; the chain ends at a filter seen before or at a
    // reference to no filter. The link itself is resolved here and kept out.
    void InheritFilter(const RawSvgElement& root, const RawSvgElement& filter, AttributeMap& attrs,
                       std::vector<std::string>& markup) {
        std::set<const RawSvgElement*> seen;
        for (const RawSvgElement* e = &filter; e && e->Name == "filter" && seen.insert(e).second;) {
            for (const auto& [n, v] : e->Attributes)
                if (n != "href" && n != "xlink:href" && !attrs.Contains(n)) attrs.Set(n, v);
            if (markup.empty())
                for (const auto& c : e->Children) KeepMarkup(markup, *c);
            const std::string* href = Href(*e);
            e = href && !href->empty() && (*href)[0] == '#' ? RawFilterById(root, href->substr(1)) : nullptr;
        }
    }

    // The first filter of the document with the id. Another element that
    // comes first with the same id is passed over: it turned the chain on
    // and off from one save to the next, as the definitions were written
    // back in another order.
    const RawSvgElement* RawFilterById(const RawSvgElement& root, std::string_view id) {
        IndexIds(root);
        const auto it = rawFilterIds_.find(std::string(id));
        return it == rawFilterIds_.end() ? nullptr : it->second;
    }

    // The shape a use inside a clipping definition stands for: an element
    // of the document with the id it names that draws geometry of its own.
    const RawSvgElement* UseTarget(const RawSvgElement& root, const RawSvgElement& use) {
        const std::string* href = Href(use);
        if (!href || href->empty() || (*href)[0] != '#') return nullptr;
        const RawSvgElement* target = RawById(root, href->substr(1));
        if (!target) return nullptr;
        const std::string& n = target->Name;
        const bool shape = n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" ||
                           n == "polyline" || n == "polygon";
        return shape ? target : nullptr;
    }

    // The element of the document with the id.
    const RawSvgElement* RawById(const RawSvgElement& root, std::string_view id) {
        IndexIds(root);
        const auto it = rawIds_.find(std::string(id));
        return it == rawIds_.end() ? nullptr : it->second;
    }

    // The first element, and the first filter, of each id, found once.
    void IndexIds(const RawSvgElement& root) {
        if (idsIndexed_) return;
        WalkRaw(root, [&](const RawSvgElement& e) {
            const std::string* own = e.Attribute("id");
            if (!own) return;
            rawIds_.emplace(*own, &e);
            if (e.Name == "filter") rawFilterIds_.emplace(*own, &e);
        });
        idsIndexed_ = true;
    }

    void CollectClips(const RawSvgElement& root, const SvgSceneStyle& initialStyle) {
        std::map<const RawSvgElement*, SvgFillRule> clipRules;
        std::vector<std::pair<const RawSvgElement*, SvgFillRule>> work{{&root, SvgFillRule::NonZero}};
        while (!work.empty()) {
            auto [e, rule] = work.back();
            work.pop_back();
            if (const auto own = PropertyValue(*e, "clip-rule"))
                rule = *own == "evenodd" ? SvgFillRule::EvenOdd : *own == "nonzero" ? SvgFillRule::NonZero : rule;
            clipRules[e] = rule;
            for (const auto& child : e->Children) work.emplace_back(child.get(), rule);
        }
        auto map = std::make_shared<SvgClipMap>();
        // A viewport within a clip or mask is clipped while the map is
        // made: its clip goes into this map, under an id that none of the
        // document's clips and masks has, those still to come included.
        std::set<std::string> authored;
        WalkRaw(root, [&](const RawSvgElement& e) {
            if (e.Name != "clipPath" && e.Name != "mask") return;
            if (const std::string* id = e.Attribute("id")) authored.insert(*id);
        });
        collecting_ = {map.get(), &authored};
        WalkRaw(root, [&](const RawSvgElement& e) {
            if (e.Name != "clipPath" && e.Name != "mask") return;
            const std::string* id = UsableId(e, "Clip or mask has no id and cannot be referenced", *map);
            if (!id) return;
            SvgClipResource clip;
            // Read as properties: drawing tools put these inside style= too.
            // clip-rule is inherited from where the definition stands.
            const auto fillRule = PropertyValue(e, "fill-rule");
            clip.FillRule = clipRules.at(&e) == SvgFillRule::EvenOdd || (fillRule && *fillRule == "evenodd")
                                ? SvgFillRule::EvenOdd
                                : SvgFillRule::NonZero;
            std::vector<SvgNodePtr> shapes;
            // A mask's content is drawn as the document's is, inheriting
            // from the mask: groups, uses and strokes draw in it too.
            const SvgSceneStyle maskStyle = ReadStyle(e, initialStyle, d_);
            const ColorPtr maskColor = ReadCurrentColor(e);
            for (const auto& child : e.Children) {
                if (e.Name == "mask") {
                    InterpretInto(*child, maskStyle, maskColor, shapes);
                    continue;
                }
                // A use of a shape clips with the shape, placed by the use.
                const RawSvgElement* c = child.get();
                SvgMatrix placed = SvgMatrix::Identity();
                if (c->Name == "use") {
                    const RawSvgElement* target = UseTarget(root, *c);
                    // One of anything but a shape adds nothing, as SVG has it.
                    if (!target) continue;
                    placed = ReadTransform(*c, viewportWidth_, viewportHeight_) *
                             SvgMatrix{1,
                                       0,
                                       0,
                                       1,
                                       TryReadLength(c->Attribute("x")).value_or(0),
                                       TryReadLength(c->Attribute("y")).value_or(0)};
                    c = target;
                }
                auto shape = BuildGeometry(*c, SvgSceneStyle::Default());
                if (!shape) continue;
                shape->Transform = placed * ReadTransform(*c, viewportWidth_, viewportHeight_);
                shape->Style = ReadStyle(*c, SvgSceneStyle::Default(), d_);
                shape->Visible = ReadVisible(*c);
                shape->AuthoredHidden = ReadAuthoredHidden(*c);
                shape->ClipPathId = ReadReference(*c, "clip-path");
                // A clip shape's fill rule is its clip rule, its own or the
                // clip path's (clip-rule is inherited).
                const auto own = PropertyValue(*c, "clip-rule");
                shape->Style.FillRule = own && *own == "evenodd"   ? SvgFillRule::EvenOdd
                                        : own && *own == "nonzero" ? SvgFillRule::NonZero
                                                                   : clip.FillRule;
                shapes.push_back(std::move(shape));
            }
            for (SvgNodePtr& shape : shapes) shape = WithResolvedPaintKinds(shape, *resources_);
            clip.Id = *id;
            clip.Shapes = MakeList(std::move(shapes));
            clip.IsMask = e.Name == "mask";
            if (!clip.IsMask) {
                clip.Transform = ReadTransform(e, viewportWidth_, viewportHeight_);
                clip.ClipPathId = ReadReference(e, "clip-path");
            } else {
                clip.MaskId = ReadReference(e, "mask");
                const std::string* maskUnits = e.Attribute("maskUnits");
                clip.Region.UserSpace = maskUnits && *maskUnits == "userSpaceOnUse";
                const char* names[] = {"x", "y", "width", "height"};
                for (size_t i = 0; i < 4; ++i) {
                    const std::string* a = e.Attribute(names[i]);
                    if (!a) continue;
                    const std::string_view t = SvgTrim(*a);
                    const bool percent = !t.empty() && t.back() == '%';
                    const auto v = ReadNumber(std::string(percent ? t.substr(0, t.size() - 1) : t));
                    if (!v) continue;
                    clip.Region.Values[i] = *v;
                    clip.Region.Percent[i] = percent;
                }
            }
            const std::string* units = e.Attribute(clip.IsMask ? "maskContentUnits" : "clipPathUnits");
            clip.BoundingBoxUnits = units && *units == "objectBoundingBox";
            const auto maskType = PropertyValue(e, "mask-type");
            clip.LuminanceMask = !(maskType && AsciiEqualsIgnoreCase(*maskType, "alpha"));
            map->Set(*id, std::move(clip));
        });
        collecting_ = {};
        clips_ = map;
    }

    // A copy of the node that is not drawn: as authored (kept so by its own
    // attributes) or not visible.
    static SvgNodePtr Hidden(const SvgSceneNode& node, bool authored) {
        auto copy = node.Clone();
        if (authored)
            copy->AuthoredHidden = true;
        else
            copy->Visible = false;
        return copy;
    }

    // A length of a nested viewport; percentages of the document's viewport.
    static std::optional<float> ViewportLength(const std::string* value, float whole) {
        if (value) {
            const std::string_view t = SvgTrim(*value);
            if (!t.empty() && t.back() == '%') {
                float v = 0;
                if (SvgNumbers::TryParse(t.substr(0, t.size() - 1), v)) return v * whole / 100;
                return std::nullopt;
            }
        }
        return TryReadLength(value);
    }

    // A nested svg becomes a group placing its content: at its x and y,
    // its view box fitted into its width and height as its
    // preserveAspectRatio says, clipped to the viewport unless its overflow
    // is visible.
    std::shared_ptr<SvgGroupSceneNode> BuildViewport(const RawSvgElement& e, const SvgSceneStyle& inherited,
                                                     const ColorPtr& color) {
        const float x = ViewportLength(e.Attribute("x"), viewportWidth_).value_or(0);
        const float y = ViewportLength(e.Attribute("y"), viewportHeight_).value_or(0);
        const float w = ViewportLength(e.Attribute("width"), viewportWidth_).value_or(viewportWidth_);
        const float h = ViewportLength(e.Attribute("height"), viewportHeight_).value_or(viewportHeight_);
        std::optional<SvgViewBox> box;
        if (const std::string* vb = e.Attribute("viewBox"); vb && !SvgIsBlank(*vb)) {
            const auto n = SvgDocumentParser::ReadNumbers(*vb);
            if (n.size() == 4 && n[2] > 0 && n[3] > 0) box = SvgViewBox{n[0], n[1], n[2], n[3]};
        }
        // Percentages inside are of this viewport: its view box, else its size.
        const float outerWidth = viewportWidth_, outerHeight = viewportHeight_;
        viewportWidth_ = box ? box->Width : w;
        viewportHeight_ = box ? box->Height : h;
        auto group = BuildGroup(e, inherited, color);
        viewportWidth_ = outerWidth;
        viewportHeight_ = outerHeight;
        group->Name = ReadName(e, "svg");
        if (!(w > 0 && h > 0)) {
            group->AuthoredHidden = true;
            return group;
        }
        const SvgMatrix fit = box ? FitViewport(*box, w, h, e) : SvgMatrix::Identity();
        const std::string* aspect = e.Attribute("preserveAspectRatio");
        SvgGroupSceneNode::NestedViewport viewport{
            group->Transform, group->ClipPathId, x, y, w, h, box, aspect ? *aspect : std::string()};
        group->Transform = group->Transform * SvgMatrix{1, 0, 0, 1, x, y} * fit;
        const auto overflow = PropertyValue(e, "overflow");
        viewport.Clips = !overflow || (SvgTrim(*overflow) != "visible" && SvgTrim(*overflow) != "auto");
        if (viewport.Clips) ClipToViewport(*group, fit, w, h);
        group->Viewport = std::make_shared<const SvgGroupSceneNode::NestedViewport>(std::move(viewport));
        return group;
    }

    // What overflows a nested viewport is cut: the group is clipped by the
    // viewport's rectangle in its content's units, through a clip path of
    // its own that also applies the group's clip path, if any.
    void ClipToViewport(SvgGroupSceneNode& group, const SvgMatrix& fit, float w, float h) {
        if (!(fit.A > 0 && fit.D > 0)) return;
        auto rect = std::make_shared<SvgRectSceneNode>();
        rect->X = -fit.E / fit.A;
        rect->Y = -fit.F / fit.D;
        rect->Width = w / fit.A;
        rect->Height = h / fit.D;
        SvgClipResource clip;
        const std::string base = (group.SvgId ? *group.SvgId : std::string("svg")) + "-viewport";
        clip.Id = base;
        const auto taken = [&](const std::string& id) {
            if (resources_->Contains(id)) return true;
            if (collecting_.Map) return collecting_.Map->Contains(id) || collecting_.Authored->contains(id);
            return clips_->Contains(id);
        };
        for (int n = 2; taken(clip.Id); ++n) clip.Id = base + "-" + std::to_string(n);
        clip.Shapes = MakeList(std::vector<SvgNodePtr>{std::move(rect)});
        clip.ClipPathId = group.ClipPathId;
        group.ClipPathId = clip.Id;
        if (collecting_.Map) {
            collecting_.Map->Set(clip.Id, clip);
            return;
        }
        auto map = std::make_shared<SvgClipMap>(*clips_);
        map->Set(clip.Id, clip);
        clips_ = std::move(map);
    }

    static SvgMatrix FitViewport(const SvgViewBox& box, float w, float h, const RawSvgElement& e) {
        const std::string* aspect = e.Attribute("preserveAspectRatio");
        return SvgPatternResolver::FitViewBox(box, w, h, aspect ? std::string_view(*aspect) : "xMidYMid");
    }

    static bool IsDrawnElement(const std::string& n) {
        return n == "g" || n == "a" || n == "switch" || n == "svg" || IsLeafName(n);
    }

    void InterpretInto(const RawSvgElement& e, const SvgSceneStyle& style, const ColorPtr& color,
                       std::vector<SvgNodePtr>& out) {
        // An element whose conditions fail is kept but not drawn; its
        // condition attributes stay with it.
        if (!ReadConditionsHold(e)) {
            const size_t before = out.size();
            InterpretUnconditionally(e, style, color, out);
            if (out.size() > before) out.back() = Hidden(*out.back(), true);
            return;
        }
        InterpretUnconditionally(e, style, color, out);
    }

    void InterpretUnconditionally(const RawSvgElement& e, const SvgSceneStyle& style, const ColorPtr& color,
                                  std::vector<SvgNodePtr>& out) {
        const std::string& n = e.Name;
        if (n == "g" || n == "a" || n == "switch") {
            out.push_back(BuildGroup(e, style, color));
        } else if (n == "svg") {
            out.push_back(BuildViewport(e, style, color));
        } else if (n == "defs" || n == "symbol") {
            // Percentages in a symbol are of the viewport it is drawn in:
            // its view box, else the size its uses give it when they agree.
            const float outerWidth = viewportWidth_, outerHeight = viewportHeight_;
            if (n == "symbol")
                if (const auto viewport = SymbolViewport(e)) std::tie(viewportWidth_, viewportHeight_) = *viewport;
            auto group = BuildGroup(e, style, color);
            viewportWidth_ = outerWidth;
            viewportHeight_ = outerHeight;
            group->Visible = false;
            group->Name = ReadName(e, n);
            group->Definitions = n == "defs";
            if (n == "symbol") {
                group->AuthoredHidden = false;
                group->Symbol = true;
                // A symbol is placed by its use alone; its own transform is
                // not one of its attributes.
                group->Transform = SvgMatrix::Identity();
            }
            out.push_back(std::move(group));
        } else if (IsLeafName(n)) {
            if (auto leaf = BuildLeaf(e, style, color)) out.push_back(std::move(leaf));
        } else if (HoldsUsedContent(e)) {
            // A clip path draws nothing of its own, but the shapes in it
            // that a use names stay for the use to draw.
            auto group = BuildGroup(e, style, color);
            group->Visible = false;
            out.push_back(std::move(group));
        } else if (n == "style" || IsResourceElement(n) || IsPaintResource(n)) {
        } else if (n == "textPath") {
            d_.push_back({"textPath", "Text on a path is not laid out; the run is not drawn"});
        } else if (IsUndrawnSvgElement(n)) {
            d_.push_back({n, "Element is not supported by the scene parser"});
        } else if (n.find('{') == std::string::npos && !e.Children.empty()) {
            // An element SVG does not know draws nothing, as written; what it
            // holds stays for uses to draw, as a definition does.
            auto group = BuildGroup(e, style, color);
            group->Visible = false;
            out.push_back(std::move(group));
        }
    }

    void CommonFields(SvgSceneNode& node, const RawSvgElement& e, const SvgSceneStyle& style, const ColorPtr& color) {
        node.SvgId = ReadId(e);
        node.Transform = ReadTransform(e, viewportWidth_, viewportHeight_);
        node.Opacity = ReadOpacity(e);
        // visibility is inherited and a child may undo it: it hides shapes,
        // never a group as a whole.
        const std::string* display = e.Attribute("display");
        const bool displayed = !display || !AsciiEqualsIgnoreCase(*display, "none");
        node.Visible = displayed && (node.CanHaveChildren() || !HiddenByVisibility(e));
        node.OwnVisibility = OwnVisibilityOf(e);
        node.AuthoredHidden = ReadAuthoredHidden(e);
        node.Style = BakeCurrentColor(style, color);
        node.CurrentColor = color;
        const auto namesColor = [](const SvgPaint& p) {
            return p.Kind == SvgPaintKind::CurrentColor || p.FallbackCurrentColor;
        };
        node.ColorPaints =
            (namesColor(style.Fill) ? SvgColorPaint::Fill : 0) | (namesColor(style.Stroke) ? SvgColorPaint::Stroke : 0);
        node.EmSize = FontSizeOf(e);
        if (node.Kind() == SvgElementKind::Group || node.Kind() == SvgElementKind::Use)
            if (const auto face = faces_.find(&e); face != faces_.end() && !(face->second == SvgFontFace{}))
                node.Face = std::make_shared<const SvgFontFace>(face->second);
        node.ClipPathId = ReadReference(e, "clip-path");
        node.MaskId = ReadReference(e, "mask");
        node.Isolated = ReadIsolation(e);
        node.ExtraAttributes = ReadExtraAttributes(e);
    }

    std::shared_ptr<SvgGroupSceneNode> BuildGroup(const RawSvgElement& e, const SvgSceneStyle& inherited,
                                                  const ColorPtr& inheritedColor) {
        SvgStyleOrigin origin;
        const SvgSceneStyle style = ReadStyle(e, inherited, d_, &origin, LengthBasis(e));
        ColorPtr color = ReadCurrentColor(e);
        if (!color) color = inheritedColor;
        std::vector<SvgNodePtr> children;
        // Marker properties are inherited: the group passes its own on.
        markers_.push_back({MarkerProperty(e, "marker-start", 0), MarkerProperty(e, "marker-mid", 1),
                            MarkerProperty(e, "marker-end", 2)});
        fontSizes_.push_back(OwnFontSize(e));
        hidden_.push_back(HiddenByVisibility(e));
        // A switch draws its first child whose conditions hold; the others
        // are kept hidden, so that the group it becomes draws the same.
        const RawSvgElement* chosen = nullptr;
        if (e.Name == "switch")
            for (const auto& child : e.Children)
                if (IsDrawnElement(child->Name) && ReadConditionsHold(*child)) {
                    chosen = child.get();
                    break;
                }
        for (const auto& child : e.Children) {
            if (IsResourceElement(child->Name) && !HoldsUsedContent(*child)) continue;
            const size_t before = children.size();
            InterpretInto(*child, style, color, children);
            if (e.Name == "switch" && child.get() != chosen && children.size() > before)
                children.back() = Hidden(*children.back(), false);
        }
        markers_.pop_back();
        fontSizes_.pop_back();
        hidden_.pop_back();
        auto group = std::make_shared<SvgGroupSceneNode>();
        group->Name = ReadName(e, "group");
        CommonFields(*group, e, style, color);
        group->InheritedStyle = origin.Inherited | InheritedHere(e);
        group->ContextPaints = origin.Context;
        group->BlendMode = ReadBlendMode(e);
        group->Children = MakeList(std::move(children));
        return group;
    }

    std::shared_ptr<SvgSceneNode> BuildLeaf(const RawSvgElement& e, const SvgSceneStyle& inherited,
                                            const ColorPtr& inheritedColor) {
        std::optional<SvgSceneStyle> textStyle;
        SvgStyleOrigin origin;
        if (e.Name == "text") textStyle = ReadStyle(e, inherited, d_, &origin, LengthBasis(e));
        auto node = BuildGeometry(e, textStyle ? *textStyle : inherited);
        if (!node) return nullptr;
        if (const std::string* f = e.Attribute("filter"); f && !f->empty())
            d_.push_back({"filter", "Filter '" + *f + "' is not applied; the element renders without it"});
        const SvgSceneStyle style = textStyle ? *textStyle : ReadStyle(e, inherited, d_, &origin, LengthBasis(e));
        ColorPtr color = ReadCurrentColor(e);
        if (!color) color = inheritedColor;
        node->Name = ReadName(e, e.Name);
        CommonFields(*node, e, style, color);
        node->InheritedStyle = origin.Inherited | InheritedHere(e);
        node->ContextPaints = origin.Context;
        node->MarkerStartId = MarkerProperty(e, "marker-start", 0);
        node->MarkerMidId = MarkerProperty(e, "marker-mid", 1);
        node->MarkerEndId = MarkerProperty(e, "marker-end", 2);
        node->BlendMode = ReadBlendMode(e);
        return node;
    }

    // The element's visibility: its own (hidden and collapse hide, visible
    // shows), else what its parent passes on.
    bool HiddenByVisibility(const RawSvgElement& e) const {
        switch (OwnVisibilityOf(e)) {
            case SvgVisibility::Hidden: return true;
            case SvgVisibility::Visible: return false;
            case SvgVisibility::Inherit: break;
        }
        return !hidden_.empty() && hidden_.back();
    }

    static SvgVisibility OwnVisibilityOf(const RawSvgElement& e) {
        if (const std::string* v = e.Attribute("visibility")) {
            const std::string_view t = SvgTrim(*v);
            if (AsciiEqualsIgnoreCase(t, "hidden") || AsciiEqualsIgnoreCase(t, "collapse"))
                return SvgVisibility::Hidden;
            if (AsciiEqualsIgnoreCase(t, "visible")) return SvgVisibility::Visible;
        }
        return SvgVisibility::Inherit;
    }

    static const std::string* Href(const RawSvgElement& e) {
        const std::string* href = e.Attribute("href");
        return href ? href : e.AttributeByLocalName("href");
    }

    std::shared_ptr<SvgSceneNode> BuildGeometry(const RawSvgElement& e, const SvgSceneStyle& style) {
        const std::string& n = e.Name;
        // Percentages are of the viewport: its width for x, its height for y,
        // its normalised diagonal for other lengths.
        const float diagonal = LengthBasis(e).Diagonal;
        // Geometry is read from attributes alone: a style that declares a
        // width or a radius is not applied.
        const auto optional = [&](const char* name) -> std::optional<float> {
            const std::string* value = e.Attribute(name);
            if (!value) return std::nullopt;
            const std::string_view t = SvgTrim(*value);
            if (t.size() > 2 && (t.ends_with("em") || t.ends_with("ex"))) return ReadTextLength(t, FontSizeOf(e));
            if (t.empty() || t.back() != '%') return ReadLength(*value);
            const std::string_view key = name;
            const bool across =
                key == "x" || key == "cx" || key == "rx" || key == "x1" || key == "x2" || key == "width";
            const bool down = key == "y" || key == "cy" || key == "ry" || key == "y1" || key == "y2" || key == "height";
            const float whole = across ? viewportWidth_ : down ? viewportHeight_ : diagonal;
            float v = 0;
            if (!SvgNumbers::TryParse(t.substr(0, t.size() - 1), v)) return std::nullopt;
            return v * whole / 100;
        };
        const auto length = [&](const char* name) { return optional(name).value_or(0.0f); };
        if (n == "rect") {
            const auto w = optional("width"), h = optional("height");
            if (!w || !h || !(*w > 0) || !(*h > 0)) return nullptr;
            float rx = length("rx");
            const auto ryRead = optional("ry");
            float ry = ryRead ? *ryRead : rx;
            if (rx <= 0 && ry > 0) rx = ry;
            auto r = std::make_shared<SvgRectSceneNode>();
            r->X = length("x");
            r->Y = length("y");
            r->Width = *w;
            r->Height = *h;
            r->RadiusX = std::clamp(rx, 0.0f, *w / 2);
            r->RadiusY = std::clamp(ry, 0.0f, *h / 2);
            return r;
        }
        if (n == "circle") {
            const float radius = length("r");
            if (!(radius > 0)) return nullptr;
            auto c = std::make_shared<SvgCircleSceneNode>();
            c->CenterX = length("cx");
            c->CenterY = length("cy");
            c->Radius = radius;
            return c;
        }
        if (n == "ellipse") {
            // A radius left out (or "auto") is the other one.
            // A negative radius is an error that leaves it auto too.
            auto orx = optional("rx"), ory = optional("ry");
            if (orx && *orx < 0) orx.reset();
            if (ory && *ory < 0) ory.reset();
            const float rx = orx.value_or(ory.value_or(0)), ry = ory.value_or(orx.value_or(0));
            if (!(rx > 0) || !(ry > 0)) return nullptr;
            auto c = std::make_shared<SvgEllipseSceneNode>();
            c->CenterX = length("cx");
            c->CenterY = length("cy");
            c->RadiusX = rx;
            c->RadiusY = ry;
            return c;
        }
        if (n == "line") {
            auto l = std::make_shared<SvgLineSceneNode>();
            l->X1 = length("x1");
            l->Y1 = length("y1");
            l->X2 = length("x2");
            l->Y2 = length("y2");
            return l;
        }
        if (n == "polyline" || n == "polygon") {
            const std::string* points = e.Attribute("points");
            if (!points || SvgIsBlank(*points)) return nullptr;
            const auto numbers = SvgDocumentParser::ReadNumbers(*points);
            if (numbers.size() < 4) return nullptr;
            std::vector<SvgPoint> pts;
            for (size_t i = 0; i + 1 < numbers.size(); i += 2) pts.push_back({numbers[i], numbers[i + 1]});
            auto p = std::make_shared<SvgPolySceneNode>();
            p->Points = MakeList(std::move(pts));
            p->Closed = n == "polygon";
            return p;
        }
        if (n == "path") {
            const std::string* d = e.Attribute("d");
            if (!d || SvgIsBlank(*d)) return nullptr;
            std::vector<SvgSubPath> subs;
            std::vector<std::string> warnings;
            std::optional<std::string> error;
            if (!PathGrammar::TryParse(*d, subs, warnings, error)) {
                d_.push_back({"path", error && !error->empty() ? *error : "Invalid path data"});
                // Drawn up to the error, when that draws a segment at all.
                if (std::none_of(subs.begin(), subs.end(), [](const SvgSubPath& sub) { return sub.NodeCount() > 1; }))
                    return nullptr;
            }
            auto doc = std::make_shared<SvgPathDocument>();
            doc->SubPaths = MakeList(std::move(subs));
            auto p = std::make_shared<SvgPathSceneNode>();
            p->Path = doc;
            return p;
        }
        if (n == "use") {
            const std::string* href = Href(e);
            if (!href || href->empty()) return nullptr;
            const size_t hash = href->find('#');
            const std::string id = hash == std::string::npos ? *href : href->substr(hash + 1);
            if (id.empty()) return nullptr;
            auto u = std::make_shared<SvgUseSceneNode>();
            if (hash != std::string::npos && !SvgIsBlank(std::string_view(*href).substr(0, hash))) {
                u->ExternalHref = *href;
            } else {
                u->ReferenceId = id;
            }
            u->X = NumberProperty(e, "x");
            u->Y = NumberProperty(e, "y");
            u->Width = OptionalNumberProperty(e, "width");
            u->Height = OptionalNumberProperty(e, "height");
            return u;
        }
        if (n == "image") {
            const std::string* href = Href(e);
            if (!href || href->empty()) return nullptr;
            auto i = std::make_shared<SvgImageSceneNode>();
            i->X = length("x");
            i->Y = length("y");
            const auto w = optional("width"), h = optional("height");
            i->Width = w.value_or(0);
            i->Height = h.value_or(0);
            i->WidthAuto = !w;
            i->HeightAuto = !h;
            i->Href = *href;
            return i;
        }
        if (n == "text") {
            const auto inherited = textInheritance_.find(&e);
            SvgTextInherited properties = inherited == textInheritance_.end() ? SvgTextInherited{} : inherited->second;
            properties.ViewportWidth = viewportWidth_;
            properties.ViewportHeight = viewportHeight_;
            properties.FindElement = [this](std::string_view id) { return RawById(*root_, id); };
            return BuildText(e, style, properties, d_);
        }
        return nullptr;
    }

    // A marker property of the element: its own value ("none" clears it),
    // else the style's marker shorthand, else what its group passes down.
    // Declared in a style (the element's own, or a stylesheet's, which is
    // merged into it) the longhand and then the marker shorthand win over
    // the presentation attribute.
    std::optional<std::string> MarkerProperty(const RawSvgElement& e, const char* name, size_t slot) const {
        std::optional<std::string> value = FindInlineStyleValue(e, name);
        if (!value) value = FindInlineStyleValue(e, "marker");
        if (const std::string* attribute = value ? nullptr : e.Attribute(name)) value = *attribute;
        if (!value) return markers_.empty() ? std::nullopt : markers_.back()[slot];
        return ReadReferenceValue(*value);
    }

    SvgLengthBasis LengthBasis(const RawSvgElement& e) const {
        return {FontSizeOf(e), std::sqrt((viewportWidth_ * viewportWidth_ + viewportHeight_ * viewportHeight_) / 2)};
    }

    // The font size of an element, against what its group passes down:
    // the unit of its em and ex lengths.
    // The colour and font size the element takes from its parent (as
    // SvgStyleProperty bits): those it does not set itself.
    uint16_t InheritedHere(const RawSvgElement& e) const {
        const auto size = PropertyValue(e, "font-size");
        const bool ownSize = size && SvgTrim(*size) != "inherit" && ReadFontSize(*size, 16);
        constexpr uint16_t Face =
            SvgStyleProperty::FontFamily | SvgStyleProperty::FontWeight | SvgStyleProperty::FontStyle;
        return (ReadCurrentColor(e) ? 0 : SvgStyleProperty::Color) | (ownSize ? 0 : SvgStyleProperty::FontSize) |
               (Face & ~OwnFontProperties(e));
    }

    // The element's font size, its own or inherited; nothing when neither
    // it nor an element above sets one.
    std::optional<float> OwnFontSize(const RawSvgElement& e) const {
        const auto v = PropertyValue(e, "font-size");
        if (!v || SvgTrim(*v) == "inherit") return fontSizes_.back();
        const auto size = ReadFontSize(*v, fontSizes_.back().value_or(UnsetParentFontSize));
        return size ? size : fontSizes_.back();
    }
    float FontSizeOf(const RawSvgElement& e) const { return OwnFontSize(e).value_or(16); }

    // The viewport a symbol's content is laid out in: its view box, else
    // the width and height every use of it gives; nothing when its uses
    // give different sizes or none.
    std::optional<std::pair<float, float>> SymbolViewport(const RawSvgElement& symbol) const {
        if (const std::string* vb = symbol.Attribute("viewBox"); vb && !SvgIsBlank(*vb)) {
            const auto n = SvgDocumentParser::ReadNumbers(*vb);
            if (n.size() == 4 && n[2] > 0 && n[3] > 0) return std::pair{n[2], n[3]};
        }
        const std::string* id = symbol.Attribute("id");
        const auto it = id ? useSizes_.find(*id) : useSizes_.end();
        if (it == useSizes_.end() || !it->second || !(it->second->first > 0 && it->second->second > 0))
            return std::nullopt;
        return it->second;
    }

    // Whether a clip path holds an element some use names.
    bool HoldsUsedContent(const RawSvgElement& e) const {
        if (e.Name != "clipPath" || usedIds_.empty()) return false;
        bool found = false;
        for (const auto& child : e.Children)
            WalkRaw(*child, [&](const RawSvgElement& d) {
                if (const std::string* id = d.Attribute("id")) found = found || usedIds_.count(*id) > 0;
            });
        return found;
    }

    SvgLosses& d_;
    // The ids that uses in the document name, and the size the uses of
    // each give (none when they differ).
    std::set<std::string, std::less<>> usedIds_;
    std::map<std::string, std::optional<std::pair<float, float>>, std::less<>> useSizes_;
    // The marker references each open group passes to its children.
    std::vector<std::array<std::optional<std::string>, 3>> markers_;
    // The font size each open group passes to its children.
    std::vector<std::optional<float>> fontSizes_{std::nullopt};
    std::unordered_map<const RawSvgElement*, SvgTextInherited> textInheritance_;
    std::unordered_map<const RawSvgElement*, SvgFontFace> faces_;
    // Raw elements by id, the first of each, gathered when a clip first
    // needs one.
    std::unordered_map<std::string, const RawSvgElement*> rawIds_;
    std::unordered_map<std::string, const RawSvgElement*> rawFilterIds_;
    bool idsIndexed_ = false;
    const RawSvgElement* root_ = nullptr;
    // Whether the visibility each open group passes on hides.
    std::vector<bool> hidden_;
    float viewportWidth_ = 100, viewportHeight_ = 100;
    std::shared_ptr<const SvgResourceMap> resources_;
    std::shared_ptr<const SvgClipMap> clips_;
    // The clip map being made and the ids of every clip and mask the
    // document has, while the clips and masks are read.
    struct ClipCollection {
        SvgClipMap* Map = nullptr;
        const std::set<std::string>* Authored = nullptr;
    } collecting_;
};

}  // namespace

namespace SvgSceneParser {

SvgSceneParseResult Parse(std::string_view markup, SvgMarkupOrigin origin) {
    SvgSceneParseResult result;
    RawSvgScanReport report;
    const auto root = RawSvgScanner::Scan(markup, &report);
    if (!root) {
        result.Scene = SvgSceneDocument::Empty();
        return result;
    }
    if (report.DepthExceeded) result.Diagnostics.push_back({"svg", "Markup nested deeper than 256 levels was dropped"});
    if (report.AttributeTooLong)
        result.Diagnostics.push_back({"svg", "An attribute value longer than 4 MiB was dropped"});
    if (report.TextTooLong) result.Diagnostics.push_back({"svg", "Text longer than 4 MiB in one element was dropped"});
    SvgSceneStyle initial = SvgSceneStyle::Default();
    if (origin == SvgMarkupOrigin::Foreign) initial.StrokeWidth = 1;
    result.Scene = Parser(result.Diagnostics).Run(*root, initial);
    return result;
}

}  // namespace SvgSceneParser

}  // namespace zamo::svg
