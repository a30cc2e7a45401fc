/*
 * Keeps a text copy of the open SVG edit session and turns edited text back into a scene.
 * RefreshSvgSource pulls markup from the session, and ApplySvgSource pushes it back through
 * parsing, identity restore, a geometry check and a check on outside references before the session
 * changes. Both directions share sourceVersion_, the session revision the text stands for: when it
 * equals the session's revision, a refresh leaves the text alone. Results and refusals are
 * reported through SvgSourceDiagnostics, so a message has to be set after any refresh that could
 * overwrite it. The free functions at the top gather the outside references for that check.
 */
#include "shell/svg/SvgSourceViewModel.h"

#include <cmath>
#include <exception>
#include <set>

#include "engine/SvgEditSession.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "svg/SvgMarkupText.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneIdentity.h"
#include "svg/SvgSceneParser.h"

namespace zamo {

namespace {

// Folds ASCII letters only; the bytes of multi-byte UTF-8 characters pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

// A reference that stays inside the markup: a fragment of this document or
// embedded data. Anything else (a file, an address, an escaped form the
// check cannot read) points outside.
bool IsInsideReference(std::string_view value) {
    const std::string_view v = Trim(value);
    if (v.empty() || v.front() == '#') return true;
    constexpr std::string_view data = "data:";
    // Too short to hold the prefix; this also keeps v[i] in range in the loop below.
    if (v.size() < data.size()) return false;
    for (size_t i = 0; i < data.size(); ++i)
        if (Lower(v[i]) != data[i]) return false;
    return true;
}

// The outside references of one attribute value: the value itself for an
// href, and every url(...) target anywhere in it.
void CollectValueReferences(std::string_view name, std::string_view value, std::set<std::string>& references) {
    // The suffix test takes in prefixed names such as xlink:href. The value is stored trimmed, so
    // spellings that differ only in outer blanks give one entry.
    if ((name == "href" || name.ends_with(":href")) && !IsInsideReference(value)) references.emplace(Trim(value));
    // One value may hold several targets, so the search goes on just after each "url(".
    for (size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at + 4)) {
        const size_t close = value.find(')', at);
        std::string_view target =
            value.substr(at + 4, close == std::string_view::npos ? std::string_view::npos : close - at - 4);
        target = Trim(target);
        // Quotes come off before the test, or a quoted "#a" would not start with "#" and would
        // pass for an outside file.
        if (!target.empty() && (target.front() == '\'' || target.front() == '"')) target.remove_prefix(1);
        if (!target.empty() && (target.back() == '\'' || target.back() == '"')) target.remove_suffix(1);
        if (!IsInsideReference(target)) references.emplace(Trim(target));
    }
}

// Every attribute of markup kept as text (the content of a gradient, a
// pattern, a filter's primitives): href and url() values alike.
void CollectMarkupReferences(std::string_view markup, std::set<std::string>& references) {
    // Works outwards from an equals sign: back over blanks to the name, forward over blanks to the
    // quoted value. In x href = "a.png" the name is href and the value is a.png.
    size_t i = 0;
    while ((i = markup.find('=', i)) != std::string_view::npos) {
        size_t nameEnd = i;
        while (nameEnd > 0 && (markup[nameEnd - 1] == ' ' || markup[nameEnd - 1] == '\t' ||
                               markup[nameEnd - 1] == '\n' || markup[nameEnd - 1] == '\r'))
            --nameEnd;
        size_t nameStart = nameEnd;
        while (nameStart > 0 && markup[nameStart - 1] != ' ' && markup[nameStart - 1] != '\t' &&
               markup[nameStart - 1] != '\n' && markup[nameStart - 1] != '\r' && markup[nameStart - 1] != '<' &&
               markup[nameStart - 1] != '"' && markup[nameStart - 1] != '\'')
            --nameStart;
        size_t open = i + 1;
        while (open < markup.size() &&
               (markup[open] == ' ' || markup[open] == '\t' || markup[open] == '\n' || markup[open] == '\r'))
            ++open;
        if (open >= markup.size() || (markup[open] != '"' && markup[open] != '\'')) {
            ++i;
            continue;
        }
        const size_t close = markup.find(markup[open], open + 1);
        if (close == std::string_view::npos) break;
        CollectValueReferences(markup.substr(nameStart, nameEnd - nameStart), markup.substr(open + 1, close - open - 1),
                               references);
        // Going on after the closing quote keeps an equals sign inside the value, as in a.png?x=1,
        // from being read as another attribute.
        i = close + 1;
    }
}

// Images and uses hold their target in a field of their own, so those are read by type; the
// attributes kept as written are searched whatever the node type.
void CollectNodeReferences(const svg::SvgSceneNode& node, std::set<std::string>& references) {
    if (const auto* image = dynamic_cast<const svg::SvgImageSceneNode*>(&node)) {
        if (!IsInsideReference(image->Href)) references.insert(image->Href);
    } else if (const auto* use = dynamic_cast<const svg::SvgUseSceneNode*>(&node)) {
        if (use->ExternalHref && !use->ExternalHref->empty()) references.insert(*use->ExternalHref);
    }
    if (node.ExtraAttributes)
        for (const auto& [name, value] : *node.ExtraAttributes) CollectValueReferences(name, value, references);
}

// The outside references of a scene: image files, external use targets, and
// any href or url() in the definitions (a filter's feImage, a pattern's or
// gradient's link) or in attributes the scene keeps as they were written.
std::set<std::string> OutsideReferences(const svg::SvgSceneDocument& scene) {
    // A set holds a repeated reference once and in sorted order, so ApplySvgSource names the first
    // unknown one in that order.
    std::set<std::string> references;
    scene.Visit([&](const svg::SvgSceneNode& node) { CollectNodeReferences(node, references); });
    for (const auto& [id, resource] : *scene.Resources) {
        for (const auto& [name, value] : *resource.Attributes) CollectValueReferences(name, value, references);
        for (const std::string& markup : *resource.ChildMarkup) CollectMarkupReferences(markup, references);
    }
    // Clip shapes hang off the clip table, so each is walked as its own small tree with the same
    // collector.
    for (const auto& [id, clip] : *scene.Clips)
        for (const svg::SvgNodePtr& shape : *clip.Shapes)
            svg::SvgSceneDocument::Visit(
                *shape, [&](const svg::SvgSceneNode& node) { CollectNodeReferences(node, references); });
    return references;
}

}  // namespace

