/*
 * Commits a puppet warp and, only if that succeeds, syncs the tile layers and bumps the topology
 * generation before announcing it.
 */
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"

namespace zamo {

PuppetWarpStatus Engine::CommitPuppetWarp() {
    const PuppetWarpStatus status = puppetWarp_.Commit();
    if (status != PuppetWarpStatus::Ok) return status;
    SyncTileLayers();
    BumpTopologyGeneration();
    PublishEngineEvent("puppet_warp_committed", EngineEventPayload::Object({}));
    return PuppetWarpStatus::Ok;
}

}  // namespace zamo
