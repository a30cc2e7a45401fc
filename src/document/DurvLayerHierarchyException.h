/*
 * Gives layer tree faults one exception type, so that a handler can catch once and branch on
 * Kind() instead of parsing the message. The constructor is private, so a new fault is made
 * through a static factory, which keeps kind, ids and text in agreement.
 */
#pragma once

#include <cstdint>

#include "core/Errors.h"

namespace zamo {

enum class LayerHierarchyErrorKind : int32_t {
    LayerNotFound = 0,
    DuplicateLayerId = 1,
    MissingParent = 2,
    ParentIsNotGroup = 3,
    SelfParent = 4,
    Cycle = 5,
    NonContiguousSubtree = 6,
};

// A fault of a document's layer hierarchy. ParentId is set for
// MissingParent and ParentIsNotGroup, 0 otherwise.
class DurvLayerHierarchyException : public Exception {
public:
    static DurvLayerHierarchyException LayerNotFound(uint64_t id);
    static DurvLayerHierarchyException DuplicateLayerId(uint64_t id);
    static DurvLayerHierarchyException MissingParent(uint64_t id, uint64_t parent);
    static DurvLayerHierarchyException ParentIsNotGroup(uint64_t id, uint64_t parent);
    static DurvLayerHierarchyException SelfParent(uint64_t id);
    static DurvLayerHierarchyException Cycle(uint64_t id);
    static DurvLayerHierarchyException NonContiguousSubtree(uint64_t id);

    LayerHierarchyErrorKind Kind() const { return kind_; }
    uint64_t LayerId() const { return layerId_; }
    // Test Kind() before using this: the factories that take a parent store whatever id they get,
    // 0 included.
    uint64_t ParentId() const { return parentId_; }

private:
    DurvLayerHierarchyException(LayerHierarchyErrorKind kind, uint64_t layerId, uint64_t parentId, std::string message);

    LayerHierarchyErrorKind kind_;
    uint64_t layerId_;
    uint64_t parentId_;
};

}  // namespace zamo