SvgSourceViewModel::SvgSourceViewModel(EditorContext& context, SvgEditViewModel& svg)
    : SvgModePanel(context, svg, [this] { RefreshSvgSource(); }) {}

SvgSourceViewModel::~SvgSourceViewModel() = default;

#define ZAMO_COMMAND_OWNER SvgSourceViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_SOURCE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void SvgSourceViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("SvgSourceAvailable", [this] { return V(SvgSourceAvailable()); });
    registry.AddComputed("SvgCanLocateSelectedNode", [this] { return V(SvgCanLocateSelectedNode()); });
    // The summary has two inputs: the text is named here, while a change of the search raises the
    // property through OnSvgSourceSearchChanged.
    registry.AddComputed("SvgSourceSearchSummary", [this] { return V(SvgSourceSearchSummary()); }, {"SvgSourceText"});
}

bool SvgSourceViewModel::SvgSourceAvailable() const { return svg_.ActiveSvgSession() != nullptr; }

bool SvgSourceViewModel::SvgCanLocateSelectedNode() const {
    const auto session = svg_.ActiveSvgSession();
    return session && session->Scene() && !session->SelectedObjects().empty();
}

std::string SvgSourceViewModel::SvgSourceSearchSummary() const {
    const std::string_view query = Trim(SvgSourceSearch());
    if (query.empty()) return {};
    const int32_t count = CountSvgSourceMatches(SvgSourceText(), query);
    return count == 1 ? std::string("1 match") : std::to_string(count) + " matches";
}

// Serves both the search summary and line numbers, where the query is a newline; for that reason
// it does not trim the query itself.
int32_t SvgSourceViewModel::CountSvgSourceMatches(std::string_view text, std::string_view query) {
    // The empty-query test has to come before query[0] is read, and it also rules out a match that
    // would not advance i.
    if (text.empty() || query.empty() || query.size() > text.size()) return 0;
    // One pass; the inner compare stops at the first differing byte.
    int32_t count = 0;
    const char first = Lower(query[0]);
    for (size_t i = 0; i + query.size() <= text.size();) {
        if (Lower(text[i]) == first) {
            size_t k = 1;
            while (k < query.size() && Lower(text[i + k]) == Lower(query[k])) ++k;
            if (k == query.size()) {
                ++count;
                // Jumping over the whole match keeps matches apart: "aa" in "aaaa" counts 2, not
                // 3.
                i += query.size();
                continue;
            }
        }
        ++i;
    }
    return count;
}

