/*
 * Saves the ids, names and locked and visible flags of a scene's nodes apart from the scene, and
 * puts them back onto a scene of the same shape. Capture records each node under its path of child
 * indices; Restore looks nodes up by that path and their kind, and returns a new document rather
 * than changing the one it was given. ToJson and FromJson carry the payload as text between the
 * two. A mismatch in Restore costs only the entry concerned and is reported through the optional
 * diagnostics, whereas malformed JSON throws.
 */
#include "svg/SvgSceneIdentity.h"

#include <map>
#include <set>

#include "core/Errors.h"
#include "core/Json.h"
#include "core/JsonWriter.h"

namespace zamo::svg::SvgSceneIdentity {

namespace {

// Joins the indices with dots: {0, 2, 5} gives "0.2.5", and the root's empty path gives an empty
// key. The separator keeps {1, 2} ("1.2") apart from {12} ("12").
std::string PathKey(const std::vector<int32_t>& path) {
    std::string key;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) key.push_back('.');
        key += std::to_string(path[i]);
    }
    return key;
}

std::string DescribePath(const std::vector<int32_t>& path) { return path.empty() ? "root" : PathKey(path); }

}  // namespace

SvgSceneIdentityPayload Capture(const SvgSceneDocument& document) {
    SvgSceneIdentityPayload payload;
    std::vector<SvgSceneIdentityEntry> entries;
    struct Item {
        const SvgSceneNode* node;
        std::vector<int32_t> path;
    };
    std::vector<Item> stack{{document.Root.get(), {}}};
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const SvgSceneNode& n = *item.node;
        entries.push_back({item.path, n.Kind(), n.NodeId, n.Name, n.Locked, n.Visible});
        const auto& children = *n.Children;
        // The test runs before the decrement, so the unsigned index stops at 0 without wrapping.
        // Pushing from the last child down makes the entries come out in document order, each
        // parent before its children.
        for (size_t i = children.size(); i-- > 0;) {
            auto path = item.path;
            path.push_back(static_cast<int32_t>(i));
            stack.push_back({children[i].get(), std::move(path)});
        }
    }
    payload.NodeIds = std::move(entries);
    return payload;
}

namespace {

// The kind is part of the key, so an entry saved for a Rect at "0.2" does not match a Circle there
// now. The separate path set tells such a changed kind from a path the payload never listed. The
// map points into the payload's entries, so a Lookup must not outlive the payload.
struct Lookup {
    std::map<std::pair<std::string, SvgElementKind>, const SvgSceneIdentityEntry*> byKey;
    std::set<std::string> paths;
};

// Returns the node itself when nothing applies to it, else a changed clone; the input tree is
// shared and stays untouched. `path` is one buffer for the whole recursion, and each level must
// leave it as it found it. `applied` counts the matched nodes.
SvgNodePtr RestoreNode(const SvgNodePtr& node, std::vector<int32_t>& path, const Lookup& lookup, int& applied,
                       std::vector<std::string>* diagnostics) {
    const std::string key = PathKey(path);
    SvgNodePtr current = node;
    const auto found = lookup.byKey.find({key, node->Kind()});
    if (found != lookup.byKey.end()) {
        const SvgSceneIdentityEntry& e = *found->second;
        auto copy = node->Clone();
        copy->NodeId = e.NodeId;
        // A saved entry without a name clears the node's name instead of keeping the current one.
        copy->Name = e.Name.value_or("");
        copy->Locked = e.Locked;
        copy->Visible = e.Visible;
        current = copy;
        ++applied;
    } else if ((path.empty() || lookup.paths.count(key)) && diagnostics) {
        diagnostics->push_back("Object identity at " + DescribePath(path) + " was not restored: the node kind changed");
    }
    if (current->Kind() == SvgElementKind::Group && !current->Children->empty()) {
        std::vector<SvgNodePtr> children;
        const auto& list = *current->Children;
        for (size_t i = 0; i < list.size(); ++i) {
            path.push_back(static_cast<int32_t>(i));
            children.push_back(RestoreNode(list[i], path, lookup, applied, diagnostics));
            path.pop_back();
        }
        // Each group with children is cloned here, even when nothing below it matched; Restore
        // drops such a rebuilt tree if the count stays at 0.
        auto copy = current->Clone();
        copy->Children = MakeList(std::move(children));
        current = copy;
    }
    return current;
}

}  // namespace

