#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgScene.h"

// Node ids, names, locks and visibility kept beside scene markup, keyed by
// each node's child-index path, so they survive saving and reloading.
namespace zamo::svg {

struct SvgSceneIdentityEntry {
    std::optional<std::vector<int32_t>> Path;
    SvgElementKind Kind = SvgElementKind::Group;
    Guid NodeId;
    std::optional<std::string> Name;
    bool Locked = false;
    bool Visible = false;
};

struct SvgSceneIdentityPayload {
    int32_t SchemaVersion = 1;
    std::optional<std::vector<SvgSceneIdentityEntry>> NodeIds;
};

namespace SvgSceneIdentity {
SvgSceneIdentityPayload Capture(const SvgSceneDocument& document);
// The scene with the identities applied; the same instance when nothing
// was applied. Messages are appended when a list is given.
SvgScenePtr Restore(const SvgScenePtr& document, const SvgSceneIdentityPayload* payload,
                    std::vector<std::string>* diagnostics);

// The compact identity JSON, members in the fixed order.
std::string ToJson(const SvgSceneIdentityPayload& payload);
// Throws JsonError for text that is not valid JSON or values of the wrong
// types (a kind given as a name included).
SvgSceneIdentityPayload FromJson(std::string_view json);
}  // namespace SvgSceneIdentity

}  // namespace zamo::svg