std::string SvgSourceViewModel::SvgSourceTagName(svg::SvgElementKind kind) {
    return kind == svg::SvgElementKind::Group ? std::string("g") : SvgKindName(kind);
}

// A node with an id is found only by that id, with no fallback to the tag. Without an id, its tag
// has to occur exactly once, since nothing else here tells it from its siblings.
int64_t SvgSourceViewModel::FindSvgSourceAnchor(std::string_view text, const svg::SvgSceneNode* node) {
    if (text.empty() || !node) return -1;
    if (node->SvgId && !node->SvgId->empty()) {
        // The attribute as the writer spells it, and only as a whole
        // attribute: data-id="x" or xml:id="x" are other attributes.
        std::string needle = "id=\"";
        svg::AppendEscaped(needle, *node->SvgId, true);
        needle += '"';
        for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
            const char before = at > 0 ? text[at - 1] : '\0';
            if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
            const size_t open = text.rfind('<', at);
            return open == std::string_view::npos ? -1 : static_cast<int64_t>(open);
        }
        return -1;
    }
    const std::string tag = "<" + SvgSourceTagName(node->Kind());
    const size_t first = text.find(tag);
    // The tag is matched as a prefix, so "<g" also hits "<glyph". A second hit gives -1 rather
    // than a guess.
    if (first == std::string_view::npos || text.find(tag, first + 1) != std::string_view::npos) return -1;
    return static_cast<int64_t>(first);
}

void SvgSourceViewModel::RefreshSvgSource() {
    // Both are announced on every call, even when the text stays, because they depend on the
    // session and its selection and not only on the revision.
    OnPropertyChanged("SvgSourceAvailable");
    OnPropertyChanged("SvgCanLocateSelectedNode");
    const auto session = svg_.ActiveSvgSession();
    if (!session) {
        SetSvgSourceText({});
        SetSvgSourceDiagnostics({});
        sourceVersion_ = -1;
        return;
    }
    // Leaves both text and diagnostics untouched, which is what keeps typed markup in place after
    // an apply.
    if (session->Revision() == sourceVersion_) return;
    sourceVersion_ = session->Revision();
    SetSvgSourceText(session->BuildSvg());
    std::string diagnostics;
    for (const std::string& line : session->Diagnostics()) diagnostics += (diagnostics.empty() ? "" : "\n") + line;
    SetSvgSourceDiagnostics(diagnostics);
}

// Dropping the remembered revision first forces the rebuild that RefreshSvgSource would otherwise
// skip, so typed text is replaced while a session is open.
void SvgSourceViewModel::ResetSvgSource() {
    sourceVersion_ = -1;
    RefreshSvgSource();
}

void SvgSourceViewModel::ToggleSvgSourceEditing() {
    if (!SvgSourceEditing()) {
        SetSvgSourceEditing(true);
        SetSvgSourceDiagnostics("Editing source; Apply parses it, invalid markup is refused");
        return;
    }
    SetSvgSourceEditing(false);
    // The reset writes its own diagnostics, so the cancel message has to follow it.
    ResetSvgSource();
    SetSvgSourceDiagnostics("Edit cancelled; source reloaded from the object");
}