SvgScenePtr Restore(const SvgScenePtr& document, const SvgSceneIdentityPayload* payload,
                    std::vector<std::string>* diagnostics) {
    if (!document) throw ArgumentNullError("document");
    // Without entries there is nothing to restore, and the caller gets the same document pointer
    // back, not a copy.
    if (!payload || !payload->NodeIds || payload->NodeIds->empty()) return document;
    if (payload->SchemaVersion > 1) {
        if (diagnostics)
            diagnostics->push_back("Scene identity schema " + std::to_string(payload->SchemaVersion) +
                                   " is newer than this build supports; object identity was reset");
        return document;
    }
    Lookup lookup;
    std::set<Guid> taken;
    for (const auto& e : *payload->NodeIds) {
        // An entry without a path cannot be placed; it is skipped.
        const std::vector<int32_t> path = e.Path.value_or(std::vector<int32_t>{});
        // Node ids must stay unique in the scene, so the first entry to use an id keeps it and
        // later ones are dropped. This runs before the path check, so an entry without a path
        // still claims its id.
        if (!taken.insert(e.NodeId).second) {
            if (diagnostics)
                diagnostics->push_back("Object identity at " + DescribePath(path) +
                                       " was not restored: the identity is a duplicate");
            continue;
        }
        if (!e.Path) continue;
        const std::string key = PathKey(path);
        // If two entries with different ids share path and kind, the later one wins.
        lookup.byKey[{key, e.Kind}] = &e;
        lookup.paths.insert(key);
    }
    int applied = 0;
    std::vector<int32_t> path;
    SvgNodePtr root = RestoreNode(document->Root, path, lookup, applied, diagnostics);
    if (applied == 0) return document;
    auto copy = std::make_shared<SvgSceneDocument>(*document);
    // RestoreNode hands back the root or a clone of it, so its type is unchanged and the cast
    // holds.
    copy->Root = std::static_pointer_cast<const SvgGroupSceneNode>(root);
    return copy;
}

std::string ToJson(const SvgSceneIdentityPayload& payload) {
    JsonWriter w;
    w.StartObject().Key("schema_version").Int(payload.SchemaVersion).Key("node_ids");
    if (!payload.NodeIds) {
        w.Null();
    } else {
        w.StartArray();
        for (const auto& e : *payload.NodeIds) {
            w.StartObject().Key("path");
            if (e.Path) {
                w.StartArray();
                for (int32_t i : *e.Path) w.Int(i);
                w.EndArray();
            } else {
                w.Null();
            }
            w.Key("kind").Int(static_cast<int>(e.Kind));
            w.Key("node_id").String(e.NodeId.ToString());
            w.Key("name");
            if (e.Name)
                w.String(*e.Name);
            else
                w.Null();
            w.Key("locked").Bool(e.Locked).Key("visible").Bool(e.Visible).EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    return w.Take();
}

namespace {

[[noreturn]] void WrongType(const char* member) {
    throw JsonError(std::string("The JSON value of '") + member + "' has the wrong type.");
}

// A missing or null member reads as 0, while another type, or a number TryGetInt32 cannot give,
// throws.
int32_t ReadInt(const JsonValue* v, const char* member) {
    if (!v || v->IsNull()) return 0;
    if (v->Kind() != JsonKind::Number) WrongType(member);
    const auto i = v->TryGetInt32();
    if (!i) WrongType(member);
    return *i;
}

// Unlike in ReadInt, only a missing member takes the default here; an explicit null is of the
// wrong type and throws.
bool ReadBool(const JsonValue* v, const char* member) {
    if (!v) return false;
    if (v->Kind() != JsonKind::Bool) WrongType(member);
    return v->GetBool();
}

}  // namespace

SvgSceneIdentityPayload FromJson(std::string_view json) {
    const JsonValue root = ParseJson(json);
    SvgSceneIdentityPayload payload;
    // Clears the list so that a missing or null "node_ids" ends up as no list, which ToJson writes
    // back as null, while an empty array stays an empty list.
    payload.NodeIds.reset();
    if (root.Kind() != JsonKind::Object) throw JsonError("The identity JSON is not an object.");
    // A missing version reads as 0, which passes the check for newer schemas in Restore.
    payload.SchemaVersion = ReadInt(root.Find("schema_version"), "schema_version");
    const JsonValue* ids = root.Find("node_ids");
    if (ids && !ids->IsNull()) {
        if (ids->Kind() != JsonKind::Array) WrongType("node_ids");
        std::vector<SvgSceneIdentityEntry> entries;
        for (const auto& item : ids->Items()) {
            if (item.Kind() != JsonKind::Object) WrongType("node_ids");
            SvgSceneIdentityEntry e;
            if (const JsonValue* p = item.Find("path"); p && !p->IsNull()) {
                if (p->Kind() != JsonKind::Array) WrongType("path");
                std::vector<int32_t> path;
                for (const auto& i : p->Items()) path.push_back(ReadInt(&i, "path"));
                e.Path = std::move(path);
            }
            // The number is not checked against the known kinds; one that no node has simply finds
            // no match in Restore.
            e.Kind = static_cast<SvgElementKind>(ReadInt(item.Find("kind"), "kind"));
            if (const JsonValue* id = item.Find("node_id"); id && !id->IsNull()) {
                if (id->Kind() != JsonKind::String) WrongType("node_id");
                const auto guid = Guid::Parse(id->GetString());
                if (!guid) WrongType("node_id");
                e.NodeId = *guid;
            }
            if (const JsonValue* name = item.Find("name"); name && !name->IsNull()) {
                if (name->Kind() != JsonKind::String) WrongType("name");
                e.Name = name->GetString();
            }
            e.Locked = ReadBool(item.Find("locked"), "locked");
            // An entry without "visible" reads as false, so restoring it makes the matched node
            // invisible.
            e.Visible = ReadBool(item.Find("visible"), "visible");
            entries.push_back(std::move(e));
        }
        payload.NodeIds = std::move(entries);
    }
    return payload;
}

}  // namespace zamo::svg::SvgSceneIdentity
