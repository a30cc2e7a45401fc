#pragma once

// The SVG Resources panel's data: the gradients, patterns and markers the
// open SVG edit session's scene defines, renaming one (every reference
// follows), finding the objects that use it and deleting an unused one.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgModePanel.h"
#include "svg/SvgScene.h"

namespace zamo {

struct SvgResourceRow {
    std::string Kind;  // "gradient", "pattern" or "marker"
    std::string Id;
    std::string Name;  // the resource's label attribute, or empty
    friend bool operator==(const SvgResourceRow&, const SvgResourceRow&) = default;
};

#define ZAMO_SVG_RESOURCE_LIST_PROPERTIES(P)                                                      \
    P(std::vector<SvgResourceRow>, SvgResources, std::vector<SvgResourceRow>(), NoHook, NoAction) \
    P(SharedStringList, SvgResourceUsers, EmptyStringList(), NoHook, NoAction)                    \
    P(std::optional<SvgResourceRow>, SelectedSvgResource, std::nullopt, NoHook, NoAction)         \
    P(std::string, SvgResourceNewId, std::string(), NoHook, NoAction)

#define ZAMO_SVG_RESOURCE_LIST_COMMANDS(C)                                                  \
    C(RelayCommand<>, RenameSelectedSvgResourceCommand, RenameSelectedSvgResource, nullptr) \
    C(RelayCommand<>, DeleteSelectedSvgResourceCommand, DeleteSelectedSvgResource, nullptr) \
    C(RelayCommand<>, FindSelectedSvgResourceUsersCommand, FindSelectedSvgResourceUsers, nullptr)

class SvgResourceListViewModel final : public SvgModePanel {
public:
    SvgResourceListViewModel(EditorContext& context, SvgEditViewModel& svg);
    ~SvgResourceListViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_RESOURCE_LIST_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_RESOURCE_LIST_COMMANDS, SvgResourceListViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool HasSvgResources() const { return !SvgResources().empty(); }
    void ReloadSvgResourceList();

    void RenameSelectedSvgResource();
    void DeleteSelectedSvgResource();
    void FindSelectedSvgResourceUsers();

    std::vector<std::string> FindSvgResourceUsers(const std::string& id);
    bool RenameSvgResource(const std::string& id, const std::string& newId);
    bool DeleteSvgResource(const std::string& id);

    // "gradient", "pattern", "marker", or empty for a kind not managed here.
    static std::string ManagedResourceKind(const svg::SvgPaintResource& resource);
    // An XML name without a colon: what an id attribute and url(#…) carry safely.
    static bool IsValidResourceId(std::string_view id);
    // The node itself when nothing refers to the old id, else a changed copy.
    static svg::SvgNodePtr RemapResourceReferences(const svg::SvgNodePtr& node, const std::string& oldId,
                                                   const std::string& newId);
    static void CollectResourceUsers(const svg::SvgSceneNode& node, const std::string& id,
                                     std::vector<std::string>& users, std::set<std::string>& seen);
    // "Path #logo", "Rect \"Sky\"" or "Circle".
    static std::string DescribeResourceUser(const svg::SvgSceneNode& node);

private:
    bool ApplyEdit(SvgEditSession& session, const svg::SvgScenePtr& next, const std::string& label);
};

}  // namespace zamo