// The checks come before ReplaceScene, so refused source leaves the session as it was. Editing
// mode is not changed here, whatever the outcome.
void SvgSourceViewModel::ApplySvgSource() {
    const auto session = svg_.ActiveSvgSession();
    if (!session) {
        SetSvgSourceDiagnostics("Open an SVG object before applying source");
        return;
    }
    if (!session->Scene()) {
        SetSvgSourceDiagnostics(
            "This object is a single path, which the path tools edit directly; the source editor applies to grouped "
            "or multi-element objects");
        return;
    }
    const std::string& text = SvgSourceText();
    if (IsBlank(text)) {
        SetSvgSourceDiagnostics("Source is empty; the object was left unchanged");
        return;
    }
    // The limit counts bytes, not characters, and text of exactly 12582912 bytes still passes.
    if (text.size() > SvgSourceMaxBytes) {
        SetSvgSourceDiagnostics("Source is larger than 12 MiB; the object was left unchanged");
        return;
    }
    try {
        const svg::SvgScenePtr current = session->Scene();
        svg::SvgSceneParseResult parsed = svg::SvgSceneParser::Parse(text);
        if (!parsed.Scene) throw std::invalid_argument("The markup could not be read");
        // Objects at the same place in the tree keep their identity (and
        // with it the selection, names, locks and collapsed groups).
        const svg::SvgSceneIdentityPayload identity = svg::SvgSceneIdentity::Capture(*current);
        const svg::SvgScenePtr scene = svg::SvgSceneIdentity::Restore(parsed.Scene, &identity, nullptr);
        const svg::SvgBounds bounds = svg::SvgSceneGeometry::GetBounds(*scene);
        const float width = bounds.MaxX - bounds.MinX, height = bounds.MaxY - bounds.MinY;
        auto positive = [](float extent) { return std::isnan(extent) || extent > 0; };
        if (scene->Root->Children->empty() || (!positive(width) && !positive(height))) {
            SetSvgSourceDiagnostics("Source contains no drawable geometry; the object was left unchanged");
            return;
        }
        // Only references the object already had may point outside it: typed
        // markup never makes the editor read a file or an address.
        const std::set<std::string> known = OutsideReferences(*current);
        for (const std::string& reference : OutsideReferences(*scene))
            if (!known.count(reference)) {
                SetSvgSourceDiagnostics("Source refers to '" + reference +
                                        "' outside the object; only embedded data: images can be added here");
                return;
            }
        if (!session->ReplaceScene(scene, "Edit SVG source")) {
            // The text may differ in layout while the scene is equal; recording the revision keeps
            // the typed form on the next refresh.
            sourceVersion_ = session->Revision();
            SetSvgSourceDiagnostics("Source is unchanged");
            return;
        }
        // Ids of objects the new markup no longer has leave the selection.
        session->SetSelectedObjects(session->SelectedObjects());
        PreviewSvgSessionOnCanvas(Context(), *session);
        // Set before the panels refresh, so the text stays as typed.
        sourceVersion_ = session->Revision();
        SessionEdited();
        // What the parser reports does not stop the apply; two entries give "Applied", a middle
        // dot and "2 construct(s) not represented".
        SetSvgSourceDiagnostics(parsed.Diagnostics.empty()
                                    ? std::string("Applied")
                                    : "Applied \xC2\xB7 " + std::to_string(parsed.Diagnostics.size()) +
                                          " construct(s) not represented");
    } catch (const std::exception& error) {
        SetSvgSourceDiagnostics(error.what());
    }
}

// Searches the text in the panel, so typed but unapplied markup is searched as it stands while the
// revision is unchanged.
void SvgSourceViewModel::LocateSvgSourceNode() {
    const auto session = svg_.ActiveSvgSession();
    if (!session || !session->Scene() || session->SelectedObjects().empty()) {
        SetSvgSourceDiagnostics("Select an object in the tree first");
        return;
    }
    const svg::SvgNodePtr node = session->Scene()->FindNode(session->SelectedObjects().front());
    if (!node) {
        SetSvgSourceDiagnostics("The selected object is no longer in the source");
        return;
    }
    // Brings the text up to the session's revision before an offset is taken from it. It may also
    // rewrite the diagnostics, so the messages below come after it.
    RefreshSvgSource();
    const std::string& text = SvgSourceText();
    const int64_t offset = FindSvgSourceAnchor(text, node.get());
    if (offset < 0) {
        SetSvgSourceDiagnostics("Could not locate the selected object in the source");
        return;
    }
    const int32_t line = CountSvgSourceMatches(std::string_view(text).substr(0, static_cast<size_t>(offset)), "\n") + 1;
    if (SvgSourceLocateRequested) SvgSourceLocateRequested(offset, line);
    SetSvgSourceDiagnostics("Located object at line " + std::to_string(line));
}

}  // namespace zamo
