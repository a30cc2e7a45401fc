#pragma once

// What every section of the SVG inspector edits: the open scene session of
// the SVG edit mode and its one selected object, and the steps after an
// edit (the preview, then the refresh of everything that shows the session).

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgScene.h"

namespace zamo {

class EditorContext;
class ISvgEditing;
class SvgEditSession;

class SvgInspectorSelection {
public:
    // `reloadInspector` reads the selection into every section again.
    SvgInspectorSelection(EditorContext& context, std::function<void()> reloadInspector);

    ISvgEditing& Editing() const;
    // The open scene session and its one selected node, when there is one.
    std::shared_ptr<SvgEditSession> SceneSession() const;
    svg::SvgNodePtr SingleNode() const;
    void Preview(SvgEditSession& session) const;
    // The one call every session edit makes afterwards: the edit mode's own
    // refresh reloads the inspector.
    void NotifyEdited() const;
    // Commits a whole new scene under a label: preview, then the refresh.
    void CommitScene(SvgEditSession& session, const svg::SvgScenePtr& next, const std::string& label) const;
    void ReloadInspector() const { reload_(); }

private:
    EditorContext& context_;
    std::function<void()> reload_;
};

// Set while a section's reload fills its fields: their hooks write nothing
// back.
class SvgFieldReload {
public:
    explicit SvgFieldReload(bool& flag) : flag_(flag) { flag_ = true; }
    ~SvgFieldReload() { flag_ = false; }
    SvgFieldReload(const SvgFieldReload&) = delete;
    SvgFieldReload& operator=(const SvgFieldReload&) = delete;

private:
    bool& flag_;
};

// Sorted ids of a resolved resource map (its keys compare ordinally already).
template <typename Map>
SharedStringList SvgResourceIds(const Map& map) {
    std::vector<std::string> ids;
    for (const auto& [id, paint] : map) ids.push_back(id);
    return std::make_shared<const std::vector<std::string>>(std::move(ids));
}

// The chosen id when it is still listed, else the first one.
inline std::string SvgKeepChoice(const std::string& chosen, const std::vector<std::string>& ids) {
    if (!chosen.empty() && std::find(ids.begin(), ids.end(), chosen) != ids.end()) return chosen;
    return ids.empty() ? std::string() : ids.front();
}

}  // namespace zamo
