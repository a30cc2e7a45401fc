/*
 * Draws effect revisions from one shared atomic counter and clones effects around the setters.
 */
#include "document/LayerEffect.h"

#include <atomic>

namespace zamo {
namespace {

std::atomic<uint64_t> latestRevision{0};

}  // namespace

uint64_t LayerEffect::LatestRevision() { return latestRevision.load(std::memory_order_acquire); }

// fetch_add returns the old value, hence + 1: the first effect gets 1.
uint64_t LayerEffect::NextRevision() { return latestRevision.fetch_add(1, std::memory_order_acq_rel) + 1; }

std::shared_ptr<LayerEffect> LayerEffect::CloneWithAngle(float angle) const {
    auto copy = std::make_shared<LayerEffect>();
    // Bypasses SetField, so the copy keeps its construction revision.
    copy->fields_ = fields_;
    copy->fields_.Angle = angle;
    return copy;
}

}  // namespace zamo
