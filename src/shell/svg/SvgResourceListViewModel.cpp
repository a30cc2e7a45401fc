/*
 * Lists the gradients, patterns and markers of the open scene and finds the users of one, renames
 * it or deletes it. Scenes are not changed in place: a rename or delete builds a new document that
 * shares the untouched parts with the old one and passes it to ApplyEdit. That method is the
 * single way into the session, and it also refreshes the canvas and the list. A rename has to move
 * the map key, the id attribute and the references together, while a delete goes ahead only when
 * the user search comes back empty.
 */
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/i18n/I18nService.h"

#include <algorithm>

#include "engine/SvgEditSession.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"

namespace zamo {

namespace {

// For two spaces, "a b" and one space, first is 2 and the last kept position is 4, so 3 characters
// remain and the inner space survives. Text of blanks alone returns early, because substr would
// throw on npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

bool NamesId(const svg::SvgPaint& paint, const std::string& id) {
    return paint.IsResourceBacked() && paint.ResourceId == id;
}

// The paint with the new id when it names the old one; the same otherwise.
bool RemapPaint(svg::SvgPaint& paint, const std::string& oldId, const std::string& newId) {
    if (!NamesId(paint, oldId)) return false;
    paint.ResourceId = newId;
    return true;
}

// Both slots are remapped before the results are combined. Writing the calls inside the || would
// skip the stroke whenever the fill matched.
bool RemapStyle(svg::SvgSceneStyle& style, const std::string& oldId, const std::string& newId) {
    const bool fill = RemapPaint(style.Fill, oldId, newId);
    const bool stroke = RemapPaint(style.Stroke, oldId, newId);
    return fill || stroke;
}

// An empty reference compares unequal to any string, so an unset marker stays unset.
bool RemapReference(std::optional<std::string>& reference, const std::string& oldId, const std::string& newId) {
    if (reference != oldId) return false;
    reference = newId;
    return true;
}

// Bytes from 0x80 up are accepted so that UTF-8 letters pass. The parameter is unsigned because
// such bytes can be negative in a plain char and would then fail the comparison.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

constexpr std::string_view NoSession = "Open an object in SVG edit mode to manage resources";

}  // namespace

SvgResourceListViewModel::SvgResourceListViewModel(EditorContext& context, SvgEditViewModel& svg)
    : SvgModePanel(context, svg, [this] { ReloadSvgResourceList(); }) {}

SvgResourceListViewModel::~SvgResourceListViewModel() = default;

#define ZAMO_COMMAND_OWNER SvgResourceListViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_RESOURCE_LIST_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void SvgResourceListViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // Computed from the rows, hence the named dependency on SvgResources.
    registry.AddComputed("HasSvgResources", [this] { return V(HasSvgResources()); }, {"SvgResources"});
}

// An empty result marks a resource that this panel does not manage; the list leaves it out and
// DeleteSvgResource refuses it.
std::string SvgResourceListViewModel::ManagedResourceKind(const svg::SvgPaintResource& resource) {
    if (resource.ElementKind == "linearGradient" || resource.ElementKind == "radialGradient") return "gradient";
    if (resource.ElementKind == "pattern") return "pattern";
    if (resource.ElementKind == "marker") return "marker";
    return {};
}

