/*
 * Builds the exceptions that report a broken layer tree. Each named factory picks a kind, formats
 * the ids into the message as decimal text and passes them to the one private constructor, which
 * gives the text to the Exception base and stores the rest. Nothing here inspects a hierarchy: the
 * caller decides which fault applies.
 */
#include "document/DurvLayerHierarchyException.h"

#include <string>
#include <utility>

namespace zamo {

using ErrorKind = LayerHierarchyErrorKind;

DurvLayerHierarchyException::DurvLayerHierarchyException(ErrorKind kind, uint64_t layerId, uint64_t parentId,
                                                         std::string message)
    : Exception(std::move(message)), kind_(kind), layerId_(layerId), parentId_(parentId) {}

DurvLayerHierarchyException DurvLayerHierarchyException::LayerNotFound(uint64_t id) {
    return {ErrorKind::LayerNotFound, id, 0, "layer " + std::to_string(id) + " was not found"};
}

DurvLayerHierarchyException DurvLayerHierarchyException::DuplicateLayerId(uint64_t id) {
    return {ErrorKind::DuplicateLayerId, id, 0, "layer ID " + std::to_string(id) + " is duplicated"};
}

DurvLayerHierarchyException DurvLayerHierarchyException::MissingParent(uint64_t id, uint64_t parent) {
    // Layer 7 under absent parent 3 reads "layer 7 references missing parent 3", with LayerId() 7
    // and ParentId() 3.
    return {ErrorKind::MissingParent, id, parent,
            "layer " + std::to_string(id) + " references missing parent " + std::to_string(parent)};
}

DurvLayerHierarchyException DurvLayerHierarchyException::ParentIsNotGroup(uint64_t id, uint64_t parent) {
    return {ErrorKind::ParentIsNotGroup, id, parent,
            "layer " + std::to_string(id) + " has non-group parent " + std::to_string(parent)};
}

DurvLayerHierarchyException DurvLayerHierarchyException::SelfParent(uint64_t id) {
    // The parent id stays 0 although the parent is the layer itself, so LayerId() stands for both.
    return {ErrorKind::SelfParent, id, 0, "layer " + std::to_string(id) + " is its own parent"};
}

DurvLayerHierarchyException DurvLayerHierarchyException::Cycle(uint64_t id) {
    return {ErrorKind::Cycle, id, 0, "layer hierarchy contains a cycle at " + std::to_string(id)};
}

DurvLayerHierarchyException DurvLayerHierarchyException::NonContiguousSubtree(uint64_t id) {
    return {ErrorKind::NonContiguousSubtree, id, 0,
            "layer subtree containing " + std::to_string(id) + " is not contiguous postorder"};
}

}  // namespace zamo