// The first character has the stricter rule: "grad-1" passes, while "1grad" and "-grad" fail. The
// empty test must come first, since id[0] is read right after it.
bool SvgResourceListViewModel::IsValidResourceId(std::string_view id) {
    if (id.empty() || !IsNameStart(static_cast<unsigned char>(id[0]))) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

void SvgResourceListViewModel::ReloadSvgResourceList() {
    std::vector<SvgResourceRow> rows;
    const auto session = svg_.ActiveSvgSession();
    if (session && session->Scene()) {
        for (const auto& [id, resource] : *session->Scene()->Resources) {
            const std::string kind = ManagedResourceKind(resource);
            if (kind.empty()) continue;
            const std::string* label = resource.Attributes->Find("label");
            rows.push_back({kind, id, label ? *label : std::string()});
        }
        // Sorting by id makes the row order independent of the order in which the resource map is
        // walked.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    }
    // Assigned only when a row differs, so a reload that finds the same resources leaves the bound
    // list alone.
    if (rows != SvgResources()) SetSvgResources(std::move(rows));
    OnPropertyChanged("HasSvgResources");
}

void SvgResourceListViewModel::RenameSelectedSvgResource() {
    if (!SelectedSvgResource()) {
        SetStatusMessage("Select a resource to rename");
        return;
    }
    if (!RenameSvgResource(SelectedSvgResource()->Id, SvgResourceNewId())) return;
    // The selection is a copy of a row and still carries the old id. It is cleared, then set from
    // the rebuilt list using the same trimming as the rename, and it stays empty if no row has the
    // new id.
    SetSelectedSvgResource(std::nullopt);
    const std::string wanted = Trimmed(SvgResourceNewId());
    for (const SvgResourceRow& row : SvgResources())
        if (row.Id == wanted) {
            SetSelectedSvgResource(row);
            break;
        }
}

void SvgResourceListViewModel::DeleteSelectedSvgResource() {
    if (!SelectedSvgResource()) {
        SetStatusMessage("Select a resource to delete");
        return;
    }
    DeleteSvgResource(SelectedSvgResource()->Id);
}

void SvgResourceListViewModel::FindSelectedSvgResourceUsers() {
    if (!SelectedSvgResource()) {
        SetStatusMessage("Select a resource to find its users");
        return;
    }
    FindSvgResourceUsers(SelectedSvgResource()->Id);
}

// Publishes the users for the panel as well as returning them, so a delete refreshes the displayed
// list too. An empty id clears that list and leaves the status as it was.
std::vector<std::string> SvgResourceListViewModel::FindSvgResourceUsers(const std::string& id) {
    std::vector<std::string> users;
    if (id.empty()) {
        SetSvgResourceUsers(std::make_shared<const std::vector<std::string>>());
        return users;
    }
    const auto session = svg_.ActiveSvgSession();
    if (session && session->Scene()) {
        std::set<std::string> seen;
        CollectResourceUsers(*session->Scene()->Root, id, users, seen);
    }
    SetSvgResourceUsers(std::make_shared<const std::vector<std::string>>(users));
    SetStatusMessage(users.empty() ? I18n::T("Code.Status.Resource0IsNotReferencedByAnyObject", id)
                                   : I18n::T("Code.Status.Resource0IsUsedBy1ObjectS2", id, std::to_string(users.size()),
                                             Joined(users)));
    return users;
}

void SvgResourceListViewModel::CollectResourceUsers(const svg::SvgSceneNode& root, const std::string& id,
                                                    std::vector<std::string>& users, std::set<std::string>& seen) {
    svg::SvgSceneDocument::Visit(root, [&](const svg::SvgSceneNode& node) {
        // An object can refer to the resource through its fill, its stroke or one of three marker
        // slots. Text needs the extra loop below, because a run may carry a style of its own.
        bool uses = NamesId(node.Style.Fill, id) || NamesId(node.Style.Stroke, id) || node.MarkerStartId == id ||
                    node.MarkerMidId == id || node.MarkerEndId == id;
        if (const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(&node))
            for (const svg::SvgTextRun& run : *text->Runs)
                uses = uses || (run.Style && (NamesId(run.Style->Fill, id) || NamesId(run.Style->Stroke, id)));
        if (!uses) return;
        std::string description = DescribeResourceUser(node);
        // The vector keeps the order of the visit; the set only tells whether a description has
        // been listed before.
        if (seen.insert(description).second) users.push_back(std::move(description));
    });
}

// An id is preferred to a name: kind "rect" with id "box" gives Rect #box, and without an id the
// name "Box" is added in quotes.
std::string SvgResourceListViewModel::DescribeResourceUser(const svg::SvgSceneNode& node) {
    std::string text = SvgKindName(node.Kind());
    // Plain ASCII arithmetic, 'r' becoming 'R'. It relies on the kind name being non-empty and
    // starting with a lower-case letter.
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (node.SvgId && !node.SvgId->empty())
        text += " #" + *node.SvgId;
    else if (!node.Name.empty())
        text += " \"" + node.Name + "\"";
    return text;
}

// Returns the very same pointer when nothing in the subtree names the old id, and otherwise a
// clone with the changes. The caller one level up compares pointers to learn whether it must be
// cloned too, so only the path from the root to a changed node is copied.
svg::SvgNodePtr SvgResourceListViewModel::RemapResourceReferences(const svg::SvgNodePtr& node, const std::string& oldId,
                                                                  const std::string& newId) {
    std::shared_ptr<svg::SvgSceneNode> copy;
    // Clones at the first change and hands back that clone afterwards, so style, markers, runs and
    // children all land in one copy.
    auto edit = [&]() -> svg::SvgSceneNode& {
        if (!copy) copy = node->Clone();
        return *copy;
    };
    svg::SvgSceneStyle style = node->Style;
    if (RemapStyle(style, oldId, newId)) edit().Style = style;
    std::optional<std::string> start = node->MarkerStartId, mid = node->MarkerMidId, end = node->MarkerEndId;
    // Three separate results, so that one match does not keep the other markers from being
    // remapped.
    const bool s = RemapReference(start, oldId, newId), m = RemapReference(mid, oldId, newId),
               e = RemapReference(end, oldId, newId);
    if (s || m || e) {
        edit().MarkerStartId = start;
        edit().MarkerMidId = mid;
        edit().MarkerEndId = end;
    }
    if (const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(node.get())) {
        std::vector<svg::SvgTextRun> runs = *text->Runs;
        bool anyRun = false;
        for (svg::SvgTextRun& run : runs)
            if (run.Style && RemapStyle(*run.Style, oldId, newId)) anyRun = true;
        // The cast holds because the clone has the type of the node, which the dynamic_cast above
        // has shown to be text.
        if (anyRun) static_cast<svg::SvgTextSceneNode&>(edit()).Runs = svg::MakeList(std::move(runs));
    }
    std::vector<svg::SvgNodePtr> children;
    bool anyChild = false;
    children.reserve(node->Children->size());
    for (const svg::SvgNodePtr& child : *node->Children) {
        children.push_back(RemapResourceReferences(child, oldId, newId));
        // A different pointer means that the child or something below it changed.
        anyChild = anyChild || children.back() != child;
    }
    if (anyChild) edit().Children = svg::MakeList(std::move(children));
    return copy ? svg::SvgNodePtr(copy) : node;
}

bool SvgResourceListViewModel::RenameSvgResource(const std::string& id, const std::string& typedId) {
    const auto session = svg_.ActiveSvgSession();
    if (!session || !session->Scene()) {
        SetStatusMessage(std::string(NoSession));
        return false;
    }
    const svg::SvgScenePtr scene = session->Scene();
    const std::string newId = Trimmed(typedId);
    if (newId.empty()) {
        SetStatusMessage("Resource id cannot be empty");
        return false;
    }
    const svg::SvgPaintResource* resource = scene->Resources->Find(id);
    if (!resource) {
        SetStatusMessage(I18n::T("Code.Status.NoResource0InThisDocument", id));
        return false;
    }
    // Tested before the validity check, so keeping an id that the document already has succeeds
    // even if the rules below would turn it down. No edit is recorded.
    if (newId == id) return true;
    // The id is written into an attribute and into url(#…) references.
    if (!IsValidResourceId(newId)) {
        SetStatusMessage(I18n::T("Code.Status.0IsNotAValidIdUseLettersDigitsAndStartingWithALe", newId));
        return false;
    }
    // Resources, clips and scene objects are checked together, because a reference gives only the
    // id and two holders of it would be ambiguous.
    bool taken = scene->Resources->Contains(newId) || scene->Clips->Contains(newId);
    scene->Visit([&](const svg::SvgSceneNode& node) { taken = taken || node.SvgId == newId; });
    if (taken) {
        SetStatusMessage(I18n::T("Code.Status.AResource0AlreadyExists", newId));
        return false;
    }
    auto resources = std::make_shared<svg::SvgResourceMap>();
    const std::string oldReference = "#" + id;
    for (const auto& [key, entry] : *scene->Resources) {
        svg::SvgPaintResource next = entry;
        if (key == id) {
            // The attribute map is shared with the old scene through its pointer, so it is copied
            // before the id is written.
            auto attributes = std::make_shared<svg::AttributeMap>(*entry.Attributes);
            attributes->Set("id", newId);
            next.Id = newId;
            next.Attributes = attributes;
        }
        // A gradient that takes its stops from the renamed one keeps them.
        for (const char* name : {"href", "xlink:href"}) {
            // Looks in next rather than entry, so a second change to the same resource builds on
            // the first instead of dropping it.
            const std::string* href = next.Attributes->Find(name);
            // The whole value must match. When "a" becomes "b", "#a" turns into "#b" but "#ab" is
            // left alone.
            if (href && *href == oldReference) {
                auto attributes = std::make_shared<svg::AttributeMap>(*next.Attributes);
                attributes->Set(name, "#" + newId);
                next.Attributes = attributes;
            }
        }
        resources->Set(key == id ? newId : key, std::move(next));
    }
    // Copies the document object only; whatever is not replaced in the next lines stays shared
    // with the old scene.
    auto renamed = std::make_shared<svg::SvgSceneDocument>(*scene);
    renamed->Resources = resources;
    // The cast back to a group is valid because the remap returns either the root itself or a
    // clone of it.
    renamed->Root =
        std::static_pointer_cast<const svg::SvgGroupSceneNode>(RemapResourceReferences(scene->Root, id, newId));
    if (!ApplyEdit(*session, renamed, "Rename resource to '" + newId + "'")) return false;
    SetStatusMessage(I18n::T("Code.Status.RenamedResource0To1", id, newId));
    return true;
}

bool SvgResourceListViewModel::DeleteSvgResource(const std::string& id) {
    const auto session = svg_.ActiveSvgSession();
    if (!session || !session->Scene()) {
        SetStatusMessage(std::string(NoSession));
        return false;
    }
    const svg::SvgScenePtr scene = session->Scene();
    const svg::SvgPaintResource* resource = scene->Resources->Find(id);
    if (!resource || ManagedResourceKind(*resource).empty()) {
        SetStatusMessage(I18n::T("Code.Status.NoManagedResource0InThisDocument", id));
        return false;
    }
    // The search sets its own status, which the refusal or the success message below then
    // replaces.
    const std::vector<std::string> users = FindSvgResourceUsers(id);
    if (!users.empty()) {
        SetStatusMessage(
            I18n::T("Code.Status.CannotDelete0UsedBy1ObjectS2", id, std::to_string(users.size()), Joined(users)));
        return false;
    }
    auto resources = std::make_shared<svg::SvgResourceMap>();
    for (const auto& [key, entry] : *scene->Resources)
        if (key != id) resources->Set(key, entry);
    auto next = std::make_shared<svg::SvgSceneDocument>(*scene);
    next->Resources = resources;
    if (!ApplyEdit(*session, next, "Delete resource '" + id + "'")) return false;
    SetStatusMessage(I18n::T("Code.Status.DeletedUnusedResource0", id));
    return true;
}

// Returns true only when the session has taken the new scene, so callers write their success
// message after it.
bool SvgResourceListViewModel::ApplyEdit(SvgEditSession& session, const svg::SvgScenePtr& next,
                                         const std::string& label) {
    // A refused replacement is reported, not passed off as done.
    if (!session.ReplaceScene(next, label)) {
        // The list is read again here too, so that it shows what the session still holds.
        ReloadSvgResourceList();
        SetStatusMessage("Nothing changed");
        return false;
    }
    // By now the session holds the new scene, so the canvas, the edit notice and the rebuilt rows
    // all work from the same state.
    PreviewSvgSessionOnCanvas(Context(), session);
    SessionEdited();
    ReloadSvgResourceList();
    return true;
}

}  // namespace zamo
